// Supplements of the order LV: the record with its columns, status table,
// setters and derived amounts, both stored histories, the working list with
// adding and removing, claim types, the check of real-case amounts, and the
// calculation of the sums per claim type.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/DamagedRows.h"
#include "common/LvFixture.h"
#include "common/RoundTrip.h"
#include "common/ScopedSwitch.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVNachtragInterface.h"
#include "order/ZRLVNachtragItem.h"
#include "order/ZRNachtragAusw.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRMessages.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRException.h"

namespace order_supplement_test {

namespace {

using korvel::test::LvProject;
using korvel::test::OptionScope;
using korvel::test::ReloadById;
using korvel::test::RoundTrip;
using korvel::test::RoundTripOptions;
using korvel::test::ScopedSwitch;

ZRCurrencyNumber Eur(double v) { return ZRCurrencyNumber(ZRNumber(v), "EUR"); }
double Raw(const ZRNumber& n) { return n.GetRawValue(); }

// An order LV that records the calculation steps of its positions.
class CountingOrder : public ZRLVAuftrag {
 public:
  struct Step {
    unsigned char qt;
    int kind;
    bool nachtragKI;
  };
  std::vector<Step> steps;
  int mustRecalc = 0;
  int mustRecalcId = -1;
  bool raiseOnQt5 = false;
  void CalculateTreePart(ZRNode* node, int& lvType, int& phase, ZRLVCalculations*& calcs, bool& progress,
                         ZRLVCalculationInfo* info, unsigned char qt, int kind, ZRLV* lv) override {
    steps.push_back({qt, kind, IsNachtragKI() != 0});
    if (raiseOnQt5 && qt == 5) throw std::runtime_error("calculation failed");
    ZRLVAuftrag::CalculateTreePart(node, lvType, phase, calcs, progress, info, qt, kind, lv);
  }
  void MustRecalc(void* source, unsigned id, void* data) override {
    ++mustRecalc;
    mustRecalcId = static_cast<int>(id);
    ZRLVAuftrag::MustRecalc(source, id, data);
  }
};

// Records the actions 18314 and 12386 of one LV.
struct ActionLog {
  explicit ActionLog(ZRLV* lv) : m_lv(lv) {
    theActionPool.AddAction(new ZRAction<ActionLog>(this, &ActionLog::OnChanged), lv, 18314);
    theActionPool.AddAction(new ZRAction<ActionLog>(this, &ActionLog::OnMessage), lv, ACTION_SHOW_MODEL_MESSAGE);
  }
  ~ActionLog() { theActionPool.RemoveAllActionsOf(this); }
  void OnChanged(void*, unsigned, long parameter, void*) { changed.push_back(parameter); }
  void OnMessage(void*, unsigned, long, void* data) {
    auto* m = static_cast<ZRKorvelException*>(data);
    messages.push_back(*m);
  }
  ZRLV* m_lv;
  std::vector<long> changed;
  std::vector<ZRKorvelException> messages;
};

class Supplements : public ::testing::Test {
 protected:
  Supplements() {
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    m_lv = m_project.Adopt(new CountingOrder);
    m_lv->SetName("AU");
    m_lv->InitBO();
    for (unsigned id : {14245u, 14246u, 14247u, 14248u, 14249u, 16824u, 16825u, 18490u})
      korvel::host::SetResourceString(id, "S" + std::to_string(id));
  }
  ~Supplements() override {
    korvel::host::ClearResourceStrings();
    for (ZRAnspruchsart* c : m_claims) c->Delete();
  }

  ZRAnspruchsart* Claim(const char* key) {
    auto* c = new ZRAnspruchsart;
    c->SetKey(key);
    c->SetBezeichnung(ZRString("Claim ") + key);
    m_project.GetDatabase()->GetNewObjectId(c);
    c->IncrRefCounter();
    m_project.GetDatabase()->Save(c);
    m_claims.push_back(c);
    return c;
  }
  ZRLVNachtragItem* Add(const char* lfdNr, long status, const char* name = "") {
    ZRLVNachtragItem* n = m_lv->CreateNachtrag();
    n->SetLfdNr(lfdNr);
    n->SetBezeichnung(name);
    n->SetStatus(status);
    m_lv->AddNachtrag(n, -1);
    return n;
  }
  ZRLVAuftrag* Reopen(const ZRPObjId& id) {
    m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    return dynamic_cast<ZRLVAuftrag*>(m_second->LoadObject(id));
  }

