// The LV business object: registration and kind code, lifecycle and the
// objects made on first use, the modified bit, the modify check, exceptions,
// the basic data in use and the previous-value collection.

#include <gtest/gtest.h>

#include "common/LvFixture.h"
#include "lvkinds/ZRLVAngebot.h"
#include "fields/ZRLVInterface.h"
#include "fields/ZRLVNUInterface.h"
#include "items/ZRLVException.h"
#include "lv/IZRLVImpl.h"
#include "lv/ZRLV.h"
#include "positions/ZRLVPosition.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRApp.h"
#include "platform/ZRMasterData.h"
#include "platform/ZROptionManager.h"
#include "positions/ZRLVRoot.h"

namespace lv_object_test {

using namespace korvel::test;

namespace {

// A pointer that is never followed: the modify check only asks whether a GLD is active.
ZRGLD* FakeActiveGLD() {
  // Static storage keeps the address valid and non-null after the return, and each call hands out
  // the same one.
  static int anchor;
  return reinterpret_cast<ZRGLD*>(&anchor);
}

}  // namespace

TEST(LvRegistration, RegistersUnderZRBOWithItsNumber) {
  EXPECT_EQ(theClassManager.GetNumber("ZRLV"), 4664);
  EXPECT_STREQ(theClassManager.GetBaseClassName("ZRLV"), "ZRBO");
  EXPECT_NE(ZRLV::ClassId(), 0);
  EXPECT_EQ(ZRLV::ClassId(), theClassManager.GetClassId("ZRLV"));
  // CreateObject gives the object away as a base pointer, so the unique_ptr has to delete it. The
  // checks below ask the object itself for its class, because the static type says only
  // ZRModelObject.
  std::unique_ptr<ZRModelObject> made(ZRLV::CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassId(), ZRLV::ClassId());
  EXPECT_STREQ(made->GetClassName(), "ZRLV");
  EXPECT_TRUE(made->IsKindOf("ZRBO"));
}

TEST(LvRegistration, KindDoublesOfTheFixtureAreRegistered) {
  for (LvKind kind : {LvKind::Plain, LvKind::Angebot, LvKind::Auftrag, LvKind::Vorwert, LvKind::Gemeinkosten,
                      LvKind::NachUnternehmer, LvKind::SFLV, LvKind::SFLVComp}) {
    auto lv = LvProject::MakeAnyLV(kind);
    EXPECT_NE(lv->GetClassId(), 0) << lv->GetClassName();
    EXPECT_TRUE(lv->IsKindOf("ZRLV")) << lv->GetClassName();
  }
}

TEST(LvKindCode, AnswersTheCodeOfEachKind) {
  struct Case {
    LvKind kind;
    long code;
  };
  // The code does not identify a kind: Angebot and SFLV share 0, Vorwert and SFLVComp share 1, and
  // Auftrag shares 3 with the plain LV.
  const Case cases[] = {
      {LvKind::Angebot, 0},         {LvKind::SFLV, 0},  {LvKind::Vorwert, 1}, {LvKind::SFLVComp, 1},
      {LvKind::Gemeinkosten, 2},    {LvKind::NachUnternehmer, 4}, {LvKind::Auftrag, 3},
      {LvKind::Plain, 3},
  };
  for (const Case& c : cases) {
    auto lv = LvProject::MakeAnyLV(c.kind);
    EXPECT_EQ(lv->GetLvType(), c.code) << static_cast<int>(c.kind);
  }
}

TEST(LvKindCode, PlainLVAnswersNoKindAndEveryFlagState) {
  ZRLV lv;
  EXPECT_EQ(lv.IsAngebotLV(), 0);
  EXPECT_EQ(lv.IsNachUnternehmerLV(), 0);
  EXPECT_EQ(lv.IsAuftragsLV(), 0);
  EXPECT_EQ(lv.IsGemeinkostenLV(), 0);
  EXPECT_EQ(lv.IsVorwertLV(), 0);
  EXPECT_EQ(lv.IsSFLV(), 0);
  EXPECT_EQ(lv.IsSFCompLV(), 0);
  // 3 is also the code of an order LV, yet IsAuftragsLV answered 0 above. Code that needs a real
  // order LV has to ask the kind question, not compare the code.
  EXPECT_EQ(lv.GetLvType(), 3);
  // The ids are samples, with a negative one and 0 among them: a plain LV gives the same answer
  // for each, whether or not an option of that id exists.
  for (int id : {-1, 0, 6, 17, 42, 123456}) {
    EXPECT_EQ(lv.GetFlagState(id), 2) << id;
    EXPECT_TRUE(lv.IsValidFlagState(id)) << id;
  }
}

TEST(LvLifecycle, ConstructionGivesTheDefaults) {
  ZRLV lv;
  EXPECT_FALSE(lv.IsModified());
  EXPECT_EQ(lv.IsItemTreeLoaded(), 0);
  EXPECT_EQ(lv.IsCalculationAllowed(), 1);
  EXPECT_EQ(lv.GetSpecialCalculationMode(), 1);
  EXPECT_EQ(lv.GetPrintKASEbene(), -1);
  EXPECT_EQ(lv.GetShowVorwerteCache(), -1);
  EXPECT_EQ(lv.IsVorwertCopyReady(), 1);
  EXPECT_EQ(lv.GetChangedFlags().GetSize(), 10);
  EXPECT_EQ(lv.GetCalcEvaluation(), 1);
  EXPECT_EQ(lv.GetEvaluationUnit(), 0);
  EXPECT_EQ(lv.IsDistributionComplete(), 1);
  EXPECT_TRUE(lv.GetOptionMap().IsEmpty());
  // The basic data know their LV right after construction, with no SetLVGrunddaten call before.
  EXPECT_EQ(lv.GetLVGrunddaten()->GetLV(), &lv);
}

TEST(LvLifecycle, FirstInitializeOfTheProcessAppendsMode0Once) {
  // The list is shared by the whole process and comes back by reference. It is emptied first,
  // since an LV built by an earlier test would already have left its entry there.
  ZRSColl<unsigned int>& modes = ZRLV::CalculationModesIndex();
  modes.RemoveAll();
  {
    ZRLV first;
    // Construction alone adds the entry, before the explicit Initialize call below.
    ASSERT_EQ(modes.GetSize(), 1);
    EXPECT_EQ(modes.GetAt(0), 0u);
    // Both a repeated Initialize on the same LV and the construction of a second one must find the
    // entry and add nothing.
    first.Initialize();
    ZRLV second;
    EXPECT_EQ(modes.GetSize(), 1);
  }
  // The entry belongs to the process, not to an LV, so it outlasts both destructors.
  EXPECT_EQ(modes.GetSize(), 1);
}

TEST(LvLifecycle, ItemTreeIsLoadedOnceUntilClearAggre) {
  TestLvPlain lv;
  ZRLVItemTree* tree = lv.GetLVItemTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(lv.GetLVItemTree(), tree);
  EXPECT_EQ(lv.loadTreeCalls, 1);
  EXPECT_EQ(lv.IsItemTreeLoaded(), 1);
  EXPECT_EQ(lv.IsLVItemTree(), 1);

  // After ClearAggre the pointer in tree counts as stale. The next get loads again and brings the
  // counter from 1 to 2. The new address is not compared with the old one, because an allocator
  // may hand out a freed address again.
  lv.ClearAggre();
  EXPECT_EQ(lv.IsItemTreeLoaded(), 0);
  EXPECT_NE(lv.GetLVItemTree(), nullptr);
  EXPECT_EQ(lv.loadTreeCalls, 2);
}

TEST(LvLifecycle, PlainLVWithoutItemsLoadsATreeWithANewRoot) {
  ZRLV lv;
  ZRLVItemTree* tree = lv.GetLVItemTree();
  ASSERT_NE(tree, nullptr);
  // Even with nothing to load, the tree gets a root of the LV's own root class that points back at
  // the LV and has no children.
  auto* root = dynamic_cast<ZRLVRoot*>(tree->GetRoot());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetLv(), &lv);
  EXPECT_EQ(root->GetNumChilds(), 0);
  // Loading is no change of the LV.
  EXPECT_FALSE(lv.IsModified());
}

