// References of a cost-estimate line: the cost-type tests and texts, the
// base-data references, the recipe lines and the subcontracting state of the
// position.

#include <vector>

#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "support/ZRSColl.h"
#include "support/ZRStringUtil.h"

namespace {

// The position or, for a line, its position's OZ.
ZRString OzOfReferenced(ZRLVItem* ref) {
  if (!ref) return {};
  // The cast for a position is checked, while the cast for a line relies on IsLVItemKostenAnsatz
  // being true for nothing but ZRLVKostenAnsatzItem. A null reference, another kind of item or a
  // line without a position gives empty text.
  if (ref->IsLVItemPosition()) {
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(ref)) return item->GetOrdnungsZahl();
  }
  if (ref->IsLVItemKostenAnsatz()) {
    if (ZRLVLeistungsItem* item = static_cast<ZRLVKostenAnsatzItem*>(ref)->GetPosition())
      return item->GetOrdnungsZahl();
  }
  return {};
}

// Pre-order walk below `from` (without it); stops when visit answers false.
template <class F>
bool WalkBelow(ZRLVItem* from, F&& visit) {
  // An explicit stack replaces recursion. Children are pushed last to first so that they are
  // popped in tree order: with children A and B, and A1 below A, the visits run A, A1, B.
  std::vector<ZRLVItem*> stack;
  for (int i = from->GetNumChilds() - 1; i >= 0; --i) stack.push_back(from->GetChildItemAt(i));
  while (!stack.empty()) {
    ZRLVItem* item = stack.back();
    stack.pop_back();
    if (!item) continue;
    // A false answer ends the whole walk, not just this branch. With nothing below the start the
    // walk answers true.
    if (!visit(item)) return false;
    for (int i = item->GetNumChilds() - 1; i >= 0; --i) stack.push_back(item->GetChildItemAt(i));
  }
  return true;
}

}  // namespace

// ---- tests and texts --------------------------------------------------------------------------

int ZRLVKostenAnsatzItem::IsHauptkostenart() const {
  ZRKostenart* k = GetKostenArt();
  return k ? k->IsHauptkostenart() : 0;
}

// As in the other cost-type tests, a line without a cost type answers 0.
int ZRLVKostenAnsatzItem::IsStundenkostenart() const {
  ZRKostenart* k = GetKostenArt();
  return k ? k->IsStundenkostenart() : 0;
}

int ZRLVKostenAnsatzItem::IsEigenleistung() const {
  ZRKostenart* k = GetKostenArt();
  return k ? k->IsEigenleistung() : 0;
}

int ZRLVKostenAnsatzItem::IsGeldkostenart() const {
  ZRKostenart* k = GetKostenArt();
  return k ? k->IsGeldkostenart() : 0;
}

// The reference kind decides here: a line marked as recipe-referenced whose recipe is missing
// gives empty text and does not fall back to the cost type. GetRestAnteil groups lines by this
// text, so a change here changes its shares.
ZRString ZRLVKostenAnsatzItem::GetKAS() const {
  if (IsRezeptReferenced()) {
    if (ZRRezept* r = GetRezept()) return r->GetOz();
    return {};
  }
  if (ZRKostenart* k = GetKostenArt()) return k->GetKas();
  return {};
}

ZRString ZRLVKostenAnsatzItem::GetBezeichnung() const {
  ZRKostenart* k = GetKostenArt();
  return k ? k->GetBezeichnung() : ZRString();
}

// Unlike GetKAS, this asks the cost type first and the recipe second.
ZRString ZRLVKostenAnsatzItem::GetKurzBez() const {
  if (ZRKostenart* k = GetKostenArt()) return k->GetKurzBez();
  if (ZRRezept* r = GetRezept()) return r->GetBez();
  return {};
}

ZRString ZRLVKostenAnsatzItem::GetInfo() const {
  ZRKostenart* k = GetKostenArt();
  return k ? k->GetNotiz() : ZRString();
}

ZRString ZRLVKostenAnsatzItem::GetMatNr() const {
  ZRKostenart* k = GetKostenArt();
  return k ? k->GetMatNr() : ZRString();
}

ZRString ZRLVKostenAnsatzItem::GetBASString() const {
  ZRStundenart* h = GetBAS();
  return h ? h->GetBas() : ZRString();
}

ZRString ZRLVKostenAnsatzItem::GetBezeichnungBASString() const {
  ZRStundenart* h = GetBAS();
  return h ? h->GetBezeichnung() : ZRString();
}

ZRString ZRLVKostenAnsatzItem::GetFLString() const { return GetFaktorTypeText(GetFaktorType()); }

