// Reads arbitrary input as the BDE text file of an order LV (BDEImport), as a
// position line (InterpretePos) and as a cost-estimate line (InterpreteKAS):
// no crash, no raise, bounded time. The import answers 1 with lists of
// positions that each carry an estimate whose lines all have a cost and an
// hour type, or 0 with both lists empty.
//
// The first byte chooses: 0 the whole file, 1 a position line, 2 a
// cost-estimate line; the rest is the text.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVPosition.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct BdeFuzzWorld {
  BdeFuzzWorld() {
    const char* base = std::getenv("TMPDIR");
    std::string name = std::string(base && *base ? base : "/tmp") + "/korvel-bde-fuzz-XXXXXX";
    if (mkdtemp(name.data())) dir = name;
    path = dir + "/lv.bde";
    db = ZRDatabase::Open(ZRString(dir + "/project.kvp"), ZRDatabase::ZRDB_CREATE);
    lv = new ZRLVAuftrag;
    costs = new ZRKostenstruktur;
    hours = new ZRStundenstruktur;
    for (ZRBO* bo : std::vector<ZRBO*>{lv, costs, hours}) {
      db->GetNewObjectId(bo);
      db->GetProject()->AddBO(bo);
    }
    for (const char* key : {"LOHN", "NU", "LOHN"}) {
      auto* k = new ZRKostenart;
      k->SetKey(key);
      costs->AddKostenart(k);
    }
    for (const char* key : {"N", "UE"}) {
      auto* h = new ZRStundenart;
      h->SetKey(key);
      hours->AddStundenart(h);
    }
    Check(lv->GetLVGrunddaten()->SetKostenstruktur(costs) != 0);
    Check(lv->GetLVGrunddaten()->SetStundenstruktur(hours) != 0);
  }
  std::string dir;
  std::unique_ptr<ZRDatabase> db;
  ZRLVAuftrag* lv = nullptr;
  ZRKostenstruktur* costs = nullptr;
  ZRStundenstruktur* hours = nullptr;
  std::string path;
};

void CheckPositions(ZRPtrArray<ZRLVLeistungsItem*>& list) {
  for (int i = 0; i < list.GetSize(); ++i) {
    ZRLVLeistungsItem* pos = list.GetAt(i);
    Check(pos != nullptr);
    ZRLVKostenAnsatzItem* kas = pos->GetRealKostenAnsatzTree();
    Check(kas != nullptr);
    for (int c = 0; c < kas->GetNumChilds(); ++c) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(kas->GetChildItemAt(c));
      Check(line && line->GetKostenArt() && line->GetBAS());
    }
    pos->Delete();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BdeFuzzWorld world;
  if (size == 0) return 0;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;
  try {
    switch (data[0] % 3) {
      case 0: {
        FILE* f = std::fopen(world.path.c_str(), "wb");
        if (!f) return 0;
        std::fwrite(text, 1, length, f);
        std::fclose(f);
        ZRPtrArray<ZRLVLeistungsItem*> fresh, known;
        const int answer = world.lv->BDEImport(ZRString(world.path), &fresh, &known, (length & 1) != 0);
        Check(answer == 0 || answer == 1);
        if (answer == 0) Check(fresh.GetSize() == 0 && known.GetSize() == 0);
        Check(answer == 1 || !world.lv->GetBDEMeldungen().empty());
        CheckPositions(fresh);
        CheckPositions(known);
        break;
      }
      case 1: {
        ZRLVPosition* pos = world.lv->CreatePosition(nullptr);
        const int answer = world.lv->InterpretePos(ZRString(std::string(text, length)), pos, (length & 1) != 0);
        Check(answer == 0 || answer == 1);
        pos->Delete();
        break;
      }
      default: {
        ZRLVPosition* pos = world.lv->CreatePosition(nullptr);
        auto* tmpl = new ZRLVKostenAnsatzItem;
        const int answer = world.lv->InterpreteKAS(ZRString(std::string(text, length)), tmpl, pos);
        Check(answer >= -1 && answer <= 1);
        delete tmpl;
        pos->Delete();
        break;
      }
    }
  } catch (...) {
    Check(false);
  }
  return 0;
}
