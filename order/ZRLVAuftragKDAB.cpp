// The change journal between linked order LVs: what a save writes for the
// linked items, how a load or a save reads the entries addressed to this
// LV's items, and how an accepted entry changes them.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRScopeExit.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVSpur.h"
#include "order/ZRLVSpurIndex.h"
#include "platform/ZRBO.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRKDAB.h"
#include "platform/ZRMessages.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRTreeIterator.h"

namespace {

constexpr int kKdabGroupFlag = 40;
constexpr int kKdabPositionFlags[] = {0, 1};
constexpr int kKdabInternFlags[] = {0, 1, 2, 3, 20};

bool KdabEmptyId(const ZRPObjId& id) { return korvel::pid::IsNull(id); }

// The character stored for a flag, from GetFlag's answer; 0 for no such flag.
char KdabFlagChar(int answer) {
  // GetFlag answers 0xFF when the item has no such flag. The zero character returned for it makes
  // KdabAppendPair leave the pair out, so the reader does not touch that flag.
  if (answer == 0xFF) return '\0';
  if (answer == 0) return '0';
  if (answer == 1) return '1';
  return static_cast<char>(answer);
}

// GetFlag's form of a stored character.
int KdabFlagValue(char c) {
  if (c == '0') return 0;
  if (c == '1') return 1;
  return static_cast<unsigned char>(c);
}

// Builds the text that ReadKDABFlagText takes apart: id character, bar, value, with a bar between
// pairs. The id is stored as the character with that code, except id 0, which is written as P.
// Flag 0 with A and flag 1 with N give P|A|, then the character with code 1, then |N.
void KdabAppendPair(ZRString& text, int id, char value) {
  if (value == '\0') return;
  if (!text.IsEmpty()) text += "|";
  text += id == 0 ? 'P' : static_cast<char>(id);
  text += "|";
  text += value;
}

// Gives null for a cost line, so callers step into a cost tree from a service item but not from
// one of the tree's own lines.
ZRLVKostenAnsatzItem* KdabRealTree(ZRLVItem* item) {
  if (!item || item->IsLVItemKostenAnsatz()) return nullptr;
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  return service ? service->GetRealKostenAnsatzTree() : nullptr;
}

// The linked id of a record on one side: the service item's, else the cost line's.
ZRPObjId KdabLinkedId(ZRLVSpur& spur, bool wohin) {
  const ZRPObjId leist = wohin ? spur.GetWohinLeistObjId() : spur.GetWoherLeistObjId();
  if (!KdabEmptyId(leist)) return leist;
  return wohin ? spur.GetWohinKostObjId() : spur.GetWoherKostObjId();
}

// An entry is taken only from an item the record links on that side: the
// service item, with the class the record stored for it, or the cost line,
// with a cost line's class. A record may name both, the service item and one
// of its lines: the line sends its own changes (its quantity and limit).
bool KdabFromLinkedItem(ZRLVSpur& spur, bool wohin, const ZRKDABEntry& entry) {
  const ZRPObjId leist = wohin ? spur.GetWohinLeistObjId() : spur.GetWoherLeistObjId();
  // A matching id is not enough, the class must match too. When the service id matches but its
  // class does not, the entry is refused without trying the cost line id.
  if (!KdabEmptyId(leist) && korvel::pid::Equal(leist, entry.itemId))
    return (wohin ? spur.GetWohinLeistClsId() : spur.GetWoherLeistClsId()) == entry.itemClass;
  const ZRPObjId kost = wohin ? spur.GetWohinKostObjId() : spur.GetWoherKostObjId();
  if (!KdabEmptyId(kost) && korvel::pid::Equal(kost, entry.itemId))
    return entry.itemClass == ZRLVKostenAnsatzItem::ClassId();
  return false;
}

// Short, long and info texts, ATF and STLB text of the source; only what
// differs is set, so an entry that changes nothing leaves the item unmodified.
void KdabTakeTexts(ZRLVLeistungsItem* target, ZRLVLeistungsItem* source) {
  if (target->GetKurzText() != source->GetKurzText()) target->SetKurzText(source->GetKurzText());
  if (target->GetLangTextCompressed() != source->GetLangTextCompressed())
    target->SetLangTextAsCompressed(source->GetLangTextCompressed());
  if (target->GetInfoTextCompressed() != source->GetInfoTextCompressed())
    target->SetInfoTextAsCompressed(source->GetInfoTextCompressed());
  if (!(target->GetATF() == source->GetATF())) target->SetATF(source->GetATF());
  if (target->GetSTLBText() != source->GetSTLBText()) target->SetSTLBText(source->GetSTLBText());
}

}  // namespace

