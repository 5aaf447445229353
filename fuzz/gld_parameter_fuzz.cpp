// Reads arbitrary bytes as the evaluation parameter of a GLD and as the
// parameter texts of the report's elements: the GLD evaluation is built and
// its rows freed, the GLD evaluation report is walked through the report
// engine with the texts as the parameters and pictures of its elements, and
// the texts are read as numbers. No crash, no raise, bounded time. The
// evaluation builds at most a row and a sum row per group and its five
// closing rows; the report's list has no more rows than the evaluation.
//
// The input up to its first '|' is the evaluation parameter; what follows is
// split at ',' into parameter texts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "evaluation/ZRLVGLDAuswExclusion.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZRRefObjectDescription.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "reports/ZRLVGLDAuswRptIntface.h"
#include "tools/ReportEngine.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// An LV of six positions under a GLD "A", "B" > "B1" and "C", active.
struct GldFuzzWorld {
  GldFuzzWorld() {
    lv = new ZRLV;
    lv->IncrRefCounter();
    ZRLVItemTree* tree = lv->GetLVItemTree();
    auto* root = dynamic_cast<ZRLVItem*>(tree->GetRoot());
    auto* group = new ZRLVGroup;
    group->SetOrdnungsZahl("01");
    tree->AddChild(root, group);
    gld = new ZRGLD;
    gld->SetName("Abschnitte");
    lv->GetGLDAggr().Add(gld);
    gld->SetLV(lv);
    ZRGLDGroupItem* a = gld->AddGroup(nullptr, "A");
    ZRGLDGroupItem* b = gld->AddGroup(nullptr, "B");
    ZRGLDGroupItem* b1 = gld->AddGroup(b, "B1");
    gld->AddGroup(nullptr, "C");
    gld->GetTree()->UpdateKeyDictionary();
    ZRGLDGroupItem* targets[] = {a, b1, b, a, b1, b1};
    for (int i = 0; i < 6; ++i) {
      auto* pos = new ZRLVPosition;
      pos->SetOrdnungsZahl("01." + std::to_string(i + 1));
      pos->SetVAMenge(ZRFormulaNumber(ZRNumber(i + 1)), 1);
      tree->AddChild(group, pos);
      gld->GetTree()->ConnectLVItemWithGSGroup(pos, targets[i]);
    }
    lv->SetActiveGLD(gld, 1);
  }
  ZRLV* lv = nullptr;
  ZRGLD* gld = nullptr;
  static constexpr int kGroups = 4;
};

GldFuzzWorld& World() {
  static GldFuzzWorld* world = new GldFuzzWorld;
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  GldFuzzWorld& w = World();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t bar = input.find('|');
  const std::string parameter = input.substr(0, bar);
  std::vector<std::string> texts;
  if (bar != std::string::npos) {
    std::string rest = input.substr(bar + 1);
    std::size_t start = 0;
    for (std::size_t comma; (comma = rest.find(',', start)) != std::string::npos; start = comma + 1)
      texts.push_back(rest.substr(start, comma - start));
    texts.push_back(rest.substr(start));
  }
  w.gld->SetAuswertungParm(ZRString(parameter));

  std::size_t rows = 0;
  {
    ZRLVGLDAuswExclusion evaluation(w.lv, w.gld);
    evaluation.CreateAuswertungsItemArray();
    ZRPtrArray<ZRModelObject*>* built = evaluation.GetAuswertungsItemArray();
    rows = static_cast<std::size_t>(built->GetSize());
    for (ZRModelObject* row : *built) delete row;
  }
  Check(rows <= 2 * GldFuzzWorld::kGroups + 5);

  korvel::report::EngineOptions options;
  options.maxRowsPerList = 1000;
  for (unsigned id : {ZRLVGLDAuswRptIntface::kInterfaceId, ZRLVGLDAuswRptIntface::kRowList}) {
    if (!texts.empty()) options.parameters[id].push_back(texts);
    options.pictures[id] = texts.empty() ? std::string() : texts.back();
  }
  {
    ZRLVGLDAuswRptIntface source(w.lv);
    const korvel::report::ReportRun run = korvel::report::RunReport(source, options);
    for (const korvel::report::ReportList& list : run.top.lists) Check(list.rows.size() <= rows);
    // The element cursor takes any parameter texts.
    ZRParameterWithRTTI given;
    for (const std::string& t : texts) given.AddValue(t);
    ZRPtrArray<ZRParameterWithRTTI*> parameters;
    parameters.Add(&given);
    source.GotoChild(ZRLVGLDAuswRptIntface::kRowList, &parameters);
    int steps = 0;
    for (source.Reset(); !source.IsDone() && steps < 1000; source.Next(), ++steps) {
      ZRString text;
      source.GetValue(text, given.GetValues().empty() ? ZRString() : given.GetValues().front());
    }
    Check(static_cast<std::size_t>(steps) <= rows);
    for (int i = 0; i < 3; ++i) ZRParameterWithRTTI::GetLongParameter(&parameters, i, -1);
  }
  return 0;
}