  OptionScope m_options;
  LvProject m_project;
  CountingOrder* m_lv = nullptr;
  std::unique_ptr<ZRDatabase> m_second;
  std::vector<ZRAnspruchsart*> m_claims;
};

}  // namespace

// ---- the record ------------------------------------------------------------------------

TEST_F(Supplements, ANewRecordAndTheStatusTable) {
  ZRLVNachtragItem n;
  EXPECT_TRUE(n.GetOption(1));
  EXPECT_FALSE(n.GetOption(2));
  EXPECT_EQ(n.GetStatus(), 0);
  EXPECT_EQ(n.GetConditionFilterState(), 1);
  EXPECT_TRUE(n.GetRealCase().IsEmpty() && n.GetRealCase().HasNoCurrency());
  EXPECT_EQ(ZRLVNachtragItem::GetStatusText(0), "");
  EXPECT_EQ(ZRLVNachtragItem::MapStatus2Index(0), -1);
  struct Row {
    long code;
    long index;
    unsigned text;
  };
  const Row rows[] = {{16, 0, 14245},       {256, 1, 14246},      {4096, 2, 14247},     {0x100000, 3, 16825},
                      {0x400000, 4, 14249}, {0x1000000, 5, 18490}, {0x200000, 6, 16824}, {0x10000, 7, 14248}};
  for (const Row& r : rows) {
    EXPECT_EQ(ZRLVNachtragItem::MapStatus2Index(r.code), r.index);
    EXPECT_EQ(ZRLVNachtragItem::MapIndex2Status(r.index), r.code);
    EXPECT_EQ(ZRLVNachtragItem::GetStatusText(r.code), "S" + std::to_string(r.text));
  }
  EXPECT_EQ(ZRLVNachtragItem::MapStatus2Index(32), -1);
  EXPECT_EQ(ZRLVNachtragItem::MapIndex2Status(8), -1);
  EXPECT_EQ(ZRLVNachtragItem::GetStatusText(32), "");
}

TEST_F(Supplements, StatusTakesOverTheSumAsTheOriginalAmount) {
  ZRLVNachtragItem* n = m_lv->CreateNachtrag();
  n->SetNachtragsSumme(Eur(1000));
  n->SetStatus(4096);
  EXPECT_DOUBLE_EQ(Raw(n->GetUrsprgEing().GetValue()), 1000);
  EXPECT_EQ(n->GetUrsprgEing().GetCurrency(), "EUR");
  n->SetStatus(0x10000);
  EXPECT_DOUBLE_EQ(Raw(n->GetUrsprgEing().GetValue()), 1000);
  n->SetStatus(256);
  EXPECT_TRUE(n->GetUrsprgEing().IsEmpty());
  // The current code changes and marks nothing.
  n->SetModified(0);
  m_lv->SetModified(0);
  n->SetStatus(256);
  EXPECT_FALSE(n->IsModified());
  // An amount with a code but no number is not empty and stays.
  n->SetUrsprgEing(ZRCurrencyNumber(ZRNumber(), "CHF"));
  n->SetStatus(4096);
  EXPECT_TRUE(n->GetUrsprgEing().IsEmpty());
  EXPECT_EQ(n->GetUrsprgEing().GetCurrency(), "CHF");
  n->Delete();
}

TEST_F(Supplements, SettersMarkTheRecordAndItsLv) {
  ZRLVNachtragItem* n = m_lv->CreateNachtrag();
  n->SetWorstCase(Eur(5));
  n->SetModified(0);
  m_lv->SetModified(0);
  n->SetWorstCase(Eur(5));
  EXPECT_FALSE(n->IsModified());
  n->SetRiskR0(n->GetRiskR0());
  EXPECT_TRUE(n->IsModified());
  EXPECT_TRUE(m_lv->IsModified());
  n->SetOption(2, 1);
  EXPECT_EQ(n->GetOptionen(), 2);
  EXPECT_FALSE(n->GetOption(3));
  n->SetGrenzWert(ZRNumber(70));
  EXPECT_DOUBLE_EQ(Raw(n->GetGrenzWert()), 70);
  n->SetBemerkung("");
  EXPECT_EQ(n->GetBemerkung(), "");
  n->SetBemerkung("note");
  EXPECT_EQ(n->GetBemerkung(), "note");
  n->Delete();
}

TEST_F(Supplements, DerivedAmountsNeverEmptyTheEnteredColumns) {
  ZRAnspruchsart* a = Claim("A");
  ZRLVNachtragItem* n = m_lv->CreateNachtrag();
  n->SetNachtragsSumme(Eur(500));
  n->SetSollKosten(ZRNumber(40));
  n->SetGrenzWert(ZRNumber(90));
  n->GetSummenGPMap()->SetAt(a, Eur(120));
  n->GetSummenLEGdVMap()->SetAt(a, Eur(0));
  n->GetSummenGdVMap()->SetAt(a, Eur(0));
  EXPECT_DOUBLE_EQ(Raw(n->GetNachtragsSumme().GetValue()), 120);
  EXPECT_TRUE(n->GetSollKosten().IsEmpty());
  EXPECT_DOUBLE_EQ(Raw(n->GetGrenzWert()), 0);
  EXPECT_TRUE(n->HasPositions());
  // The positions go: the entered amounts are still there.
  n->GetSummenGPMap()->RemoveAll();
  n->GetSummenLEGdVMap()->RemoveAll();
  n->GetSummenGdVMap()->RemoveAll();
  EXPECT_DOUBLE_EQ(Raw(n->GetNachtragsSumme().GetValue()), 500);
  EXPECT_DOUBLE_EQ(Raw(n->GetSollKosten()), 40);
  EXPECT_DOUBLE_EQ(Raw(n->GetGrenzWert()), 90);
  // Degree of completion only under cost kind 3.
  m_lv->SetKostenTyp(3);
  n->SetSollKosten(ZRNumber(50));
  n->SetGrenzWert(ZRNumber(200));
  EXPECT_DOUBLE_EQ(Raw(n->GetFertigGrad()), 25);
  m_lv->SetKostenTyp(5);
  EXPECT_TRUE(n->GetFertigGrad().IsEmpty());
  // Invoice: entered under input method 1, else the RE-EP sum.
  n->SetRechnung(Eur(33));
  n->GetSummenReEpMap()->SetAt(a, Eur(44));
  m_lv->GetLVGrunddaten()->SetRechnungInputMethod(1);
  EXPECT_DOUBLE_EQ(Raw(n->GetRechnung().GetValue()), 33);
  m_lv->GetLVGrunddaten()->SetRechnungInputMethod(0);
  EXPECT_DOUBLE_EQ(Raw(n->GetRechnung().GetValue()), 44);
  EXPECT_EQ(n->GetRechnungInputMethod(), 0);
  // Real case in percent.
  n->SetRealCase(Eur(250));
  EXPECT_DOUBLE_EQ(Raw(n->GetProzRealCase()), 50);
  n->SetProzRealCase(ZRNumber(10));
  EXPECT_DOUBLE_EQ(Raw(n->GetRealCase().GetValue()), 50);
  n->Delete();
}

TEST_F(Supplements, TextsOfTheReferences) {
  auto* status = new ZRNTStatusQRD;
  status->SetKey("A1");
  status->SetBezeichnung("Offen");
  status->IncrRefCounter();
  ZRLVNachtragItem n;
  EXPECT_EQ(n.GetNTStatus2Text(), "");
  n.SetNTStatus2(status);
  EXPECT_EQ(n.GetNTStatus2Text(), "A1 [Offen]");
  n.SetNTStatus2(nullptr);
  status->Delete();
}

TEST_F(Supplements, EveryColumnComesBackOverANewConnection) {
  ZRLVNachtragItem* n = Add("1", 16);
  RoundTripOptions options;
  options.keep = {"LVREF", "NACHTRAGREF", "STATUS_AG_REF", "NTSTATUS2_REF", "NTTYP2_REF"};
  // The history texts are written by the save itself.
  options.use["HISTORY"] = korvel::test::RtValue::OfText("V1.1");
  options.expect["HISTORY"] = korvel::test::RtValue::OfText("V1.1");
  options.use["NTSTATUS2_HISTORIE"] = korvel::test::RtValue::OfText("");
  EXPECT_EQ(RoundTrip(n, m_lv, ReloadById(), options), "");
}

// ---- histories ----------------------------------------------------------------------------

TEST_F(Supplements, HistoryTextsWriteAndRead) {
  ZRLVNachtragItem n;
  n.BeforeSave();
  EXPECT_EQ(n.GetHistoryText(), "V1.1");
  n.SetStatusDatum(ZRDate(2011, 3, 1));
  n.SetStatus(256);
  n.MoveStatus2History();
  EXPECT_TRUE(n.IsModified());
  n.BeforeSave();
  EXPECT_EQ(n.GetHistoryText(), "V1.1;01.03.2011;256; ");
  n.AfterLoad();
  ASSERT_EQ(n.GetAnzHistory(), 1);
  EXPECT_EQ(n.GetHistoryStatusAt(0), 256);
  EXPECT_TRUE(n.GetHistoryNachtragSummeAt(0).IsEmpty());
  // A second load does not double the list.
  n.AfterLoad();
  EXPECT_EQ(n.GetAnzHistory(), 1);
  EXPECT_THROW(n.GetHistoryDate(1), ZRRangeException);

  struct Case {
    std::string text;
    int entries;
  };
  // The tag and six pieces, 260 characters; the last blank at 255 or 200.
  const std::string head = "V1.0;01.01.2010;16;" + std::string(150, 'x') + ";01.02.2010;256;";
  const std::string at255 = head + std::string(70, '2') + " " + std::string(4, 'E');
  const std::string at200 = head + std::string(15, '2') + " " + std::string(59, 'E');
  ASSERT_EQ(at255.size(), 260u);
  ASSERT_EQ(at255.rfind(' '), 255u);
  ASSERT_EQ(at200.rfind(' '), 200u);
  const Case cases[] = {
      {"01.01.2010;16;01.02.2010;256", 2},
      {"V1.0;01.01.2010;16;1,00;01.02.2010;256;2,00;x", 2},
      {at255, 1},
      {at200, 2},
      {"V1.1;;16; ;01.02.2010;256; ", 2},  // an empty date keeps its place
      {"V1.1;99.99.2010;16; ;01.02.2010;256; ", 1},  // a bad date: that entry is skipped
  };
  std::vector<ZRUserMessage> messages;
  ZRMessageSink previous = SetMessageSink([&](const ZRUserMessage& m) {
    messages.push_back(m);
    return 1;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ZRLVNachtragItem r;
    r.SetStoredHistoryTexts(c.text, "");
    EXPECT_NO_THROW(r.AfterLoad());
    EXPECT_EQ(r.GetAnzHistory(), c.entries);
  }
  SetMessageSink(previous);
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(Supplements, SecondStatusHistoryOnlyWithItsSwitch) {
  ZRLVNachtragItem n;
  n.SetStoredHistoryTexts("V1.1", "01.03.2011;A1 [Offen];02.03.2011;B;C\\;D");
  n.AfterLoad();
  EXPECT_EQ(n.GetAnzHistory2(), 0);
  n.BeforeSave();
  EXPECT_EQ(n.GetHistory2StoredText(), "01.03.2011;A1 [Offen];02.03.2011;B;C\\;D");
  ScopedSwitch on("WithNTStatusQRD", true);
  ZRMessageSink previous = SetMessageSink([](const ZRUserMessage&) { return 1; });
  n.AfterLoad();
  SetMessageSink(previous);
  // The odd last piece is left out, the rest read.
  ASSERT_EQ(n.GetAnzHistory2(), 2);
  EXPECT_EQ(n.GetHistory2Text(1), "02.03.2011 B");
  // A ";" inside a text survives.
  n.SetNTStatus2Datum(ZRDate(2012, 1, 2));
  n.MoveNTStatus2ToHistory2();
  n.BeforeSave();
  ZRLVNachtragItem back;
  back.SetStoredHistoryTexts("", n.GetHistory2StoredText());
  back.AfterLoad();
  ASSERT_EQ(back.GetAnzHistory2(), 3);
  EXPECT_EQ(back.GetHistory2Text(0), "02.01.2012 ");
}

// ---- the list --------------------------------------------------------------------------------

TEST_F(Supplements, ListAddsSortsAndRemoves) {
  ActionLog log(m_lv);
  EXPECT_EQ(m_lv->GetAnzNachtrag(), 0);
  EXPECT_EQ(m_lv->CheckNachtraege(), 1);
  Add("10", 16);
  ZRLVNachtragItem* two = Add("2", 16);
  Add("9", 16);
  ZRLVNachtragItem* extra = m_lv->CreateNachtrag();
  EXPECT_THROW(m_lv->AddNachtrag(extra, 3), ZRRangeException);
  EXPECT_EQ(m_lv->GetAnzNachtrag(), 3);
  EXPECT_EQ(extra->GetRefCounter(), 1);  // still the caller's
  extra->Delete();
  EXPECT_THROW(m_lv->GetNachtrag(3), ZRRangeException);
  m_lv->CalcNachtrag(0, false);
  EXPECT_EQ(m_lv->GetNachtrag(0)->GetLfdNr(), "10");
  EXPECT_EQ(m_lv->GetNachtrag(1)->GetLfdNr(), "2");
  EXPECT_EQ(m_lv->GetNachtrag(2)->GetLfdNr(), "9");
  EXPECT_TRUE(log.changed.empty());

  // A position refers to "2": refused with message 1092.
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  auto* pos = new ZRLVPosition;
  tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), pos);
  pos->SetNachtragItem(two);
  m_lv->SetModified(0);
  EXPECT_EQ(m_lv->RemoveNachtrag(two), 0);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].GetErrorId(), 1092u);
  EXPECT_EQ(log.messages[0].GetSeverity(), 2);
  EXPECT_EQ(log.messages[0].GetRange(), 4);
  EXPECT_EQ(m_lv->GetAnzNachtrag(), 3);
  EXPECT_FALSE(m_lv->IsModified());
  pos->SetNachtragItem(nullptr);

  // Two open supplements without real case.
  m_lv->GetNachtrag(0)->SetBezeichnung("A");
  m_lv->GetNachtrag(1)->SetBezeichnung("B");
  m_lv->GetNachtrag(2)->SetRealCase(Eur(1));
  EXPECT_EQ(m_lv->CheckNachtraege(), 0);
  ASSERT_EQ(log.messages.size(), 2u);
  EXPECT_EQ(log.messages[1].GetErrorId(), 14525u);
  ASSERT_EQ(log.messages[1].GetParameterArr().GetSize(), 1);
  EXPECT_EQ(log.messages[1].GetParameterArr().GetAt(0), " '10 A'  '2 B' ");

  // Not listed: still recalculates and answers 1.
  ZRLVNachtragItem stranger;
  const int before = m_lv->mustRecalc;
  EXPECT_EQ(m_lv->RemoveNachtrag(&stranger), 1);
  EXPECT_EQ(m_lv->mustRecalc, before + 1);
  log.changed.clear();
  EXPECT_EQ(m_lv->RemoveNachtrag(m_lv->GetNachtrag(0)), 1);
  EXPECT_EQ(m_lv->RemoveNachtrag(m_lv->GetNachtrag(0)), 1);
  EXPECT_EQ(log.changed.size(), 2u);  // two calculations fire
  log.changed.clear();
  EXPECT_EQ(m_lv->RemoveNachtrag(m_lv->GetNachtrag(0)), 1);
  EXPECT_EQ(log.changed.size(), 1u);  // the last: once, from the removal
  EXPECT_EQ(m_lv->GetAnzNachtrag(), 0);
}

