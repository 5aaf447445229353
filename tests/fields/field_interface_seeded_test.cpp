// A seeded run of the field-interface fuzz generator on a stored LV: no
// exception leaves the interface, the dictionaries keep their sizes, every
// cost line stays in its position's tree, OZs stay unique under a structure
// that demands it, and the LV saves and reloads over a new connection to
// what was saved.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "common/CostFixture.h"
#include "common/StructuralFixture.h"
#include "costestimate/ZRLVKasViewItem.h"
#include "fuzz/field_interface_gen.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVOZArray.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRStructure.h"

namespace korvel::test::fields_field_interface_seeded_test {
namespace {

// Collects the nodes below start in tree order, parent before children, with an explicit stack
// instead of recursion. Children are pushed from last to first so that the first is popped first:
// for A and B, B is pushed, then A, and A comes out next. Null entries are skipped, so a null
// start gives an empty list.
void Walk(ZRNode* start, std::vector<ZRNode*>& out) {
  std::vector<ZRNode*> stack{start};
  while (!stack.empty()) {
    ZRNode* n = stack.back();
    stack.pop_back();
    if (!n) continue;
    out.push_back(n);
    for (int i = n->GetNumChilds() - 1; i >= 0; --i) stack.push_back(n->GetChildAt(i));
  }
}

// An empty number becomes "-" so that it differs from a stored zero, which prints as "0.000000".
// std::to_string writes six decimals, so smaller differences do not show in a comparison.
std::string Num(const ZRNumber& n) { return n.IsEmpty() ? "-" : std::to_string(n.ToDouble()); }

// What the file must give back: every service item in tree order with its
// stored values and its cost lines.
std::vector<std::string> Snapshot(ZRLV* lv) {
  // Builds one string per service item and leaves other node kinds out. The strings hold keys and
  // values but no addresses, so snapshots of two separately loaded copies can be compared
  // directly.
  std::vector<std::string> out;
  std::vector<ZRNode*> nodes;
  Walk(lv->GetLVItemTree()->GetRoot(), nodes);
  for (ZRNode* n : nodes) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(n);
    if (!item) continue;
    std::ostringstream s;
    s << item->GetClassName() << "|" << item->GetOrdnungsZahl() << "|" << item->GetKurzText() << "|"
      << Num(item->GetLVMenge()) << "|" << Num(item->GetVAMenge()) << "|"
      << (item->GetEinheit() ? item->GetEinheit()->GetKey() : "") << "|" << item->GetFreeString() << "|"
      << Num(item->GetFreeNumber()) << "|" << item->GetBemerkung() << "|" << item->GetLieferantenNr();
    std::vector<ZRNode*> lines;
    if (item->GetRealKostenAnsatzTree()) Walk(item->GetRealKostenAnsatzTree(), lines);
    for (ZRNode* l : lines) {
      // The cast result is used without a check: each node in a cost tree must be a cost line. The
      // test asserts this for the LV before it takes the first snapshot.
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(l);
      s << " [" << (line->GetKostenArt() ? line->GetKostenArt()->GetKey() : "") << " " << Num(line->GetMenge())
        << " " << Num(line->GetAnsatz().GetValue()) << line->GetAnsatz().GetCurrency() << " "
        << line->GetBemerkung() << "]";
    }
    out.push_back(s.str());
  }
  return out;
}

class FieldInterfaceSeeded : public CostFixture {
 protected:
  // The message box hook answers IDOK at once, so a refusal that asks the user cannot stop the
  // run. The resource strings hold a tab, which gives the header texts two parts.
  FieldInterfaceSeeded() {
    for (unsigned id : {4140u, 4142u, 4143u, 4795u, 4797u, 4800u, 4801u, 16973u, 17221u})
      host::SetResourceString(id, "Teil\tRest");
    m_previousHook = host::SetMessageBoxHook([](const host::MessageBoxRequest&) { return host::IDOK; });
  }
  // Puts back the hook that was installed before, so that later tests do not get this fixture's
  // answers.
  ~FieldInterfaceSeeded() override { host::SetMessageBoxHook(m_previousHook); }
  host::MessageBoxHook m_previousHook;
};

TEST_F(FieldInterfaceSeeded, GridWritesKeepTheLVWhole) {
  ScriptedAnswers answers(host::IDOK);
  // Has to be on before the generated writes start, since the uniqueness check at the end relies
  // on duplicates being refused during the run.
  m_lv->GetOZStruktPtr()->SetUniqueOZ(true);
  m_pos2->SetOrgLeistItem(m_pos);
  ZRLVKostenAnsatzItem* leaf = LineOn(m_pos2, m_mat, 3);
  // The views own the row objects, while world.rows holds plain pointers to them. They are
  // declared before world and so outlive it.
  std::vector<std::unique_ptr<ZRLVKasViewItem>> views;
  views.push_back(std::make_unique<ZRLVKasViewItem>(m_lv, nullptr, leaf, m_mat, m_pos2, 0));
  views.push_back(std::make_unique<ZRLVKasViewItem>(m_lv, nullptr, m_lohnLine, m_lohn, m_pos, 0));
  views.push_back(std::make_unique<ZRLVKasViewItem>(m_lv, nullptr, m_polierLine, m_polier, m_pos, 2));
  views.push_back(std::make_unique<ZRLVKasViewItem>(m_lv, nullptr, nullptr, m_mat, m_group, 1));

  fuzzgen::World world;
  world.fields = m_lv->GetLVInterface();
  // Null and a unit stand among the rows on purpose: the interface must also cope with rows that
  // are no items.
  world.rows = {m_root, m_group, m_pos, m_pos2, m_ipos, m_records.front(), nullptr, m_m2};
  for (auto& v : views) world.rows.push_back(v.get());
  world.objects = {nullptr, m_m2, m_chf, m_fob, m_mat, m_records.front()};
  const std::vector<int> sizes = fuzzgen::DictionarySizes();

  // Fixed seeds make a failure repeatable, and the message names the seed and the operation. The
  // LV is not reset between seeds, so later rounds work on what earlier ones left behind.
  for (unsigned seed : {7u, 1234u, 99991u}) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(6000);
    // Keeps the low eight bits of each generator value. The standard fixes the output of mt19937,
    // so the byte sequence is the same on every platform.
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    fuzzgen::Reader in(bytes.data(), bytes.size());
    for (int op = 0; op < 400 && !in.Done(); ++op) ASSERT_TRUE(fuzzgen::Apply(world, in)) << seed << " " << op;
  }
  EXPECT_EQ(fuzzgen::DictionarySizes(), sizes);

