// The transfer of an award unit's results into its single source order LV.

#include "award/ZRAuftragsLvUpdateHelper.h"

#include <cmath>
#include <exception>
#include <string>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDocFactory.h"
#include "platform/ZRLockAsk.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"
#include "support/ZRString.h"
#include "support/ZRStringUtil.h"
#include "support/ZRTrace.h"

namespace award_update {

constexpr long kMarkActivated = 5;
constexpr int kSettledSupplement = 0x10000;
constexpr int kContingencyTakesLe = 0x80;

bool Valid(const ZRNumber& v) { return !v.IsEmpty() && std::isfinite(v.GetRawValue()); }

// a + b with an empty side counting as absent.
ZRNumber Add(const ZRNumber& a, const ZRNumber& b) { return SumIgnoringEmpty(a, b); }

// An empty factor makes the product empty instead of zero, and Add then leaves it out. A sum
// without one usable product therefore stays empty, which the callers take as nothing found.
ZRNumber Times(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return {};
  return ZRNumber(a * b);
}

ZRString Amount(const ZRNumber& v) { return v.Output(2, 2, 0, -1); }

}  // namespace award_update

ZRAuftragsLvUpdateHelper::ZRAuftragsLvUpdateHelper(ZRVergabeEinheit* unit) : m_vergabeEinheit(unit) {}

// The map copies the pointers to the position lists, not the lists themselves. The source's lock
// flags and map are therefore cleared in the body; otherwise its destructor would save and unlock
// the LV early and delete lists this object still uses.
ZRAuftragsLvUpdateHelper::ZRAuftragsLvUpdateHelper(ZRAuftragsLvUpdateHelper&& other) noexcept
    : m_meldungsText(std::move(other.m_meldungsText)),
      m_meldungsId(other.m_meldungsId),
      m_flags(other.m_flags),
      m_vergabeEinheit(other.m_vergabeEinheit),
      m_vergabeBieter(other.m_vergabeBieter),
      m_auftragsLV(other.m_auftragsLV),
      m_lvGesperrt(other.m_lvGesperrt),
      m_kstrGesperrt(other.m_kstrGesperrt),
      m_gesamtGrenzwert(other.m_gesamtGrenzwert),
      m_vergabeVolumen(other.m_vergabeVolumen),
      m_kasKey(std::move(other.m_kasKey)),
      m_kostenstruktur(other.m_kostenstruktur),
      m_kostenart(other.m_kostenart),
      m_positionen(std::move(other.m_positionen)),
      m_referenzMap(other.m_referenzMap),
      m_grenzwertProItem(other.m_grenzwertProItem),
      m_checkHelper(std::move(other.m_checkHelper)) {
  other.m_lvGesperrt = false;
  other.m_kstrGesperrt = false;
  other.m_referenzMap.RemoveAll();
}

// The check helper goes first because it was given the order LV. The LV is saved before it is
// unlocked, so the lock still covers the write, and it is unlocked even when the save failed. An
// LV that could already be changed without a new lock is neither saved nor unlocked here.
ZRAuftragsLvUpdateHelper::~ZRAuftragsLvUpdateHelper() {
  m_checkHelper.reset();
  if (m_lvGesperrt && m_auftragsLV) {
    // A save that fails here cannot be reported to anyone but the trace:
    // nothing may leave a destructor.
    bool saved = false;
    std::string why = "no database";
    try {
      if (ZRDatabase* db = theDatabaseManager.SafeGetDatabase(m_auftragsLV->GetDbIdx())) {
        db->SetProjectEnviroment();
        db->SetBOEnviroment();
        saved = db->Save(m_auftragsLV, 1) != 0;
        why = "save refused";
      }
    } catch (const std::exception& e) {
      why = e.what();
    } catch (...) {
      why = "unknown error";
    }
    if (!saved) {
      ZRString path;
      int error = 0;
      const std::string line =
          "award transfer: order LV " + std::string(m_auftragsLV->GetName()) + " not saved: " + why + "\n";
      korvel::AppendTraceLine(line, path, error);
    }
    try {
      m_auftragsLV->Unlock();
    } catch (...) {
    }
  }
  if (m_kstrGesperrt && m_kostenstruktur) {
    try {
      m_kostenstruktur->Unlock();
    } catch (...) {
    }
  }
  ClearReferenceMap();
}

