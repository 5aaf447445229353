/*
 * Keeps a bidder's offer for an LV item within an award unit: a unit price or price shares,
 * quantity, factor, NU mark and the alignment for incomplete offers. The approaches form a tree
 * whose root holds the link to the performance item, so an approach reaches its item and LV by
 * climbing to the root. Price changes go through SetBieterPreis into CheckuA, which brings the NU
 * mark and alignment reference into line with price and quantity. Setters report changes through
 * SetModified, which also marks the item and the LV.
 */
#include "award/ZRVergabeAnsatz.h"

#include <cmath>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRNumberCodec.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "subcontract/ZRLvNuEpAnteil.h"
#include "subcontract/ZRLvNuEpAnteilDefinition.h"
#include "support/ZRFastCast.h"
#include "support/ZRNumberGuard.h"

ZR_IMPLEMENT_DYNCREATE(ZRVergabeAnsatz, ZRPersistentNode, 2835)
ZR_IMPLEMENT_DYNCREATE(ZRVergabeAnsatzRoot, ZRVergabeAnsatz, 2838)

namespace {
constexpr const char* kAnsatzTable = "VERGANSATZ";
// The NU mark of an incomplete offer and of a lump sum.
constexpr long kMarkUA = 6;
constexpr long kMarkPauschal = 4;
}  // namespace

// ---- construction and copies ---------------------------------------------------------------

ZRVergabeAnsatz::ZRVergabeAnsatz() {
  m_foreignKey.SetOwner(this);
  m_vergabeEinheitPtr.SetOwner(this);
  m_vergabeBieterPtr.SetOwner(this);
  m_pauschPosPtr.SetOwner(this);
  m_nuEpAnglRefPtr.SetOwner(this);
  m_nuEpAnteilAggr.SetOwner(this);
  ZRVergabeAnsatz::Initialize();
}

ZRVergabeAnsatz::ZRVergabeAnsatz(const ZRVergabeAnsatz& other) : ZRVergabeAnsatz() {
  Copy(const_cast<ZRVergabeAnsatz&>(other));
}

ZRVergabeAnsatz& ZRVergabeAnsatz::operator=(const ZRVergabeAnsatz& other) {
  if (this == &other) return *this;
  ZRPersistentNode::operator=(other);
  auto& o = const_cast<ZRVergabeAnsatz&>(other);
  m_vergabeEinheitPtr = o.m_vergabeEinheitPtr;
  m_vergabeBieterPtr = o.m_vergabeBieterPtr;
  m_einheitsPreis = o.m_einheitsPreis;
  m_bieterMenge = o.m_bieterMenge;
  m_aufAbschlagsfaktor = o.m_aufAbschlagsfaktor;
  m_nuKennzeichen = o.m_nuKennzeichen;
  m_pauschPosPtr = o.m_pauschPosPtr;
  m_epAngleichungRefTyp = o.m_epAngleichungRefTyp;
  m_nuEpAnglRefPtr = o.m_nuEpAnglRefPtr;
  m_epAngleichung = o.m_epAngleichung;
  // The shares are children of one approach: the target keeps its own.
  m_nuEpAnteilAggr = o.m_nuEpAnteilAggr;
  m_bemerkung = o.m_bemerkung;
  m_effektivDelta = o.m_effektivDelta;
  return *this;
}

ZRVergabeAnsatz::~ZRVergabeAnsatz() = default;

// A new approach starts as an incomplete offer with factor 1 and no alignment, since it has no
// price yet.
void ZRVergabeAnsatz::Initialize() {
  m_aufAbschlagsfaktor = ZRFormulaNumber(ZRNumber(1));
  m_epAngleichung = ZRCurrencyNumber();
  m_nuKennzeichen = kMarkUA;
  m_epAngleichungRefTyp = 0;
  m_nuEpAnglRefPtr = static_cast<ZRVergabeBieter*>(nullptr);
  m_vergabeEinheitPtr = static_cast<ZRVergabeEinheit*>(nullptr);
}

