/*
 * Implements the counted faces through which callers reach an LV and its name. An identifier is
 * tried on the offer face, then on IZRLV, then in the framework part; a match here adds a
 * reference the caller must release.
 */
#include "lv/IZRLVImpl.h"

#include <exception>

#include "lv/ZRLV.h"

IZRLVImpl::IZRLVImpl(ZRLV* lv) : IZRBOImpl(lv), m_lv(lv) {}

long IZRLVImpl::QueryInterface(const ZRGuid& iid, void** out) {
  if (iid == IID_IUnknown || iid == IID_IZRLV) {
    IZRLV* face = this;
    if (!out) return ZR_E_NOINTERFACE;
    *out = face;
    AddRef();
    return ZR_S_OK;
  }
  return IZRBOImpl::QueryInterface(iid, out);
}

int IZRLVImpl::Release() {
  if (m_refCount > 0) --m_refCount;
  // Kept in a local because the members are gone after the delete. The LV forgets the wrapper
  // first, so it keeps no dangling pointer.
  const int left = m_refCount;
  if (left == 0) {
    if (m_lv) m_lv->ForgetImplWrapInstance(this);
    delete this;
  }
  return left;
}

long IZRLVImpl::GetName(ZRString* out) {
  if (!out) return ZR_WRAP_MISSING_ARGUMENT;
  try {
    if (!m_lv) return ZR_WRAP_EXCEPTION;
    *out = m_lv->GetName();
    return ZR_WRAP_OK;
  } catch (...) {
    return ZR_WRAP_EXCEPTION;
  }
}

long IZRLVImpl::SetName(const ZRString* in) {
  if (!in) return ZR_WRAP_MISSING_ARGUMENT;
  try {
    if (!m_lv) return ZR_WRAP_EXCEPTION;
    m_lv->SetName(*in);
    return ZR_WRAP_OK;
  } catch (...) {
    return ZR_WRAP_EXCEPTION;
  }
}

long IZRLVAngebotImpl::QueryInterface(const ZRGuid& iid, void** out) {
  if (iid == IID_IUnknown || iid == IID_IZRLVAngebot) {
    if (!out) return ZR_E_NOINTERFACE;
    // Converting to the exact base first fixes the right subobject address before the type is lost
    // in void*.
    IZRLVAngebot* face = this;
    *out = face;
    AddRef();
    return ZR_S_OK;
  }
  return IZRLVImpl::QueryInterface(iid, out);
}
