// The host's LV report (groups, positions with OZ, short text, unit,
// quantity, unit and total price, their cost-estimate lines, their costs per
// main cost type, the groups of three breakdown structures they are in, and
// sub-rows) over an offer LV of 20,000 positions in 400 groups with 10
// cost-estimate lines each, every position in one group of each of three
// GLDs, calculated once: the report through the LV's data interface
// and the engine stand-in, made fresh each run as the host does, next to a
// plain loop over the item tree in the same run that calls the same getters
// and formats the same texts in the same order, the GLD leaves of each
// position read through one map per GLD built once per run.
//
// Counters: ms per report and per plain loop, and their ratio (goal within 3x),
// and the report's ms per 1,000 positions at a quarter of the size and at the
// full size (goal: about the same, the time linear in the rows).
// Each run checks that both give the same texts.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unordered_map>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRRefObjectDescription.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "support/ZRTreeIterator.h"
#include "tools/ReportEngine.h"

namespace {

constexpr int kReportGroups = 400;
constexpr int kReportPositionsPerGroup = 50;
constexpr int kReportLines = 10;
constexpr int kReportCostTypes = 6;
constexpr int kReportGlds = 3;
constexpr int kReportGldGroups = 20;

using ReportClock = std::chrono::steady_clock;

class ReportBenchLv : public ZRLV {
 public:
  int IsAngebotLV() override { return 1; }
  void CreateLVCalculations() override { SetLVCalculations(&m_calc); }

