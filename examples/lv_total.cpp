// Opens a korvel project, loads the LV of the given name, calculates it in
// memory and prints its total in the contract currency:
//   lv_total PROJECT LV
// A subcontractor LV has no total of its own: its prices are its bidders'.
// For it the program prints, per award unit, the bidder the unit is awarded
// to with that bidder's total, or that the unit is not awarded.
// Nothing is saved; the project is only read.

#include <cstdio>
#include <exception>
#include <string>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRBO.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZROptionManager.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRException.h"

namespace {

// Per award unit of a subcontractor LV: the awarded bidder and its total in
// the calculation currency, or that the unit is not awarded.
int PrintAwards(ZRLVNachUnternehmer& lv, const char* name) {
  if (!lv.IsLoadedVergabeTrees()) lv.LoadVergabeTrees();
  ZRPtrArray<ZRVergabeEinheit*> units;
  lv.GetVergabeEinheiten(units, true);
  if (units.GetSize() == 0) {
    std::printf("LV %s: a subcontractor LV without award units has no total\n", name);
    return 0;
  }
  for (ZRVergabeEinheit* unit : units) {
    if (!unit) continue;
    const std::string unitName(unit->GetKurzBez());
    ZRVergabeBieter* awarded = nullptr;
    if (!unit->IsVergabeDone(&awarded)) unit->IsTeilVergabe(&awarded);
    if (!awarded) {
      std::printf("LV %s: %s not awarded\n", name, unitName.c_str());
      continue;
    }
    const ZRNumber total(awarded->GetGP(1, 255));
    std::printf("LV %s: %s awarded to %s, total %s EUR\n", name, unitName.c_str(),
                std::string(awarded->GetFullBez(true, false)).c_str(), std::string(total.Output(2)).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lv_total PROJECT LV\n");
    return 2;
  }
  // The currencies are the application's: calculated and tendered in EUR,
  // cost lines in CHF at a fixed rate.
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  theCurrencyConversionManager.SetBOKeyVTW("EUR");
  theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(1.25));
  theCurrencyConversionManager.SetDecimals("EUR", 2, 2);
  theCurrencyConversionManager.SetDecimals("CHF", 2, 2);
  try {
    auto db = ZRDatabase::Open(ZRString(argv[1]), ZRDatabase::ZRDB_READONLY);
    // The options read the open project; detached again on every path.
    theOptMgrPtr->SetDatabase(db.get());
    struct Detach {
      ~Detach() { theOptMgrPtr->SetDatabase(nullptr); }
    } detach;
    // The LV is held while it is used and let go on every path.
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
      std::fprintf(stderr, "lv_total: the project has no LV named '%s'\n", argv[2]);
      return 1;
    }
    // A full recalculation in memory (action 5129); nothing is saved.
    ZRLV& lv = *held.lv;
    lv.MustRecalc(&lv, 5129, nullptr);
    if (auto* nu = dynamic_cast<ZRLVNachUnternehmer*>(&lv)) return PrintAwards(*nu, argv[2]);
    auto* root = dynamic_cast<ZRLVLeistungsItem*>(lv.GetLVItemTree()->GetRoot());
    if (!root) {
      std::fprintf(stderr, "lv_total: the LV '%s' has no items\n", argv[2]);
      return 1;
    }
    // The total in the contract currency, rounded as that currency says.
    const ZRCurrencyNumber total = root->GetGesamtPreisVTW(1, lv.GetMengenTyp());
    const std::string code = total.GetCurrency().empty() ? "EUR" : std::string(total.GetCurrency());
    std::printf("LV %s: total %s %s\n", argv[2], std::string(total.GetValue().Output(2)).c_str(), code.c_str());
    return 0;
  } catch (const ZRException& e) {
    std::fprintf(stderr, "lv_total: %s\n", e.ErrorString().c_str());
    return 1;
  }
}
