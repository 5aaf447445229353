// Text fields of the LV field interface: header rows without object, item
// texts (OZ, short text, flags, supplier and material data), previous-value
// columns, GLD group keys, and the texts of cost-estimate view rows.

#include <vector>

#include "breakdown/ZRGLD.h"
#include "costestimate/ZRLVKasViewItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVLeistungsItem.h"
#include "items/ZRLVOZArray.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRLV.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVPosItem.h"

namespace {

// Reads and writes the text fields of the LV grid's rows. A reader fills out and returns a status:
// 1 for no value, 2 for a plain value, 4 for a referenced one; some answer 2 and leave out
// untouched. Ids from 49000 to 49999 and from 74000 to 74999 carry a column index as their offset,
// fixed ids go through a switch, and other item ids go to a dictionary of get and set actions.
// Writers change the item first and then fire events, except where a previous value is removed or
// assigned, which is bracketed or carried out by events.
bool InRangeInterfaceTexts(unsigned id, unsigned first, unsigned last) { return id >= first && id <= last; }

// The first part, up to the first tab character, of a resource string.
ZRString FirstTabPart(unsigned id) {
  ZRString text;
  // A text that cannot be loaded becomes empty, and so does one that begins with a tab;
  // GetTextOfHeader then answers 1 for the row.
  text.LoadOrDefault(id, "");
  const std::size_t tab = text.find('\t');
  return tab == ZRString::npos ? text : ZRString(text.substr(0, tab));
}

// Level kind and level of an item for the OZ structure.
void LevelOf(ZRLVLeistungsItem& item, int& kind, int& level) {
  // The order of the tests decides the pair. A position is always kind 1, level 1, however deep it
  // stands; groups take their depth in the raw tree, internal positions their type level.
  // Everything else, text positions included, counts as kind 1 at its tree depth. Levels are
  // passed on minus one, so a position asks the structure for GetLevel(1, 0).
  if (item.IsLVItemPosition()) {
    kind = 1;
    level = 1;
  } else if (item.IsLVItemGroup()) {
    kind = 0;
    level = korvel::rawtree::Level(&item);
  } else if (item.IsLVItemInternPosition()) {
    kind = 2;
    level = item.GetTypeLevel();
  } else {
    kind = 1;
    level = korvel::rawtree::Level(&item);
  }
}

// Only the text decides between no value and the given status: "" with status 2 gives 1, "A" with
// status 2 gives 2.
int StatusOf(const ZRString& text, int status) { return text.empty() ? 1 : status; }

}  // namespace

// ---- header rows ------------------------------------------------------------------------------

int ZRLVInterface::GetTextOfHeader(std::uintptr_t key, unsigned id, ZRString& out) {
  if (id == 2830) return 1;
  // The key of a cost type row is 45000 plus the cost type's index, so key 45012 reads
  // GetKartPtr(12).
  const bool costTypeRow = key >= 45000 && key <= 46999;
  // Only the status matters here: out stays as the caller passed it, even for a cost type row.
  if (id == 4856) return costTypeRow ? 2 : 1;
  if (costTypeRow) {
    ZRKostenart* k = GetKartPtr(static_cast<int>(key - 45000));
    switch (id) {
      case 4728:
        // A missing cost type leaves out unchanged but still answers 2; only the unit field below
        // answers 1 when there is nothing to show.
        if (k) out = k->GetKurzBez();
        return 2;
      case 4730:
        if (k) out = k->GetKas();
        return 2;
      case 4784: {
        ZRUnit* unit = k ? k->GetEinh() : nullptr;
        if (!unit) return 1;
        out = unit->GetUnit();
        return 2;
      }
      default:
        return 1;
    }
  }
  // Main cost type rows work the same way from 53000, but carry just field 4730.
  if (key >= 53000 && key <= 54999) {
    if (id != 4730) return 1;
    ZRKostenart* main = GetHKartPtr(static_cast<int>(key - 53000));
    if (!main) return 1;
    out = main->GetKas();
    return 2;
  }
  static const std::uintptr_t titled[] = {4140, 4142, 4143, 4795, 4797, 4800, 4801};
  for (std::uintptr_t t : titled) {
    if (t != key) continue;
    if (id != 4728) return 1;
    // The row key doubles as the resource id of its title, so a key may join the list above only
    // if a string resource exists under the same number.
    out = FirstTabPart(static_cast<unsigned>(key));
    return StatusOf(out, 2);
  }
  return 1;
}

