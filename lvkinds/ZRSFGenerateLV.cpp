// Generation of an LV from a source LV: the three kinds of copy, the
// replacement of previous values by their copies, the reset of quantities
// and marks, the flattening of cost estimates for an order, fixed unit
// prices and the quantity update of a target LV.

#include "lvkinds/ZRSFGenerateLV.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVInternLevels.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRLVCopyParam.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRLVOzCopies.h"
#include "lv/ZRScopeExit.h"
#include "lvkinds/ZRLVVWGliederung.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRBO.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMessages.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRWaitCursor.h"

namespace {

// The id with which the new LV recalculates itself as a whole.
constexpr unsigned kSFGenRecalcLv = 5701;

ZRLVItem* SFGenRoot(ZRLV* lv) {
  ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
  return tree ? ZRLVItem::FromNode(tree->GetRoot()) : nullptr;
}

// The position items of the subtree (start first), in pre-order.
std::vector<ZRLVLeistungsItem*> SFGenPosItems(ZRLVItem* start) {
  // A finished list, not a live walk, because callers such as ReplaceVW add, move and delete items
  // while they go through it. A null start gives an empty list.
  std::vector<ZRLVLeistungsItem*> out;
  if (!start) return out;
  for (ZRLVItem* item : korvel::rawtree::Items(start))
    if (auto* leist = dynamic_cast<ZRLVLeistungsItem*>(item); leist && leist->IsLVItemPosItem()) out.push_back(leist);
  return out;
}

// Moves every child of `from`, in order, below `to`; `from` keeps none.
void SFGenMoveChildren(ZRLVItem* from, ZRLVItem* to) {
  if (!from || !to) return;
  // Takes index 0 each time, since a removal moves the next child up; this keeps the order. A null
  // entry is removed before it is skipped, otherwise the loop would not end.
  while (from->ZRNode::GetNumChilds() > 0) {
    ZRLVItem* child = ZRLVItem::FromNode(from->ZRNode::GetChildAt(0));
    from->ZRNode::RemoveChildAt(0, 0);
    if (!child) continue;
    // Linked on node level, past the tree's own AddChild, so the parent reference is set by hand
    // here and the tree is told once at the end that links have changed.
    to->ZRNode::AddChild(child);
    child->SetParentRef(to);
  }
  ZRLVItemTree::NoteLinksChanged();
}

// The flag that marks a position item as not referenced.
int SFGenNotReferencedFlag(const ZRLVLeistungsItem* item) { return item->IsLVItemInternPosition() ? 30 : 19; }

bool SFGenHasValue(const ZRLVKostenAnsatzItem* line) {
  const ZRNumber value = line->GetWert();
  return !value.IsEmpty() && !value.IsZero();
}

}  // namespace

// ---- the run ---------------------------------------------------------------------------------------