TEST_F(Supplements, SavedSupplementsLoadOnceWithTheirHistory) {
  ZRLVNachtragItem* n = Add("1", 256, "first");
  n->SetStatusDatum(ZRDate(2011, 3, 1));
  n->MoveStatus2History();
  n->SetStatus(4096);
  Add("2", 0x10000, "second");
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);

  ZRLVAuftrag* back = Reopen(m_lv->GetObjId());
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->HasNachtragHasLoadedYet());
  // Checking loads first.
  EXPECT_EQ(back->CheckNachtraege(), 0);
  ASSERT_EQ(back->GetAnzNachtrag(), 2);
  ZRLVNachtragItem* first = back->GetNachtrag(0);
  EXPECT_EQ(first->GetBezeichnung(), "first");
  EXPECT_EQ(first->GetStatus(), 4096);
  ASSERT_EQ(first->GetAnzHistory(), 1);
  EXPECT_EQ(first->GetHistoryStatusAt(0), 256);
  EXPECT_EQ(first->GetLvPtr(), back);
}

TEST_F(Supplements, RefusedWhenTheLvMayNotBeChanged) {
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ZRLVAuftrag* other = Reopen(m_lv->GetObjId());
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(m_lv->Lock(), 1);
  ZRLVNachtragItem* n = other->CreateNachtrag();
  other->AddNachtrag(n, -1);
  EXPECT_EQ(other->GetAnzNachtrag(), 0);
  EXPECT_EQ(n->GetRefCounter(), 1);
  n->Delete();
  m_lv->Unlock();
}

TEST_F(Supplements, AddingASupplementTwiceIsRefused) {
  ZRLVNachtragItem* n = Add("1", 16, "first");
  ZRLVNachtragItem* gone = Add("2", 16, "second");
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ASSERT_EQ(m_lv->RemoveNachtrag(gone), 1);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ZRLVNachtragItem* kept = Add("3", 256, "third");
  ASSERT_EQ(m_lv->RemoveNachtrag(kept), 1);  // removed, its row waits for the save
  ASSERT_EQ(m_lv->GetAnzNachtrag(), 1);
  m_lv->SetModified(0);
  const int holds = n->GetRefCounter();

  // Listed, and removed but still the aggregate's: both refused, nothing changes.
  EXPECT_EQ(m_lv->AddNachtrag(n, -1), 0);
  EXPECT_EQ(m_lv->AddNachtrag(n, 0), 0);
  EXPECT_EQ(m_lv->AddNachtrag(kept, -1), 0);
  EXPECT_EQ(m_lv->GetAnzNachtrag(), 1);
  EXPECT_EQ(m_lv->GetNachtrag(0), n);
  EXPECT_EQ(n->GetRefCounter(), holds);
  EXPECT_FALSE(m_lv->IsModified());

  // The save after it succeeds and the reopened LV holds the one supplement.
  n->SetBezeichnung("first, changed");
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ZRLVAuftrag* back = Reopen(m_lv->GetObjId());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetAnzNachtrag(), 1);
  EXPECT_EQ(back->GetNachtrag(0)->GetLfdNr(), "1");
  EXPECT_EQ(back->GetNachtrag(0)->GetBezeichnung(), "first, changed");
  EXPECT_EQ(back->GetNachtrag(0)->GetStatus(), 16);
}

// ---- claim types and calculation ------------------------------------------------------------