// The state is created on first use, so callers can rely on the reference without a null check.
ZRLVKdabState& ZRLVAuftrag::KdabState() {
  if (!m_kdabState) m_kdabState = std::make_unique<ZRLVKdabState>();
  return *m_kdabState;
}

const std::vector<ZRString>& ZRLVAuftrag::GetKdabNotes() { return KdabState().notes; }

// While this is on, ReadKDAB does not start a save of its own for the changes it applied; the
// running save has to store them.
void ZRLVAuftrag::SetKdabInSave(bool on) { KdabState().saving = on; }

// ---- the flag text ---------------------------------------------------------------------------------------

std::vector<std::pair<int, char>> ZRLVAuftrag::ReadKDABFlagText(const ZRString& text) {
  std::vector<std::pair<int, char>> pairs;
  std::string rest = text;
  // Three characters are the shortest complete pair. The text P|A|x|N is read as flag 0 with A,
  // four characters are cut off, and the remaining three, x|N, give the last pair.
  while (rest.size() > 2) {
    // A pair: the id, the bar, the value, then a bar before the next pair.
    if (rest[1] != '|' || (rest.size() > 3 && rest[3] != '|')) {
      // Blanks between the pairs (the form older writers left) are passed
      // over; anything else ends the text.
      const std::size_t first = rest.find_first_not_of(' ');
      // Stops when the text does not start with a blank or holds nothing but blanks. Without this
      // check, erasing zero characters would repeat the loop forever.
      if (first == 0 || first == std::string::npos) break;
      rest.erase(0, first);
      continue;
    }
    const int id = rest[0] == 'P' ? 0 : static_cast<unsigned char>(rest[0]);
    // A pair with an id above 56 is dropped, but reading goes on with the next pair. The unsigned
    // cast above keeps character codes from turning into negative ids.
    if (id >= 0 && id <= 56 && rest[2] != '\0') pairs.emplace_back(id, rest[2]);
    rest.erase(0, rest.size() > 3 ? 4 : 3);
  }
  return pairs;
}

// ---- the values written ----------------------------------------------------------------------------------

