#pragma once
// The COM-style faces of an LV for the application's automation side: IZRLV
// over every LV, IZRLVAngebot over an offer LV. Plain objects: identifiers are
// constants, the reference count a plain integer.
//
// The LV makes its wrapper once (ZRLV::CreateImplWrapInstance) and hands out
// references. The last Release frees the wrapper and tells its LV, which then
// makes a new one on the next request; when the LV goes first, the wrapper
// forgets it and lives on until its last Release.

#include "platform/ZRComImpl.h"

class ZRLV;

// {937988E1-48CD-11D3-94E3-005004155D13}
inline constexpr ZRGuid IID_IZRLV{0x937988E1, 0x48CD, 0x11D3, {0x94, 0xE3, 0x00, 0x50, 0x04, 0x15, 0x5D, 0x13}};
// {37217EE0-48DF-11D3-94E3-005004155D13}
inline constexpr ZRGuid IID_IZRLVAngebot{
    0x37217EE0, 0x48DF, 0x11D3, {0x94, 0xE3, 0x00, 0x50, 0x04, 0x15, 0x5D, 0x13}};

// Return codes of the wrapper operations.
inline constexpr long ZR_WRAP_OK = 0;
inline constexpr long ZR_WRAP_MISSING_ARGUMENT = 12;
inline constexpr long ZR_WRAP_EXCEPTION = 1064;

class IZRLV {
 public:
  virtual long QueryInterface(const ZRGuid& iid, void** out) = 0;
  virtual int AddRef() = 0;
  virtual int Release() = 0;
  virtual long GetName(ZRString* out) = 0;
  virtual long SetName(const ZRString* in) = 0;

 protected:
  ~IZRLV() = default;
};

class IZRLVAngebot {
 public:
  virtual long QueryInterface(const ZRGuid& iid, void** out) = 0;
  virtual int AddRef() = 0;
  virtual int Release() = 0;
  virtual long GetName(ZRString* out) = 0;
  virtual long SetName(const ZRString* in) = 0;

 protected:
  ~IZRLVAngebot() = default;
};

class IZRLVImpl : public IZRLV, public IZRBOImpl {
 public:
  explicit IZRLVImpl(ZRLV* lv);
  IZRLVImpl(const IZRLVImpl&) = delete;
  IZRLVImpl& operator=(const IZRLVImpl&) = delete;
  ~IZRLVImpl() override = default;

  // IUnknown and IZRLV give the IZRLV face; others go to the framework part.
  long QueryInterface(const ZRGuid& iid, void** out) override;
  int AddRef() override { return ++m_refCount; }
  // At zero the wrapper is freed (and its LV forgets it); answers the count left.
  int Release() override;
  long GetName(ZRString* out) override;
  long SetName(const ZRString* in) override;

  // The wrapped LV; null after the LV was destroyed.
  ZRLV* GetLV() const { return m_lv; }
  void DetachLV() {
    m_lv = nullptr;
    SetModelObject(nullptr);
  }
  int GetRefCount() const { return m_refCount; }

 private:
  ZRLV* m_lv;
  int m_refCount = 0;
};

class IZRLVAngebotImpl : public IZRLVAngebot, public IZRLVImpl {
 public:
  explicit IZRLVAngebotImpl(ZRLV* offerLV) : IZRLVImpl(offerLV) {}
  // IUnknown and IZRLVAngebot give this face; everything else the IZRLV part.
  long QueryInterface(const ZRGuid& iid, void** out) override;
  int AddRef() override { return IZRLVImpl::AddRef(); }
  int Release() override { return IZRLVImpl::Release(); }
  long GetName(ZRString* out) override { return IZRLVImpl::GetName(out); }
  long SetName(const ZRString* in) override { return IZRLVImpl::SetName(in); }
};
