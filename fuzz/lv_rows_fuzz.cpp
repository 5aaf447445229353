// Damaged rows of a small valid project: the input is a list of cell changes
// (table, row, column, kind of value, payload) applied to a copy of the
// project; then the LV is loaded with its item tree, saved, loaded again and
// released. Any outcome but a crash, a leak or undefined behaviour is fine:
// a clean load, or a ZRException.
//
// One change: table byte, row byte, column byte, kind byte, length byte,
// payload. Kinds: 0 NULL, 1 integer, 2 real (NaN, infinities and huge values
// among them), 3 text, 4 blob, 5 the id of another row (parent loops and
// self references, a root line naming a foreign position), 6 a long text,
// 7 the row deleted (a deleted cost type), 8 a number text (no number, huge,
// empty currency code).
//
// The LV is an overhead-cost LV, whose load calculates: its estimates carry
// rates in the calculation currency, in a currency without a rate and
// without a code, below a chain of nested groups; its cost types are listed
// by their structure.

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "fuzz/RowDamage.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGemeinkosten.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRMessages.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace fs = std::filesystem;

namespace {

const char* const kTables[] = {"LVLEIST", "LVANSATZ", "LVBO", "ZR_BOLIST", "ZRKOSTENART", "KOSTSTRUKTKA"};

// Nested groups above the priced position: deep enough that a walk that
// follows the chain on the program's stack shows, cheap enough per run.
constexpr int kChainDepth = 300;

struct Template {
  fs::path dir;
  std::string bytes;
  ZRPObjId lvId{};
  std::vector<std::vector<std::string>> columns;  // per table
};

Template* g_template = nullptr;

// The valid project: a root, a group with two positions, the first with an
// estimate (root line, two lines of a cost type, one under the other).
Template* MakeTemplate() {
  auto* t = new Template;
  // In memory when the system offers it: every save syncs the file, and a
  // disk would make each run wait for it.
  std::string pattern = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                        "/korvel_lvrows_fuzz_XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  t->dir = pattern;
  const std::string path = (t->dir / "template.korvel").string();
  {
    auto db = ZRDatabase::Open(ZRString(path), ZRDatabase::ZRDB_CREATE);
    auto* costs = new ZRKostenstruktur;
    costs->IncrRefCounter();
    db->GetNewObjectId(costs);
    costs->SetName("KS");
    auto* cost = new ZRKostenart;
    cost->SetKey("LOHN");
    cost->SetKosten(ZRCurrencyNumber(ZRNumber(40), "EUR"));
    cost->IncrRefCounter();
    costs->AddKostenart(cost);
    auto* sub = new ZRKostenart;
    sub->SetKey("POLIER");
    sub->SetKosten(ZRCurrencyNumber(ZRNumber(50), ""));
    costs->AddKostenart(sub, cost);
    db->Save(cost);
    db->Save(sub);
    db->Save(costs);
    auto* lv = new ZRLVGemeinkosten;
    lv->IncrRefCounter();
    db->GetNewObjectId(lv);
    lv->GetLVGrunddaten()->SetKostenstruktur(costs);
    ZRLVItemTree* tree = lv->GetLVItemTree();
    auto* root = dynamic_cast<ZRLVItem*>(tree->GetRoot());
    auto* group = new ZRLVGroup;
    group->SetOrdnungsZahl("01");
    tree->AddChild(root, group);
    lv->GetLeistItemAggr().Add(group);
    ZRLVPosition* first = nullptr;
    for (const char* oz : {"01.10", "01.20"}) {
      auto* pos = new ZRLVPosition;
      pos->SetOrdnungsZahl(oz);
      pos->SetKurzText("Kurztext");
      tree->AddChild(group, pos);
      lv->GetLeistItemAggr().Add(pos);
      if (!first) first = pos;
    }
    auto* kasRoot = new ZRLVKostenAnsatzRoot;
    first->SetKostenAnsatzTree(kasRoot);
    kasRoot->SetPosition(first);
    auto* main = new ZRLVKostenAnsatzItem;
    main->SetKostenArt(cost, 0);
    kasRoot->AddChild(main);
    main->SetMenge(ZRNumber(2), 0);
    auto* subLine = new ZRLVKostenAnsatzItem;
    subLine->SetKostenArt(sub, 0);
    main->AddChild(subLine);
    subLine->SetMenge(ZRNumber(1.5), 0);
    subLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(12), "XYZ"), 0);  // a currency without a rate
    first->SetMenge(0, ZRNumber(3), 0);
    // The chain, and at its end a position priced at a rate without code.
    ZRLVItem* parent = group;
    for (int i = 0; i < kChainDepth; ++i) {
      auto* g = new ZRLVGroup;
      parent->ZRNode::AddChild(g);
      parent = g;
    }
    auto* deep = new ZRLVPosition;
    deep->SetOrdnungsZahl("99");
    parent->ZRNode::AddChild(deep);
    deep->SetMenge(0, ZRNumber(4), 0);
    auto* deepRoot = new ZRLVKostenAnsatzRoot;
    deep->SetKostenAnsatzTree(deepRoot);
    deepRoot->SetPosition(deep);
    auto* deepLine = new ZRLVKostenAnsatzItem;
    deepLine->SetKostenArt(cost, 0);
    deepRoot->AddChild(deepLine);
    deepLine->SetMenge(ZRNumber(1), 0);
    deepLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(7), ""), 0);
    db->Save(lv);
    t->lvId = lv->GetObjId();
    lv->Delete();
    cost->Delete();
    costs->Delete();
  }
  t->columns =
      korvel::fuzz::TemplateColumns(path, std::vector<const char*>(std::begin(kTables), std::end(kTables)));
  t->bytes = korvel::fuzz::ReadFileBytes(path);
  return t;
}

