// The offer LV as a kind: registration, initial state and copies, flags,
// protection, stored columns and aggregates, the save preparation, award
// factors with the expected award profit, and the component-container map.

#include <gtest/gtest.h>

#include <cstdint>

#include <memory>

#include "common/LvFixture.h"
#include "common/RoundTrip.h"
#include "common/ScopedSwitch.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVUmlage.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVAngebot.h"
#include "platform/Host.h"
#include "platform/ZRAngebot.h"
#include "platform/ZRApp.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVComponentContainer.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace lvkinds_offer_lv_test {

namespace {

using korvel::test::LvProject;
using korvel::test::OptionScope;
using korvel::test::ReloadById;
using korvel::test::RoundTrip;
using korvel::test::RoundTripOptions;

// Gives each test a fresh project holding a cost structure with LOHN, POLIER below it and MAT,
// plus an offer LV that uses this structure. The cost types are stored by the constructor, but it
// never saves the offer itself, so a test must save m_lv before Reopen can find it. Expected
// cumulative factors rest on POLIER being the child of LOHN and MAT having no parent.
class OfferLv : public ::testing::Test {
 protected:
  OfferLv() {
    ZRDatabase* db = m_project.GetDatabase();
    m_costs = new ZRKostenstruktur;
    m_costs->SetName("KS");
    m_project.AdoptBO(m_costs);
    m_lohn = Kostenart("LOHN");
    m_polier = Kostenart("POLIER", m_lohn);
    m_mat = Kostenart("MAT");
    // The award-data rows and surcharges refer to these cost types. They are stored up front so
    // that a row read over the second connection can answer its cost type, which the tests then
    // dereference.
    for (ZRKostenart* k : {m_lohn, m_polier, m_mat}) db->Save(k);
    m_lv = m_project.Adopt(new ZRLVAngebot);
    m_lv->SetName("AN");
    m_lv->GetLVGrunddaten()->SetKostenstruktur(m_costs);
  }
  // Sets the key before the cost type joins the structure, and hands the new object over with
  // AddKostenart. A null parent adds it without a parent, so LOHN has to exist before POLIER is
  // made.
  ZRKostenart* Kostenart(const char* kas, ZRKostenart* parent = nullptr) {
    auto* k = new ZRKostenart;
    k->SetKey(kas);
    m_costs->AddKostenart(k, parent);
    return k;
  }
  // Opens another connection on the project's path and loads the object there, so the answer comes
  // from storage and not from the objects m_project holds. Each call replaces m_second and closes
  // the connection before it, so don't use an object of an earlier call afterwards. The cast
  // answers null for another class, which is why callers assert first.
  ZRLVAngebot* Reopen(const ZRPObjId& id) {
    m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    return dynamic_cast<ZRLVAngebot*>(m_second->LoadObject(id));
  }

