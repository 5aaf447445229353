// The link of a subcontractor position to a source item (LVNUITEMREF).

#include "subcontract/ZRLVNuPosItemZuordnung.h"

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRMasterData.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemExt.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVNuPosItemZuordnung, ZRPrjItem, 3687)

namespace {
constexpr const char* kLinkTable = "LVNUITEMREF";

// Equal shares: empty only equals empty.
bool NuLinkSameShare(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty();
  return a == b;
}
}  // namespace

ZRLVNuPosItemZuordnung::ZRLVNuPosItemZuordnung()
    : m_nuLVPtr(this),
      m_nuLVPosItemPtr(this),
      m_quellLVPtr(this),
      m_quellLVItemDbAssoc(this),
      m_quellLvKoAnsDbAssoc(this),
      m_quellKostenartPtr(this),
      m_quellVorwertPtr(this) {
  Initialize();
}

ZRLVNuPosItemZuordnung::ZRLVNuPosItemZuordnung(ZRLVLeistungsItem* nuPosItem, ZRLV* nuLv)
    : ZRLVNuPosItemZuordnung() {
  m_nuPosItem = nuPosItem;
  if (nuLv) m_nuLVPtr = nuLv;
}

ZRLVNuPosItemZuordnung::ZRLVNuPosItemZuordnung(const ZRLVNuPosItemZuordnung& /*other*/)
    : ZRLVNuPosItemZuordnung() {}

ZRLVNuPosItemZuordnung& ZRLVNuPosItemZuordnung::operator=(const ZRLVNuPosItemZuordnung& other) {
  if (this == &other) return *this;
  ZRPersistent::operator=(other);
  m_nuLVPtr = other.m_nuLVPtr;
  m_nuLVPosItemPtr = other.m_nuLVPosItemPtr;
  m_quellLVPtr = other.m_quellLVPtr;
  m_quellLVItemDbAssoc = other.m_quellLVItemDbAssoc;
  m_quellLvKoAnsDbAssoc = other.m_quellLvKoAnsDbAssoc;
  m_quellKostenartPtr = other.m_quellKostenartPtr;
  m_quellVorwertPtr = other.m_quellVorwertPtr;
  m_nuAnteil = other.m_nuAnteil;
  m_nuPosItem = other.m_nuPosItem;
  return *this;
}

ZRLVNuPosItemZuordnung::~ZRLVNuPosItemZuordnung() = default;

void ZRLVNuPosItemZuordnung::DoDataExchange(ZRDataExchange& dx) {
  ZRPrjItem::DoDataExchange(dx);
  const unsigned short cid = ZRLVNuPosItemZuordnung::ClassId();
  m_nuLVPtr.HandleKeytabThis(dx, kLinkTable, "LVNUREF", "ZRLV", "m_nuLVPtr", nullptr, this, cid);
  m_nuLVPosItemPtr.HandleKeytabThis(dx, kLinkTable, "LVNUPOSREF", "ZRLVNuPosItemExt", "m_nuLVPosItemPtr", nullptr,
                                    this, cid);
  m_quellLVPtr.HandleKeytabThis(dx, kLinkTable, "LVQREF", "ZRLV", "m_quellLVPtr", nullptr, this, cid);
  m_quellLVItemDbAssoc.HandleKeytabThis(dx, kLinkTable, "LVQPOSREF", "ZRLVPosItem", "m_quellLVItemDbAssoc", nullptr,
                                        this, cid);
  m_quellLvKoAnsDbAssoc.HandleKeytabThis(dx, kLinkTable, "LVQANSREF", "ZRLVKostenAnsatzItem",
                                         "m_quellLvKoAnsDbAssoc", nullptr, this, cid);
  m_quellKostenartPtr.HandleKeytabThis(dx, kLinkTable, "LVQKASREF", "ZRKostenart", "m_quellKostenartPtr", nullptr,
                                       this, cid);
  m_quellVorwertPtr.HandleKeytabThis(dx, kLinkTable, "LVNUVWREF", "ZRLVItem", "m_quellVorwertPtr", nullptr, this,
                                     cid);
  dx.Exchange(kLinkTable, "NUANTEIL", "m_nuAnteil", m_nuAnteil, cid);
}