// Same order as GetKurzBez. The result is null when the line has neither, so callers must test it.
ZRUnit* ZRLVKostenAnsatzItem::GetEinheit() const {
  if (ZRKostenart* k = GetKostenArt()) return k->GetEinh();
  if (ZRRezept* r = GetRezept()) return r->GetEinh();
  return nullptr;
}

ZRString ZRLVKostenAnsatzItem::GetKRString() const {
  ZRSColl<ZRString> parts;
  // The first tab-separated part of the resource text stands for cost-type lines, the second for
  // recipe lines. The count n is tested before each access, so a text with too few parts falls
  // back to "K" or "R".
  const int n = ZRString::Split(LoadResourceString(23410), parts, "\t", true);
  if (IsRezeptReferenced()) return n >= 2 ? parts.GetAt(1) : ZRString("R");
  return n >= 1 ? parts.GetAt(0) : ZRString("K");
}

ZRString ZRLVKostenAnsatzItem::GetNuPosRefOrdnungszahl() { return OzOfReferenced(GetNuPosRef()); }
ZRString ZRLVKostenAnsatzItem::GetVerPosRefOrdnungszahl() { return OzOfReferenced(GetVerPosRef()); }

int ZRLVKostenAnsatzItem::IsAllowedToReferenceNuPosition() {
  // A line that already is such a reference cannot take another. A line without a position passes
  // the second test and is allowed.
  if (IsNuPosRef()) return 0;
  ZRLVLeistungsItem* item = GetPosition();
  if (item && item->IsLVItemPosItem() && (item->IsZuschlag() || item->IsErloes())) return 0;
  return 1;
}

// ---- base-data references -----------------------------------------------------------------------

void ZRLVKostenAnsatzItem::SetBasisdatenMengenReferenz(const ZRNumber& n) {
  // The comparison uses read access, so an unchanged number neither reaches Edit nor marks the
  // line modified. The two setters below follow the same pattern.
  if (n == m_extras->m_basisdatenMengenReferenz) return;
  m_extras.Edit().m_basisdatenMengenReferenz = n;
  SetModified(1);
}

void ZRLVKostenAnsatzItem::SetBasisdatenKostenEinhReferenz(const ZRNumber& n) {
  if (n == m_extras->m_basisdatenKostenEinhReferenz) return;
  m_extras.Edit().m_basisdatenKostenEinhReferenz = n;
  SetModified(1);
}

void ZRLVKostenAnsatzItem::SetBasisdatenKLFReferenz(const ZRNumber& n) {
  if (n == m_extras->m_basisdatenKLFReferenz) return;
  m_extras.Edit().m_basisdatenKLFReferenz = n;
  SetModified(1);
}

void ZRLVKostenAnsatzItem::SetBasisdatenToValues(ZRLVKostenAnsatzItem& source) {
  // Each reference is read just before it is used: the source may be this
  // line, and setting a value may change its references.
  auto refs = [&source]() -> const Extras& { return source.m_extras.Get(); };
  // The raw members are tested, not the getters, because the getters would already answer with the
  // referenced value. The rate is written only if a record is found, and the 0 stores it as a rate
  // rather than splitting it as a wage.
  if (source.m_ansatz.IsEmpty() && !refs().m_basisdatenKostenEinhReferenz.IsEmpty())
    if (ZRLVBasisdatenIpd* record = source.GetBasisdatenReferenz(refs().m_basisdatenKostenEinhReferenz))
      SetAnsatz(RecordAmount(record), 0);
  // The quantity and, below, the factor take whatever the lookup returns, without a test for a
  // missing record.
  if (source.m_menge.IsEmpty() && !refs().m_basisdatenMengenReferenz.IsEmpty())
    SetMenge(source.GetBasisdatenMenge(refs().m_basisdatenMengenReferenz), 1);
  if (source.m_faktor.IsEmpty() && !refs().m_basisdatenKLFReferenz.IsEmpty())
    SetFaktor(source.GetBasisdatenMenge(refs().m_basisdatenKLFReferenz));
}

// Clears the formulas containing '>' on this line and the cost lines below it; other formulas stay
// as they are. A child that is not a cost line is skipped together with its subtree.
void ZRLVKostenAnsatzItem::RemoveBDReference() {
  std::vector<ZRLVKostenAnsatzItem*> pending{this};
  while (!pending.empty()) {
    ZRLVKostenAnsatzItem* line = pending.back();
    pending.pop_back();
    ZRFormulaCarrier* formulas[3] = {&line->m_menge, &line->m_faktor, &line->m_ansatz};
    for (ZRFormulaCarrier* f : formulas)
      if (f->HasFormula() && f->GetFormulaText().Find('>') >= 0) f->SetFormulaText("");
    for (int i = line->GetNumChilds() - 1; i >= 0; --i)
      if (auto* child = dynamic_cast<ZRLVKostenAnsatzItem*>(line->GetChildItemAt(i))) pending.push_back(child);
  }
}