TEST(LvLifecycle, CalculationObjectIsAskedOfTheKindOnce) {
  // The spy counts how often the kind is asked to create its calculation object. The first get
  // creates it, later gets answer the kept pointer, and the kind decides the class, here the one
  // for offers.
  LvSpyOf<ZRLVAngebot> lv;
  ZRLVCalculations* calc = lv.GetLVCalculations();
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(lv.GetLVCalculations(), calc);
  EXPECT_EQ(lv.createCalculationsCalls, 1);
  EXPECT_NE(dynamic_cast<ZRAngebotLVCalculations*>(calc), nullptr);
}

TEST(LvLifecycle, FieldInterfaceDependsOnTheKindAndIsKept) {
  for (LvKind kind : {LvKind::Plain, LvKind::Angebot, LvKind::Auftrag, LvKind::NachUnternehmer}) {
    auto lv = LvProject::MakeAnyLV(kind);
    ZRLVInterface* itf = lv->GetLVInterface();
    ASSERT_NE(itf, nullptr);
    EXPECT_EQ(itf->GetLV(), lv.get());
    // Comparing two truth values checks both directions: the NachUnternehmer kind must get the
    // derived interface, and the other three kinds must not.
    EXPECT_EQ(dynamic_cast<ZRLVNUInterface*>(itf) != nullptr, kind == LvKind::NachUnternehmer);
    EXPECT_EQ(lv->GetLVInterface(), itf);
    EXPECT_EQ(lv->GetZRInterface(), itf);
  }
  TestLvPlain lv;
  lv.GetLVInterface();
  // A pointer taken before the reset must not be used afterwards. The LV itself stays usable, as
  // the next get supplies an interface again.
  lv.ResetLVInterface();
  EXPECT_NE(lv.GetLVInterface(), nullptr);
}

