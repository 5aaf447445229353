/*
 * Supplies an LV class for offers and a factory that yields whichever class is registered under
 * the offer's name. Registration runs during static initialization, and only if the name is still
 * free. Each object owns its calculation object, while the base LV holds just a plain pointer to
 * it, so creation and destruction must keep the two in step.
 */
#include "tools/HostLvKinds.h"

#include <new>

#include "calc/ZRLVCalculations.h"

namespace korvel::hostapp {

namespace {
constexpr const char* kOfferClassName = "ZRLVAngebot";
constexpr unsigned short kOfferClassNumber = 4679;
}  // namespace

// Registered under the offer's name and number only while the library has
// no offer LV of its own.
ZRModelObject* HostOfferLV::CreateObject() { return new (std::nothrow) HostOfferLV; }
const ZRRuntimeClass* HostOfferLV::GetThisClass() {
  static const ZRRuntimeClass rc{kOfferClassName, "ZRLV", &HostOfferLV::CreateObject};
  return &rc;
}
unsigned short HostOfferLV::m_classId = [] {
  if (!theClassManager.GetRuntimeClass(kOfferClassName))
    theClassManager.RegisterClass(HostOfferLV::GetThisClass(), "ZRLV", kOfferClassNumber);
  return theClassManager.GetClassId(kOfferClassName);
}();

HostOfferLV::HostOfferLV() { HostOfferLV::Initialize(); }

// The calculation object is not copied: m_ownCalculations starts empty, because sharing one would
// leave two owners. Initialize is not run either, so the types come from the source.
HostOfferLV::HostOfferLV(const HostOfferLV& other) : ZRLV(other) {}

HostOfferLV& HostOfferLV::operator=(const HostOfferLV& other) {
  ZRLV::operator=(other);
  return *this;
}

HostOfferLV::~HostOfferLV() {
  // The calculation object is the kind's own: the LV forgets it before it goes.
  if (m_ownCalculations && GetLVCalculationsPtr() == m_ownCalculations.get()) SetLVCalculations(nullptr);
  m_ownCalculations.reset();
  ReleaseImplWrapInstance();
}

void HostOfferLV::Initialize() {
  SetMengenTyp(0);
  SetKostenTyp(3);
}

void HostOfferLV::CreateLVCalculations() {
  // A calculation object already set is kept, which makes repeated calls harmless.
  if (GetLVCalculationsPtr()) return;
  m_ownCalculations = std::make_unique<ZRAngebotLVCalculations>();
  SetLVCalculations(m_ownCalculations.get());
}

void HostOfferLV::SetAllOptionsToDefault() {
  ZRLV::SetAllOptionsToDefault();
  SetDefaultOption(15494);
  SetDefaultOption(19935);
}

ZRLV* MakeOfferLV() {
  const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass(kOfferClassName);
  ZRModelObject* object = rc && rc->m_pfnCreateObject ? rc->CreateObject() : nullptr;
  if (auto* lv = dynamic_cast<ZRLV*>(object)) return lv;
  // An object that is no ZRLV is freed before the fallback; deleting null does nothing.
  delete object;
  return new HostOfferLV;
}

}  // namespace korvel::hostapp