// ---- recipe lines ------------------------------------------------------------------------------------

void ZRLVKostenAnsatzItem::ResetRezeptKostenAnsatzArray() {
  // Testing before Edit keeps a line without recipe lines untouched.
  if (!m_extras.Exists() || !m_extras->m_rezeptLines.lines) return;
  // This is a reference to the member pointer itself, so the final assignment clears the member.
  // The array owns its lines: they are deleted first, then the array, and the null makes a
  // repeated call harmless.
  ZRPtrArray<ZRLVKostenAnsatzItem*>*& lines = m_extras.Edit().m_rezeptLines.lines;
  for (int i = 0; i < lines->GetSize(); ++i) delete lines->GetAt(i);
  delete lines;
  lines = nullptr;
}

void ZRLVKostenAnsatzItem::CreateRezeptKostenAnsatzArray() {
  // The old lines are freed first, so pointers obtained from GetRezeptKostenAnsatzItem are invalid
  // after this call. Without a recipe the line is left with no array.
  ResetRezeptKostenAnsatzArray();
  ZRRezept* rezept = GetRezept();
  if (!rezept) return;
  auto* lines = new ZRPtrArray<ZRLVKostenAnsatzItem*>;
  m_extras.Edit().m_rezeptLines.lines = lines;
  for (const ZRRezeptKostenart& entry : rezept->GetRezeptKostenartenArray()) {
    // Entries without a cost type are left out, so an index in this array need not match the index
    // in the recipe.
    if (!entry.GetKostenart()) continue;
    auto* line = new ZRLVKostenAnsatzItem;
    line->SetKostenArt(entry.GetKostenart(), 1);
    lines->Add(line);
  }
}

// Finds the first line whose cost type is the same object. It does not build the array: before
// CreateRezeptKostenAnsatzArray has run the answer is null. The result stays owned by this line.
ZRLVKostenAnsatzItem* ZRLVKostenAnsatzItem::GetRezeptKostenAnsatzItem(ZRKostenart* k) const {
  ZRPtrArray<ZRLVKostenAnsatzItem*>* lines = m_extras->m_rezeptLines.lines;
  if (!lines) return nullptr;
  for (int i = 0; i < lines->GetSize(); ++i)
    if (lines->GetAt(i)->GetKostenArt() == k) return lines->GetAt(i);
  return nullptr;
}

// ---- subcontracting state of the position -----------------------------------------------------------

void ZRLVKostenAnsatzItem::SetPositionNuState(int) {
  // The state belongs to the nearest item, from the line's position upwards, that counts as a
  // position; the climb stops there or at the top.
  ZRLVItem* p = GetPosition();
  while (p && !p->IsLVItemPosition() && p->HasParent()) p = p->GetParentItem();
  auto* position = p && p->IsLVItemPosition() ? dynamic_cast<ZRLVLeistungsItem*>(p) : nullptr;
  if (!position) return;
  // The position gets 'P' when at least one cost tree was found and no visited line lacks a
  // reference; otherwise 'N'. Two trees, one of them with a single unreferenced line, give 'N'.
  bool seen = false;
  bool all = true;
  auto visitItem = [&](ZRLVItem* item) {
    auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
    // Items that are not childless position items answer true, so the walk goes on to what lies
    // below them.
    if (!service || !service->IsLVItemPosItem() || service->HasChilds()) return true;
    ZRLVKostenAnsatzItem* tree = service->GetRealKostenAnsatzTree();
    if (!tree) return true;
    seen = true;
    all = WalkBelow(tree, [](ZRLVItem* line) {
      auto* l = dynamic_cast<ZRLVKostenAnsatzItem*>(line);
      return l && l->GetNuPosRef() != nullptr;
    });
    // Returning the result stops the outer walk at the first tree that fails. This matters because
    // the assignment above overwrites: a later complete tree would otherwise turn the result back
    // to true.
    return all;
  };
  // WalkBelow leaves out its start, so the position itself is visited separately first.
  if (visitItem(position)) WalkBelow(position, visitItem);
  position->SetFlag(18, all && seen ? 'P' : 'N');
}
