#include "lv/ZRLVSample.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRBO.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbException.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRObjIdUtil.h"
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

// The cost structure of the sample: main cost types, labour in hours and the
// others in money, with their rate (0: none, the lines give theirs) and their
// allocation in percent.
struct SampleCostType {
  const char* key;
  const char* name;
  int art;
  double rate;
  double allocation;
  short category;  // the cost-type category (from 1)
};

constexpr SampleCostType kCostTypes[] = {
    {"LOHN", "Lohn", ZRKostenart::KIND_STUNDEN, 48, 25, 1},
    {"MAT", "Material", ZRKostenart::KIND_GELD, 0, 10, 2},
    {"GER", "Geräte", ZRKostenart::KIND_GELD, 0, 15, 3},
    {"NU", "Nachunternehmer", ZRKostenart::KIND_GELD, 0, 8, 4},
};

// The cost-estimate lines, per unit of their item: quantity and rate in the
// currency (no rate: the cost type's). Items with internal positions are
// priced from them, so their lines stand on the internal positions.
struct SampleLine {
  const char* oz;
  const char* costType;
  double quantity;
  double rate;
  const char* currency;
};

constexpr SampleLine kLines[] = {
    {"01.0010", "LOHN", 0.05, 0, ""},
    {"01.0010", "GER", 0.02, 85, "EUR"},
    {"01.0020.1", "LOHN", 0.04, 0, ""},
    {"01.0020.1", "GER", 0.03, 95, "EUR"},
    {"01.0020.2", "NU", 1, 14.5, "EUR"},
    {"02.01.0010.1", "MAT", 1, 24.8, "CHF"},
    {"02.01.0010.1", "LOHN", 0.45, 0, ""},
    {"02.01.0010.2", "MAT", 1, 0.35, "EUR"},
    {"02.01.0020", "LOHN", 0.5, 0, ""},
    {"02.01.0020", "MAT", 1.05, 18.6, "CHF"},
    {"02.0030", "LOHN", 0.8, 0, ""},
    {"02.0030", "MAT", 0.15, 110, "EUR"},
    {"02.0030", "NU", 1, 12, "CHF"},
};

// The hour types of the sample's hour structure (a parent's key, "" below the root).
struct SampleHourType {
  const char* key;
  const char* name;
  const char* parent;
};

constexpr SampleHourType kHourTypes[] = {
    {"ROH", "Rohbau", ""},
    {"ERD", "Erdbau", "ROH"},
    {"MAU", "Mauerwerk", "ROH"},
};

// The AAF factor of a group.
struct SampleFactor {
  const char* oz;
  double factor;
};

constexpr SampleFactor kFactors[] = {{"02", 1.05}};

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
      out += '[';
      out += std::to_string(level);
      out += "] ";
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