// Takes over the offer but neither unit nor bidder, unlike the assignment operator. Shares are
// written only when this approach already has a unit, because that unit's definitions decide which
// are read; a definition the source has no share for yields an empty one. They come last because
// SetBieterPreis runs CheckuA, which judges the price, mark and reference copied before and may
// change the mark again.
void ZRVergabeAnsatz::Copy(ZRVergabeAnsatz& other) {
  if (this == &other) return;
  m_einheitsPreis = other.m_einheitsPreis;
  m_bieterMenge = other.m_bieterMenge;
  m_aufAbschlagsfaktor = other.m_aufAbschlagsfaktor;
  m_nuKennzeichen = other.m_nuKennzeichen;
  m_pauschPosPtr = other.GetNuPauschalPos();
  m_nuEpAnglRefPtr = other.m_nuEpAnglRefPtr.Get();
  m_epAngleichung = other.m_epAngleichung;
  m_bemerkung = other.m_bemerkung;
  m_effektivDelta = other.m_effektivDelta;
  m_epAngleichungRefTyp = other.m_epAngleichungRefTyp;
  if (other.m_nuEpAnteilAggr.GetCount() > 0 && GetVergabeEinheit()) {
    ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
    UnitDefs(defs);
    for (int i = 0; i < defs.GetSize(); ++i) SetBieterPreis(other.GetBieterPreis(defs[i]), defs[i]);
  }
  SetModified();
}

// Adds to whatever the array already holds and answers only the number added here. Active units go
// to the front, so they precede the inactive ones.
int ZRVergabeAnsatzRoot::GetVergabeEinheiten(ZRPtrArray<ZRVergabeEinheit*>& units) const {
  int added = 0;
  for (long i = 0; i < GetNumChilds(); ++i) {
    auto* node = korvel::FastCast<ZRVergabeAnsatz*>(GetChildAt(i));
    ZRVergabeEinheit* unit = node ? node->GetVergabeEinheit() : nullptr;
    if (!unit) continue;
    if (unit->IsActive()) units.AddHead(unit);
    else units.Add(unit);
    ++added;
  }
  return added;
}

bool ZRVergabeAnsatzRoot::HasVergabeEinheit(const ZRVergabeEinheit* unit) const {
  if (!unit) return false;
  for (long i = 0; i < GetNumChilds(); ++i) {
    auto* node = korvel::FastCast<ZRVergabeAnsatz*>(GetChildAt(i));
    if (node && node->GetVergabeEinheit() == unit) return true;
  }
  return false;
}

ZRVergabeAnsatzRoot& ZRVergabeAnsatzRoot::operator=(const ZRVergabeAnsatzRoot& other) {
  if (this == &other) return *this;
  ZRVergabeAnsatz::operator=(other);
  m_lvLeistungsItemPtr = const_cast<ZRVergabeAnsatzRoot&>(other).m_lvLeistungsItemPtr;
  return *this;
}

// ---- tree and context ------------------------------------------------------------------------

ZRVergabeAnsatz* ZRVergabeAnsatz::GetRoot() {
  ZRPersistentNode* node = this;
  while (ZRPersistentNode* up = node->GetParent()) node = up;
  return korvel::FastCast<ZRVergabeAnsatz*>(node);
}

ZRLVLeistungsItem* ZRVergabeAnsatz::GetLvLeistungsItemRef() {
  ZRVergabeAnsatz* root = GetRoot();
  // A topmost node that reaches this function has no item to offer. Testing for itself also stops
  // the call below from recursing without end.
  if (!root || root == this || !root->IsRootItem()) return nullptr;
  return root->GetLvLeistungsItemRef();
}

void ZRVergabeAnsatzRoot::SetLvLeistungsItemRef(ZRLVLeistungsItem* item) {
  if (m_lvLeistungsItemPtr.Get() == item) return;
  m_lvLeistungsItemPtr = item;
  SetModified();
}

ZRLV* ZRVergabeAnsatz::GetLV() {
  ZRLVLeistungsItem* item = GetLvLeistungsItemRef();
  return item ? item->GetLv(0) : nullptr;
}

// The change is passed on to the item and its LV. While the approach is not yet in a tree with an
// item, only the node itself is marked.
void ZRVergabeAnsatz::SetModified() {
  ZRLVLeistungsItem* item = GetLvLeistungsItemRef();
  if (ZRLV* lv = item ? item->GetLv(0) : nullptr) lv->SetModified(1);
  if (item) item->SetModified(1);
  ZRPersistentNode::SetModified(1);
}

ZRLVLeistungsItem* ZRVergabeAnsatz::NuPosition() {
  ZRLVLeistungsItem* item = GetLvLeistungsItemRef();
  return item && item->IsLVNUItemPosition() ? item : nullptr;
}

