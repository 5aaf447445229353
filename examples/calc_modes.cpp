// Walks a report source of the korvel library as a report engine does: the
// calculation modes of an LV, with the name of each mode and the LV's total
// read in it, then the mode the LV is in after the walk:
//   calc_modes PROJECT LV
// The texts (the modes' names) are the library's own: the program sets none.
// Nothing is saved; the project is only read.

#include <cstdio>
#include <string>

#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRBO.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZROptionManager.h"
#include "reports/ZRLVCalcModesInterface.h"
#include "support/ZRException.h"

namespace {

// The element ids of the source: the list of modes, a mode's name, the
// current mode (its number from 1).
constexpr unsigned kModes = 21556, kModeName = 21557, kCurrentMode = 21560;

// The value of the field under the element the source stands on.
std::string Field(ZRLVCalcModesInterface& source, unsigned field, unsigned parent) {
  source.GotoChild(field, nullptr);
  ZRString text;
  const std::string value(source.GetValue(text, ZRString()));
  source.GotoParent(parent);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: calc_modes PROJECT LV\n");
    return 2;
  }
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  theCurrencyConversionManager.SetBOKeyVTW("EUR");
  theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(1.25));
  theCurrencyConversionManager.SetDecimals("EUR", 2, 2);
  theCurrencyConversionManager.SetDecimals("CHF", 2, 2);
  try {
    auto db = ZRDatabase::Open(ZRString(argv[1]), ZRDatabase::ZRDB_READONLY);
    theOptMgrPtr->SetDatabase(db.get());
    struct Detach {
      ~Detach() { theOptMgrPtr->SetDatabase(nullptr); }
    } detach;
    struct Held {
      ZRLV* lv = nullptr;
      ~Held() {
        if (lv) lv->Delete();
      }
    } held;
    for (auto& [id, number] : db->ListBusinessObjects()) {
      const ZRRuntimeClass* rc = theClassManager.GetRuntimeClassByNumber(number);
      if (!rc || !rc->IsDerivedFrom("ZRLV")) continue;
      auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(id, rc));
      if (!lv || std::string(lv->GetName()) != argv[2]) continue;
      lv->IncrRefCounter();
      held.lv = lv;
      break;
    }
    if (!held.lv) {
      std::fprintf(stderr, "calc_modes: the project has no LV named '%s'\n", argv[2]);
      return 1;
    }
    ZRLV& lv = *held.lv;
    lv.MustRecalc(&lv, 5129, nullptr);  // a full recalculation in memory
    auto* root = dynamic_cast<ZRLVLeistungsItem*>(lv.GetLVItemTree()->GetRoot());
    // The engine's walk: the list of modes, a mode at a time; the source
    // switches the LV into each, so the total below is the mode's own.
    ZRLVCalcModesInterface source(&lv);
    source.InitializeForReport();
    source.GotoChild(kModes, nullptr);
    unsigned number = 0;
    for (source.Reset(); !source.IsDone(); source.Next()) {
      const std::string name = Field(source, kModeName, kModes);
      const std::string total = root ? std::string(ZRNumber(root->GetGesamtPreis(1, lv.GetMengenTyp())).Output(2))
                                     : std::string("-");
      std::printf("LV %s: mode %u %s, total %s EUR\n", argv[2], ++number, name.c_str(), total.c_str());
    }
    source.GotoParent(0);
    std::printf("LV %s: current mode %s\n", argv[2], Field(source, kCurrentMode, 0).c_str());
    return 0;
  } catch (const ZRException& e) {
    std::fprintf(stderr, "calc_modes: %s\n", e.ErrorString().c_str());
    return 1;
  }
}
