/*
 * Builds the flat item list that shows a subcontractor LV's documents grouped by award unit, and
 * maps two texts of a unit as attributes of its item. InitializeModelData collects the documents,
 * moves the attached ones into groups and then creates the items: a document goes in through
 * SetData, a unit through SetVESource. Both kinds are the same class, told apart by whether
 * m_source is set. Attribute access arrives in the ZRMap methods with an entry and a level; level
 * 0 is answered here, a higher level goes to the base class.
 */
#include "reports/ZRNuDokumenteModelPort.h"

#include <cstddef>
#include <vector>

#include "award/ZRVergabeEinheit.h"
#include "lv/ZRLV.h"
#include "platform/ZRDokumente.h"
#include "subcontract/ZRLVNachUnternehmer.h"

// ---- item ---------------------------------------------------------------------------------------

const ZRAttributeEntry ZRNuDokumenteModelPortItem::kAttributes[2] = {
    {3634, "", "", 0, 15},
    {12678, "", "", 0, 15},
};
// One table for all items of this class, so the offsets in it must hold for every instance, not
// just the one that filled it.
ZRAttributeHash ZRNuDokumenteModelPortItem::s_offsetHash;
bool ZRNuDokumenteModelPortItem::s_tabInitialized = false;

// The base receives false and the two init calls run here, because only now are this class's
// members constructed and virtual calls reach its overrides.
ZRNuDokumenteModelPortItem::ZRNuDokumenteModelPortItem(ZRBOModelPortFlat* port, void* data, bool initialize)
    : ZRBODokumenteModelPortItem(port, data, false) {
  if (initialize) {
    InitAttributeMapping();
    InitAttributes();
  }
}

// Without a unit there is nothing to rename. A unit that has no LV may be renamed, since no LV can
// then forbid it.
bool ZRNuDokumenteModelPortItem::MayRename() const {
  if (!m_source) return false;
  ZRLV* lv = m_source->GetLV();
  return !lv || lv->IsModifyAllowed() != 0;
}

// Copies the unit's current name into the member on each call, because the offset table publishes
// that member. The setters change only the unit, so the member keeps its old text until the next
// read.
ZRString ZRNuDokumenteModelPortItem::GetGwkBez(void*) {
  m_gwkbez = m_source ? m_source->GetBez() : ZRString();
  return m_gwkbez;
}

ZRString ZRNuDokumenteModelPortItem::GetAEKey(void*) {
  m_aekey = m_source ? m_source->GetKurzBez() : ZRString();
  return m_aekey;
}

bool ZRNuDokumenteModelPortItem::SetGwkBez(const ZRString& text, void*) {
  if (!MayRename()) return false;
  m_source->SetBez(text);
  return true;
}

bool ZRNuDokumenteModelPortItem::SetAEKey(const ZRString& text, void*) {
  if (!MayRename()) return false;
  m_source->SetKurzBez(text, 1);
  return true;
}

// The entry is the index into kAttributes: 0 is 3634, 1 is 12678. A refused rename comes back as
// false, just like an unknown entry.
bool ZRNuDokumenteModelPortItem::ZRMapSetCustom(const ZRString& value, void* state, int entry, int level,
                                                unsigned bits) {
  // Undoes the level + 1 with which CreateLocalZROffsetHash registers the base attributes: an
  // attribute entered at level 1 reaches the base as level 0.
  if (level > 0) return ZRBODokumenteModelPortItem::ZRMapSetCustom(value, state, entry, level - 1, bits >> 1);
  switch (entry) {
    case 0: return SetGwkBez(value, state);
    case 1: return SetAEKey(value, state);
    default: return false;
  }
}

bool ZRNuDokumenteModelPortItem::ZRMapGetCustom(ZRString& out, void* state, int entry, int level, unsigned bits) {
  if (level > 0) return ZRBODokumenteModelPortItem::ZRMapGetCustom(out, state, entry, level - 1, bits >> 1);
  switch (entry) {
    case 0: out = GetGwkBez(state); return true;
    case 1: out = GetAEKey(state); return true;
    default: return false;
  }
}

bool ZRNuDokumenteModelPortItem::ZRMapGetPersistInfo(int entry, int level, unsigned bits, ZRString& name1,
                                                     ZRString& name2) {
  if (level > 0) return ZRBODokumenteModelPortItem::ZRMapGetPersistInfo(entry, level - 1, bits >> 1, name1, name2);
  if (entry < 0 || entry > 1) return false;
  name1 = kAttributes[entry].persistName1;
  name2 = kAttributes[entry].persistName2;
  return true;
}