// ---- row ---------------------------------------------------------------------------------

void ZRVergabeAnsatz::DoDataExchange(ZRDataExchange& dx) {
  ZRPersistentNode::DoDataExchange(dx);
  const unsigned short cid = ZRVergabeAnsatz::ClassId();
  using korvel::codec::ExchangeEncoded;
  m_foreignKey.HandleKeytabThis(dx, kAnsatzTable, "BOREF", "ZRLV", "m_foreignKey", nullptr, this, cid);
  ExchangeEncoded(dx, kAnsatzTable, "EP", "m_einheitsPreis", m_einheitsPreis, cid);
  korvel::codec::ExchangeChecked(dx, kAnsatzTable, "MENGE", "m_bieterMenge", m_bieterMenge, cid);
  ExchangeEncoded(dx, kAnsatzTable, "AAF", "m_aufAbschlagsfaktor", m_aufAbschlagsfaktor, cid);
  korvel::codec::ExchangeChecked(dx, kAnsatzTable, "NUKENNZ", "m_nuKennzeichen", m_nuKennzeichen, cid);
  korvel::codec::ExchangeChecked(dx, kAnsatzTable, "EPANGLREFTYP", "m_epAngleichungRefTyp", m_epAngleichungRefTyp,
                                 cid);
  ExchangeEncoded(dx, kAnsatzTable, "EPANGL", "m_epAngleichung", m_epAngleichung, cid);
  dx.Exchange(kAnsatzTable, "REM", "m_bemerkung", m_bemerkung, cid);
  // The ids remembered from loading are handed back to the pointers before their columns are
  // exchanged; after the exchange it would be too late for this pass.
  m_vergabeEinheitPtr.RestoreUnresolvedId(dx, m_storedUnitId);
  m_vergabeBieterPtr.RestoreUnresolvedId(dx, m_storedBidderId);
  m_vergabeEinheitPtr.HandleKeytabThis(dx, kAnsatzTable, "VERGEINHREF", "ZRVergabeEinheit", "m_vergabeEinheitPtr", nullptr,
                                       this, cid);
  m_vergabeBieterPtr.HandleKeytabThis(dx, kAnsatzTable, "VERGBIETERREF", "ZRVergabeBieter", "m_vergabeBieterPtr", nullptr,
                                      this, cid);
  // The ids are remembered only on loading and only after both columns were read, when the
  // pointers hold what the row contains. UnresolvedRef later compares against them.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) {
    m_storedUnitId = m_vergabeEinheitPtr.GetObjId();
    m_storedBidderId = m_vergabeBieterPtr.GetObjId();
  }
  m_pauschPosPtr.HandleKeytabThis(dx, kAnsatzTable, "PAUSCHREF", "ZRLVPosition", "m_pauschPosPtr", nullptr, this, cid);
  m_nuEpAnglRefPtr.HandleKeytabThis(dx, kAnsatzTable, "EPANGLREF", "ZRVergabeBieter", "m_nuEpAnglRefPtr", nullptr, this,
                                    cid);
  // The shares have no column in this row; they are found through the foreign key on their own
  // side.
  m_nuEpAnteilAggr.HandleKeytabFor(dx, "ZRLvNuEpAnteil", "m_foreignKey", nullptr, this, "m_nuEpAnteilAggr", 0, 0, -1);
}

void ZRVergabeAnsatzRoot::DoDataExchange(ZRDataExchange& dx) {
  ZRVergabeAnsatz::DoDataExchange(dx);
  m_lvLeistungsItemPtr.HandleKeytabThis(dx, kAnsatzTable, "LVITEMREF", "ZRLVLeistungsItem", "m_lvLeistungsItemPtr",
                                        nullptr, this, ClassId());
}

// ---- unit, bidder, lump-sum position -----------------------------------------------------------

ZRVergabeEinheit* ZRVergabeAnsatz::GetVergabeEinheit() { return m_vergabeEinheitPtr.Get(); }
ZRVergabeBieter* ZRVergabeAnsatz::GetVergabeBieter() { return m_vergabeBieterPtr.Get(); }
ZRLVPosition* ZRVergabeAnsatz::GetNuPauschalPos() { return m_pauschPosPtr.Get(); }

