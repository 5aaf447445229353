/*
 * Takes calculations from catalogue positions over into the items of an LV and can read them back
 * out. A writing run goes through RunFrame: Initialize obtains the locks, TakeOverCostTypes adds
 * and saves missing cost types, a dictionary by cost type number is built, the caller's work
 * writes items through WriteOne, and Finalize reports the counts and restores the locks. The
 * members hold the state of one run, while status and counts travel in the URSRetStruct.
 * GetURSNummernForLV and CreateAndGetUrsVarFromLvPos only read from the LV and need no frame.
 */
#include "lvkinds/ZRLVURSDatenuebernahme.h"

#include <functional>
#include <string>
#include <utility>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRLockAsk.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRStammdatenBO.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRCurrencyNumber.h"

namespace {

// Runs the closing of a run on every path once its preparation succeeded.
class UrsClosingGuard {
 public:
  explicit UrsClosingGuard(std::function<void()> close) : m_close(std::move(close)) {}
  UrsClosingGuard(const UrsClosingGuard&) = delete;
  UrsClosingGuard& operator=(const UrsClosingGuard&) = delete;
  ~UrsClosingGuard() {
    if (m_close) m_close();
  }

 private:
  std::function<void()> m_close;
};

ZRString UrsIntText(int v) { return ZRString(std::to_string(v)); }

// Visits an item before its children and accepts a null item, so callers can pass a child slot
// unchecked.
template <class F>
void UrsPreOrder(ZRLVItem* item, F&& visit) {
  if (!item) return;
  visit(item);
  for (int i = 0; i < item->GetNumChilds(); ++i) UrsPreOrder(item->GetChildItemAt(i), visit);
}

}  // namespace

// The type is recognised by comparing the text with two loaded resource texts; a text that equals
// neither counts as type 1. Key depends on this result to decide whether the manufacturer belongs
// in a single item's key.
int ZRLVURSDatenuebernahme::GetKatType(const ZRString& katalogText) {
  ZRString t4, t5;
  t4.LoadOrDefault(19634, "");
  t5.LoadOrDefault(21245, "");
  if (katalogText == t4) return 4;
  if (katalogText == t5) return 5;
  return 1;
}

