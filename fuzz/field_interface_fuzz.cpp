// Grid accesses to the LV field interface: every value type read and written
// with any field id, on items of every kind, cost-estimate view rows,
// base-data records, header keys, comparison keys and null rows, with empty,
// huge, negative, NaN, long, odd and formula values. No crash, no exception
// out of the interface, no sanitizer report, bounded time; the dictionaries
// keep their sizes.
//
// Each input runs on a fresh LV in memory; the input is a sequence of
// operations (fuzz/field_interface_gen.h).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKasViewItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "fuzz/field_interface_gen.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRMessages.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "positions/ZRLVTextPosition.h"

namespace {

// Process-wide surroundings of the interface, built once by the static in the entry point. They
// outlive each input, unlike the LV, which is built anew.
struct Setup {
  Setup() {
    // Answers each message box with OK at once, so no operation waits for a user.
    korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return korvel::host::IDOK; });
    // The first seven ids are also row keys that Key() in the generator can draw. The TAB gives
    // the texts two parts.
    for (unsigned id : {4140u, 4142u, 4143u, 4795u, 4797u, 4800u, 4801u, 16973u, 17221u})
      korvel::host::SetResourceString(id, "Teil\tRest");
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    // EUR and CHF are codes the generator writes too; its "XYZ" and the empty code get no rate
    // here.
    theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(1.25));
  }
};

// A null parent puts the cost type at the top level. The caller must not delete the returned
// pointer; it serves only for linking.
ZRKostenart* CostType(ZRKostenstruktur& costs, const char* key, int art, ZRKostenart* parent) {
  auto* k = new ZRKostenart;
  k->SetKey(key);
  k->SetKurzBez(key);
  k->SetArt(art);
  costs.AddKostenart(k, parent);
  return k;
}

ZRLVKostenAnsatzItem* Line(ZRLVKostenAnsatzItem* parent, ZRKostenart* k, double quantity) {
  auto* line = new ZRLVKostenAnsatzItem;
  line->SetKostenArt(k, 0);
  line->SetMenge(ZRNumber(quantity), 0);
  parent->AddChild(line);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  // An empty input passes: it runs no operation, only the building and the release.
  if (size > 4096) return 0;
  auto* costs = new ZRKostenstruktur;
  // This reference, like those on the unit, the LV and the record, is matched by one Delete() at
  // the end.
  costs->IncrRefCounter();
  ZRKostenart* lohn = CostType(*costs, "LOHN", ZRKostenart::KIND_STUNDEN, nullptr);
  ZRKostenart* polier = CostType(*costs, "POLIER", ZRKostenart::KIND_STUNDEN, lohn);
  ZRKostenart* mat = CostType(*costs, "MAT", ZRKostenart::KIND_GELD, nullptr);
  auto* unit = new ZRUnit;
  unit->IncrRefCounter();
  unit->SetUnit("m2");
  mat->SetEinh(unit);

  auto* lv = new ZRLV;
  lv->IncrRefCounter();
  lv->GetLVGrunddaten()->SetKostenstruktur(costs);
  ZRLVItemTree* tree = lv->GetLVItemTree();
  auto* root = dynamic_cast<ZRLVItem*>(tree->GetRoot());
  auto* group = new ZRLVGroup;
  group->SetOrdnungsZahl("01");
  tree->AddChild(root, group);
  auto* pos = new ZRLVPosition;
  pos->SetOrdnungsZahl("01.0010");
  tree->AddChild(group, pos);
  auto* pos2 = new ZRLVPosition;
  pos2->SetOrdnungsZahl("01.0020");
  tree->AddChild(group, pos2);
  auto* ipos = new ZRLVInternPosition;
  tree->AddChild(pos, ipos);
  auto* text = new ZRLVTextPosition;
  tree->AddChild(group, text);
  pos2->SetOrgLeistItem(pos);
  // The link is set both ways, position to tree and root to position, before any line is added.
  auto* kasRoot = new ZRLVKostenAnsatzRoot;
  pos2->SetKostenAnsatzTree(kasRoot);
  kasRoot->SetPosition(pos2);
  ZRLVKostenAnsatzItem* main = Line(kasRoot, lohn, 2.5);
  ZRLVKostenAnsatzItem* sub = Line(main, polier, 1);
  ZRLVKostenAnsatzItem* leaf = Line(kasRoot, mat, 3);
  auto* record = new ZRLVBasisdatenIpd;
  record->IncrRefCounter();
  record->SetOz(ZRNumber(2));
  record->SetPosRef(pos2);

  {
    // The rows live on the stack and hold plain pointers, so the block ends before the objects are
    // released. Besides matching rows there are odd ones: a sum without a line, a line of pos2
    // shown under the group, and a row with neither line nor cost type.
    ZRLVKasViewItem rows[] = {
        {lv, nullptr, leaf, mat, pos2, 0},
        {lv, nullptr, main, lohn, pos2, 0},
        {lv, nullptr, sub, polier, pos2, ZRLVKasViewItem::TYPE_EIGENANTEIL},
        {lv, nullptr, nullptr, mat, group, ZRLVKasViewItem::TYPE_SUMME},
        {lv, nullptr, leaf, mat, group, 0},
        {lv, nullptr, nullptr, nullptr, pos2, 0},
    };
    korvel::fuzzgen::World world;
    world.fields = lv->GetLVInterface();
    // With the six view rows added there are 16 rows, and a byte picks one modulo 16: 7 or 23
    // gives null, 10 the first view row. The cost structure and the unit stand for objects that
    // are no LV items.
    world.rows = {root, group, pos, pos2, ipos, text, record, nullptr, costs, unit};
    for (ZRLVKasViewItem& r : rows) world.rows.push_back(&r);
    world.objects = {nullptr, unit, mat, record, lv};
    korvel::fuzzgen::Reader in(data, size);
    // Done() is asked only between operations; one that runs out of bytes reads zeros. The bytes
    // 7, 0, 0, 0 make one operation: null row, key 0, field 2762, read as ZRNumber.
    for (int op = 0; op < 64 && !in.Done(); ++op)
      if (!korvel::fuzzgen::Apply(world, in)) std::abort();
  }

  // The record refers to pos2, so it goes before the LV that holds the position.
  record->Delete();
  lv->Delete();
  unit->Delete();
  costs->Delete();
  return 0;
}
