// Grid accesses to the field interface of a subcontractor LV: every value
// type read and written with any field id (the per-bidder blocks and the
// award values among them), on its groups and root with summary keys, on an
// award unit, bidders, award-approach rows with and without unit, address
// rows (private and master data) and null rows. No crash, no exception out of the interface, no sanitizer report,
// bounded time; the dictionaries keep their sizes.
//
// Each input runs on a fresh subcontractor LV in memory; the input is a
// sequence of operations (fuzz/field_interface_gen.h).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "award/ZRBieterAdresse.h"
#include "award/ZRVergabeAnsatzAdapter.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "fields/ZRLVNUInterface.h"
#include "fuzz/field_interface_gen.h"
#include "items/ZRLVItemTree.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNachUnternehmer.h"

namespace {

struct NuSetup {
  NuSetup() {
    korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return korvel::host::IDOK; });
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static NuSetup setup;
  if (size > 4096) return 0;
  auto* unitObject = new ZRUnit;
  unitObject->IncrRefCounter();
  unitObject->SetUnit("m2");

  auto* lv = new ZRLVNachUnternehmer;
  lv->IncrRefCounter();
  ZRLVItemTree* tree = lv->GetLVItemTree();
  auto* root = dynamic_cast<ZRLVItem*>(tree->GetRoot());
  auto* g1 = new ZRLVNUGroup;
  g1->SetOrdnungsZahl("01");
  tree->AddChild(root, g1);
  auto* g2 = new ZRLVNUGroup;
  g2->SetOrdnungsZahl("01.01");
  tree->AddChild(g1, g2);

  {
    ZRVergabeEinheit unit;
    ZRVergabeBieter bidder, award;
    ZRVergabeAnsatzAdapter approach(&unit, &bidder, g2);
    ZRVergabeAnsatzAdapter awardApproach(&unit, &award, g1);
    ZRVergabeAnsatzAdapter withoutUnit(nullptr, &bidder, g2);
    ZRBieterAdresse privateAddress;
    privateAddress.SetName("Muster");
    ZRFirmenAdresse company;
    company.SetOrt("Musterstadt");
    korvel::fuzzgen::World world;
    world.fields = lv->GetLVInterface();
    world.rows = {root, g1, g2, &unit, &bidder, &award, &approach, &awardApproach, &withoutUnit,
                  &privateAddress, &company, nullptr};
    world.objects = {nullptr, unitObject, &bidder, lv};
    world.ranges = {{75100, 78899}, {76590, 76910}, {2900, 2920}, {5215, 5260}, {9210, 9222},
                    {12660, 12670}, {16630, 16636}, {21920, 21930}, {9350, 9364}, {12462, 12466}};
    korvel::fuzzgen::Reader in(data, size);
    for (int op = 0; op < 64 && !in.Done(); ++op)
      if (!korvel::fuzzgen::Apply(world, in)) std::abort();
  }

  lv->Delete();
  unitObject->Delete();
  return 0;
}