void ZRLVNuPosItemZuordnung::Initialize() { m_nuAnteil = ZRNumber(100); }

void ZRLVNuPosItemZuordnung::ReInitialize() {
  ZRPrjItem::ReInitialize();
  Initialize();
}

ZRBO* ZRLVNuPosItemZuordnung::GetBo() { return GetNuLv(); }

void ZRLVNuPosItemZuordnung::SetModified(int modified) {
  ZRPrjItem::SetModified(modified);
  // A link is written with its extension: a change of it must reach the record.
  if (modified & 1)
    if (ZRLVNuPosItemExt* ext = GetNuPosItemExt()) ext->SetModified(1);
}

void ZRLVNuPosItemZuordnung::Changed() { SetModified(1); }

// ---- the references ------------------------------------------------------------------------------

void ZRLVNuPosItemZuordnung::SetNuLv(ZRLV* lv) {
  if (lv == GetNuLv()) return;
  m_nuLVPtr = lv;
  Changed();
}

ZRLV* ZRLVNuPosItemZuordnung::GetNuLv() { return m_nuLVPtr.Get(); }

void ZRLVNuPosItemZuordnung::SetNuPosItemExt(ZRLVNuPosItemExt* ext) {
  ZRLVNuPosItemExt* old = GetNuPosItemExt();
  if (ext == old) return;
  m_nuLVPosItemPtr = ext;
  SetModified(1);
  // Both the record it leaves and the one it joins are written.
  if (old) old->SetModified(1);
  if (ext) ext->SetModified(1);
}

ZRLVNuPosItemExt* ZRLVNuPosItemZuordnung::GetNuPosItemExt() { return m_nuLVPosItemPtr.Get(); }

ZRLVLeistungsItem* ZRLVNuPosItemZuordnung::GetNuPosItem() {
  if (ZRLVNuPosItemExt* ext = GetNuPosItemExt()) return ext->GetPosItemPtr();
  return m_nuPosItem;
}

void ZRLVNuPosItemZuordnung::SetSourceLv(ZRLV* lv) {
  if (lv == GetSourceLv()) return;
  m_quellLVPtr = lv;
  Changed();
}

ZRLV* ZRLVNuPosItemZuordnung::GetSourceLv() { return m_quellLVPtr.Get(); }

void ZRLVNuPosItemZuordnung::SetSourceItem(ZRLVItem* item) {
  if (!item) return;
  if (item->IsLVItemKostenAnsatz()) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(item);
    if (!line || line == m_quellLvKoAnsDbAssoc.Get()) return;
    m_quellLvKoAnsDbAssoc = line;
    m_quellLVItemDbAssoc = static_cast<ZRLVLeistungsItem*>(nullptr);
    Changed();
    return;
  }
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  if (!service || service == m_quellLVItemDbAssoc.Get()) return;
  m_quellLVItemDbAssoc = service;
  m_quellLvKoAnsDbAssoc = static_cast<ZRLVKostenAnsatzItem*>(nullptr);
  Changed();
}

ZRLVItem* ZRLVNuPosItemZuordnung::GetSourceItem() {
  if (ZRLVLeistungsItem* service = m_quellLVItemDbAssoc.Get()) return service;
  return m_quellLvKoAnsDbAssoc.Get();
}

void ZRLVNuPosItemZuordnung::SetSourceKostenart(ZRKostenart* kostenart) {
  if (kostenart == GetSourceKostenart()) return;
  m_quellKostenartPtr = kostenart;
  Changed();
}

ZRKostenart* ZRLVNuPosItemZuordnung::GetSourceKostenart() { return m_quellKostenartPtr.Get(); }