int ZRSFGenerateLV::Run() {
  // The steps build on one another: copy, replace previous values, reset quantities and marks,
  // exchange cost types, flatten for an order, fix prices, save. Flattening therefore also sees
  // the estimates that ReplaceVW has brought in.
  ZRLV* const newLv = m_newLv;
  if (!m_lv || !newLv) return 0;
  ZRProjekt* project = m_lv->GetProject();
  ZRDatabase* db = project ? project->GetDatabase() : nullptr;
  // The caller's reference goes on every path; a failed creation leaves the
  // project again first, so no half-made LV stays behind.
  bool created = false;
  bool ok = false;
  korvel::ScopeExit finish([&] {
    // The LV leaves the project while the reference is still held, since newLv may not be touched
    // after Delete. Update mode does not set created, so nothing is removed there.
    if (created && !ok && project) project->RemoveBO(newLv);
    newLv->Delete();
  });

  // In update mode the new LV is only a working copy: it gets no object id and no name, joins no
  // project and is not saved. It serves to hand its quantities to the target in UpdateMengen.
  if (!m_update) {
    if (!db) return 0;
    db->GetNewObjectId(newLv);
    newLv->SetName(m_newLvName);
  }

  // m_vwGld wins when both switches are set; the plain copy is made only when neither is.
  int copied = 0;
  if (m_vwGld)
    copied = CopyLv(newLv, m_lv, m_lv->GetAktVWLV(), m_copyParam);
  else if (m_gldGliederung)
    copied = CopyLvInGld(newLv, m_lv, m_copyParam);
  else
    copied = newLv->CopyLv(m_lv, m_copyParam, nullptr, 0, 1);

  if (!m_update) {
    // project cannot be null here, since create mode has already returned without a database. The
    // LV is added even when the copy failed; created then makes finish take it out again.
    project->AddBO(newLv);
    created = true;
  }
  if (copied != 1) return 0;

  if (!ReplaceVW(newLv, dynamic_cast<ZRLVLeistungsItem*>(SFGenRoot(newLv)))) return 0;
  for (ZRLVLeistungsItem* item : SFGenPosItems(SFGenRoot(newLv))) {
    // Done after ReplaceVW, so positions that came in with the copies of previous values are
    // covered too. The DE quantity starts empty.
    item->SetVAMenge(item->GetLVMenge(), 0);
    item->SetDEMenge(ZRNumber(), 0);
    item->SetFlag(SFGenNotReferencedFlag(item), ' ');
  }
  if (m_copyParam && m_copyParam->m_kostenstrukturModus == 3 && m_copyParam->m_kostenstruktur) {
    newLv->GetLVGrunddaten()->SetKostenstruktur(m_copyParam->m_kostenstruktur);
    if (ZRLVItem* root = SFGenRoot(newLv))
      newLv->KostenStundenartenErsetzen(root, m_copyParam->m_kostenartenDict, 0, m_copyParam->m_kostenWerteModus, 1);
  }
  // Comes after the exchange of cost types, because the award factor is looked up by the cost type
  // a line has at that moment.
  if (m_newLvType == 3)
    for (ZRLVLeistungsItem* item : SFGenPosItems(SFGenRoot(newLv)))
      if (ZRLVKostenAnsatzItem* tree = item->GetRealKostenAnsatzTree()) ChangeKostTreeForAuftrag(tree);

  if (!m_update) {
    ZRDatabase* own = theDatabaseManager.SafeGetDatabase(newLv->GetDbIdx());
    if (!own) return 0;
    // Before Save, so that the fixed unit prices are stored with the LV.
    EPFestschreiben();
    if (!own->Save(newLv, 1)) return 0;
  }
  newLv->MustRecalc(newLv, kSFGenRecalcLv, nullptr);
  if (m_update) UpdateMengen();
  newLv->SetSourceLV(m_lv);
  // Stays false on every earlier return, which is what makes finish undo the creation.
  ok = true;
  return 1;
}

// ---- the copies -------------------------------------------------------------------------------------

int ZRSFGenerateLV::CopyLv(ZRLV* newLv, ZRLV* source, ZRLV* vorwertLv, ZRLVCopyParam* param) {
  if (!newLv || !source) return 0;
  ZRWaitCursor wait;
  newLv->CopyGrunddaten(source->GetLVGrunddaten(), param);
  // The structure of the previous-value LV replaces the one that came with the basic data, because
  // the items copied next are arranged along that LV. The new LV gets an object of its own, not
  // the one vorwertLv uses.
  if (vorwertLv)
    if (ZRStructure* structure = vorwertLv->GetLVGrunddaten()->GetOZStruktPtr())
      newLv->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(*structure, 0));
  newLv->SetSourceLV(source->GetSourceLV());
  newLv->CopyNachlassFaktor(source, param);

  ZRLVVWGliederung breakdown(source);
  breakdown.CreateAuswertungsTree(vorwertLv, param);
  ZRLVItem* tree = breakdown.GetRoot();
  // The tree is taken out of the breakdown, which ends with this method. Its items then move to
  // the new LV, and only the emptied root is deleted.
  breakdown.SetRoot(nullptr);
  ZRLVItem* root = SFGenRoot(newLv);
  if (tree) {
    SFGenMoveChildren(tree, root);
    tree->Delete();
  }
  newLv->SetLVCacheForLeistItems(newLv);
  if (param && param->m_kostenartenDict && param->m_kostenstrukturModus && root)
    newLv->KostenStundenartenErsetzen(root, param->m_kostenartenDict, 0, 1, 1);
  if (ZRLVItemTree* items = newLv->GetLVItemTree()) items->CountItems();
  return 1;
}