bool ZRLVURSDatenuebernahme::IsValidKey(const ZRString& key) {
  if (key.empty() || key.size() > kMaxKeyLength) return false;
  // Unsigned, so bytes above 0x7f pass: 0xE4 is 228 here, but as a signed char it would be -28 and
  // fail as a control character.
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool ZRLVURSDatenuebernahme::IsURSImportPossible(ZRLVLeistungsItem* item) {
  return item && (item->IsLVItemPosition() || item->IsLVItemInternPosition());
}

// Works out where a new item would go. After a position it is the next slot under the same parent,
// so an item at index 2 gives index 3; in a group it is the end, so four children give index 4.
// The out parameters may be null and are written only on success.
int ZRLVURSDatenuebernahme::CanInsertItemAfter(ZRLVLeistungsItem* item, int* asPosition, ZRLVLeistungsItem** parent,
                                               int* index) {
  if (!item) return 0;
  int pos = 0, idx = 0;
  ZRLVLeistungsItem* par = nullptr;
  if (item->IsLVItemPosition() || item->IsLVItemInternPosition()) {
    par = dynamic_cast<ZRLVLeistungsItem*>(item->GetParentItem());
    if (!par) return 0;
    // The new item takes the kind of its neighbour: 1 asks for a position, 0 for an intern
    // position.
    pos = item->IsLVItemPosition() ? 1 : 0;
    idx = item->GetIndex() + 1;
  } else if (item->IsLVItemGroup()) {
    for (int i = 0; i < item->GetNumChilds(); ++i) {
      ZRLVItem* child = item->GetChildItemAt(i);
      // A group that contains groups takes no positions directly, so one subgroup is enough to
      // refuse.
      if (child && child->IsLVItemGroup()) return 0;
    }
    par = item;
    pos = 1;
    idx = item->GetNumChilds();
  } else {
    return 0;
  }
  if (asPosition) *asPosition = pos;
  if (parent) *parent = par;
  if (index) *index = idx;
  return 1;
}

// Clears what an earlier run left behind, since the object can be used for several runs. The
// catalogue currency is not touched and keeps its value.
void ZRLVURSDatenuebernahme::ResetMembers() {
  m_database = nullptr;
  m_lv = nullptr;
  m_kostenstruktur = nullptr;
  m_einheitenBO = nullptr;
  m_anzNeueEinheiten = m_anzNeueKostenarten = m_anzNeueHauptkostenarten = 0;
  m_permissionKostenstruktur = m_permissionLV = m_permissionEinheiten = 0;
  m_units.clear();
  m_unitsRead = false;
  m_newUnits.clear();
  m_newKostenarten.clear();
}

// Prepares a run and returns eOk only when the tree, units and cost structure are there and all
// three locks are granted. On failure the locks obtained so far are given back here, because the
// caller then runs no Finalize.
int ZRLVURSDatenuebernahme::Initialize(ZRLV* lv, URSRetStruct* ret) {
  *ret = URSRetStruct{};
  ResetMembers();
  m_lv = lv;
  ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
  if (!tree || !tree->GetRootItem()) return ret->status = eKeinBaum;
  // The permission is noted before the lock is asked for; RestoreLock needs the earlier state to
  // return to.
  m_permissionLV = lv->GetPermission();
  m_database = lv->GetDatabase();
  m_einheitenBO = ZRStammdatenBO::GetStammdatenBO(ZRUnit::GetThisClass(), m_database);
  if (!m_einheitenBO) return ret->status = eKeineEinheiten;
  m_kostenstruktur = dynamic_cast<ZRKostenstruktur*>(lv->GetKostenstruktur());
  if (!m_kostenstruktur) return ret->status = eKeineKostenstruktur;
  m_permissionKostenstruktur = m_kostenstruktur->GetPermission();
  // Permission 2 needs no question, and RestoreLock accordingly leaves such an object alone.
  if (m_permissionKostenstruktur != 2 && ZRLockAsk(1).Query(1, m_kostenstruktur, nullptr) != 1)
    return ret->status = eKostenstrukturGesperrt;
  if (m_permissionLV != 2 && ZRLockAsk(1).Query(1, lv, nullptr) != 1) {
    RestoreLock(m_kostenstruktur, m_permissionKostenstruktur);
    return ret->status = eLVGesperrt;
  }
  // Units are shared master data: asked like the cost structure.
  m_permissionEinheiten = m_einheitenBO->GetPermission();
  if (m_permissionEinheiten != 2 && ZRLockAsk(1).Query(1, m_einheitenBO, nullptr) != 1) {
    RestoreLock(m_kostenstruktur, m_permissionKostenstruktur);
    RestoreLock(lv, m_permissionLV);
    return ret->status = eEinheitenGesperrt;
  }
  m_anzNeueEinheiten = m_anzNeueKostenarten = m_anzNeueHauptkostenarten = 0;
  return eOk;
}

// Puts an object back to the permission it had before the run: 2 was held already and stays, 1 is
// set again through Lock, and anything else is unlocked.
void ZRLVURSDatenuebernahme::RestoreLock(ZRPersistent* object, int permission) {
  if (!object || permission == 2) return;
  if (permission == 1)
    object->Lock(nullptr, nullptr, 0, 0);
  else
    object->Unlock();
}

// Counterpart of a successful Initialize. The counts of new records reach the caller only here, so
// they are also reported when the run stops after its preparation.
void ZRLVURSDatenuebernahme::Finalize(URSRetStruct* ret) {
  ret->anzKostenarten = m_anzNeueKostenarten;
  ret->anzHauptkostenarten = m_anzNeueHauptkostenarten;
  ret->anzEinheiten = m_anzNeueEinheiten;
  RestoreLock(m_kostenstruktur, m_permissionKostenstruktur);
  RestoreLock(m_lv, m_permissionLV);
  RestoreLock(m_einheitenBO, m_permissionEinheiten);
  m_units.clear();
  m_unitsRead = false;
}

// Finds the unit with this text or creates it. Returns null when the text is empty or not usable
// as a key; callers then leave the unit they have unchanged.
ZRUnit* ZRLVURSDatenuebernahme::CheckAndCreateUnit(const ZRString& text) {
  if (text.empty() || !m_einheitenBO) return nullptr;
  if (!m_unitsRead) {
    std::vector<ZRStammdatum*> records;
    m_einheitenBO->GetStammdaten(records, 0);
    // The cache is filled once per run; of several units with the same text, emplace keeps the
    // first.
    for (ZRStammdatum* r : records)
      if (auto* unit = dynamic_cast<ZRUnit*>(r)) m_units.emplace(std::string(unit->GetUnit()), unit);
    m_unitsRead = true;
  }
  if (auto it = m_units.find(std::string(text)); it != m_units.end()) return it->second;
  // Only new units are held to the key rules, so an existing unit is found even if its text would
  // fail them.
  if (!IsValidKey(text)) return nullptr;
  auto* unit = new ZRUnit(text, text, static_cast<short>(m_database ? m_database->GetDbIdx() : -1));
  m_einheitenBO->AddStammdatum(unit, 1);
  // Entered in both lists: m_newUnits so that it gets saved, m_units so that the next line with
  // the same text finds it instead of creating a second one.
  m_newUnits.push_back(unit);
  m_units.emplace(std::string(text), unit);
  ++m_anzNeueEinheiten;
  return unit;
}

bool ZRLVURSDatenuebernahme::UebernehmeKostenarten(ZRKostenstruktur* ks, const KostenartenHash& kostenarten) {
  if (!ks || !ks->GetRoot()) return false;
  // The result is ignored on purpose of the loop: a cost type that exists already or has an
  // unusable number is passed over and does not stop the others.
  for (int i = 0; i < kostenarten.GetSize(); ++i) UebernehmeKostenart(ks, kostenarten.GetValueAt(i));
  return true;
}

bool ZRLVURSDatenuebernahme::UebernehmeKostenart(ZRKostenstruktur* ks, URSKostenart* kostenart) {
  if (!ks || !kostenart) return false;
  const ZRString& key = kostenart->GetBedarfsnummer();
  if (!IsValidKey(key)) return false;
  ZRKostenart* parent = nullptr;  // the structure's root
  for (ZRKostenart* k : ks->GetKostenarten()) {
    if (!k) continue;
    // An existing cost type is left as it is, price included, so repeating a takeover creates no
    // second one with the same number.
    if (k->GetKas() == key) return false;
    const ZRNumber need = k->GetURSBedarfsart();
    // A cost type with the same need becomes the parent. An empty need is tested first so that it
    // is never compared as a number.
    if (!need.IsEmpty() && need.Int() == kostenart->GetBedarfsart()) parent = k;
  }
  auto* neu = new ZRKostenart();
  if (m_database) neu->SetDbIdx(m_database->GetDbIdx());
  neu->SetKey(key);
  neu->SetKurzBez(kostenart->GetBezeichnung());
  neu->SetNotiz(kostenart->GetNotizen());
  if (ZRUnit* unit = CheckAndCreateUnit(kostenart->GetEinheit())) neu->SetEinh(unit);
  // The catalogue prices are in the catalogue currency; the cost type holds the calculation currency.
  neu->SetKosten(ZRFormulaCurrencyNumber(
      theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(kostenart->GetPreis(), m_katalogWaehrung))));
  neu->SetStundenkostenart(kostenart->GetBedarfsart() == 3 ? 1 : 0);
  neu->SetURSBedarfsart(ZRNumber(kostenart->GetBedarfsart()));
  ks->AddKostenart(neu, parent);
  m_newKostenarten.push_back(neu);
  ++m_anzNeueKostenarten;
  // Without a parent the cost type hangs directly under the root and counts as a main cost type as
  // well as a new one.
  if (!parent) ++m_anzNeueHauptkostenarten;
  return true;
}