void ZRLVAuftrag::EvalAttribsForPUNRItem(ZRLVItem* item, ZRString& flags, ZRNumber& value) {
  if (!item) return;
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  const long type = GetProjektTyp();
  // The value of a position item, times its first main line's ATF.
  auto withAtf = [](ZRLVLeistungsItem* p, ZRNumber v) {
    // A position with child items keeps its plain value, as do one without a cost line and one
    // whose ATF is empty or 1. Otherwise a quantity of 10 with an ATF of 1.5 is sent as 15.
    if (p->HasChilds()) return v;
    ZRLVKostenAnsatzItem* tree = p->GetRealKostenAnsatzTree();
    ZRLVItem* first = tree && tree->GetNumChilds() > 0 ? tree->GetChildItemAt(0) : nullptr;
    auto* line = first && first->IsLVItemKostenAnsatz() ? static_cast<ZRLVKostenAnsatzItem*>(first) : nullptr;
    if (!line) return v;
    const ZRNumber atf = line->GetATF();
    if (!atf.IsEmpty() && !(atf == ZRNumber(1)) && !v.IsEmpty()) v = v * atf;
    return v;
  };
  // Flags 0 and 1 (and 2, 3, 20 for internal positions) of a position.
  auto positionFlags = [](ZRLVPosition* pos, bool intern) {
    ZRString text;
    char f0 = KdabFlagChar(pos->GetFlag(0));
    char f1 = KdabFlagChar(pos->GetFlag(1));
    // An alternative parent is passed on through the position's own flags: unless flag 0 is
    // already A, the pair is sent as A and N, although the position itself stores something else.
    if (f0 != 'A' && pos->IsParentAlternativ()) {
      f0 = 'A';
      f1 = 'N';
    }
    KdabAppendPair(text, 0, f0);
    KdabAppendPair(text, 1, f1);
    if (intern)
      for (int id : kKdabInternFlags)
        if (id > 1) KdabAppendPair(text, id, KdabFlagChar(pos->GetFlag(id)));
    return text;
  };
  // A group sends just its one flag; the caller's value stays untouched, so a fresh entry keeps
  // its initial value.
  if (item->IsLVItemGroup()) {
    auto* group = static_cast<ZRLVGroup*>(service);
    char c = KdabFlagChar(group->GetFlag(kKdabGroupFlag));
    if (c != 'A' && group->IsParentAlternativ()) c = 'A';
    flags = ZRString();
    KdabAppendPair(flags, kKdabGroupFlag, c);
    return;
  }
  if (item->IsLVItemPosition()) {
    auto* pos = static_cast<ZRLVPosition*>(service);
    ZRNumber v;
    // For project type 3 a missing quantity is sent as 0. In the other case it stays empty, and
    // the receiving side takes an empty value as no change of quantity.
    if (type == 3) {
      v = pos->GetLVVAFaktorMenge(1);
      if (v.IsEmpty()) v = ZRNumber(0);
    } else {
      v = pos->GetLVMenge();
    }
    value = withAtf(pos, v);
    flags = positionFlags(pos, false);
    return;
  }
  if (item->IsLVItemInternPosition()) {
    auto* intern = static_cast<ZRLVInternPosition*>(service);
    ZRLVPosition* owner = intern->GetPosition();
    // An internal position takes its flags from the position it belongs to; without one, neither
    // output is changed.
    if (!owner) return;
    ZRNumber v;
    // If the owning position is itself linked onward, the internal position sends its own quantity
    // from GetMenge. Otherwise it sends a total, for project type 3 multiplied by the factor, with
    // 0 when either number is missing.
    if (GetWohinSpurPtr(owner)) {
      v = intern->GetMenge(0);
    } else if (type == 3) {
      const ZRNumber factor = intern->IsMengenbezug() ? intern->GetLVVAFaktor() : intern->GetGesamtLVVAFaktor();
      const ZRNumber quantity = intern->GetGesamtVAMenge();
      v = quantity.IsEmpty() || factor.IsEmpty() ? ZRNumber(0) : quantity * factor;
    } else {
      v = intern->GetGesamtMenge(0);
    }
    value = withAtf(intern, v);
    flags = positionFlags(owner, true);
    return;
  }
  if (item->IsLVItemKostenAnsatz()) {
    ZRLVLeistungsItem* holder = static_cast<ZRLVKostenAnsatzItem*>(item)->GetPosition();
    // A cost line sends the value of the item that holds it. Refusing a holder that is itself a
    // cost line keeps the call below from recursing more than one level.
    if (!holder || holder->IsLVItemKostenAnsatz()) return;
    ZRString ignored;
    // The holder's flag text is thrown away because it can lack flags 2, 3 and 20. The text for a
    // cost line is built anew below, with these flags included.
    EvalAttribsForPUNRItem(holder, ignored, value);
    ZRLVPosition* pos = holder->IsLVItemPosition()         ? static_cast<ZRLVPosition*>(holder)
                        : holder->IsLVItemInternPosition() ? static_cast<ZRLVInternPosition*>(holder)->GetPosition()
                                                           : nullptr;
    flags = pos ? positionFlags(pos, true) : ZRString();
  }
}

// ---- writing --------------------------------------------------------------------------------------------

