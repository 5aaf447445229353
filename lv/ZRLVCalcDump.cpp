/*
 * Turns calculated values into text that can be compared byte for byte. CalcDumpOfProject loads
 * the objects of a project one by one and hands each LV to AppendCalcDump, which lists the items
 * of its tree and reads them mode by mode; AppendGldCalcDump does the same along the active GLD.
 * Both end in Values, which writes one line of single numbers and then the table rows. Both switch
 * the LV's calculation mode while they read and restore it afterwards. The order of nodes, modes,
 * quantity types and fields is part of the result, so changing it makes earlier dumps differ.
 */
#include "lv/ZRLVCalcDump.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRObjIdUtil.h"

namespace korvel {
namespace {

// The quantity types a calc item may hold values of.
constexpr unsigned char kQuantityTypes[] = {0, 1, 2, 3, 4, 5, 6, 9};

// snprintf returns the length the whole text needs, not what fitted: a text of 600 characters is
// cut to the 511 that the buffer holds beside its terminator. A negative result, an error, appends
// nothing.
void Append(std::string& out, const char* format, auto... args) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n > 0) out.append(buffer, static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1);
}

std::uint64_t BitsCalcDump(const ZRNumber& n) { return std::bit_cast<std::uint64_t>(n.GetRawValue()); }

// "name=bits" of a present number (nothing for an empty one).
void Number(std::string& out, const char* name, const ZRNumber& n) {
  if (n.IsEmpty()) return;
  Append(out, " %s=%016" PRIx64, name, BitsCalcDump(n));
}

// Only the amount decides whether the field is written. The currency follows the bits after a
// slash, so equal amounts in two currencies still differ.
void CurrencyCalcDump(std::string& out, const char* name, const ZRCurrencyNumber& n) {
  if (n.GetValue().IsEmpty()) return;
  Append(out, " %s=%016" PRIx64 "/%s", name, BitsCalcDump(n.GetValue()), n.GetCurrency().c_str());
}

// Joins parent, Kostenart and currency with colons and puts "-" for a missing object: parent
// "100", no Kostenart and "EUR" give "100:-:EUR".
std::string KeyText(const ZRLVKostenartKey& key) {
  std::string text;
  text += key.GetParent() ? key.GetParent()->GetKey().c_str() : "-";
  text += ':';
  text += key.GetKostenart() ? key.GetKostenart()->GetKey().c_str() : "-";
  text += ':';
  const ZRString currency = key.GetCurrencyStr();
  // A currency-type text begins with a byte that is no character.
  for (char c : currency) text += (c >= 0x20 && c < 0x7f) ? c : '~';
  return text;
}

void Table(std::string& out, const std::string& head, const char* name, ZRLVKostenTable* table) {
  if (!table || table->GetCount() == 0) return;
  // Rows keep the table's own order, unsorted, so the same values in another order give a
  // different text.
  for (int i = 0; i < table->GetCount(); ++i) {
    const ZRExtendedNumber& v = table->GetValueAt(i);
    if (v.IsEmpty()) continue;
    Append(out, "%s %s[%s]=%016" PRIx64 "\n", head.c_str(), name, KeyText(table->GetKeyAt(i)).c_str(), BitsCalcDump(v));
  }
}

// The values of one calc item of one quantity type (and category, for groups).
void Values(std::string& out, const std::string& item, ZRLVCalcItem& calc, int mode, unsigned char qt, bool group) {
  // A zero ends the list, so an item that is no group is asked once, for category 1. SumKatBitList
  // is read up to its zero in the same way.
  const long single[] = {1, 0};
  const long* categories = group ? SumKatBitList : single;
  for (const long* c = categories; *c; ++c) {
    const int cat = static_cast<int>(*c);
    std::string line;
    Number(line, "EP", calc.GetEinheitsPreis(cat, qt));
    Number(line, "GP", calc.GetGesamtPreis(cat, qt));
    CurrencyCalcDump(line, "EPVTW", calc.GetEinheitsPreisVTW(cat, qt));
    CurrencyCalcDump(line, "GPVTW", calc.GetGesamtPreisVTW(cat, qt));
    Number(line, "EKT", calc.GetEKTSum(cat, qt));
    Number(line, "URSGP", calc.GetUrsGp(cat, qt));
    char head[160];
    std::snprintf(head, sizeof head, "%s m%d q%d c%x", item.c_str(), mode, qt, cat);
    // When all six numbers are empty the line is left out, but the tables below are still asked
    // for.
    if (!line.empty()) out += head + line + "\n";
    Table(out, head, "K", calc.GetKosten(cat, qt));
    Table(out, head, "KC", calc.GetKostenProCurrency(cat, qt));
    Table(out, head, "KAS", calc.GetKASMengen(cat, qt));
    Table(out, head, "EPA", calc.GetEinheitsPreisAnteil(cat, qt));
    Table(out, head, "GPA", calc.GetGesamtPreisAnteil(cat, qt));
  }
}

}  // namespace