TEST_F(Supplements, CalculationPerClaimType) {
  ZRAnspruchsart* b = Claim("B");
  ZRAnspruchsart* a = Claim("A");
  ZRAnspruchsart* unused = Claim("C");
  (void)unused;
  ZRLVNachtragItem* open = Add("1", 16);
  ZRLVNachtragItem* ordered = Add("2", 0x10000);
  ZRLVNachtragItem* empty = Add("3", 16);
  empty->SetNachtragsSumme(Eur(77));
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  auto* group = new ZRLVGroup;
  tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), group);
  auto* p1 = new ZRLVPosition;
  auto* p2 = new ZRLVPosition;
  auto* p3 = new ZRLVPosition;  // a supplement, no claim type
  for (auto* p : {p1, p2, p3}) tree->AddChild(group, p);
  p1->SetNachtragItem(open);
  p1->SetAnspruchsArt(a);
  p2->SetNachtragItem(ordered);
  p2->SetAnspruchsArt(b);
  p3->SetNachtragItem(open);

  ActionLog log(m_lv);
  m_lv->SetMengenTyp(2);
  m_lv->steps.clear();
  m_lv->mustRecalc = 0;
  m_lv->CalcNachtrag(0, false);
  EXPECT_TRUE(log.changed.empty());
  EXPECT_EQ(m_lv->mustRecalc, 0);
  EXPECT_EQ(m_lv->GetMengenTyp(), 2);
  EXPECT_FALSE(m_lv->IsNachtragKI());
  // Every step of a supplement position with a claim type; the cost steps
  // with the flag set, the last with the LV's own quantity type.
  ASSERT_FALSE(m_lv->steps.empty());
  for (const auto& s : m_lv->steps) EXPECT_EQ(s.nachtragKI, s.qt == 5 || (s.qt == 1 && s.nachtragKI));
  EXPECT_EQ(m_lv->steps.back().qt, 2);
  EXPECT_TRUE(open->GetSummenGdVMap()->Find(a));
  EXPECT_FALSE(empty->HasPositions());
  EXPECT_DOUBLE_EQ(Raw(empty->GetNachtragsSumme().GetValue()), 77);
  // Claim types: known and used, sorted by key.
  ASSERT_EQ(m_lv->GetAnzAnspruchsarten(), 2);
  EXPECT_EQ(m_lv->GetAnspruchsartAt(0), a);
  EXPECT_EQ(m_lv->GetAnspruchsartAt(1), b);
  EXPECT_THROW(m_lv->GetAnspruchsartAt(2), ZRRangeException);
  EXPECT_TRUE(m_lv->GetSumAnspruchsartAt(b).IsEmpty());  // only an ordered supplement
  // With the filter on, supplements outside it add nothing.
  m_lv->SetFilterState(1);
  ordered->SetConditionFilterState(0);
  m_lv->FillAnspruchsarten();
  EXPECT_EQ(m_lv->GetAnzAnspruchsarten(), 1);
  m_lv->SetFilterState(0);

  // Notified: 18314, then a full recalculation with id 0.
  m_lv->CalcNachtrag(1, true);
  EXPECT_EQ(log.changed, std::vector<long>{18314});
  EXPECT_EQ(m_lv->mustRecalc, 1);
  EXPECT_EQ(m_lv->mustRecalcId, 0);

  // A step that raises leaves the settings as they were.
  m_lv->raiseOnQt5 = true;
  EXPECT_THROW(m_lv->CalcNachtrag(0, false), std::runtime_error);
  EXPECT_EQ(m_lv->GetMengenTyp(), 2);
  EXPECT_FALSE(m_lv->IsNachtragKI());
  m_lv->raiseOnQt5 = false;
}

// ---- evaluation by status -------------------------------------------------------------------

TEST_F(Supplements, EvaluationByStatus) {
  ZRNachtragAusw none;
  none.InitNachtragAusw();  // without LV: the eight keys, nothing read
  EXPECT_TRUE(none.GetAWPotErf(0).IsEmpty());
  EXPECT_THROW(ZRNachtragAusw().GetAWAendErf(16), ZRRangeException);

  auto make = [&](const char* nr, long status, long options, double real, double sum, double limit) {
    ZRLVNachtragItem* n = Add(nr, status);
    n->SetOptions(options);
    n->SetRealCase(Eur(real));
    n->SetNachtragsSumme(Eur(sum));
    n->SetGrenzWert(ZRNumber(limit));
    return n;
  };
  make("1", 16, 1, 100, 1000, 10);        // first kind, real case
  make("2", 4096, 3, 200, 1000, 20);      // both bits: first kind only
  make("3", 0x200000, 2, 300, 1000, 30);  // second kind
  make("4", 0x10000, 1, 999, 400, 40);    // ordered: the sum
  make("5", 0x100000, 1, 999, 500, 50);
  make("6", 0x100000, 2, 999, 600, 60);
  make("7", 256, 0, 700, 700, 70);        // neither bit: nowhere
  make("8", 0, 1, 800, 800, 80);          // no status: nowhere
  m_lv->GetLVGrunddaten()->SetProzGeschk(ZRNumber(10));

  ZRNachtragAusw a(m_lv);
  a.InitNachtragAusw();
  EXPECT_DOUBLE_EQ(Raw(a.GetAWPotErf(-4096).GetValue()), 200);
  EXPECT_DOUBLE_EQ(Raw(a.GetAWPotErf(-16).GetValue()), 100);
  EXPECT_DOUBLE_EQ(Raw(a.GetAWPotErf(0).GetValue()), 300);
  EXPECT_DOUBLE_EQ(Raw(a.GetAWPotOpt(0).GetValue()), 300);
  EXPECT_DOUBLE_EQ(Raw(a.GetAWPotGes(0).GetValue()), 600);
  EXPECT_DOUBLE_EQ(Raw(a.GetErgPotErf(0).GetValue()), 270);        // f = 0.9
  EXPECT_DOUBLE_EQ(Raw(a.GetErgPotOpt(-4096).GetValue()), 240);    // 300 x 0.9 - 30
  EXPECT_DOUBLE_EQ(Raw(a.GetHKErf(0).GetValue()), 30);
  EXPECT_DOUBLE_EQ(Raw(a.GetAWAendErf(0x10000).GetValue()), 400);
  EXPECT_THROW(a.GetAWAendErf(0), ZRRangeException);
  EXPECT_DOUBLE_EQ(Raw(a.GetErgErf(0x100000).GetValue()), -50);    // the value is ignored
  EXPECT_DOUBLE_EQ(Raw(a.GetErgOpt(0x100000).GetValue()), 480);    // 600 x 0.9 - 60
  for (long s : {16L, 256L, 4096L, 0x10000L, 0x100000L, 0x200000L, 0x400000L, 0x1000000L}) {
    SCOPED_TRACE(s);
    const ZRCurrencyNumber sum =
        theCurrencyConversionManager.Add(a.GetErgErf(static_cast<int>(s)), a.GetErgOpt(static_cast<int>(s)), 1);
    EXPECT_EQ(a.GetErgGes(static_cast<int>(s)).GetValue(), sum.GetValue());
  }
  // An empty percentage: f = 1.
  m_lv->GetLVGrunddaten()->SetProzGeschk(ZRNumber());
  EXPECT_DOUBLE_EQ(Raw(a.GetErgPotErf(0).GetValue()), 300);

  // A selector the evaluation does not know says so in its message, from
  // every getter; so does any getter before the first initialisation.
  using Getter = ZRCurrencyNumber (ZRNachtragAusw::*)(int);
  const std::pair<Getter, int> unknown[] = {
      {&ZRNachtragAusw::GetAWPotErf, 12345},  {&ZRNachtragAusw::GetAWPotOpt, 7},
      {&ZRNachtragAusw::GetAWPotGes, -1},     {&ZRNachtragAusw::GetErgPotErf, 1},
      {&ZRNachtragAusw::GetErgPotOpt, 32},    {&ZRNachtragAusw::GetErgPotGes, 99},
      {&ZRNachtragAusw::GetHKErf, 3},         {&ZRNachtragAusw::GetHKOpt, -17},
      {&ZRNachtragAusw::GetAWAendErf, -4096}, {&ZRNachtragAusw::GetAWAendOpt, -16},
      {&ZRNachtragAusw::GetAWAendGes, 0},     {&ZRNachtragAusw::GetAWAendGesUngerundet, 5},
      {&ZRNachtragAusw::GetErgErf, -16},      {&ZRNachtragAusw::GetErgOpt, 0},
      {&ZRNachtragAusw::GetErgGes, -4096},
  };
  ZRNachtragAusw fresh(m_lv);
  for (const auto& [getter, selector] : unknown) {
    SCOPED_TRACE(selector);
    for (ZRNachtragAusw* e : {&a, &fresh}) {
      try {
        (e->*getter)(e == &fresh ? 16 : selector);
        ADD_FAILURE() << "no exception";
      } catch (const ZRRangeException& x) {
        EXPECT_STREQ(x.what(), "GetAt: InvalidKey");
        EXPECT_EQ(x.GetMethodText(), "GetAt: InvalidKey");
      }
    }
  }

  ZRNachtragStatiSummen s;
  s.m_status = 4096;
  s.m_text = "open";
  s.m_summen.SetAt(nullptr, Eur(5));
  ZRNachtragStatiSummen copy(s);
  ZRNachtragStatiSummen assigned;
  assigned = s;
  for (const ZRNachtragStatiSummen* r : {&copy, &assigned}) {
    EXPECT_EQ(r->m_status, 4096);
    EXPECT_EQ(r->m_text, "open");
    EXPECT_EQ(r->m_summen.GetCount(), 1);
  }
}