// The map owns its lists through plain pointers, so RemoveAll alone would leak them; each list is
// deleted before the entries are dropped.
void ZRAuftragsLvUpdateHelper::ClearReferenceMap() {
  for (const auto& pair : m_referenzMap.GetPairs()) delete pair.value;
  m_referenzMap.RemoveAll();
}

ZRAuftragsLvUpdateHelper::PositionList* ZRAuftragsLvUpdateHelper::Referenced(ZRLVPosItem* item) {
  PositionList** found = m_referenzMap.FindValue(item);
  return found ? *found : nullptr;
}

std::vector<ZRLVPosItem*> ZRAuftragsLvUpdateHelper::GetReferencedItems() const {
  std::vector<ZRLVPosItem*> items;
  for (const auto& pair : m_referenzMap.GetPairs()) items.push_back(pair.key);
  return items;
}

// The flag is set only when the lock was obtained here. An object that may already be changed
// answers true and leaves the flag as it was, so the destructor gives back just what this object
// took.
bool ZRAuftragsLvUpdateHelper::AskLock(ZRPersistent* object, bool& locked) {
  if (object->IsModifyAllowed(1)) return true;
  if (ZRLockAsk(1).Query(4, object) != 1) return false;
  locked = true;
  return true;
}

// The steps build on each other: the positions feed the reference map, the map feeds the limit
// total, and the cost structure and key must be known before the cost type is looked up. Locks
// follow the checks that need none. A lock taken before a later refusal is held until the
// destructor runs.
bool ZRAuftragsLvUpdateHelper::Prepare() {
  // Preset for the returns that set no id of their own, a refused lock among them. It also remains
  // after success, so go by the return value.
  m_meldungsId = 18591;
  ZRVergabeEinheit* unit = m_vergabeEinheit;
  if (!unit) return false;
  ZRPtrArray<ZRLV*> sources;
  unit->GetSourceAuftragLVs(sources);
  if (sources.GetSize() == 0) return false;
  if (sources.GetSize() > 1) {
    m_meldungsId = 18566;
    return false;
  }
  m_auftragsLV = dynamic_cast<ZRLVAuftrag*>(sources[0]);
  if (!m_auftragsLV) return false;
  if (!unit->IsVergabeDone(nullptr) && !unit->IsTeilVergabe(nullptr)) return false;
  m_vergabeBieter = unit->GetVergabeBieter();
  if (!m_vergabeBieter) return false;
  m_positionen.clear();
  ZRPtrArray<ZRLVLeistungsItem*> positions;
  unit->GetPositionArray(positions);
  for (int i = 0; i < positions.GetSize(); ++i)
    if (auto* p = dynamic_cast<ZRLVNUPosition*>(positions[i])) m_positionen.push_back(p);
  if (m_positionen.empty()) return false;

  ClearReferenceMap();
  if (!FillReferenceMap()) return false;

  m_kostenstruktur = dynamic_cast<ZRKostenstruktur*>(m_auftragsLV->GetKostenstruktur());
  if (!m_kostenstruktur) {
    m_meldungsId = 18567;
    return false;
  }
  const ZRString target = unit->GetZielKAS();
  if (target.IsEmpty()) {
    m_meldungsId = 18569;
    return false;
  }
  // The call below works on the member, so the lookup and the summary use the key as that call
  // leaves it.
  m_kasKey = target;
  if (!unit->AddKreditorenNummerToKAS(m_kasKey)) {
    m_meldungsId = 18568;
    return false;
  }
  ZRPtrArray<ZRLVNUPosition*> list;
  for (ZRLVNUPosition* p : m_positionen) list.Add(p);
  ZRSmallHash<ZRLVPosItem*, ZRCurrencyNumber> scratch(8);
  m_vergabeVolumen = unit->GetVergabeVolumenForLVUpdate(list, scratch);
  if (m_vergabeVolumen.IsEmpty() || m_vergabeVolumen.IsZero()) {
    m_meldungsId = 18570;
    return false;
  }
  if (!m_auftragsLV->IsLVItemTree()) {
    m_auftragsLV->LoadLVTree(true);
    m_auftragsLV->MustRecalc(m_auftragsLV, 0, nullptr);
  }
  if (!AskLock(m_auftragsLV, m_lvGesperrt)) return false;
  m_kostenart = m_kostenstruktur->GetKostenart(m_kasKey);
  // The cost structure is locked only when the cost type does not exist yet and DoUpdate will have
  // to add it.
  if (!m_kostenart && !AskLock(m_kostenstruktur, m_kstrGesperrt)) return false;
  if (!GetGesamtGrenzwertOfAufLV()) {
    m_meldungsId = 18571;
    return false;
  }

  // User texts go in as arguments of the checked formatter only.
  const ZRString kaw = theCurrencyConversionManager.GetBOKeyKAW();
  const ZRCurrencyNumber supplements = GetDavonNachtragsVolumen();
  const std::string lvName = m_auftragsLV->GetName();
  const std::string volume = award_update::Amount(m_vergabeVolumen);
  const std::string supplementText =
      award_update::Amount(supplements.GetValue()) + ZRString(" ") + supplements.GetCurrency();
  const std::string limit = award_update::Amount(m_gesamtGrenzwert);
  const std::string kawText = kaw;
  m_meldungsText.FormatResource(0, 18562, lvName, volume, kawText, supplementText, limit, kawText);
  if (!m_kostenart) {
    ZRString second;
    second.FormatResource(0, 18563, std::string(m_kasKey));
    m_meldungsText += second;
    if (theDocFactory.LookupDoc(m_kostenstruktur)) m_meldungsText += LoadResourceString(18876);
  }
  return true;
}