// Must be built after the new cost types were added, or their lines would not resolve. The
// pointers remain owned by the structure, and for equal numbers the first cost type is kept.
void ZRLVURSDatenuebernahme::GenerateKasToKoartPtrDictionary(const std::vector<ZRKostenart*>& kostenarten,
                                                             KoartDictionary& dictionary) {
  dictionary.clear();
  dictionary.reserve(kostenarten.size());
  for (ZRKostenart* k : kostenarten)
    if (k) dictionary.emplace(std::string(k->GetKas()), k);
}

bool ZRLVURSDatenuebernahme::TakeOverCostTypes(const KostenartenHash& kostenarten, URSRetStruct* ret) {
  if (!UebernehmeKostenarten(m_kostenstruktur, kostenarten)) {
    ret->status = eKeineWurzel;
    return false;
  }
  // Units go first, because the new cost types saved below may refer to them.
  SaveNewUnits();
  if (m_database && m_anzNeueKostenarten > 0) {
    for (ZRKostenart* k : m_newKostenarten) m_database->Save(k, 1);
    // The structure itself is saved only when it gained cost types, and after them.
    m_database->Save(m_kostenstruktur, 1);
  }
  m_newKostenarten.clear();
  return true;
}

void ZRLVURSDatenuebernahme::SaveUnitsIfGrown(int unitsBefore) {
  if (m_anzNeueEinheiten > unitsBefore) SaveNewUnits();
}