// ---- service items --------------------------------------------------------------------------

int ZRLVInterface::GetTextOfItem(const ZRRowId&, ZRLVLeistungsItem& item, unsigned id, ZRString& out) {
  if (InRangeInterfaceTexts(id, 74000, 74999)) {
    // A column beyond the LV's previous-value LVs has no value.
    ZRLV* vorwertLV = VorwertLVAt(static_cast<int>(id - 74000));
    if (!vorwertLV) return 1;
    ZRLVLeistungsItem* vorwert = item.GetVorwert();
    // An item has one previous-value item, so its number appears only in the column of the LV that
    // item belongs to. The other valid columns answer 2 with out untouched.
    if (vorwert && vorwert->GetLv(0) == vorwertLV) {
      out = vorwert->GetOrdnungsZahl();
      if (item.IsVorwertReferenced()) return 4;
    }
    return 2;
  }
  switch (id) {
    case 2826:
      out = item.GetOrdnungsZahl();
      return 2;
    case 2829: {
      ZRUnit* unit = item.GetEinheit();
      if (unit) out = unit->GetUnit();
      return 2;
    }
    case 2830:
      out = item.GetKurzTextANSI();
      return item.IsKurzTextReferenced() ? 4 : 2;
    case 2855:
    case 10589: {
      ZRLVLeistungsItem* vorwert = item.GetVorwert();
      if (!vorwert) return 2;
      out = vorwert->GetOrdnungsZahl();
      return item.IsVorwertReferenced() ? 4 : 2;
    }
    case 4722:
      out = item.GetShortCutofItemType();
      return 2;
    case 5297:
      out = item.GetKennzeichenString();
      return 2;
    case 9486:
      if (item.IsLVItemGroup()) return 1;
      out = item.GetEinheitsPreisFixed().GetCurrency();
      return 2;
    case 9638: {
      if ((IsKind3CostType3() && IsGLDMode()) || item.IsLVItemRoot()) return 1;
      // GetKeyVTW fills the key and reports whether it is the item's own. An own key answers 2,
      // any other 4, and an empty one has already answered 1.
      const int own = item.GetKeyVTW(out);
      if (out.empty()) return 1;
      return own ? 2 : 4;
    }
    case 11302:
      if (item.IsLVItemPosItem()) out = item.GetMaterialBezeichnung();
      return 2;
    case 11303:
      if (item.IsLVItemPosItem()) out = item.GetMaterialNummerAlt();
      return 2;
    case 12117: {
      ZRLVLeistungsItem* vorwert = item.GetVorwert();
      ZRLV* lv = vorwert ? vorwert->GetLv(0) : nullptr;
      if (lv) out = lv->GetName();
      return 2;
    }
    case 13959: {
      ZRLVNachtragItem* supplement = item.GetNachtragItem();
      if (supplement) out = supplement->GetLfdNr();
      return 2;
    }
    case 14142:
      // The claim type's key; no claim type, no text.
      if (ZRAnspruchsart* claim = item.IsLVItemPosition() ? item.GetAnspruchsArt() : nullptr) out = claim->GetKey();
      return 2;
    case 14297:
      if (auto* p = dynamic_cast<ZRLVPosItem*>(&item)) out = p->GetSTLBKennung();
      return 2;
    case 15242:
      if (item.IsLVItemPosition() || item.IsLVItemInternPosition() || item.IsLVItemUnterbeschreibung() ||
          item.IsLVItemTextPosition()) {
        out = item.GetSTLBText();
      }
      return 2;
    case 17661:
      if (item.IsLVItemPosItem()) out = item.GetInternNummer();
      return 2;
    case 19265:
      out = item.GetLieferantenNr();
      return item.IsLieferantenNrReferenced() ? 4 : 2;
    case 19266:
      out = item.GetLieferantenName();
      return item.IsLieferantenNameReferenced() ? 4 : 2;
    case 19267:
      out = item.GetLieferantenArtNr();
      return item.IsLieferantenArtNrReferenced() ? 4 : 2;
    case 19268:
      out = item.GetDINText();
      return item.IsDINTextReferenced() ? 4 : 2;
    case 19269:
      out = item.GetSapWG();
      return item.IsSapWGReferenced() ? 4 : 2;
    case 19270:
      out = item.GetSapMatNr();
      return item.IsSapMatNrReferenced() ? 4 : 2;
    case 19271:
      out = item.GetBukrWerkLgort();
      return item.IsBukrWerkLgortReferenced() ? 4 : 2;
    case 19272:
      out = item.GetEANNr();
      return item.IsEANNrReferenced() ? 4 : 2;
    case 20948:
      out = item.GetOriginLV();
      return 2;
    case 20997:
      out = item.GetVorwertOz();
      return 2;
    case 21619:
      // Unlike most ids in this switch, this one and the next two answer 1 when their text is
      // empty.
      out = item.GetTeilOz();
      return StatusOf(out, 2);
    case 21620:
      out = item.GetTeilOzIndex();
      return StatusOf(out, 2);
    case 23799:
      out = item.GetFreeString();
      return StatusOf(out, 2);
    case 21621:
      out = item.GetKennzeichenString_G();
      return 2;
    case 21622:
      out = item.GetKennzeichenString_P();
      return 2;
    case 21623:
      out = item.GetKennzeichenString_I();
      return 2;
    case 21624:
      out = item.GetKennzeichenString_T();
      return 2;
    case 23023:
    case 23024: {
      // HasTsItemPtr is asked first, so GetTsItemPtr is called only for an item that has a task.
      ZRTimeScheduleItem* task = item.HasTsItemPtr() ? item.GetTsItemPtr() : nullptr;
      // The task's key identifies it; its description is the schedule's.
      if (task && id == 23023) out = task->GetKey();
      return 2;
    }
    case 23896:
    case 23897:
      // The known-error status texts come with the known-error checks.
      return 1;
    default:
      break;
  }
  // Reached only by ids the switch does not handle, so a case there hides a dictionary entry of
  // the same id. An entry without a get action still answers 2. An entry also takes precedence
  // over the GLD columns below, whereas SetTextOfItem tests the GLD range first.
  if (const StringActionItem* e = m_stringDictItem.Lookup(id)) {
    if (e->get) out = e->get(item);
    return 2;
  }
  if (InRangeInterfaceTexts(id, 49000, 49999)) {
    // A system beyond the LV's GLD systems has no value.
    ZRGLD* system = GldSystemAt(static_cast<int>(id - 49000));
    if (!system) return 1;
    ZRGLDTree* tree = system->GetTree();
    // Only positions and internal positions show a group key. Other items, and a system without a
    // tree, answer 2 with out untouched.
    if (tree && (item.IsLVItemPosition() || item.IsLVItemInternPosition())) {
      ZRPtrArray<ZRGLDGroupItem*> groups;
      // A tree answers 1 or the number of groups that hold the item: the
      // first of them gives the key either way.
      if (tree->GetGroupItemArrayForLVItem(&item, groups) >= 1 && groups.GetSize() > 0 && groups[0]) {
        out = groups[0]->GetKeyValue();
      }
    }
    return 2;
  }
  return 1;
}