// Turns the links round into a map from order-LV item to the positions pointing at it. If
// positions A and B both link to item S, S gets the list A, B. A refusal can leave the map partly
// filled; the next fill in Prepare or the destructor clears it.
bool ZRAuftragsLvUpdateHelper::FillReferenceMap() {
  ZRVergabeEinheit* unit = m_vergabeEinheit;
  ZRLV* nuLv = unit->GetLV();
  const bool withTree = m_auftragsLV->IsLVItemTree() != 0;
  // A link counts when it joins a position item of this order LV to the unit's own LV. With the
  // tree loaded, the item must also report an LV.
  auto qualifies = [&](ZRLVNuPosItemZuordnung* link) -> ZRLVPosItem* {
    if (!link) return nullptr;
    auto* source = dynamic_cast<ZRLVPosItem*>(link->GetSourceItem());
    if (!source || link->GetSourceLv() != m_auftragsLV || link->GetNuLv() != nuLv) return nullptr;
    if (withTree && !source->GetLv(0)) return nullptr;
    return source;
  };
  for (ZRLVNUPosition* p : m_positionen) {
    if (!p || p->IsBedarfspositionOhneGP()) continue;
    if (p->IsAlternativ() && !p->GetNuPosExt()) continue;
    if (!p->HasAndMayEditNuReLePos(unit)) continue;
    ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
    p->GetAllNuRefs(links, nullptr, m_auftragsLV, 0);
    if (p->IstReLeAgNtPos()) {
      bool any = false;
      for (int k = 0; k < links.GetSize() && !any; ++k) any = qualifies(links[k]) != nullptr;
      if (!any) p->SetReLeAgNtPos(false);
    }
    for (int k = 0; k < links.GetSize(); ++k) {
      ZRLVPosItem* source = qualifies(links[k]);
      if (!source) continue;
      // One link that already carries a source cost type refuses the whole transfer, not just this
      // position.
      if (links[k]->GetSourceKostenart()) {
        m_meldungsId = 18802;
        return false;
      }
      PositionList* list = Referenced(source);
      if (!list) {
        list = new PositionList;
        m_referenzMap.SetAt(source, list);
      }
      list->push_back(p);
    }
  }
  return true;
}