void ZRVergabeAnsatz::SetVergabeEinheit(ZRVergabeEinheit* unit) {
  if (m_vergabeEinheitPtr.Get() == unit) return;
  m_vergabeEinheitPtr = unit;
  // A newly set unit makes the loaded id obsolete; keeping it would let UnresolvedRef name a
  // reference that has been replaced.
  m_storedUnitId = korvel::pid::Null();
  SetModified();
}

void ZRVergabeAnsatz::SetVergabeBieter(ZRVergabeBieter* bidder) {
  if (m_vergabeBieterPtr.Get() == bidder) return;
  m_vergabeBieterPtr = bidder;
  m_storedBidderId = korvel::pid::Null();
  SetModified();
}

// Answers the column of a loaded reference that names no row and puts its id into named. The unit
// is tested first, so when both fail only the unit is reported. With null as the answer, named is
// untouched.
const char* ZRVergabeAnsatz::UnresolvedRef(ZRPObjId& named) {
  if (m_vergabeEinheitPtr.NamesNoRow(m_storedUnitId)) {
    named = m_storedUnitId;
    return "VERGEINHREF";
  }
  if (m_vergabeBieterPtr.NamesNoRow(m_storedBidderId)) {
    named = m_storedBidderId;
    return "VERGBIETERREF";
  }
  return nullptr;
}

int ZRVergabeAnsatz::SetNuPauschalPos(ZRLVPosition* position) {
  if (m_pauschPosPtr.Get() == position) return 0;
  m_pauschPosPtr = position;
  SetModified();
  return 1;
}

bool ZRVergabeAnsatz::IsPauschaliert() { return GetNuPauschalPos() != nullptr; }

// ---- prices and shares ---------------------------------------------------------------------------

void ZRVergabeAnsatz::UnitDefs(ZRPtrArray<ZRLvNuEpAnteilDefinition*>& defs) {
  if (ZRVergabeEinheit* unit = GetVergabeEinheit()) unit->GetEpAnteilDefs(defs);
}

// Compares definitions by identity and answers the first match. Callers deal with a null
// definition beforehand, as it stands for the unit price.
ZRLvNuEpAnteil* ZRVergabeAnsatz::FindShare(ZRLvNuEpAnteilDefinition* def) {
  std::vector<ZRLvNuEpAnteil*> shares;
  m_nuEpAnteilAggr.GetAll(shares);
  for (ZRLvNuEpAnteil* share : shares)
    if (share && share->GetEpDef() == def) return share;
  return nullptr;
}

// Without a definition this is the unit price. A share that does not exist reads as empty, not as
// zero, and the completeness tests depend on that difference.
ZRCurrencyNumber ZRVergabeAnsatz::GetBieterPreis(ZRLvNuEpAnteilDefinition* def) {
  if (!def) return m_einheitsPreis;
  ZRLvNuEpAnteil* share = FindShare(def);
  return share ? share->GetAnteil() : ZRCurrencyNumber();
}

ZRCurrencyNumber ZRVergabeAnsatz::GetBieterPreisPS(ZRLvNuEpAnteilDefinition* def) {
  ZRCurrencyNumber price = GetBieterPreis(def);
  // An empty price stays empty instead of turning into the bare delta. A price of 12.50 with a
  // delta of -0.50 gives 12.00 in the same currency.
  if (price.IsEmpty() || m_effektivDelta.IsEmpty()) return price;
  return ZRCurrencyNumber(price.GetValue() + m_effektivDelta, price.GetCurrency());
}

// Ignored without a unit. Once the bidder's prices are fixed, only items with IsReLePos still
// accept a value. A share is created on its first write. Writing a share runs CheckuA even for an
// equal value, while the unit price does so only on a change; CheckuA also marks the approach
// modified.
void ZRVergabeAnsatz::SetBieterPreis(const ZRCurrencyNumber& value, ZRLvNuEpAnteilDefinition* def) {
  if (!GetVergabeEinheit()) return;
  if (GetPricesFixed()) {
    ZRLVLeistungsItem* item = GetLvLeistungsItemRef();
    if (!item || !item->IsReLePos()) return;
  }
  if (def) {
    if (ZRLvNuEpAnteil* share = FindShare(def)) {
      share->SetAnteil(value);
    } else {
      auto* added = new ZRLvNuEpAnteil;
      added->SetEpDef(def);
      added->SetAnteil(value);
      m_nuEpAnteilAggr.Add(added);  // its holder from now on
    }
    CheckuA();
    return;
  }
  if (value != m_einheitsPreis) {
    m_einheitsPreis = value;
    CheckuA();
  }
}

