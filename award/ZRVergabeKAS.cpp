/*
 * Links an award unit to cost types (ZRKostenart) or trades (ZRGewerk) as a tree of persistent
 * nodes. The root node holds the reference to the unit, and the nodes below hold a cost type or
 * trade each may refer to. A node below the root answers questions about its unit, its LV and the
 * kind of list by climbing to the top and asking there. The root tells the kind of list from its
 * first child. Both classes exchange their references with the same table.
 */
#include "award/ZRVergabeKAS.h"

#include "award/ZRVergabeEinheit.h"
#include "lv/ZRLV.h"
#include "platform/ZRDataExchange.h"

ZR_IMPLEMENT_DYNCREATE(ZRVergabeKAS, ZRPersistentNode, 2806)
ZR_IMPLEMENT_DYNCREATE(ZRVergabeKASRoot, ZRVergabeKAS, 2809)

namespace {
constexpr const char* kVergabeKasTable = "VERGKAS";
}  // namespace

// Each reference is given its owner here; the copy constructors rely on this one to do the same
// for a new object.
ZRVergabeKAS::ZRVergabeKAS() {
  m_foreignKey.SetOwner(this);
  m_kostenartPtr.SetOwner(this);
  m_gewerkPtr.SetOwner(this);
}

// Takes over nothing from the other node and builds an empty one. Only the assignment copies the
// cost type and trade.
ZRVergabeKAS::ZRVergabeKAS(const ZRVergabeKAS& /*other*/) : ZRVergabeKAS() {}

// Copies the cost type and trade references but leaves m_foreignKey as it is, so the target keeps
// its own link to an LV.
ZRVergabeKAS& ZRVergabeKAS::operator=(const ZRVergabeKAS& other) {
  if (this == &other) return *this;
  ZRPersistentNode::operator=(other);
  m_kostenartPtr = const_cast<ZRVergabeKAS&>(other).m_kostenartPtr.Get();
  m_gewerkPtr = const_cast<ZRVergabeKAS&>(other).m_gewerkPtr.Get();
  return *this;
}

void ZRVergabeKAS::DoDataExchange(ZRDataExchange& dx) {
  ZRPersistentNode::DoDataExchange(dx);
  const unsigned short cid = ZRVergabeKAS::ClassId();
  m_foreignKey.HandleKeytabThis(dx, kVergabeKasTable, "BOREF", "ZRLV", "m_foreignKey", nullptr, this, cid);
  m_kostenartPtr.HandleKeytabThis(dx, kVergabeKasTable, "KASREF", "ZRKostenart", "m_kostenartPtr", nullptr, this,
                                  cid);
  m_gewerkPtr.HandleKeytabThis(dx, kVergabeKasTable, "GEWREF", "ZRGewerk", "m_gewerkPtr", nullptr, this, cid);
}

ZRVergabeKAS* ZRVergabeKAS::GetRoot() {
  ZRPersistentNode* node = this;
  while (ZRPersistentNode* parent = node->GetParent()) node = parent;
  // Null when the topmost node is of another class, which is why the callers test the result.
  return dynamic_cast<ZRVergabeKAS*>(node);
}

ZRVergabeEinheit* ZRVergabeKAS::GetVergabeEinheit() {
  ZRVergabeKAS* top = GetRoot();
  // The test against this stops a topmost node from asking itself without end.
  return top && top != this && top->IsRootItem() ? top->GetVergabeEinheit() : nullptr;
}

ZRLV* ZRVergabeKAS::GetLV() {
  ZRVergabeEinheit* unit = GetVergabeEinheit();
  return unit ? unit->GetLV() : nullptr;
}

int ZRVergabeKAS::IsKasType() {
  ZRVergabeKAS* top = GetRoot();
  return top && top != this && top->IsRootItem() ? top->IsKasType() : 0;
}

int ZRVergabeKAS::IsGewerkType() {
  ZRVergabeKAS* top = GetRoot();
  return top && top != this && top->IsRootItem() ? top->IsGewerkType() : 0;
}