 private:
  ZRAngebotLVCalculations m_calc;
};

// One LV per number of groups, made on first use and kept to the end of the
// process (the report runs read it, nothing changes it).
ReportBenchLv& TheReportBenchLv(int groups) {
  static std::map<int, ReportBenchLv*> made;
  ReportBenchLv*& lv = made[groups];
  if (lv) return *lv;
  lv = [groups] {
    korvel::host::SetResourceString(18110, "Berechnung");
    korvel::host::SetResourceString(13972, "Faktor");
    korvel::host::SetResourceString(13973, "Leistung");
    korvel::host::SetResourceString(13974, "Kostenart");
    // The texts the report loads: no message for a missing one.
    for (unsigned id : {4657u, 4669u, 4670u, 4671u, 4727u, 2826u, 2830u, 2829u, 2827u, 5380u, 5381u, 2856u, 2808u,
                        4859u, 5317u, 2857u, 9023u, 9083u, 9150u, 9024u, 9764u, 9026u, 21618u, 21619u, 21620u, 10441u, 18508u, 21350u, 16827u, 16828u, 16829u,
                        5335u, 23375u, 8997u, 7903u, 7120u, 16946u})
      korvel::host::SetResourceString(id, "x");
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    // The cost structure is a business object of a project: the sorted cost
    // lines follow it. The project file goes at once (the connection stays).
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("korvel-lv-report-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    static std::unique_ptr<ZRDatabase> db = ZRDatabase::Open((dir / "project.kvp").string(), ZRDatabase::ZRDB_CREATE);
    std::filesystem::remove_all(dir);
    auto adopt = [](ZRBO* bo) {
      db->GetNewObjectId(bo);
      db->GetProject()->AddBO(bo);
    };
    auto* b = new ReportBenchLv;
    auto* costs = new ZRKostenstruktur;
    costs->SetName("KS");
    adopt(costs);
    adopt(b);
    std::vector<ZRKostenart*> types;
    for (int k = 0; k < kReportCostTypes; ++k) {
      auto* t = new ZRKostenart;
      t->SetKey(ZRString("K") + ZRString(std::to_string(k)));
      costs->AddKostenart(t);
      types.push_back(t);
    }
    b->GetLVGrunddaten()->SetKostenstruktur(costs);
    auto* tree = new ZRLVItemTree(b);
    auto* root = new ZRLVRoot;
    root->SetLv(b);
    tree->SetRoot(root);
    b->SetLVItemTree(tree);
    for (int g = 0; g < groups; ++g) {
      auto* group = new ZRLVGroup;
      tree->AddChild(root, group);
      group->SetOrdnungsZahl(ZRString(std::to_string(100 + g)));
      group->SetKurzText(ZRString("Gruppe ") + ZRString(std::to_string(g)));
      for (int p = 0; p < kReportPositionsPerGroup; ++p) {
        auto* pos = new ZRLVPosition;
        tree->AddChild(group, pos);
        pos->SetOrdnungsZahl(ZRString(std::to_string(100 + g) + "." + std::to_string(1000 + p)));
        pos->SetKurzText(ZRString("Position ") + ZRString(std::to_string(p)));
        pos->SetMenge(0, ZRNumber(1 + (p % 7)), 0);
        auto* kas = new ZRLVKostenAnsatzRoot;
        pos->SetKostenAnsatzTree(kas);
        kas->SetPosition(pos);
        for (int l = 0; l < kReportLines; ++l) {
          auto* line = new ZRLVKostenAnsatzItem;
          line->SetKostenArt(types[l % kReportCostTypes], 0);
          kas->AddChild(line);
          line->SetMenge(ZRNumber(1 + l), 0);
          line->SetAnsatz(ZRCurrencyNumber(ZRNumber(10 + l % kReportCostTypes), "EUR"), 0);
        }
      }
    }
    // Three GLDs; each position in one group of each.
    for (int s = 0; s < kReportGlds; ++s) {
      auto* gld = new ZRGLD;
      gld->SetName(ZRString("GLD ") + ZRString(std::to_string(s)));
      b->GetGLDAggr().Add(gld);
      gld->SetLV(b);
      std::vector<ZRGLDGroupItem*> groups;
      for (int g = 0; g < kReportGldGroups; ++g) {
        groups.push_back(gld->AddGroup(nullptr, ZRString(std::to_string(s) + "-" + std::to_string(g))));
        groups.back()->SetKurzText(ZRString("Teil ") + ZRString(std::to_string(g)));
      }
      ZRGLDTree* gldTree = gld->GetTree();
      gldTree->InitializeRSLVItemGldPosItemArray(nullptr);
      int n = 0;
      for (int g = 0; g < root->GetNumChilds(); ++g) {
        ZRLVItem* group = root->GetChildItemAt(g);
        for (int p = 0; p < group->GetNumChilds(); ++p)
          gldTree->ConnectLVItemWithGSGroup(group->GetChildItemAt(p), groups[std::size_t(n++ % kReportGldGroups)]);
      }
    }
    b->MustRecalc(b, 5129, nullptr);
    return b;
  }();
  return *lv;
}

void CollectTexts(const korvel::report::ReportRecord& record, std::vector<std::string>& out) {
  for (const auto& field : record.fields) out.push_back(field.second);
  for (const auto& list : record.lists)
    for (const auto& row : list.rows) CollectTexts(row, out);
}

ZRString PlainNumber(const ZRFormulaNumber& value, const ZRString& picture) {
  if (value.IsEmpty()) return value.HasFormula() ? ZRString("&&&") : ZRString();
  return picture.IsEmpty() ? value.GetText(-1, 2) : value.FormatPicture(picture);
}

// The same texts in the same order, by a loop over the tree.
void PlainLoop(ZRLV& lv, std::vector<std::string>& out) {
  const ZRString money("#.##0,00");
  const ZRString share("#.##0,000");
  const unsigned char qt = lv.GetMengenTyp();
  ZRLVLeistungsItem* root = lv.GetLVItemTree()->GetRootItem();
  // The main cost types, and per GLD one map from position to its leaves.
  auto* structure = dynamic_cast<ZRKostenstruktur*>(lv.GetKostenstruktur());
  std::vector<ZRKostenart*> mains;
  for (int i = 0; ZRKostenart* k = structure->GetHauptkostenartenAt(i); ++i) mains.push_back(k);
  ZRPtrArray<ZRGLD*> glds;
  lv.GetGLDSYSArray(glds);
  struct Leaves {
    ZRGLD* gld;
    ZRGLDTree* tree;
    std::unordered_map<const ZRLVItem*, std::vector<ZRGLDPosItem*>> of;
  };
  std::vector<Leaves> systems;
  for (ZRGLD* gld : glds) {
    Leaves leaves{gld, gld->GetTree(), {}};
    std::vector<ZRNode*> stack{leaves.tree->GetRoot()};
    while (!stack.empty()) {
      ZRNode* node = stack.back();
      stack.pop_back();
      for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->ZRNode::GetChildAt(i));
      auto* leaf = dynamic_cast<ZRGLDPosItem*>(node);
      if (leaf && leaf->IsLVItemReferenced() && leaf->GetBOItem()) leaves.of[leaf->GetBOItem()].push_back(leaf);
    }
    systems.push_back(std::move(leaves));
  }
  // The header: name, kind (an offer LV), calculation currency, total price
  // times the factor, total costs.
  out.push_back(std::string(lv.GetName()));
  out.push_back("1");
  out.push_back(std::string(theCurrencyConversionManager.GetBOKeyKAW()));
  ZRNumber total(root->GetGesamtPreis(1, qt));
  const ZRNumber factor = lv.GetLVGrunddaten()->GetFaktor();
  if (!factor.IsEmpty() && !total.IsEmpty()) total = ZRNumber(total.ToDouble() * factor.ToDouble());
  out.push_back(std::string(PlainNumber(ZRFormulaNumber(total), money)));
  out.push_back(std::string(PlainNumber(ZRFormulaNumber(ZRNumber(root->GetEKTGesamtSum(1, qt))), money)));
  for (int g = 0; g < root->GetNumChilds(); ++g) {
    auto* group = dynamic_cast<ZRLVLeistungsItem*>(root->GetChildItemAt(g));
    out.push_back(std::string(group->GetOrdnungsZahl()));
    out.push_back("{\\KT}" + std::string(group->GetKurzText()));
    for (int p = 0; p < group->GetNumChilds(); ++p) {
      auto* pos = dynamic_cast<ZRLVPosition*>(group->GetChildItemAt(p));
      out.push_back(std::string(pos->GetOrdnungsZahl()));
      const ZRString shortText = pos->GetKurzText();
      out.push_back(shortText.IsEmpty() ? std::string() : "{\\KT}" + std::string(shortText));
      ZRUnit* unit = pos->GetEinheit();
      out.push_back(unit ? std::string(unit->GetUnit()) : std::string());
      out.push_back(std::string(PlainNumber(pos->GetMenge(0), ZRString())));
      ZRNumber ep = pos->GetEinheitsPreis(1, qt);
      if (ep.IsEmpty()) ep = pos->GetEinheitsPreisFixedKAW().GetValue();
      out.push_back(std::string(PlainNumber(ZRFormulaNumber(ep), money)));
      out.push_back(std::string(PlainNumber(ZRFormulaNumber(ZRNumber(pos->GetGesamtPreis(1, qt))), money)));
      ZRLVKostenAnsatzItem* sorted = pos->GetSortedKostenAnsatzTree(1, qt);
      if (sorted) {
        ZRTreePreOrderIterator walk(static_cast<ZRNode*>(sorted));
        for (walk.Next(); !walk.IsDone(); walk.Next()) {
          auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(walk.Current()));
          out.push_back(std::string(line->GetKAS()));
          out.push_back(std::string(line->GetBezeichnung()));
          out.push_back(std::string(PlainNumber(ZRFormulaNumber(ZRNumber(line->GetWert())), money)));
        }
        pos->DeleteKostenansatzTree(sorted);
      }
      const ZRLVKostenTable* costs = pos->GetKosten(1, qt);
      for (ZRKostenart* k : mains) {
        out.push_back(std::string(k->GetKurzBez()));
        const ZRExtendedNumber* v = costs ? costs->FindValue(ZRLVKostenartKey(k, nullptr, ZRString())) : nullptr;
        out.push_back(v && !v->IsEmpty() ? std::string(v->GetTextWithFormat(money)) : std::string());
      }
      for (Leaves& system : systems) {
        auto found = system.of.find(pos);
        if (found == system.of.end()) continue;
        out.push_back(std::string(system.gld->GetName()));
        for (ZRGLDPosItem* leaf : found->second) {
          ZRGLDGroupItem* group = system.tree->GroupOfLeaf(leaf);
          out.push_back(std::string(group->GetKeyValue()));
          out.push_back(std::string(group->GetKurzText()));
          const ZRNumber quantity(pos->GetMenge(qt));
          out.push_back(std::string(ZRFormulaNumber(ZRNumber(leaf->GetAnteil().ToDouble() / 100.0 * quantity.ToDouble()))
                                        .FormatPicture(share)));
        }
      }
    }
  }
}

