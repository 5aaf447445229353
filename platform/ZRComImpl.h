#pragma once
// COM-style faces of model objects, as plain C++ objects: interface
// identifiers are constants, QueryInterface compares them, reference counts
// are plain integers. There is no registry, no dynamic loading and no COM
// runtime. The model's wrappers (an LV's IZRLV, the model ports' faces)
// derive from these bases, which answer the framework's part of the protocol.

#include <cstdint>

#include "platform/ZRBO.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

struct ZRGuid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
  friend bool operator==(const ZRGuid& a, const ZRGuid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.data4[i] != b.data4[i]) return false;
    return true;
  }
};

// {00000000-0000-0000-C000-000000000046}
inline constexpr ZRGuid IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Results of the COM-style protocol.
inline constexpr long ZR_S_OK = 0;
inline constexpr long ZR_E_NOINTERFACE = static_cast<long>(0x80004002L);

// The face every wrapper has: the wrapped model object.
class IZRModelObjectImpl {
 public:
  explicit IZRModelObjectImpl(ZRModelObject* object = nullptr) : m_object(object) {}
  IZRModelObjectImpl(const IZRModelObjectImpl&) = default;
  IZRModelObjectImpl& operator=(const IZRModelObjectImpl&) = default;
  virtual ~IZRModelObjectImpl() = default;

  // The framework knows no further interface of its own.
  virtual long QueryInterface(const ZRGuid& /*iid*/, void** out) {
    if (out) *out = nullptr;
    return ZR_E_NOINTERFACE;
  }
  virtual int AddRef() = 0;
  virtual int Release() = 0;
  ZRModelObject* GetModelObject() const { return m_object; }
  void SetModelObject(ZRModelObject* object) { m_object = object; }

 private:
  ZRModelObject* m_object;
};

class IZRPersistentImpl : public IZRModelObjectImpl {
 public:
  using IZRModelObjectImpl::IZRModelObjectImpl;
};

// The business-object face: name getter and setter.
class IZRBOImpl : public IZRPersistentImpl {
 public:
  explicit IZRBOImpl(ZRBO* bo = nullptr) : IZRPersistentImpl(bo) {}
  ZRBO* GetBO() const { return dynamic_cast<ZRBO*>(GetModelObject()); }
  // 12 for a missing argument, 1064 when the object raised, else 0.
  virtual long GetName(ZRString* out) = 0;
  virtual long SetName(const ZRString* in) = 0;
};

// The face of a model port.
class IZRBOModelPortImpl : public IZRModelObjectImpl {
 public:
  using IZRModelObjectImpl::IZRModelObjectImpl;
};

// A model port: what a view reaches a business object through. The port id
// names the kind of port; the item array belongs to the port that sets one.
class ZRBOModelPort : public ZRModelObject {
 public:
  ZRBOModelPort(ZRBO* bo, bool flag) : m_bo(bo), m_flag(flag) {}
  ZRBOModelPort(const ZRBOModelPort&) = delete;
  ZRBOModelPort& operator=(const ZRBOModelPort&) = delete;
  ~ZRBOModelPort() override = default;
  ZRBO* GetBO() const { return m_bo; }
  bool GetFlag() const { return m_flag; }
  unsigned GetPortId() const { return m_portId; }
  ZRPtrArray<void*>* GetItemArray() const { return m_itemArray; }

 protected:
  unsigned m_portId = 0;
  ZRPtrArray<void*>* m_itemArray = nullptr;

 private:
  ZRBO* m_bo;
  bool m_flag;
};

class ZRBOModelPortFlat : public ZRBOModelPort {
 public:
  using ZRBOModelPort::ZRBOModelPort;
};

class ZRBOModelPortStruct : public ZRBOModelPort {
 public:
  using ZRBOModelPort::ZRBOModelPort;
};