TEST(LvLifecycle, WrapperIsMadeOnceAndCounted) {
  auto lv = std::make_unique<ZRLV>();
  IZRLVImpl* first = lv->CreateImplWrapInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetRefCount(), 1);
  // Each call hands out one counted reference to the same wrapper, so two calls need two releases,
  // although the pointers are equal.
  IZRLVImpl* second = lv->CreateImplWrapInstance();
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->GetRefCount(), 2);
  EXPECT_EQ(first->GetLV(), lv.get());

  // A holder keeps the wrapper past its LV; the wrapper then knows no LV.
  first->Release();
  // One of the two references is released, so the count is 1 when the LV ends. The LV has to clear
  // the wrapper's back pointer at that moment, or GetLV would answer the address of a destroyed
  // object.
  lv.reset();
  EXPECT_EQ(second->GetLV(), nullptr);
  EXPECT_EQ(second->Release(), 0);  // deletes it (the sanitizer build sees a leak or a double free)
}

TEST(LvLifecycle, LastReleaseFreesTheWrapperAndItsLVForgetsIt) {
  auto lv = std::make_unique<ZRLV>();
  IZRLVImpl* wrap = lv->CreateImplWrapInstance();
  // The count falls from 1 to 0 while the LV is still alive. The LV must drop its own pointer
  // then, otherwise the next CreateImplWrapInstance would hand out freed memory.
  EXPECT_EQ(wrap->Release(), 0);  // freed (the sanitizer build sees a use after free)
  EXPECT_EQ(lv->GetImplWrapInstance(), nullptr);
  // The next request makes a new wrapper; the LV's end lets it live on with its holder.
  IZRLVImpl* again = lv->CreateImplWrapInstance();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetRefCount(), 1);
  lv.reset();
  EXPECT_EQ(again->GetLV(), nullptr);
  EXPECT_EQ(again->Release(), 0);
}

TEST(LvLifecycle, ReInitializeReadsTheOptionTextAgain) {
  OptionScope options;
  TestLvPlain lv;
  lv.GetLVItemTree();
  // The second entry breaks off after its comma, with no value and no closing @, and its option
  // reads as 0 below.
  lv.SetOptionText("21954,2@23021,");
  // The 7 exists only in the map, not in the option text, so reading the text again replaces it
  // with 2.
  lv.SetOption(21954, 7);
  // ReInitialize also takes over the application's options, not just the LV's own text: 23548
  // arrives as the evaluation quantity.
  options.Set(23548, "5");
  lv.ReInitialize();
  EXPECT_EQ(lv.IsItemTreeLoaded(), 0);
  EXPECT_EQ(lv.GetOption(21954), 2);
  EXPECT_EQ(lv.GetOption(23021), 0);
  EXPECT_EQ(lv.GetEvalQty(), 5);
  EXPECT_EQ(lv.IsCalculationAllowed(), 1);
  EXPECT_EQ(lv.GetSpecialCalculationMode(), 1);
}

