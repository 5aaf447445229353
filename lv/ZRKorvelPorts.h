#pragma once
// The two model ports of the library: the GLD port (a flat port with an item
// array of its own) and the structure port, each with its COM-style face.
// Nothing in the library constructs them; the application does.

#include "platform/ZRComImpl.h"

// {D18A2710-4FC7-11D3-94E6-005004155D13}
inline constexpr ZRGuid IID_IZRKorvelPortGLD{
    0xD18A2710, 0x4FC7, 0x11D3, {0x94, 0xE6, 0x00, 0x50, 0x04, 0x15, 0x5D, 0x13}};
// {01390C01-7FDD-11D3-A990-00500404379B}
inline constexpr ZRGuid IID_IZRKorvelPortStruct{
    0x01390C01, 0x7FDD, 0x11D3, {0xA9, 0x90, 0x00, 0x50, 0x04, 0x04, 0x37, 0x9B}};

inline constexpr unsigned ZR_PORT_ID_GLD = 16405;
inline constexpr unsigned ZR_PORT_ID_STRUCT = 16406;

class ZRBOModelPort;

// The face of a port: IUnknown and its own identifier, a plain count; the
// last Release frees it and tells the port.
class IZRKorvelPortImplBase : public IZRBOModelPortImpl {
 public:
  IZRKorvelPortImplBase(ZRBOModelPort* port, const ZRGuid& iid) : IZRBOModelPortImpl(port), m_iid(iid) {}
  long QueryInterface(const ZRGuid& iid, void** out) override;
  int AddRef() override { return ++m_refCount; }
  int Release() override;
  int GetRefCount() const { return m_refCount; }
  // The port went first: the face lives on without it.
  void DetachPort() { SetModelObject(nullptr); }

 private:
  ZRGuid m_iid;
  int m_refCount = 0;
};

class IZRKorvelPortGLDImpl : public IZRKorvelPortImplBase {
 public:
  explicit IZRKorvelPortGLDImpl(ZRBOModelPort* port) : IZRKorvelPortImplBase(port, IID_IZRKorvelPortGLD) {}
};

class IZRKorvelPortStructImpl : public IZRKorvelPortImplBase {
 public:
  explicit IZRKorvelPortStructImpl(ZRBOModelPort* port) : IZRKorvelPortImplBase(port, IID_IZRKorvelPortStruct) {}
};

class ZRKorvelPortGLD : public ZRBOModelPortFlat {
 public:
  explicit ZRKorvelPortGLD(ZRBO* bo);
  ~ZRKorvelPortGLD() override;
  // The port's one face, a reference added per call.
  IZRKorvelPortGLDImpl* CreateImplWrapInstance();
  IZRKorvelPortGLDImpl* GetImplWrapInstanceIfAny() const { return m_wrap; }
  void ForgetWrap() { m_wrap = nullptr; }

 private:
  IZRKorvelPortGLDImpl* m_wrap = nullptr;
};

class ZRKorvelPortStruct : public ZRBOModelPortStruct {
 public:
  explicit ZRKorvelPortStruct(ZRBO* bo);
  ~ZRKorvelPortStruct() override;
  IZRKorvelPortStructImpl* CreateImplWrapInstance();
  IZRKorvelPortStructImpl* GetImplWrapInstanceIfAny() const { return m_wrap; }
  void ForgetWrap() { m_wrap = nullptr; }
  // The tree items of the port: the array is left as it is; always 1.
  long GetPortTreeItemArray(ZRPtrArray<void*>* /*items*/) { return 1; }

 private:
  IZRKorvelPortStructImpl* m_wrap = nullptr;
};