  // Members are destroyed in reverse order: the second connection goes first, then the project,
  // and the options last. Keep this declaration ahead of the project, so that the options are in
  // place for its whole life.
  OptionScope m_options;
  LvProject m_project;
  ZRKostenstruktur* m_costs = nullptr;
  ZRKostenart* m_lohn = nullptr;
  ZRKostenart* m_polier = nullptr;
  ZRKostenart* m_mat = nullptr;
  ZRLVAngebot* m_lv = nullptr;
  std::unique_ptr<ZRDatabase> m_second;
};

TEST_F(OfferLv, IsRegisteredWithItsCategoryAndStartsInItsInitialState) {
  const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass("ZRLVAngebot");
  ASSERT_EQ(rc, ZRLVAngebot::GetThisClass());
  EXPECT_EQ(theClassManager.GetNumber("ZRLVAngebot"), 4679);
  ZRBOCategory& category = ZRLVAngebot::Category();
  EXPECT_EQ(ZRBOCategory::Find(rc), &category);
  EXPECT_EQ(category.GetNameId(), 4683u);
  EXPECT_EQ(category.GetShortNameId(), 4687u);
  // The cast turns -1 into the largest unsigned value, the form in which the unsigned id holds it.
  EXPECT_EQ(category.GetIconId(), static_cast<unsigned>(-1));
  EXPECT_EQ(category.GetFlags(), 3202u);
  EXPECT_EQ(category.GetCommandIds(), (std::vector<unsigned>{4492, 4686, 4413}));
  EXPECT_EQ(category.GetOptionIds(), (std::vector<unsigned>{1, 2, 3}));
  // The text is put under its resource id before GetShortType is asked for it.
  korvel::host::SetResourceString(18097, "AN");
  EXPECT_EQ(m_lv->GetShortType(), "AN");
  EXPECT_EQ(m_lv->GetLvType(), 0);
  EXPECT_EQ(m_lv->GetMengenTyp(), 0);
  EXPECT_EQ(m_lv->GetKostenTyp(), 3);

  // A copy takes nothing: no links, no award data, no component map.
  m_lv->SetVergabeFaktor(m_mat, ZRNumber(0.8));
  m_lv->SetOrgLv(m_project.Adopt(new ZRLVAngebot));
  m_lv->SetUmlageGesondertHolen(1);
  // The source now has an award factor, an original LV and a surcharge flag of 1, so empty answers
  // from the copy show that nothing was carried over. The copy never joins the project, so the
  // unique_ptr has to own it.
  std::unique_ptr<ZRModelObject> dup(m_lv->Dup());
  auto* copy = dynamic_cast<ZRLVAngebot*>(dup.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetOrgLv(), nullptr);
  EXPECT_EQ(copy->GetLastAufLvKopie(), nullptr);
  EXPECT_EQ(copy->GetKartenWerteDict()->GetCount(), 0);
  EXPECT_EQ(copy->GetUmlageGesondertHolen(), 0);
  EXPECT_EQ(copy->GetMengenTyp(), 0);
  EXPECT_EQ(copy->GetKostenTyp(), 3);
  EXPECT_EQ(copy->ComponentContainerHelperGetFirstRoot(nullptr), nullptr);
}

TEST_F(OfferLv, FlagStatesOfTheOffer) {
  // Runs one id past each end of the range 0 to 56. Inside it, five ids answer 0 and the other 52
  // answer 2, and IsValidFlagState must agree with GetFlagState for each id.
  for (int id = -1; id <= 57; ++id) {
    const bool off = id == 2 || id == 17 || id == 27 || id == 39 || id == 49 || id < 0 || id > 56;
    EXPECT_EQ(m_lv->GetFlagState(id), off ? 0 : 2) << id;
    EXPECT_EQ(m_lv->IsValidFlagState(id), !off) << id;
  }
}

// With the switch off, option 21649 has no say: changes stay allowed, and the toggle alters
// neither the option nor the modified mark. With it on, option value 1 forbids changes and 0
// allows them, and the toggle moves between the two.
TEST_F(OfferLv, ProtectionOfGroupsAndPositionsFollowsTheSwitchAndTheOption) {
  {
    korvel::test::ScopedSwitch off("WithLSTBSchutz", false);
    m_lv->SetOption(21649, 1);
    // SetOption may leave the LV modified. The mark is cleared so that the check at the end of
    // this block sees only what the toggle did.
    m_lv->SetModified(0);
    EXPECT_TRUE(m_lv->IsModifyAllowedGroupOrPosition());
    m_lv->ToggleModifyAllowedGroupOrPosition();
    EXPECT_TRUE(m_lv->IsModifyAllowedGroupOrPosition());
    EXPECT_EQ(m_lv->GetOption(21649), 1);
    EXPECT_FALSE(m_lv->IsModified());
  }
  korvel::test::ScopedSwitch on("WithLSTBSchutz", true);
  // A new LV made while the switch is already on, so nothing from the first half carries over.
  ZRLVAngebot* lv = m_project.Adopt(new ZRLVAngebot);
  lv->SetOption(21649, 1);
  lv->SetModified(0);
  EXPECT_FALSE(lv->IsModifyAllowedGroupOrPosition());
  lv->ToggleModifyAllowedGroupOrPosition();
  EXPECT_TRUE(lv->IsModifyAllowedGroupOrPosition());
  EXPECT_EQ(lv->GetOption(21649), 0);
  EXPECT_TRUE(lv->IsModified());
  // Cleared again, as the toggle has just marked the LV. Setting the state it already has must
  // leave the mark off.
  lv->SetModified(0);
  lv->SetModifyAllowedGroupOrPosition(true);  // already allowed
  EXPECT_FALSE(lv->IsModified());
  lv->SetModifyAllowedGroupOrPosition(false);
  EXPECT_FALSE(lv->IsModifyAllowedGroupOrPosition());
  EXPECT_EQ(lv->GetOption(21649), 1);
}

// The LVBO columns and both aggregates of the offer come back over a new
// connection; each stored award-data row keeps every column.
TEST_F(OfferLv, ColumnsAndAggregatesComeBackOverANewConnection) {
  ZRDatabase* db = m_project.GetDatabase();
  ZRLVAngebot* org = m_project.Adopt(new ZRLVAngebot);
  ZRLVAngebot* copy = m_project.Adopt(new ZRLVAngebot);
  // Both link targets are stored before the offer, so that their ids can be resolved over the new
  // connection.
  for (ZRBO* bo : {static_cast<ZRBO*>(org), static_cast<ZRBO*>(copy)}) db->Save(bo);
  m_lv->SetOrgLv(org);
  m_lv->SetLastAufLvKopie(copy);
  ZRBO* sheet = korvel::test::MakeRefBO(m_project, "ZREndblatt", 60042);
  ZRArray<ZRLVUmlage> surcharges;
  surcharges.Add(ZRLVUmlage(m_lohn, ZRNumber(10), ZRNumber(12)));
  surcharges.Add(ZRLVUmlage(m_mat, "CHF", ZRNumber(4), ZRNumber()));
  m_lv->SetUmlage(sheet, surcharges);
  // The number and its formula text are two separate pieces of data. The test gives both, 0.8 and
  // "4/5", so a column that lost the formula would show up after the reload.
  ZRFormulaNumber factor(ZRNumber(0.8));
  factor.SetFormulaText("4/5");
  m_lv->SetVergabeFaktor(m_mat, factor);
  // LOHN has no award-data row yet, so this call makes one, and the next line finds it through
  // Lookup. With the MAT row from the factor that makes two rows, the count expected after the
  // reload.
  m_lv->SetKostenEinheitZurueck(m_lohn, ZRNumber(3.5));
  m_lv->GetKartenWerteDict()->Lookup(m_lohn)->SetGskProzent(ZRNumber(7));
  ASSERT_EQ(db->Save(m_lv), 1);

  ZRLVAngebot* back = Reopen(m_lv->GetObjId());
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->GetOrgLv(), nullptr);
  EXPECT_EQ(back->GetOrgLv()->GetObjId(), org->GetObjId());
  ASSERT_NE(back->GetLastAufLvKopie(), nullptr);
  EXPECT_EQ(back->GetLastAufLvKopie()->GetObjId(), copy->GetObjId());
  EXPECT_EQ(back->GetEndblattUmlageDict()->GetCount(), 2);
  ZRLVKartenWerteDict* dict = back->GetKartenWerteDict();
  ASSERT_EQ(dict->GetCount(), 2);
  // The rows are searched by key, as their order after loading is not assumed. Without this mark
  // the loop would pass silently if the MAT row were missing.
  bool sawMat = false;
  for (int i = 0; i < dict->GetCount(); ++i) {
    ZRLVKartDaten* row = dict->GetValueAt(i);
    if (row->GetKostenart()->GetKey() != "MAT") continue;
    sawMat = true;
    EXPECT_EQ(row->GetFaktor().GetRawValue(), 0.8);
    EXPECT_EQ(row->GetFaktor().GetFormulaText(), "4/5");
  }
  EXPECT_TRUE(sawMat);
  EXPECT_FALSE(back->IsModified());