// The unit master data is not a stored object of its own here: its new
// records are stored one by one.
void ZRLVURSDatenuebernahme::SaveNewUnits() {
  if (m_database)
    for (ZRUnit* unit : m_newUnits) m_database->Save(unit, 1);
  // Emptied in any case, so a later call saves only units created since.
  m_newUnits.clear();
}

// Turns the failure of one position into a count and resets the status, so a run over many
// positions goes on and still ends with eOk. Other status values are kept.
void ZRLVURSDatenuebernahme::CountFailure(URSRetStruct* ret) {
  if (ret->status != eKostenansatzFehler) return;
  ++ret->anzFehler;
  ret->status = eOk;
}

// Looks up the line's cost type by number and climbs its parents to the nearest main cost type,
// which may be the cost type itself. Callers must test the result: kostenart can already be set
// when no main type is found and null is returned.
ZRKostenart* ZRLVURSDatenuebernahme::ResolveLine(URSKostenansatz* line, const KoartDictionary& dictionary,
                                                 ZRKostenart** kostenart) const {
  if (!line) return nullptr;
  auto it = dictionary.find(std::string(line->GetBedarfsnummer()));
  if (it == dictionary.end() || !it->second) return nullptr;
  if (kostenart) *kostenart = it->second;
  for (ZRKostenart* k = it->second; k; k = k->GetParentKostenart())
    if (k->IsHauptkostenart()) return k;
  return nullptr;
}

bool ZRLVURSDatenuebernahme::CreateAndAddKostenansatz(ZRLVLeistungsItem* item, URSKostenansatz* line,
                                                      const KoartDictionary& dictionary) {
  if (!item || !line) return false;
  ZRKostenart* kostenart = nullptr;
  ZRKostenart* main = ResolveLine(line, dictionary, &kostenart);
  // The short circuit matters, since AddResolvedLine uses kostenart without checking it.
  return main && AddResolvedLine(item, line, main, kostenart);
}

bool ZRLVURSDatenuebernahme::AddResolvedLine(ZRLVLeistungsItem* item, URSKostenansatz* line, ZRKostenart* main,
                                             ZRKostenart* kostenart) {
  ZRLVKostenAnsatzItem* neu = item->GenerateKostenansatz(main, kostenart);
  if (!neu) return false;
  neu->SetMenge(line->GetKasMenge(), 1);
  // The rate stays at its default unless the catalogue gives a unit cost that differs from the
  // cost type's own. In one currency, a cost type at 12.50 with a catalogue value of 12.50 passes
  // the default rate, while 13.00 passes 13.00.
  ZRCurrencyNumber rate;
  if (!line->GetKostEinh().IsEmpty()) {
    ZRCurrencyNumber catalogue(line->GetKostEinh(), m_katalogWaehrung);
    const ZRCurrencyNumber own = kostenart->GetKosten();
    if (!(catalogue == own)) rate = catalogue;
  }
  neu->SetAnsatz(rate, 0);
  return true;
}

