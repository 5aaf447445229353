// The previous-value designations of an order LV: one record per distinct
// designation of a previous-value LV that its items name, and the transfer of
// a source item's previous-value data to its copy.

#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "items/ZRLVTreeRaw.h"
#include "order/ZRLVAuftrag.h"

ZRLVPosVWLvBezMapObj* ZRLVAuftrag::CreateMapObj() {
  auto* row = new ZRLVPosVWLvBezMapObj;
  m_vwLvBezAggr.Add(row);  // the aggregate holds the record from now on
  row->SetOwner(this);
  row->SetModified(1);
  SetModified(1);
  return row;
}

ZRLVPosVWLvBezMapObj* ZRLVAuftrag::CreateMapObj(const ZRString& text) {
  ZRLVPosVWLvBezMapObj* row = CreateMapObj();
  row->SetLVBez(text);
  return row;
}

bool ZRLVAuftrag::DestroyMapObj(ZRLVPosVWLvBezMapObj* row) {
  if (!row) return false;
  for (ZRDbAssocSetIterator<ZRLVPosVWLvBezMapObj> it(m_vwLvBezAggr); !it.IsDone(); it.Next()) {
    if (it.Current() != row) continue;
    // A cached designation must not keep pointing at a dropped record, nor
    // may an item (the record is freed by the next save).
    if (m_vwLvBezDict) m_vwLvBezDict->RemoveIf([row](ZRLVPosVWLvBezMapObj* v) { return v == row; });
    // Stored items may name the record too: the tree is loaded so that none
    // keeps it after the next save frees it.
    if (ZRLVItemTree* tree = GetLVItemTree(); tree && tree->GetRoot())
      korvel::rawtree::WalkItems(tree->GetRoot(), [row](ZRLVItem* item) {
        auto* service = korvel::FastCast<ZRLVLeistungsItem*>(item);
        if (service && service->GetVWLvBezObj() == row) service->SetVWLvBezObj(nullptr);
      });
    m_vwLvBezAggr.Remove(row);
    SetModified(1);
    return true;
  }
  return false;
}

void ZRLVAuftrag::SetVWLvOZBez(ZRLVItem* source, ZRLVItem* copy) {
  auto* s = dynamic_cast<ZRLVLeistungsItem*>(source);
  auto* n = dynamic_cast<ZRLVLeistungsItem*>(copy);
  if (!s || !n) return;
  if (!s->IsLVItemPosItem() && !s->IsLVItemTextPosition() && !s->IsLVItemGroup()) return;

  const ZRString oz = s->GetVorwertOz();
  n->SetVorwertOzAuftragsLV(oz);
  ZRLV* sourceLv = s->GetLv();
  if (sourceLv && sourceLv->IsAuftragsLV()) {
    if (!oz.IsEmpty()) {
      n->SetOriginLVAuftragsLV(s->GetVorwertLVBez());
      n->SetVWFaktLeist(s->GetVWFaktLeist());
      n->SetVWFaktLeistTyp(ZRString(1, s->GetVorwertFaktorLeistungTyp()));
    }
    return;
  }

  ZRString bez;
  if (ZRLVLeistungsItem* vorwert = s->GetVorwert()) {
    if (ZRLV* vwLv = vorwert->GetLv()) bez = vwLv->GetName();
  }
  if (!s->IsVorwertReferenced()) bez = "(" + bez + ")";
  if (!m_vwLvBezDict) {
    m_vwLvBezDict = std::make_unique<ZRSmallHash<ZRString, ZRLVPosVWLvBezMapObj*>>(8);
    for (ZRDbAssocSetIterator<ZRLVPosVWLvBezMapObj> it(m_vwLvBezAggr); !it.IsDone(); it.Next()) {
      m_vwLvBezDict->SetAt(it.Current()->GetLVBez(), it.Current());
    }
  }
  ZRLVPosVWLvBezMapObj* row = nullptr;
  if (ZRLVPosVWLvBezMapObj** found = m_vwLvBezDict->FindValue(bez)) row = *found;
  if (!row) {
    row = CreateMapObj(bez);
    m_vwLvBezDict->SetAt(bez, row);
  }
  n->SetVWLvBezObj(row);
  n->SetVWFaktLeist(s->GetVorwertFaktorLeistung());
  n->SetVWFaktLeistTyp(ZRString(1, s->GetVorwertFaktorLeistungTyp()));
}
