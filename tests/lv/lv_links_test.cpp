// Links of an LV to master data and referenced business objects: assignment
// records, checks of choices and removals, applying an edited list, locks on
// referring objects, the LV's own references and the counts of references to
// its items.

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "common/CostFixture.h"
#include "common/ItemFixture.h"
#include "common/TestRefBO.h"
#include "items/ZRLVItemTree.h"
#include "platform/Host.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "items/ZRKorvelException.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"

namespace korvel::test::lv_links_test {

// Final sheets, offers, a quantity take-off directory and its quantity
// directory stand in under their class names.
KORVEL_TEST_REF_BO(TestEndblatt, "ZREndblatt", 62411)
KORVEL_TEST_REF_BO(TestAngebot, "ZRAngebot", 62412)
KORVEL_TEST_REF_BO(TestLAVerz, "TestLAVerz", 8003)
KORVEL_TEST_REF_BO(TestMengenVerz, "TestMengenVerz", 6231)

namespace {

// Model messages and refreshes the LV sends.
struct Heard {
  // Ids are kept in order of arrival and compared as a whole vector, so an unexpected second
  // message fails a test just as a missing one does.
  std::vector<unsigned> messages;
  std::vector<void*> refreshData;
  void OnMessage(void*, unsigned, long, void* data) {
    // The cast holds because this handler is registered for ACTION_SHOW_MODEL_MESSAGE alone, whose
    // data the tests take to be a ZRKorvelException. It must not be registered for an action with
    // other data.
    messages.push_back(static_cast<ZRKorvelException*>(data)->GetErrorId());
  }
  // The pointer is stored for comparison with a known object and is not dereferenced here.
  void OnRefresh(void*, unsigned, long, void* data) { refreshData.push_back(data); }
  // Both actions keep the address of this object, so a Heard has to stay where it was built.
  // Create it after the setup steps whose messages should not be counted.
  Heard() {
    theActionPool.AddAction(new ZRAction<Heard>(this, &Heard::OnMessage), nullptr, ACTION_SHOW_MODEL_MESSAGE);
    theActionPool.AddAction(new ZRAction<Heard>(this, &Heard::OnRefresh), nullptr, ACTION_LV_REFRESH);
  }
  // The pool is global and outlives the test body, so without this an action would go on pointing
  // at a destroyed listener.
  ~Heard() { theActionPool.RemoveAllActionsOf(this); }
};

// The kinds of the records in the list.
std::vector<int> Kinds(const ZRBOZuordnungArray& list) {
  // The list's order is kept, so a comparison with the result checks the order of the records as
  // well as their kinds.
  std::vector<int> out;
  for (ZRBOZuordnung* r : list) out.push_back(r->GetKind());
  return out;
}

// Gives the first record of the kind, or null. The tests use the result without a null check, so
// ask only for kinds the LV's list holds: 22736, for example, is in an order LV's list only with
// one of its configuration switches on.
ZRBOZuordnung* Record(const ZRBOZuordnungArray& list, int kind) {
  for (ZRBOZuordnung* r : list)
    if (r->GetKind() == kind) return r;
  return nullptr;
}

// Replaces the whole selection; empty braces clear it. Only the record changes: the LV's checks
// read the edited list, and its data stays as it was until ApplyVerknuepfungen gets the records.
void Select(ZRBOZuordnung* record, std::initializer_list<ZRBO*> objects) {
  record->GetSelection()->RemoveAll();
  for (ZRBO* bo : objects) record->GetSelection()->Add(bo);
}

// A list made by the LV and freed by it.
struct List {
  ZRLV* lv;
  ZRBOZuordnungArray records;
  explicit List(ZRLV* l) : lv(l) { lv->CreateZuordnungsArray(records); }
  // The LV has to be alive here, so a List must end before the project that holds its LV. A copy
  // of a List would release the same records twice.
  ~List() { lv->ReleaseZuordnungsArray(records); }
  ZRBOZuordnung* operator[](int kind) const { return Record(records, kind); }
};

// Fixture for LVs in a project of their own. Helper objects go into that project; of the helpers
// only Referring also saves what it makes, so a test that needs stored objects saves the others
// itself.
class Links : public ::testing::Test {
 protected:
  // theConfiguration is shared by the whole process. It is cleared before and after each test so
  // that a switch left on cannot change the records of another one.
  Links() { theConfiguration.Clear(); }
  ~Links() override { theConfiguration.Clear(); }
  ZRKostenstruktur* Structure(const char* name) {
    auto* ks = new ZRKostenstruktur;
    ks->SetName(name);
    m_project.AdoptBO(ks);
    return ks;
  }
  // Without a structure the LV's data is left untouched, which the tests use for LVs that are not
  // meant to be tied to one.
  ZRLV* Lv(LvKind kind, const char* name, ZRBO* ks = nullptr) {
    ZRLV* lv = m_project.AddSpyLV(kind, name);
    if (ks) lv->GetLVGrunddaten()->SetKostenstruktur(ks);
    return lv;
  }
  // Makes a saved object that refers to the given ones. The references go in through ZRBO's own
  // AddReference, past any override in T, and before the save, so that they are written with the
  // object. A test that takes one away later has to save again.
  template <class T>
  T* Referring(const char* name, std::initializer_list<ZRBO*> refs) {
    auto* bo = new T;
    bo->SetName(name);
    m_project.AdoptBO(bo);
    for (ZRBO* r : refs) bo->ZRBO::AddReference(r);
    m_project.GetDatabase()->Save(bo);
    return bo;
  }
  // Declared before the project and therefore destroyed after it, so the scope still exists while
  // the project is torn down.
  OptionScope m_options;
  LvProject m_project;
};

// ---- records --------------------------------------------------------------------------------

struct RecordCase {
  const char* name;
  LvKind kind;
  // Null leaves the configuration empty, as the fixture has cleared it.
  const char* switchOn;
  std::vector<int> kinds;
};
// googletest finds this function by its name and prints the case name in failure messages instead
// of the bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

// Links is already a googletest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LinkRecords : public Links, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(LinkRecords, KindsInTheirOrder) {
  const RecordCase& c = GetParam();
  // The switch has to be set before the next line, because List creates the records in its
  // constructor.
  if (c.switchOn) theConfiguration.Set(c.switchOn, true);
  List list(m_project.AddAnyLV(c.kind, "LV"));
  EXPECT_EQ(Kinds(list.records), c.kinds);
}

// The cases show that a switch counts only together with the kind of LV. Either switch adds 22736
// to an order LV, giving five records instead of four, while a plain LV keeps 4492, 4413 and 4686
// with both. The schedule switch adds the record for an offer LV but not for the SFLV kind.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LinkRecords,
    ::testing::Values(RecordCase{"order", LvKind::Auftrag, nullptr, {4492, 4413, 4495, 4466}},
                      RecordCase{"order_meldung", LvKind::Auftrag, "WithLeMeldgVorgang", {4492, 4413, 4495, 4466, 22736}},
                      RecordCase{"order_zeitschiene", LvKind::Auftrag, "WithZeitschiene", {4492, 4413, 4495, 4466, 22736}},
                      RecordCase{"plain", LvKind::Plain, nullptr, {4492, 4413, 4686}},
                      RecordCase{"plain_zeitschiene", LvKind::Plain, "WithZeitschiene", {4492, 4413, 4686}},
                      RecordCase{"plain_meldung", LvKind::Plain, "WithLeMeldgVorgang", {4492, 4413, 4686}},
                      RecordCase{"offer_zeitschiene", LvKind::Angebot, "WithZeitschiene", {4492, 4413, 4686, 22736}},
                      RecordCase{"sf_zeitschiene", LvKind::SFLV, "WithZeitschiene", {4492, 4413, 8611}},
                      // The subcontractor LV adds the source kinds of its (inquiry) phase.
                      RecordCase{"subcontractor", LvKind::NachUnternehmer, "WithZeitschiene", {4492, 4683, 4686, 4685, 8531, 8528}}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST_F(Links, RecordsHoldCandidatesAndSelectionAndAPreviousValueLvNeverOffersItself) {
  ZRKostenstruktur* ks = Structure("KS");
  ZRLV* other = Lv(LvKind::Vorwert, "VW2", ks);
  ZRLV* lv = Lv(LvKind::Vorwert, "VW1", ks);
  lv->GetLVGrunddaten()->AddVorwert(other);
  // The candidates are the stored business objects of the project.
  for (ZRBO* bo : std::initializer_list<ZRBO*>{ks, other, lv}) m_project.GetDatabase()->Save(bo);
  List list(lv);
  EXPECT_EQ(list[4492]->GetFirstSelected(), ks);
  EXPECT_GE(list[4492]->GetCandidates()->Find(ks), 0);
  // Find gives an index from 0 upwards, or -1 for an object that is not there. The LV was saved
  // like the other two, so it is missing because it is left out of its own candidates, not because
  // it is unknown to the database.
  EXPECT_EQ(list[4686]->GetCandidates()->Find(lv), -1);
  EXPECT_GE(list[4686]->GetCandidates()->Find(other), 0);
  EXPECT_EQ(list[4686]->GetFirstSelected(), other);
  EXPECT_EQ(list[4686]->IsMultiple(), 1);
  // The records' checks are the LV's.
  EXPECT_EQ(list[4686]->Check(lv, lv, list.records), 6183u);
}

// ---- checks of a choice ---------------------------------------------------------------------------

TEST_F(Links, PreviousValueChoiceIsRefusedForOtherStructureItselfAndCycles) {
  ZRKostenstruktur* k1 = Structure("K1");
  ZRKostenstruktur* k2 = Structure("K2");
  ZRLV* lv = Lv(LvKind::Vorwert, "LV", k1);
  ZRLV* fitting = Lv(LvKind::Vorwert, "A", k1);
  ZRLV* foreign = Lv(LvKind::Vorwert, "B", k2);
  ZRLV* above = Lv(LvKind::Vorwert, "C", k1);
  ZRLV* between = Lv(LvKind::Vorwert, "D", k1);
  // With C -> D -> LV in place, choosing C for this LV would close the ring LV -> C -> D -> LV. C
  // is on K1 like the LV, so the structure cannot be the reason for its refusal below.
  above->GetLVGrunddaten()->AddVorwert(between);
  between->GetLVGrunddaten()->AddVorwert(lv);  // this LV lies below C
  // Makes sure the lower link of the chain was accepted. Without it there would be no ring, and
  // the check of C would fail for a misleading reason.
  ASSERT_EQ(between->GetLVGrunddaten()->GetAnzVorwert(), 1);
  List list(lv);
  EXPECT_EQ(lv->CheckVorwertVerknuepfung(fitting, list.records), 0u);
  EXPECT_EQ(lv->CheckVorwertVerknuepfung(foreign, list.records), 6183u);
  EXPECT_EQ(lv->CheckVorwertVerknuepfung(lv, list.records), 6183u);
  EXPECT_EQ(lv->CheckVorwertVerknuepfung(above, list.records), 6183u);
  // With K2 selected as the new structure, B fits.
  Select(list[4492], {k2});
  // The structure selected in the list outweighs the one the LV still has: B is on K2 and the LV
  // on K1, yet the choice passes.
  EXPECT_EQ(lv->CheckVorwertVerknuepfung(foreign, list.records), 0u);
  // Another previous-value LV already selected decides too.
  Select(list[4492], {k1});
  // Now the structure selected is K1 again, which A fits, but B on K2 is selected beside it. A is
  // refused because the previous-value LVs of one list have to agree with each other too.
  Select(list[4686], {foreign});
  EXPECT_EQ(lv->CheckVorwertVerknuepfung(fitting, list.records), 6183u);
}

TEST_F(Links, CyclicStoredPreviousValueReferencesEndEveryWalk) {
  ZRLV* lv = Lv(LvKind::Plain, "LV");
  ZRLV* a = Lv(LvKind::Vorwert, "A");
  ZRLV* b = Lv(LvKind::Vorwert, "B");
  ZRLV* c = Lv(LvKind::Vorwert, "C");
  // A -> B -> A, as a damaged file may hold them; and A -> C.
  a->ZRBO::AddReference(b);
  // ZRBO's AddReference is called directly so that the ring can be built without going through the
  // LV's own handling of references.
  b->ZRBO::AddReference(a);
  a->ZRBO::AddReference(c);
  // The walk from A meets B and C but not LV, so the answer is 0, and it has to come to an end
  // although A and B lead back to each other. From B the walk does reach A, hence 1 on the next
  // line.
  EXPECT_EQ(lv->CheckForCircularReference(a), 0);
  EXPECT_EQ(a->CheckForCircularReference(b), 1);
  // The ring of A and B gives 2, the number of its links, instead of recursing without end. C
  // refers to nothing and gives 0.
  EXPECT_EQ(lv->GetVorwertTiefe(a, 0, 0), 2);
  EXPECT_EQ(lv->GetVorwertTiefe(c, 0, 0), 0);
  // A chain LV -> A' -> C: depth 2; a position of it costs nothing more.
  ZRLV* chain = Lv(LvKind::Vorwert, "A2");
  chain->ZRBO::AddReference(c);
  lv->ZRBO::AddReference(chain);
  EXPECT_EQ(lv->GetVorwertTiefe(lv, 0, 0), 2);
}

TEST_F(Links, CostStructureChoiceFollowsTheFirstPreviousValueLv) {
  ZRKostenstruktur* k1 = Structure("K1");
  ZRKostenstruktur* k2 = Structure("K2");
  ZRLV* lv = Lv(LvKind::Plain, "LV");
  ZRLV* vw = Lv(LvKind::Vorwert, "VW", k1);
  {
    List list(lv);
    EXPECT_EQ(lv->CheckKostenstrukturVerknuepfung(k2, list.records), 0u);  // nothing selected yet
    // A selection in the list is enough to bind the structure, even before the LV has the link: VW
    // is on K1, so K2 is answered with 2344 and K1 with 0.
    Select(list[4686], {vw});
    EXPECT_EQ(lv->CheckKostenstrukturVerknuepfung(k2, list.records), 2344u);
    EXPECT_EQ(lv->CheckKostenstrukturVerknuepfung(k1, list.records), 0u);
  }
  lv->GetLVGrunddaten()->AddVorwert(vw);
  // The list is made anew after the link was added, so it starts with VW selected and gives the
  // same answers without a call to Select.
  List list(lv);
  EXPECT_EQ(lv->CheckKostenstrukturVerknuepfung(k2, list.records), 2344u);
  EXPECT_EQ(lv->CheckKostenstrukturVerknuepfung(k1, list.records), 0u);
}

TEST_F(Links, RecipeDirectoryMustHoldRecipesBeUnfixedAndFitTheStructure) {
  ZRKostenstruktur* k1 = Structure("K1");
  ZRKostenstruktur* k2 = Structure("K2");
  ZRLV* lv = Lv(LvKind::Auftrag, "LV", k1);
  auto* rv = new ZRRezeptverzeichnis;
  m_project.AdoptBO(rv);
  // The directory fits the LV's structure from the start, so the first 6004 comes from its having
  // no recipes. One message serves all three reasons; each step below therefore changes a single
  // condition.
  rv->SetKostenstruktur(k1);
  List list(lv);
  EXPECT_EQ(lv->CheckRezeptVerknuepfung(nullptr, list.records), 0u);
  EXPECT_EQ(lv->CheckRezeptVerknuepfung(rv, list.records), 6004u);  // no recipes
  rv->AddRezept("R", "1");
  EXPECT_EQ(lv->CheckRezeptVerknuepfung(rv, list.records), 0u);
  rv->SetKostenstruktur(k2);
  EXPECT_EQ(lv->CheckRezeptVerknuepfung(rv, list.records), 6004u);
  // As with previous-value LVs, the structure selected in the list counts, not the stored one: the
  // directory is on K2 and the LV still on K1, and the choice passes.
  Select(list[4492], {k2});
  EXPECT_EQ(lv->CheckRezeptVerknuepfung(rv, list.records), 0u);
  rv->SetFixed(1);
  EXPECT_EQ(lv->CheckRezeptVerknuepfung(rv, list.records), 6004u);
}

TEST_F(Links, ScheduleOfACalculationOrDifferingFromAFinalSheetsOrOffersLvIsRefused) {
  ZRLV* lv = Lv(LvKind::Angebot, "LV");
  ZRLV* offerLv = Lv(LvKind::Angebot, "AN");
  auto* s1 = new ZRTimeSchedule;
  auto* s2 = new ZRTimeSchedule;
  m_project.AdoptBO(s1);
  m_project.AdoptBO(s2);
  offerLv->GetLVGrunddaten()->SetTimeSchedule(s1);
  // The schedule check is called with an empty list, so its answers come from the LV, the schedule
  // and the objects that refer to the LV, not from a selection.
  ZRBOZuordnungArray none;
  EXPECT_EQ(lv->CheckTimeScheduleVerknuepfung(s2, none), 0u);
  s2->SetArbeitsKalkulation(1);
  EXPECT_EQ(lv->CheckTimeScheduleVerknuepfung(s2, none), 23418u);
  // Each flag is taken back before the next is set, so each is shown to be enough for a refusal by
  // itself.
  s2->SetArbeitsKalkulation(0);
  s2->SetVertragsKalkulation(1);
  EXPECT_EQ(lv->CheckTimeScheduleVerknuepfung(s2, none), 23418u);
  s2->SetVertragsKalkulation(0);

  for (bool finalSheet : {true, false}) {
    SCOPED_TRACE(finalSheet ? "final sheet" : "offer");
    // The holder refers to both LVs, and offerLv has schedule s1. For lv that rules out s2 but
    // leaves s1 and no schedule at all.
    ZRBO* holder = finalSheet ? static_cast<ZRBO*>(Referring<TestEndblatt>("EB", {lv, offerLv}))
                              : static_cast<ZRBO*>(Referring<TestAngebot>("ANG", {lv, offerLv}));
    EXPECT_EQ(lv->CheckTimeScheduleVerknuepfung(s2, none), 23418u);
    EXPECT_EQ(lv->CheckTimeScheduleVerknuepfung(s1, none), 0u);
    EXPECT_EQ(lv->CheckTimeScheduleVerknuepfung(nullptr, none), 0u);
    // The link is removed and saved at the end of the round; otherwise the final sheet would still
    // refer to the LV and could decide the round meant for the offer.
    holder->ZRBO::RemoveReference(lv);
    m_project.GetDatabase()->Save(holder);
  }
}

// ---- checks of a removal ------------------------------------------------------------------------

TEST_F(Links, RemovalOfOwnLinksReportsWhatUsesThem) {
  ZRKostenstruktur* ks = Structure("KS");
  auto* ss = new ZRStundenstruktur;
  auto* rv = new ZRRezeptverzeichnis;
  auto* ts = new ZRTimeSchedule;
  for (ZRBO* bo : std::initializer_list<ZRBO*>{ss, rv, ts}) m_project.AdoptBO(bo);
  ZRLV* lv = Lv(LvKind::Auftrag, "LV", ks);
  ZRLV* vw = Lv(LvKind::Vorwert, "VW");
  ZRLVGrunddaten* data = lv->GetLVGrunddaten();
  data->SetStundenstruktur(ss);
  data->SetRezept(rv);
  data->SetTimeSchedule(ts);
  data->AddVorwert(vw);
  ZRKostenstruktur* otherKs = Structure("K2");

  struct Case {
    ZRBO* object;
    unsigned message;
    int state;
  };
  ZRBOZuordnungArray none;
  // K2 is in the project but not linked to the LV, so it shows the answer for an object that
  // nothing uses: no message and state 0.
  for (const Case& c : {Case{ks, 6100, 2}, Case{ss, 6102, 2}, Case{ts, 22996, 2}, Case{rv, 6103, 2},
                        Case{vw, 6101, 2}, Case{otherKs, 0, 0}}) {
    // The state is an output argument and starts afresh for each object, so a result of the round
    // before cannot pass for this one.
    RemoveRefState state = REMOVEREF_NONE;
    EXPECT_EQ(lv->CheckRemoveAssoc(c.object, none, state), c.message) << c.object->GetName();
    EXPECT_EQ(state, c.state) << c.object->GetName();
  }
  // Final sheets and offers that refer to the LV hold its cost structure.
  RemoveRefState state = REMOVEREF_NONE;
  // The same structure that was reported with 6100 above is now refused with 17656, because a
  // final sheet refers to the LV.
  TestEndblatt* sheet = Referring<TestEndblatt>("EB", {lv});
  EXPECT_EQ(lv->CheckRemoveAssoc(ks, none, state), 17656u);
  EXPECT_EQ(state, REMOVEREF_REFUSED);
  // The final sheet still refers to the LV here, so both reasons hold at once and the offer's
  // message, 17655, is the one returned.
  Referring<TestAngebot>("ANG", {lv});
  EXPECT_EQ(lv->CheckRemoveAssoc(ks, none, state), 17655u);
  EXPECT_EQ(state, REMOVEREF_REFUSED);
  (void)sheet;
}

TEST_F(Links, RemovalOfGldsAndOfLvsFromASubcontractorLv) {
  ZRLV* lv = Lv(LvKind::Plain, "LV");
  auto* projectGld = new ZRGLD;
  auto* otherGld = new ZRGLD;
  m_project.AdoptBO(projectGld);
  m_project.AdoptBO(otherGld);
  ASSERT_EQ(lv->GetLVGrunddaten()->AddGldSys(projectGld), 1);
  lv->SetActiveGLD(projectGld, 1);
  ASSERT_NE(lv->GetActiveGLD(), nullptr);
  ZRBOZuordnungArray none;
  RemoveRefState state = REMOVEREF_NONE;
  // The source object is passed, not the LV's own copy of it; being the active GLD makes the
  // answer a refusal. A GLD that is not active gets the weaker state on the lines below.
  EXPECT_EQ(lv->CheckRemoveAssoc(projectGld, none, state), 2455u);
  EXPECT_EQ(state, REMOVEREF_REFUSED);
  EXPECT_EQ(lv->CheckRemoveAssoc(otherGld, none, state), 2440u);
  EXPECT_EQ(state, REMOVEREF_IN_USE);
  lv->SetActiveGLD(nullptr, 1);

  ZRLV* nu = m_project.AddAnyLV(LvKind::NachUnternehmer, "NU");
  for (LvKind kind : {LvKind::Vorwert, LvKind::Auftrag, LvKind::Angebot, LvKind::Gemeinkosten}) {
    EXPECT_EQ(nu->CheckRemoveAssoc(m_project.AddAnyLV(kind, "X"), none, state), 19717u);
    EXPECT_EQ(state, REMOVEREF_IN_USE);
  }
  // The answer depends on both LVs: a plain LV may leave a subcontractor LV, and an offer LV,
  // reported with 19717 above, may leave a plain one.
  EXPECT_EQ(nu->CheckRemoveAssoc(Lv(LvKind::Plain, "P"), none, state), 0u);
  EXPECT_EQ(lv->CheckRemoveAssoc(Lv(LvKind::Angebot, "A"), none, state), 0u);
}

// ---- the LV's references ------------------------------------------------------------------------

TEST_F(Links, AddingAGldKeepsAUniquelyNamedCopyRemovingTheActiveSourceIsRefused) {
  ZRBOCategory category(ZRGLD::GetThisClass(), 0, 0, 0, 0, 0);
  ZRLV* lv = Lv(LvKind::Plain, "LV");
  auto* gld = new ZRGLD;
  gld->SetName("Bauabschnitte");
  m_project.AdoptBO(gld);
  m_project.GetDatabase()->Save(gld);
  // Clears the mark left by the setup, so that the modified state checked below can only come from
  // AddReference.
  lv->SetModified(0);

  // This is the LV's own AddReference, not the one of ZRBO called elsewhere in these tests; it
  // also makes the copy of the GLD that the LV keeps.
  ASSERT_EQ(lv->AddReference(gld), 1);
  EXPECT_TRUE(lv->IsModified());
  std::vector<ZRGLD*> copies;
  lv->GetGLDAggr().GetAll(copies);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]->GetSourceBO(), gld);
  EXPECT_NE(copies[0], gld);
  // The copy keeps its unique name of its own and answers its source's name.
  EXPECT_EQ(copies[0]->GetInternalName(), "Bauabschnitte (2)");
  EXPECT_EQ(copies[0]->GetName(), gld->GetName());