ZRLVLeistungsItem* NewItemSample(Kind kind) {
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

void SaveSampleLV(ZRDatabase& db, ZRLV& lv, int morePositions) {
  if (korvel::pid::IsNull(lv.GetObjId())) db.GetNewObjectId(&lv);
  lv.SetName("Rohbau");
  // The units the sample uses, stored as master data of the project; held
  // here until they are saved.
  std::vector<ZRPersistent*> held;
  struct Release {
    std::vector<ZRPersistent*>& held;
    ~Release() {
      for (ZRPersistent* p : held) p->Delete();
    }
  } release{held};
  std::map<std::string, ZRUnit*> unitByText;
  auto unitOf = [&](const char* text) -> ZRUnit* {
    if (!*text) return nullptr;
    ZRUnit*& unit = unitByText[text];
    if (!unit) {
      unit = new ZRUnit(text, text, db.GetDbIdx());
      unit->IncrRefCounter();
      held.push_back(unit);
      db.GetNewObjectId(unit);
    }
    return unit;
  };
  // The cost structure belongs to the project; its cost types are rows of
  // their own, which the lines refer to.
  auto* costs = new ZRKostenstruktur;
  db.GetNewObjectId(costs);
  costs->SetName("Kosten Rohbau");
  db.GetProject()->AddBO(costs);
  lv.GetLVGrunddaten()->SetKostenstruktur(costs);
  std::map<std::string, ZRKostenart*> typeByKey;
  // The hour structure of the sample, two levels: the structural work
  // with its earthworks and masonry below it; the labour lines carry them.
  auto* hours = new ZRStundenstruktur;
  db.GetNewObjectId(hours);
  hours->SetName("Stunden Rohbau");
  db.GetProject()->AddBO(hours);
  lv.GetLVGrunddaten()->SetStundenstruktur(hours);
  std::map<std::string, ZRStundenart*> hourByKey;
  for (const SampleHourType& h : kHourTypes) {
    auto* hour = new ZRStundenart;
    db.GetNewObjectId(hour);
    hour->SetKey(h.key);
    hour->SetBezeichnung(h.name);
    hour->SetKurzBez(h.name);
    hour->SetEinh(unitOf("h"));
    ZRStundenart* parent = *h.parent ? hourByKey[h.parent] : nullptr;
    hours->AddStundenart(hour, parent ? hours->GetNodeOf(parent) : nullptr);
    hourByKey[h.key] = hour;
  }
  for (const SampleCostType& c : kCostTypes) {
    auto* k = new ZRKostenart;
    k->SetKey(c.key);
    k->SetBezeichnung(c.name);
    k->SetKurzBez(c.name);
    k->SetArt(c.art);
    if (c.rate != 0) k->SetKosten(ZRFormulaCurrencyNumber(ZRNumber(c.rate), ZRString("EUR")));
    k->SetZuschlag(ZRFormulaNumber(ZRNumber(c.allocation)));
    k->SetCurCTypeIndex(c.category);
    costs->AddKostenart(k);
    typeByKey[c.key] = k;
  }

  ZRLVItemTree* tree = lv.GetLVItemTree();
  std::vector<ZRLVItem*> parents{dynamic_cast<ZRLVItem*>(tree->GetRoot())};
  std::map<std::string, ZRLVLeistungsItem*> itemByOz;
  auto add = [&](Kind kind, const ZRString& oz, const ZRString& text, int level, double quantity, const char* unit) {
    ZRLVLeistungsItem* item = NewItemSample(kind);
    item->SetOrdnungsZahl(oz);
    item->SetKurzText(text);
    parents.resize(static_cast<std::size_t>(level));
    tree->AddChild(parents.back(), item);
    if (kind == Kind::Position || kind == Kind::Intern) {
      item->SetLVMenge(ZRFormulaNumber(ZRNumber(quantity)), 1);
      // The VA quantity as the LV quantity: the hours of the hour types are read in it.
      item->SetVAMenge(ZRFormulaNumber(ZRNumber(quantity)), 1);
      item->SetEinheit(unitOf(unit));
    }
    lv.GetLeistItemAggr().Add(item);
    parents.push_back(item);
    if (!oz.empty()) itemByOz[std::string(oz)] = item;
  };
  for (const SampleItem& s : kSample) add(s.kind, s.oz, s.text, s.level, s.quantity, s.unit);
  for (const SampleFactor& f : kFactors)
    if (auto* group = dynamic_cast<ZRLVGroup*>(itemByOz[f.oz])) group->SetFaktor(ZRNumber(f.factor));
  for (const SampleLine& l : kLines) {
    ZRLVLeistungsItem* item = itemByOz[l.oz];
    if (!item) continue;
    ZRLVKostenAnsatzItem* root = item->GetRealKostenAnsatzTree();
    if (!root) {
      auto* r = new ZRLVKostenAnsatzRoot;
      item->SetKostenAnsatzTree(r);
      r->SetPosition(item);
      root = r;
    }
    auto* line = new ZRLVKostenAnsatzItem;
    line->SetKostenArt(typeByKey[l.costType], 0);
    root->AddChild(line);
    line->SetMenge(ZRNumber(l.quantity), 0);
    if (l.rate != 0) line->SetAnsatz(ZRCurrencyNumber(ZRNumber(l.rate), ZRString(l.currency)), 0);
    if (std::string(l.costType) == "LOHN") line->SetBAS(hourByKey[std::string(l.oz).rfind("01.", 0) == 0 ? "ERD" : "MAU"]);
  }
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
  // A breakdown structure over the sample: the earthworks in "A", the
  // basement walls in "B1" below "B", every column of its evaluation on.
  auto* gld = new ZRGLD;
  gld->SetName("Bauabschnitte");
  lv.GetGLDAggr().Add(gld);
  gld->SetLV(&lv);
  ZRGLDGroupItem* a = gld->AddGroup(nullptr, "A");
  ZRGLDGroupItem* b = gld->AddGroup(nullptr, "B");
  ZRGLDGroupItem* b1 = gld->AddGroup(b, "B1");
  for (auto& [oz, item] : itemByOz) {
    auto* position = dynamic_cast<ZRLVPosition*>(item);
    if (!position) continue;
    if (oz.rfind("01.", 0) == 0) gld->GetTree()->ConnectLVItemWithGSGroup(position, a);
    if (oz.rfind("02.01.", 0) == 0) gld->GetTree()->ConnectLVItemWithGSGroup(position, b1);
  }
  gld->SetAuswertungParm(ZRString("\x01\x01\x01\x01\x01\x01\x05", 7));
  // A time schedule of three tasks over March and April 2026: the earthworks,
  // the basement walls, the rest; each position hangs on the task of its
  // part. Its curves are the scheduling application's (not stored here).
  auto* schedule = new ZRTimeSchedule;
  db.GetNewObjectId(schedule);
  schedule->SetName("Bauzeitenplan");
  db.GetProject()->AddBO(schedule);
  ZRTimeScheduleItem* whole = schedule->CreateRootItem("BZP");
  whole->SetBez("Rohbau");
  whole->SetDates(ZRDate(2026, 3, 2), ZRDate(2026, 4, 30));
  struct SampleTask {
    const char* key;
    const char* name;
    ZRDate start, end;
    const char* ozPrefix;
  };
  const SampleTask tasks[] = {
      {"10", "Erdarbeiten", ZRDate(2026, 3, 2), ZRDate(2026, 3, 20), "01."},
      {"20", "Kellermauerwerk", ZRDate(2026, 3, 16), ZRDate(2026, 4, 10), "02.01."},
      {"30", "Ringbalken", ZRDate(2026, 4, 13), ZRDate(2026, 4, 30), "02.0"},
  };
  for (const SampleTask& t : tasks) {
    ZRTimeScheduleItem* task = whole->AddChild(t.key);
    task->SetBez(t.name);
    task->SetDates(t.start, t.end);
    for (auto& [oz, item] : itemByOz)
      if (item->IsLVItemPosition() && oz.rfind(t.ozPrefix, 0) == 0 && !item->HasTsItemPtr()) item->SetTsItemPtr(task);
  }
  lv.GetLVGrunddaten()->SetTimeSchedule(schedule);
  lv.SetLVStartDate(whole->GetStartDate());
  lv.SetLVEndDate(whole->GetEndDate());
  for (auto& [text, unit] : unitByText) db.Save(unit);
  for (const SampleCostType& c : kCostTypes) db.Save(typeByKey[c.key]);
  for (const SampleHourType& h : kHourTypes) db.Save(hourByKey[h.key]);
  db.Save(hours);
  db.Save(costs);
  db.Save(schedule);
  db.Save(&lv);
  // The schedule's working calendar: an order LV generated from the sample
  // places its items on the copied schedule's tasks only when the schedule
  // has one. Made last, so that every other object keeps its id.
  auto* calendar = new ZRCalendar;
  calendar->IncrRefCounter();
  db.GetNewObjectId(calendar);
  calendar->SetName("Bauzeitenkalender");
  db.GetProject()->AddBO(calendar);
  schedule->SetCalPtr(calendar);
  db.Save(calendar);
  db.Save(schedule);
  calendar->Delete();
}

ZRPObjId SaveSampleLV(ZRDatabase& db, int morePositions, SampleLVFactory makeLV) {
  ZRLV* lv = makeLV ? makeLV() : new ZRLV;
  if (!lv) throw ZRDbException("SaveSampleLV", "the LV of the sample could not be made");
  lv->IncrRefCounter();
  struct Release {
    ZRLV* lv;
    ~Release() { lv->Delete(); }
  } release{lv};
  // The LV takes the first object id of a new project.
  db.GetNewObjectId(lv);
  lv->InitNewBO();
  SaveSampleLV(db, *lv, morePositions);
  return lv->GetObjId();
}

std::string WriteSampleProject(const ZRString& path, int morePositions, SampleLVFactory makeLV,
                               SampleLVPrinter printLV) {
  std::error_code ec;
  const std::filesystem::path target{std::string(path)};
  if (std::filesystem::is_directory(target, ec))
    throw ZRDbException("WriteSampleProject", "'" + std::string(path) + "' is a directory, not a project file");
  if (std::filesystem::exists(target, ec))
    throw ZRDbException("WriteSampleProject", "the file " + std::string(path) + " exists already");
  ZRPObjId id;
  {
    auto db = ZRDatabase::Open(path, ZRDatabase::ZRDB_CREATE);
    id = SaveSampleLV(*db, morePositions, makeLV);
  }
  auto db = ZRDatabase::Open(path);
  auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(id));
  if (!lv) throw ZRDbException("WriteSampleProject", "the saved LV was not found again");
  std::string out = FormatLVTree(*lv);
  // What the caller shows of the LV read back (its prices, say) follows.
  if (printLV)
    if (std::string more = printLV(*lv); !more.empty()) out += '\n' + more;
  return out;
}

}  // namespace korvel
