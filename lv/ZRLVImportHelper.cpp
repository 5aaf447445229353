/*
 * Makes single, unattached model objects for an importer, either through Make, which turns a
 * std::bad_alloc into null, or through the CreateObject function of a class. No state is kept
 * between calls, so they can come in any order.
 */
#include "lv/ZRLVImportHelper.h"

#include <new>
#include <utility>

#include "items/ZRLVItemTree.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

namespace {

// A new object, or null when memory runs out in the allocation or in the
// constructor's own.
template <class T, class... Args>
T* Make(Args&&... args) {
  try {
    return new T(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

ZRModelObject* ZRLVImportHelper::CreateObject(const ZRRuntimeClass* rc) { return rc ? rc->CreateObject() : nullptr; }

ZRLVItemTree* ZRLVImportHelper::CreateLVItemTree(ZRLV* lv) { return Make<ZRLVItemTree>(lv); }

// The cast is unchecked and relies on ZRLVGroup's own CreateObject making a ZRLVGroup; a null
// result stays null.
ZRLVGroup* ZRLVImportHelper::CreateLVGroup() { return static_cast<ZRLVGroup*>(ZRLVGroup::CreateObject()); }

ZRLVInternPosition* ZRLVImportHelper::CreateLVInternPosition() {
  return static_cast<ZRLVInternPosition*>(ZRLVInternPosition::CreateObject());
}

ZRLVPosition* ZRLVImportHelper::CreateLVPosition() { return Make<ZRLVPosition>(); }

ZRStructure* ZRLVImportHelper::CreateZRStructure(const ZRString& mask) {
  return Make<ZRStructure>(mask, 0);
}

ZRUnit* ZRLVImportHelper::CreateZRUnit(const ZRString& unit, const ZRString& name, short dbIdx) {
  return Make<ZRUnit>(unit, name, dbIdx);
}