  Heard heard;
  // The caller names the source, and the LV makes its copy of it the active one.
  lv->SetActiveGLD(gld, 1);
  ASSERT_EQ(lv->GetActiveGLD(), copies[0]);
  // The refusal is returned as 0 and also sent as message 2455, the number CheckRemoveAssoc gives
  // for an active GLD. The reference stays until the GLD is no longer active.
  EXPECT_EQ(lv->RemoveReference(gld), 0);
  EXPECT_EQ(heard.messages, std::vector<unsigned>{2455});
  EXPECT_EQ(lv->IsReferenced(gld), 1);
  lv->SetActiveGLD(nullptr, 1);

  EXPECT_EQ(lv->RemoveReference(gld), 1);
  // The vector still points at the copy that the removal took out of the LV, so it is emptied
  // before it is filled again.
  copies.clear();
  lv->GetGLDAggr().GetAll(copies);
  EXPECT_TRUE(copies.empty());
  EXPECT_EQ(lv->IsReferenced(gld), 0);
}

TEST_F(Links, CanReferenceByClass) {
  ZRLV* lv = Lv(LvKind::Plain, "LV");
  for (const char* name : {"ZRKostenstruktur", "ZRStundenstruktur", "ZRRezeptverzeichnis", "ZRGLD", "ZRLVVorwert",
                           "ZRTimeSchedule"})
    EXPECT_EQ(lv->CanReference(theClassManager.GetRuntimeClass(name)), 1) << name;
  // Of the LV classes asked about, the previous-value LV is accepted above and the offer LV is
  // not.
  for (const char* name : {"ZRLVAngebot", "ZREndblatt", "ZRKostenart"})
    EXPECT_EQ(lv->CanReference(theClassManager.GetRuntimeClass(name)), 0) << name;
  // The cast gives the null argument the type of a class pointer; having no class is answered with
  // 0.
  EXPECT_EQ(lv->CanReference(static_cast<const ZRRuntimeClass*>(nullptr)), 0);
}