int ZRLVAuftrag::WriteChangesToKDAB(ZRLVItem* item, int force) {
  if (!item) return 0;
  ZRKDAB* journal = GetKDAB();
  // Without a link record or a journal nothing is written for this item, but the walk still goes
  // on to the items below it. A forced item is written even if it is unmodified itself.
  if (ZRLVSpur* spur = GetWohinSpurPtr(item); spur && journal && (item->IsModified() || force)) {
    ZRKDABEntry entry;
    entry.itemId = item->GetObjId();
    entry.itemClass = item->GetClassId();
    entry.linkedId = KdabLinkedId(*spur, true);
    // Flags and value are filled in just when the record names a service item on the other side.
    // An entry addressed to a cost line alone goes without them.
    if (!KdabEmptyId(spur->GetWohinLeistObjId())) EvalAttribsForPUNRItem(item, entry.flags, entry.value);
    if (item->IsLVItemKostenAnsatz())
      if (ZRLVLeistungsItem* pos = static_cast<ZRLVKostenAnsatzItem*>(item)->GetPosition()) {
        entry.parentId = pos->GetObjId();
        entry.parentClass = pos->GetClassId();
      }
    journal->Write(entry);
    // The force handed down from above is used up by the first linked item on the way. Items below
    // it are forced again only if one of the next two conditions holds.
    force = 0;
  }
  // The marker is cleared once it has been turned into a force for the level below, so the next
  // save does not write the same items again because of it.
  if (item->IsModifiedPUNR()) {
    item->SetModifiedPUNR(false);
    force = 1;
  } else if (!GetWohinSpurPtr(item) && item->IsModified() && item->IsLVItemPosItem() && item->HasChilds()) {
    // A modified position item without a link of its own hands the change down, so that linked
    // items under it are written even though they are unmodified themselves.
    force = 1;
  }
  ZRLVKostenAnsatzItem* tree = KdabRealTree(item);
  // Here the position's change is sent through its cost lines: each line with a link record gets
  // an entry that carries the position's value and flags, whether or not the line itself was
  // modified.
  if (journal && GetWeakWohin(item) && item->IsModified() && item->IsLVItemPosItem() && tree) {
    ZRString flags;
    ZRNumber value;
    EvalAttribsForPUNRItem(item, flags, value);
    for (int i = 0; i < tree->GetNumChilds(); ++i) {
      ZRLVItem* line = tree->GetChildItemAt(i);
      ZRLVSpur* spur = GetWohinSpurPtr(line);
      if (!spur) continue;
      ZRKDABEntry entry;
      entry.itemId = line->GetObjId();
      entry.itemClass = line->GetClassId();
      entry.parentId = item->GetObjId();
      entry.parentClass = item->GetClassId();
      entry.linkedId = spur->GetWohinLeistObjId();
      entry.value = value;
      entry.flags = flags;
      journal->Write(entry);
    }
  }
  // Child items and cost lines are alternatives: the cost tree is walked just for a position item
  // without children. ActualizeDueToKDAB makes the same choice when it reads.
  if (item->HasChilds()) {
    for (int i = 0; i < item->GetNumChilds(); ++i) WriteChangesToKDAB(item->GetChildItemAt(i), force);
  } else if (item->IsLVItemPosItem() && tree) {
    for (int i = 0; i < tree->GetNumChilds(); ++i) WriteChangesToKDAB(tree->GetChildItemAt(i), force);
  }
  return 1;
}

int ZRLVAuftrag::WriteDelToKDAB(ZRPersistent* object) {
  auto* item = dynamic_cast<ZRLVItem*>(object);
  if (!item) return 0;
  ZRKDAB* journal = GetKDAB();
  // Without a journal there is nothing to tell, and this counts as success; 0 is returned just for
  // an object that is not an LV item.
  if (!journal) return 1;
  // The two links are handled independently, so an item linked on both sides writes two entries of
  // different kinds, each addressed to the item at its own end.
  if (ZRLVSpur* spur = GetWohinSpurPtr(item)) {
    ZRKDABEntry entry;
    entry.itemId = item->GetObjId();
    entry.itemClass = item->GetClassId();
    entry.linkedId = KdabLinkedId(*spur, true);
    entry.kind = ZRKDABReadEntry::KIND_DELETE_WOHIN;
    journal->Write(entry);
  }
  if (ZRLVSpur* spur = GetWoherSpurPtr(item)) {
    ZRKDABEntry entry;
    entry.itemId = item->GetObjId();
    entry.itemClass = item->GetClassId();
    entry.linkedId = KdabLinkedId(*spur, false);
    entry.kind = ZRKDABReadEntry::KIND_DELETE_WOHER;
    journal->Write(entry);
  }
  return 1;
}

// ---- reading --------------------------------------------------------------------------------------------