  RoundTripOptions options;
  options.keep = {"LVREF"};
  // The text has two parts divided by a tab, 0.5 and 1/2, which state the same value.
  options.use["WERT"] = korvel::test::RtValue::OfText("0.5\t1/2");
  options.use["KOSTEINHZ"] = korvel::test::RtValue::OfText("2.25");
  EXPECT_EQ(RoundTrip(m_lv->GetKartenWerteDict()->Lookup(m_lohn), m_lv, ReloadById(), options), "");
  // Every LVBO column of the offer, its links included.
  RoundTripOptions row;
  for (const char* built : {"STATUS", "BO_OPTION", "SPOSOPTION", "IMPORTBEZ", "TP_OPTION", "BO_CREATED",
                            "BEARBEITER", "BEARBDAT1"})
    row.keep.insert(built);
  EXPECT_EQ(RoundTrip(m_lv, m_lv, ReloadById(), row), "");
}

// The offer business object is a registered class: an offer LV's link to it
// comes back as one, and it answers no surcharge of its own, so the
// allocation falls back to the final sheet or the cost type.
TEST_F(OfferLv, TheOfferObjectIsStoredAndAnswersNoSurcharge) {
  EXPECT_EQ(theClassManager.GetRuntimeClass("ZRAngebot"), ZRAngebot::GetThisClass());
  EXPECT_STREQ(theClassManager.GetBaseClassName("ZRAngebot"), "ZRBO");
  auto* offer = m_project.Adopt(new ZRAngebot);
  offer->SetName("Angebot 1");
  // The offer object is stored before the LV that links to it, for the same reason as any link
  // target: the second connection has to find it.
  ASSERT_EQ(m_project.GetDatabase()->Save(offer), 1);
  m_lv->SetAngebot(offer);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);

  ZRLVAngebot* back = Reopen(m_lv->GetObjId());
  ASSERT_NE(back, nullptr);
  auto* offerBack = dynamic_cast<ZRAngebot*>(back->GetAngebot());
  ASSERT_NE(offerBack, nullptr);
  EXPECT_EQ(offerBack->GetObjId(), offer->GetObjId());
  // The request starts with an empty result. A return of 0 together with a result that is still
  // empty is what "no surcharge" means to the caller.
  ZRLVUmlageRequest request{nullptr, m_lohn, 1, ZRNumber()};
  EXPECT_EQ(offerBack->GetValue(8104, &request), 0);
  EXPECT_TRUE(request.result.IsEmpty());
}

