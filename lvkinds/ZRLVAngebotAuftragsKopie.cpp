// The preparation of an offer LV that was copied for an order (its own cost
// structure takes the edited surcharges and the source's name, fixed values
// and award factors are reset, costs are reduced to fixed unit prices) and
// the filling of the element-assignment dialog.

#include <vector>

#include "costestimate/KostenartenTabItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lvkinds/ZRLVAngebot.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRBOElementZuordnungDlg.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRTreeIterator.h"

namespace {

// Prepares an offer LV that was copied for an order and fills the element-assignment dialog from
// an LV's tree. The preparation changes and saves the cost structure first, then works through
// award factors and positions, and saves the LV last, so the costs are reduced against a structure
// that is already in its final state. The dialog part enters the LV's items and the lines of their
// cost estimates into a table and a tree side by side. Both parts walk the same flat pre-order
// list, in which a parent comes before its children.
constexpr unsigned kActionRecalcLv = 5701;

// The items below the root in pre-order.
std::vector<ZRLVLeistungsItem*> ItemsBelowRoot(ZRLV& lv) {
  // Nodes that are no ZRLVLeistungsItem are left out, and an LV without tree or root gives an
  // empty list. The pointers are borrowed from the tree: an item deleted while a caller still
  // walks the list would leave a dangling entry.
  std::vector<ZRLVLeistungsItem*> items;
  ZRLVItemTree* tree = lv.GetLVItemTree();
  ZRNode* root = tree ? tree->GetRoot() : nullptr;
  if (!root) return items;
  for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
    if (it.Current() == root) continue;
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(ZRLVItem::FromNode(it.Current()))) items.push_back(item);
  }
  return items;
}

// The progress display for one walk: closed on every path.
class ProgressWalk {
 public:
  ProgressWalk(const char* text, int range) {
    theAppPtr->SetProgressText(text);
    theAppPtr->SetProgressRange(0, range);
  }
  ~ProgressWalk() { theAppPtr->FinishProgress(); }
  void Step() { theAppPtr->SetProgressPos(++m_pos); }

 private:
  int m_pos = 0;
};

}  // namespace

