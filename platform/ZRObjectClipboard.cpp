// Reading the object a drag carries.

#include "platform/ZRObjectClipboard.h"

#include "support/ZRException.h"

ZRPersistent* ZRObjectClipboard::Get() const {
  if (!m_data || m_data->IsUnreadable() || !m_data->GetObject())
    throw ZRException("ZRObjectClipboard", "Get");
  return m_data->GetObject();
}
