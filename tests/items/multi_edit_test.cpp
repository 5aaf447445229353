// Multi-edit of items: the checks, the setters that register the items they
// changed in the LV's multi-edit set, and the index look-ups.

#include <gtest/gtest.h>

#include <map>

#include "common/StructuralFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLV.h"
#include "order/ZRLVSpur.h"
#include "platform/ZRApp.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"

namespace items_multi_edit_test {

using namespace korvel::test;

namespace {

// Runs the multi-edit setters and checks, then compares the item's value with the LV's multi-edit
// set, which collects the items an edit touched. That set belongs to one LV, so tests that build
// another LV query its set directly instead of using Registered. InitItemsMehrfachverarbeitung
// empties the set between two steps of a test. The last part needs no multi-edit set: it feeds
// lineage records through an LV subclass and checks the quantity report state derived from them.
class MultiEdit : public StructuralFixture {
 protected:
  // The parameter type turns any kind of item into a ZRLVItem pointer before it becomes void*. A
  // void* taken straight from a derived pointer could hold another address and miss the entry.
  bool Registered(ZRLVItem* item) {
    // The set holds the item pointer as the item registers itself.
    return Lv()->GetItemsMehrfachverarbeitung()->Contains(static_cast<void*>(item)) != 0;
  }
};

// In a previous-value LV the position neither takes the quantity nor registers, while the internal
// position below it does both.
TEST_F(MultiEdit, LvQuantityOfAPreviousValueLvReachesInternalPositionsOnly) {
  ZRLV* vorwert = m_project.AddSpyLV(LvKind::Vorwert);
  ItemTree tree(vorwert);
  ZRLVPosition* p = tree.AddPosition(tree.Root(), "01");
  ZRLVInternPosition* ip = tree.AddInternPosition(p, "01.1");
  p->SetMFLVMenge(ZRNumber(4));
  ip->SetMFLVMenge(ZRNumber(5));
  EXPECT_TRUE(ZRNumber(p->GetLVMenge()).IsEmpty());
  EXPECT_DOUBLE_EQ(ZRNumber(ip->GetLVMenge()).GetRawValue(), 5);
  // The double cast does by hand what Registered does through its parameter, since the set asked
  // is that of another LV.
  EXPECT_FALSE(vorwert->GetItemsMehrfachverarbeitung()->Contains(static_cast<void*>(static_cast<ZRLVItem*>(p))));
  EXPECT_TRUE(vorwert->GetItemsMehrfachverarbeitung()->Contains(static_cast<void*>(static_cast<ZRLVItem*>(ip))));

  // A plain LV takes it and registers the item.
  ZRLVPosition* plain = Tree().AddPosition(Root(), "02");
  plain->SetMFLVMenge(ZRNumber(4));
  EXPECT_DOUBLE_EQ(ZRNumber(plain->GetLVMenge()).GetRawValue(), 4);
  EXPECT_TRUE(Registered(plain));
  Lv()->InitItemsMehrfachverarbeitung();
  EXPECT_FALSE(Registered(plain));
}

TEST_F(MultiEdit, LeQuantityEmptiesTheGroupsAboveAndRegistersWhenItDid) {
  ZRLVGroup* outer = Tree().AddGroup(Root(), "01");
  ZRLVGroup* inner = Tree().AddGroup(outer, "01.01");
  ZRLVPosition* p = Tree().AddPosition(inner, "01.01.0010");
  // No group above holds a new quantity yet, so nothing is emptied and the position does not
  // register.
  p->SetMFLeMenge(ZRNumber(2));
  EXPECT_FALSE(Registered(p));
  outer->SetLeMengeNeu(ZRNumber(7), 0, 0);
  inner->SetLeMengeNeu(ZRNumber(8), 0, 0);
  // Makes sure the group really took the 8; otherwise the later check for emptiness would pass
  // without proving anything.
  ASSERT_FALSE(ZRNumber(inner->GetLeMengeNeu()).IsEmpty());
  p->SetMFLeMenge(ZRNumber(3));
  EXPECT_TRUE(ZRNumber(outer->GetLeMengeNeu()).IsEmpty());
  EXPECT_TRUE(ZRNumber(inner->GetLeMengeNeu()).IsEmpty());
  EXPECT_TRUE(Registered(p));
  // Only the edited position registers, not the group it emptied.
  EXPECT_FALSE(Registered(inner));
}

TEST_F(MultiEdit, KindOneOfASurchargeFreePositionStaysButRegisters) {
  // An order LV lists the hourly-wage kind also for surcharge-free positions.
  ZRLV* order = m_project.AddSpyLV(LvKind::Auftrag);
  ItemTree tree(order);
  ZRLVPosition* p = tree.AddPosition(tree.Root(), "01");
  // Hides the fixture's Registered, which would ask the set of Lv() and not that of the order LV.
  auto Registered = [&](ZRLVItem* item) { return order->GetItemsMehrfachverarbeitung()->Contains(static_cast<void*>(item)) != 0; };
  ASSERT_EQ(p->SetFlag(10, 1), 1);
  // The index is looked up by text because the list of kinds depends on the LV; -1 would mean that
  // "S" is not offered.
  const short s = p->GetPosition1Index("S");
  ASSERT_GE(s, 0);
  const ZRString before = p->GetPositionsArt1();
  p->SetMFPositionsArt1(s);
  EXPECT_EQ(p->GetPositionsArt1(), before);
  // Registration alone does not prove a change: the kind stayed as it was, yet the item is in the
  // set.
  EXPECT_TRUE(Registered(p));
  EXPECT_EQ(p->GetPosition1Index("no such kind"), -1);
  // An index outside the list does nothing.
  order->InitItemsMehrfachverarbeitung();
  p->SetMFPositionsArt1(999);
  p->SetMFPositionsArt1(-1);
  // One look covers both calls, 999 beyond the list and -1 below it, because the set was emptied
  // before them.
  EXPECT_FALSE(Registered(p));
}

TEST_F(MultiEdit, ReportingDutyByIndex) {
  ZRLVPosition* p = Tree().AddPosition(Root(), "01");
  ActionLog log({5674});
  // Index 12 sets the flag to 'X' with level 2 and does not fire action 5674.
  p->SetMFMeldepflichtig(12);
  EXPECT_EQ(p->GetFlag(17), 'X');
  EXPECT_EQ(p->GetLMILevel(), 2);
  EXPECT_TRUE(log.fired.empty());
  const int flag = p->GetFlag(17);
  // An index that is not accepted leaves the flag alone and fires the action once. The log adds
  // up, so the valid index 0 below brings it to two.
  p->SetMFMeldepflichtig(5);
  EXPECT_EQ(p->GetFlag(17), flag);
  EXPECT_EQ(log.fired.size(), 1u);
  p->SetMFMeldepflichtig(0);
  // The number 1, not the character '1'.
  EXPECT_EQ(p->GetFlag(17), 1);
  EXPECT_EQ(log.fired.size(), 2u);
}

TEST_F(MultiEdit, ContractCurrencyKeyCheck) {
  theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(1.25));
  ZRLVGroup* top = Tree().AddGroup(Root(), "01");
  ZRLVGroup* deep = Tree().AddGroup(top, "01.01");
  ZRLVPosition* p = Tree().AddPosition(top, "01.0010");
  // Without a key of its own the position is refused, as is the nested group; the group directly
  // below the root is accepted. Once the position holds a key, the same check answers 1.
  EXPECT_EQ(p->CheckMFKeyVTW("CHF"), 0);
  EXPECT_EQ(top->CheckMFKeyVTW("CHF"), 1);
  EXPECT_EQ(deep->CheckMFKeyVTW("CHF"), 0);
  p->SetKeyVTW("CHF");
  EXPECT_EQ(p->CheckMFKeyVTW("CHF"), 1);
  for (ZRLVLeistungsItem* item : {static_cast<ZRLVLeistungsItem*>(p), static_cast<ZRLVLeistungsItem*>(top)}) {
    // An unknown key is refused, but an empty one is accepted, for position and group alike.
    EXPECT_EQ(item->CheckMFKeyVTW("no currency"), 0);
    EXPECT_EQ(item->CheckMFKeyVTW(""), 1);
  }
  p->SetMFKeyVTW("EUR");
  EXPECT_EQ(p->GetMFKeyVTW(), "EUR");
  EXPECT_TRUE(Registered(p));
}

TEST_F(MultiEdit, ReportingIndexOfATextIgnoresCase) {
  // Long and short text for each of the two answers, set here so that the look-up does not depend
  // on the installed resources. Both forms of a pair lead to the same index, 0 or 1.
  korvel::host::SetResourceString(9988, "Meldepflichtig");
  korvel::host::SetResourceString(3786, "MP");
  korvel::host::SetResourceString(9989, "Nicht meldepflichtig");
  korvel::host::SetResourceString(3787, "NMP");
  ZRLVPosition* p = Tree().AddPosition(Root(), "01");
  EXPECT_EQ(p->GetLeistMeldIndex("meldepflichtig"), 0);
  EXPECT_EQ(p->GetLeistMeldIndex("mp"), 0);
  EXPECT_EQ(p->GetLeistMeldIndex("NICHT MELDEPFLICHTIG"), 1);
  EXPECT_EQ(p->GetLeistMeldIndex("nmp"), 1);
  // Level texts are known only while WithLEMengeIPos is on: "3" gives -1 before and 12 after the
  // switch.
  EXPECT_EQ(p->GetLeistMeldIndex("3"), -1);
  theConfiguration.Set("WithLEMengeIPos", true);
  EXPECT_EQ(p->GetLeistMeldIndex("3"), 12);
  // The leading number decides and the rest of the text is ignored. "0" and "12" are outside the
  // levels and give -1.
  EXPECT_EQ(p->GetLeistMeldIndex("3 Ebene"), 12);
  EXPECT_EQ(p->GetLeistMeldIndex("0"), -1);
  EXPECT_EQ(p->GetLeistMeldIndex("12"), -1);
  // The setting is global, so it is switched back for the tests that follow. EXPECT checks do not
  // leave the function, so a failed one above still gets here.
  theConfiguration.Set("WithLEMengeIPos", false);
}

TEST_F(MultiEdit, OzIsStoredOnlyWhenItFitsTheStructure) {
  ZRLVPosition* p = Tree().AddPosition(Root(), "01.0010");
  ActionLog log({5047, 8083, 8084});
  // An empty OZ is ignored: the old one stays and no action fires.
  p->SetMFOrdnungsZahl("");
  EXPECT_EQ(p->GetOrdnungsZahl(), "01.0010");
  EXPECT_TRUE(log.fired.empty());
  const ZRString wanted = "01.0020";
  p->SetMFOrdnungsZahl(wanted);
  // Whether the structure admits "01.0020" is left open. If the OZ changed, action 5047 must have
  // fired once and 8083 not at all.
  if (p->GetOrdnungsZahl() != "01.0010") {
    EXPECT_EQ(log.Of(5047).size(), 1u);
    EXPECT_TRUE(log.Of(8083).empty());
  }
  ASSERT_EQ(p->SetFlag(2, 'E'), 1);
  p->SetMFOrdnungsZahl("01.0030");
  // With flag 2 at 'E', 8083 goes along with a second accepted change. Two 5047 entries ask for
  // one 8083, fewer ask for none.
  EXPECT_EQ(log.Of(8083).size(), log.Of(5047).size() > 1 ? 1u : 0u);
}

TEST_F(MultiEdit, PlainFieldsForwardToTheirSetters) {
  ZRLVPosition* p = Tree().AddPosition(Root(), "01");
  p->SetMFLieferantenNr("L1");
  p->SetMFDINText("DIN");
  p->SetMFWarenGrp("W");
  p->SetMFZuBearbeiten(true);
  p->SetMFSonstigeRechnungen(true);
  EXPECT_EQ(p->GetMFLieferantenNr(), "L1");
  EXPECT_EQ(p->GetMFDINText(), "DIN");
  EXPECT_EQ(p->GetWarenGrp(), "W");
  EXPECT_TRUE(p->IsZuBearbeiten());
  EXPECT_TRUE(p->IsSonstigeRechnungen());
  EXPECT_TRUE(Registered(p));
  // The reference prices are not taken by multi-edit.
  p->SetMFHeinzeEPMittel(ZRCurrencyNumber(ZRNumber(3), "EUR"));
  EXPECT_TRUE(p->GetHeinzeMittelEP().IsEmpty());
  // Checks by kind.
  ZRLVGroup* g = Tree().AddGroup(Root(), "02");
  // Quantity and discount amount are opposites: a group refuses the first and takes the second, a
  // position the other way round.
  EXPECT_EQ(g->CheckMFLVMenge(ZRNumber(1)), 0);
  EXPECT_EQ(p->CheckMFLVMenge(ZRNumber(1)), 1);
  EXPECT_EQ(g->CheckMFDiscountAmt(), 1);
  EXPECT_EQ(p->CheckMFDiscountAmt(), 0);
  EXPECT_EQ(p->CheckMFZuschlagsProzentsatz(), 0);
}

}  // namespace

}  // namespace items_multi_edit_test

