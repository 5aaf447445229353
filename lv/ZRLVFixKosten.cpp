// Operations that rewrite values of many items at once: fixing the costs of a
// subtree, handing import AAFs to a cost line's factor, and converting the
// texts of the items to a new text format. None of them recalculates the LV;
// each asks first whether the LV may be changed.

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZRApp.h"
#include "platform/ZRTextConverter.h"
#include "support/ZRStringUtil.h"
#include "support/ZRTreeIterator.h"
#include "support/ZRWaitCursor.h"

// Handles the item itself first and then calls itself for each child, so the permission check runs
// again at every level and a null item simply ends the call. dropAwardValues is handed down
// unchanged to the whole subtree.
void ZRLV::FixKosten(ZRLVLeistungsItem* item, bool dropAwardValues) {
  if (!item || !IsModifyAllowed(1)) return;
  // Groups and text positions skip this block, but their cost lines and children are still
  // processed below.
  if (!item->IsLVItemGroup() && !item->IsLVItemTextPosition()) {
    // Positions and internal positions lose their measured quantities.
    item->SetLeMengeNeu(ZRNumber(), 1, 0);
    item->SetLeMengeAlt(ZRNumber());
    item->SetAkGdV(ZRNumber());
    // The Re quantities are emptied for full positions alone; an internal position keeps its own.
    if (item->IsLVItemPosition()) {
      item->SetReMengeNeu(ZRNumber(), 1, 0);
      item->SetReMengeAlt(ZRNumber());
    }
  }
  if (ZRLVKostenAnsatzItem* root = item->GetRealKostenAnsatzTree()) {
    for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(it.Current());
      if (!line) continue;
      // What the line took from its cost type becomes its own.
      line->SetAnsatz(line->GetAnsatz(), 0);
      line->SetFaktor(line->GetFaktor());
      line->SetFaktorType(line->GetFaktorType());
      // This runs after the factor was written back, so a line that had none ends with an explicit
      // 1 instead of an empty value.
      if (ZRNumber(line->GetFaktor()).IsEmpty()) line->SetFaktor(ZRNumber(1.0));
      // The root line of the tree keeps its award values; the lines below it lose theirs.
      if (dropAwardValues && line != root) {
        line->SetGrenzwertDerVergabe(ZRCurrencyNumber(), 0, false);
        line->SetVergabe(ZRCurrencyNumber());
        line->SetErwWert(ZRFormulaCurrencyNumber());
      }
    }
  }
  for (int i = 0; i < item->GetNumChilds(); ++i)
    if (auto* child = dynamic_cast<ZRLVLeistungsItem*>(item->GetChildAt(i))) FixKosten(child, dropAwardValues);
}

// False means there is no item tree. An LV that may not be changed still gives true, so true does
// not prove that a factor was written.
bool ZRLV::SetImportAAFtoKLF(ZRKostenart* kostenart) {
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree || !tree->GetRootItem()) return false;
  if (!IsModifyAllowed(1)) return true;
  for (ZRTreePreOrderIterator it(tree->GetRootItem()); !it.IsDone(); it.Next()) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(it.Current());
    // Only childless positions with an import AAF of their own go on; groups and positions without
    // one keep their lines.
    if (!item || !item->IsLVItemPosition() || item->GetImportAAF().IsEmpty() || item->HasChilds()) continue;
    if (item->GetVorwert() && item->IsVorwertReferenced()) continue;
    ZRLVKostenAnsatzItem* line = item->GetKostenansatzForKAS(kostenart);
    // A line that has sub-lines or a recipe is left alone, as is a position without a line for
    // this cost type.
    if (!line || line->HasChilds() || line->GetRezept()) continue;
    const ZRNumber quantity = line->GetMenge();
    // The line's quantity must be exactly 1: a quantity of 2 or an empty one skips the position.
    if (quantity.IsEmpty() || quantity != ZRNumber(1.0)) continue;
    // The item's own AAF decided whether it takes part, but the total AAF is what gets written. A
    // total of 1.25 is stored as 1.25, a total of 1 as an empty factor.
    ZRNumber factor = item->GetTotalImportAAF();
    // A factor of exactly 1 is no factor of the line's own.
    if (!factor.IsEmpty() && factor == ZRNumber(1.0)) factor = ZRNumber();
    line->SetFaktor(factor);
    line->SetFaktorType('F');
  }
  return true;
}

// Empties the import AAF of every service item, groups included. The return value follows
// SetImportAAFtoKLF: false only without a tree.
bool ZRLV::InitImportAAFs() {
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree || !tree->GetRootItem()) return false;
  if (!IsModifyAllowed(1)) return true;
  for (ZRTreePreOrderIterator it(tree->GetRootItem()); !it.IsDone(); it.Next())
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(it.Current())) item->SetImportAAF(ZRNumber());
  return true;
}

bool ZRLV::ConvertTextOfLeistungsItems(long format) {
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree || !tree->GetRoot() || format == GetTextFormat() || !IsModifyAllowed(1)) return true;
  // The old format has to be read before SetTextFormat, or the comparison of old and new bits
  // below would find no difference.
  const long before = GetTextFormat();
  SetTextFormat(format);
  theGXMLConverter.GetConverter();
  ZRWaitCursor wait;
  if (theAppPtr) {
    theAppPtr->SetProgressText(LoadResourceString(21974));
    theAppPtr->SetProgressRange(0, static_cast<int>(tree->GetNumItems()));
  }
  int done = 0;
  ZRTreePreOrderIterator it(tree->GetRoot());
  // The first Next steps past the root, which has no text to convert here.
  for (it.Next(); !it.IsDone(); it.Next()) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(it.Current());
    if (item) {
      long shortBit = 0;
      long longBit = 0;
      // Bits 1 and 2 switch the short and long texts of groups, positions and text positions; bits
      // 4 and 8 do so for internal positions. Going from format 1 to 3 changes bit 2 alone, so
      // only the long texts of the first set are looked at.
      if (item->IsLVItemGroup() || item->IsLVItemPosition() || item->IsLVItemTextPosition()) {
        shortBit = 1;
        longBit = 2;
      } else if (item->IsLVItemInternPosition()) {
        shortBit = 4;
        longBit = 8;
      }
      if (shortBit != 0 && ((before ^ format) & shortBit) != 0) {
        const ZRString text = item->GetKurzText();
        // When the bit goes on, texts that already carry XML tags are skipped; when it goes off,
        // only texts with outline tags are written again. Empty texts are never touched.
        const bool on = (format & shortBit) != 0;
        if (!text.empty() && (on ? !HasXmlTextTags(text) : (HasOutlineTextTag(text) || HasOutlineAddTextTag(text))))
          item->SetKurzText(text);
      }
      if (longBit != 0 && ((before ^ format) & longBit) != 0) {
        ZRString text;
        item->GetLangTextUncompressed(text);
        const bool on = (format & longBit) != 0;
        if (!text.empty() && (on ? !HasXmlTextTags(text) : (HasDetailTextTag(text) || HasDetailAddTextTag(text))))
          item->SetLangTextAsCompressed(text);
      }
    }
    // Every visited node advances the progress, including nodes that are no service items.
    if (theAppPtr) theAppPtr->SetProgressPos(++done);
  }
  if (theAppPtr) theAppPtr->FinishProgress();
  return true;
}