void ZRLVNuPosItemZuordnung::SetSourceVorwert(ZRLVItem* item) {
  if (item == GetSourceVorwert()) return;
  m_quellVorwertPtr = item;
  Changed();
}

ZRLVItem* ZRLVNuPosItemZuordnung::GetSourceVorwert() { return m_quellVorwertPtr.Get(); }

ZRLVLeistungsItem* ZRLVNuPosItemZuordnung::GetQuellLVItem() { return m_quellLVItemDbAssoc.Get(); }

void ZRLVNuPosItemZuordnung::SetQuellLVItem(ZRLVLeistungsItem* item) {
  if (item) {
    SetSourceItem(item);
  } else if (m_quellLVItemDbAssoc.Get()) {
    m_quellLVItemDbAssoc = static_cast<ZRLVLeistungsItem*>(nullptr);
    Changed();
  }
}

// ---- share and kind --------------------------------------------------------------------------------

ZRNumber ZRLVNuPosItemZuordnung::GetAnteil() const {
  if (!m_nuAnteil.IsEmpty() && m_nuAnteil.IsZero()) return ZRNumber(100);
  return m_nuAnteil;
}

void ZRLVNuPosItemZuordnung::SetAnteil(const ZRNumber& share) {
  if (NuLinkSameShare(share, m_nuAnteil)) return;
  m_nuAnteil = share;
  Changed();
}

ZRString ZRLVNuPosItemZuordnung::GetSourceItemArtStr() {
  unsigned id = 0;
  if (GetSourceVorwert()) {
    id = 16451;
  } else if (ZRLVItem* item = GetSourceItem()) {
    if (item->IsLVItemPosition()) id = 4670;
    else if (item->IsLVItemInternPosition()) id = 4671;
    else if (item->IsLVItemKostenAnsatz()) id = 16572;
  } else if (GetSourceKostenart()) {
    id = 18874;
  }
  ZRString text;
  if (id) text.LoadOrDefault(id, "");
  return text;
}

// ---- exchanging the source ---------------------------------------------------------------------------

bool ZRLVNuPosItemZuordnung::SwapSourceReference(ZRLV* lv, ZRLVLeistungsItem* item) {
  ZRLV* nuLv = GetNuLv();
  if (!nuLv) return false;
  if (!nuLv->IsLVItemTree()) nuLv->LoadLVTree(true);
  auto* position = dynamic_cast<ZRLVNUPosition*>(GetNuPosItem());
  if (!position) return false;
  ZRLVNuPosItemExt* ext = position->GetNuPosExt();
  if (ext) ext->GetZuordnungAggr().GetCount();  // its links are loaded now
  if (!nuLv->IsModifyAllowed(1)) {
    nuLv->Lock(nullptr, nullptr, 1, 1);
    if (!nuLv->IsModifyAllowed(1)) return false;
  }
  // The source items keep the links that point to them: the old one lets go.
  ZRLVLeistungsItem* former = GetQuellLVItem();
  SetSourceLv(lv);
  SetSourceItem(item);
  if (former && former != item) former->RemoveZuordnung(this);
  if (item) item->AddZuordnung(this);
  position->SetModified(1);
  if (ext) ext->SetModified(1);
  theActionPool.ExecuteActionsFor(nuLv, ACTION_LV_VALUES_CHANGED, 0, nullptr);
  return true;
}

bool ZRLVNuPosItemZuordnung::IsDangling() {
  // Each reference: whether it names a row, then whether it yields an object.
  const auto lost = [](auto& assoc, bool& any) {
    const bool keyed = korvel::pid::IsValid(assoc.GetObjId());
    const bool found = assoc.Get() != nullptr;
    any = any || found;
    return keyed && !found;
  };
  bool any = false;
  bool gone = lost(m_quellLVItemDbAssoc, any);
  gone = lost(m_quellLvKoAnsDbAssoc, any) || gone;
  gone = lost(m_quellKostenartPtr, any) || gone;
  gone = lost(m_quellVorwertPtr, any) || gone;
  return gone || !any;
}