int ZRSFGenerateLV::CopyLvInGld(ZRLV* newLv, ZRLV* source, ZRLVCopyParam* param) {
  if (!newLv || !source) return 0;
  ZRWaitCursor wait;
  newLv->CopyGrunddaten(source->GetLVGrunddaten(), param);
  newLv->SetSourceLV(source->GetSourceLV());
  newLv->CopyNachlassFaktor(source, param);
  ZRGLD* gld = source->GetActiveGLD();
  ZRGLDTree* gldTree = gld ? gld->GetTree() : nullptr;
  // The basic data are already copied at this point, so newLv has changed although the copy
  // failed.
  if (!gldTree) return 0;

  std::string mask;
  const long levels = gldTree->GetNumLevel();
  // Each level number is written twice and the position part follows: a GLD with three levels
  // gives 112233PPPP.
  for (long i = 1; i <= levels; ++i) mask += std::to_string(i) + std::to_string(i);
  mask += "PPPP";
  newLv->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(ZRString(mask.c_str()), 0));

  ZRLVItem* copy = nullptr;
  source->CopyItemTreeUsingGld(SFGenRoot(source), copy, gldTree, gldTree->GetRoot(), param);
  if (copy) {
    SFGenMoveChildren(copy, SFGenRoot(newLv));
    copy->Delete();
  }
  newLv->SetLVCacheForLeistItems(newLv);
  ZRLVItem* root = SFGenRoot(newLv);
  if (param && param->m_kostenartenDict && param->m_kostenstrukturModus && root)
    newLv->KostenStundenartenErsetzen(root, param->m_kostenartenDict, 0, 1, 1);
  if (ZRLVItemTree* items = newLv->GetLVItemTree()) items->CountItems();
  return 1;
}

// ---- previous values -------------------------------------------------------------------------------