TEST_F(Links, SourceLvOfAnotherProjectIsNoSource) {
  ZRLV* lv = Lv(LvKind::Plain, "LV");
  ZRLV* same = Lv(LvKind::Plain, "S");
  LvProject elsewhere;
  ZRLV* foreign = elsewhere.AddSpyLV(LvKind::Plain, "F");
  lv->SetSourceLV(same);
  EXPECT_EQ(lv->GetSourceLV(), same);
  // The call replaces the valid source, and the getter then answers null for an LV of another
  // project, so callers of GetSourceLV have to expect null after setting one.
  lv->SetSourceLV(foreign);
  EXPECT_EQ(lv->GetSourceLV(), nullptr);
  // The second project is local and is destroyed before the fixture's, which holds lv. Clearing
  // the source first keeps lv from pointing into a destroyed project.
  lv->SetSourceLV(nullptr);
}

// ---- locks ------------------------------------------------------------------------------------------

TEST_F(Links, LockReferenceBoLocksReloadsAndUnlocksAndGivesUpWholeOnAFailedLock) {
  ZRLV* lv = Lv(LvKind::Plain, "LV");
  TestEndblatt* first = Referring<TestEndblatt>("EB1", {lv});
  TestEndblatt* second = Referring<TestEndblatt>("EB2", {lv});
  Referring<TestAngebot>("ANG", {lv});  // another class: left alone

  ZRPtrArray<ZRBO*> locked;
  ASSERT_EQ(lv->LockReferenceBo(TestEndblatt::GetThisClass(), locked), 1);
  ASSERT_EQ(locked.GetSize(), 2);
  EXPECT_TRUE(first->IsLockedByMe());
  EXPECT_TRUE(second->IsLockedByMe());
  // Already locked: nothing more to lock.
  ZRPtrArray<ZRBO*> again;
  EXPECT_EQ(lv->LockReferenceBo(TestEndblatt::GetThisClass(), again), 1);
  // The list holds just what this call has locked itself. Unlocking with it later therefore cannot
  // release locks that were taken earlier through another list.
  EXPECT_EQ(again.GetSize(), 0);

  // The change is not saved. After unlocking the object no longer counts as modified.
  first->SetName("EB1 neu");
  lv->UnLockReferenceBo(locked, 0);
  EXPECT_FALSE(first->IsLockedByMe());
  EXPECT_FALSE(second->IsLockedByMe());
  EXPECT_FALSE(first->IsModified());

  // Another connection holds the second one: the first is let go again.
  auto other = ZRDatabase::Open(m_project.GetPath().string());
  ZRPersistent* foreign = other->LoadObject(second->GetObjId());
  ASSERT_NE(foreign, nullptr);
  // The lock is taken on a second instance of EB2, loaded over its own connection, so the LV's
  // attempt on EB2 has to fail while EB1 is still free.
  ASSERT_EQ(foreign->Lock(), 1);
  Heard heard;
  ZRPtrArray<ZRBO*> partial;
  EXPECT_EQ(lv->LockReferenceBo(TestEndblatt::GetThisClass(), partial), 0);
  EXPECT_EQ(heard.messages, std::vector<unsigned>{7643});
  EXPECT_EQ(partial.GetSize(), 0);
  // Locking is all or nothing: after the failure no lock is left on EB1 and the list is empty, so
  // the caller has nothing to undo.
  EXPECT_FALSE(first->IsLockedByMe());
  lv->UnLockReferenceBo(partial, 0);  // nothing to do
  foreign->Unlock();
}