// Replaces the calculation of one item by that of a catalogue position, in three steps: resolve
// the lines, remove the old calculation, write the new fields and lines. Surcharge items are
// skipped without a status. It needs a frame set up by Initialize, because new units go into the
// run's lists.
void ZRLVURSDatenuebernahme::WriteOne(ZRLVLeistungsItem* item, URSPosition* position, URSRetStruct* ret,
                                      const KoartDictionary& dictionary) {
  if (!item || !position || item->IsZuschlag()) return;
  // Every line must find its cost type and main type before the old calculation goes.
  ZRPtrArray<URSKostenansatz*>* lines = position->GetKostenansaetze();
  // Entry i belongs to line i, which the writing loop at the end relies on; an unresolved line
  // therefore ends the method instead of being left out.
  m_resolved.clear();
  for (int i = 0; i < lines->GetSize(); ++i) {
    ZRKostenart* kostenart = nullptr;
    ZRKostenart* main = ResolveLine(lines->GetAt(i), dictionary, &kostenart);
    if (!main) {
      ret->status = eKostenansatzFehler;
      return;
    }
    m_resolved.push_back({main, kostenart});
  }

  ZRLVItemTree* tree = m_lv ? m_lv->GetLVItemTree() : nullptr;
  // One kind of old calculation is removed, in this order: child items, a referenced previous
  // value, the item's own estimate tree. Each case raises anzKalkErsetzt and its own counter; an
  // item without a calculation raises neither.
  if (item->GetNumChilds() > 0 && tree) {
    // Backwards, so that deleting a child does not shift the indexes of those still to be deleted.
    for (int i = item->GetNumChilds() - 1; i >= 0; --i) tree->DeleteItem(item->GetChildItemAt(i));
    ++ret->anzKalkErsetzt;
    ++ret->anzKinderGeloescht;
  } else if (item->GetVorwert() && item->IsVorwertReferenced()) {
    item->SetVorwertPtr(nullptr, 1);
    ++ret->anzKalkErsetzt;
    ++ret->anzVorwertGeloest;
  } else if (ZRLVKostenAnsatzItem* kas = item->GetRealKostenAnsatzTree()) {
    item->DeleteKostenansatzTree(kas);
    // The item must not keep pointing at the tree that was just deleted.
    item->SetKostenAnsatzTree(nullptr);
    ++ret->anzKalkErsetzt;
    ++ret->anzKasGeloescht;
  }
  // Counted once the old calculation is gone, so an item whose line is refused further down is
  // included.
  ++ret->anzBearbeitet;

  item->SetUrsNummer(ZRNumber(position->GetPositionsnummer()));
  item->SetKurzText(position->GetKurztext());
  // A missing or unusable unit text leaves the item's present unit in place.
  if (ZRUnit* unit = CheckAndCreateUnit(position->GetUnit())) item->SetEinheit(unit);
  item->SetInfoTextAsCompressed(position->GetInfotext());
  item->SetUrsKatalogStr(position->GetURSKatalogInfo());
  // The catalogue type decides which fields are written. Type 5 adds the manufacturer but no long
  // text, type 4 carries no price and sets the TOV number to 0, and an unknown type writes none of
  // these.
  switch (position->GetKatType()) {
    case 1:
      item->SetUrsTOV(ZRNumber(position->GetTOVNummer()));
      item->SetLangTextAsCompressed(position->GetLangtext());
      item->SetUrsEp(position->GetUrsEp());
      break;
    case 5:
      item->SetUrsHersteller(position->GetHersteller());
      item->SetUrsEp(position->GetUrsEp());
      item->SetUrsTOV(ZRNumber(position->GetTOVNummer()));
      break;
    case 4: item->SetUrsTOV(ZRNumber(0)); break;
    default: break;
  }

  for (int i = 0; i < lines->GetSize(); ++i)
    if (!AddResolvedLine(item, lines->GetAt(i), m_resolved[static_cast<std::size_t>(i)].first,
                         m_resolved[static_cast<std::size_t>(i)].second)) {
      // Checked above; only a line the item itself refuses gets here.
      ret->status = eKostenansatzFehler;
      return;
    }
  // Reached only when every line was accepted, so a position that fails adds nothing to this
  // count.
  ret->anzKostenansaetze += lines->GetSize();
}

