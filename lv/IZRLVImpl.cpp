#include "lv/IZRLVImpl.h"

int IZRLVImpl::Release() {
  if (m_refCount > 0) --m_refCount;
  const int left = m_refCount;
  if (left == 0 && m_lv == nullptr) delete this;
  return left;
}
