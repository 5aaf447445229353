// What an award unit does for the transfer of its award into the order LV:
// its source order LVs, the cost type of the awarded subcontractor, the one
// cost-estimate line per referenced position, the volume of the update and
// the RE/LE quantity mode.

#include <functional>
#include <set>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRLockAsk.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRPersistent.h"
#include "positions/ZRLVPosItem.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace award_auftrag {

// Results of GetNuKennzeichen that decide whether a position gets a price in the table for the LV
// update.
constexpr long kMarkActivated = 5;
constexpr long kMarkExtraCosts = 7;

// The unit's subcontractor positions.
void NuPositions(ZRVergabeEinheit& unit, std::vector<ZRLVNUPosition*>& out) {
  // Positions of the unit that are not ZRLVNUPosition objects are passed over, and the vector is
  // added to without being emptied.
  ZRPtrArray<ZRLVLeistungsItem*> positions;
  unit.GetPositionArray(positions);
  for (int i = 0; i < positions.GetSize(); ++i)
    if (auto* p = dynamic_cast<ZRLVNUPosition*>(positions[i])) out.push_back(p);
}

// Every link of every position of the unit, until `stop` answers true.
bool AnyLink(ZRVergabeEinheit& unit, const std::function<bool(ZRLVNuPosItemZuordnung*)>& stop) {
  std::vector<ZRLVNUPosition*> positions;
  NuPositions(unit, positions);
  for (ZRLVNUPosition* p : positions) {
    ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
    p->GetAllNuRefs(links, nullptr, nullptr, 0);
    for (int k = 0; k < links.GetSize(); ++k)
      if (links[k] && stop(links[k])) return true;
  }
  return false;
}

// Lets go of a lock taken here on every path, an exception included.
class UnlockOnExit {
 public:
  UnlockOnExit() = default;
  // A copy would hold the same object and unlock it a second time.
  UnlockOnExit(const UnlockOnExit&) = delete;
  UnlockOnExit& operator=(const UnlockOnExit&) = delete;
  ~UnlockOnExit() {
    try {
      Now();
    } catch (...) {
      // Nothing may leave a destructor.
    }
  }
  void Hold(ZRPersistent* object) { m_object = object; }
  bool Holds() const { return m_object != nullptr; }
  void Now() {
    // The pointer is cleared before Unlock runs, so a later call or the destructor cannot unlock
    // again, even if Unlock throws.
    ZRPersistent* object = m_object;
    m_object = nullptr;
    if (object) object->Unlock();
  }

 private:
  ZRPersistent* m_object = nullptr;
};

// Saves the LV over its own database and lets go of the lock held for it.
void SaveAndUnlock(ZRPersistent* object, UnlockOnExit& lock) {
  // Without a database nothing is saved, but the lock is still released. If saving throws, the
  // guard's destructor releases it.
  if (ZRDatabase* db = theDatabaseManager.SafeGetDatabase(object->GetDbIdx())) {
    db->SetProjectEnviroment();
    db->SetBOEnviroment();
    db->Save(object, 1);
  }
  lock.Now();
}

}  // namespace award_auftrag

// Rebuilds the unit's stored list on each call from the links of its positions. The LVs are
// appended to the caller's array, but the count returned is that of the unit's list alone.
int ZRVergabeEinheit::GetSourceAuftragLVs(ZRPtrArray<ZRLV*>& lvs) {
  ClearSourceAuftragLVs();
  std::vector<ZRLVNUPosition*> positions;
  award_auftrag::NuPositions(*this, positions);
  // The set drops duplicates, as many positions may link to the same order LV. It sorts by
  // descending address, so the walking direction has no effect on the result and the order carries
  // no meaning.
  std::set<ZRLV*, std::greater<ZRLV*>> found;
  for (auto p = positions.rbegin(); p != positions.rend(); ++p) {
    ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
    (*p)->GetAllNuRefs(links, nullptr, nullptr, 0);
    for (int k = links.GetUpperBound(); k >= 0; --k) {
      ZRLV* source = links[k] ? links[k]->GetSourceLv() : nullptr;
      if (dynamic_cast<ZRLVAuftrag*>(source)) found.insert(source);
    }
  }
  m_sourceAuftragLVs.assign(found.begin(), found.end());
  m_sourceAuftragLVsGeladen = true;
  for (ZRLV* lv : m_sourceAuftragLVs) lvs.Add(lv);
  return static_cast<int>(m_sourceAuftragLVs.size());
}