ZRAttributeHash* ZRNuDokumenteModelPortItem::CreateLocalZROffsetHash(void* start, ZRAttributeHash* hash, int level,
                                                                     unsigned bits, int flag) {
  if (!hash) hash = &s_offsetHash;
  // The base adds its attributes to the same table one level deeper, which keeps its entry 0
  // distinct from entry 0 of this class.
  ZRBODokumenteModelPortItem::CreateLocalZROffsetHash(start, hash, level + 1, bits, flag);
  const char* base = static_cast<const char*>(start);
  const char* members[2] = {reinterpret_cast<const char*>(&m_gwkbez), reinterpret_cast<const char*>(&m_aekey)};
  for (int i = 0; i < 2; ++i) {
    ZRAttributeHash::Entry e;
    e.id = kAttributes[i].id;
    // Offsets are counted from start, so whoever uses the table must add them to the same starting
    // point of an item.
    e.memberOffset = static_cast<long>(members[i] - base);
    e.stateOffset = -1;  // no state information of their own
    // Setter, getter and entry all carry the table index, which must match the case labels in
    // ZRMapSetCustom and ZRMapGetCustom. Reordering kAttributes means changing those too.
    e.setter = i;
    e.getter = i;
    e.type = kAttributes[i].type;
    e.persistent = kAttributes[i].persistName1[0] != '\0';
    e.flag = kAttributes[i].flag;
    e.entry = i;
    e.level = level;
    hash->AddOffsetHashEntry(e);
  }
  s_tabInitialized = true;
  return hash;
}

// ---- port ---------------------------------------------------------------------------------------

ZRBOModelPortItem* ZRNuDokumenteModelPort::InstanciatePortItem(ZRBOModelPortItem* /*parent*/, void* data) {
  return new ZRNuDokumenteModelPortItem(this, data, true);
}

IZRModelObjectImpl* ZRNuDokumenteModelPort::CreateImplWrapInstance() {
  return ZRBODokumenteModelPort::CreateImplWrapInstance();
}

void ZRNuDokumenteModelPort::InitializeModelData(ZRBO* bo) {
  UnInitializeModelData(bo);
  ZRBOModelPortFlatItems::InitializeModelData(bo);
  // A null bo stands for the object the port already belongs to.
  ZRBO* object = bo ? bo : GetBO();
  ZRPtrArray<ZRDokumentStatus*> docs;
  theDokumentManager.GetDokumente(object, docs);
  auto* nu = dynamic_cast<ZRLVNachUnternehmer*>(object);
  // For an object that is not a subcontractor LV no item array is set here.
  if (!nu) return;
  ZRPtrArray<ZRVergabeEinheit*> units;
  nu->GetVergabeEinheiten(units, true);

  // Per unit the documents attached to it, scanned from the last document to
  // the first; each document goes to the first unit that claims it.
  struct Group {
    ZRVergabeEinheit* unit;
    std::vector<ZRDokumentStatus*> docs;
  };
  std::vector<Group> groups;
  std::size_t taken = 0;
  for (int u = 0; u < units.GetSize(); ++u) {
    ZRVergabeEinheit* unit = units.GetAt(u);
    if (!unit) continue;
    Group g{unit, {}};
    // Running backwards keeps the remaining indices valid after RemoveAt. It also reverses the
    // order within a group: if A and C of A, B, C belong to the unit, the group holds C, A and the
    // list keeps B.
    for (int d = docs.GetSize() - 1; d >= 0; --d) {
      if (docs.GetAt(d)->GetAddRef() == unit->GetObjId()) {
        g.docs.push_back(docs.GetAt(d));
        docs.RemoveAt(d);
      }
    }
    if (!g.docs.empty()) {
      // Counted before the move, which may leave g.docs empty.
      taken += g.docs.size();
      groups.push_back(std::move(g));
    }
  }
  // One item per document plus one per group. With five documents, of which two units hold two and
  // one, this is 2 + 3 + 2 = 7.
  const int size = docs.GetSize() + static_cast<int>(taken + groups.size());
  auto* array = new ZRPtrArray<void*>;
  // The second argument is a short, so a size of 0 or from 32767 up is replaced by -1 instead of
  // being cut off by the cast.
  array->SetSize(0, static_cast<short>(size > 0 && size < 32767 ? size : -1));
  SetItemArray(array);
  for (int d = 0; d < docs.GetSize(); ++d) {
    ZRBOModelPortItem* item = InstanciatePortItem(nullptr, nullptr);
    item->SetData(docs.GetAt(d));
    m_itemArray->Add(item);
  }
  for (Group& g : groups) {
    // The cast relies on InstanciatePortItem creating ZRNuDokumenteModelPortItem; an override that
    // returns another type would break it.
    auto* unitItem = static_cast<ZRNuDokumenteModelPortItem*>(InstanciatePortItem(nullptr, nullptr));
    unitItem->SetVESource(g.unit);
    m_itemArray->Add(unitItem);
    for (ZRDokumentStatus* doc : g.docs) {
      ZRBOModelPortItem* item = InstanciatePortItem(nullptr, nullptr);
      item->SetData(doc);
      m_itemArray->Add(item);
    }
  }
}
