// The award unit: its new state and computed bidders, flag words,
// designations, the active unit, field values, the reference bidder, the
// award state, copies and its stored columns.

#include <gtest/gtest.h>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "common/NuFixture.h"
#include "common/RoundTrip.h"
#include "platform/ZRDatabase.h"
#include "platform/Host.h"
#include "subcontract/ZRLVNachUnternehmer.h"

namespace award_vergabe_einheit_test {

using namespace korvel::test;

namespace {

using Bidders = ZRPtrArray<ZRVergabeBieter*>;

using Award = NuAward;

}  // namespace

TEST(VergabeEinheit, NewUnitHasItsFlagsAndFiveComputedBiddersOutsideAnyTree) {
  ZRVergabeEinheit unit;
  EXPECT_EQ(unit.GetFlag(), 0x200);
  EXPECT_EQ(unit.GetPosition(), 0);
  EXPECT_EQ(unit.GetDefaultSortierung(), 1);
  EXPECT_EQ(unit.IsRootItem(), 0);
  struct Case {
    ZRVergabeBieter* bidder;
    int kind;
    unsigned text;
  };
  korvel::host::SetResourceString(8344, "Ideal");
  // A second unit is made after the text is set, because the name check below needs a unit built
  // with that text in place.
  ZRVergabeEinheit named;
  for (const Case& c : {Case{named.GetIdealBieter(), ZRVergabeBieter::TYPE_IDEAL, 8344},
                        Case{named.GetMittelwertBieter(), ZRVergabeBieter::TYPE_MITTEL, 8345},
                        Case{named.GetMaximaBieter(), ZRVergabeBieter::TYPE_MAXIMA, 8346},
                        Case{named.GetEigenKalkulationBieter(), ZRVergabeBieter::TYPE_EIGENKALK, 8347},
                        Case{named.GetGdVBieter(), ZRVergabeBieter::TYPE_GDV, 8348}}) {
    SCOPED_TRACE(c.text);
    ASSERT_NE(c.bidder, nullptr);
    EXPECT_EQ(c.bidder->GetType(), c.kind);
    EXPECT_EQ(c.bidder->IsActive(), 1);
    // Computed bidders hang in no tree: they count as deleted although they are active, and from
    // them there is no way to the unit or the LV. Code that starts from such a bidder has to bring
    // the unit along.
    EXPECT_TRUE(c.bidder->IsDeleted());
    EXPECT_EQ(c.bidder->GetParent(), nullptr);
    EXPECT_EQ(c.bidder->GetVergabeEinheit(), nullptr);
    EXPECT_EQ(c.bidder->GetLV(), nullptr);
  }
  EXPECT_EQ(named.GetIdealBieter()->GetBieterName(), "Ideal");
  korvel::host::ClearResourceStrings();

  // The root has none, so the kinds of computed bidders bring none of them.
  ZRVergabeEinheitRoot root;
  EXPECT_EQ(root.IsRootItem(), 1);
  EXPECT_EQ(root.GetIdealBieter(), nullptr);
  for (int kind : {NuBieterVirtual, NuBieterKalkuliert, NuBieterCalcBezug}) {
    Bidders out;
    root.GetBieter(out, kind, 0, NuSortNone, nullptr);
    // The root's pointers to computed bidders are null. An empty array shows that these kinds skip
    // them and do not add null entries.
    EXPECT_EQ(out.GetSize(), 0) << kind;
  }
  EXPECT_EQ(unit.GetVergabeEinheitTree(), nullptr);
  EXPECT_EQ(unit.GetLV(), nullptr);
}

TEST(VergabeEinheit, FlagWordsKeepOneCategoryAndMarkOnlyChanges) {
  Award t;
  ZRVergabeEinheit* u = t.a.unit;
  // Starting with another category shows that setting one clears the other: the word masked with
  // 0x1FE must be exactly 0x4, not 0x4 plus the bit of the real category.
  u->SetRealBezug(1);
  u->SetModified(0);
  EXPECT_EQ(u->SetIdealBezug(1), 1);
  EXPECT_EQ(u->GetFlag() & 0x1FE, 0x4);
  EXPECT_TRUE(u->IsModified());
  // The mark travels upwards: a changed flag word also marks the LV that holds the unit.
  EXPECT_TRUE(t.nu.lv->IsModified());
  u->SetModified(0);
  t.nu.lv->SetModified(0);
  // The setter answers 1 here too, so its answer is no sign of a change; only the modified mark
  // is.
  EXPECT_EQ(u->SetIdealBezug(1), 1);  // unchanged: no mark
  EXPECT_FALSE(u->IsModified());
  // Taking the category away leaves none set, as no other category steps in.
  u->SetIdealBezug(0);
  EXPECT_EQ(u->GetFlag() & 0x1FE, 0);
  EXPECT_EQ(u->IsCalcWithInvisible(), 1);

  struct Sort {
    int set, read;
  };
  // Only 1 and 7 survive as sort orders: 0x17 loses its 0x10 and reads 7, while 5 and 0 both read
  // as 1.
  for (const Sort& s : {Sort{7, 7}, Sort{5, 1}, Sort{1, 1}, Sort{0x17, 7}, Sort{0, 1}}) {
    u->SetDefaultSortierung(s.set);
    EXPECT_EQ(u->GetDefaultSortierung(), s.read) << s.set;
  }
  u->SetRueckInKasVonLVs(0);
  u->SetEffPreisEpInclAAF(0);
  EXPECT_TRUE(u->IsRueckInKasVonLVs());
  EXPECT_EQ(u->IsEffPreisEpInclAAF(), 1);
}

TEST(VergabeEinheit, ShortDesignationsAreMadeUniqueAndNewTextsAreStored) {
  Award t;
  RealAward second = AddRealAward(t.nu, "X", 0);
  RealAward third = AddRealAward(t.nu, "Y", 0);
  // The 1 asks for a unique text. AE1 belongs to the first unit, so this one gets the suffix :1;
  // the third finds AE1 and AE1:1 both taken and gets :2.
  second.unit->SetKurzBez("AE1", 1);
  EXPECT_EQ(second.unit->GetKurzBez(), "AE1:1");
  third.unit->SetKurzBez("AE1", 1);
  EXPECT_EQ(third.unit->GetKurzBez(), "AE1:2");
  // With 0 the text is stored as given, so two units now share AE1.
  third.unit->SetKurzBez("AE1", 0);
  EXPECT_EQ(third.unit->GetKurzBez(), "AE1");
  third.unit->SetModified(0);
  // The first unit also has AE1, so a search for clashes would rename this one. The comparison
  // with the unit's own text has to win for the call to have no effect.
  third.unit->SetKurzBez("AE1", 1);  // its own text again: nothing changes
  EXPECT_EQ(third.unit->GetKurzBez(), "AE1");
  EXPECT_FALSE(third.unit->IsModified());

  // A first designation is a change the next save must write.
  t.a.unit->SetModified(0);
  t.a.unit->SetBez("Rohbau");
  EXPECT_TRUE(t.a.unit->IsModified());
  // Field 13680 joins the short and the long designation with a colon and a space. Without a long
  // one the separator is left out; the colon in "AE1:1" below belongs to the suffix.
  EXPECT_EQ(t.a.unit->GetFieldValue(13680), "AE1: Rohbau");
  EXPECT_EQ(second.unit->GetFieldValue(13680), "AE1:1");
}

TEST(VergabeEinheit, OnlyOneLeafUnitIsActive) {
  Award t;
  RealAward second = AddRealAward(t.nu, "AE2", 0);
  RealAward third = AddRealAward(t.nu, "AE3", 0);
  t.a.unit->SetActive(1);
  EXPECT_EQ(t.a.unit->IsActive(), 1);
  // SetActive takes the mark from the unit that had it, so the first unit is no longer active
  // without a call of its own.
  third.unit->SetActive(1);
  EXPECT_EQ(t.a.unit->IsActiveVE(), 0);
  EXPECT_EQ(third.unit->IsActive(), 1);
  EXPECT_EQ(t.nu.lv->GetActiveVergabeEinheit(), third.unit);
  // Unlike SetActive, this sets only the unit's own mark and leaves the third unit marked as well.
  second.unit->SetActiveVE(1);  // two marked: the first in child order counts
  EXPECT_EQ(second.unit->GetVergabeEinheitActive(), second.unit);
  // The unit on which this is called keeps its mark; the other marked unit loses it.
  second.unit->DeactivateActiveVergabeEinheiten(0);
  EXPECT_EQ(second.unit->IsActiveVE(), 1);
  EXPECT_EQ(third.unit->IsActiveVE(), 0);
  // A unit with children takes no part.
  auto* child = new ZRVergabeEinheit;
  // The unit's mark was still set just before. Gaining a child alone makes IsActive answer 0, so
  // the mark by itself does not tell whether a unit is active.
  second.unit->AddChildNode(child);
  EXPECT_EQ(second.unit->IsActive(), 0);
  EXPECT_EQ(t.a.unit->GetVergabeEinheitTree(), t.nu.lv->GetVergabeTree());
  EXPECT_EQ(t.a.unit->GetLV(), t.nu.lv);
}

TEST(VergabeEinheit, FieldValuesReadAndWriteTextsAndDates) {
  Award t;
  ZRVergabeEinheit* u = t.a.unit;
  struct Case {
    unsigned id;
    const char* text;
    int answer;
    const char* reads;
  };
  // The cases run in order on the same unit and build on each other: the refused 32.13.2024 must
  // leave the 05.03.2024 of the first case in place.
  for (const Case& c : {Case{1053, " 05.03.2024 ", 1, "05.03.2024"}, Case{13684, "01.02.2025", 1, "01.02.2025"},
                        Case{13699, "31.12.2026", 1, "31.12.2026"}, Case{13681, " 1 Mio ", 1, "1 Mio"},
                        Case{13682, "KW 12", 1, "KW 12"}, Case{13683, "KW 40", 1, "KW 40"},
                        Case{13685, "5 Jahre", 1, "5 Jahre"}, Case{13691, "Pläne", 1, "Pläne"},
                        Case{13680, "no", 0, "AE1"}, Case{4711, "x", 0, ""},
                        // Text that is no date answers 0 and keeps the date.
                        Case{1053, "32.13.2024", 0, "05.03.2024"}, Case{13684, "morgen?", 0, "01.02.2025"},
                        Case{1053, "", 1, ""}}) {
    SCOPED_TRACE(c.id);
    SCOPED_TRACE(c.text);
    // Surrounding blanks are removed, so " 1 Mio " reads back as "1 Mio". Field 13680 can be read
    // but not written, and an unknown field answers 0 and reads empty. An empty text is a valid
    // date input and clears the date.
    EXPECT_EQ(u->SetFieldValue(c.id, c.text), c.answer);
    EXPECT_EQ(u->GetFieldValue(c.id), c.reads);
  }
  // The return date marks the LV even when it stays the same.
  t.nu.lv->SetModified(0);
  EXPECT_EQ(u->SetFieldValue(13684, "01.02.2025"), 1);
  EXPECT_TRUE(t.nu.lv->IsModified());
}

TEST(VergabeEinheit, ReferenceBidderSetsTheCategoryOfItsKind) {
  Award t;
  ZRVergabeEinheit* u = t.a.unit;
  EXPECT_EQ(u->SetBezug(nullptr), 0);
  struct Case {
    ZRVergabeBieter* bidder;
    unsigned category;
  };
  // The award bidder ends up in the same category as a real bidder, so the category alone cannot
  // tell the two apart. The mark on the bidder can.
  for (const Case& c : {Case{t.a.bidders[1], ZRVergabeEinheit::FLAG_REAL_BEZUG},
                        Case{u->GetEigenKalkulationBieter(), ZRVergabeEinheit::FLAG_EIGENKALK_BEZUG},
                        Case{u->GetGdVBieter(), ZRVergabeEinheit::FLAG_GDV_BEZUG},
                        Case{u->GetMaximaBieter(), ZRVergabeEinheit::FLAG_MAXIMA_BEZUG},
                        Case{t.a.award, ZRVergabeEinheit::FLAG_REAL_BEZUG}}) {
    EXPECT_EQ(u->SetBezug(c.bidder), 1);
    EXPECT_EQ(static_cast<unsigned>(u->GetFlag()) & 0x1FE, c.category);
    EXPECT_EQ(c.bidder->IsBezug(), 1);
  }
  // Only the last one stays marked.
  EXPECT_EQ(t.a.bidders[1]->IsBezug(), 0);
  EXPECT_EQ(u->GetMaximaBieter()->IsBezug(), 0);

  u->SetBezug(t.a.bidders[2]);
  Bidders ref;
  EXPECT_TRUE(u->GetBezugsBieter(0, ref));
  ASSERT_EQ(ref.GetSize(), 1);
  EXPECT_EQ(ref.GetAt(0), t.a.bidders[2]);
  // Without any marked bidder the ideal bidder is the reference.
  u->ResetBieterBezug();
  Bidders fallback;
  // The answer is true for the fallback as well, so true does not mean that a bidder had been
  // marked.
  EXPECT_TRUE(u->GetBezugsBieter(0, fallback));
  ASSERT_EQ(fallback.GetSize(), 1);
  EXPECT_EQ(fallback.GetAt(0), u->GetIdealBieter());
}

TEST(VergabeEinheit, AwardGoesToTheFirstAwardedBidderThenToTheComputedOnes) {
  Award t;
  ZRVergabeEinheit* u = t.a.unit;
  // The pointer starts out filled to show that a search without result sets it to null.
  ZRVergabeBieter* out = t.a.bidders[0];
  EXPECT_FALSE(u->IsVergabeDone(&out));
  EXPECT_EQ(out, nullptr);
  u->GetMittelwertBieter()->SetVergabeDone(1);
  EXPECT_TRUE(u->IsVergabeDone(&out));
  EXPECT_EQ(out, u->GetMittelwertBieter());
  // The average bidder keeps its award, yet the real one now comes first. B2 stands before B3 but
  // has only a part award, which IsVergabeDone passes over and IsTeilVergabe finds.
  t.a.bidders[2]->SetVergabeDone(1);
  t.a.bidders[1]->SetTeilVergabeDone(1);
  EXPECT_TRUE(u->IsVergabeDone(&out));
  EXPECT_EQ(out, t.a.bidders[2]);
  EXPECT_TRUE(u->IsTeilVergabe(&out));
  EXPECT_EQ(out, t.a.bidders[1]);
  ZRVergabeBieter* root = nullptr;
  EXPECT_TRUE(u->GetVergBieterRoot(root));
  EXPECT_EQ(root, t.a.award);

  ZRVergabeEinheit bare;
  // The pointer may be null when only the answer matters. This unit has no award bidder either,
  // and the call must cope with both.
  EXPECT_FALSE(bare.IsVergabeDone(nullptr));
}

TEST(VergabeEinheit, CopiesAndAssignmentKeepTheirOwnBidders) {
  Award t;
  t.a.unit->SetBez("Rohbau");
  t.a.unit->SetSkonto(ZRNumber(3));
  ZRVergabeEinheit copy(*t.a.unit);
  EXPECT_EQ(copy.GetKurzBez(), "AE1");  // outside the tree nothing clashes
  EXPECT_EQ(copy.GetBez(), "Rohbau");
  EXPECT_NE(copy.GetIdealBieter(), nullptr);
  // The copy makes computed bidders of its own, so a change to the ideal bidder of one unit does
  // not reach the other.
  EXPECT_NE(copy.GetIdealBieter(), t.a.unit->GetIdealBieter());
  // The award bidder and the real bidders under it are not copied, so a copied unit answers null
  // here until it gets one.
  EXPECT_EQ(copy.GetVergabeBieter(), nullptr);

  ZRVergabeEinheit target;
  // The address is noted before the assignment: the target must keep the very same object, so that
  // pointers held to its computed bidders stay good.
  ZRVergabeBieter* ownIdeal = target.GetIdealBieter();
  target = *t.a.unit;
  EXPECT_EQ(target.GetIdealBieter(), ownIdeal);
  EXPECT_EQ(target.GetVergabeBieter(), nullptr);
  EXPECT_EQ(target.GetSkonto().ToDouble(), 3.0);
  EXPECT_EQ(target.GetBez(), "Rohbau");
}

TEST(VergabeEinheit, EveryColumnOfUnitAndBiddersComesBackThroughTheLv) {
  Award t;
  ZRVergabeEinheit* u = t.a.unit;
  u->SetBez("Rohbau");
  u->SetBezAG("Rohbauarbeiten");
  // An umlaut, a semicolon and a tab are characters that a text column could alter on the way to
  // the database and back.
  u->SetAusschreibungsUnterlagen("Pläne;\tLV");
  u->SetVergabeBearbeiter("Meier");
  u->SetFieldValue(1053, "05.03.2024");
  u->SetFieldValue(13684, "06.03.2024");
  u->SetFieldValue(13699, "07.03.2024");
  // Each field gets a text of its own, such as T13681, so that two columns swapped on saving or
  // loading show up. The dates follow the same idea: 5 to 9 March, each used once.
  for (unsigned id : {13681u, 13682u, 13683u, 13685u}) u->SetFieldValue(id, "T" + std::to_string(id));
  u->SetSkonto(ZRNumber(2.5));
  u->SetEinbehalt(ZRNumber(5));
  // The blanks are removed on setting, so the value comes back as "300".
  u->SetZielKAS(" 300 ");
  u->SetNrVirtual(9);
  u->SetPosition(4);
  u->SetDefaultSortierung(7);
  ZRVergabeBieter* b = t.a.bidders[1];
  b->SetKennzeichen("K");
  b->SetBemerkung("R");
  b->SetAAF(ZRNumber(1.1));
  b->SetEingangAm(ZRDate(2024, 3, 8));
  b->SetBindeFrist(ZRDate(2024, 3, 9));
  b->SetVergabeDone(1);
  ASSERT_TRUE(t.project.GetDatabase()->Save(t.nu.lv));
  // Comparing ids later proves that the loaded objects are the stored ones and not new ones made
  // while the tree was built.
  const ZRPObjId unitId = u->GetObjId(), rootId = t.a.award->GetObjId(), bidderId = b->GetObjId();

  // The project path is opened anew, while the original objects stay in memory as the values to
  // compare with.
  auto db = ZRDatabase::Open(t.project.GetPath().string());
  // Loading the LV's items builds its award trees: unit, award bidder and
  // bidders are found through them.
  auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(t.nu.lv->GetObjId()));
  ASSERT_NE(lv, nullptr);
  // This has to come before the units are asked for, as it is the step that brings the items and
  // with them the award trees.
  ASSERT_NE(lv->GetLVItemTree(), nullptr);
  ZRPtrArray<ZRVergabeEinheit*> units;
  ASSERT_EQ(lv->GetVergabeEinheiten(units, false), 1u);
  ZRVergabeEinheit* backUnit = units[0];
  auto* backRoot = dynamic_cast<ZRVergabeBieterRoot*>(backUnit->GetVergabeBieter());
  ASSERT_NE(backRoot, nullptr);
  ASSERT_EQ(backRoot->GetNumChilds(), 3);
  // Child order follows the order of the bidders, so index 1 is B2, the one that was given the
  // extra values above.
  auto* backBidder = dynamic_cast<ZRVergabeBieter*>(backRoot->GetChildAt(1));
  ASSERT_NE(backBidder, nullptr);
  EXPECT_TRUE(korvel::pid::Equal(backUnit->GetObjId(), unitId));
  EXPECT_TRUE(korvel::pid::Equal(backRoot->GetObjId(), rootId));
  EXPECT_TRUE(korvel::pid::Equal(backBidder->GetObjId(), bidderId));
  for (unsigned id : {1053u, 13680u, 13681u, 13682u, 13683u, 13684u, 13685u, 13691u, 13699u})
    EXPECT_EQ(backUnit->GetFieldValue(id), u->GetFieldValue(id)) << id;
  EXPECT_EQ(backUnit->GetFlag(), u->GetFlag());
  EXPECT_EQ(backUnit->GetPosition(), 4);
  EXPECT_EQ(backUnit->GetBezAG(), "Rohbauarbeiten");
  EXPECT_EQ(backUnit->GetVergabeBearbeiter(), "Meier");
  EXPECT_EQ(backUnit->GetSkonto().ToDouble(), 2.5);
  EXPECT_EQ(backUnit->GetEinbehalt().ToDouble(), 5.0);
  EXPECT_EQ(backUnit->GetZielKAS(), "300");
  EXPECT_EQ(backUnit->GetNrVirtual(), 9u);
  EXPECT_EQ(backRoot->GetVergabeEinheit(), backUnit);
  // The award was given to B2, and the state of the award bidder must still be that of a new one.
  EXPECT_EQ(backRoot->GetBieterState(), 0x2003u);
  EXPECT_EQ(backBidder->GetBieterName(), "B2");
  EXPECT_EQ(backBidder->GetNummer(), 2);
  EXPECT_EQ(backBidder->GetKennzeichen(), "K");
  EXPECT_EQ(backBidder->GetBemerkung(), "R");
  EXPECT_EQ(backBidder->GetAAF().ToDouble(), 1.1);
  EXPECT_EQ(backBidder->GetEingangAm(), ZRDate(2024, 3, 8));
  EXPECT_EQ(backBidder->GetBindeFrist(), ZRDate(2024, 3, 9));
  EXPECT_EQ(backBidder->GetBieterState(), b->GetBieterState());
  EXPECT_TRUE(backBidder->GetAusgangAm() == ZRDate());
  // The tree links are stored: each node names its parent and its place.
  EXPECT_EQ(backUnit->GetParentId(), u->GetParentId());
  EXPECT_FALSE(korvel::pid::IsNull(backUnit->GetParentId()));
  EXPECT_EQ(backBidder->GetParentId(), b->GetParentId());
  EXPECT_FALSE(korvel::pid::IsNull(backBidder->GetParentId()));
}

