// The calc group's values and lifecycle: construction, copying, clearing and
// the getters and setters of its sums.

#include "calc/ZRLVCalcGroup.h"


#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalculations.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRFastCast.h"

namespace {
constexpr std::uint8_t kStatusDerived = 8;
}  // namespace

ZRLVCalcGroup::ZRLVCalcGroup(const ZRLVCalcGroup& other) : ZRLVCalcItem(other) { Copy(other); }

void ZRLVCalcGroup::Copy(const ZRLVCalcItem& other) {
  if (this == &other) return;
  ZRLVCalcItem::Copy(other);
  const auto* g = korvel::FastCast<const ZRLVCalcGroup*>(&other);
  if (!g) return;
  m_kasProItem = g->m_kasProItem;
  m_abw = g->m_abw;
  m_kostenPerCategory = g->m_kostenPerCategory;
  m_ursEinheitsPreis = g->m_ursEinheitsPreis;
  m_einheitsPreisVTWforGLD = g->m_einheitsPreisVTWforGLD;
  m_gesamtPreisVTWforGLD = g->m_gesamtPreisVTWforGLD;
}

void ZRLVCalcGroup::ClearAllCalculations() {
  // The share maps of the last unit-price calculation stay: the next
  // CalcEinheitsPreise resets them.
  ClearValues(true);
  for (auto& [slot, table] : m_kasProItem) table.RemoveAll();
  m_ursEinheitsPreis.clear();
  m_einheitsPreisVTWforGLD.clear();
  m_gesamtPreisVTWforGLD.clear();
  // A cleared group shows no deviation of a former run.
  m_abw.Clear();
  m_kostenPerCategory.clear();
}

// ---- the group item ----------------------------------------------------------------------

ZRLVGroup* ZRLVCalcGroup::GetGroup() const { return korvel::FastCast<ZRLVGroup*>(GetLVItem()); }

void ZRLVCalcGroup::SetGroup(ZRLVGroup*& group) { SetLVItem(group); }

ZRLVLeistungsItem* ZRLVCalcGroup::GroupItem() const {
  // Every step and every parent's look at a child asks this.
  return korvel::ExactOrCast<ZRLVGroup, ZRLVLeistungsItem>(GetLVItem());
}

ZRString ZRLVCalcGroup::ContractKey() const {
  ZRString key;
  ZRLVLeistungsItem* group = GroupItem();
  if (!group) return key;
  // A run asks every item's key once.
  if (ZRLVCalculations::RunScope* run = ZRLVCalculations::RunScope::Of(group->GetLv(0))) return run->KeyVTW(group);
  group->GetKeyVTW(key);
  return key;
}

ZRLV* ZRLVCalcGroup::GetCalcLV() const {
  ZRLVItem* item = GetLVItem();
  if (!item) return nullptr;
  if (item->IsGLDReferenced() == 1) {
    ZRGLDItem* gldItem = item->GetGLDItem();
    ZRGLD* gld = gldItem ? gldItem->GetGLD() : nullptr;
    if (gld && gld->GetLV()) return gld->GetLV();
  }
  return item->GetLv(0);
}

ZRString ZRLVCalcGroup::GetPosArtsString(ZRLVLeistungsItem* item) {
  if (!item) return {};
  // Every walk asks this per position: a plain one is known by its type's address.
  if (auto* position = korvel::ExactOrCast<ZRLVPosition, ZRLVPosition>(item)) return position->GetPosArtsAsString();
  if (auto* intern = korvel::FastCast<ZRLVInternPosition*>(item)) return intern->GetPosArtsAsString();
  return {};
}

ZRString ZRLVCalcGroup::GetSummationPosArtsString(ZRLVLeistungsItem* item) {
  ZRString code = GetPosArtsString(item);
  // The base position of variants counts as a normal position in costs and
  // quantities; its prices keep the code as it is.
  if (code.GetLength() == 12 && code[11] == 'B') code.SetAt(11, 'N');
  return code;
}

// ---- prices --------------------------------------------------------------------------------