TEST(LvLifecycle, ExportAndImportChangeNothing) {
  TestLvPlain lv;
  lv.SetName("Rohbau");
  lv.SetOption(21954, 1);
  // SetName and SetOption have marked the LV, so the bit is cleared here. If it is set at the end,
  // one of the export or import calls did it.
  lv.SetModified(0);
  const ZRString text = lv.SerializeOption();
  lv.ExportLV_ASCII("/nonexistent/x.txt");
  lv.ExportLV_GAEB("/nonexistent/x.d83");
  lv.ImportLV_ASCII("/nonexistent/y.txt");
  lv.ImportLV_GAEB("/nonexistent/y.d83");
  EXPECT_FALSE(lv.IsModified());
  EXPECT_EQ(lv.GetName(), "Rohbau");
  EXPECT_EQ(lv.SerializeOption(), text);
  EXPECT_EQ(lv.loadTreeCalls, 0);
}

// ---- basic data in use ---------------------------------------------------------------

TEST(LvGrunddaten, NeverNullAndInstalledDataKnowTheLV) {
  TestLvPlain lv;
  ZRLVGrunddaten* own = lv.GetLVGrunddaten();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(lv.GetLVGrunddaten(), own);

  // The LV does not take ownership of installed data: other is a local and is destroyed before lv,
  // and the SetLVGrunddaten(nullptr) below detaches it in time.
  ZRLVGrunddaten other;
  lv.SetLVGrunddaten(&other);
  EXPECT_TRUE(lv.IsModified());
  EXPECT_EQ(lv.GetLVGrunddaten(), &other);
  EXPECT_EQ(other.GetLV(), &lv);

  // Null removes the installed data but does not leave the LV without any: the next get answers a
  // different object that already knows the LV.
  lv.SetLVGrunddaten(nullptr);
  ZRLVGrunddaten* fresh = lv.GetLVGrunddaten();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, &other);
  EXPECT_EQ(fresh->GetLV(), &lv);

  // Re-initialising takes the LV's own basic data back.
  lv.ReInitialize();
  // The pointer in own was taken before the swaps, so installing other data must leave the LV's
  // own object alive and unreplaced.
  EXPECT_EQ(lv.GetLVGrunddaten(), own);
}

// ---- modified bit ---------------------------------------------------------------------

TEST(LvModified, SetModifiedOneInvalidatesSIVFirst) {
  TestLvPlain lv;
  lv.SetModified(1);
  EXPECT_TRUE(lv.IsModified());
  EXPECT_TRUE(lv.GetState() & ZRPersistent::ZRP_MODIFIED);
  // The double keeps a record of each SIV call: sivArgs holds the argument, modifiedAtSiv the
  // state of the modified bit at that moment.
  ASSERT_EQ(lv.sivArgs.size(), 1u);
  EXPECT_EQ(lv.sivArgs[0], 1);
  EXPECT_FALSE(lv.modifiedAtSiv[0]);  // called before the bit was set

  // 2 is 10 in binary, so its lowest bit is 0 and the call clears the mark although the argument
  // is not zero. The argument is not a plain truth value.
  lv.SetModified(2);
  EXPECT_FALSE(lv.IsModified());
  EXPECT_EQ(lv.sivArgs.size(), 1u);

  lv.SetModified(3);  // only exactly 1 invalidates, the bit takes the lowest bit
  EXPECT_TRUE(lv.IsModified());
  EXPECT_EQ(lv.sivArgs.size(), 1u);
  lv.SetModified(0);
  EXPECT_FALSE(lv.IsModified());
}

TEST(LvModified, SettersMarkOnlyOnAChange) {
  TestLvPlain lv;
  lv.SetName("A");
  lv.SetBearbeiter("Meier");
  // The first two setter calls were real changes and marked the LV, so the bit is cleared before
  // the same values are set again.
  lv.SetModified(0);

  lv.SetName("A");
  lv.SetBearbeiter("Meier");
  EXPECT_FALSE(lv.IsModified());

  lv.SetName("B");
  EXPECT_TRUE(lv.IsModified());
  EXPECT_EQ(lv.GetName(), "B");
  lv.SetModified(0);
  lv.SetBearbeiter("Schulz");
  EXPECT_TRUE(lv.IsModified());
  EXPECT_EQ(lv.GetBearbeiter(), "Schulz");
  // The name is answered by the LV and by its basic data alike, so the setter has to reach the
  // data in use.
  EXPECT_EQ(lv.GetLVGrunddaten()->GetBearbeiter(), "Schulz");

  lv.SetModified(0);
  const ZRDate date(2024, 3, 1);
  lv.SetAnlageDatum(date);
  EXPECT_TRUE(lv.IsModified());
  EXPECT_TRUE(lv.GetAnlageDatum() == date);
  lv.SetModified(0);
  lv.SetAnlageDatum(date);
  EXPECT_FALSE(lv.IsModified());
}