// ---- references to items ---------------------------------------------------------------------------

TEST_F(Links, PrivateDirectoryAndItsQuantityDirectoryAndTheExternalReferenceLine) {
  korvel::host::SetResourceString(63001, "LA");
  ZRBOCategory category(TestLAVerz::GetThisClass(), 0, 63001, 0, 0, 0);
  ZRLV* lv = Lv(LvKind::Plain, "LV");
  EXPECT_EQ(lv->GetPrivateLAVerz(), nullptr);
  EXPECT_EQ(lv->HasPrivateLAVerz(), 0);
  auto* mengen = new TestMengenVerz;
  m_project.AdoptBO(mengen);
  m_project.GetDatabase()->Save(mengen);
  // The directory refers to both objects. The LV finds it as the one that refers to the LV, and
  // the quantity directory as the one it refers to in turn.
  TestLAVerz* directory = Referring<TestLAVerz>("Aufmass", {lv, mengen});
  directory->itemRefs = 3;
  ZRLVPosition position;
  m_project.GetDatabase()->GetNewObjectId(&position);

  EXPECT_EQ(lv->GetPrivateLAVerz(), directory);
  EXPECT_EQ(lv->GetMengenVerzeichnis(), mengen);
  // Without a current quantity field the framework answers (nobody refers to a position).
  EXPECT_EQ(lv->HasExternalReferences(&position), 0);
  position.SetAktMengenfeld(2389);
  EXPECT_EQ(lv->HasExternalReferences(&position), 3);
  ZRString text;
  EXPECT_EQ(lv->HasExternalReferences(&position, &text, 0), 3);
  // The line is made of the count, the category's text from resource 63001 and the directory's
  // name.
  EXPECT_EQ(text, "3x im \tLA:\tAufmass\n");
  // Resource strings belong to the host and not to the fixture, so they are taken back by hand.
  korvel::host::ClearResourceStrings();
}