// ---- view rows ------------------------------------------------------------------------------

int ZRLVInterface::GetTextOfViewRow(const ZRRowId& row, ZRLVKasViewItem& viewRow, unsigned id, ZRString& out) {
  const StringActionKasViewItem* e = m_stringDictKasViewIten.Lookup(id);
  // The qualified call runs ZRInterface's own version without virtual dispatch, so ids unknown to
  // the view rows do not come back into an override.
  if (!e) return ZRInterface::GetFieldValue(row, id, out);
  if (e->get) out = e->get(viewRow);
  const bool sumRow = viewRow.IsSummenZeile();
  if (id == 4728 && sumRow && m_lv && m_lv->IsAuftragsLV()) {
    ZRDatabase* db = m_lv->GetDatabase();
    // Without a database the flag is 0, which keeps the normal text of the sum row.
    const int typeFlag = db ? db->GetTypeFlag() : 0;
    if (typeFlag == 1 || typeFlag == 2) {
      // Replaces the text the get action delivered above and answers 2 even if the replacement is
      // empty.
      out = viewRow.GetSummenErrorText();
      return 2;
    }
  }
  if (sumRow) return StatusOf(out, 2);
  // Ordinary rows answer by id alone, so an empty text still gets 2 or 4; only sum rows turn it
  // into 1.
  return id == 9229 || id == 20090 ? 2 : 4;
}