  // Every line stands in the tree of its position.
  std::vector<ZRNode*> nodes;
  Walk(m_lv->GetLVItemTree()->GetRoot(), nodes);
  for (ZRNode* n : nodes) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(n);
    if (!item || !item->GetRealKostenAnsatzTree()) continue;
    std::vector<ZRNode*> lines;
    Walk(item->GetRealKostenAnsatzTree(), lines);
    for (ZRNode* l : lines) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(l);
      ASSERT_NE(line, nullptr);
      // Checks the link from the line back to its item, which could go stale when a write moves or
      // rebuilds lines.
      EXPECT_EQ(line->GetPosition(), item);
    }
  }
  // OZs stay unique.
  ZRLVOZArray ozs;
  ozs.LoadItems(dynamic_cast<ZRLVLeistungsItem*>(m_lv->GetLVItemTree()->GetRoot()), 0, 1, 1, 0, 1);
  EXPECT_EQ(ozs.IsUnique(nullptr), 1);

  // The file gives back what was saved.
  m_pos2->SetOrgLeistItem(nullptr);
  const std::vector<std::string> saved = Snapshot(m_lv);
  // Guards the comparison below: two empty snapshots would be equal and prove nothing.
  ASSERT_GT(saved.size(), 4u);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* back = dynamic_cast<LvKindDouble*>(second->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(back, nullptr);
  // Has to be set before Snapshot asks the reloaded LV for its item tree.
  back->realLoad = true;
  EXPECT_EQ(Snapshot(back), saved);
  second.reset();
  m_lv->GetOZStruktPtr()->SetUniqueOZ(false);
}

}  // namespace
}  // namespace korvel::test::fields_field_interface_seeded_test
