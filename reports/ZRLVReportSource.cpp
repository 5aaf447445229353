/*
 * Gives a report its LV, the LV's header texts and a description, where one set by the caller goes
 * before the source's own.
 */
#include "reports/ZRLVReportSource.h"

#include "lv/ZRLV.h"
#include "reports/ZRReportHeaderFields.h"

ZRLVReportSource::~ZRLVReportSource() = default;

ZRModelObject* ZRLVReportSource::GetBO() { return m_lv; }

ZRRefObjectDescription* ZRLVReportSource::GetRefObjectDescription() {
  if (m_description) return m_description;
  if (!m_ownDescription) m_ownDescription.reset(NewRefObjectDescription());
  return m_ownDescription.get();
}

void ZRLVReportSource::AdoptRefObjectDescription(ZRRefObjectDescription* description) {
  // Otherwise a description set earlier would still hide the adopted one.
  m_description = nullptr;
  // Resetting to the pointer already owned would delete it and keep its address.
  if (description != m_ownDescription.get()) m_ownDescription.reset(description);
}

bool ZRLVReportSource::GetHeaderField(unsigned fieldId, const ZRString& picture, ZRString& text) const {
  return korvel::reports::GetLVHeaderField(m_lv, fieldId, picture, text);
}