void ZRLVCalcGroup::SetEinheitsPreis(int category, unsigned char qt, const ZRExtendedNumber& v) {
  m_ep[{category, qt}] = v;
}

void ZRLVCalcGroup::SetEinheitsPreisVTW(int category, unsigned char qt, const ZRCurrencyNumber& v) {
  m_epVTW[{category, qt}] = v;
}

void ZRLVCalcGroup::SetEinheitsPreisVTWforGLD(int category, unsigned char qt, const ZRCurrencyNumber& v) {
  m_einheitsPreisVTWforGLD[{category, qt}] = v;
}

namespace {
// The stored value under the group's contract-currency key (its own or the
// one it takes over), or the empty currency number (empty code) when nothing
// is stored.
template <class Map>
ZRCurrencyNumber WithKey(const Map& values, int category, unsigned char qt, const ZRLVCalcGroup& calc) {
  auto it = values.find({category, qt});
  if (it == values.end() || it->second.IsEmpty()) return {};
  if (!calc.GetLVItem()) return it->second;
  return ZRCurrencyNumber(it->second.GetValue(), calc.ContractKey());
}
}  // namespace

ZRCurrencyNumber ZRLVCalcGroup::GetEinheitsPreisVTW(int category, unsigned char qt) const {
  return WithKey(m_epVTW, category, qt, *this);
}

ZRCurrencyNumber ZRLVCalcGroup::GetGesamtPreisVTW(int category, unsigned char qt) const {
  return WithKey(m_gpVTW, category, qt, *this);
}

ZRCurrencyNumber ZRLVCalcGroup::GetEinheitsPreisVTWforGLD(int category, unsigned char qt) const {
  return WithKey(m_einheitsPreisVTWforGLD, category, qt, *this);
}

ZRCurrencyNumber ZRLVCalcGroup::GetGesamtPreisVTWforGLD(int category, unsigned char qt) const {
  return WithKey(m_gesamtPreisVTWforGLD, category, qt, *this);
}

ZRExtendedNumber ZRLVCalcGroup::GetGesamtPreis(int category, unsigned char qt) const {
  ZRExtendedNumber v = Value(m_gp, category, qt);
  if (v.IsEmpty()) return {};
  v.SetStatus(kStatusDerived);
  return v;
}

ZRExtendedNumber ZRLVCalcGroup::GetUrsGp(int category, unsigned char qt) const {
  ZRExtendedNumber v = Value(RareOr().ursGp, category, qt);
  if (v.IsEmpty()) return {};
  v.SetStatus(kStatusDerived);
  return v;
}

namespace {
ZRNumber Share(ZRLVKostenTable* table, const ZRString& currency) {
  if (!table) return {};
  // The total of a currency: no parent, no cost type.
  const ZRLVKostenartKey key(nullptr, nullptr, currency);
  const ZRExtendedNumber* v = table->FindValue(key);
  return v ? ZRNumber(*v) : ZRNumber();
}
}  // namespace

ZRNumber ZRLVCalcGroup::GetEinheitsPreisAnteil(const ZRString& currency, ZRKostenart*, int category,
                                               unsigned char qt) {
  return Share(ZRLVCalcItem::GetEinheitsPreisAnteil(category, qt), currency);
}

ZRNumber ZRLVCalcGroup::GetGesamtPreisAnteil(const ZRString& currency, ZRKostenart*, int category,
                                             unsigned char qt) {
  return Share(ZRLVCalcItem::GetGesamtPreisAnteil(category, qt), currency);
}

ZRLVKostenLeistungsItemTable* ZRLVCalcGroup::GetKASMengenForAllLeistungsItem(int category, unsigned char qt) {
  auto it = m_kasProItem.find({category, qt});
  return it == m_kasProItem.end() ? nullptr : &it->second;
}

// ---- deviations ------------------------------------------------------------------------------

ZRNumber ZRLVCalcGroup::GetAbweichungEPFest(unsigned char qt) const {
  const ZRNumber v = m_abw.Get(false, qt);
  if (v.IsEmpty() || v.IsZero()) return {};
  return v;
}