TEST_F(OfferLv, SavePreparationRunsOnlyForAModifiedOffer) {
  ZRDatabase* db = m_project.GetDatabase();
  ZRArray<ZRLVUmlage> surcharges;
  surcharges.Add(ZRLVUmlage(m_lohn, ZRNumber(10), ZRNumber(12)));
  m_lv->SetUmlage(nullptr, surcharges);
  ASSERT_EQ(db->Save(m_lv), 1);
  // A row that only the aggregate holds: the preparation of a modified
  // offer keeps exactly the dictionary's rows.
  auto* stray = new ZRLVUmlagePersistent;
  stray->SetKostenart(m_mat);
  m_lv->GetLeistItemAggr();  // the aggregates are there
  ZRLVEndblattUmlageDict* dict = m_lv->GetEndblattUmlageDict();
  ASSERT_EQ(dict->GetCount(), 1);
  m_lv->SetModified(0);
  m_lv->BeforeSave();
  EXPECT_FALSE(m_lv->IsModified());
  // Both bits are cleared first, so the state that the next two lines build up is exactly modified
  // and not to be prepared.
  m_lv->SetStateBits(ZRPersistent::ZRP_DELETED | ZRPersistent::ZRP_MODIFIED, false);
  m_lv->SetModified(1);
  m_lv->SetStateBits(ZRPersistent::ZRP_NOPREPARE, true);
  m_lv->BeforeSave();  // skipped: nothing of the base runs either
  // The bit has to come off again before the real save below, or that save would skip its
  // preparation as well.
  m_lv->SetStateBits(ZRPersistent::ZRP_NOPREPARE, false);
  stray->Delete();
  ASSERT_EQ(db->Save(m_lv), 1);
  ZRLVAngebot* back = Reopen(m_lv->GetObjId());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetEndblattUmlageDict()->GetCount(), 1);
}