void ZRVergabeEinheit::ClearSourceAuftragLVs() {
  m_sourceAuftragLVs.clear();
  m_sourceAuftragLVsGeladen = false;
}

// Appends the creditor number of the awarded bidder to the key: "12.34" with number "70001"
// becomes "12.34.70001". A key that already ends in ".70001" stays as it is and still counts as
// success, so a repeated call does no harm. On false the key is unchanged.
bool ZRVergabeEinheit::AddKreditorenNummerToKAS(ZRString& key) {
  ZRVergabeBieter* awarded = nullptr;
  // A partial award is looked for only when there is no complete one.
  if (!IsVergabeDone(&awarded)) IsTeilVergabe(&awarded);
  if (!awarded || !awarded->HasBieterAdr()) return false;
  ZRString number = awarded->GetKrediNr();
  number.Trim();
  if (number.IsEmpty()) return false;
  const ZRString suffix = ZRString(".") + number;
  const std::string& k = key;
  const std::string& s = suffix;
  if (k.size() >= s.size() && k.compare(k.size() - s.size(), s.size(), s) == 0) return true;
  key += suffix;
  return true;
}

// Returns the cost type for the target key plus creditor number, creating it below the nearest
// existing parent if needed. The specific failures are told apart by status, which is reset to 0
// at the start.
ZRKostenart* ZRVergabeEinheit::CreateKAS(ZRKostenstruktur* structure, unsigned& status) {
  status = 0;
  if (!structure) {
    status = 18567;
    return nullptr;
  }
  const ZRString target = GetZielKAS();
  if (target.IsEmpty()) {
    status = 18569;
    return nullptr;
  }
  ZRString key = target;
  if (!AddKreditorenNummerToKAS(key)) {
    status = 18568;
    return nullptr;
  }
  // An existing cost type is returned before any lock is requested, so this case writes nothing.
  if (ZRKostenart* existing = structure->GetKostenart(key)) return existing;

  ZRKostenart* parent = structure->GetKostenart(target);
  // Shortens the target key at its last dot until a cost type is found: "12.34.56", then "12.34",
  // then "12". A dot at the very front also ends the search, which avoids looking up an empty key.
  // After that the structure's keyless GetKostenart supplies the parent.
  for (ZRString cut = target; !parent;) {
    const int dot = cut.ReverseFind(".");
    if (dot <= 0) break;
    cut = cut.Left(dot);
    parent = structure->GetKostenart(cut);
  }
  if (!parent) parent = structure->GetKostenart();
  if (!parent) {
    status = 18681;
    return nullptr;
  }
  // The structure is shared master data: it is written only with its lock.
  award_auftrag::UnlockOnExit lock;
  // A lock is taken, and later released, only if the structure is not modifiable already; one held
  // by the caller is therefore left alone.
  if (!structure->IsModifyAllowed(1)) {
    if (ZRLockAsk(1).Query(4, structure) != 1) {
      status = 18591;
      return nullptr;
    }
    lock.Hold(structure);
  }
  ZRKostenart* made = structure->NewKostenart();
  if (!made) return nullptr;
  // A parent text of "?" counts as no text. Parent "Walls" and bidder "A" give "Walls, A", while
  // parent "?" gives just "A".
  ZRString text = parent->GetKurzBez() == "?" ? ZRString() : parent->GetKurzBez();
  ZRVergabeBieter* award = GetVergabeBieter();
  const ZRString name = award ? award->GetBieterName() : ZRString();
  if (!name.IsEmpty()) {
    if (!text.IsEmpty()) text += ", ";
    text += name;
  }
  made->SetKurzBez(text);
  made->SetText(text);
  made->SetKas(key);
  made->SetHauptkostenart(0);
  made->SetEigenleistung(0);
  structure->SetKostenart(parent, made);
  if (ZRDatabase* db = theDatabaseManager.SafeGetDatabase(structure->GetDbIdx())) {
    db->Save(made, 1);
    db->Save(structure, 1);
  }
  // The lock is released before the actions run, so they do not execute under a lock taken here.
  lock.Now();
  theActionPool.ExecuteActionsFor(structure, ACTION_STAMMDATEN_CHANGED, ACTION_STAMMDATEN_CHANGED, structure);
  return made;
}