// ---- the supplement grid -------------------------------------------------------------------

namespace {

ZRRowId RowOf(ZRLVNachtragItem* n) { return ZRRowId(n, std::uintptr_t{0}); }
const ZRRowId kTotalRow(nullptr, std::uintptr_t{ZRLVNachtragInterface::TOTAL_ROW});

ZRDataFilter::Condition Where(unsigned id, const char* operand) {
  ZRDataFilter::Condition c;
  c.attributeId = id;
  c.comparison = ZRDataFilter::kEqual;
  c.operand = operand;
  return c;
}

// A report source that answers what the grid hands on.
class ReportSpy : public ZRInterface {
 public:
  explicit ReportSpy(int* deleted) : m_deleted(deleted) {}
  ~ReportSpy() override { ++*m_deleted; }
  int IsDone() override { return 0; }
  int GetLevel() override { return 3; }
  void SetValue(int value) override { last = value; }
  int last = 0;

 private:
  int* m_deleted;
};

}  // namespace

TEST_F(Supplements, GridTotalsAndAnswerCodes) {
  korvel::host::SetResourceString(ZRLVNachtragInterface::TOTAL_ROW, "Total");
  korvel::host::SetResourceString(14138, "yes");
  korvel::host::SetResourceString(14139, "no");
  ZRLVNachtragItem* first = Add("1", 16, "first");
  first->SetNachtragsSumme(Eur(100));
  ZRLVNachtragItem* second = Add("2", 256, "second");
  second->SetNachtragsSumme(Eur(200.004));
  ZRLVNachtragItem* ordered = Add("3", 0x10000, "ordered");
  ordered->SetNachtragsSumme(Eur(50));
  ordered->SetUrsprgEing(Eur(50));
  ZRLVNachtragItem* none = Add("4", 0, "none");
  none->SetUrsprgEing(Eur(7));
  first->SetRiskR0(Eur(1));
  ordered->SetRiskR0(Eur(2));
  second->SetOption(2, 0);

  ZRLVNachtragInterface* grid = m_lv->GetLVNachtragInterface();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid, m_lv->GetLVNachtragInterface());
  EXPECT_EQ(grid->GetInterfaceId(), 13958u);
  EXPECT_EQ(grid->GetBO(), m_lv);

  // Amounts: the total counts the open supplements only; a row of a
  // supplement that is not open carries the bracket bit.
  struct AmountCase {
    ZRRowId row;
    unsigned id;
    int code;
    double value;
  };
  const AmountCase amounts[] = {
      {kTotalRow, 13963, 8, 300.004},     // 100 + 200.004; ordered and status 0 left out
      {RowOf(second), 13963, 0, 200},    // rounded to cents, stored value without positions
      {RowOf(ordered), 13963, 0x20, 50},
      {kTotalRow, 20844, 8, 7},          // status 0 counts here, the ordered one not
      {RowOf(ordered), 20844, 8 | 0x20, 50},
      {RowOf(none), 20844, 8, 7},
      {kTotalRow, 23714, 8, 3},          // the risks add every supplement
      {RowOf(first), 23714, 2, 1},
  };
  for (const AmountCase& c : amounts) {
    SCOPED_TRACE(c.id);
    ZRCurrencyNumber v;
    EXPECT_EQ(grid->GetFieldValue(c.row, c.id, v), c.code);
    EXPECT_NEAR(Raw(v.GetValue()), c.value, 1e-9);
    if (c.row == kTotalRow) {
      EXPECT_EQ(v.GetCurrency(), "EUR");
    }
  }
  ZRCurrencyNumber nothing;
  EXPECT_EQ(grid->GetFieldValue(RowOf(first), 13964, nothing), 1);  // empty worst case
  EXPECT_EQ(grid->GetFieldValue(ZRRowId(), 13963, nothing), 1);     // no object
  // Numbers: 14252 of an open supplement without positions answers 0 with the value.
  first->SetGrenzWert(ZRNumber(5));
  ordered->SetGrenzWert(ZRNumber(9));
  ZRNumber limit;
  EXPECT_EQ(grid->GetFieldValue(RowOf(first), 14252, limit), 0);
  EXPECT_DOUBLE_EQ(Raw(limit), 5);
  EXPECT_EQ(grid->GetFieldValue(RowOf(ordered), 14252, limit), 0x20);
  ZRNumber limitTotal;
  EXPECT_EQ(grid->GetFieldValue(kTotalRow, 14252, limitTotal), 8);
  EXPECT_DOUBLE_EQ(Raw(limitTotal), 5);
  ZRNumber kaw;
  EXPECT_EQ(grid->GetFieldValue(kTotalRow, 23717, kaw), 8);
  EXPECT_NEAR(Raw(kaw), 300.004, 1e-9);

  // Texts: the total row names itself and has no other text; the status text
  // loses its first two characters unless asked whole.
  struct TextCase {
    ZRRowId row;
    unsigned id;
    bool whole;
    int code;
    const char* text;
  };
  const TextCase texts[] = {
      {kTotalRow, 13960, false, 2, "Total"},  {kTotalRow, 13959, false, 1, ""},
      {RowOf(first), 13959, false, 2, "1"},   {RowOf(first), 13960, false, 2, "first"},
      {RowOf(first), 14255, false, 2, "4245"}, {RowOf(first), 14255, true, 2, "S14245"},
      {RowOf(second), 14141, false, 2, "yes"}, {RowOf(first), 14141, false, 2, "no"},
      {RowOf(first), 99999, false, 1, ""},    {ZRRowId(), 13960, false, 1, ""},
  };
  for (const TextCase& c : texts) {
    SCOPED_TRACE(c.id);
    ZRString text;
    EXPECT_EQ(grid->GetFieldValue(c.row, c.id, text, c.whole), c.code);
    EXPECT_EQ(text, c.text);
  }
  int flag = -1;
  EXPECT_EQ(grid->GetFieldValue(RowOf(second), 14141, flag), 2);
  EXPECT_EQ(flag, 1);
  ZRDate date;
  EXPECT_EQ(grid->GetFieldValue(RowOf(first), 13961, date), 1);  // no start date
  first->SetBeginn(ZRDate(2024, 3, 1));
  EXPECT_EQ(grid->GetFieldValue(RowOf(first), 13961, date), 2);
  EXPECT_EQ(date, ZRDate(2024, 3, 1));

  // The report protocol goes to the source it is given; the grid owns it.
  EXPECT_EQ(grid->IsDone(), 1);
  int deleted = 0;
  auto* spy = new ReportSpy(&deleted);
  grid->SetReportSource(spy);
  EXPECT_EQ(grid->IsDone(), 0);
  EXPECT_EQ(grid->GetLevel(), 3);
  grid->SetValue(42);
  EXPECT_EQ(spy->last, 42);
  grid->SetReportSource(nullptr);
  EXPECT_EQ(deleted, 1);
}