int ZRVergabeAnsatz::GetNumEPAnteile() {
  if (!GetVergabeEinheit()) return 0;
  ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
  UnitDefs(defs);
  return defs.GetSize();
}

bool ZRVergabeAnsatz::GetLvNuEpAnteilArray(ZRPtrArray<ZRLvNuEpAnteil*>& shares) {
  shares.RemoveAll();
  std::vector<ZRLvNuEpAnteil*> all;
  m_nuEpAnteilAggr.GetAll(all);
  for (ZRLvNuEpAnteil* share : all)
    if (share) shares.Add(share);
  return true;
}

// With no definitions this answers false while IsEPAnteileNaN answers true, so HasPrice then rests
// on the unit price alone.
bool ZRVergabeAnsatz::IsOneEPAnteilNaN() {
  ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
  UnitDefs(defs);
  for (int i = 0; i < defs.GetSize(); ++i)
    if (GetBieterPreis(defs[i]).IsEmpty()) return true;
  return false;
}

bool ZRVergabeAnsatz::IsEPAnteileNaN() {
  ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
  UnitDefs(defs);
  for (int i = 0; i < defs.GetSize(); ++i)
    if (!GetBieterPreis(defs[i]).IsEmpty()) return false;
  return true;
}

// With remove false this only asks: false as soon as a share uses the definition, true when none
// does. With remove true such shares are detached and taken out, and the answer is true. The loop
// runs over a copy of the share list, so removing from the aggregate does not disturb it.
bool ZRVergabeAnsatz::CheckRemoveEpAnteilDef(ZRLvNuEpAnteilDefinition* def, bool remove) {
  bool changed = false;
  std::vector<ZRLvNuEpAnteil*> shares;
  m_nuEpAnteilAggr.GetAll(shares);
  for (ZRLvNuEpAnteil* share : shares) {
    if (!share || share->GetEpDef() != def) continue;
    if (!remove) return false;
    share->SetEpDef(nullptr);
    m_nuEpAnteilAggr.Remove(share);
    changed = true;
  }
  if (changed) SetModified();
  return true;
}

void ZRVergabeAnsatz::SetBieterMenge(const ZRNumber& value) {
  if (!(value != m_bieterMenge)) return;
  m_bieterMenge = value;
  SetModified();
}

void ZRVergabeAnsatz::SetEffektivDelta(const ZRNumber& value) {
  if (!(value != m_effektivDelta)) return;
  m_effektivDelta = value;
  SetModified();
}

// An empty factor reads as 1, so it leaves a price as it is.
ZRFormulaNumber ZRVergabeAnsatz::GetBieterFaktor() const {
  if (m_aufAbschlagsfaktor.IsEmpty()) return ZRFormulaNumber(ZRNumber(1));
  return m_aufAbschlagsfaktor;
}

// Answers 1 only when a different factor was stored; fixed prices and an equal factor both answer
// 0.
int ZRVergabeAnsatz::SetBieterFaktor(const ZRFormulaNumber& factor) {
  korvel::RequireCalculable(factor, "bidder factor", "ZRVergabeAnsatz", "SetBieterFaktor");
  if (GetPricesFixed()) return 0;
  if (!(factor != m_aufAbschlagsfaktor)) return 0;
  m_aufAbschlagsfaktor = factor;
  SetModified();
  return 1;
}

bool ZRVergabeAnsatz::GetPricesFixed() {
  ZRVergabeBieter* bidder = GetVergabeBieter();
  return bidder && bidder->GetPricesFixed();
}

void ZRVergabeAnsatz::SetBemerkung(const ZRString& text) {
  if (text == m_bemerkung) return;
  m_bemerkung = text;
  SetModified();
}

// ---- NU mark -----------------------------------------------------------------------------------

bool ZRVergabeAnsatz::IsValidNuKennzeichen(long code) {
  // Accepts 0 and 2 to 6. CheckuA also tests for the marks 1 and 7, but on the position's own
  // mark, not on the one stored here.
  return code == 0 || (code >= 2 && code <= 6);
}