// Returns one line of the item carrying the given cost type. With reuse the first line is kept and
// its siblings are deleted; otherwise, or if there is no usable first line, a new one is
// generated. Null means no item, no usable key or no line generated.
ZRLVKostenAnsatzItem* ZRVergabeEinheit::CreateKostenAnsatz(ZRLVPosItem* item, ZRKostenart* kostenart, bool reuse) {
  if (!item) return nullptr;
  ZRLVKostenAnsatzItem* root = item->GetRealKostenAnsatzTree();
  ZRLVKostenAnsatzItem* line = nullptr;
  if (root && reuse) {
    // Only lines of the estimate are taken or deleted, whatever else the tree holds.
    auto* top = dynamic_cast<ZRLVKostenAnsatzItem*>(root->GetRoot());
    if (!top) top = root;
    if (top->GetNumChilds() > 0) {
      line = dynamic_cast<ZRLVKostenAnsatzItem*>(top->GetChildItemAt(0));
      // Runs from the back so that a deletion does not shift the indexes still to come: of four
      // children 3, 2 and 1 go and 0 stays. If child 0 is not an estimate line, nothing is
      // deleted.
      for (int i = top->GetNumChilds() - 1; line && i >= 1; --i)
        if (auto* other = dynamic_cast<ZRLVKostenAnsatzItem*>(top->GetChildItemAt(i))) item->DeleteKostenansatzTree(other);
    }
  }
  if (!line) {
    // The key is needed only for generating, so a reused line does not depend on a target key or
    // creditor number.
    ZRString key = GetZielKAS();
    if (key.IsEmpty() || !AddKreditorenNummerToKAS(key)) return nullptr;
    if (root) {
      ZRLVKostenAnsatzItem* main = root;
      item->GenerateKostenansatz(main, line, key, 0, 0);
    } else {
      // Without a tree the first output of the call is the line wanted, and the second is not
      // used. With a tree the root goes in first and the line comes back second.
      ZRLVKostenAnsatzItem* sub = nullptr;
      item->GenerateKostenansatz(line, sub, key, 0, 1);
    }
    if (!line) return nullptr;
  }
  line->SetKostenArt(kostenart, 1);
  line->SetKostenartKey(ZRString());
  return line;
}

ZRNumber ZRVergabeEinheit::GetVergabeVolumenForLVUpdate(const ZRPtrArray<ZRLVNUPosition*>& positions,
                                                        ZRSmallHash<ZRLVPosItem*, ZRCurrencyNumber>& table) {
  using namespace award_auftrag;
  // Fills the table with a price per position and returns the award volume. That volume comes from
  // its own calculation at the end and is not the sum of the table, so positions skipped below do
  // not change it here. Without positions, LV or award bidder the result is an empty number and
  // the table stays untouched.
  ZRVergabeBieter* award = GetVergabeBieter();
  if (positions.GetSize() == 0 || !GetLV() || !award) return {};
  const bool realAward = award->IsReal() != 0;
  for (int i = 0; i < positions.GetSize(); ++i) {
    ZRLVNUPosition* p = positions[i];
    if (!p || p->IsBedarfspositionOhneGP() || p->IsParentAlternativ()) continue;
    // Only a real award bidder activates alternatives: the look-up is asked for it alone.
    if (realAward && p->GetFirstAlternativPosition(this)) {
      ZRPtrArray<ZRLVNUPosition*> alternatives;
      p->GetAllAlternativPositions(alternatives, this);
      bool replaced = false;
      for (int a = 0; a < alternatives.GetSize() && !replaced; ++a) {
        ZRLVNUPosition* x = alternatives[a];
        // One activated alternative without a GetNuPosExt result is enough to leave the base
        // position out of the table.
        replaced = x && x->GetNuKennzeichen(this, award, nullptr) == kMarkActivated && !x->GetNuPosExt();
      }
      if (replaced) continue;
    }
    // Asked without unit and bidder, unlike the test of the alternatives above.
    if (p->GetNuKennzeichen(nullptr, nullptr, nullptr) == kMarkExtraCosts) continue;
    if (auto* supplement = dynamic_cast<ZRNuNachtragItem*>(p->GetNachtragItem()))
      if (!supplement->IsPartOfNuReLeSumme()) continue;
    const ZRNumber price = p->GetNuEPGesamtOhneParentAAFs(this, award);
    // A position without a price gets no entry at all, rather than an entry with an empty amount.
    if (price.IsEmpty()) continue;
    table.SetAt(p, ZRCurrencyNumber(price, theCurrencyConversionManager.GetBOKeyKAW()));
  }
  return GetVergabeVolumen(true, 1, false).GetValue();
}