TEST_F(Supplements, GridFilterAndConditionStates) {
  ZRLVNachtragItem* first = Add("1", 16, "first");
  first->SetNachtragsSumme(Eur(100));
  first->SetRiskR0(Eur(1));
  ZRLVNachtragItem* second = Add("2", 256, "second");
  second->SetNachtragsSumme(Eur(200));

  // Before the interface exists nothing changes.
  first->SetConditionFilterState(0);
  EXPECT_EQ(m_lv->ActualizeNachtragConditionFilterState(nullptr), 0);
  EXPECT_EQ(first->GetConditionFilterState(), 0);
  first->SetConditionFilterState(1);

  ZRDataFilter* filter = m_lv->GetZRNachtragDataFilter();
  ZRLVNachtragInterface* grid = m_lv->GetLVNachtragInterface();
  ASSERT_EQ(filter->GetAttributes().size(), 24u);
  EXPECT_EQ(filter->GetAttributes().front().id, 13959u);
  EXPECT_EQ(filter->FindAttribute(14255)->kind, ZRDataFilter::kLineText);
  EXPECT_EQ(filter->FindAttribute(20889)->kind, ZRDataFilter::kDate);
  EXPECT_EQ(filter->FindAttribute(23908), nullptr);
  EXPECT_EQ(grid->IsInFilter(first), 1);  // an empty filter passes all

  // A condition on the name: the states follow it, and while the LV's filter
  // is on the totals count only what passes, except the risks.
  filter->AddCondition(Where(13960, "second"));
  EXPECT_EQ(m_lv->ActualizeNachtragConditionFilterState(nullptr), 0);
  EXPECT_EQ(first->GetConditionFilterState(), 0);
  EXPECT_EQ(second->GetConditionFilterState(), 1);
  m_lv->SetFilterState(1);
  ZRCurrencyNumber sum;
  grid->GetFieldValue(kTotalRow, 13963, sum);
  EXPECT_DOUBLE_EQ(Raw(sum.GetValue()), 200);
  ZRCurrencyNumber risk;
  grid->GetFieldValue(kTotalRow, 23714, risk);
  EXPECT_DOUBLE_EQ(Raw(risk.GetValue()), 1);
  m_lv->SetFilterState(0);

  // Amount attributes take the amount field, the status list the whole text.
  grid->RemoveFilter();
  EXPECT_TRUE(filter->IsEmpty());
  filter->AddCondition(Where(13963, "100"));
  EXPECT_EQ(grid->IsInFilter(first), 1);
  EXPECT_EQ(grid->IsInFilter(second), 0);
  grid->RemoveFilter();
  filter->AddCondition(Where(14255, "S14246"));
  EXPECT_EQ(grid->IsInFilter(first), 0);
  EXPECT_EQ(grid->IsInFilter(second), 1);

  // The date of receipt is handed only from status 4096 on.
  grid->RemoveFilter();
  first->SetStatus(4096);
  first->SetStatusDatum(ZRDate(2024, 5, 2));
  second->SetStatusDatum(ZRDate(2024, 5, 2));
  filter->AddCondition(Where(20889, "02.05.2024"));
  EXPECT_EQ(grid->IsInFilter(first), 1);
  EXPECT_EQ(grid->IsInFilter(second), 0);

  // With the second status scheme: 29 attributes, and the commissioning
  // date filters as the grid shows it.
  ScopedSwitch on("WithNTStatusQRD", true);
  grid->RemoveFilter();
  ASSERT_EQ(filter->GetAttributes().size(), 29u);
  EXPECT_EQ(filter->GetAttributes().back().id, 23907u);
  second->SetNTStatus2BeaufDat(ZRDate(2024, 6, 3));
  filter->AddCondition(Where(23908, "03.06.2024"));
  EXPECT_EQ(grid->IsInFilter(first), 0);
  EXPECT_EQ(grid->IsInFilter(second), 1);
  // A condition on an attribute the grid does not offer cannot be evaluated.
  grid->RemoveFilter();
  filter->AddCondition(Where(12345, "x"));
  EXPECT_EQ(grid->IsInFilter(second), 0);
}

TEST_F(Supplements, DateOfReceiptFromTheHistory) {
  struct Case {
    long status;
    const char* history;  // newest first
    ZRDate expected;
  };
  const Case cases[] = {
      {4096, "V1.1;01.01.2012;256; ", ZRDate(2012, 6, 30)},  // the status date
      {0x10000, "V1.1;10.05.2012;2097152; ;01.04.2012;4096; ;01.03.2012;256; ", ZRDate(2012, 4, 1)},
      {0x10000, "V1.1;10.05.2012;2097152; ;01.03.2012;256; ", ZRDate(2012, 5, 10)},
      {0x10000, "V1.1;10.05.2012;4096; ", ZRDate(2012, 5, 10)},
      {0x200000, "V1.1;10.05.2012;256; ", ZRDate(2012, 6, 30)},  // newest below 4096
      {0x10000, "V1.1;10.05.2012;2097152; ", ZRDate()},           // never reached 4096 in view
      {0x10000, "", ZRDate()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.history);
    ZRLVNachtragItem n;
    n.SetStoredHistoryTexts(c.history, "");
    n.AfterLoad();
    n.SetStatus(c.status);
    n.SetStatusDatum(ZRDate(2012, 6, 30));
    EXPECT_EQ(ZRLVNachtragInterface::GetDatumEing(&n), c.expected);
  }
}

// ---- the calculation over priced positions ----------------------------------------------------