TEST(LvModified, CreationTimestampGetsMidnightAndTheBasicDataDate) {
  TestLvPlain lv;
  lv.SetModified(0);
  lv.SetAnlageTimestamp(ZRTimestamp(ZRDate(2023, 5, 17)));
  EXPECT_TRUE(lv.IsModified());
  const ZRTimestamp stamp = lv.GetAnlageTimestamp();
  // The cast picks out the time part, so midnight is checked apart from the date.
  EXPECT_TRUE(static_cast<const ZRTime&>(stamp) == ZRTime(0, 0, 0, 0));
  // One call changes two places, the timestamp of the LV and the creation date in the basic data.
  // Both must move together.
  EXPECT_TRUE(lv.GetLVGrunddaten()->GetAnlageDatum() == ZRDate(2023, 5, 17));

  lv.SetModified(0);
  // The value goes back in just as the getter gave it, so it must compare equal to the stored one
  // and count as no change.
  lv.SetAnlageTimestamp(stamp);
  EXPECT_FALSE(lv.IsModified());
}

// ---- modify check -----------------------------------------------------------------------

TEST(LvModifyCheck, EntryPointsChangeNothingWhileRefused) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain, "Rohbau");
  ZRLV* vw = project.AddSpyLV(LvKind::Vorwert, "VW");
  // A stored value gives the refused calls something to damage, and clearing the bit afterwards
  // makes any later mark their doing.
  lv->SetOption(21954, 2);
  lv->SetModified(0);

  // An active GLD alone makes the LV refuse. The setters below return nothing and drop the change
  // silently, and only AddReference reports the refusal, with 0.
  lv->SetActiveGLDPtr(FakeActiveGLD());
  EXPECT_EQ(lv->IsModifyAllowed(1), 0);

  lv->SetName("Anders");
  lv->SetAllOptionsToDefault();
  lv->SetOption(21954, 5);
  // 21954 is present and 15494 is absent, so the two calls cover changing an entry and adding one.
  lv->SetOption(15494, 1);
  ZRLVGrunddaten other;
  lv->SetLVGrunddaten(&other);
  EXPECT_EQ(lv->AddReference(vw), 0);

  EXPECT_EQ(lv->GetName(), "Rohbau");
  EXPECT_EQ(lv->GetOption(21954), 2);
  EXPECT_EQ(lv->GetOption(15494), 0);
  EXPECT_NE(lv->GetLVGrunddaten(), &other);
  EXPECT_EQ(lv->GetNumReferences(), 0);
  EXPECT_FALSE(lv->IsModified());

  // Without the GLD the same AddReference call that answered 0 above answers 1, which shows that
  // nothing else had stopped it.
  lv->SetActiveGLDPtr(nullptr);
  EXPECT_EQ(lv->IsModifyAllowed(1), 1);
  EXPECT_EQ(lv->AddReference(vw), 1);
  EXPECT_EQ(lv->RemoveReference(vw), 1);
}

// ---- errors ------------------------------------------------------------------------------

TEST(LvErrors, ThrowLVExceptionRaisesWithClassZRLV) {
  TestLvPlain lv;
  lv.SetName("A");
  lv.SetModified(0);
  try {
    lv.ThrowLVException("AddChild", "fehlender LV Tree");
    FAIL() << "no exception";
  } catch (const ZRLVException& e) {
    EXPECT_EQ(e.GetClassText(), "ZRLV");
    EXPECT_EQ(e.GetMethodText(), "AddChild");
    EXPECT_EQ(e.GetText(), "fehlender LV Tree");
  }
  // Raising the error must leave the LV as it was: no mark, the same name, and no tree loaded on
  // the way.
  EXPECT_FALSE(lv.IsModified());
  EXPECT_EQ(lv.GetName(), "A");
  EXPECT_EQ(lv.loadTreeCalls, 0);
}