int ZRLVAuftrag::ReadKDAB() {
  ZRLVKdabState& state = KdabState();
  // Guards against a nested call while entries are being applied, which would delete the journal
  // and the entries still in use.
  if (state.reading) return 0;
  state.reading = true;
  bool read = false;
  {
    korvel::ScopeExit done([this, &state] {  // the journal and the entries live only for this read
      delete m_kdab;
      m_kdab = nullptr;
      state.byItem.clear();
      state.entries.clear();
      state.reading = false;
    });
    delete m_kdab;
    m_kdab = new ZRKDAB(this);
    state.entries = m_kdab->Read();
    // The lookup holds plain pointers into the entries, which own the objects, so it has to be
    // cleared before them. If several entries address the same item, the last one read takes the
    // place in the lookup.
    for (auto& entry : state.entries) state.byItem[korvel::pid::Hex(entry->GetEntry().linkedId)] = entry.get();
    read = !state.entries.empty();
    state.notes.clear();
    // Without a loaded tree the entries stay open in the journal (only an
    // applied entry is settled): the tree's load reads them again. A save
    // that reads the journal therefore need not load the tree.
    ZRLVItemTree* tree = IsItemTreeLoaded() ? GetLVItemTree() : nullptr;
    if (ZRLVItem* root = tree ? ZRLVItem::FromNode(tree->GetRoot()) : nullptr) ActualizeDueToKDAB(root);
  }
  ZRDatabase* db = GetDatabase();
  if (!db) return 0;
  // The save below reads the journal again: the notes of this read are kept.
  const std::vector<ZRString> notes = state.notes;
  // By now the inner scope has ended and reading is false again, so the read started by this save
  // is not turned away by the guard at the top.
  if (read && IsModified()) {
    // Inside a save the running save stores the changes; otherwise the LV is
    // saved when it may be changed, and else stays modified.
    if (!state.saving && IsModifyAllowed(1)) db->Save(this, 1);
    // The nested read clears the notes in the state, so they are put back for later callers of
    // GetKdabNotes.
    state.notes = notes;
    ZRKorvelException(3, 4, 17867, 6, 0).Show(this);
  }
  // The numbers of the positions removed by this read are shown in a single message, joined like
  // 01 , 02.
  if (!notes.empty()) {
    ZRString joined;
    for (const ZRString& oz : notes) {
      if (!joined.IsEmpty()) joined += " , ";
      joined += oz;
    }
    ZRSColl<ZRString> inserts;
    inserts.Add(joined);
    ZRKorvelException(3, 4, 16469, 6, inserts).Show(this);
  }
  return 1;
}