// The layout the benchmark reads the LV report source through: a header of
// the LV's own fields, then every band of the source (groups, positions with
// their cost-estimate lines, costs per cost type, breakdown-structure leaves
// and sub-rows), so the whole source is walked.
namespace bench_layout {

using Item = ZRRefObjectDescriptionItem;

constexpr unsigned kRowFields[] = {2826, 2830, 2829, 2827, 5380, 5381};
constexpr unsigned kLineFields[] = {2856, 2808, 4859};
constexpr unsigned kHeaderFields[] = {5335, 23375, 8997, 7903, 7120};

Item* List(unsigned id, unsigned parent, const unsigned* fields, std::size_t count) {
  auto* list = new Item(id, parent, Item::eList);
  for (std::size_t i = 0; i < count; ++i) list->AddChild(new Item(fields[i], id, Item::eValue));
  return list;
}

std::unique_ptr<ZRRefObjectDescriptionItem> NewLVReportLayout() {
  auto root = std::make_unique<Item>(4657, 0, Item::eRoot);
  for (unsigned id : kHeaderFields) root->AddChild(new Item(id, 4657, Item::eValue));
  const unsigned groupFields[] = {2826, 2830};
  Item* groups = List(4669, 0, groupFields, std::size(groupFields));
  Item* positions = List(4670, 4669, kRowFields, std::size(kRowFields));
  positions->AddChild(List(4727, 4670, kLineFields, std::size(kLineFields)));
  const unsigned costFields[] = {2857, 4859};
  positions->AddChild(List(5317, 4670, costFields, std::size(costFields)));
  const unsigned systemFields[] = {9150};
  const unsigned leafFields[] = {9024, 9764, 9026};
  Item* systems = List(9023, 4670, systemFields, std::size(systemFields));
  systems->AddChild(List(9083, 9023, leafFields, std::size(leafFields)));
  positions->AddChild(systems);
  positions->AddChild(List(4671, 4670, kRowFields, std::size(kRowFields)));
  groups->AddChild(positions);
  root->AddChild(groups);
  return root;
}

korvel::report::EngineOptions LVReportOptions() {
  korvel::report::EngineOptions options;
  for (unsigned money : {5380u, 5381u, 4859u, 7903u, 7120u}) options.pictures[money] = "#.##0,00";
  options.pictures[9026] = "#.##0,000";
  return options;
}

}  // namespace bench_layout