// The limit read from an item is per unit, so it is multiplied by the quantity for the total,
// while m_grenzwertProItem keeps the unmultiplied value for DoUpdate. Quantities 10 and 4 with
// limits 25 and 50 give 250 + 200 = 450. Items with an empty or zero quantity or limit are left
// out; if none remains, the total stays empty and Prepare refuses.
bool ZRAuftragsLvUpdateHelper::GetGesamtGrenzwertOfAufLV() {
  // A second Prepare starts the total afresh instead of adding to the first.
  m_gesamtGrenzwert = ZRNumber();
  m_grenzwertProItem.RemoveAll();
  for (const auto& pair : m_referenzMap.GetPairs()) {
    ZRLVPosItem* s = pair.key;
    const ZRNumber q = s->GetAbsVAMenge(0);
    if (q.IsEmpty() || q.IsZero()) continue;
    const ZRNumber g = s->GetSummeGrenzwert(0, false);
    if (g.IsEmpty() || g.IsZero()) continue;
    m_grenzwertProItem.SetAt(s, g);
    m_gesamtGrenzwert = award_update::Add(m_gesamtGrenzwert, award_update::Times(g, q));
  }
  return !m_gesamtGrenzwert.IsEmpty();
}

ZRCurrencyNumber ZRAuftragsLvUpdateHelper::GetDavonNachtragsVolumen() {
  ZRCurrencyNumber sum = m_vergabeEinheit ? m_vergabeEinheit->GetNachtragsSumme() : ZRCurrencyNumber();
  if (sum.GetValue().IsEmpty()) sum.SetNumber(ZRNumber(0));
  return sum;
}

// Needs the bidder and the map from Prepare. The result is empty when the bidder or the
// subcontractor LV is missing or the item has no entry in the map.
ZRCurrencyNumber ZRAuftragsLvUpdateHelper::GetVergabevolumenFor(ZRLVPosItem* item) {
  ZRVergabeEinheit* unit = m_vergabeEinheit;
  ZRLV* nuLv = unit ? unit->GetLV() : nullptr;
  if (!nuLv || !nuLv->IsNachUnternehmerLV() || !m_vergabeBieter) return {};
  PositionList* list = Referenced(item);
  if (!list) return {};
  const unsigned char qt = nuLv->GetMengenTyp();
  const bool realAward = m_vergabeBieter->IsReal() != 0;
  ZRNumber s;
  for (auto it = list->rbegin(); it != list->rend(); ++it) {
    ZRLVNUPosition* p = *it;
    if (p->IstReLeAgNtPos()) {
      ZRLVNachtragItem* supplement = p->GetNachtragItem();
      if (!supplement || supplement->GetStatus() != award_update::kSettledSupplement) continue;
    }
    // With a real bidder, activated alternatives replace the position: their totals are added and
    // its own is not. If none qualifies, its own total counts after all. A position of 100 with an
    // activated alternative of 80 adds 80, and with one not activated 100.
    if (realAward && p->GetFirstAlternativPosition(unit)) {
      ZRPtrArray<ZRLVNUPosition*> alternatives;
      p->GetAllAlternativPositions(alternatives, unit);
      bool added = false;
      for (int a = 0; a < alternatives.GetSize(); ++a) {
        ZRLVNUPosition* x = alternatives[a];
        if (!x || x->GetNuKennzeichen(unit, m_vergabeBieter, nullptr) != award_update::kMarkActivated) continue;
        // FillReferenceMap lets alternatives with GetNuPosExt into the map in their own right, so
        // taking them here as well could count them twice.
        if (x->GetNuPosExt()) continue;
        s = award_update::Add(s, x->GetNuGP(0x800, qt, unit, m_vergabeBieter));
        added = true;
      }
      if (added) continue;
    }
    s = award_update::Add(s, p->GetNuGP(0x800, qt, unit, m_vergabeBieter));
  }
  return theCurrencyConversionManager.ConvertToKAW(s);
}