void ZRVergabeKAS::SetKostenArt(ZRKostenart* costType) {
  // Setting the same reference again must not mark the node as modified.
  if (m_kostenartPtr.Get() == costType) return;
  m_kostenartPtr = costType;
  ZRPersistent::SetModified(1);
}

void ZRVergabeKAS::SetGewerk(ZRGewerk* trade) {
  if (m_gewerkPtr.Get() == trade) return;
  m_gewerkPtr = trade;
  ZRPersistent::SetModified(1);
}

// The cost type takes precedence over the trade, here and in the text methods below; with neither
// set the text is empty.
ZRString ZRVergabeKAS::GetKAS() {
  if (ZRKostenart* k = GetKostenart()) return k->GetKas();
  if (ZRGewerk* g = GetGewerk()) return g->GetKeyText();
  return {};
}

ZRString ZRVergabeKAS::GetNr() {
  ZRGewerk* g = GetGewerk();
  return g ? g->GetNrText() : ZRString();
}

ZRString ZRVergabeKAS::GetKurzBezeichnung() {
  if (ZRKostenart* k = GetKostenart()) return k->GetKurzBez();
  // The trade gives the same text here as in GetBezeichnung, while a cost type has a separate
  // short one.
  if (ZRGewerk* g = GetGewerk()) return g->GetBezeichnung();
  return {};
}

ZRString ZRVergabeKAS::GetBezeichnung() {
  if (ZRKostenart* k = GetKostenart()) return k->GetBez();
  if (ZRGewerk* g = GetGewerk()) return g->GetBezeichnung();
  return {};
}

ZRString ZRVergabeKAS::GetDefaultString() {
  if (ZRKostenart* k = GetKostenart()) return k->GetKas() + " " + k->GetBez();
  if (ZRGewerk* g = GetGewerk()) return g->GetNrText() + " " + g->GetBezeichnung();
  return {};
}

// ---- root ----------------------------------------------------------------------------------

ZRVergabeKASRoot::ZRVergabeKASRoot() { m_vergabeEinheitPtr.SetOwner(this); }

// The base constructor copies nothing and the unit is not taken over either, so the new root
// starts without a unit.
ZRVergabeKASRoot::ZRVergabeKASRoot(const ZRVergabeKASRoot& other) : ZRVergabeKAS(other) {
  m_vergabeEinheitPtr.SetOwner(this);
}

ZRVergabeKASRoot& ZRVergabeKASRoot::operator=(const ZRVergabeKASRoot& other) {
  if (this == &other) return *this;
  ZRVergabeKAS::operator=(other);
  m_vergabeEinheitPtr = const_cast<ZRVergabeKASRoot&>(other).m_vergabeEinheitPtr.Get();
  return *this;
}

void ZRVergabeKASRoot::DoDataExchange(ZRDataExchange& dx) {
  ZRVergabeKAS::DoDataExchange(dx);
  m_vergabeEinheitPtr.HandleKeytabThis(dx, kVergabeKasTable, "VERGEINHREF", "ZRVergabeEinheit", "m_vergabeEinheitPtr",
                                       nullptr, this, ZRVergabeKASRoot::ClassId());
}

void ZRVergabeKASRoot::SetVergabeEinheit(ZRVergabeEinheit* unit) {
  if (m_vergabeEinheitPtr.Get() == unit) return;
  m_vergabeEinheitPtr = unit;
  ZRPersistent::SetModified(1);
}

namespace {
ZRVergabeKAS* FirstKasChild(ZRPersistentNode* root) {
  return dynamic_cast<ZRVergabeKAS*>(root->GetChildAt(0));
}
}  // namespace

// Only the first child decides, so the children are expected to be of one kind. A first child
// without a cost type gives 0 even if later ones have one.
int ZRVergabeKASRoot::IsKasType() {
  ZRVergabeKAS* first = FirstKasChild(this);
  return first && first->GetKostenart() ? 1 : 0;
}

int ZRVergabeKASRoot::IsGewerkType() {
  ZRVergabeKAS* first = FirstKasChild(this);
  return first && first->GetGewerk() ? 1 : 0;
}