class ItemRefs : public CostFixture {};

TEST_F(ItemRefs, CountsOfCostTypesPreviousValuesAndOtherObjects) {
  ZRDatabase* db = m_project.GetDatabase();
  ZRGLDItem gldItem;
  // Negative answers are not counts: the GLD item gives -2 and m_m2 gives -1, while 0 means that
  // the item is counted and has no references.
  EXPECT_EQ(m_lv->GetItemRefCount(&gldItem), -2);
  EXPECT_EQ(m_lv->GetItemRefCount(m_m2), -1);
  EXPECT_EQ(m_lv->GetItemRefCount(m_mat), 1);
  EXPECT_EQ(m_lv->GetItemRefCount(m_rezept), 0);  // only an order LV counts recipes

  // Stored rows count too: the larger of both numbers.
  db->Save(m_lv);
  // The line is gone from the tree but its row is still stored, so the counts are 0 and 1 and the
  // answer is 1. The two lines added next are not saved: 2 in the tree against 1 stored gives 2.
  m_pos->DeleteKostenansatzTree(m_matLine);
  EXPECT_EQ(m_lv->GetItemRefCount(m_mat), 1);
  LineOn(m_pos2, m_mat, 1);
  LineOn(m_ipos, m_mat, 1);
  EXPECT_EQ(m_lv->GetItemRefCount(m_mat), 2);
}

