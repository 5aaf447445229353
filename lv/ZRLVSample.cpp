#include "lv/ZRLVSample.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbException.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextPosition.h"

namespace korvel {

namespace {

enum class Kind { Group, Position, Text, Intern };

struct SampleItem {
  Kind kind;
  const char* oz;
  const char* text;
  int level;  // 1 below the root
  double quantity;
  const char* unit;
};

constexpr SampleItem kSample[] = {
    {Kind::Group, "01", "Erdarbeiten", 1, 0, ""},
    {Kind::Text, "", "Boden der Klasse 3 bis 5", 2, 0, ""},
    {Kind::Position, "01.0010", "Oberboden abtragen", 2, 350, "m2"},
    {Kind::Position, "01.0020", "Baugrube ausheben", 2, 480, "m3"},
    {Kind::Intern, "01.0020.1", "Aushub laden", 3, 1, "m3"},
    {Kind::Intern, "01.0020.2", "Abfuhr zur Deponie", 3, 0.6, "m3"},
    {Kind::Group, "02", "Mauerarbeiten", 1, 0, ""},
    {Kind::Group, "02.01", "Kellergeschoss", 2, 0, ""},
    {Kind::Position, "02.01.0010", "Mauerwerk KS 24 cm", 3, 120, "m2"},
    {Kind::Intern, "02.01.0010.1", "Kalksandstein 24 cm", 4, 1.05, "m2"},
    {Kind::Intern, "02.01.0010.2", "Dünnbettmörtel", 4, 12, "kg"},
    {Kind::Position, "02.01.0020", "Mauerwerk KS 17,5 cm", 3, 85.5, "m2"},
    {Kind::Position, "02.0030", "Ringbalken", 2, 42, "m"},
    {Kind::Text, "", "Ausführung nach DIN 1053", 2, 0, ""},
};

std::string QuantityText(const ZRNumber& q) { return q.IsEmpty() ? std::string() : std::string(q.Output(-1)); }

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
    // Text positions carry no number: their text stands where the number would.
    const ZRString oz = item->GetOrdnungsZahl();
    if (!oz.empty()) {
      out += oz;
      out += ' ';
    }
    out += item->GetKurzText();
    if (item->IsLVItemPosItem()) {
      const ZRNumber q = item->IsLVItemInternPosition() ? item->GetGesamtLVMenge() : ZRNumber(item->GetLVMenge());
      ZRUnit* unit = item->GetEinheit();
      if (!q.IsEmpty() || unit) out += " | " + QuantityText(q);
      if (unit) out += ' ' + std::string(unit->GetUnit());
    }
    out += '\n';
    for (int i = item->GetNumChilds() - 1; i >= 0; --i) stack.emplace_back(item->GetChildAt(i), level + 1);
  }
}

ZRLVLeistungsItem* NewItem(Kind kind) {
  switch (kind) {
    case Kind::Group: return new ZRLVGroup;
    case Kind::Position: return new ZRLVPosition;
    case Kind::Text: return new ZRLVTextPosition;
    case Kind::Intern: return new ZRLVInternPosition;
  }
  return nullptr;
}

}  // namespace

std::string FormatLVTree(ZRLV& lv) {
  std::string out = "LV " + std::string(lv.GetName()) + "\n";
  ZRLVItemTree* tree = lv.GetLVItemTree();
  if (tree && tree->GetRoot()) FormatSubtree(tree->GetRoot(), out);
  return out;
}

ZRPObjId SaveSampleLV(ZRDatabase& db, int morePositions) {
  auto* lv = new ZRLV;
  lv->IncrRefCounter();
  std::vector<ZRUnit*> units;
  struct Release {
    ZRLV* lv;
    std::vector<ZRUnit*>& units;
    ~Release() {
      for (ZRUnit* u : units) u->Delete();
      lv->Delete();
    }
  } release{lv, units};
  db.GetNewObjectId(lv);
  lv->InitNewBO();
  lv->SetName("Rohbau");
  // The units the sample uses, stored as master data of the project.
  std::map<std::string, ZRUnit*> unitByText;
  auto unitOf = [&](const char* text) -> ZRUnit* {
    if (!*text) return nullptr;
    ZRUnit*& unit = unitByText[text];
    if (!unit) {
      unit = new ZRUnit(text, text, db.GetDbIdx());
      unit->IncrRefCounter();
      units.push_back(unit);
      db.GetNewObjectId(unit);
    }
    return unit;
  };
  ZRLVItemTree* tree = lv->GetLVItemTree();
  std::vector<ZRLVItem*> parents{dynamic_cast<ZRLVItem*>(tree->GetRoot())};
  auto add = [&](Kind kind, const ZRString& oz, const ZRString& text, int level, double quantity, const char* unit) {
    ZRLVLeistungsItem* item = NewItem(kind);
    item->SetOrdnungsZahl(oz);
    item->SetKurzText(text);
    parents.resize(static_cast<std::size_t>(level));
    tree->AddChild(parents.back(), item);
    if (kind == Kind::Position || kind == Kind::Intern) {
      item->SetLVMenge(ZRFormulaNumber(ZRNumber(quantity)), 1);
      item->SetEinheit(unitOf(unit));
    }
    lv->GetLeistItemAggr().Add(item);
    parents.push_back(item);
  };
  for (const SampleItem& s : kSample) add(s.kind, s.oz, s.text, s.level, s.quantity, s.unit);
  for (int i = 0; i < morePositions; ++i) {
    ZRString oz;
    if (i % 200 == 0) {
      oz.Format("%02d", 3 + i / 200);
      add(Kind::Group, oz, "Los", 1, 0, "");
    }
    oz.Format("%02d.%04d", 3 + i / 200, 10 * (i % 200 + 1));
    add(Kind::Position, oz, "Position", 2, 1 + i % 7, "m2");
    add(Kind::Intern, oz + ".1", "Material", 3, 1.1, "m2");
    add(Kind::Intern, oz + ".2", "Lohn", 3, 0.5, "h");
  }
  for (ZRUnit* unit : units) db.Save(unit);
  db.Save(lv);
  return lv->GetObjId();
}

std::string WriteSampleProject(const ZRString& path, int morePositions) {
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::path(std::string(path)), ec))
    throw ZRDbException("WriteSampleProject", "the file " + std::string(path) + " exists already");
  ZRPObjId id;
  {
    auto db = ZRDatabase::Open(path, ZRDatabase::ZRDB_CREATE);
    id = SaveSampleLV(*db, morePositions);
  }
  auto db = ZRDatabase::Open(path);
  auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(id));
  if (!lv) throw ZRDbException("WriteSampleProject", "the saved LV was not found again");
  return FormatLVTree(*lv);
}

}  // namespace korvel