// Each call destroys the helper of the previous call, so a pointer obtained earlier must not be
// used afterwards.
ZRAufLVUpdateCheckHelper* ZRAuftragsLvUpdateHelper::GetCheckHelper() {
  m_checkHelper = std::make_unique<ZRAufLVUpdateCheckHelper>();
  m_checkHelper->SetLV(m_auftragsLV);
  for (const auto& pair : m_referenzMap.GetPairs()) m_checkHelper->AddTestItem(pair.key, false);
  return m_checkHelper.get();
}

// True means that something was written and no item was skipped. After false, some items may still
// have been changed, and m_flags tells of skipped ones. With leOnly set but le zero, or a unit
// without IsNuReLeMengen, no item is changed and the answer is false.
bool ZRAuftragsLvUpdateHelper::DoUpdate(int le, int leOnly) {
  ZRVergabeEinheit* unit = m_vergabeEinheit;
  if (!unit || !m_auftragsLV) return false;
  // The order LV is written only under the lock Prepare took or with the
  // right to change it (a refused Prepare leaves neither).
  if (!m_lvGesperrt && !m_auftragsLV->IsModifyAllowed(1)) {
    m_meldungsId = 18591;
    return false;
  }
  if (!leOnly) {
    unsigned status = 0;
    m_kostenart = unit->CreateKAS(m_kostenstruktur, status);
    // The status replaces the message id even on success; without a cost type the run ends before
    // an item is touched.
    m_meldungsId = static_cast<int>(status);
    if (!m_kostenart) return false;
  }
  const ZRString kaw = theCurrencyConversionManager.GetBOKeyKAW();
  bool done = false;
  bool skipped = false;
  std::vector<ZRLVKostenAnsatzItem*> lines;
  for (ZRLVPosItem* s : GetReferencedItems()) {
    if (!s) continue;
    bool skip = false;
    // A position with children takes part only when flag 17 is 1, and its internal positions are
    // skipped in just that case, so the values do not land on both levels.
    if (s->IsLVItemPosition() && s->HasChilds()) {
      skip = s->GetFlag(17) != 1;
    } else if (s->IsLVItemInternPosition()) {
      auto* intern = dynamic_cast<ZRLVInternPosition*>(s);
      ZRLVPosition* position = intern ? intern->GetPosition() : nullptr;
      if (position) {
        const int flag = position->GetFlag(17);
        if (flag == 1) {
          skip = true;
        } else if (theConfiguration.WithLEMengeIPos() && flag == 'X') {
          // For a type level of 3 the level is 2. A reported level of 1 skips the item, 2 keeps
          // it, and 4 skips it only when it has children, so an item with nothing below it still
          // receives its values.
          const int level = s->GetTypeLevel() - 1;
          const int reported = position->GetLMILevel();
          skip = reported < level || (reported > level && s->HasChilds());
        }
      }
    }
    if (skip) {
      m_flags |= FLAG_SKIPPED;
      skipped = true;
      continue;
    }
    if (unit->IsNuReLeMengen() && le) {
      TransferLeMengenFor(s);
      s->SetNuLeKoeffizient(ZRNumber(1));
      done = true;
    }
    if (leOnly) continue;
    ZRLVKostenAnsatzItem* line = unit->CreateKostenAnsatz(s, m_kostenart, true);
    if (!line) continue;
    // With a quantity of 1 on the line, the limit and award value below are amounts per unit of
    // the item.
    line->SetMenge(ZRNumber(1), 1);
    const ZRNumber* g = m_grenzwertProItem.FindValue(s);
    line->SetGrenzwertDerVergabe(ZRCurrencyNumber(g ? *g : ZRNumber(0), kaw), 1, false);
    line->SetVkWert(ZRCurrencyNumber());
    line->SetBAS(nullptr);
    line->SetBASKey(ZRString());
    ZRCurrencyNumber v;
    const ZRNumber q = s->GetGesamtVAMenge();
    // The award total is spread over the quantity: 1200 over 40 gives 30. An empty, zero or
    // non-finite quantity cannot divide and leaves the award value empty.
    if (award_update::Valid(q) && !q.IsZero()) {
      v = GetVergabevolumenFor(s);
      if (!v.GetValue().IsEmpty()) v.SetNumber(ZRNumber(v.GetValue() / q));
    }
    line->SetVergabe(v);
    // An amount already on the line is kept; only an empty one takes the award value.
    if (line->GetAnsatz().IsEmpty()) line->SetAnsatz(v, 0);
    lines.push_back(line);
    done = true;
  }
  if (done) {
    // The actions wait until the loop is over, so the recalculation requested once for the LV
    // finds every line with its values set.
    for (ZRLVKostenAnsatzItem* line : lines) theActionPool.ExecuteActionsFor(m_auftragsLV, 4232, 4232, line);
    theActionPool.ExecuteActionsFor(m_auftragsLV, ACTION_MUST_RECALC, ACTION_MUST_RECALC, m_auftragsLV);
    theActionPool.ExecuteActionsFor(m_auftragsLV, ACTION_LV_VALUES_CHANGED, 0, nullptr);
  }
  return done && !skipped;
}