// ---- InitNewBO -----------------------------------------------------------------------------

TEST(LvInitNewBO, EmptyVatRateTakesTheMasterDataNumber) {
  OptionScope options;
  LvProject project;
  // The number is stored for the project's database, so an LV finds it only if it can reach that
  // database.
  theStammdatenManager.SetStammNumberProperty("UST", ZRNumber(19.0), project.GetDatabase());

  // The last argument makes the fixture initialise the new LV. The next LV is added without it, so
  // that its rate can be set before InitNewBO runs.
  ZRLV* lv = project.AddSpyLV(LvKind::Angebot, "LV", true);
  EXPECT_DOUBLE_EQ(lv->GetLVGrunddaten()->GetMehrwertsteuer().ToDouble(), 19.0);

  // A rate already set stays.
  ZRLV* other = project.AddSpyLV(LvKind::Angebot);
  // The order matters: InitNewBO fills only an empty rate, so the 7 has to be there first to win
  // over the 19 of the master data.
  other->GetLVGrunddaten()->SetMehrwertsteuer(ZRNumber(7.0));
  other->InitNewBO();
  EXPECT_DOUBLE_EQ(other->GetLVGrunddaten()->GetMehrwertsteuer().ToDouble(), 7.0);

  // Without a database nothing is asked.
  auto loose = LvProject::MakeSpyLV(LvKind::Angebot);
  loose->InitNewBO();
  EXPECT_TRUE(loose->GetLVGrunddaten()->GetMehrwertsteuer().IsEmpty());
}

TEST(LvInitNewBO, OrderLVTakesTheBusinessCostPercentage) {
  struct Case {
    LvKind kind;
    const char* percent;  // option 7494 (null: absent)
    const char* fixed;    // option 9166 (null: absent)
    bool expectSet;
  };
  // The percentage is taken only if the kind is Auftrag, option 7494 is present and not 0, and
  // option 9166 is absent or 0. Each of the last four rows breaks one of these conditions.
  const Case cases[] = {
      {LvKind::Auftrag, "12.5", nullptr, true},  {LvKind::Auftrag, "12.5", "0", true},
      {LvKind::Auftrag, "12.5", "1", false},     {LvKind::Auftrag, "0", "0", false},
      {LvKind::Auftrag, nullptr, nullptr, false}, {LvKind::Angebot, "12.5", "0", false},
  };
  for (const Case& c : cases) {
    // A new scope for each case keeps the options of one row from reaching the next, on which the
    // rows with a null depend.
    OptionScope options;
    if (c.percent) options.Set(7494, c.percent);
    if (c.fixed) options.Set(9166, c.fixed);
    auto lv = LvProject::MakeSpyLV(c.kind);
    lv->InitNewBO();
    const ZRNumber got = lv->GetLVGrunddaten()->GetProzGeschkStored();
    if (c.expectSet) {
      EXPECT_DOUBLE_EQ(got.ToDouble(), 12.5) << (c.fixed ? c.fixed : "-");
    } else {
      // Not taken means that the stored number stays empty, which differs from a stored 0. This
      // also holds for the row whose percentage is "0".
      EXPECT_TRUE(got.IsEmpty()) << static_cast<int>(c.kind) << " " << (c.percent ? c.percent : "-");
    }
  }
}

TEST(LvInitNewBO, SetsTheDefaultOptionsOfTheKind) {
  OptionScope options;
  // The default for LV option 21954 is kept under 21955 in the option manager, while 15494, 19935
  // and 16064 use the same id in both places.
  options.Set(21955, "1");
  options.Set(15494, "3");
  options.Set(19935, "4");
  options.Set(16064, "5");
  auto offer = LvProject::MakeSpyLV(LvKind::Angebot);
  offer->InitNewBO();
  // The offer leaves out 16064, although a default for it is set.
  EXPECT_EQ(offer->SerializeOption(), "15494,3@19935,4@21954,1@");
  EXPECT_EQ(offer->GetKASNFOption(), 3);
  EXPECT_EQ(offer->GetBerechnungNFOption(), 4);
  EXPECT_EQ(offer->GetAuLVOption(), 0);

  auto order = LvProject::MakeSpyLV(LvKind::Auftrag);
  order->InitNewBO();
  // The same four defaults are on offer, but an order LV takes 16064 and 21954 and leaves out
  // 15494 and 19935.
  EXPECT_EQ(order->SerializeOption(), "16064,5@21954,1@");
  EXPECT_EQ(order->GetAuLVOption(), 5);
  EXPECT_EQ(order->GetMengenTyp(), 1);
  EXPECT_EQ(order->GetKostenTyp(), 5);
}