// Ends silently when the source LV or the cost structure is missing or a change is refused; the
// caller gets no sign of it. `failed` is appended to and not emptied first.
void ZRLVAngebot::ModifyAnLv(const ZRPtrArray<KostenartenTabItem*>& resetRows,
                             const ZRPtrArray<KostenartenTabItem*>& rows, ZRPtrArray<ZRLVPosition*>& failed) {
  ZRLVAngebot* source = GetOrgLvAngebot();
  auto* structure = dynamic_cast<ZRKostenstruktur*>(GetKostenstruktur());
  if (!source || !structure) return;
  // The structure and the LV change without asking: both must allow it.
  if (!IsModifyAllowed(1) || !structure->IsModifyAllowed(1)) return;

  // 2. and 3. Fixed values emptied, the edited rows written back.
  for (ZRKostenart* k : structure->GetKostenarten())
    if (k) k->SetWertFix(ZRCurrencyNumber());
  // The rows have to follow the emptying above, which would otherwise wipe a fixed value they
  // write. `rows` comes second, so where both lists write the same cost type, its values stand.
  for (int i = 0; i < resetRows.GetSize(); ++i)
    if (KostenartenTabItem* row = resetRows.GetAt(i)) row->UpdateKostenart(structure);
  for (int i = 0; i < rows.GetSize(); ++i)
    if (KostenartenTabItem* row = rows.GetAt(i)) row->UpdateKostenart(structure);

  // 4. The source's name, unique in its category.
  if (auto* sourceStructure = dynamic_cast<ZRKostenstruktur*>(source->GetKostenstruktur())) {
    // A source structure named "Bau" gives "Bau: Auf-Lv", which the category then makes unique.
    // Without a category the structure keeps its present name.
    const ZRString name = sourceStructure->GetName() + ": Auf-Lv";
    if (ZRBOCategory* category = sourceStructure->GetCategory())
      structure->SetName(category->CreateUniqueBOName(name, structure->GetProject()));
  }

  // 5. The structure is saved and its change announced.
  ZRDatabase* db = theDatabaseManager.SafeGetDatabase(structure->GetDbIdx());
  // The announcement runs after the save, and also when there is no database. In that case the LV
  // is not saved at the end either, because the same pointer is used there.
  if (db) db->Save(structure, 1);
  theActionPool.ExecuteActionsFor(structure, ACTION_STAMMDATEN_CHANGED, 0, structure);

  // 6. Award factors of the reset rows' cost types become 1.
  if (resetRows.GetSize() > 0) {
    ZRLVKartenWerteDict* dict = GetKartenWerteDict();
    for (int i = 0; i < dict->GetCount(); ++i) {
      ZRLVKartDaten* award = dict->GetValueAt(i);
      if (!award) continue;
      for (int j = 0; j < resetRows.GetSize(); ++j) {
        KostenartenTabItem* row = resetRows.GetAt(j);
        // Award data refers to a cost type object while the row carries a KAS, so the row is first
        // resolved in this LV's structure. One matching row is enough, hence the break.
        if (row && structure->GetKostenart(row->GetKAS()) == award->GetKostenart()) {
          award->SetFaktor(ZRNumber(1.0));
          break;
        }
      }
    }
  }

  // Both walks below use this one list, so neither may delete an item that is still to be visited.
  const std::vector<ZRLVLeistungsItem*> items = ItemsBelowRoot(*this);
  int positions = 0;
  for (ZRLVLeistungsItem* item : items)
    if (item->IsLVItemPosition()) ++positions;

  // 7. Fixed base-data factors of the cost estimates.
  {
    ProgressWalk progress("Eliminierung KLF", positions);
    for (ZRLVLeistungsItem* item : items) {
      auto* posItem = dynamic_cast<ZRLVPosItem*>(item);
      // Position items with child nodes are passed over; the elimination is called on the
      // childless ones.
      if (posItem && posItem->ZRNode::GetNumChilds() == 0) posItem->EliminateForWertFixKLF();
      progress.Step();
    }
  }
  MustRecalc(this, kActionRecalcLv, nullptr);

  // 8. Costs reduced to the fixed unit prices.
  {
    ProgressWalk progress("Kostenreduktion durchführen", positions);
    for (ZRLVLeistungsItem* item : items) {
      auto* position = dynamic_cast<ZRLVPosition*>(item);
      // Positions skipped here keep their costs, their fixed price and their factor, and they are
      // not reported as failed.
      if (!position || position->IsZuschlagsfrei() || position->IsStundenlohn()) continue;
      // The fixed unit price is emptied only after the costs were reduced successfully, since the
      // reduction works towards that price. A position that fails goes to the caller instead,
      // without its price being emptied here.
      if (position->ModifyKostenundMengen())
        position->SetEinheitsPreisFixed(ZRCurrencyNumber(), ZRString());
      else
        failed.Add(position);
      // Applies to reduced and failed positions alike.
      if (m_faktorAufEinsSetzen) position->SetFaktor(ZRNumber(1.0));
      progress.Step();
    }
  }
  MustRecalc(this, kActionRecalcLv, nullptr);

  // 9. The LV is saved where its structure was.
  if (db) db->Save(this, 1);
}

// ---- element-assignment dialog ----------------------------------------------------------------

void ZRLVAngebot::InitZuordnungsDlgColumns(ZRSColl<ZRListCtrlColumn>& columns) {
  // Emptied first so that a second call does not double the columns. Their order must match the
  // eight cells InitZuordnungsDlg adds per row; the second argument is 1 for the columns that take
  // quantities and sums.
  columns.RemoveAll();
  columns.Add(ZRListCtrlColumn(4722, 0, 40));
  columns.Add(ZRListCtrlColumn(6308, 0, 100));
  columns.Add(ZRListCtrlColumn(6309, 0, 150));
  columns.Add(ZRListCtrlColumn(2827, 1, 100));
  columns.Add(ZRListCtrlColumn(7529, 1, 100));
  columns.Add(ZRListCtrlColumn(1091, 0, 50));
  columns.Add(ZRListCtrlColumn(7589, 1, 100));
  columns.Add(ZRListCtrlColumn(4782, 1, 50));
}