// Unlike the other setters, 1 here means that the code is valid, even when it was already set.
int ZRVergabeAnsatz::SetNuKennzeichen(long code) {
  if (!IsValidNuKennzeichen(code)) return 0;
  if (code != m_nuKennzeichen) {
    m_nuKennzeichen = code;
    SetModified();
  }
  return 1;
}

// ---- alignment ------------------------------------------------------------------------------------

int ZRVergabeAnsatz::SetNuEPAngleichungRef(ZRVergabeBieter* bidder) {
  // The kind is read before a computed bidder is replaced by null below; afterwards its type would
  // be lost and GetNuEPAngleichungRef could not look it up.
  const long kind = bidder ? bidder->GetType() : 0;
  // Only a real bidder is stored; a computed one is named by its kind.
  if (bidder && !bidder->IsReal()) bidder = nullptr;
  int changed = 0;
  if (m_nuEpAnglRefPtr.Get() != bidder) {
    m_nuEpAnglRefPtr = bidder;
    SetModified();
    changed = 1;
  }
  if (kind != m_epAngleichungRefTyp) {
    m_epAngleichungRefTyp = kind;
    SetModified();
    changed = 1;
  }
  return changed;
}

// For a computed kind the bidder is looked up in the unit on each call, so the result follows the
// unit's current bidders. Without a unit, the stored pointer is answered.
ZRVergabeBieter* ZRVergabeAnsatz::GetNuEPAngleichungRef() {
  ZRVergabeBieter* stored = m_nuEpAnglRefPtr.Get();
  if (m_epAngleichungRefTyp == 0 || m_epAngleichungRefTyp == ZRVergabeBieter::TYPE_REAL) return stored;
  ZRVergabeEinheit* unit = GetVergabeEinheit();
  if (!unit) return stored;
  ZRVergabeBieter* out = stored;
  unit->GetBieter(out, static_cast<int>(m_epAngleichungRefTyp));
  return out;
}

// Stores the alignment value and adjusts the NU mark to it: a value can lift the incomplete mark,
// and removing it can bring the mark back. Answers 1 when something was stored, else 0.
int ZRVergabeAnsatz::SetNuEPAngleichung(const ZRCurrencyNumber& value) {
  const ZRNumber& now = m_epAngleichung.GetValue();
  const ZRNumber& next = value.GetValue();
  bool change = value.GetCurrency() != m_epAngleichung.GetCurrency();
  // Going from empty to zero or back counts as a change, since zero is an alignment value and
  // empty is none.
  if (!change && ((now.IsEmpty() && next.IsZero()) || (next.IsEmpty() && now.IsZero()))) change = true;
  if (!change && next != now) {
    const ZRNumber diff = next - now;
    // Differences below 1e-7 are rounding noise: 12.5 against 12.50000001 is no change and does
    // not mark the LV modified.
    change = !diff.IsEmpty() && std::fabs(diff.ToDouble()) >= 1e-7;
  }
  if (!change) return 0;
  m_epAngleichung = value;
  SetModified();

  ZRLVLeistungsItem* position = NuPosition();
  auto* nuItem = korvel::FastCast<ZRLVNuLeistungsItem*>(position);
  if (!m_epAngleichung.IsEmpty()) {
    // An alignment value completes an incomplete offer, unless the position itself is marked as a
    // lump sum.
    if (m_nuKennzeichen == kMarkUA && nuItem && nuItem->GetNuKennzeichen(nullptr, nullptr, nullptr) != kMarkPauschal)
      SetNuKennzeichen(0);
  } else if (m_einheitsPreis.IsEmpty() && m_nuKennzeichen == 0) {
    ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
    UnitDefs(defs);
    // If every share has a price, the offer stays complete without alignment. Otherwise the mark
    // returns only when the alignment reference gives no price for the position either. It is set
    // directly because SetModified has already run.
    if (defs.GetSize() > 0 && !IsOneEPAnteilNaN()) return 1;
    ZRCurrencyNumber reference;
    ZRVergabeBieter* ref = GetNuEPAngleichungRef();
    if (ref && position && GetVergabeEinheit())
      reference = position->GetNuEP(GetVergabeEinheit(), ref, nullptr);
    if (reference.IsEmpty() && nuItem && nuItem->GetNuKennzeichen(nullptr, nullptr, nullptr) != kMarkPauschal)
      m_nuKennzeichen = kMarkUA;
  }
  return 1;
}