// ---- status and references -------------------------------------------------------------------

TEST(LvStatus, StatusCallsReachTheRootItem) {
  TestLvPlain lv;
  lv.AddStatus(7);
  lv.InsertStatus(2);
  lv.RemoveStatus(1);
  // Nothing has asked for the tree before, so AddStatus has to load it to reach the root. The load
  // count of 1 at the end shows that the next two calls reuse it.
  ASSERT_NE(lv.GetTestRoot(), nullptr);
  const auto& calls = lv.GetTestRoot()->calls;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].op, 'A');
  EXPECT_EQ(calls[0].value, 0);
  EXPECT_EQ(calls[1].op, 'I');
  // InsertStatus and RemoveStatus pass their argument on as the index.
  EXPECT_EQ(calls[1].index, 2);
  EXPECT_EQ(calls[1].value, 0);
  EXPECT_EQ(calls[2].op, 'R');
  EXPECT_EQ(calls[2].index, 1);
  EXPECT_EQ(lv.loadTreeCalls, 1);
}

TEST(LvReferences, ReferencesAreAskedByClass) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Auftrag);
  ZRLV* vw1 = project.AddSpyLV(LvKind::Vorwert, "VW1");
  ZRLV* vw2 = project.AddSpyLV(LvKind::Vorwert, "VW2");
  ZRLV* offer = project.AddSpyLV(LvKind::Angebot, "AN");
  ASSERT_EQ(lv->AddReference(vw1), 1);
  // The offer stands between the two previous-value LVs. An index given with a class counts only
  // the matches of that class, so index 1 means vw2, which is the third reference overall.
  ASSERT_EQ(lv->AddReference(offer), 1);
  ASSERT_EQ(lv->AddReference(vw2), 1);

  const ZRRuntimeClass* vwClass = theClassManager.GetRuntimeClass("ZRLVVorwert");
  const ZRRuntimeClass* anClass = theClassManager.GetRuntimeClass("ZRLVAngebot");
  EXPECT_EQ(lv->GetNumReferences(vwClass), 2);
  EXPECT_EQ(lv->GetReference(vwClass, 0), vw1);
  EXPECT_EQ(lv->GetReference(vwClass, 1), vw2);
  // An index past the last match, a class without a match and a null class each answer null, so
  // callers must check the result.
  EXPECT_EQ(lv->GetReference(vwClass, 2), nullptr);
  EXPECT_EQ(lv->GetReference(anClass), offer);
  EXPECT_EQ(lv->GetReference(theClassManager.GetRuntimeClass("ZRLVGemeinkosten")), nullptr);
  EXPECT_EQ(lv->GetReference(nullptr), nullptr);
}

TEST(LvVorwertArray, CollectsEveryPreviousValueLVOnceDepthFirst) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Auftrag, "LV");
  ZRLV* a = project.AddSpyLV(LvKind::Vorwert, "A");
  ZRLV* b = project.AddSpyLV(LvKind::Vorwert, "B");
  ZRLV* c = project.AddSpyLV(LvKind::Vorwert, "C");
  ASSERT_EQ(lv->GetLVGrunddaten()->AddVorwert(a), 1);
  ASSERT_EQ(lv->GetLVGrunddaten()->AddVorwert(b), 1);
  ASSERT_EQ(a->GetLVGrunddaten()->AddVorwert(c), 1);
  // A stored cycle must not make the walk endless.
  ASSERT_EQ(c->AddReference(a), 1);

  ZRPtrArray<ZRLV*> flat;
  // With 0 as the last argument only the direct previous values are collected, so C, which hangs
  // below A, is left out.
  lv->GetVorwertArray(lv, flat, 0);
  ASSERT_EQ(flat.GetSize(), 2);
  EXPECT_EQ(flat.GetAt(0), a);
  EXPECT_EQ(flat.GetAt(1), b);

  ZRPtrArray<ZRLV*> deep;
  // With 1 the walk goes down before it goes on: A, then C below it, then C leads back to A, which
  // is already in the array and is skipped, then B. Without that check the cycle would never end.
  lv->GetVorwertArray(lv, deep, 1);
  ASSERT_EQ(deep.GetSize(), 3);
  EXPECT_EQ(deep.GetAt(0), a);
  EXPECT_EQ(deep.GetAt(1), c);
  EXPECT_EQ(deep.GetAt(2), b);

  ZRPtrArray<ZRLV*> none;
  // The LV from which the walk starts is not part of the result, so B, which has no previous
  // values, gives an empty array.
  b->GetVorwertArray(b, none, 1);
  EXPECT_EQ(none.GetSize(), 0);
}

