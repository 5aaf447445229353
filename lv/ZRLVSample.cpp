#include "lv/ZRLVSample.h"

#include <filesystem>
#include <string>
#include <utility>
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

// Past this depth the indentation stops growing and the line shows its level
// as a number: the text of a deep tree grows with its size, not its square.
constexpr int kMaxIndentLevel = 32;

// Depth first, the children in order, without recursion: a chain of nested
// groups as deep as the file holds prints in one pass.
void FormatSubtree(ZRNode* root, std::string& out) {
  std::vector<std::pair<ZRNode*, int>> stack;
  for (int i = root->GetNumChilds() - 1; i >= 0; --i) stack.emplace_back(root->GetChildAt(i), 1);
  while (!stack.empty()) {
    auto [node, level] = stack.back();
    stack.pop_back();
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(node);
    if (!item) continue;
    if (level <= kMaxIndentLevel) {
      out.append(static_cast<std::size_t>(2 * level), ' ');
    } else {
      out.append(static_cast<std::size_t>(2 * kMaxIndentLevel), ' ');
      out += "[" + std::to_string(level) + "] ";
    }
    out += item->GetOrdnungsZahl();
    out += ' ';
    out += item->GetKurzText();
    out += '\n';
    for (int i = item->GetNumChilds() - 1; i >= 0; --i) stack.emplace_back(item->GetChildAt(i), level + 1);
  }
}

}  // namespace

std::string FormatLVTree(ZRLV& lv) {
  std::string out = "LV " + std::string(lv.GetName()) + "\n";
  ZRLVItemTree* tree = lv.GetLVItemTree();
  if (tree && tree->GetRoot()) FormatSubtree(tree->GetRoot(), out);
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