// Scales the item's quantity by how far its subcontractor positions have been performed, weighted
// by unit price. Take item quantity 100, position A with new 6, VA 5, price 10, and B with new 2,
// VA 5, price 30. Then sn = 60 + 60 = 120, sv = 50 + 150 = 200 and sm = 50 + 60 = 110, so the new
// quantity is 60, the subcontracting one 55, and FLAG_LE_DIFFERS is set.
void ZRAuftragsLvUpdateHelper::TransferLeMengenFor(ZRLVPosItem* item) {
  using award_update::Add;
  using award_update::Times;
  if (m_auftragsLV->IsFiltered() && !item->IsInFilter()) {
    m_flags |= FLAG_OUTSIDE_FILTER;
    return;
  }
  if (item->IsBedarfspositionMitGP() && (m_auftragsLV->GetAuLVOption() & award_update::kContingencyTakesLe) == 0) {
    m_flags |= FLAG_CONTINGENCY;
    return;
  }
  PositionList* list = Referenced(item);
  if (!list) return;
  const ZRNumber q = item->GetGesamtVAMenge();
  ZRNumber sn, sv, sm, pn, pv, pm;
  for (auto it = list->rbegin(); it != list->rend(); ++it) {
    ZRLVNUPosition* p = *it;
    const ZRNumber n = p->GetLeMengeNeu();
    const ZRNumber v = p->GetVAMenge();
    // An empty VA quantity is smaller than any LE quantity.
    const bool above = !n.IsEmpty() && (v.IsEmpty() || n > v);
    // The part of the new quantity within the VA quantity: 6 against 5 counts as 5, 2 against 5 as
    // 2.
    const ZRNumber m = above ? v : n;
    const ZRNumber e = p->GetNuEPGesamt(m_vergabeEinheit, m_vergabeBieter).GetValue();
    if (!e.IsEmpty() && !e.IsZero()) {
      sn = Add(sn, Times(n, e));
      sv = Add(sv, Times(v, e));
      sm = Add(sm, Times(m, e));
    } else {
      // Positions without a unit price cannot be weighted. Their plain quantities decide only when
      // the priced ones give no usable divisor.
      pn = Add(pn, n);
      pv = Add(pv, v);
      pm = Add(pm, m);
    }
  }
  ZRNumber neu, nu;
  auto usable = [](const ZRNumber& d) { return award_update::Valid(d) && std::fabs(d.GetRawValue()) >= 1e-7; };
  if (usable(sv)) {
    neu = Times(q, sn).IsEmpty() ? ZRNumber() : ZRNumber(Times(q, sn) / sv);
    nu = Times(q, sm).IsEmpty() ? ZRNumber() : ZRNumber(Times(q, sm) / sv);
  } else if (usable(pv)) {
    neu = Times(q, pn).IsEmpty() ? ZRNumber() : ZRNumber(Times(q, pn) / pv);
    nu = Times(q, pm).IsEmpty() ? ZRNumber() : ZRNumber(Times(q, pm) / pv);
  }
  // Without a usable divisor both values are empty and still replace what the item held.
  item->SetLeMengeNeu(neu, 1, 0);
  item->SetLeNuMenge(nu);
  if (!(neu == nu)) m_flags |= FLAG_LE_DIFFERS;
}
