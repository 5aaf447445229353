// Business-cost (GSK) percentages of an order LV: one percentage per cost
// type in the card-data records, completed over the cost-type subtree, and
// the LV's overall percentage derived from them and kept in its basic data.

#include <vector>

#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZROptionManager.h"

namespace {

// The walk starts at the parent, so a cost type does not count as below itself, and a null k gives
// false.
bool IsBelowKostenart(ZRKostenart* k, ZRKostenart* top) {
  for (ZRKostenart* up = k ? k->GetParentKostenart() : nullptr; up; up = up->GetParentKostenart()) {
    if (up == top) return true;
  }
  return false;
}

}  // namespace

// An empty number stands for two cases, no record and a record without a percentage. ActualizeGSK
// treats both alike and looks further up the cost types.
ZRNumber ZRLVAuftrag::GetGskProzent(ZRKostenart* kostenart) {
  ZRLVKartDaten* record = m_kartenWerte.Find(kostenart);
  return record ? record->GetGskProzent() : ZRNumber();
}

void ZRLVAuftrag::AddGskRecord(ZRKostenart* kostenart, const ZRNumber& percent) {
  auto* record = new ZRLVKartDaten(kostenart);
  if (!percent.IsEmpty()) record->SetGskProzent(percent);
  // The aggregate takes the only hold of the new record.
  m_kartenWerte.Add(record);
  SetModified(1);
}

void ZRLVAuftrag::SetGskProzent(ZRKostenart* kostenart, const ZRNumber& percent) {
  if (!kostenart || !IsModifyAllowed(1)) return;
  if (ZRLVKartDaten* record = m_kartenWerte.Find(kostenart)) {
    const ZRNumber old = record->GetGskProzent();
    // Empty counts as a value here: empty against empty is no change, empty against a number is
    // one. Setting an equal percentage thus leaves the LV unmodified.
    const bool same = old.IsEmpty() ? percent.IsEmpty() : (!percent.IsEmpty() && old == percent);
    if (!same) {
      record->SetGskProzent(percent);
      SetModified(1);
    }
  } else {
    AddGskRecord(kostenart, percent);
  }
  // Clearing a percentage ends here; new sub records are created just when a real percentage was
  // given.
  if (percent.IsEmpty()) return;
  // The sub cost types get records of their own (without percentage), so
  // that each can be given one later.
  auto* structure = dynamic_cast<ZRKostenstruktur*>(GetKostenstruktur());
  if (!structure) return;
  const std::vector<ZRKostenart*> all = structure->GetKostenarten();
  for (ZRKostenart* k : all) {
    if (IsBelowKostenart(k, kostenart) && !m_kartenWerte.Find(k)) AddGskRecord(k, ZRNumber());
  }
}

void ZRLVAuftrag::SetGskProzKASWPtr(ZRKostenart* kostenart, const ZRNumber& percent) {
  // An existing record wins: its percentage stays as it is, and unlike SetGskProzent no records
  // are added for the sub cost types.
  if (!kostenart || m_kartenWerte.Find(kostenart) || !IsModifyAllowed(1)) return;
  AddGskRecord(kostenart, percent);
}

void ZRLVAuftrag::ActualizeGSK() {
  short enabled = 1;
  // The option switches the calculation off just when it can be read and is 0; if it cannot be
  // read, the preset 1 stands.
  if (theOptMgrPtr && theOptMgrPtr->GetOption(9166, enabled, GetCategory()) && enabled == 0) return;
  if (!IsModifyAllowed(1)) return;
  const unsigned char qt = GetMengenTyp();
  ZRNumber sum(0.0);
  ZRLVKartenWerteDict* dict = m_kartenWerte.GetDict();
  for (int i = 0; i < dict->GetCount(); ++i) {
    ZRLVKartDaten* record = dict->GetValueAt(i);
    ZRKostenart* own = record ? record->GetKostenart() : nullptr;
    if (!own) continue;
    ZRNumber percent = record->GetGskProzent();
    // A cost type without its own percentage takes that of the nearest parent that has one. With
    // none up to the top it counts as 0 below.
    for (ZRKostenart* up = own; percent.IsEmpty() && up->GetParentKostenart();) {
      up = up->GetParentKostenart();
      percent = GetGskProzent(up);
    }
    ZRNumber costs = GetKosten(ZRLVKostenartKey(own, nullptr, ZRString()), 1, qt);
    if (costs.IsEmpty()) costs = ZRNumber(0.0);
    if (percent.IsEmpty()) percent = ZRNumber(0.0);
    sum = sum + percent * costs / ZRNumber(100.0);
  }
  ZRLVItemTree* tree = GetLVItemTree();
  ZRLVItem* root = tree ? tree->GetRootItem() : nullptr;
  ZRNumber total = root ? ZRNumber(root->GetGesamtPreis(1, qt)) : ZRNumber();
  if (total.IsEmpty()) total = ZRNumber(0.0);
  ZRNumber result;
  // With a total of zero the division is skipped and an empty result is stored. Example: 10 % of
  // 2000 and 5 % of 1000 give a sum of 250; a total of 4000 with factor 1.25 becomes 5000, so the
  // result is 5.
  if (!total.IsZero()) {
    const ZRNumber factor = GetLVGrunddaten()->GetFaktor();
    if (!factor.IsEmpty() && !factor.IsZero()) total = total * factor;
    result = ZRNumber(100.0) * (sum / total);
    result.Round(8);
  }
  GetLVGrunddaten()->SetProzGeschk(result);
  theActionPool.ExecuteActionsFor(this, ACTION_PROZ_GESCHK_CHANGED, ACTION_PROZ_GESCHK_CHANGED, nullptr);
}