TEST_F(ItemRefs, RefExistLVCountsOnlyRowsOfTheGivenLv) {
  ZRDatabase* db = m_project.GetDatabase();
  ZRLV* vw = m_project.AddSpyLV(LvKind::Vorwert, "VW");
  ItemTree vwTree(vw);
  ZRLVPosition* previous = vwTree.AddPosition(vwTree.Root(), "1");
  // The previous-value LV is not saved in this test, so its position gets an object id here,
  // before other positions refer to it and are written.
  db->GetNewObjectId(previous);
  EXPECT_EQ(m_lv->RefExistLV(m_lv, previous), 0);

  ZRLV* other = m_project.AddSpyLV(LvKind::Plain, "LV2");
  Spy(other)->realLoad = true;
  ZRLVItemTree* tree = other->GetLVItemTree();
  auto* foreign = new ZRLVPosition;
  tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), foreign);
  foreign->SetVorwertPtr(previous, 1);
  m_pos->SetVorwertPtr(previous, 1);
  m_pos2->SetVorwertPtr(previous, 1);
  db->Save(m_lv);
  db->Save(other);

  EXPECT_EQ(m_lv->RefExistLV(m_lv, previous), 2);
  EXPECT_EQ(m_lv->RefExistLV(other, previous), 1);
  // VW owns the position but has no row that refers to it, so it counts 0, against 2 for the
  // fixture's LV and 1 for LV2.
  EXPECT_EQ(m_lv->RefExistLV(vw, previous), 0);
  // Positions that take the previous value as their component count in the tree.
  EXPECT_EQ(m_lv->GetItemRefCount(previous), 2);
  db->SetCheckingPersistentReferences(true);
  // Taken back in memory only: the tree now has one reference and the database two. With
  // persistent checking on the larger number is the answer, with it off the tree alone decides.
  m_pos2->SetVorwertPtr(nullptr, 1);
  EXPECT_EQ(m_lv->GetItemRefCount(previous), 2);  // the stored rows still say 2
  db->SetCheckingPersistentReferences(false);
  EXPECT_EQ(m_lv->GetItemRefCount(previous), 1);

  // A failing statement is passed on (and its statement freed).
  db->SetFailAtStatement(1);
  EXPECT_THROW(m_lv->RefExistLV(m_lv, previous), ZRDbException);
  // Zero switches the failure off again, so that statements run after this point are not affected.
  db->SetFailAtStatement(0);
}