void ZRLVAngebot::InitZuordnungsDlg(ZRBOElementZuordnungDlg* dlg, bool /*unused*/) {
  if (!dlg) return;
  ZRLVItemTree* tree = GetLVItemTree();
  ZRNode* root = tree ? tree->GetRoot() : nullptr;
  if (!root) return;
  // The root goes in first, with no parent, because the items below are attached to their parent's
  // entry.
  dlg->AddItem(nullptr, ZRLVItem::FromNode(root), GetName(), 0, 4087, 4087);
  const bool filtered = IsFiltered() != 0;
  auto unitText = [](ZRUnit* unit) { return unit ? unit->GetUnit() : ZRString(); };
  for (ZRLVLeistungsItem* item : ItemsBelowRoot(*this)) {
    if (filtered && !item->IsInFilter()) continue;
    ZRSColl<ZRString> columns;
    // Eight cells in the order of InitZuordnungsDlgColumns; a cell left out would shift the ones
    // after it.
    columns.Add(item->GetShortCutofItemType());
    columns.Add(item->GetOrdnungsZahl());
    columns.Add(item->GetKurzTextANSI());
    columns.Add(item->GetLVMenge().GetText(2, 2, 0, -1));
    columns.Add(item->GetVAMenge().GetText(2, 2, 0, -1));
    columns.Add(unitText(item->GetEinheit()));
    columns.Add(ZRNumber(item->GetEKTGesamtSum(1, 0)).Output(2, 2, 0, -1));
    columns.Add(ZRNumber(item->GetEKTSum(1, 0)).Output(2, 2, 0, -1));
    dlg->AddItem(item, columns, item->IsLVItemPosItem());

    ZRLVKostenAnsatzItem* kas = item->IsLVItemPosItem() ? item->GetRealKostenAnsatzTree() : nullptr;
    const bool leaf = item->ZRNode::GetNumChilds() == 0;
    // These images stay for items that are neither positions nor other position items.
    unsigned image = 2528, selected = 2527;
    if (item->IsLVItemPosition()) {
      // A position counts as empty without children and estimate, or when its estimate root has no
      // lines. A root with one line already gives 3693 and 3694.
      if ((leaf && !kas) || (kas && kas->ZRNode::GetNumChilds() == 0)) {
        image = selected = 3695;
      } else {
        image = 3693;
        selected = 3694;
      }
    } else if (item->IsLVItemPosItem()) {
      if (leaf && !kas) {
        image = selected = 3692;
      } else {
        image = 3690;
        selected = 3691;
      }
    }
    ZRLVItem* parent = ZRLVItem::FromNode(item->ZRNode::GetParent());
    dlg->AddItem(parent, item, item->GetOrdnungsZahl() + " " + item->GetKurzTextANSI(), leaf ? 1 : 0, image, selected);
    if (!kas) continue;

    for (ZRTreePreOrderIterator it(kas); !it.IsDone(); it.Next()) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(it.Current()));
      if (!line) continue;
      ZRSColl<ZRString> lineColumns;
      // The estimate's root gets "-R" and seven empty cells to fill the eight columns. It is
      // attached to `item` explicitly, and it is entered before the filter test, so the lines
      // below it find their parent.
      if (line == kas) {
        lineColumns.Add("-R");
        for (int i = 0; i < 7; ++i) lineColumns.Add(ZRString());
        dlg->AddItem(line, lineColumns, 1);
        ZRString text;
        text.LoadOrDefault(2751, "");
        dlg->AddItem(item, line, text, 0, 4090, 4090);
        continue;
      }
      if (filtered && !line->IsInFilter()) continue;
      // The level is counted from the estimate's root: with the root at level 3, a line at level 4
      // gives 1 and "--U", one at level 5 gives 2 and "---K".
      const int level = line->ZRNode::GetLevel() - kas->ZRNode::GetLevel();
      lineColumns.Add(level <= 1 ? "--U" : "---K");
      lineColumns.Add(line->GetKAS());
      lineColumns.Add(line->GetBezeichnung());
      lineColumns.Add(ZRString());
      lineColumns.Add(ZRString());
      lineColumns.Add(unitText(line->GetEinheit()));
      lineColumns.Add(ZRString());
      lineColumns.Add(ZRString());
      dlg->AddItem(line, lineColumns, 1);
      const bool hasSubLines = line->ZRNode::GetNumChilds() > 0;
      dlg->AddItem(ZRLVItem::FromNode(line->ZRNode::GetParent()), line, line->GetKAS() + " " + line->GetBezeichnung(),
                   1, hasSubLines ? 2528 : 5202, hasSubLines ? 2527 : 5202);
    }
  }
}