bool ZRLVAuftrag::ActualizeDueToKDAB(ZRLVItem* item) {
  if (!item) return false;
  ZRLVKdabState& state = KdabState();
  // The subtree first, from the last child to the first.
  ZRLVItem* walk = item;
  if (!item->HasChilds() && item->IsLVItemPosItem())
    if (ZRLVKostenAnsatzItem* tree = KdabRealTree(item)) walk = tree;
  // Going backwards keeps the remaining indexes valid when a call removes its own item. The check
  // inside the loop covers a call that removes more than one, as can happen when a cost line is
  // deleted together with its parents.
  for (int i = walk->GetNumChilds() - 1; i >= 0; --i)
    if (i < walk->GetNumChilds()) ActualizeDueToKDAB(walk->GetChildItemAt(i));
  ZRKDAB* journal = m_kdab;
  if (!journal) return true;

  if (ZRLVSpur* spur = GetWoherSpurPtr(item)) {
    if (ZRKDABReadEntry* entry = state.Find(item->GetObjId())) {
      const ZRKDABReadEntry& e = *entry;
      // Taking the entry out of the lookup makes sure it is handled once. The reference stays
      // valid, because the entry itself is still owned by the state's entries.
      state.byItem.erase(korvel::pid::Hex(item->GetObjId()));
      if (!KdabFromLinkedItem(*spur, false, e.GetEntry())) {
        journal->DenyEntry(e);
        return false;
      }
      // The item at the source was deleted, so its counterpart here goes too. These branches
      // return at once because the item may no longer exist, and its number is noted before the
      // deletion. Groups are removed without a note.
      if (e.GetKind() == ZRKDABReadEntry::KIND_DELETE_WOHIN) {
        if (item->IsLVItemGroup() || item->IsLVItemPosition()) {
          if (item->IsLVItemPosition())
            state.notes.push_back(static_cast<ZRLVLeistungsItem*>(item)->GetOrdnungsZahl());
          if (ZRLVItemTree* tree = GetLVItemTree()) tree->DeleteItemWithChildren(item, false);
          journal->AcceptEntry(e);
          return true;
        }
        if (item->IsLVItemKostenAnsatz()) {
          auto* line = static_cast<ZRLVKostenAnsatzItem*>(item);
          ZRLVLeistungsItem* position = line->GetPosition();
          // A line without a position cannot be removed through it, so the entry is denied and the
          // line stays.
          if (!position) {
            journal->DenyEntry(e);
            return false;
          }
          position->DeleteKostenansatzItemWithParents(line);
          position->SetPUNROtherModification(true);
          journal->AcceptEntry(e);
          return true;
        }
      }
      auto* source = dynamic_cast<ZRLVItem*>(e.GetSourceObject());
      // If the source object cannot be had, the entry is neither accepted nor denied, and the item
      // stays as it was.
      if (!source) return false;
      const ZRNumber value = e.GetLatestValue();
      const ZRString flags = e.GetLatestFlags();
      const bool wasModified = item->IsModified();
      // The mark is cleared so that the methods called below can tell from IsModified whether this
      // entry changed the item. An earlier modification is remembered and set again at the end, so
      // it is not lost.
      item->SetModified(0);
      bool ok = false;
      bool known = true;
      auto* target = dynamic_cast<ZRLVLeistungsItem*>(item);
      auto* from = dynamic_cast<ZRLVLeistungsItem*>(source);
      // The pair of item kinds decides how the entry is applied. A position can be fed by a
      // position, an internal position or a cost line; the other kinds accept just their own kind.
      if (item->IsLVItemGroup() && source->IsLVItemGroup()) {
        ok = ActualizeGroup(target, from, flags, true);
      } else if (item->IsLVItemPosition() && source->IsLVItemPosition()) {
        ok = ActualizePosition(target, static_cast<ZRLVPosition*>(from), flags, value, true);
      } else if (item->IsLVItemPosition() && source->IsLVItemInternPosition()) {
        ok = ActualizePosition(target, static_cast<ZRLVInternPosition*>(from), flags, value, true);
      } else if (item->IsLVItemPosition() && source->IsLVItemKostenAnsatz()) {
        auto* sourcePosition = dynamic_cast<ZRLVLeistungsItem*>(e.GetSecondObject());
        ok = ActualizePosition(target, static_cast<ZRLVKostenAnsatzItem*>(source), sourcePosition, flags, value,
                               true);
      } else if (item->IsLVItemInternPosition() && source->IsLVItemInternPosition()) {
        ok = ActualizeInternPosition(target, from, flags, value, true);
      } else if (item->IsLVItemKostenAnsatz() && source->IsLVItemKostenAnsatz()) {
        ok = ActualizeKostenAnsatz(static_cast<ZRLVKostenAnsatzItem*>(item), static_cast<ZRLVKostenAnsatzItem*>(source));
      } else if (item->IsLVItemTextPosition() && source->IsLVItemTextPosition()) {
        ok = ActualizeLeistungsItem(target, from);
      } else {
        known = false;
      }
      // An unmatched pair of kinds and a failed update end the same way: the entry is denied.
      if (known && ok)
        journal->AcceptEntry(e);
      else
        journal->DenyEntry(e);
      if (wasModified) item->SetModified(1);
    }
  }
  // On this side the item is the source of the link. The one entry accepted here says that the
  // linked item was deleted; the item itself stays and just loses its link record.
  if (ZRLVSpur* spur = GetWohinSpurPtr(item)) {
    if (ZRKDABReadEntry* entry = state.Find(item->GetObjId())) {
      const ZRKDABReadEntry& e = *entry;
      state.byItem.erase(korvel::pid::Hex(item->GetObjId()));
      if (e.GetKind() == ZRKDABReadEntry::KIND_DELETE_WOHER && KdabFromLinkedItem(*spur, true, e.GetEntry())) {
        RemoveFromSpurAggr(spur);
        // The index must lose the item together with the record, or a lookup could still return
        // the removed link.
        if (m_spurIndex) m_spurIndex->wohin.erase(item);
        journal->AcceptEntry(e);
      } else {
        journal->DenyEntry(e);
      }
    }
  }
  return true;
}

// ---- applying one entry ------------------------------------------------------------------------------

bool ZRLVAuftrag::ActualizeLeistungsItem(ZRLVLeistungsItem* target, ZRLVLeistungsItem* source) {
  if (!target || !source) return false;
  KdabTakeTexts(target, source);
  bool differed = false;
  const char* own = target->GetFlagArray();
  const char* other = source->GetFlagArray();
  if (own && other) {
    ZRString mine(own);
    const ZRString theirs(other);
    // Flags are compared position by position, which makes sense just for arrays of equal length.
    // With different lengths the target keeps its flags, while the texts have already been taken
    // over.
    if (mine.GetLength() == theirs.GetLength()) {
      bool punr = false;
      for (int i = 0; i < mine.GetLength(); ++i)
        if (mine[i] != theirs[i]) {
          mine[i] = theirs[i];
          differed = true;
          // A change of flag 1 also sets the marker that WriteChangesToKDAB turns into a force, so
          // linked items further down are sent on.
          if (i == 1) punr = true;
        }
      if (differed) target->SetFlagArray(mine);
      if (punr) target->SetModifiedPUNR(true);
    }
  }
  // The second condition catches texts taken over above when no flag differed.
  if (differed || target->IsModified()) target->SetPUNROtherModification(true);
  return true;
}