int ZRSFGenerateLV::ReplaceVW(ZRLV* lv, ZRLVLeistungsItem* start) {
  // Nothing to replace counts as success. Run passes null when the root is not a
  // ZRLVLeistungsItem.
  if (!lv || !start) return 1;
  std::vector<ZRLVLeistungsItem*> referencing;
  std::vector<ZRLVLeistungsItem*> unreferenced;
  for (ZRLVLeistungsItem* item : SFGenPosItems(start)) {
    if (!item->GetVorwert()) continue;
    if (item->IsVorwertReferenced())
      referencing.push_back(item);
    else
      unreferenced.push_back(item);
  }
  // Every copy is made, and its numbering below its referrer checked, before
  // anything changes: a copy that could not be numbered would keep the OZs of
  // the previous-value LV and share them with the copies of another referrer.
  std::vector<ZRLVItem*> copies(referencing.size(), nullptr);
  // Holds the copies until the last loop takes each one over by setting its entry to null; an
  // early return therefore deletes just those not yet used.
  korvel::ScopeExit dropCopies([&] {
    for (ZRLVItem* copy : copies)
      if (copy) copy->Delete();
  });
  for (std::size_t i = 0; i < referencing.size(); ++i) {
    ZRLVLeistungsItem* p = referencing[i];
    lv->CopyVorwertItemTree(p, copies[i], nullptr, ZRNumber(1), 1, nullptr, 1, nullptr, -1);
    if (!copies[i]) continue;
    const ZRString problem = korvel::OzProblemBelow(*lv, *p, *copies[i]);
    if (problem.empty()) continue;
    ZRUserMessage message;
    message.severity = 2;
    message.sender = "ZRSFGenerateLV";
    message.text = "The values of the previous value of \"" + p->GetOrdnungsZahl() +
                   "\" cannot be numbered below it (" + problem + "): the LV was not generated.";
    DeliverUserMessage(message);
    return 0;
  }
  // The first change to the LV. The refusal above leaves lv as it was, while a failure further
  // down leaves it partly changed.
  for (ZRLVLeistungsItem* item : unreferenced) item->SetVorwert(nullptr, 1, nullptr, true);
  for (std::size_t i = 0; i < referencing.size(); ++i) {
    ZRLVLeistungsItem* p = referencing[i];
    ZRLVItem* copy = copies[i];
    copies[i] = nullptr;
    p->SetFlag(SFGenNotReferencedFlag(p), 'X');
    if (ZRLVKostenAnsatzItem* own = p->GetRealKostenAnsatzTree()) p->DeleteKostenansatzTree(own);
    p->SetKostenAnsatzTree(nullptr);
    auto* copied = dynamic_cast<ZRLVLeistungsItem*>(copy);
    // A copy with children hands over those children, one without hands over its cost estimate.
    // The estimate p had is gone in both cases, so its values are not held twice.
    if (copied && copied->ZRNode::GetNumChilds() > 0) {
      std::vector<ZRLVItem*> moved;
      // Removed from the back, so no index shifts, and inserted at the front, so the order stays:
      // A, B, C is collected as C, then B C, then A B C.
      for (int c = copied->ZRNode::GetNumChilds() - 1; c >= 0; --c) {
        moved.insert(moved.begin(), ZRLVItem::FromNode(copied->ZRNode::GetChildAt(c)));
        copied->ZRNode::RemoveChildAt(c, 0);
      }
      bool placed = true;
      for (ZRLVItem*& child : moved) {
        if (!child) continue;
        // Detached first: the tree takes only a child that has no parent.
        child->ZRNode::SetParent(nullptr);
        // A child the tree refuses has no owner, so it is deleted here and its entry cleared. The
        // loop still goes on, because the children after it need a place as well.
        if (!lv->AddChild(p, child)) {
          child->Delete();
          child = nullptr;
          placed = false;
        }
      }
      if (!placed) {
        copied->Delete();
        return 0;
      }
      // The moved children are internal positions below p: the structure gets
      // the internal levels they need, then each is numbered below p.
      ZRLVItemTree* tree = lv->GetLVItemTree();
      if (ZRStructure* structure = lv->GetLVGrunddaten()->GetOZStruktPtr(); tree && structure)
        korvel::AppendMissingInternLevels(*tree, p, *structure);
      for (ZRLVItem* child : moved)
        if (auto* leist = dynamic_cast<ZRLVLeistungsItem*>(child)) lv->RenumOZItemWithChildren(leist, 1);
      // The list starts with p itself. Copied positions can carry previous-value links of their
      // own, and these go too.
      for (ZRLVLeistungsItem* item : SFGenPosItems(p)) item->SetVorwert(nullptr, 0, nullptr, true);
      copied->Delete();
    } else if (copied) {
      // Released first, because deleting the copy would take along an estimate it still holds.
      p->SetKostenAnsatzTree(copied->ReleaseKostenAnsatzTree());
      copied->Delete();
    } else if (copy) {
      copy->Delete();
    }
    p->SetVorwert(nullptr, 1, nullptr, true);
  }
  return 1;
}

// ---- prices, cost estimates and quantities ---------------------------------------------------------

void ZRSFGenerateLV::EPFestschreiben() {
  if (!m_copyParam || !m_copyParam->m_einheitsPreiseFixieren || m_update || !m_newLv) return;
  ZRLVItem* root = SFGenRoot(m_newLv);
  if (!root) return;
  for (ZRLVItem* item : korvel::rawtree::Items(root)) {
    auto* leist = dynamic_cast<ZRLVLeistungsItem*>(item);
    if (!leist || !leist->IsLVItemPosition()) continue;
    leist->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(leist->GetEinheitsPreisVTW(1, 0)), ZRString());
  }
}