void BM_LVReport(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  ReportBenchLv& lv = TheReportBenchLv(groups);
  const auto layout = bench_layout::NewLVReportLayout();
  const korvel::report::EngineOptions options = bench_layout::LVReportOptions();
  double report = 0, plain = 0;
  int runs = 0;
  for (auto _ : state) {
    std::vector<std::string> fromReport, fromLoop;
    fromReport.reserve(400000);
    fromLoop.reserve(400000);
    const auto t0 = ReportClock::now();
    {
      ZRLVInterface source(&lv);
      const korvel::report::ReportRun run = korvel::report::RunReport(source, options, layout.get());
      CollectTexts(run.top, fromReport);
    }
    const auto t1 = ReportClock::now();
    PlainLoop(lv, fromLoop);
    const auto t2 = ReportClock::now();
    report += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
    ++runs;
    if (fromReport != fromLoop) {
      std::size_t at = 0;
      while (at < fromReport.size() && at < fromLoop.size() && fromReport[at] == fromLoop[at]) ++at;
      const std::string where = at < fromReport.size() && at < fromLoop.size()
                                    ? " at text " + std::to_string(at) + ": '" + fromReport[at] + "' / '" + fromLoop[at] + "'"
                                    : " in length";
      state.SkipWithError(("the report's texts differ from the plain loop's" + where).c_str());
      break;
    }
    if (fromLoop.size() < std::size_t(groups) * kReportPositionsPerGroup * (kReportLines + kReportGlds)) {
      state.SkipWithError("the loop read too few texts");
      break;
    }
  }
  state.counters["report_ms"] = 1e3 * report / runs;
  state.counters["plain_ms"] = 1e3 * plain / runs;
  state.counters["ratio"] = plain > 0 ? report / plain : 0;
  // Per 1,000 positions: the same at every size when the time is linear in the rows.
  state.counters["report_ms_per_1000_positions"] =
      1e3 * report / runs / (double(groups) * kReportPositionsPerGroup / 1000.0);
}
// 5,000 and 20,000 positions.
BENCHMARK(BM_LVReport)->Arg(kReportGroups / 4)->Arg(kReportGroups)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