// Unit price 10 everywhere; VA quantity 3 and RE quantity 2 (1 below the
// group with a fixed total sum). The sums per supplement and claim type take
// the factors of every group above the position: 0 empties, 1 and an empty
// factor change nothing, nested factors multiply; a group with flag 48 gives
// the RE sum its quantity-type-1 factor, which here is empty (its fixed total
// would give 6 over the RE quantities).
TEST_F(Supplements, CalculationSumsPricesWithTheGroupFactors) {
  ZRAnspruchsart* a = Claim("A");
  ZRAnspruchsart* b = Claim("B");
  ZRLVNachtragItem* s = Add("1", 16);
  ZRLVNachtragItem* t = Add("2", 256);
  ZRLVNachtragItem* ordered = Add("3", 0x10000);
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  ZRLVItem* root = ZRLVItem::FromNode(tree->GetRoot());
  auto group = [&](ZRLVItem* parent, ZRNumber factor) {
    auto* g = new ZRLVGroup;
    tree->AddChild(parent, g);
    g->SetFaktor(factor);
    return g;
  };
  auto position = [&](ZRLVItem* parent, double reQuantity, ZRLVNachtragItem* n, ZRAnspruchsart* c) {
    auto* p = new ZRLVPosition;
    tree->AddChild(parent, p);
    p->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(10), ZRString("EUR")), ZRString());
    p->SetMenge(1, ZRNumber(3), 0);
    p->SetMenge(4, ZRNumber(reQuantity), 0);
    p->SetNachtragItem(n);
    p->SetAnspruchsArt(c);
  };
  position(group(root, ZRNumber(0)), 2, s, a);
  position(group(root, ZRNumber(1)), 2, s, a);
  position(group(root, ZRNumber()), 2, s, b);
  position(group(group(root, ZRNumber(2)), ZRNumber(3)), 2, t, a);
  position(root, 2, ordered, a);
  ZRLVGroup* fixed = group(root, ZRNumber());
  fixed->SetFlag(48, 1);
  fixed->SetTotalSUM(Eur(60));
  position(fixed, 1, t, b);
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  m_lv->CalcNachtrag(0, false);

  struct Case {
    ZRLVNachtragItem* n;
    ZRAnspruchsart* claim;
    double gp, re;
  };
  const Case cases[] = {
      {s, a, 30, 20},     // factor 0: nothing; factor 1: 30 and 20
      {s, b, 30, 20},     // empty factor
      {t, a, 180, 120},   // 2 x 3
      {t, b, 30, 10},     // flag 48
      {ordered, a, 30, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.n->GetLfdNr()) + "/" + std::string(c.claim->GetKey()));
    const ZRCurrencyNumber* gp = c.n->GetSummenGPMap()->FindValue(c.claim);
    const ZRCurrencyNumber* unrounded = c.n->GetSummenGPungerundetMap()->FindValue(c.claim);
    const ZRCurrencyNumber* re = c.n->GetSummenReEpMap()->FindValue(c.claim);
    ASSERT_TRUE(gp && unrounded && re);
    EXPECT_DOUBLE_EQ(Raw(gp->GetValue()), c.gp);
    EXPECT_DOUBLE_EQ(Raw(unrounded->GetValue()), c.gp);
    EXPECT_DOUBLE_EQ(Raw(re->GetValue()), c.re);
    EXPECT_EQ(gp->GetCurrency(), "EUR");
  }
  EXPECT_EQ(s->GetSummenGPMap()->GetCount(), 2);
  EXPECT_DOUBLE_EQ(Raw(s->GetNachtragsSumme().GetValue()), 60);
  EXPECT_DOUBLE_EQ(Raw(t->GetNachtragsSumme().GetValue()), 210);

  // The claim types sum the open supplements; the grid shows them per row
  // and in the total row.
  ASSERT_EQ(m_lv->GetAnzAnspruchsarten(), 2);
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetSumAnspruchsartAt(a).GetValue()), 210);
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetSumAnspruchsartAt(b).GetValue()), 60);
  ZRLVNachtragInterface* grid = m_lv->GetLVNachtragInterface();
  ZRCurrencyNumber v;
  EXPECT_EQ(grid->GetFieldValue(RowOf(t), 75300, v), 8);
  EXPECT_DOUBLE_EQ(Raw(v.GetValue()), 180);
  EXPECT_EQ(grid->GetFieldValue(RowOf(ordered), 75300, v), 8 | 0x20);
  EXPECT_EQ(grid->GetFieldValue(kTotalRow, 75301, v), 8);
  EXPECT_DOUBLE_EQ(Raw(v.GetValue()), 60);
  ZRCurrencyNumber none;
  EXPECT_EQ(grid->GetFieldValue(kTotalRow, 75302, none), 1);
  EXPECT_EQ(grid->GetFieldValue(RowOf(t), 13963, v), 8);  // computed from its positions
  EXPECT_DOUBLE_EQ(Raw(v.GetValue()), 210);

  // The LV's own factor applies at the root.
  m_lv->GetLVGrunddaten()->SetFaktor(ZRNumber(2));
  m_lv->CalcNachtrag(0, false);
  EXPECT_DOUBLE_EQ(Raw(s->GetSummenGPMap()->FindValue(b)->GetValue()), 60);
}

// A claim type, a client status or a second status type that stored rows
// name cannot be deleted: the save is refused like that of a used cost type
// and names a row that uses it; the record and the rows stay. One that no
// row names is deleted.
TEST_F(Supplements, UsedClaimTypesAndStatusesCannotBeDeleted) {
  ZRDatabase* db = m_project.GetDatabase();
  ZRAnspruchsart* used = Claim("A");
  ZRAnspruchsart* secondType = Claim("B");
  ZRAnspruchsart* unused = Claim("C");
  auto* status = new ZRNachtragsstatusAG;
  status->SetKey("S");
  db->GetNewObjectId(status);
  status->IncrRefCounter();
  ASSERT_EQ(db->Save(status), 1);
  ZRLVNachtragItem* n = Add("1", 16);
  n->SetNachtragsstatusAG(status);
  n->SetNTStatus2Typ(secondType);
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  auto* p = new ZRLVPosition;
  tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), p);
  m_lv->GetLeistItemAggr().Add(p);
  p->SetNachtragItem(n);
  p->SetAnspruchsArt(used);
  ASSERT_EQ(db->Save(m_lv), 1);

  const struct {
    const char* name;
    ZRStammdatum* record;
    const char* table;
    ZRPObjId row;
  } cases[] = {
      {"claim type of a position", used, "ANSPRUCHSART", p->GetObjId()},
      {"second status type of a supplement", secondType, "ANSPRUCHSART", n->GetObjId()},
      {"client status of a supplement", status, "NACHTRAGSSTATUSAG", n->GetObjId()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.record->SetDeleted(1);
    try {
      db->Save(c.record);
      ADD_FAILURE() << "the used record was deleted";
    } catch (const ZRDbException& e) {
      EXPECT_NE(std::string(e.GetMessage()).find(korvel::pid::Hex(c.row)), std::string::npos) << e.GetMessage();
    }
    c.record->SetDeleted(0);
    EXPECT_EQ(db->RefExist(c.table, "OBJID", c.record->GetObjId()), 1);
  }
  unused->SetDeleted(1);
  EXPECT_EQ(db->Save(unused), 1);
  EXPECT_EQ(db->RefExist("ANSPRUCHSART", "OBJID", unused->GetObjId()), 0);
  // The position and the supplement keep what they name.
  ZRLVAuftrag* back = Reopen(m_lv->GetObjId());
  ASSERT_NE(back, nullptr);
  auto* again = dynamic_cast<ZRLVPosition*>(m_second->LoadObject(p->GetObjId()));
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->GetAnspruchsArt(), nullptr);
  EXPECT_EQ(std::string(again->GetAnspruchsArt()->GetKey()), "A");
  status->Delete();
}

// One damaged cell of a supplement row or of a position's supplement columns
// reads as empty (no reference) with a message naming table, column and row;
// the order LV still opens with its supplements and positions.
TEST_F(Supplements, ADamagedSupplementCellReadsAsEmptyAndIsTold) {
  ZRDatabase* db = m_project.GetDatabase();
  ZRAnspruchsart* claim = Claim("A");
  ZRLVNachtragItem* n = Add("1", 16);
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  auto* p = new ZRLVPosition;
  tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), p);
  m_lv->GetLeistItemAggr().Add(p);
  p->SetNachtragItem(n);
  p->SetAnspruchsArt(claim);
  ASSERT_EQ(db->Save(m_lv), 1);
  const std::string path = m_project.GetPath().string();
  auto runSql = [](const std::string& file, const std::string& sql) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(raw);
  };
  runSql(path, "PRAGMA wal_checkpoint(TRUNCATE)");
  std::vector<std::string> told;
  ZRMessageSink previous = SetMessageSink([&told](const ZRUserMessage& m) {
    told.push_back(std::string(m.text));
    return 1;
  });
  const struct {
    const char* name;
    const char* sql;
    const char* column;
  } cases[] = {
      {"status that is text", "UPDATE LVNACHTRAG SET STATUS = 'offen'", "column STATUS"},
      {"options that are no integer", "UPDATE LVNACHTRAG SET KENNZ = 1.5", "column KENNZ"},
      {"client status that is text", "UPDATE LVNACHTRAG SET STATUS_AG_REF = 'S'", "column STATUS_AG_REF"},
      {"supplement of a position that is text", "UPDATE LVLEIST SET NACHTRAG = 'x' WHERE NACHTRAG IS NOT NULL",
       "column NACHTRAG"},
      {"claim type of a position that is negative", "UPDATE LVLEIST SET ANSPRUCH = -1 WHERE ANSPRUCH IS NOT NULL",
       "column ANSPRUCH"},
  };
  int copy = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string damaged = path + ".cell" + std::to_string(++copy);
    std::filesystem::copy_file(path, damaged);
    runSql(damaged, c.sql);
    told.clear();
    auto second = ZRDatabase::Open(ZRString(damaged));
    auto* lv = dynamic_cast<ZRLVAuftrag*>(second->LoadObject(m_lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    lv->IncrRefCounter();
    EXPECT_NO_THROW(lv->GetLVItemTree());
    EXPECT_EQ(lv->GetNachtragAggr().GetCount(), 1);
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told[0].find(c.column), std::string::npos) << told[0];
    lv->Delete();
  }
  SetMessageSink(previous);
}