// ---- writing ----------------------------------------------------------------------------------

CheckDataType ZRLVInterface::SetTextOfItem(const ZRRowId&, ZRLVLeistungsItem& item, unsigned id, const ZRString& text) {
  // GLD columns are taken out before the switch and the dictionary. Text positions cannot be
  // connected to a group and are refused with 1.
  if (InRangeInterfaceTexts(id, 49000, 49999)) {
    if (item.IsLVItemTextPosition()) return 1;
    return SetGldFieldValue(&item, id, text);
  }
  // Field 2855 and the previous-value columns share one writer, which tells them apart by the id.
  if (InRangeInterfaceTexts(id, 74000, 74999) || id == 2855) return SetVorwertOz(item, id, text);
  switch (id) {
    case 2824:
      if (item.IsLVItemInternPosition()) {
        // An internal position keeps only the first character, as a number in flag 28: "AB" stores
        // 65, empty text stores 0. The cast keeps characters above 127 from turning negative where
        // char is signed.
        item.SetFlag(28, text.empty() ? 0 : static_cast<unsigned char>(text[0]));
      } else {
        item.SetPositionsArt1(text);
      }
      Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, &item);
      Fire(ACTION_ITEM_VALUE_CHANGED, 0, &item);
      return 0;
    case 2825:
      item.SetPositionsArt2(text);
      Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, &item);
      Fire(ACTION_ITEM_VALUE_CHANGED, 0, &item);
      return 0;
    case 2826:
      return SetOrdnungsZahl(item, text);
    case 2830:
      item.SetKurzText(text);
      Fire(ACTION_ITEM_VALUE_CHANGED, 0, &item);
      Fire(ACTION_KURZTEXT_CHANGED, 0, &item);
      return 0;
    case 9228:
      item.SetBemerkung(text);
      Fire(ACTION_ITEM_VALUE_CHANGED, 0, &item);
      return 0;
    case 9638: {
      if (!(item.IsLVItemPosition() || item.IsLVItemGroup())) return 0;
      // An unknown currency is dropped without a message and still answers 0. Empty text skips the
      // check and reaches SetKeyVTW.
      if (!text.empty() && !theCurrencyConversionManager.IsValidBOCurrency(text)) return 0;
      ZRString oldKey;
      const int wasOwn = item.GetKeyVTW(oldKey);
      item.SetKeyVTW(text);
      ZRString newKey;
      item.GetKeyVTW(newKey);
      // Compares the key in effect before and after, because only a different key changes amounts
      // and needs the recalculation. If the item showed EUR without owning it and is now given
      // EUR, nothing is recalculated; the single event lets the row refresh, since its status can
      // go from 4 to 2.
      if (newKey != oldKey) {
        if (m_lv) m_lv->CalculateTreePart(&item, nullptr);
        Fire(ACTION_LV_VALUES_CHANGED, 0, nullptr);
        Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, &item);
      } else if (!wasOwn) {
        Fire(ACTION_ITEM_VALUE_CHANGED, 0, &item);
      }
      return 0;
    }
    case 9911:
    case 20948:
      // These fields can only be cleared: typed text is ignored, and so is clearing when either
      // the origin LV or the previous-value number is already empty. Both are emptied together.
      if (text.empty() && !item.GetOriginLV().empty() && !item.GetVorwertOz().empty()) {
        item.SetOriginLV(ZRString());
        item.SetVorwertOz(ZRString());
        Fire(ACTION_ITEM_VALUE_CHANGED, 0, &item);
      }
      return 0;
    case 11302:
    case 11303:
      if (item.IsLVItemPosition()) {
        if (id == 11302) {
          item.SetMaterialBezeichnung(text);
        } else {
          item.SetMaterialNummerAlt(text);
        }
        Fire(ACTION_MATERIAL_CHANGED, 0, &item);
      }
      return 0;
    case 14297:
      // Can only be cleared, too. The mark and the id go together, so no id stays behind without
      // its mark.
      if (text.empty()) {
        item.SetSTLBKennung(ZRString());
        item.SetSTLBID(ZRString());
      }
      return 0;
    case 15242:
      if (item.IsLVItemPosition()) {
        item.SetSTLBText(text);
        Fire(ACTION_ITEM_VALUE_CHANGED, 0, &item);
      }
      return 0;
    case 17661:
      if (item.IsLVItemPosition()) item.SetInternNummer(text);
      return 0;
    case 23799:
      item.SetFreeString(text);
      return 0;
    default:
      break;
  }
  if (const StringActionItem* e = m_stringDictItem.Lookup(id)) {
    // Ids without an entry and entries without a set action drop the text; the answer is 0 all the
    // same.
    if (e->set) e->set(item, text);
  }
  return 0;
}