// With inRun set, the caller has already opened a run: no locks are asked for and no cost types
// are taken over. With 0 a complete run is made for this one item. A failure stays in ret->status
// here, as CountFailure is not called.
void ZRLVURSDatenuebernahme::UebernehmeURSKalkulation(ZRLVLeistungsItem* item, URSPosition* position,
                                                      const KostenartenHash& kostenarten, URSRetStruct* ret, int inRun,
                                                      const KoartDictionary* dictionary) {
  if (!item || !ret) return;
  if (inRun != 0) {
    if (dictionary) {
      WriteOne(item, position, ret, *dictionary);
    } else {
      KoartDictionary own;
      // Built anew on each such call, so a caller that loops over many items should pass its own
      // dictionary.
      GenerateKasToKoartPtrDictionary(m_kostenstruktur ? m_kostenstruktur->GetKostenarten() : std::vector<ZRKostenart*>{},
                                      own);
      WriteOne(item, position, ret, own);
    }
    return;
  }
  RunFrame(item->GetLv(0), kostenarten, ret, [&](const KoartDictionary& own) {
    WriteOne(item, position, ret, dictionary ? *dictionary : own);
  });
}

// The common frame of the writing runs. The work is called only when the locks are held and the
// cost types are in the structure, and its dictionary lives no longer than the call.
void ZRLVURSDatenuebernahme::RunFrame(ZRLV* lv, const KostenartenHash& kostenarten, URSRetStruct* ret,
                                      const std::function<void(const KoartDictionary&)>& work) {
  if (Initialize(lv, ret) != eOk) return;
  // Created only after Initialize succeeded, since a failed one has returned its locks itself.
  // From here the locks are restored on an early return or an exception too.
  UrsClosingGuard closing([this, ret] { Finalize(ret); });
  if (!TakeOverCostTypes(kostenarten, ret)) return;
  // Units for the cost types are saved by now; the count taken here shows whether the work created
  // more from the position texts.
  const int unitsBefore = m_anzNeueEinheiten;
  KoartDictionary dictionary;
  GenerateKasToKoartPtrDictionary(m_kostenstruktur->GetKostenarten(), dictionary);
  work(dictionary);
  SaveUnitsIfGrown(unitsBefore);
}

// Builds the item's side of the match, which must have the form of the keys in MatchAndWrite.
// Number 123, manufacturer X and TOV 4 give "123X|4". For a single item whose catalogue type is
// not 5 the manufacturer is left out, giving "123|4".
ZRString ZRLVURSDatenuebernahme::Key(ZRLVLeistungsItem* item, bool single) {
  ZRString key = UrsIntText(item->GetUrsNummer().Int());
  if (!single || GetKatType(item->GetUrsKatalogStr()) == 5) key += item->GetUrsHersteller();
  key += "|";
  key += UrsIntText(item->GetUrsTOV().Int());
  return key;
}

// With an item only that one is matched; with null the whole LV is searched for items that have a
// position in the list.
void ZRLVURSDatenuebernahme::UebernehmeURSKalkulationen(ZRLV* lv, ZRPtrArray<URSPosition*>* positionen,
                                                        const KostenartenHash& kostenarten, URSRetStruct* ret,
                                                        ZRLVLeistungsItem* item) {
  if (!ret) return;
  RunFrame(lv, kostenarten, ret, [&](const KoartDictionary& dictionary) {
    MatchAndWrite(lv, positionen, ret, item, dictionary);
  });
}