// A supplement linked to a supplement whose row is gone is told when the LV
// opens, naming table, column and row, once; the row keeps the id it names.
TEST_F(Supplements, ALinkToAMissingSupplementIsToldAtTheOpen) {
  ZRDatabase* db = m_project.GetDatabase();
  ZRLVNachtragItem* first = Add("1", 16);
  ZRLVNachtragItem* second = Add("2", 16);
  second->SetNuNachtragPtr(first);
  ASSERT_EQ(db->Save(m_lv), 1);
  const std::string path = m_project.GetPath().string();
  const std::string row = "x'" + korvel::pid::Hex(second->GetObjId()) + "'";
  korvel::test::RunSqlOn(path, "PRAGMA wal_checkpoint(TRUNCATE)");
  korvel::test::RunSqlOn(path, "UPDATE LVNACHTRAG SET NACHTRAGREF = x'00000000000000BADBAD' WHERE OBJID = " + row);
  const std::string stored = korvel::test::CellOf(path, "LVNACHTRAG", "NACHTRAGREF", row);
  std::vector<std::string> told;
  ZRMessageSink previous = SetMessageSink([&told](const ZRUserMessage& m) {
    told.push_back(std::string(m.text));
    return 1;
  });
  {
    auto second = ZRDatabase::Open(ZRString(path));
    auto* lv = dynamic_cast<ZRLVAuftrag*>(second->LoadObject(m_lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    lv->IncrRefCounter();
    EXPECT_NE(lv->GetLVItemTree(), nullptr);
    EXPECT_EQ(told.size(), 1u);  // at the open, before the list is asked for
    EXPECT_EQ(lv->GetAnzNachtrag(), 2);
    lv->SetName("renamed");
    for (int i = 0; i < 2; ++i) lv->GetNachtrag(i)->SetModified(1);
    EXPECT_EQ(second->Save(lv), 1);
    lv->Delete();
  }
  SetMessageSink(previous);
  ASSERT_EQ(told.size(), 1u) << (told.empty() ? "" : told[0]);
  EXPECT_TRUE(korvel::test::NamesTableColumn(told[0], "LVNACHTRAG.NACHTRAGREF")) << told[0];
  EXPECT_NE(told[0].find(korvel::pid::Hex(second->GetObjId())), std::string::npos) << told[0];
  EXPECT_EQ(korvel::test::CellOf(path, "LVNACHTRAG", "NACHTRAGREF", row), stored);
}

// ---- a reopened LV ---------------------------------------------------------------------------

// The supplement figures of a reopened order LV do not depend on what is
// asked first: the list, the grid, the evaluation by status or the item tree.
TEST_F(Supplements, FiguresOfAReopenedLvWhateverIsAskedFirst) {
  ZRAnspruchsart* a = Claim("A");
  ZRAnspruchsart* b = Claim("B");
  ZRLVNachtragItem* open = Add("1", 16, "open");
  open->SetRealCase(Eur(5));
  ZRLVNachtragItem* ordered = Add("2", 0x10000, "ordered");
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  auto* group = new ZRLVGroup;
  group->SetOrdnungsZahl("01");
  tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), group);
  auto position = [&](const char* oz, double quantity, ZRLVNachtragItem* n, ZRAnspruchsart* c) {
    auto* p = new ZRLVPosition;
    p->SetOrdnungsZahl(oz);
    tree->AddChild(group, p);
    p->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(10), ZRString("EUR")), ZRString());
    p->SetMenge(1, ZRNumber(quantity), 0);
    p->SetNachtragItem(n);
    p->SetAnspruchsArt(c);
  };
  position("01.10", 3, open, a);
  position("01.20", 4, open, b);
  position("01.30", 5, ordered, a);
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  m_lv->CalcNachtrag(0, false);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);

  // Every figure: per supplement its sum and claim-type sums, the claim types
  // with their sums, the grid's amounts and the change of the order value.
  auto figures = [](ZRLVAuftrag* lv) {
    std::string out;
    auto amount = [&](const ZRCurrencyNumber& v) {
      out += v.GetValue().IsEmpty() ? std::string("-") : std::to_string(v.GetValue().GetRawValue());
      out += " ";
    };
    for (long i = 0; i < lv->GetAnzNachtrag(); ++i) {
      ZRLVNachtragItem* n = lv->GetNachtrag(i);
      out += std::string(n->GetLfdNr()) + ": ";
      amount(n->GetNachtragsSumme());
      // By the claim type's key: the map holds them in the order of their addresses.
      const auto& gp = *n->GetSummenGPMap();
      std::map<std::string, ZRCurrencyNumber> byKey;
      for (int k = 0; k < gp.GetCount(); ++k) byKey[std::string(gp.GetKeyAt(k)->GetKey())] = gp.GetValueAt(k);
      for (const auto& [key, value] : byKey) {
        out += key + "=";
        amount(value);
      }
    }
    out += "| claims: ";
    for (long i = 0; i < lv->GetAnzAnspruchsarten(); ++i) {
      ZRAnspruchsart* c = lv->GetAnspruchsartAt(i);
      out += std::string(c->GetKey()) + "=";
      amount(lv->GetSumAnspruchsartAt(c));
    }
    out += "| grid: ";
    ZRLVNachtragInterface* grid = lv->GetLVNachtragInterface();
    for (const ZRRowId& row : {kTotalRow, RowOf(lv->GetNachtrag(0)), RowOf(lv->GetNachtrag(1))}) {
      ZRCurrencyNumber v;
      out += std::to_string(grid->GetFieldValue(row, 13963, v)) + ":";
      amount(v);
    }
    out += "| evaluation: ";
    ZRNachtragAusw evaluation(lv);
    evaluation.InitNachtragAusw();
    for (int status : {16, 0x10000}) amount(evaluation.GetAWAendErf(status));
    return out;
  };
  const std::string expected =
      "1: 70.000000 A=30.000000 B=40.000000 2: 50.000000 A=50.000000 "
      "| claims: A=30.000000 B=40.000000 "
      "| grid: 8:70.000000 8:70.000000 40:50.000000 "
      "| evaluation: 5.000000 50.000000 ";
  EXPECT_EQ(figures(m_lv), expected);

  const ZRPObjId id = m_lv->GetObjId();
  for (const char* first : {"tree", "list", "claims", "grid", "evaluation"}) {
    SCOPED_TRACE(first);
    ZRLVAuftrag* back = Reopen(id);
    ASSERT_NE(back, nullptr);
    ASSERT_FALSE(back->HasNachtragHasLoadedYet());
    const std::string what = first;
    if (what == "tree") {
      back->GetLVItemTree();
    } else if (what == "list") {
      back->GetAnzNachtrag();
    } else if (what == "claims") {
      back->FillAnspruchsarten();
    } else if (what == "grid") {
      ZRCurrencyNumber v;
      back->GetLVNachtragInterface()->GetFieldValue(kTotalRow, 13963, v);
    } else {
      ZRNachtragAusw evaluation(back);
      evaluation.InitNachtragAusw();
    }
    EXPECT_EQ(figures(back), expected);
    EXPECT_FALSE(back->IsModified());
  }
}

}  // namespace order_supplement_test