// Checks a typed number against the OZ structure of the LV and stores it. Each refusal answers 2
// before the item is touched. Without a structure the number is stored as typed, apart from the
// cut to 50 characters. The text comes by value, so the cut does not reach the caller's string.
CheckDataType ZRLVInterface::SetOrdnungsZahl(ZRLVLeistungsItem& item, ZRString text) {
  try {
    if (text.size() > 50) text = ZRString(text.substr(0, 50));
    ZRStructure* structure = m_lv ? m_lv->GetOZStruktPtr() : nullptr;
    if (structure) {
      int kind = 1, level = 1;
      LevelOf(item, kind, level);
      const int own = structure->GetLevel(kind, level - 1);
      int parentLevel = -1;
      ZRString parentOz;
      auto* parent = dynamic_cast<ZRLVLeistungsItem*>(item.GetParentItem());
      // The parent counts only when the item's own structure level is above 0. Otherwise FormatOZ
      // gets an empty parent number and parent level -1.
      const bool hasParent = own > 0 && parent;
      if (hasParent) {
        int parentKind = 1, parentTypeLevel = 1;
        LevelOf(*parent, parentKind, parentTypeLevel);
        parentLevel = structure->GetLevel(parentKind, parentTypeLevel - 1);
        parentOz = parent->GetOrdnungsZahl();
      }
      // A numeric structure needs a number on every item except text positions, which may stay
      // empty.
      if (structure->IsNumeric(0) && !item.IsLVItemTextPosition() && text.empty()) return 2;
      if (!structure->FormatOZ(text, own, hasParent ? 1 : 0, parentOz, parentLevel, 1, item.GetLevelType(),
                               item.GetTypeLevel(), korvel::rawtree::Level(&item))) {
        return 2;
      }
      // Comparing with the stored number first keeps an unchanged entry from being reported as a
      // duplicate of the item itself.
      if (structure->IsUniqueOZ() && text != item.GetOrdnungsZahl()) {
        ZRLVItem* top = item.GetRoot();
        // An item without a root serves as the starting point of the search itself.
        auto* root = dynamic_cast<ZRLVLeistungsItem*>(top ? top : &item);
        ZRLVOZArray items;
        items.LoadItems(root, 0, 1, 1, 0, 1);
        if (items.CheckDupe(text)) {
          ZRKorvelException message(3, 2, 18586, 6);
          message.Show(m_lv);
          return 2;
        }
      }
    }
    item.SetOrdnungsZahl(text);
    Fire(ACTION_ITEM_VALUE_CHANGED, 0, &item);
    if (item.IsErloes()) Fire(ACTION_OZ_CHANGED_ERLOES, 0, &item);
    if (item.IsNU()) Fire(ACTION_OZ_CHANGED_NU, 0, &item);
    return 0;
  } catch (...) {
    return 2;
  }
}

