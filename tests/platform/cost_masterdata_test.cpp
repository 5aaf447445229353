// Cost types, hour types, recipes, currencies and bases of delivery as rows
// of the project, and the structures that list them.

#include <gtest/gtest.h>

#include "common/RoundTrip.h"
#include "common/ScratchDir.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbException.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"

namespace platform_cost_masterdata_test {

using namespace korvel::test;

namespace {

class CostMasterData : public ::testing::Test {
 protected:
  void SetUp() override { m_db = ZRDatabase::Open(m_dir.Path() + "/md.kvp", ZRDatabase::ZRDB_CREATE); }
  void TearDown() override {
    for (ZRPersistent* p : m_held) p->Delete();
    m_db.reset();
  }
  template <class T>
  T* Held(T* p) {
    p->IncrRefCounter();
    m_held.push_back(p);
    return p;
  }
  ScratchDir m_dir;
  std::unique_ptr<ZRDatabase> m_db;
  std::vector<ZRPersistent*> m_held;
};

TEST_F(CostMasterData, RowsComeBackColumnByColumn) {
  auto* unit = Held(new ZRUnit);
  unit->SetKey("m2");
  m_db->Save(unit);
  auto* main = Held(new ZRKostenart);
  main->SetKey("LOHN");
  m_db->Save(main);
  auto* sub = Held(new ZRKostenart);
  sub->SetKey("POLIER");
  sub->SetParentKostenart(main);
  sub->SetEinh(unit);
  m_db->Save(sub);
  auto* hours = Held(new ZRStundenart);
  hours->SetKey("N");
  m_db->Save(hours);
  auto* recipe = Held(new ZRRezept("R1", "9.01"));
  recipe->SetEinh(unit);
  m_db->Save(recipe);
  auto* currency = Held(new ZRCurrency);
  m_db->Save(currency);
  auto* basis = Held(new ZRIncoTerm);
  m_db->Save(basis);

  RoundTripOptions numbers;
  // Rates and surcharges are value, tab, code or formula.
  numbers.use["KOSTEN"] = RtValue::OfText("40.5\tEUR\t40+0.5");
  numbers.use["KFL"] = RtValue::OfText("1.25\t1+0.25");
  numbers.use["ZUSCHLAG"] = RtValue::OfText("12.5");
  numbers.use["WERTFIX"] = RtValue::OfText("7.75\tCHF");
  // The save that writes a changed cost type stamps it.
  numbers.keep.insert("TSTAMP");
  for (ZRPersistent* p : std::vector<ZRPersistent*>{sub, hours}) {
    SCOPED_TRACE(p->GetClassName());
    EXPECT_EQ(RoundTrip(p, p, ReloadById(), numbers), "");
  }
  for (ZRPersistent* p : std::vector<ZRPersistent*>{recipe, currency, basis}) {
    SCOPED_TRACE(p->GetClassName());
    EXPECT_EQ(RoundTrip(p, p, ReloadById()), "");
  }
}

TEST_F(CostMasterData, StructuresListAndFindTheirTypes) {
  auto* costs = Held(new ZRKostenstruktur);
  auto* lohn = new ZRKostenart;
  lohn->SetKey("LOHN");
  auto* mat = new ZRKostenart;
  mat->SetKey("MAT");
  auto* polier = new ZRKostenart;
  polier->SetKey("POLIER");
  costs->AddKostenart(lohn);
  costs->AddKostenart(mat);
  costs->AddKostenart(polier, lohn);
  EXPECT_EQ(costs->GetKostenartAt(1), polier);  // sub types follow their main type
  EXPECT_EQ(costs->GetKostenart("MAT"), mat);
  EXPECT_EQ(costs->GetKostenart("XX"), nullptr);
  EXPECT_EQ(lohn->IsHauptkostenart(), 1);
  EXPECT_EQ(polier->IsHauptkostenart(), 0);
  EXPECT_TRUE(costs->CompareKostenarten(mat, polier));
  EXPECT_FALSE(costs->CompareKostenarten(lohn, mat));
  auto* hourStructure = Held(new ZRStundenstruktur);
  auto* n = new ZRStundenart;
  n->SetKey("N");
  ZRHierBOItem* node = hourStructure->AddStundenart(n);
  hourStructure->AddStundenart(new ZRStundenart, node);
  EXPECT_EQ(hourStructure->GetItemTree()->GetNumChilds(), 1);
  EXPECT_EQ(hourStructure->GetItemTree()->GetChildAt(0)->GetRecord(), n);
  EXPECT_EQ(hourStructure->GetStundenart("N"), n);
}

// A reopened project finds the cost types a structure lists, in its order:
// the structure keeps them as rows. A row naming a cost type whose row is
// gone lists nothing and stays.
TEST_F(CostMasterData, CostTypesComeBackAsMembersOfTheirStructure) {
  const std::string path = m_dir.Path() + "/md.kvp";
  ZRPObjId structureId{};
  {
    auto* costs = Held(new ZRKostenstruktur);
    costs->SetName("KS");
    m_db->GetNewObjectId(costs);
    std::vector<ZRKostenart*> types;
    for (const char* key : {"LOHN", "MAT", "POLIER", "GONE"}) {
      auto* k = new ZRKostenart;
      k->SetKey(key);
      types.push_back(k);
    }
    costs->AddKostenart(types[0]);
    costs->AddKostenart(types[1]);
    costs->AddKostenart(types[2], types[0]);
    costs->AddKostenart(types[3]);
    for (ZRKostenart* k : {types[0], types[1], types[2]}) ASSERT_EQ(m_db->Save(k), 1);
    ASSERT_EQ(m_db->Save(costs), 1);
    structureId = costs->GetObjId();
  }
  auto second = ZRDatabase::Open(path);
  auto* back = dynamic_cast<ZRKostenstruktur*>(second->LoadObject(structureId));
  ASSERT_NE(back, nullptr);
  back->IncrRefCounter();
  ASSERT_EQ(back->GetNumKostenarten(), 3);
  ZRKostenart* lohn = back->GetKostenart("LOHN");
  ASSERT_NE(lohn, nullptr);
  EXPECT_EQ(back->GetKostenartAt(1), back->GetKostenart("POLIER"));
  EXPECT_EQ(back->GetKostenart("POLIER")->GetParentKostenart(), lohn);
  EXPECT_EQ(back->GetKostenart("GONE"), nullptr);
  // A type added after the reopen takes its place; nothing is listed twice.
  auto* nu = new ZRKostenart;
  nu->SetKey("NU");
  back->AddKostenart(nu);
  back->AddKostenart(lohn);
  ASSERT_EQ(second->Save(nu), 1);
  ASSERT_EQ(second->Save(back), 1);
  back->Delete();
  auto third = ZRDatabase::Open(path);
  auto* again = dynamic_cast<ZRKostenstruktur*>(third->LoadObject(structureId));
  ASSERT_NE(again, nullptr);
  std::vector<std::string> keys;
  for (ZRKostenart* k : again->GetKostenarten()) keys.push_back(std::string(k->GetKas()));
  EXPECT_EQ(keys, (std::vector<std::string>{"LOHN", "POLIER", "MAT", "NU"}));
  EXPECT_EQ(third->RefExist("KOSTSTRUKTKA", "STRUKTREF", structureId), 5);  // GONE's row stays
}

// A cost type's stamp is set by the save that writes it, read back after a
// reopen, and kept by a save that writes nothing new; a copy keeps it.
TEST_F(CostMasterData, CostTypeStampFollowsTheStoredChanges) {
  auto* k = Held(new ZRKostenart);
  k->SetKey("LOHN");
  EXPECT_FALSE(k->GetTStamp().IsValid());
  ASSERT_EQ(m_db->Save(k), 1);
  const ZRTimestamp first = k->GetTStamp();
  ASSERT_TRUE(first.IsValid());
  EXPECT_FALSE(first.Format().empty());
  auto* copy = Held(static_cast<ZRKostenart*>(k->Dup()));
  EXPECT_EQ(copy->GetTStamp().GetDbValue(), first.GetDbValue());

  auto second = ZRDatabase::Open(m_dir.Path() + "/md.kvp");
  auto* back = dynamic_cast<ZRKostenart*>(second->LoadObject(k->GetObjId()));
  ASSERT_NE(back, nullptr);
  back->IncrRefCounter();
  // Released before the connection that loaded it closes.
  struct Release {
    ZRPersistent* p;
    ~Release() { p->Delete(); }
  } release{back};
  EXPECT_EQ(back->GetTStamp().GetDbValue(), first.GetDbValue());
  ASSERT_EQ(second->Save(back), 1);
  EXPECT_EQ(back->GetTStamp().GetDbValue(), first.GetDbValue());
  back->SetNotiz("geaendert");
  ASSERT_EQ(second->Save(back), 1);
  EXPECT_GE(back->GetTStamp().GetDbValue(), first.GetDbValue());
}

// A reopened project finds the hour types of an hour structure where they
// were filed, and a recipe's cost-type entries in their order; a row naming
// a type whose row is gone files nothing and stays. A cost type a recipe
// entry uses is not deleted.
TEST_F(CostMasterData, HourTypesAndRecipeEntriesComeBackAfterAReopen) {
  const std::string path = m_dir.Path() + "/md.kvp";
  ZRPObjId hoursId{}, recipeId{};
  {
    auto* hours = Held(new ZRStundenstruktur);
    m_db->GetNewObjectId(hours);
    std::vector<ZRStundenart*> types;
    for (const char* key : {"N", "Z", "GONE", "M"}) {
      types.push_back(new ZRStundenart);
      types.back()->SetKey(key);
    }
    types[0]->SetKennzeichen("K1");
    ZRHierBOItem* n = hours->AddStundenart(types[0]);
    hours->AddStundenart(types[1], n);
    hours->AddStundenart(types[2]);
    hours->AddStundenart(types[3]);
    for (ZRStundenart* h : {types[0], types[1], types[3]}) ASSERT_EQ(m_db->Save(h), 1);
    ASSERT_EQ(m_db->Save(hours), 1);
    hoursId = hours->GetObjId();

    auto* lohn = Held(new ZRKostenart);
    lohn->SetKey("LOHN");
    auto* gone = Held(new ZRKostenart);
    gone->SetKey("GONE");
    auto* recipe = Held(new ZRRezept("R1", "9.01"));
    recipe->AddRezeptKostenart(lohn, ZRNumber(2), ZRNumber(10), "", ZRNumber(1));
    recipe->AddRezeptKostenart(gone, ZRNumber(3));
    recipe->AddRezeptKostenart(nullptr, ZRNumber(1), ZRNumber(5), "CHF");
    ASSERT_EQ(m_db->Save(lohn), 1);
    ASSERT_EQ(m_db->Save(recipe), 1);
    recipeId = recipe->GetObjId();
    // In use by the recipe: refused, naming the entry's table.
    lohn->SetDeleted(1);
    try {
      m_db->Save(lohn);
      ADD_FAILURE() << "a cost type a recipe uses was deleted";
    } catch (const ZRDbException& e) {
      EXPECT_NE(std::string(e.GetMessage()).find("REZEPTKA"), std::string::npos) << e.GetMessage();
    }
    lohn->SetDeleted(0);
  }
  auto second = ZRDatabase::Open(path);
  auto* hours = dynamic_cast<ZRStundenstruktur*>(second->LoadObject(hoursId));
  ASSERT_NE(hours, nullptr);
  hours->IncrRefCounter();
  ZRHierBOItem* root = hours->GetItemTree();
  ASSERT_EQ(root->GetNumChilds(), 2);
  EXPECT_EQ(root->GetChildAt(0)->GetKey(), "N");
  EXPECT_EQ(root->GetChildAt(1)->GetKey(), "M");
  ASSERT_EQ(root->GetChildAt(0)->GetNumChilds(), 1);
  EXPECT_EQ(root->GetChildAt(0)->GetChildAt(0)->GetRecord(), hours->GetStundenart("Z"));
  EXPECT_EQ(hours->GetStundenart("GONE"), nullptr);
  // The mark of an hour type comes back; one never set stays empty.
  EXPECT_EQ(std::string(hours->GetStundenart("N")->GetKennzeichen()), "K1");
  EXPECT_EQ(std::string(hours->GetStundenart("Z")->GetKennzeichen()), "");

  auto* recipe = dynamic_cast<ZRRezept*>(second->LoadObject(recipeId));
  ASSERT_NE(recipe, nullptr);
  recipe->IncrRefCounter();
  const std::vector<ZRRezeptKostenart>& entries = recipe->GetRezeptKostenartenArray();
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_NE(entries[0].GetKostenart(), nullptr);
  EXPECT_EQ(std::string(entries[0].GetKostenart()->GetKas()), "LOHN");
  EXPECT_EQ(entries[0].GetMenge(), ZRNumber(2));
  EXPECT_EQ(entries[0].GetKosten(), ZRNumber(10));
  EXPECT_EQ(entries[0].GetKASMenge(), ZRNumber(1));
  EXPECT_EQ(entries[1].GetKostenart(), nullptr);
  EXPECT_EQ(entries[1].GetKosten(), ZRNumber(5));
  EXPECT_EQ(std::string(entries[1].GetTRW()), "CHF");
  // Saved again, every row stays: also those that list nothing.
  ASSERT_EQ(second->Save(hours), 1);
  ASSERT_EQ(second->Save(recipe), 1);
  EXPECT_EQ(second->RefExist("STDSTRUKTSA", "STRUKTREF", hoursId), 4);
  EXPECT_EQ(second->RefExist("REZEPTKA", "REZREF", recipeId), 3);
  hours->Delete();
  recipe->Delete();
}

}  // namespace

}  // namespace platform_cost_masterdata_test