bool ZRLVAuftrag::ActualizeGroup(ZRLVLeistungsItem* target, ZRLVLeistungsItem* source, const ZRString& flags,
                                 bool /*unused*/) {
  ActualizeLeistungsItem(target, source);
  // This runs after the flag array was copied, so the value in the entry has the last word. It can
  // be an A that the source group merely has from its parent.
  for (const auto& [id, c] : ReadKDABFlagText(flags))
    if (id == kKdabGroupFlag) {
      target->SetFlag(kKdabGroupFlag, KdabFlagValue(c));
      break;
    }
  if (target->IsModified()) target->SetPUNROtherModification(true);
  return true;
}

bool ZRLVAuftrag::ActualizePosition(ZRLVLeistungsItem* target, ZRLVPosition* source, const ZRString& flags,
                                    const ZRNumber& value, bool /*unused*/) {
  ActualizeLeistungsItem(target, source);
  const bool unit = source->GetEinheit() != target->GetEinheit();
  if (unit) target->SetEinheit(source->GetEinheit());
  // Flags and value of the entry are applied after the source's own flags, as they can differ from
  // these: the flags through an alternative parent, the value through the ATF.
  ActualizeImplizitChanges(target, flags, value);
  if (unit) target->SetPUNROtherModification(true);
  return true;
}

bool ZRLVAuftrag::ActualizePosition(ZRLVLeistungsItem* target, ZRLVInternPosition* source, const ZRString& flags,
                                    const ZRNumber& value, bool /*unused*/) {
  // The flag array is not copied from an internal position; the flags come from the entry's text,
  // which was built from the owning position.
  KdabTakeTexts(target, source);
  if (source->GetEinheit() != target->GetEinheit()) target->SetEinheit(source->GetEinheit());
  ActualizeImplizitChanges(target, flags, value);
  if (target->IsModified()) target->SetPUNROtherModification(true);
  return true;
}

bool ZRLVAuftrag::ActualizePosition(ZRLVLeistungsItem* target, ZRLVKostenAnsatzItem* source,
                                    ZRLVLeistungsItem* sourcePosition, const ZRString& flags, const ZRNumber& value,
                                    bool /*unused*/) {
  const ZRString oz = sourcePosition ? sourcePosition->GetOrdnungsZahl() : ZRString();
  // The short text is made of the source position's number and the line's short name: 01.10 and
  // Sand give 01.10 : Sand. Without a source position the number part stays empty.
  const ZRString text = oz + " : " + source->GetKurzBez();
  if (target->GetKurzText() != text) target->SetKurzText(text);
  if (target->GetEinheit() != source->GetEinheit()) target->SetEinheit(source->GetEinheit());
  ActualizeImplizitChanges(target, flags, value);
  if (ZRLVKostenAnsatzItem* tree = target->GetRealKostenAnsatzTree()) {
    ZRTreePreOrderIterator it(tree);
    for (it.Next(); !it.IsDone(); it.Next()) {
      ZRLVItem* line = ZRLVItem::FromNode(it.Current());
      // Lines without a record of their origin are left alone; each line that has one takes over
      // the values of the same source line.
      if (line && line->IsLVItemKostenAnsatz() && GetWoherSpurPtr(line))
        ActualizeKostenAnsatz(static_cast<ZRLVKostenAnsatzItem*>(line), source);
    }
  }
  if (target->IsModified()) target->SetPUNROtherModification(true);
  return true;
}

bool ZRLVAuftrag::ActualizeInternPosition(ZRLVLeistungsItem* target, ZRLVLeistungsItem* source,
                                          const ZRString& /*flags*/, const ZRNumber& value, bool /*unused*/) {
  ActualizeLeistungsItem(target, source);
  // An empty or equal value changes nothing, so the quantity marker is set just for a real
  // difference. The flag text is not evaluated for internal positions.
  if (!value.IsEmpty() && !(value == ZRNumber(target->GetMenge(0)))) {
    target->SetMenge(0, value, 0);
    target->SetPUNRPosMengeModified(true);
  }
  return true;
}