CheckDataType ZRLVInterface::SetVorwertOz(ZRLVLeistungsItem& item, unsigned id, const ZRString& text) {
  // Emptying the field removes the link through the event; this method does not clear it itself.
  // Empty text on an item without a previous value goes on to the checks below.
  if (text.empty() && item.GetVorwert()) {
    Fire(ACTION_VORWERT_REMOVE, 0, &item);
    Fire(ACTION_VORWERT_CHANGED, ACTION_VORWERT_CHANGED, nullptr);
    return 0;
  }
  // Field 2855 names no previous-value LV; a column beyond them is refused.
  ZRLV* vorwertLV = id >= 74000 ? VorwertLVAt(static_cast<int>(id - 74000)) : nullptr;
  // Typed text in field 2855 therefore always ends here with 2; assigning works only through a
  // column of the 74000 range.
  if (!vorwertLV || !m_lv) return 2;
  ZRLVPosition* position = m_lv->GetVorwertItemPtr(vorwertLV, text);
  // The typed number is looked up in the LV of the column. If it is not found, the user gets a
  // message, the old link stays and the answer is 0.
  if (!position) {
    const unsigned messageId = m_lv->IsSFLV() || m_lv->IsSFCompLV() ? 18702 : 6704;
    ZRKorvelException message(3, 2, messageId, 6);
    message.Show(this);
    return 0;
  }
  // Goes out while the item still has its old previous value; the events after SetVorwert go out
  // with the new one in place. Keep the assignment between them.
  Fire(ACTION_VORWERT_BEFORE_ASSIGN, 0, &item);
  item.SetVorwert(position, 1, nullptr, true);
  Fire(ACTION_VORWERT_ASSIGNED, ACTION_VORWERT_ASSIGNED, &item);
  Fire(ACTION_VORWERT_CHANGED, ACTION_VORWERT_CHANGED, nullptr);
  Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, &item);
  Fire(ACTION_VORWERT_AFTER_ASSIGN, 0, &item);
  Fire(ACTION_VORWERT_CHANGED, ACTION_VORWERT_CHANGED, nullptr);
  return 0;
}

CheckDataType ZRLVInterface::SetGldFieldValue(ZRLVLeistungsItem* item, unsigned fieldId, ZRString key) {
  try {
    // Must come before the subtraction below: an unsigned id under 49000 would wrap around to a
    // huge index.
    if (!item || fieldId < 49000 || fieldId > 49999) return 2;
    // A system beyond the LV's GLD systems is refused before anything changes.
    ZRGLD* system = GldSystemAt(static_cast<int>(fieldId - 49000));
    ZRGLDTree* tree = system ? system->GetTree() : nullptr;
    if (!tree) return 2;
    // Connecting changes the item and the breakdown: both must allow it.
    if (!MayChange(*item) || !system->IsModifyAllowed(0)) return 1;
    // Stands before the connect calls because they are handed the typed key.
    tree->UpdateKeyDictionary();
    // Each kind of item has its own connect call. Any other kind connects nothing and leaves the
    // LV unmodified, yet the event fires and the answer is 0.
    if (item->IsLVItemGroup()) {
      tree->ConnectGLDLVGroup(item, key);
      m_lv->SetModified(1);
    } else if (item->IsLVItemPosition()) {
      tree->ConnectGLDLVPos(item, key);
      m_lv->SetModified(1);
    } else if (item->IsLVItemInternPosition()) {
      tree->ConnectGLDLVInternPos(item, key, 0);
      m_lv->SetModified(1);
    }
    Fire(ACTION_GLD_VALUES_CHANGED, 0, item);
    return 0;
  } catch (...) {
    // Exceptions from the tree or from an event end here as a refusal and do not reach the grid.
    return 2;
  }
}