bool ZRVergabeAnsatz::HasNuEPAngleichung() {
  // A valid reference id is enough, even when the pointer yields no object for it.
  return korvel::pid::IsValid(m_nuEpAnglRefPtr.GetObjId()) || m_nuEpAnglRefPtr.Get() != nullptr ||
         !m_epAngleichung.IsEmpty();
}

bool ZRVergabeAnsatz::IsEPUmgelegt() {
  return GetNuEPAngleichungRef() != nullptr && !GetNuPauschalPos() && m_nuKennzeichen != kMarkPauschal;
}

// One priced share is enough, even without a unit price.
bool ZRVergabeAnsatz::HasPrice() { return !(m_einheitsPreis.IsEmpty() && IsEPAnteileNaN()); }

// Runs three steps in order, each using the mark the one before left. Example with own mark 0:
// price 12 and no quantity gives mark 6 and the default reference. Once the quantity is 10, step 1
// finds nothing missing, step 2 sets the mark to 0 and step 3 drops the reference. Items that are
// no NU position are only marked modified.
void ZRVergabeAnsatz::CheckuA() {
  ZRLVLeistungsItem* position = NuPosition();
  auto* nuItem = korvel::FastCast<ZRLVNuLeistungsItem*>(position);
  if (nuItem) {
    const long own = nuItem->GetNuKennzeichen(nullptr, nullptr, nullptr);
    ZRNumber quantity;
    if (auto* pos = korvel::FastCast<ZRLVPosition*>(position)) {
      ZRLV* lv = position->GetLv(0);
      // In the order phase the VA quantity decides, otherwise the LV quantity, so the same price
      // can be complete in one phase and incomplete in the other.
      quantity = lv && lv->IsAuftragsPhase() ? ZRNumber(pos->GetVAMenge()) : ZRNumber(pos->GetLVMenge());
    }
    const bool price = HasPrice();
    // Step 1: an incomplete offer of a position with its own mark 0 or 1.
    if (own == 0 || own == 1) {
      // An alignment value stands in for a missing price here, but step 2 asks for a real price;
      // lifting the mark because of an alignment value is done in SetNuEPAngleichung.
      const bool incomplete = (!price && m_epAngleichung.IsEmpty()) || quantity.IsEmpty();
      if (incomplete) {
        m_nuKennzeichen = kMarkUA;
        // If the unit names no default, a reference set earlier stays in place.
        if (ZRVergabeEinheit* unit = GetVergabeEinheit())
          if (ZRVergabeBieter* ref = unit->GetDefaultNuEPAngleichungRef()) SetNuEPAngleichungRef(ref);
      }
    }
    // Step 2: a price and a quantity make the offer complete again.
    const bool wasUA = m_nuKennzeichen == kMarkUA;
    if (wasUA && own != kMarkPauschal) {
      if (price && !quantity.IsEmpty()) {
        m_nuKennzeichen = 0;
      } else if (own == 7) {
        // For a position with own mark 7 a missing price lifts the incomplete mark instead of
        // causing it. With share definitions, both the share sum and the unit price must be empty.
        const bool noPrice = GetNumEPAnteile() == 0
                                 ? m_einheitsPreis.IsEmpty()
                                 : nuItem->GetNuEpAnteilSum(this).IsEmpty() && m_einheitsPreis.IsEmpty();
        if (noPrice) m_nuKennzeichen = 0;
      }
    }
    // Step 3: a complete offer keeps no alignment reference.
    if (wasUA && m_nuKennzeichen == 0 && GetNuEPAngleichungRef()) {
      // Kind and pointer are cleared together; with the kind left, GetNuEPAngleichungRef would
      // still find a computed bidder. SetModified follows at the end for all steps.
      m_epAngleichungRefTyp = 0;
      m_nuEpAnglRefPtr = static_cast<ZRVergabeBieter*>(nullptr);
    }
  }
  SetModified();
}

// ---- key ------------------------------------------------------------------------------------------

ZRVergabeAnsatzKey::ZRVergabeAnsatzKey(ZRVergabeAnsatz* approach) {
  // A null approach sets neither the unit nor the bidder of the key.
  if (!approach) return;
  m_vergabeEinheit = approach->GetVergabeEinheit();
  m_vergabeBieter = approach->GetVergabeBieter();
}