// ---- applying an edited list ---------------------------------------------------------------

// Records the changed flags and the update switch while the update runs.
class FlagLv : public TestLvPlain {
 public:
  // One entry for each run of UpdateLV, so the size tells how often the update ran. The order is
  // structure, previous-value LVs, GLD, schedule, update switch.
  std::vector<std::vector<int>> seen;
  void UpdateLV() override {
    // Recorded before the base class runs, because the flags are back to 0 once the update is
    // over.
    seen.push_back({KostenstrukturHasChanged(), VorwerteHasChanged(), GLDHasChanged(), TimeScheduleHasChanged(),
                    IsInUpdateLV()});
    TestLvPlain::UpdateLV();
  }
};

class Apply : public CostFixture {
 protected:
  // The configuration is cleared after CostFixture has been built, so a test starts without
  // switches and turns on what it needs in its own body.
  explicit Apply(LvKind kind = LvKind::Plain) : CostFixture(kind) { theConfiguration.Clear(); }
  ~Apply() override { theConfiguration.Clear(); }
  // A previous-value LV on the fixture's structure with one position.
  ZRLV* VorwertLv(ZRLVPosition*& position) {
    ZRLV* vw = m_project.AddSpyLV(LvKind::Vorwert, "VW");
    Spy(vw)->realLoad = true;
    vw->GetLVGrunddaten()->SetKostenstruktur(m_costs);
    ZRLVItemTree* tree = vw->GetLVItemTree();
    position = new ZRLVPosition;
    tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), position);
    return vw;
  }
  ZRKostenstruktur* OtherStructure() {
    auto* ks = new ZRKostenstruktur;
    ks->SetName("K2");
    m_project.AdoptBO(ks);
    return ks;
  }
};

TEST_F(Apply, ExchangingTheCostStructureDropsLinesPreviousValueLvsAndReferencesIntoThem) {
  ZRLVPosition* previous = nullptr;
  ZRLV* vw = VorwertLv(previous);
  ZRLVGrunddaten* data = m_lv->GetLVGrunddaten();
  ASSERT_EQ(data->AddVorwert(vw), 1);
  m_pos2->SetVorwertPtr(previous, 1);
  ZRKostenstruktur* k2 = OtherStructure();
  {
    List list(m_lv);
    Select(list[4492], {k2});  // the previous-value LV stays selected
    EXPECT_EQ(m_lv->ApplyVerknuepfungen(list.records), 1);
  }
  EXPECT_EQ(data->GetKostenstrukturPtr(), k2);
  EXPECT_EQ(data->GetAnzVorwert(), 0);
  EXPECT_EQ(m_pos2->GetVorwert(), nullptr);
  // Root and recipe line are left of the position's estimate.
  EXPECT_EQ(Lines(m_pos).size(), 2u);
  EXPECT_EQ(Spy(m_lv)->updateLVCalls, 1);
}

TEST_F(Apply, AStructureWhereThereWasNoneKeepsLinesAndPreviousValueLvs) {
  ZRLVPosition* previous = nullptr;
  ZRLV* vw = VorwertLv(previous);
  ZRLVGrunddaten* data = m_lv->GetLVGrunddaten();
  // Puts the LV into the state without a structure before the lines are counted, so the comparison
  // at the end covers only what ApplyVerknuepfungen does.
  data->SetKostenstruktur(nullptr);
  data->AddVorwert(vw);
  m_pos2->SetVorwertPtr(previous, 1);
  const std::size_t lines = Lines(m_pos).size();
  {
    List list(m_lv);
    Select(list[4492], {m_costs});
    m_lv->ApplyVerknuepfungen(list.records);
  }
  EXPECT_EQ(data->GetKostenstrukturPtr(), m_costs);
  EXPECT_EQ(data->GetAnzVorwert(), 1);
  EXPECT_EQ(m_pos2->GetVorwert(), previous);
  EXPECT_EQ(Lines(m_pos).size(), lines);
}

TEST_F(Apply, AnUnchangedListStillRenewsThePreviousValueLvsInOneUpdate) {
  auto* lv = m_project.Adopt(new FlagLv);
  ZRLVPosition* previous = nullptr;
  ZRLV* vw = VorwertLv(previous);
  lv->GetLVGrunddaten()->SetKostenstruktur(m_costs);
  lv->GetLVGrunddaten()->AddVorwert(vw);
  {
    List list(lv);
    lv->ApplyVerknuepfungen(list.records);
  }
  // A single entry means a single update. Only the flag for previous-value LVs is set, although
  // the selection was not edited, and the update switch is on while it runs.
  EXPECT_EQ(lv->seen, (std::vector<std::vector<int>>{{0, 1, 0, 0, 1}}));
  EXPECT_EQ(lv->VorwerteHasChanged(), 0);
  EXPECT_EQ(lv->IsInUpdateLV(), 0);
  EXPECT_EQ(lv->GetLVGrunddaten()->GetVorwertPtr(0), vw);
  ASSERT_EQ(lv->GetEvalComponents().GetSize(), 1);
  EXPECT_EQ(lv->GetEvalComponents().GetAt(0), vw);
}

