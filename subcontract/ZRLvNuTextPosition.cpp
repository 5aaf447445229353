#include "subcontract/ZRLvNuTextPosition.h"

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVLeistRowExchange.h"
#include "platform/ZRObjIdUtil.h"
#include "positions/ZRLVGroup.h"
#include "subcontract/ZRLVNuPosItemExt.h"

ZR_IMPLEMENT_DYNCREATE(ZRLvNuTextPosition, ZRLVTextPosition, 13491)

ZRLvNuTextPosition::ZRLvNuTextPosition() : m_nuPosItemExtPtr(this) {}

ZRLvNuTextPosition::ZRLvNuTextPosition(ZRLVTextPosition& source)
    : ZRLVTextPosition(source), m_nuPosItemExtPtr(this) {}

ZRLvNuTextPosition::ZRLvNuTextPosition(const ZRLvNuTextPosition& other)
    : ZRLVTextPosition(other), ZRLVNuLeistungsItem(), m_nuPosItemExtPtr(this) {}

ZRLvNuTextPosition& ZRLvNuTextPosition::operator=(const ZRLvNuTextPosition& other) {
  if (this != &other) ZRLVTextPosition::operator=(other);
  return *this;
}

void ZRLvNuTextPosition::ReInitialize() {
  NuReInitialize();
  ZRLVTextPosition::ReInitialize();
}

void ZRLvNuTextPosition::DoDataExchange(ZRDataExchange& dx) {
  ZRLVTextPosition::DoDataExchange(dx);
  m_nuPosItemExtPtr.HandleKeytabThis(dx, korvel::lvleist::kTable, "NUPOSREF", "ZRLVNuPosItemExt", "m_nuPosItemExtPtr",
                                     nullptr, this, ZRLVLeistungsItem::ClassId());
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) {
    // A damaged cell names no extension (the load told it, and the cell is
    // kept as stored): a new extension would write its id over the cell and
    // leave whatever rows it stood for unreachable, so edits are refused.
    ZRPObjId stored;
    ZRString cell;
    m_nuPosExtUnresolved = !dx.ReadCell(korvel::lvleist::kTable, "NUPOSREF", stored, cell);
  }
}

void ZRLvNuTextPosition::AfterLoad() {
  ZRLVTextPosition::AfterLoad();
  if (korvel::pid::IsValid(m_nuPosItemExtPtr.GetObjId())) GetNuPosExt();
}

void ZRLvNuTextPosition::GetPositionsArt2Strings(ZRSColl<ZRString>& texts, int internal) {
  if (HasParent()) GetAllFlagDescriptions(3, texts, internal);
}

// ---- NU extension ----------------------------------------------------------------------------

ZRLVNuPosItemExt* ZRLvNuTextPosition::GetNuPosExt() {
  return ZRLVNuPosItemExt::Resolve(m_nuPosItemExtPtr, *this, m_nuPosExtUnresolved);
}

void ZRLvNuTextPosition::SetNuPosExt(ZRLVNuPosItemExt* ext) {
  if (ext && ext == GetNuPosExt()) return;
  if (m_nuPosExtUnresolved) {
    // The row the stored id names is kept as it is, and no second one is made.
    ZRLVNuPosItemExt::TellRefused(*this);
    if (ext && ext->GetRefCounter() > 1) ext->Delete();
    return;
  }
  if (!ext) {
    m_nuPosItemExtPtr = nullptr;
    SetModified(1);
    return;
  }
  m_nuPosItemExtPtr = ext;  // the aggregate holds it
  // The creator's hold passes to the text position.
  if (ext->GetRefCounter() > 1) ext->Delete();
  SetModified(1);
  if (ext->GetDbIdx() < 0 && GetDbIdx() >= 0) ext->SetDbIdx(GetDbIdx());
}

ZRLVNuPosItemExt* ZRLvNuTextPosition::CreateNuPosExt() {
  if (!GetNuPosExt()) {
    if (m_nuPosExtUnresolved) {
      ZRLVNuPosItemExt::TellRefused(*this);
      return nullptr;
    }
    auto* ext = new ZRLVNuPosItemExt;
    ext->IncrRefCounter();
    SetNuPosExt(ext);
  }
  return GetNuPosExt();
}

bool ZRLvNuTextPosition::IsReLePos() {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  return ext && (ext->GetNuFlags() & ZRLVNuPosItemExt::FLAG_RELE) != 0;
}

bool ZRLvNuTextPosition::SetReLePos(bool /*on*/) {
  ZRLVNuPosItemExt* ext = CreateNuPosExt();
  if (!ext) return false;
  const bool before = (ext->GetNuFlags() & ZRLVNuPosItemExt::FLAG_RELE) != 0;
  if (!before) {
    ext->SetNuFlags(ext->GetNuFlags() | ZRLVNuPosItemExt::FLAG_RELE);
    SetModified(1);
  }
  return before;
}

// ---- award units ---------------------------------------------------------------------------------

int ZRLvNuTextPosition::GetNUVergabeEinheitenProItem(ZRPtrArray<ZRVergabeEinheit*>& units) {
  ZRVergabeAnsatzRoot* root = NuGetVergabeAnsatz();
  return root ? root->GetVergabeEinheiten(units) : 0;
}

int ZRLvNuTextPosition::HasNUVergabeEinheit(AE ae) {
  // Membership alone: the units' order (active first) does not matter here,
  // and the groups and sibling look-ups ask this per bidder and pass.
  ZRVergabeAnsatzRoot* root = NuGetVergabeAnsatz();
  return root && root->HasVergabeEinheit(ae) ? 1 : 0;
}

int ZRLvNuTextPosition::AddToVergabeEinheit(AE ae) {
  if (!NuGetVergabeAnsatz()) NuSetVergabeAnsatz(new ZRVergabeAnsatzRoot);
  ZRVergabeAnsatzRoot* root = NuGetVergabeAnsatz();
  if (!root || !ae) return 0;
  ZRVergabeAnsatz* parent = nullptr;
  if (NuGetVergabeAnsatz(ae, nullptr, parent)) return 0;
  auto* node = new ZRVergabeAnsatz;
  root->AddHeadChildNode(node);  // the root holds it
  node->SetVergabeEinheit(ae);
  if (ZRLVItem* parentItem = GetParentItem(); parentItem && dynamic_cast<ZRLVGroup*>(parentItem)) {
    ZRPtrArray<ZRVergabeEinheit*> added;
    added.Add(ae);
    parentItem->AddToVergabeEinheitenDict(added);
  }
  return 1;
}

int ZRLvNuTextPosition::RemoveFromVergabeEinheit(AE ae) {
  ZRVergabeAnsatz* parent = nullptr;
  ZRVergabeAnsatz* node = NuGetVergabeAnsatz(ae, nullptr, parent);
  if (!node) return 0;
  RemoveFromVergabeAnsatzSHAt(ae);
  ZRLVItem* parentItem = GetParentItem();
  if (parentItem && dynamic_cast<ZRLVGroup*>(parentItem)) {
    ZRPtrArray<ZRVergabeEinheit*> removed;
    removed.Add(node->GetVergabeEinheit());
    parentItem->RemoveFromVergabeEinheitenDict(removed);
  }
  ClearAllCalculations();
  // The groups above lose their calculations; the LV root (without parent) keeps its.
  for (ZRLVItem* up = parentItem; up && up->HasParent() && dynamic_cast<ZRLVGroup*>(up); up = up->GetParentItem())
    up->ClearAllCalculations();
  node->Clear(1);
  return 1;
}
