#include "platform/ZRModelPortItem.h"

#include "platform/ZRBO.h"
#include "platform/ZRDokumente.h"

// ---- port item ----------------------------------------------------------------------------------

ZRBOModelPortItem::ZRBOModelPortItem(ZRBOModelPortFlat* port, void* data, bool initialize)
    : m_port(port), m_data(data) {
  // The hash of a derived class is built by that class's constructor, once
  // its table is reachable; the base has no attributes of its own.
  (void)initialize;
}

ZRBOModelPortItem::~ZRBOModelPortItem() = default;

void ZRAttributeMap::InitAttributeMapping() {
  if (m_hash) return;
  ZRAttributeHash* own = GetLocalZROffsetHash();
  m_hash = CreateLocalZROffsetHash(GetThisPtr(), own, 0, 0, 0);
}

bool ZRAttributeMap::GetAttribute(long id, ZRString& out) {
  const ZRAttributeHash::Entry* e = m_hash ? m_hash->Find(id) : nullptr;
  if (!e || e->getter < 0) return false;
  // The level counts from the most derived class (0) toward the base; the
  // bit set carries one bit per level walked.
  return ZRMapGetCustom(out, nullptr, e->entry, e->level, (1u << e->level) - 1u);
}

bool ZRAttributeMap::SetAttribute(long id, const ZRString& value) {
  const ZRAttributeHash::Entry* e = m_hash ? m_hash->Find(id) : nullptr;
  if (!e || e->setter < 0) return false;
  return ZRMapSetCustom(value, nullptr, e->entry, e->level, (1u << e->level) - 1u);
}

IZRModelObjectImpl* ZRBOModelPortItem::CreateImplWrapInstance() {
  if (!m_wrapper) m_wrapper = std::make_unique<IZRBOModelPortItemImpl>(this);
  m_wrapper->AddRef();
  return m_wrapper.get();
}

// ---- flat port with owned items -----------------------------------------------------------------

void ZRBOModelPortFlatItems::ClearItems() {
  if (!m_itemArray) return;
  for (int i = 0; i < m_itemArray->GetSize(); ++i) delete static_cast<ZRBOModelPortItem*>(m_itemArray->GetAt(i));
  delete m_itemArray;
  m_itemArray = nullptr;
}

void ZRBOModelPortFlatItems::SetItemArray(ZRPtrArray<void*>* array) {
  ClearItems();
  m_itemArray = array;
}

void ZRBOModelPortFlatItems::InitializeModelData(ZRBO* /*bo*/) { SetItemArray(new ZRPtrArray<void*>); }

void ZRBOModelPortFlatItems::UnInitializeModelData(ZRBO* /*bo*/) { ClearItems(); }

ZRBOModelPortItem* ZRBOModelPortFlatItems::InstanciatePortItem(ZRBOModelPortItem* /*parent*/, void* data) {
  return new ZRBOModelPortItem(this, data, true);
}

IZRModelObjectImpl* ZRBOModelPortFlatItems::CreateImplWrapInstance() {
  if (!m_wrapper) m_wrapper = std::make_unique<IZRBOModelPortFlatImpl>(this);
  m_wrapper->AddRef();
  return m_wrapper.get();
}

// ---- documents port -----------------------------------------------------------------------------

void ZRBODokumenteModelPort::InitializeModelData(ZRBO* bo) {
  ZRBOModelPortFlatItems::InitializeModelData(bo);
  ZRBO* object = bo ? bo : GetBO();
  ZRPtrArray<ZRDokumentStatus*> docs;
  theDokumentManager.GetDokumente(object, docs);
  for (int i = 0; i < docs.GetSize(); ++i) {
    ZRBOModelPortItem* item = InstanciatePortItem(nullptr, nullptr);
    if (!item) continue;
    item->SetData(docs.GetAt(i));
    m_itemArray->Add(item);
  }
}

ZRBOModelPortItem* ZRBODokumenteModelPort::InstanciatePortItem(ZRBOModelPortItem* /*parent*/, void* data) {
  return new ZRBODokumenteModelPortItem(this, data, true);
}