void AppendCalcDump(ZRLV& lv, std::string& out) {
  // A reader of the calculated values: it changes nothing, loading included.
  if (!lv.IsItemTreeLoaded()) return;
  // The loaded check has to come before this call, because the getter would otherwise load the
  // tree.
  ZRLVItemTree* tree = lv.GetLVItemTree();
  ZRNode* root = tree ? tree->GetRoot() : nullptr;
  if (!root) return;
  std::vector<ZRLVItem*> items;
  std::vector<ZRNode*> stack{root};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    if (ZRLVItem* item = ZRLVItem::FromNode(node)) items.push_back(item);
    // Children are pushed last to first so that the first is popped next and its whole subtree
    // comes before its sibling. Nodes that are no LV item are walked through but take no number.
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
  }
  // The modes the LV computes; the mode it had comes back on every path.
  const int before = lv.GetCalculationMode();
  korvel::ScopeExit back([&lv, before] { lv.SetCalculationMode(before); });
  std::vector<int> modes;
  // A negative entry ends the list. With no list or an empty one, the LV's present mode is the
  // only one dumped.
  for (const int* m = lv.GetGlobalCalculationModes(); m && *m >= 0; ++m) modes.push_back(*m);
  if (modes.empty()) modes.push_back(before);
  for (std::size_t i = 0; i < items.size(); ++i) {
    ZRLVItem* item = items[i];
    auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
    char head[96];
    // The number is the item's place in the walk, so one inserted item shifts the numbers of those
    // after it.
    std::snprintf(head, sizeof head, "#%zu %s %s", i, item->GetClassName(),
                  service ? service->GetOrdnungsZahl().c_str() : "");
    for (int mode : modes) {
      // Values hands its getters no mode, only category and quantity type, so the LV is switched
      // before they are asked.
      lv.SetCalculationMode(mode);
      ZRLVCalcItem* calc = item->GetCalculation(mode);
      if (!calc) continue;
      for (unsigned char qt : kQuantityTypes) Values(out, head, *calc, mode, qt, item->IsLVItemGroup() != 0);
    }
  }
}

void AppendGldCalcDump(ZRLV& lv, std::string& out) {
  ZRGLD* gld = lv.GetActiveGLD();
  ZRGLDItem* root = gld ? gld->GetRoot() : nullptr;
  if (!root) return;
  const int before = lv.GetCalculationMode();
  korvel::ScopeExit back([&lv, before] { lv.SetCalculationMode(before); });
  std::vector<int> modes;
  for (const int* m = lv.GetGlobalCalculationModes(); m && *m >= 0; ++m) modes.push_back(*m);
  if (modes.empty()) modes.push_back(before);
  // Each node with its path of child indexes; a leaf that stands for a
  // position holds no values of its own (the position's are the LV's).
  std::vector<std::pair<ZRGLDItem*, std::string>> stack{{root, "G"}};
  while (!stack.empty()) {
    // Copies the entry, since pop_back destroys the original while node and path are still needed.
    auto [node, path] = stack.back();
    stack.pop_back();
    // Children are pushed before the node itself may be skipped below, so a skipped node still has
    // its subtree walked. The index is the raw child position: the second child of the root's
    // first child is "G.0.1".
    for (int i = node->GetNumChilds() - 1; i >= 0; --i)
      if (ZRGLDItem* child = ZRGLDItem::FromNode(node->ZRNode::GetChildAt(i)))
        stack.push_back({child, path + "." + std::to_string(i)});
    ZRLVItem* item = node->GetBOItem();
    if (!item || (node->IsGLDPosItem() && node->IsLVItemReferenced())) continue;
    auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
    char head[160];
    std::snprintf(head, sizeof head, "%s %s %s", path.c_str(), item->GetClassName(),
                  service ? service->GetOrdnungsZahl().c_str() : "");
    for (int mode : modes) {
      lv.SetCalculationMode(mode);
      ZRLVCalcItem* calc = item->GetCalculation(mode);
      if (!calc) continue;
      for (unsigned char qt : kQuantityTypes) Values(out, head, *calc, mode, qt, item->IsLVItemGroup() != 0);
    }
  }
}

std::string CalcDumpOfProject(const std::string& path) {
  std::string out;
  auto db = ZRDatabase::Open(path, ZRDatabase::ZRDB_READONLY);
  for (auto& [id, number] : db->ListBusinessObjects()) {
    // A dump that skipped an object it could not read would compare equal
    // to a dump without it: such an object ends the dump with its reason.
    const std::string hex = korvel::pid::Hex(id);
    const ZRRuntimeClass* rc = theClassManager.GetRuntimeClassByNumber(number);
    if (!rc) throw ZRDbException("CalcDumpOfProject", "object " + hex + ": unknown class number " + std::to_string(number));
    ZRPersistent* object = db->LoadObject(id, rc);
    if (!object) throw ZRDbException("CalcDumpOfProject", "object " + hex + " (" + rc->m_className + "): its row is missing");
    auto* bo = dynamic_cast<ZRBO*>(object);
    // The reference is taken before anything else uses the object, and the guard calls Delete at
    // the end of the pass, also on the continue below or when the dump raises.
    if (bo) bo->IncrRefCounter();
    korvel::ScopeExit release([bo] { if (bo) bo->Delete(); });
    auto* lv = dynamic_cast<ZRLV*>(object);
    // Other objects are passed over only after loading, so one that cannot be loaded ends the dump
    // even if it is no LV.
    if (!lv) continue;
    Append(out, "LV %s %s %s\n", hex.c_str(), rc->m_className, lv->GetName().c_str());
    // Called for its effect: it loads the tree, without which AppendCalcDump would return at once
    // and leave only the heading line.
    lv->GetLVItemTree();
    AppendCalcDump(*lv, out);
  }
  return out;
}

}  // namespace korvel
