#include "lv/ZRLVSample.h"

#include <filesystem>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbException.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"

namespace korvel {

namespace {

struct SampleItem {
  const char* oz;
  const char* text;
  bool group;
  int level;  // 1 below the root
};

constexpr SampleItem kSample[] = {
    {"01", "Erdarbeiten", true, 1},
    {"01.0010", "Oberboden abtragen", false, 2},
    {"01.0020", "Baugrube ausheben", false, 2},
    {"02", "Mauerarbeiten", true, 1},
    {"02.01", "Kellergeschoss", true, 2},
    {"02.01.0010", "Mauerwerk KS 24 cm", false, 3},
    {"02.01.0020", "Mauerwerk KS 17,5 cm", false, 3},
    {"02.0030", "Ringbalken", false, 2},
};

void FormatSubtree(ZRNode* node, int level, std::string& out) {
  for (int i = 0; i < node->GetNumChilds(); ++i) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(node->GetChildAt(i));
    if (!item) continue;
    out.append(static_cast<std::size_t>(2 * level), ' ');
    out += item->GetOrdnungsZahl();
    out += ' ';
    out += item->GetKurzText();
    out += '\n';
    FormatSubtree(item, level + 1, out);
  }
}

}  // namespace

std::string FormatLVTree(ZRLV& lv) {
  std::string out = "LV " + std::string(lv.GetName()) + "\n";
  ZRLVItemTree* tree = lv.GetLVItemTree();
  if (tree && tree->GetRoot()) FormatSubtree(tree->GetRoot(), 1, out);
  return out;
}

ZRPObjId SaveSampleLV(ZRDatabase& db) {
  auto* lv = new ZRLV;
  lv->IncrRefCounter();
  struct Release {
    ZRLV* lv;
    ~Release() { lv->Delete(); }
  } release{lv};
  db.GetNewObjectId(lv);
  lv->InitNewBO();
  lv->SetName("Rohbau");
  ZRLVItemTree* tree = lv->GetLVItemTree();
  std::vector<ZRLVItem*> parents{dynamic_cast<ZRLVItem*>(tree->GetRoot())};
  for (const SampleItem& s : kSample) {
    ZRLVLeistungsItem* item = s.group ? static_cast<ZRLVLeistungsItem*>(new ZRLVGroup)
                                      : static_cast<ZRLVLeistungsItem*>(new ZRLVPosition);
    item->SetOrdnungsZahl(s.oz);
    item->SetKurzText(s.text);
    parents.resize(static_cast<std::size_t>(s.level));
    tree->AddChild(parents.back(), item);
    lv->GetLeistItemAggr().Add(item);
    parents.push_back(item);
  }
  db.Save(lv);
  return lv->GetObjId();
}

std::string WriteSampleProject(const ZRString& path) {
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::path(std::string(path)), ec))
    throw ZRDbException("WriteSampleProject", "the file " + std::string(path) + " exists already");
  ZRPObjId id;
  {
    auto db = ZRDatabase::Open(path, ZRDatabase::ZRDB_CREATE);
    id = SaveSampleLV(*db);
  }
  auto db = ZRDatabase::Open(path);
  auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(id));
  if (!lv) throw ZRDbException("WriteSampleProject", "the saved LV was not found again");
  return FormatLVTree(*lv);
}

}  // namespace korvel