TEST_F(OfferLv, TwoRowsOfOneCostTypeLeaveTheLaterInTheDictionary) {
  auto* first = new ZRLVKartDaten(m_mat);
  first->SetFaktor(ZRNumber(0.5));
  auto* second = new ZRLVKartDaten(m_mat);
  second->SetFaktor(ZRNumber(0.9));
  // Drops the dictionary so that the next GetKartenWerteDict builds it anew from the aggregate.
  // The rows enter in the order they were added, so the second MAT row replaces the first and the
  // factor read is 0.9, not 0.5.
  m_lv->DiscardKartenWerteDict();
  m_lv->GetKartenWerteAggr().Add(first);
  m_lv->GetKartenWerteAggr().Add(second);
  EXPECT_EQ(m_lv->GetKartenWerteDict()->Lookup(m_mat), second);
  EXPECT_DOUBLE_EQ(m_lv->GetVergabeFaktor(m_mat).GetRawValue(), 0.9);
}

// Copy construction and assignment differ here: the copy constructor leaves the Gsk percentage
// empty, while assignment takes its 12 along. Setting a value the row already has must not mark it
// as modified.
TEST_F(OfferLv, RowCopiesAndSettersOfTheAwardData) {
  ZRLVKartDaten row(m_mat);
  row.SetFaktor(ZRNumber(0.8));
  row.SetGskProzent(ZRNumber(12));
  row.SetKostenEinheitZurueck(ZRNumber(2));
  ZRLVKartDaten copy(row);
  EXPECT_EQ(copy.GetKostenart(), m_mat);
  EXPECT_DOUBLE_EQ(copy.GetFaktor().GetRawValue(), 0.8);
  EXPECT_DOUBLE_EQ(copy.GetKostenEinheitZurueck().GetRawValue(), 2);
  EXPECT_TRUE(copy.GetGskProzent().IsEmpty());
  ZRLVKartDaten assigned;
  assigned = row;
  EXPECT_DOUBLE_EQ(assigned.GetGskProzent().GetRawValue(), 12);
  row.SetModified(0);
  row.SetFaktor(ZRNumber(0.8));
  row.SetGskProzent(ZRNumber(12));
  row.SetKostenart(m_mat);
  EXPECT_FALSE(row.IsModified());
}

// The cumulative factor is the product along the cost type and its parents, where an empty factor
// counts as 1. POLIER alone gives 1, with 0.5 on LOHN it gives 0.5, and with its own 0.8 it gives
// 0.4.
TEST_F(OfferLv, CumulativeAwardFactorsAlongTheCostTypes) {
  EXPECT_TRUE(m_lv->GetVergabeFaktor(m_polier).IsEmpty());
  EXPECT_DOUBLE_EQ(m_lv->GetVergabeFaktorKumulativ(m_polier).GetRawValue(), 1.0);
  m_lv->SetVergabeFaktor(m_lohn, ZRNumber(0.5));
  EXPECT_DOUBLE_EQ(m_lv->GetVergabeFaktorKumulativ(m_polier).GetRawValue(), 0.5);
  ZRFormulaNumber own(ZRNumber(0.8));
  own.SetFormulaText("0.4*2");
  m_lv->SetVergabeFaktor(m_polier, own);
  ZRFormulaNumber cumulative = m_lv->GetVergabeFaktorKumulativ(m_polier);
  EXPECT_DOUBLE_EQ(cumulative.GetRawValue(), 0.4);
  EXPECT_FALSE(cumulative.HasFormula());
  // MAT has no parent, so its own factor is the whole product and keeps its formula. The POLIER
  // result above was multiplied from two factors and has none.
  m_lv->SetVergabeFaktor(m_mat, own);
  EXPECT_TRUE(m_lv->GetVergabeFaktorKumulativ(m_mat).HasFormula());
  EXPECT_DOUBLE_EQ(m_lv->GetVergabeFaktorKumulativ(m_mat).GetRawValue(), 0.8);
}