TEST(VergabeEinheit, EveryStoredColumnComesBackOnTheRoadThroughTheLv) {
  Award t;
  // Each bidder has its address (loading gives a bidder without one a new one).
  for (ZRVergabeBieter* b : t.a.bidders) {
    // The address comes from the LV and is given a name before the bidder refers to it. It has to
    // be in place before the save, so that loading finds an address for each bidder.
    ZRBieterAdresse* address = t.nu.lv->CreateNewAddress(nullptr);
    address->SetName(b->GetBez());
    b->SetBieterAdr(address);
  }
  ASSERT_TRUE(t.project.GetDatabase()->Save(t.nu.lv));
  const ZRPObjId lvId = t.nu.lv->GetObjId();
  // RoundTrip loads through this function. The LV and its items come first because they build the
  // award trees; only then is the object fetched by its id. If either is missing the answer is
  // null. The id is captured by value.
  auto throughLv = [lvId](ZRDatabase& db, const ZRPObjId& id) -> ZRPersistent* {
    auto* lv = dynamic_cast<ZRLV*>(db.LoadObject(lvId));
    if (!lv || !lv->GetLVItemTree()) return nullptr;
    return db.LoadObject(id);
  };
  RoundTripOptions options;
  // The tree's links and the owners stay what the LV sets before a save.
  for (const char* kept : {"PARENTREF", "CHILDNUM", "BOREF", "VERGEINHREF", "ADRESSREF", "BIETERREF"})
    options.keep.insert(kept);
  // An empty text is the expected answer, meaning nothing to report. Unit, award bidder and an
  // ordinary bidder are different classes, so each has a run of its own with the same kept
  // columns.
  EXPECT_EQ(RoundTrip(t.a.unit, t.nu.lv, throughLv, options), "");
  EXPECT_EQ(RoundTrip(t.a.award, t.nu.lv, throughLv, options), "");
  EXPECT_EQ(RoundTrip(t.a.bidders[2], t.nu.lv, throughLv, options), "");
}

}  // namespace award_vergabe_einheit_test