void Cleanup() {
  if (g_template) fs::remove_all(g_template->dir);
}

// Applies the changes the input describes; stops at the first incomplete one.
void Damage(sqlite3* db, const uint8_t* data, size_t size) {
  korvel::fuzz::DamageRows(db, data, size, std::vector<const char*>(std::begin(kTables), std::end(kTables)),
                           g_template->columns, 16, [](const uint8_t* payload, size_t length, const std::string&) {
                             // Ids of items or of lines.
                             return std::string((length > 0 && payload[0] % 2) ? "LVANSATZ" : "LVLEIST");
                           });
}

// Loads the LV with its tree; saves it when asked. Faults of the file are
// ZRExceptions and fine.
void LoadLV(const std::string& path, bool save) {
  try {
    auto db = ZRDatabase::Open(ZRString(path));
    auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(g_template->lvId));
    if (!lv) return;
    lv->IncrRefCounter();
    struct Release {
      ZRLV* lv;
      ~Release() { lv->Delete(); }
    } release{lv};
    lv->GetLVItemTree();
    // The structure lists its cost types from their rows.
    if (auto* costs = lv->GetKostenstruktur() ? dynamic_cast<ZRKostenstruktur*>(lv->GetKostenstruktur()) : nullptr)
      costs->GetKostenart("LOHN");
    if (save) db->Save(lv);
  } catch (const ZRException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return korvel::host::IDOK; });
  SetMessageSink([](const ZRUserMessage&) { return korvel::host::IDOK; });
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(1.25));
  g_template = MakeTemplate();
  std::atexit(Cleanup);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = (g_template->dir / ("run-" + std::to_string(::getpid()) + ".korvel")).string();
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
  {
    std::ofstream out(path, std::ios::binary);
    out.write(g_template->bytes.data(), static_cast<std::streamsize>(g_template->bytes.size()));
  }
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) Damage(raw, data, size);
  sqlite3_close(raw);
  LoadLV(path, true);
  LoadLV(path, false);
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
  return 0;
}