TEST_F(OfferLv, SettingTheSameFactorMarksNothingAndNewRowsAreStored) {
  m_lv->SetVergabeFaktor(m_mat, ZRNumber(0.8));
  EXPECT_TRUE(m_lv->IsModified());
  ZRDatabase* db = m_project.GetDatabase();
  ASSERT_EQ(db->Save(m_lv), 1);
  EXPECT_FALSE(m_lv->IsModified());
  // Repeats the stored value after the save has cleared the mark, so a mark now could come only
  // from this call.
  m_lv->SetVergabeFaktor(m_mat, ZRNumber(0.8));
  EXPECT_FALSE(m_lv->IsModified());
  ZRLVAngebot* back = Reopen(m_lv->GetObjId());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetKartenWerteDict()->GetCount(), 1);
}

TEST_F(OfferLv, AFactorDifferentFromOneIsNoticed) {
  EXPECT_FALSE(m_lv->HasNFPossiblyDifferentToOne());
  // Differs from 1 by 0.00000005, which is within the tolerance and so counts as 1. The 0.9 set
  // further down is clearly outside it.
  m_lv->SetVergabeFaktor(m_mat, ZRNumber(1.00000005));
  m_lv->SetKostenEinheitZurueck(m_lohn, ZRNumber(4));  // a row with an empty factor
  EXPECT_FALSE(m_lv->HasNFPossiblyDifferentToOne());
  m_lv->SetVergabeFaktor(m_lohn, ZRNumber(0.9));
  EXPECT_TRUE(m_lv->HasNFPossiblyDifferentToOne());
}