void ZRLVURSDatenuebernahme::MatchAndWrite(ZRLV* lv, ZRPtrArray<URSPosition*>* positionen, URSRetStruct* ret,
                                           ZRLVLeistungsItem* item, const KoartDictionary& dictionary) {
  std::unordered_map<std::string, URSPosition*> byKey;
  byKey.reserve(positionen ? static_cast<std::size_t>(positionen->GetSize()) : 0);
  for (int i = 0; positionen && i < positionen->GetSize(); ++i) {
    URSPosition* p = positionen->GetAt(i);
    if (!p || p->GetPositionsnummer() <= 0) continue;
    // If two positions share a key, emplace keeps the first. Positions without a positive number
    // were dropped above and can never match.
    byKey.emplace(std::string(p->GetPositionsnummerStr() + "|" + UrsIntText(p->GetTOVNummer())), p);
  }

  auto handle = [&](ZRLVLeistungsItem* it, bool single) {
    if (!IsURSImportPossible(it)) return;
    auto found = byKey.find(std::string(Key(it, single)));
    if (found == byKey.end()) {
      // An item without a matching position keeps its calculation and is only counted.
      ++ret->anzNichtGefunden;
      return;
    }
    WriteOne(it, found->second, ret, dictionary);
    CountFailure(ret);
  };
  if (item) {
    handle(item, true);
  } else {
    std::vector<ZRLVLeistungsItem*> items;
    UrsPreOrder(lv->GetLVItemTree()->GetRootItem(), [&](ZRLVItem* i) {
      if (auto* li = dynamic_cast<ZRLVLeistungsItem*>(i)) items.push_back(li);
    });
    for (ZRLVLeistungsItem* li : items) handle(li, false);
  }
}

// Compares no keys: the positions passed in are written to the item whatever numbers it carries.
// They are written in list order, so a later one replaces the calculation of an earlier one.
void ZRLVURSDatenuebernahme::UebernehmeURSKalkulationForPos(ZRLV* lv, ZRPtrArray<URSPosition*>* positionen,
                                                            const KostenartenHash& kostenarten, URSRetStruct* ret,
                                                            ZRLVLeistungsItem* item) {
  if (!item || !ret) return;
  RunFrame(lv, kostenarten, ret, [&](const KoartDictionary& dictionary) {
    if (!IsURSImportPossible(item)) return;
    for (int i = 0; positionen && i < positionen->GetSize(); ++i) {
      WriteOne(item, positionen->GetAt(i), ret, dictionary);
      CountFailure(ret);
    }
  });
}

void ZRLVURSDatenuebernahme::FuegeNeuePositionenEin(ZRLVLeistungsItem* item, ZRPtrArray<URSPosition*>* positionen,
                                                    const KostenartenHash& kostenarten, URSRetStruct* ret) {
  if (!ret) return;
  int asPosition = 0, index = 0;
  ZRLVLeistungsItem* parent = nullptr;
  // Tested before the run starts, so an impossible place costs no locks and creates no cost types.
  if (!CanInsertItemAfter(item, &asPosition, &parent, &index)) {
    ret->status = eEinfuegenUnmoeglich;
    return;
  }
  ZRLV* lv = item->GetLv(0);
  RunFrame(lv, kostenarten, ret, [&](const KoartDictionary& dictionary) {
    ZRLVItemTree* tree = lv->GetLVItemTree();
    for (int i = 0; positionen && i < positionen->GetSize(); ++i) {
      URSPosition* p = positionen->GetAt(i);
      if (!p) continue;
      ZRLVLeistungsItem* neu = asPosition ? static_cast<ZRLVLeistungsItem*>(lv->CreatePosition(nullptr))
                                          : static_cast<ZRLVLeistungsItem*>(lv->CreateInternPosition(nullptr));
      if (!neu) continue;
      if (!tree->InsertChildAt(index, parent, neu)) {
        delete neu;  // never part of the tree
        continue;
      }
      // Renumbering follows the insertion, because the item needs its place in the tree first.
      lv->RenumOZ(neu, lv->GetOZStruktPtr(), tree, 1, 0);
      // Advances only after a successful insertion, which keeps the order of the list without
      // gaps: from index 3, three new items land at 3, 4 and 5.
      ++index;
      ++ret->anzEingefuegt;
      WriteOne(neu, p, ret, dictionary);
      // The inserted item stays in the tree even when its calculation is refused; it then counts
      // as inserted and as a failure.
      CountFailure(ret);
    }
  });
}