TEST_F(Apply, RemovingAGldOfAFilteredLvSwitchesTheFilterOff) {
  auto* gld = new ZRGLD;
  m_project.AdoptBO(gld);
  ZRLVGrunddaten* data = m_lv->GetLVGrunddaten();
  ASSERT_EQ(data->AddGldSys(gld), 1);
  // State, child option and text are all set, so that each of them can be seen to be reset when
  // the GLD goes.
  m_lv->SetFilterState(1);
  m_lv->SetFilterWithChildren(1);
  m_lv->GetZRDataFilter().SetFilterText("OZ > 2");
  {
    List list(m_lv);
    EXPECT_EQ(list[4413]->GetFirstSelected(), gld);
    Select(list[4413], {});
    m_lv->ApplyVerknuepfungen(list.records);
  }
  EXPECT_EQ(data->GetAnzGldSys(), 0);
  std::vector<ZRGLD*> copies;
  m_lv->GetGLDAggr().GetAll(copies);
  EXPECT_TRUE(copies.empty());
  EXPECT_EQ(m_lv->GetZRDataFilter().GetFilterText(), "");
  EXPECT_EQ(m_lv->IsFiltered(), 0);
  EXPECT_EQ(m_lv->GetFilterWithChildren(), 0);
}

TEST_F(Apply, NothingChangesWhileTheLvMayNotBeChanged) {
  ZRKostenstruktur* k2 = OtherStructure();
  ZRGLD active;
  List list(m_lv);
  Select(list[4492], {k2});
  // An active GLD is what keeps the LV from being changed here. The pointer leads to a local
  // object, so it has to be set back to null before the test ends, as the LV lives longer.
  m_lv->SetActiveGLDPtr(&active);
  // The return value is 1 here as well as after a real exchange, so it does not tell whether
  // anything was changed; the lines below check the data instead.
  EXPECT_EQ(m_lv->ApplyVerknuepfungen(list.records), 1);
  m_lv->SetActiveGLDPtr(nullptr);
  EXPECT_EQ(m_lv->GetLVGrunddaten()->GetKostenstrukturPtr(), m_costs);
  EXPECT_EQ(Spy(m_lv)->updateLVCalls, 0);
}

class OrderApply : public Apply {
 protected:
  OrderApply() : Apply(LvKind::Auftrag) {}
};

TEST_F(OrderApply, ExchangingTheStructureDropsTheRecipeDirectoryAndADirectoryBringsItsStructure) {
  ZRLVGrunddaten* data = m_lv->GetLVGrunddaten();
  m_recipes->SetKostenstruktur(m_costs);
  data->SetRezept(m_recipes);
  ZRKostenstruktur* k2 = OtherStructure();
  {
    List list(m_lv);
    ASSERT_EQ(list[4466]->GetFirstSelected(), m_recipes);
    // Only the structure is edited and the recipe directory stays selected. It belongs to m_costs,
    // does not fit K2 and is therefore dropped.
    Select(list[4492], {k2});
    m_lv->ApplyVerknuepfungen(list.records);
  }
  EXPECT_EQ(data->GetKostenstrukturPtr(), k2);
  EXPECT_EQ(data->GetRezeptVerzPtr(), nullptr);

  data->SetKostenstruktur(nullptr);
  {
    // A fresh list is needed, since the LV now has neither a structure nor a directory. Selecting
    // just the directory also gives the LV that directory's structure.
    List list(m_lv);
    Select(list[4466], {m_recipes});
    m_lv->ApplyVerknuepfungen(list.records);
  }
  EXPECT_EQ(data->GetRezeptVerzPtr(), m_recipes);
  EXPECT_EQ(data->GetKostenstrukturPtr(), m_costs);
}

TEST_F(OrderApply, ReplacingTheScheduleRemovesEveryTaskLinkAndRefreshes) {
  // Set after the fixture has cleared the configuration and before the list is made; without it
  // the list would have no record 22736 to select from.
  theConfiguration.Set("WithZeitschiene", true);
  auto* s1 = new ZRTimeSchedule;
  auto* s2 = new ZRTimeSchedule;
  m_project.AdoptBO(s1);
  m_project.AdoptBO(s2);
  ZRTimeScheduleItem* task = s1->CreateRootItem("R")->AddChild("A");
  // The new schedule has items with the same names as the old one. The task links are removed all
  // the same and not carried over by name.
  s2->CreateRootItem("R")->AddChild("A");
  ZRLVGrunddaten* data = m_lv->GetLVGrunddaten();
  data->SetTimeSchedule(s1);
  m_pos->SetTsItemPtr(task);
  m_group->SetTsItemPtr(task);
  Heard heard;
  {
    List list(m_lv);
    Select(list[22736], {s2});
    m_lv->ApplyVerknuepfungen(list.records);
  }
  EXPECT_EQ(data->GetTimeSchedulePtr(), s2);
  EXPECT_FALSE(m_pos->HasTsItemPtr());
  EXPECT_FALSE(m_group->HasTsItemPtr());
  ASSERT_FALSE(heard.refreshData.empty());
  // The first refresh carries m_root as its data, compared by address.
  EXPECT_EQ(heard.refreshData[0], static_cast<void*>(m_root));
}

}  // namespace
}  // namespace korvel::test::lv_links_test
