#include "platform/ZRMasterDataBO.h"

#include <algorithm>

ZR_IMPLEMENT_ABSTRACT(ZRHierBO, ZRBO, 60030)
ZR_IMPLEMENT_DYNCREATE(ZRKostenstruktur, ZRHierBO, 60031)
ZR_IMPLEMENT_DYNCREATE(ZRStundenstruktur, ZRHierBO, 60032)
ZR_IMPLEMENT_DYNCREATE(ZRRezeptverzeichnis, ZRBO, 60033)
ZR_IMPLEMENT_DYNCREATE(ZRTimeSchedule, ZRBO, 60034)

namespace {

// The business object's name as a column of its table; a loaded name is the
// stored state, not a change.
void ExchangeBOName(ZRBO& bo, ZRDataExchange& dx, const char* table, unsigned short classId) {
  ZRString name = bo.GetName();
  dx.Exchange(table, "BEZ", "m_name", name, classId);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) {
    const bool wasModified = bo.IsModified();
    bo.SetName(name);
    bo.SetStateBits(ZRPersistent::ZRP_MODIFIED, wasModified);
  }
}

}  // namespace

// ---- hierarchical business objects -------------------------------------------------------

ZRHierBOItem* ZRHierBOItem::GetChildAt(int index) const {
  if (index < 0 || index >= GetNumChilds()) return nullptr;
  return m_children[static_cast<size_t>(index)].get();
}

ZRHierBOItem* ZRHierBOItem::AddChild(std::unique_ptr<ZRHierBOItem> child) {
  if (!child) return nullptr;
  child->m_parent = this;
  m_children.push_back(std::move(child));
  return m_children.back().get();
}

ZRHierBO& ZRHierBO::operator=(const ZRHierBO& other) {
  if (this != &other) ZRBO::operator=(other);
  return *this;
}

ZRHierBO::~ZRHierBO() = default;

ZRHierBOItem* ZRHierBO::GetRoot() {
  if (!m_root) {
    m_root = std::make_unique<ZRHierBOItem>(GetName());
    ++m_treeLoads;
  }
  return m_root.get();
}

void ZRHierBO::ExchangeName(ZRDataExchange& dx, const char* table) { ExchangeBOName(*this, dx, table, GetClassId()); }

ZRKostenstruktur::ZRKostenstruktur(const ZRKostenstruktur& other) : ZRHierBO(other), m_mlVerz(other.m_mlVerz) {
  m_mlVerz.SetOwner(this);
}

ZRKostenstruktur& ZRKostenstruktur::operator=(const ZRKostenstruktur& other) {
  if (this == &other) return *this;
  ZRHierBO::operator=(other);
  m_mlVerz = other.m_mlVerz;
  m_mlVerz.SetOwner(this);
  return *this;
}

void ZRKostenstruktur::DoDataExchange(ZRDataExchange& dx) {
  ZRHierBO::DoDataExchange(dx);
  ExchangeName(dx, "KOSTSTRUKT");
  m_mlVerz.HandleKeytabThis(dx, "KOSTSTRUKT", "MLVERZREF", "ZRBO", "m_mlVerz", nullptr, this, ClassId());
}

void ZRKostenstruktur::SetMLVerz(ZRBO* list) {
  if (m_mlVerz.Get() == list) return;
  m_mlVerz = list;
  SetModified(1);
}

void ZRStundenstruktur::DoDataExchange(ZRDataExchange& dx) {
  ZRHierBO::DoDataExchange(dx);
  ExchangeName(dx, "STDSTRUKT");
}

// ---- recipe directories --------------------------------------------------------------------

ZRRezeptverzeichnis& ZRRezeptverzeichnis::operator=(const ZRRezeptverzeichnis& other) {
  if (this != &other) ZRBO::operator=(other);
  return *this;
}

void ZRRezeptverzeichnis::DoDataExchange(ZRDataExchange& dx) {
  ZRBO::DoDataExchange(dx);
  ExchangeBOName(*this, dx, "REZVERZ", ClassId());
}

const std::vector<ZRRezept*>& ZRRezeptverzeichnis::GetRezeptArray() {
  m_loaded = true;
  return m_rezepte;
}

ZRRezept* ZRRezeptverzeichnis::AddRezept(const ZRString& key, const ZRString& oz) {
  m_owned.push_back(std::make_unique<ZRRezept>(key, oz));
  m_rezepte.push_back(m_owned.back().get());
  return m_rezepte.back();
}

// ---- time schedules ---------------------------------------------------------------------------

ZRTimeScheduleItem* ZRTimeScheduleItem::GetChildAt(int index) const {
  if (index < 0 || index >= GetNumChilds()) return nullptr;
  return m_children[static_cast<size_t>(index)].get();
}

ZRTimeScheduleItem* ZRTimeScheduleItem::AddChild(const ZRString& key) {
  m_children.push_back(std::make_unique<ZRTimeScheduleItem>(m_schedule, key));
  m_children.back()->m_parent = this;
  return m_children.back().get();
}

void ZRTimeScheduleItem::ActualizeParentData() {
  // Bottom-up without recursion: a deep plan cannot exhaust the stack.
  std::vector<ZRTimeScheduleItem*> order{this};
  for (size_t i = 0; i < order.size(); ++i)
    for (auto& child : order[i]->m_children) order.push_back(child.get());
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    ZRTimeScheduleItem* item = *it;
    if (item->m_children.empty()) continue;
    ZRDate start;
    ZRDate end;
    for (auto& child : item->m_children) {
      if (child->m_start.IsValid() && (!start.IsValid() || child->m_start < start)) start = child->m_start;
      if (child->m_end.IsValid() && (!end.IsValid() || end < child->m_end)) end = child->m_end;
    }
    item->m_start = start;
    item->m_end = end;
  }
}

ZRTimeSchedule& ZRTimeSchedule::operator=(const ZRTimeSchedule& other) {
  if (this != &other) ZRBO::operator=(other);
  return *this;
}

ZRTimeSchedule::~ZRTimeSchedule() = default;

void ZRTimeSchedule::DoDataExchange(ZRDataExchange& dx) {
  ZRBO::DoDataExchange(dx);
  ExchangeBOName(*this, dx, "TERMINPLAN", ClassId());
}

ZRTimeScheduleItem* ZRTimeSchedule::CreateRootItem(const ZRString& key) {
  if (!m_root) m_root = std::make_unique<ZRTimeScheduleItem>(this, key);
  return m_root.get();
}

bool ZRTimeSchedule::HasItem(const void* object) const {
  if (!object || !m_root) return false;
  std::vector<const ZRTimeScheduleItem*> pending{m_root.get()};
  while (!pending.empty()) {
    const ZRTimeScheduleItem* item = pending.back();
    pending.pop_back();
    if (static_cast<const void*>(item) == object) return true;
    for (int i = 0; i < item->GetNumChilds(); ++i) pending.push_back(item->GetChildAt(i));
  }
  return false;
}