// Switches the mode flag of the unit and carries it over to the linked positions of its single
// source order. Returns 1 when done or when there is nothing to carry over, 0 when there are
// several source orders or the lock is not obtained.
int ZRVergabeEinheit::SetNuReLeMengen(int on) {
  const int before = m_flag;
  // Only the one bit is set or cleared, and the other flags in m_flag survive.
  const int after = on ? (before | static_cast<int>(FLAG_RELE)) : (before & ~static_cast<int>(FLAG_RELE));
  if (after == before) return 1;
  m_flag = after;
  SetModified(1);

  std::vector<ZRLVNUPosition*> positions;
  award_auftrag::NuPositions(*this, positions);
  ZRPtrArray<ZRLV*> sources;
  if (positions.empty() || GetSourceAuftragLVs(sources) == 0) return 1;
  if (sources.GetSize() > 1) return 0;
  auto* order = dynamic_cast<ZRLVAuftrag*>(sources[0]);
  if (!order) return 1;
  award_auftrag::UnlockOnExit lock;
  // An order that is modifiable already is changed without taking a lock, and is then neither
  // saved nor unlocked at the end.
  if (!order->IsModifyAllowed(1)) {
    if (ZRLockAsk(1).Query(4, order) != 1) return 0;
    lock.Hold(order);
  }
  ZRLV* nuLv = GetLV();
  for (ZRLVNUPosition* p : positions) {
    ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
    p->GetAllNuRefs(links, nullptr, order, 0);
    for (int k = 0; k < links.GetSize(); ++k) {
      ZRLVNuPosItemZuordnung* link = links[k];
      if (!link) continue;
      auto* source = dynamic_cast<ZRLVPosItem*>(link->GetSourceItem());
      // Only links between this order and the unit's own LV count. The first that fits settles the
      // position, and its remaining links are not visited.
      if (!source || link->GetSourceLv() != order || link->GetNuLv() != nuLv) continue;
      // Switching on writes a coefficient of 0, while switching off writes an empty number; the
      // two must not be mixed up.
      source->SetNuLeKoeffizient(on ? ZRNumber(0) : ZRNumber());
      break;
    }
  }
  order->SetNuAeRef(on ? this : nullptr);
  if (lock.Holds()) award_auftrag::SaveAndUnlock(order, lock);
  return 1;
}

bool ZRVergabeEinheit::HasBedarfPosMitGP() {
  std::vector<ZRLVNUPosition*> positions;
  award_auftrag::NuPositions(*this, positions);
  for (ZRLVNUPosition* p : positions)
    if (p->IsBedarfspositionMitGP()) return true;
  return false;
}

bool ZRVergabeEinheit::HasPosWithSourceKas() {
  // True as soon as one link has an estimate line as its source item.
  return award_auftrag::AnyLink(*this, [](ZRLVNuPosItemZuordnung* link) {
    ZRLVItem* source = link->GetSourceItem();
    return source && source->IsLVItemKostenAnsatz();
  });
}

bool ZRVergabeEinheit::HasPosWithSourceKasAusw() {
  // Looks for links that have a source cost type but no source item. No single link can satisfy
  // both this and the method above, though a unit may satisfy both through different links.
  return award_auftrag::AnyLink(*this, [](ZRLVNuPosItemZuordnung* link) {
    return !link->GetSourceItem() && link->GetSourceKostenart();
  });
}