TEST(LvComponents, CalculatedComponentsAreRecordedUnlessSwitchedOff) {
  // The LVs record addresses of these positions, so they are declared first and outlive both LVs.
  ZRLVPosition a, b;
  {
    TestLvPlain lv;
    EXPECT_EQ(lv.IsComponentCalculated(&a), 0);
    lv.SetComponentCalculated(&a, 1);
    lv.SetComponentCalculated(&a, 1);
    lv.SetComponentCalculated(&b, 1);
    EXPECT_EQ(lv.IsComponentCalculated(&a), 1);
    lv.SetComponentCalculated(&a, 0);  // marked twice: one removal keeps it
    EXPECT_EQ(lv.IsComponentCalculated(&a), 1);
    lv.SetComponentCalculated(&a, 0);
    EXPECT_EQ(lv.IsComponentCalculated(&a), 0);
    EXPECT_EQ(lv.IsComponentCalculated(&b), 1);
    // This drops all the marks at once, without a matching removal for each.
    lv.RemoveAllCalculatedComponents();
    EXPECT_EQ(lv.IsComponentCalculated(&b), 0);
  }
  // Keep this ahead of the construction of off, so that the LV sees the switch from its start.
  // With it on, marking is silently ignored.
  theAppPtr->SetProfileInt("Globals", "LVCalc0030Off", 1);
  TestLvPlain off;
  off.SetComponentCalculated(&a, 1);
  EXPECT_EQ(off.IsComponentCalculated(&a), 0);
  // The profile is shared by the process. If the switch stayed on, later tests could not record
  // components.
  theAppPtr->SetProfileInt("Globals", "LVCalc0030Off", 0);
}

TEST(LvModifyCheck, LVLockedByAnotherSessionRefusesChanges) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain, "Rohbau");
  ZRLV* vw = project.AddSpyLV(LvKind::Vorwert, "VW");
  lv->SetOption(21954, 2);
  // The second session finds the LV by its object id, so it has to be stored first. Saving also
  // clears the mark that SetOption left, which the IsModified check below relies on.
  ASSERT_NO_THROW(project.GetDatabase()->Save(lv));
  ASSERT_TRUE(lv->IsStored());
  EXPECT_EQ(lv->IsModifyAllowed(1), 1);  // no other session holds it

  // A second database opened on the same path acts as the other session and loads its own instance
  // of the LV.
  auto second = ZRDatabase::Open(project.GetPath().string());
  ZRPersistent* there = second->LoadObject(lv->GetObjId());
  ASSERT_NE(there, nullptr);
  ASSERT_EQ(there->Lock(), 1);

  EXPECT_EQ(lv->IsModifyAllowed(1), 0);
  lv->SetName("Anders");
  lv->SetOption(21954, 5);
  lv->SetAllOptionsToDefault();
  EXPECT_EQ(lv->AddReference(vw), 0);
  EXPECT_EQ(lv->GetName(), "Rohbau");
  // The unchanged text covers two refused calls at once, the new value 5 and the reset to the
  // defaults.
  EXPECT_EQ(lv->SerializeOption(), "21954,2@");
  EXPECT_EQ(lv->GetNumReferences(), 0);
  EXPECT_FALSE(lv->IsModified());

  // The lock is looked up at each check and not remembered: the same object answers 1, then 0,
  // then 1 again, without being reloaded.
  ASSERT_EQ(there->Unlock(), 1);
  EXPECT_EQ(lv->IsModifyAllowed(1), 1);
  lv->SetName("Anders");
  EXPECT_EQ(lv->GetName(), "Anders");
}

}  // namespace lv_object_test