bool ZRLVAuftrag::ActualizeImplizitChanges(ZRLVLeistungsItem* target, const ZRString& flags, const ZRNumber& value) {
  if (!target) return true;
  bool changed = false;
  for (const auto& [id, c] : ReadKDABFlagText(flags)) {
    const int now = target->GetFlag(id);
    // Flags the target does not have and flags that already match are passed over. The stored
    // character is converted first: 1 is compared as the number 1, while A is compared as its
    // character code.
    if (now == 0xFF || now == KdabFlagValue(c)) continue;
    if (target->SetFlag(id, KdabFlagValue(c))) changed = true;
  }
  if (!value.IsEmpty() && !(value == ZRNumber(target->GetMenge(0)))) {
    target->SetMenge(0, value, 0);
    // Quantity and flags have separate markers, so a changed quantity alone does not count as
    // another modification here.
    target->SetPUNRPosMengeModified(true);
  }
  if (changed) target->SetPUNROtherModification(true);
  return true;
}

bool ZRLVAuftrag::ActualizeKostenAnsatz(ZRLVKostenAnsatzItem* target, ZRLVKostenAnsatzItem* source) {
  if (!target || !source) return false;
  target->SetKostenArt(source->GetKostenArt(), 1);
  target->SetBAS(source->GetBAS());
  target->SetRezept(source->GetRezept());
  if (!(target->GetBedarfProEinheit() == source->GetBedarfProEinheit()))
    target->SetBedarfProEinheit(source->GetBedarfProEinheit());
  if (!(target->GetAnsatz() == source->GetAnsatz())) target->SetAnsatz(source->GetAnsatz(), 0);
  if (!(target->GetFaktor() == source->GetFaktor())) target->SetFaktor(source->GetFaktor());
  target->SetFaktorType(source->GetFaktorType());
  target->SetWert(source->GetWert());
  target->SetIstKosten(source->GetIstKosten());
  target->SetBemerkung(source->GetBemerkung());
  // This must be read before quantity and limit are set, since both have markers of their own on
  // the position and should not count as another change too.
  const bool other = target->IsModified();
  bool quantity = false;
  if (!(target->GetMenge() == source->GetMenge())) {
    target->SetMenge(source->GetMenge(), 1);
    quantity = true;
  }
  bool limit = false;
  ZRFormulaCurrencyNumber newLimit = source->GetGrenzwertDerVergabe();
  const ZRNumber atf = source->GetATF();
  // The limit is brought back to the value without ATF: 150 with an ATF of 1.5 becomes 100. An
  // empty or zero ATF leaves it as it is, which also avoids a division by zero.
  if (!newLimit.IsEmpty() && !atf.IsEmpty() && !(atf == ZRNumber(0)))
    newLimit = ZRFormulaCurrencyNumber(ZRCurrencyNumber(newLimit.GetValue() / atf, newLimit.GetCurrency()));
  const ZRFormulaCurrencyNumber oldLimit = target->GetGrenzwertDerVergabe();
  if (!(oldLimit == newLimit)) {
    // For a line with such a reference the user is shown the old and the new limit. The message
    // does not hold up the change: the new limit is set in either case.
    if (target->IsNuPosRef()) {
      ZRErrorMessage message(3, 4, 22491);
      ZRLV* lv = target->GetLv(0);
      ZRProjekt* project = lv ? lv->GetProject() : nullptr;
      message.AddInsert(project ? project->GetBezeichnung() : ZRString());
      message.AddInsert(target->GetKAS());
      ZRLVLeistungsItem* position = target->GetPosition();
      message.AddInsert(position ? position->GetOrdnungsZahl() : ZRString());
      message.AddInsert(ZRCurrencyNumber(oldLimit).GetText(2));
      message.AddInsert(ZRCurrencyNumber(newLimit).GetText(2));
      message.AddInsert(target->GetNuPosRefOrdnungszahl());
      message.NotifyUser();
    }
    target->SetGrenzwertDerVergabe(newLimit, 1, true);
    limit = true;
  }
  // The position is told separately about quantity, limit and other changes; a line without a
  // position is still updated.
  if (ZRLVLeistungsItem* position = target->GetPosition()) {
    if (quantity) position->SetPUNRKASMengeModified(true);
    if (limit) position->SetPUNRGrenzwertModified(true);
    if (other) position->SetPUNROtherModification(true);
  }
  return true;
}