// Example: a root with line A worth 5, line B with sub lines B1 worth 3 and B2 worth 0, and line C
// without a value ends up with A and B1. B goes together with B2, and its own value is not looked
// at. Only one level is lifted: whatever hangs below B1 moves with it.
void ZRSFGenerateLV::ChangeKostTreeForAuftrag(ZRLVKostenAnsatzItem* root) {
  if (!root || root->ZRNode::GetNumChilds() == 0) return;
  ZRLVLeistungsItem* owner = root->GetPosition();
  auto withFactor = [this](ZRLVKostenAnsatzItem* line) {
    if (m_lv) line->SetVergabeFaktor(m_lv->GetVergabeFaktor(line->GetKostenArt()));
  };
  std::vector<ZRLVKostenAnsatzItem*> kept;
  std::vector<ZRLVKostenAnsatzItem*> lines;
  for (int i = 0; i < root->ZRNode::GetNumChilds(); ++i)
    if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(root->ZRNode::GetChildAt(i))) lines.push_back(line);
  // The root lets go of its lines; what is kept comes back in order.
  while (root->ZRNode::GetNumChilds() > 0) root->ZRNode::RemoveChildAt(root->ZRNode::GetNumChilds() - 1, 0);
  for (ZRLVKostenAnsatzItem* line : lines) {
    line->ZRNode::SetParent(nullptr);
    const bool main = line->ZRNode::GetNumChilds() > 0;
    if (main) {
      // Sub lines with a value take the main line's place; the rest goes with it.
      std::vector<ZRLVKostenAnsatzItem*> subs;
      for (int s = 0; s < line->ZRNode::GetNumChilds(); ++s)
        if (auto* sub = dynamic_cast<ZRLVKostenAnsatzItem*>(line->ZRNode::GetChildAt(s)); sub && SFGenHasValue(sub))
          subs.push_back(sub);
      for (ZRLVKostenAnsatzItem* sub : subs) {
        // The index is looked up for each sub line, because every removal shifts those behind it.
        // This must happen before the main line is deleted, which would take the sub line along.
        line->ZRNode::RemoveChildAt(line->ZRNode::IndexOfChild(sub), 0);
        sub->ZRNode::SetParent(nullptr);
        withFactor(sub);
        kept.push_back(sub);
      }
    } else if (SFGenHasValue(line)) {
      withFactor(line);
      kept.push_back(line);
      continue;
    }
    // Reached by main lines, already without their kept sub lines, and by plain lines without a
    // value.
    if (owner)
      owner->DeleteKostenansatzTree(line);
    else
      line->Delete();
  }
  for (ZRLVKostenAnsatzItem* line : kept) root->AddChild(line);
}

void ZRSFGenerateLV::UpdateMengen() {
  if (!m_newLv || !m_targetLv) return;
  // The target is changed only where it may be.
  if (!m_targetLv->IsModifyAllowed(1)) return;
  std::unordered_map<std::string, ZRLVLeistungsItem*> byOz;
  byOz.reserve(8);
  // When an OZ occurs twice in the new LV, the later position in pre-order wins.
  for (ZRLVLeistungsItem* item : SFGenPosItems(SFGenRoot(m_newLv)))
    byOz[std::string(item->GetOrdnungsZahlRef().c_str())] = item;
  for (ZRLVLeistungsItem* item : SFGenPosItems(SFGenRoot(m_targetLv))) {
    auto it = byOz.find(std::string(item->GetOrdnungsZahlRef().c_str()));
    // A target position without a match keeps its quantity; no position is added or removed.
    if (it != byOz.end()) item->SetLVMenge(it->second->GetLVMenge(), 0);
  }
  theActionPool.ExecuteActionsFor(m_targetLv, ACTION_MUST_RECALC, ACTION_MUST_RECALC, nullptr);
}