namespace items_multi_edit_test {

// An LV that answers where-to lineage records from a map the test fills.
class SpurLv : public ZRLV {
 public:
  // An item without an entry gets null, which stands for "no lineage record".
  ZRLVSpur* GetWohinSpurPtr(ZRLVItem* item) override {
    auto it = spurs.find(item);
    return it == spurs.end() ? nullptr : it->second;
  }
  // Holds bare pointers and owns neither the items nor the records, so entries must be cleared
  // before either of them ends.
  std::map<ZRLVItem*, ZRLVSpur*> spurs;
};

// Holds one counted reference to the LV and gives it back through Delete. Copying is barred
// because two holders would release the same reference twice.
struct SpurLvHolder {
  SpurLvHolder() : lv(new SpurLv) { lv->IncrRefCounter(); }
  ~SpurLvHolder() { lv->Delete(); }
  SpurLvHolder(const SpurLvHolder&) = delete;
  SpurLvHolder& operator=(const SpurLvHolder&) = delete;
  SpurLv* lv;
};

TEST(MultiEditReportState, QuantityReportStateByModeLineageAndPassOn) {
  SpurLvHolder holder;
  ZRLVSpur plain;
  ZRLVSpur handedOn;
  handedOn.SetWohinSCC(true);
  ASSERT_TRUE(handedOn.GetWohinSCC());
  {
    // The inner block ends the tree before the holder releases the LV it was built on.
    ItemTree tree(holder.lv);
    ZRLVGroup* g = tree.AddGroup(tree.Root(), "01");
    ZRLVPosition* p = tree.AddPosition(g, "01.0010");
    ZRLVPosition* withIntern = tree.AddPosition(g, "01.0020");
    ZRLVInternPosition* ip = tree.AddInternPosition(withIntern, "01.0020.1");
    // PI is the position that has an internal position below it, IP is that internal position.
    enum Kind { G, P, PI, IP };
    auto itemOf = [&](Kind kind) -> ZRLVLeistungsItem* {
      switch (kind) {
        case G: return g;
        case P: return p;
        case PI: return withIntern;
        default: return ip;
      }
    };
    struct Case {
      Kind kind;
      int mode;
      ZRLVSpur* spur;
      int passOn;
      short expected;
    };
    // In mode 1 record and pass-on value decide together: a position with the handed-on record
    // gives 3 for pass-on 2 and 0 for 1, without a record 0 and 3. In mode 3 the kind of item
    // counts too, and pass-on 0 or 4 gives the same as 1. The rows for modes 2, 0 and 9 expect 3,
    // 2 and 2.
    const Case cases[] = {
        {P, 3, nullptr, 1, 2},   {PI, 3, nullptr, 1, 1},  {IP, 3, nullptr, 1, 3},  {G, 3, nullptr, 1, 1},
        {P, 3, nullptr, 2, 1},   {PI, 3, nullptr, 2, 1},  {IP, 3, nullptr, 2, 0},  {G, 3, nullptr, 2, 1},
        {IP, 3, nullptr, 0, 3},  {P, 3, nullptr, 4, 2},   {IP, 3, &plain, 2, 0},   {P, 3, &plain, 2, 1},
        {IP, 3, &plain, 1, 1},   {IP, 3, &handedOn, 2, 3}, {P, 3, &handedOn, 2, 2}, {P, 3, &handedOn, 1, 1},
        {P, 1, nullptr, 2, 0},   {P, 1, nullptr, 1, 3},   {P, 1, &handedOn, 2, 3}, {P, 1, &handedOn, 1, 0},
        {P, 1, &plain, 2, 0},    {G, 2, &plain, 7, 3},    {G, 0, nullptr, 0, 2},   {IP, 9, &handedOn, 2, 2},
    };
    for (const Case& c : cases) {
      // All rows share this check, so the message names the failing one; s is 0 for no record, 1
      // for the plain and 2 for the handed-on record.
      EXPECT_EQ(itemOf(c.kind)->GetAusgZustMMeld(c.mode, c.spur, c.passOn), c.expected)
          << "kind " << int(c.kind) << " mode " << c.mode << " s " << (c.spur ? (c.spur->GetWohinSCC() ? 2 : 1) : 0)
          << " pass-on " << c.passOn;
    }
    // A record handing the internal position on reaches its position and the group.
    EXPECT_EQ(g->CheckIsWohinSCC(), 0);
    // A record alone is not enough: the plain one is not handed on, so the position above still
    // answers 0.
    holder.lv->spurs[ip] = &plain;
    EXPECT_EQ(withIntern->CheckIsWohinSCC(), 0);
    holder.lv->spurs[ip] = &handedOn;
    EXPECT_EQ(withIntern->CheckIsWohinSCC(), 1);
    EXPECT_EQ(g->CheckIsWohinSCC(), 1);
    // The sibling has no record below it and is not affected.
    EXPECT_EQ(p->CheckIsWohinSCC(), 0);
    // Position p gives 0 for the same arguments in the table. Here the handed-on record of the
    // internal position counts, although no record is passed.
    EXPECT_EQ(withIntern->GetAusgZustMMeld(1, nullptr, 2), 3);
    EXPECT_EQ(ip->GetAusgZustMMeld(3, nullptr, 2), 0);  // an internal position without lines of its own
    // Text positions are never handed on.
    EXPECT_EQ(tree.AddTextPosition(g)->CheckIsWohinSCC(), 0);
    // The keys point to items that end with this block, and the LV outlives both them and the
    // records.
    holder.lv->spurs.clear();
  }
}

}  // namespace items_multi_edit_test