TEST_F(OfferLv, ALockedOfferKeepsItsFactors) {
  // The LV must be stored first, or the other connection could not load and lock it.
  m_project.GetDatabase()->Save(m_lv);
  std::unique_ptr<ZRDatabase> second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* elsewhere = dynamic_cast<ZRLVAngebot*>(second->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(elsewhere, nullptr);
  ASSERT_TRUE(elsewhere->Lock());
  // The refusal is silent: the call reports nothing, and only the factor that stays empty shows
  // it.
  m_lv->SetVergabeFaktor(m_mat, ZRNumber(0.7));
  EXPECT_TRUE(m_lv->GetVergabeFaktor(m_mat).IsEmpty());
  elsewhere->Unlock();
}

// The reconciliation mark of a position follows a changed factor only with
// the material switch, on positions with a Datanorm line of that cost type.
TEST_F(OfferLv, AChangedFactorMarksDatanormPositionsWithTheMaterialSwitch) {
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  auto* root = dynamic_cast<ZRLVRoot*>(tree->GetRoot());
  ASSERT_NE(root, nullptr);
  auto* marked = new ZRLVPosition;
  auto* plain = new ZRLVPosition;
  tree->AddChild(root, marked);
  tree->AddChild(root, plain);
  for (ZRLVPosition* p : {marked, plain}) {
    auto* kas = new ZRLVKostenAnsatzRoot;
    p->SetKostenAnsatzTree(kas);
    kas->SetPosition(p);
    auto* line = new ZRLVKostenAnsatzItem;
    line->SetKostenArt(m_mat, 0);
    kas->AddChild(line);
    // Both positions have the same tree with one MAT line. This flag is their only difference, so
    // it alone can explain why one gets marked and the other does not.
    if (p == marked) line->SetDatanormMaterialFlag(true);
  }
  {
    korvel::test::ScopedSwitch off("WithMaterialSpecials", false);
    // The factor does change to 0.9 here, only without a mark. That makes the same call with the
    // switch on a call that changes nothing.
    m_lv->SetVergabeFaktor(m_mat, ZRNumber(0.9));
    EXPECT_FALSE(marked->GetAbgleich());
  }
  korvel::test::ScopedSwitch on("WithMaterialSpecials", true);
  m_lv->SetVergabeFaktor(m_mat, ZRNumber(0.9));  // unchanged: nothing
  EXPECT_FALSE(marked->GetAbgleich());
  m_lv->SetVergabeFaktor(m_mat, ZRNumber(0.8));
  EXPECT_TRUE(marked->GetAbgleich());
  EXPECT_FALSE(plain->GetAbgleich());
  m_lv->SetVergabeFaktor(m_lohn, ZRNumber(0.8));
  EXPECT_TRUE(marked->GetAbgleich());  // never cleared here
}

// An entry is keyed by the component item and holds its roots. Clearing one root leaves the item
// known but without a first root, while clearing without an argument forgets the item too. A root
// without a component is refused, as is one that was already added.
TEST_F(OfferLv, ComponentContainerMap) {
  auto* component = new ZRLVPosition;
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), component);
  // The roots live on the stack while the map keeps their addresses, so the test takes this one
  // out of the map before it ends.
  ZRLVComponentContainerRoot root(component);
  ZRLVComponentContainerRoot none;
  EXPECT_EQ(m_lv->ComponentContainerHelperAddRoot(&none), 0);
  EXPECT_EQ(m_lv->ComponentContainerHelperAddRoot(&root), 1);
  EXPECT_EQ(m_lv->ComponentContainerHelperAddRoot(&root), 0);
  EXPECT_EQ(m_lv->ComponentContainerHelperIncludesComponentItem(component), 1);
  EXPECT_EQ(m_lv->ComponentContainerHelperGetFirstRoot(component), &root);
  m_lv->ComponentContainerHelperClear(&root);
  EXPECT_EQ(m_lv->ComponentContainerHelperIncludesComponentItem(component), 1);
  EXPECT_EQ(m_lv->ComponentContainerHelperGetFirstRoot(component), nullptr);
  EXPECT_EQ(m_lv->ComponentContainerHelperCheckRoots(nullptr), 0);
  EXPECT_EQ(m_lv->ComponentContainerHelperCheckRoots(ZRLVItem::FromNode(tree->GetRoot())), 1);
  m_lv->ComponentContainerHelperClear();
  EXPECT_EQ(m_lv->ComponentContainerHelperIncludesComponentItem(component), 0);
}

// An entry goes with its component item, emptied or not: an item made anew
// where one that went stood is no component item.
TEST_F(OfferLv, ComponentContainerMapForgetsAComponentItemThatGoes) {
  for (bool emptied : {false, true}) {
    SCOPED_TRACE(emptied);
    auto* component = new ZRLVPosition;
    auto* root = new ZRLVComponentContainerRoot(component);
    ASSERT_EQ(m_lv->ComponentContainerHelperAddRoot(root), 1);
    if (emptied) m_lv->ComponentContainerHelperClear(root);
    delete root;
    // The address is kept as an integer because the pointer may not be used once the item is gone.
    // It is converted to the item type first, since that is the pointer type the map is asked
    // with.
    const auto address = reinterpret_cast<std::uintptr_t>(static_cast<ZRLVItem*>(component));
    component->Delete();
    // The new position may be given the memory of the old one. An entry left behind would then
    // claim it as a component item, so it is checked as well as the old address.
    auto* again = new ZRLVPosition;
    // Compared only, never followed.
    EXPECT_EQ(m_lv->ComponentContainerHelperIncludesComponentItem(reinterpret_cast<ZRLVItem*>(address)), 0);
    EXPECT_EQ(m_lv->ComponentContainerHelperIncludesComponentItem(again), 0);
    EXPECT_EQ(m_lv->ComponentContainerHelperGetFirstRoot(again), nullptr);
    again->Delete();
  }
}

}  // namespace

}  // namespace lvkinds_offer_lv_test
