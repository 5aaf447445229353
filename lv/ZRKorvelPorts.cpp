/*
 * Connects each model port with one counted face that is made on first request. Port and face
 * point at each other, so whichever goes first clears the other's pointer: Release calls
 * ForgetWrap, the port destructors call DetachPort.
 */
#include "lv/ZRKorvelPorts.h"

long IZRKorvelPortImplBase::QueryInterface(const ZRGuid& iid, void** out) {
  if (iid == IID_IUnknown || iid == m_iid) {
    if (!out) return ZR_E_NOINTERFACE;
    *out = this;
    AddRef();
    return ZR_S_OK;
  }
  return IZRBOModelPortImpl::QueryInterface(iid, out);
}

int IZRKorvelPortImplBase::Release() {
  if (m_refCount > 0) --m_refCount;
  const int left = m_refCount;
  if (left == 0) {
    // The base class serves both kinds of port, so the cast finds out which one it has. The port
    // forgets its face only if it still holds this one.
    if (auto* gld = dynamic_cast<ZRKorvelPortGLD*>(GetModelObject())) {
      if (gld->GetImplWrapInstanceIfAny() == this) gld->ForgetWrap();
    } else if (auto* structure = dynamic_cast<ZRKorvelPortStruct*>(GetModelObject())) {
      if (structure->GetImplWrapInstanceIfAny() == this) structure->ForgetWrap();
    }
    delete this;
  }
  return left;
}

ZRKorvelPortGLD::ZRKorvelPortGLD(ZRBO* bo) : ZRBOModelPortFlat(bo, true) {
  m_portId = ZR_PORT_ID_GLD;
  m_itemArray = new ZRPtrArray<void*>();
}

ZRKorvelPortGLD::~ZRKorvelPortGLD() {
  delete m_itemArray;
  m_itemArray = nullptr;
  // Detached, not deleted: callers may still hold references, and the last Release frees the face.
  if (m_wrap) m_wrap->DetachPort();
}

IZRKorvelPortGLDImpl* ZRKorvelPortGLD::CreateImplWrapInstance() {
  if (!m_wrap) m_wrap = new IZRKorvelPortGLDImpl(this);
  m_wrap->AddRef();
  return m_wrap;
}

ZRKorvelPortStruct::ZRKorvelPortStruct(ZRBO* bo) : ZRBOModelPortStruct(bo, true) { m_portId = ZR_PORT_ID_STRUCT; }

ZRKorvelPortStruct::~ZRKorvelPortStruct() {
  delete m_itemArray;
  m_itemArray = nullptr;
  if (m_wrap) m_wrap->DetachPort();
}

IZRKorvelPortStructImpl* ZRKorvelPortStruct::CreateImplWrapInstance() {
  // A new face starts at count 0, so the first call hands it out with 1.
  if (!m_wrap) m_wrap = new IZRKorvelPortStructImpl(this);
  m_wrap->AddRef();
  return m_wrap;
}