// Lists the catalogue references of the LV in tree order, one entry per suitable item, so equal
// references appear repeatedly. Without a tree the list comes back empty.
void ZRLVURSDatenuebernahme::GetURSNummernForLV(ZRLV* lv, std::vector<URSTOVVarianten>& out) {
  out.clear();
  ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
  if (!tree || !tree->GetRootItem()) return;
  UrsPreOrder(tree->GetRootItem(), [&](ZRLVItem* i) {
    auto* li = dynamic_cast<ZRLVLeistungsItem*>(i);
    // Also catches items that are not of the cast type, since a null pointer is refused.
    if (!IsURSImportPossible(li)) return;
    URSTOVVarianten v;
    v.katType = GetKatType(li->GetUrsKatalogStr());
    v.ursNummer = li->GetUrsNummer().Int();
    v.hersteller = li->GetUrsHersteller();
    v.tovNummer = li->GetUrsTOV().Int();
    out.push_back(std::move(v));
  });
}

// The reverse of WriteOne: builds a catalogue record from a position and its estimate. The caller
// receives a new object and has to delete it; a null position gives null.
URSPosition* ZRLVURSDatenuebernahme::CreateAndGetUrsVarFromLvPos(ZRLVPosItem* position) {
  if (!position) return nullptr;
  auto* rec = new URSPosition();
  rec->SetPositionsnummer(position->GetUrsNummer().Int());
  rec->SetHersteller(position->GetUrsHersteller());
  rec->SetTOVNummer(position->GetUrsTOV().Int());
  rec->SetKurztext(position->GetKurzText());
  ZRLV* lv = position->GetLv(0);
  rec->SetUrsEkt(ZRNumber(position->GetEKTSum(1, lv ? lv->GetMengenTyp() : MengenTyp{0})));
  rec->SetKatType(GetKatType(position->GetUrsKatalogStr()));
  ZRLVKostenAnsatzItem* root = position->GetRealKostenAnsatzTree();
  // Reads two levels: the root's children are taken as main cost types and their children as the
  // lines. Anything deeper is not read.
  for (int i = 0; root && i < root->GetNumChilds(); ++i) {
    auto* main = dynamic_cast<ZRLVKostenAnsatzItem*>(root->GetChildAt(i));
    if (!main || main->GetNumChilds() == 0 || !main->GetKostenArt()) continue;
    const ZRNumber need = main->GetKostenArt()->GetURSBedarfsart();
    const int n = need.IsEmpty() ? 0 : need.Int();
    // Only needs 1, 3, 5 and 7 are exported. An empty need was turned into 0 above and so drops
    // out with its lines.
    if (n != 1 && n != 3 && n != 5 && n != 7) continue;
    for (int j = 0; j < main->GetNumChilds(); ++j) {
      auto* sub = dynamic_cast<ZRLVKostenAnsatzItem*>(main->GetChildAt(j));
      if (!sub) continue;
      auto* line = new URSKostenansatz();
      // The line takes the need of its main cost type, not one of its own.
      line->SetBedarfsart(n);
      line->SetBedarfsnummer(sub->GetKAS());
      line->SetBezeichnung(sub->GetKurzBez());
      ZRUnit* unit = sub->GetEinheit();
      line->SetEinheit(unit ? unit->GetUnit() : ZRString());
      line->SetKasMenge(ZRNumber(sub->GetMenge()));
      line->SetKostEinh(sub->GetAnsatz().GetValue());
      rec->GetKostenansaetze()->Add(line);
    }
  }
  return rec;
}
