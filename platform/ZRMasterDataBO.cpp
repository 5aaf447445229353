/*
 * Loads, stores and edits cost type and hour type structures, recipes with their cost entries, and
 * time schedules with a task tree. Each owner keeps its database rows in a set and builds a
 * working list or tree from them on the first question; a flag records that the reading is done.
 * Adding something changes the working form and the row set together, so the next store writes
 * what the callers see. DoDataExchange is the shared path for loading and storing. Objects placed
 * in a working list or tree are held by a reference that the owner gives back later, so
 * IncrRefCounter and Delete calls must stay paired.
 */
#include "platform/ZRMasterDataBO.h"

#include <algorithm>
#include <unordered_map>

#include "platform/ZRDatabase.h"

#include "platform/ZRMasterData.h"
#include "platform/ZRMessages.h"
#include "platform/ZRNumberCodec.h"
#include "support/ZRNumberGuard.h"

ZR_IMPLEMENT_ABSTRACT(ZRHierBO, ZRBO, 60030)
ZR_IMPLEMENT_DYNCREATE(ZRHierBOItem, ZRPersistentNode, 60048)
ZR_IMPLEMENT_DYNCREATE(ZRKostenstruktur, ZRHierBO, 60031)
ZR_IMPLEMENT_DYNCREATE(ZRStundenstruktur, ZRHierBO, 60032)
ZR_IMPLEMENT_DYNCREATE(ZRRezeptverzeichnis, ZRBO, 60033)
ZR_IMPLEMENT_DYNCREATE(ZRTimeSchedule, ZRBO, 60034)
ZR_IMPLEMENT_DYNCREATE(ZRTimeScheduleItem, ZRBOItem, 60035)
ZR_IMPLEMENT_DYNCREATE(ZRRezept, ZRBOItem, 60036)
ZR_IMPLEMENT_DYNCREATE(ZRKostenstrukturEintrag, ZRPersistent, 60038)
ZR_IMPLEMENT_DYNCREATE(ZRStundenstrukturEintrag, ZRPersistent, 60039)
ZR_IMPLEMENT_DYNCREATE(ZRRezeptEintrag, ZRPersistent, 60040)
ZR_IMPLEMENT_DYNCREATE(ZRCalendar, ZRBO, 60055)

namespace {

// The business object's name as a column of its table; a loaded name is the
// stored state, not a change.
void ExchangeBOName(ZRBO& bo, ZRDataExchange& dx, const char* table, unsigned short classId) {
  // The object's own name: a copy that answers its source's name through the
  // virtual getter still stores, and reloads, the name it was given.
  ZRString name = bo.ZRBO::GetName();
  // The exchange works on a local copy: a store reads the name out of it, a load fills it, and
  // only a load passes it on to the object.
  dx.Exchange(table, "BEZ", "m_name", name, classId);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) {
    // The modified bit is saved around SetName and put back as it was, so edits pending before the
    // load stay marked and a clean object stays clean.
    const bool wasModified = bo.IsModified();
    bo.SetName(name);
    bo.SetStateBits(ZRPersistent::ZRP_MODIFIED, wasModified);
  }
}

// The stored rows of a set in their stored order (SORTNR). A row that
// cannot be read leaves `read` false, so the next question reads again.
template <class Row>
std::vector<Row*> RowsInStoredOrder(ZRDbAggrSet<Row>& set, bool& read) {
  std::vector<Row*> rows;
  try {
    set.Description();
    set.GetAll(rows);
  } catch (...) {
    // `read` is the caller's own flag, raised before this call. Lowering it here and rethrowing
    // lets the caller fail without recording a half-read list as complete.
    read = false;
    throw;
  }
  // The sort is stable: rows sharing a SORTNR keep the order in which GetAll returned them, so
  // repeated places do not shuffle within one reading.
  std::stable_sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) { return a->GetSortNr() < b->GetSortNr(); });
  return rows;
}

}  // namespace

// ---- hierarchical business objects -------------------------------------------------------

ZRHierBOItem& ZRHierBOItem::operator=(const ZRHierBOItem& other) {
  if (this != &other) {
    ZRPersistentNode::operator=(other);
    m_key = other.m_key;
    m_kurzText = other.m_kurzText;
    m_record = other.m_record;
  }
  return *this;
}

void ZRHierBOItem::DoDataExchange(ZRDataExchange& dx) {
  ZRPersistentNode::DoDataExchange(dx);
  dx.Exchange(ZR_ALL_TABLES, "KURZTEXT", "m_kurzText", m_kurzText, ClassId());
}

ZRHierBOItem* ZRHierBOItem::GetChildAt(int index) const {
  // An index outside the range answers null, and so does a child that is not a ZRHierBOItem,
  // because of the dynamic_cast. Callers that chain on the result rely on both the range and the
  // type being right.
  if (index < 0 || index >= GetNumChilds()) return nullptr;
  return dynamic_cast<ZRHierBOItem*>(ZRPersistentNode::GetChildAt(index));
}

ZRHierBOItem* ZRHierBOItem::AddChild(std::unique_ptr<ZRHierBOItem> child) {
  if (!child) return nullptr;
  // release() hands ownership over to the node tree. The returned pointer is only borrowed and
  // must not be deleted by the caller.
  ZRHierBOItem* raw = child.release();
  AddChildNode(raw);
  return raw;
}

ZRHierBOItem* ZRHierBOItem::GetRoot() {
  // Climbs until a node has no parent, so a node that stands alone is its own root.
  ZRHierBOItem* node = this;
  while (ZRHierBOItem* parent = node->GetParent()) node = parent;
  return node;
}

void ZRHierBOItem::SetKurzText(const ZRString& text) {
  // Setting the same text again must not mark the item modified, or an unchanged object would
  // count as edited. The other comparing setters follow the same pattern.
  if (text == m_kurzText) return;
  m_kurzText = text;
  SetModified(1);
}

ZRHierBO& ZRHierBO::operator=(const ZRHierBO& other) {
  if (this != &other) ZRBO::operator=(other);
  return *this;
}

ZRHierBO::~ZRHierBO() = default;

ZRHierBOItem* ZRHierBO::GetRoot() {
  // The root node is made on the first request and named with what GetName() answers at that
  // moment. m_treeLoads counts how often a root was made.
  if (!m_root) {
    m_root = std::make_unique<ZRHierBOItem>(GetName());
    ++m_treeLoads;
  }
  return m_root.get();
}

void ZRHierBO::ExchangeName(ZRDataExchange& dx, const char* table) { ExchangeBOName(*this, dx, table, GetClassId()); }

// Only the base and the m_mlVerz reference are taken over. The rows and the list of cost types are
// not in the initialiser list, so the copy begins without them.
ZRKostenstruktur::ZRKostenstruktur(const ZRKostenstruktur& other) : ZRHierBO(other), m_mlVerz(other.m_mlVerz) {
  m_mlVerz.SetOwner(this);
}

ZRKostenstruktur& ZRKostenstruktur::operator=(const ZRKostenstruktur& other) {
  if (this == &other) return *this;
  ZRHierBO::operator=(other);
  m_mlVerz = other.m_mlVerz;
  // The reference must name this object as its owner, whatever the assignment brought along from
  // the other structure.
  m_mlVerz.SetOwner(this);
  return *this;
}

void ZRKostenstrukturEintrag::DoDataExchange(ZRDataExchange& dx) {
  ZRPersistent::DoDataExchange(dx);
  const unsigned short classId = ClassId();
  m_foreignKey.HandleKeytabThis(dx, "KOSTSTRUKTKA", "STRUKTREF", "ZRKostenstruktur", "m_foreignKey", nullptr, this,
                                classId);
  // A cost type without id yet gets it now; its own save writes its row.
  if (dx.GetCommand() == ZRDataExchange::DX_STORE)
    if (ZRKostenart* k = m_kostenart.Get(); k && korvel::pid::IsNull(k->GetObjId()))
      if (ZRDatabase* db = dx.GetDatabase()) db->GetNewObjectId(k);
  // Must come after the id has been given above: the column stores the cost type's id, and a new
  // cost type would otherwise have none to write.
  m_kostenart.HandleKeytabThis(dx, "KOSTSTRUKTKA", "KOSTARTREF", "ZRKostenart", "m_kostenart", nullptr, this, classId);
  dx.Exchange("KOSTSTRUKTKA", "SORTNR", "m_sortNr", m_sortNr, classId);
}

void ZRKostenstrukturEintrag::SetKostenart(ZRKostenart* kostenart) {
  if (m_kostenart.Get() == kostenart) return;
  m_kostenart = kostenart;
  SetModified(1);
}

void ZRKostenstrukturEintrag::SetSortNr(long sortNr) {
  if (sortNr == m_sortNr) return;
  m_sortNr = sortNr;
  SetModified(1);
}

void ZRKostenstruktur::DoDataExchange(ZRDataExchange& dx) {
  ZRHierBO::DoDataExchange(dx);
  ExchangeName(dx, "KOSTSTRUKT");
  m_mlVerz.HandleKeytabThis(dx, "KOSTSTRUKT", "MLVERZREF", "ZRBO", "m_mlVerz", nullptr, this, ClassId());
  // Loaded anew: the cost types are read again on the next question.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD && m_kostenartenRead) ReleaseKostenarten();
  // The rows belong to this structure through their m_foreignKey. A load has emptied m_eintragOf
  // by now, so no row pointer from an earlier reading is left when the set is exchanged.
  m_eintraege.HandleKeytabFor(dx, "ZRKostenstrukturEintrag", "m_foreignKey", nullptr, this, "m_eintraege", 0, 0, -1);
}

const std::vector<ZRKostenart*>& ZRKostenstruktur::Kostenarten() const {
  if (m_kostenartenRead) return m_kostenarten;
  // Raised before the reading starts, so a nested question during the loading gets the list as it
  // stands instead of starting a second reading. RowsInStoredOrder lowers it again if the rows
  // cannot be read.
  m_kostenartenRead = true;
  // In their stored order; a row whose cost type is gone, or that names one
  // a second time, stays as it was read and lists nothing.
  const std::vector<ZRKostenstrukturEintrag*> rows = RowsInStoredOrder(m_eintraege, m_kostenartenRead);
  for (ZRKostenstrukturEintrag* row : rows) {
    ZRKostenart* k = row->GetKostenart();
    if (!k || std::find(m_kostenarten.begin(), m_kostenarten.end(), k) != m_kostenarten.end()) continue;
    // The reference keeps the cost type alive as long as it is listed; ReleaseKostenarten gives it
    // back.
    k->IncrRefCounter();
    m_kostenarten.push_back(k);
    // m_eintragOf runs parallel to m_kostenarten: the row at index i belongs to the cost type at
    // index i. Every insertion has to touch both.
    m_eintragOf.push_back(row);
  }
  return m_kostenarten;
}

void ZRKostenstruktur::ReleaseKostenarten() const {
  // Each Delete answers one IncrRefCounter from Kostenarten or AddKostenart. Afterwards the flag
  // is down, so the next question builds the list afresh from the rows.
  for (ZRKostenart* k : m_kostenarten) k->Delete();
  m_kostenarten.clear();
  m_eintragOf.clear();
  m_kostenartenRead = false;
}

void ZRKostenstruktur::RenumberEintraege() {
  // The list index becomes the stored place, which is how the pre-order survives a store and
  // reload. SetSortNr ignores equal values, so only rows that really moved are marked modified.
  // Rows that list nothing are not in m_eintragOf and keep their number.
  for (std::size_t i = 0; i < m_eintragOf.size(); ++i) m_eintragOf[i]->SetSortNr(static_cast<long>(i));
}

void ZRKostenstruktur::SetMLVerz(ZRBO* list) {
  if (m_mlVerz.Get() == list) return;
  m_mlVerz = list;
  SetModified(1);
}

ZRKostenstruktur::~ZRKostenstruktur() { ReleaseKostenarten(); }

void ZRKostenstruktur::AddKostenart(ZRKostenart* kostenart, ZRKostenart* parent) {
  // Reads the stored cost types first. Otherwise the duplicate check would miss them and the
  // insert position would be worked out on an empty list.
  const std::vector<ZRKostenart*>& list = Kostenarten();
  if (!kostenart || std::find(list.begin(), list.end(), kostenart) != list.end()) return;
  kostenart->IncrRefCounter();
  // The parent is set on the cost type itself, not on the row. A parent that is null or not listed
  // here leaves the insert position at the end of the list.
  kostenart->SetParentKostenart(parent);
  auto at = m_kostenarten.end();
  auto p = std::find(m_kostenarten.begin(), m_kostenarten.end(), parent);
  if (parent && p != m_kostenarten.end()) {
    // After the last cost type of the parent's subtree (its sub types and
    // theirs), so the list stays in pre-order at any depth.
    at = std::next(p);
    while (at != m_kostenarten.end() && IsBelowInStructure(*at, parent)) ++at;
  }
  // The index is taken before the insert because inserting invalidates `at`, and the same position
  // is needed again for m_eintragOf. Example: with A, A1, B in the list, adding A2 below A passes
  // A1, stops at B and gives index 2; the list becomes A, A1, A2, B.
  const auto index = at - m_kostenarten.begin();
  m_kostenarten.insert(at, kostenart);
  auto* row = new ZRKostenstrukturEintrag;
  row->SetKostenart(kostenart);
  m_eintraege.Add(row);
  m_eintragOf.insert(m_eintragOf.begin() + index, row);
  // Everything behind the insert position has moved by one. In the example above the row of B goes
  // from place 2 to 3.
  RenumberEintraege();
  SetModified(1);
}

int ZRKostenstruktur::GetLevelOf(ZRKostenart* kostenart) const {
  // Null answers 0. A main type is level 1, its sub type 2, and so on, so 0 cannot be confused
  // with a real level.
  if (!kostenart) return 0;
  // The parent chain ends at a main type; a damaged chain that turns in a
  // circle ends after as many steps as the structure has cost types.
  int level = 1;
  const int limit = GetNumKostenarten() + 1;
  for (ZRKostenart* p = kostenart->GetParentKostenart(); p && level <= limit; p = p->GetParentKostenart()) ++level;
  return level;
}

bool ZRKostenstruktur::IsBelowInStructure(ZRKostenart* kostenart, ZRKostenart* ancestor) const {
  if (!kostenart || !ancestor) return false;
  // Bounds the climb, so that a parent chain running in a circle ends with false. The cost type
  // itself is not below itself in a sound chain, because the climb starts at its parent.
  int steps = GetNumKostenarten() + 1;
  for (ZRKostenart* p = kostenart->GetParentKostenart(); p && steps-- > 0; p = p->GetParentKostenart())
    if (p == ancestor) return true;
  return false;
}

std::vector<ZRKostenart*> ZRKostenstruktur::GetChildKostenarten(ZRKostenart* kostenart) const {
  std::vector<ZRKostenart*> children;
  if (!kostenart) return children;
  // Direct children only, in list order. The test against the cost type itself keeps one that
  // names itself as parent from being its own child.
  for (ZRKostenart* k : Kostenarten())
    if (k != kostenart && k->GetParentKostenart() == kostenart) children.push_back(k);
  return children;
}

std::vector<ZRKostenart*> ZRKostenstruktur::GetSubtreeKostenarten(ZRKostenart* kostenart) const {
  std::vector<ZRKostenart*> subtree;
  const std::vector<ZRKostenart*>& list = Kostenarten();
  // Relies on the pre-order: a subtree is one unbroken run that starts at its top, so the walk can
  // stop at the first cost type not below it. In A, A1, A11, B the subtree of A is A, A1, A11. A
  // cost type not listed gives an empty result.
  auto it = std::find(list.begin(), list.end(), kostenart);
  if (!kostenart || it == list.end()) return subtree;
  subtree.push_back(kostenart);
  for (++it; it != list.end() && IsBelowInStructure(*it, kostenart); ++it) subtree.push_back(*it);
  return subtree;
}

ZRKostenart* ZRKostenstruktur::GetKostenartAt(int index) const {
  if (index < 0 || index >= GetNumKostenarten()) return nullptr;
  return m_kostenarten[static_cast<size_t>(index)];
}

int ZRKostenstruktur::GetPreOrderIndex(const ZRKostenart* kostenart) const {
  const std::vector<ZRKostenart*>& list = Kostenarten();
  auto it = std::find(list.begin(), list.end(), kostenart);
  // Null and unlisted cost types both give -1, so a caller must test for it before using the
  // result as an index.
  return kostenart && it != list.end() ? static_cast<int>(it - list.begin()) : -1;
}

// Linear search in pre-order; when several cost types share a code, the first listed one is found.
ZRKostenart* ZRKostenstruktur::GetKostenart(const ZRString& code) const {
  for (ZRKostenart* k : Kostenarten())
    if (k->GetKas() == code) return k;
  return nullptr;
}

bool ZRKostenstruktur::CompareKostenarten(ZRKostenart* a, ZRKostenart* b) const {
  const std::vector<ZRKostenart*>& list = Kostenarten();
  auto pa = std::find(list.begin(), list.end(), a);
  auto pb = std::find(list.begin(), list.end(), b);
  // True when a stands behind b in the pre-order, and false for equal positions. A cost type that
  // is not listed counts as standing at the end, so it comes after every listed one, and two
  // unlisted ones compare as equal.
  return pa > pb;
}

ZRStundenstruktur& ZRStundenstruktur::operator=(const ZRStundenstruktur& other) {
  if (this != &other) ZRHierBO::operator=(other);
  return *this;
}

ZRStundenstruktur::~ZRStundenstruktur() {
  // Gives back the one reference taken for each entry of m_held by ReadEintraege or AddStundenart.
  for (ZRStundenart* h : m_held) h->Delete();
}

void ZRStundenstrukturEintrag::DoDataExchange(ZRDataExchange& dx) {
  ZRPersistent::DoDataExchange(dx);
  const unsigned short classId = ClassId();
  m_foreignKey.HandleKeytabThis(dx, "STDSTRUKTSA", "STRUKTREF", "ZRStundenstruktur", "m_foreignKey", nullptr, this,
                                classId);
  // An hour type without id yet gets it now; its own save writes its row.
  if (dx.GetCommand() == ZRDataExchange::DX_STORE)
    for (ZRStundenart* h : {m_stundenart.Get(), m_parent.Get()})
      if (h && korvel::pid::IsNull(h->GetObjId()))
        if (ZRDatabase* db = dx.GetDatabase()) db->GetNewObjectId(h);
  m_stundenart.HandleKeytabThis(dx, "STDSTRUKTSA", "STDARTREF", "ZRStundenart", "m_stundenart", nullptr, this,
                                classId);
  // The parent is stored in the row, unlike cost types, which carry their parent themselves. The
  // place of an hour type therefore belongs to this structure and not to the hour type.
  m_parent.HandleKeytabThis(dx, "STDSTRUKTSA", "PARENTREF", "ZRStundenart", "m_parent", nullptr, this, classId);
  dx.Exchange("STDSTRUKTSA", "SORTNR", "m_sortNr", m_sortNr, classId);
}

void ZRStundenstrukturEintrag::Set(ZRStundenart* stundenart, ZRStundenart* parent) {
  // Both references are compared, so moving an hour type below another parent counts as a change
  // even though the hour type is the same.
  if (m_stundenart.Get() == stundenart && m_parent.Get() == parent) return;
  m_stundenart = stundenart;
  m_parent = parent;
  SetModified(1);
}

void ZRStundenstrukturEintrag::SetSortNr(long sortNr) {
  if (sortNr == m_sortNr) return;
  m_sortNr = sortNr;
  SetModified(1);
}

void ZRStundenstruktur::DoDataExchange(ZRDataExchange& dx) {
  ZRHierBO::DoDataExchange(dx);
  ExchangeName(dx, "STDSTRUKT");
  m_eintraege.HandleKeytabFor(dx, "ZRStundenstrukturEintrag", "m_foreignKey", nullptr, this, "m_eintraege", 0, 0, -1);
}

ZRHierBOItem* ZRStundenstruktur::GetRoot() {
  ZRHierBOItem* root = ZRHierBO::GetRoot();
  // The base supplies the bare root, and the stored hour types are hung below it once. The root is
  // passed on as an argument, so the reading need not ask this method again.
  if (!m_eintraegeRead) ReadEintraege(root);
  return root;
}

void ZRStundenstruktur::ReadEintraege(ZRHierBOItem* root) {
  // Raised first, so a request for the root during the reading does not start another one; a
  // failed reading of the rows lowers it again.
  m_eintraegeRead = true;
  // An object that was never stored has no rows to read, so its tree is just the root.
  if (!IsStored()) return;
  // In the stored pre-order, so a parent is filed before its children. A
  // row whose hour type is gone, or that names one a second time, stays as
  // it was read and files nothing; one whose parent is not filed files its
  // hour type at the root.
  const std::vector<ZRStundenstrukturEintrag*> rows = RowsInStoredOrder(m_eintraege, m_eintraegeRead);
  // Finds the node already made for an hour type. It serves both the duplicate check and the
  // look-up of the parent. Example: the rows X at place 0 and X1 with parent X at place 1 file X
  // below the root first, so X is found when X1 comes.
  std::unordered_map<const ZRStundenart*, ZRHierBOItem*> nodes;
  for (ZRStundenstrukturEintrag* row : rows) {
    ZRStundenart* h = row->GetStundenart();
    if (!h || nodes.count(h)) continue;
    ZRHierBOItem* parent = root;
    if (ZRStundenart* above = row->GetParentStundenart())
      if (auto it = nodes.find(above); it != nodes.end()) parent = it->second;
    h->IncrRefCounter();
    // m_held remembers the reference just taken, so the destructor can give it back.
    m_held.push_back(h);
    nodes.emplace(h, parent->AddChild(std::make_unique<ZRHierBOItem>(h->GetBas(), h)));
    m_eintragOf.emplace_back(h, row);
  }
}

void ZRStundenstruktur::RenumberEintraege() {
  std::unordered_map<const ZRPersistent*, ZRStundenstrukturEintrag*> rowOf;
  // The tree knows only records and the rows know nothing of nodes; this map joins the two by the
  // hour type.
  for (auto& [h, row] : m_eintragOf) rowOf.emplace(h, row);
  long place = 0;
  std::vector<ZRHierBOItem*> stack;
  // Calls the base version on purpose: it returns the tree as it stands and does not start a
  // reading of the rows.
  if (ZRHierBOItem* root = ZRHierBO::GetRoot()) stack.push_back(root);
  while (!stack.empty()) {
    ZRHierBOItem* node = stack.back();
    stack.pop_back();
    // Places are given when a node is visited, in pre-order, and a node without a row uses none
    // up. A root with X (holding X1) and Y numbers X 0, X1 1 and Y 2, so a parent always gets a
    // lower place than its children, as ReadEintraege needs.
    if (auto it = rowOf.find(node->GetRecord()); it != rowOf.end()) it->second->SetSortNr(place++);
    // Pushed from last to first, because the stack gives back the last one pushed; the first child
    // is then visited next, with its whole subtree before its sibling.
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
  }
}

ZRHierBOItem* ZRStundenstruktur::AddStundenart(ZRStundenart* stundenart, ZRHierBOItem* parent) {
  if (!stundenart) return nullptr;
  // Without a parent the hour type goes to the top level. The virtual GetRoot also brings in the
  // stored hour types first, so the new one lands behind them.
  if (!parent) parent = GetRoot();
  stundenart->IncrRefCounter();
  m_held.push_back(stundenart);
  ZRHierBOItem* node = parent->AddChild(std::make_unique<ZRHierBOItem>(stundenart->GetBas(), stundenart));
  auto* row = new ZRStundenstrukturEintrag;
  // The parent's record is the hour type above. The root stands for no hour type, so the row of a
  // top-level one is stored without a parent and is filed at the root again when read.
  row->Set(stundenart, dynamic_cast<ZRStundenart*>(parent->GetRecord()));
  m_eintraege.Add(row);
  m_eintragOf.emplace_back(stundenart, row);
  RenumberEintraege();
  SetModified(1);
  return node;
}

ZRStundenart* ZRStundenstruktur::GetStundenart(const ZRString& key) {
  for (ZRStundenart* h : m_held)
    if (h->GetBas() == key) return h;
  return nullptr;
}

// ---- recipe directories --------------------------------------------------------------------

void ZRRezeptEintrag::DoDataExchange(ZRDataExchange& dx) {
  constexpr const char* t = "REZEPTKA";
  ZRPersistent::DoDataExchange(dx);
  const unsigned short classId = ClassId();
  m_foreignKey.HandleKeytabThis(dx, t, "REZREF", "ZRRezept", "m_foreignKey", nullptr, this, classId);
  // A cost type without id yet gets it now; its own save writes its row.
  if (dx.GetCommand() == ZRDataExchange::DX_STORE)
    if (ZRKostenart* k = m_kostenart.Get(); k && korvel::pid::IsNull(k->GetObjId()))
      if (ZRDatabase* db = dx.GetDatabase()) db->GetNewObjectId(k);
  m_kostenart.HandleKeytabThis(dx, t, "KOSTARTREF", "ZRKostenart", "m_kostenart", nullptr, this, classId);
  dx.Exchange(t, "MENGE", "m_menge", m_menge, classId);
  dx.Exchange(t, "KOSTEN", "m_kosten", m_kosten, classId);
  dx.Exchange(t, "TRW", "m_trw", m_trw, classId);
  dx.Exchange(t, "KASMENGE", "m_kasMenge", m_kasMenge, classId);
  dx.Exchange(t, "SORTNR", "m_sortNr", m_sortNr, classId);
}

bool ZRRezeptEintrag::GetEntry(ZRRezeptKostenart& out) {
  // (Asked before the cost type is looked up: a failed look-up forgets the id.)
  const bool names = korvel::pid::IsValid(m_kostenart.GetObjId());
  ZRKostenart* k = m_kostenart.Get();
  // Refuses only a row that names a cost type which cannot be found. A row that never named one is
  // a valid entry with a null cost type, so callers have to expect null there.
  if (!k && names) return false;
  out = ZRRezeptKostenart(k, m_menge, m_kosten, m_trw, m_kasMenge);
  return true;
}

void ZRRezeptEintrag::Set(const ZRRezeptKostenart& entry, long sortNr) {
  m_kostenart = entry.GetKostenart();
  m_menge = entry.GetMenge();
  m_kosten = entry.GetKosten();
  m_trw = entry.GetTRW();
  m_kasMenge = entry.GetKASMenge();
  m_sortNr = sortNr;
  // Marks the row modified without comparing, since it is filled as a whole when a new entry is
  // made.
  SetModified(1);
}

// A copy owns rows of its own for the entries it takes over.
ZRRezept::ZRRezept(const ZRRezept& other)
    : ZRBOItem(other),
      m_key(other.m_key),
      m_oz(other.m_oz),
      m_bez(other.m_bez),
      m_einh(other.m_einh),
      m_kosten(other.m_kosten) {
  m_einh.SetOwner(this);
  // The copy counts as read from the start. Otherwise the first AddRezeptKostenart below could go
  // looking for stored rows and mix them with the entries taken over.
  m_eintraegeRead = true;
  for (const ZRRezeptKostenart& e : other.GetRezeptKostenartenArray())
    AddRezeptKostenart(e.GetKostenart(), e.GetMenge(), e.GetKosten(), e.GetTRW(), e.GetKASMenge());
}

ZRRezept& ZRRezept::operator=(const ZRRezept& other) {
  if (this == &other) return *this;
  ZRBOItem::operator=(other);
  m_key = other.m_key;
  m_oz = other.m_oz;
  m_bez = other.m_bez;
  m_einh = other.m_einh;
  m_kosten = other.m_kosten;
  m_einh.SetOwner(this);
  // The entries are the other's now: the rows of the own ones go.
  const std::vector<ZRRezeptKostenart> entries = other.GetRezeptKostenartenArray();
  // Reads the own entries now, so that the clear below is final. If this were left until later,
  // the first AddRezeptKostenart would do the reading after the clear.
  GetRezeptKostenartenArray();
  std::vector<ZRRezeptEintrag*> rows;
  m_eintraege.GetAll(rows);
  // Goes by the rows and not by m_entries, so rows that list nothing, because their cost type is
  // gone, are removed as well.
  for (ZRRezeptEintrag* row : rows) m_eintraege.Remove(row);
  m_entries.clear();
  for (const ZRRezeptKostenart& e : entries)
    AddRezeptKostenart(e.GetKostenart(), e.GetMenge(), e.GetKosten(), e.GetTRW(), e.GetKASMenge());
  return *this;
}

// The result refers to m_entries itself. Adding an entry can move the elements and a load clears
// them, so pointers and iterators into it must not be kept across either.
const std::vector<ZRRezeptKostenart>& ZRRezept::GetRezeptKostenartenArray() const {
  if (m_eintraegeRead) return m_entries;
  m_eintraegeRead = true;
  if (!IsStored()) return m_entries;
  // In their stored order; a row whose cost type is gone stays as it was
  // read and is no entry.
  const std::vector<ZRRezeptEintrag*> rows = RowsInStoredOrder(m_eintraege, m_eintraegeRead);
  // The stored entries are gathered aside and swapped in at the end, because they have to stand
  // before those already in m_entries.
  std::vector<ZRRezeptKostenart> read;
  for (ZRRezeptEintrag* row : rows) {
    ZRRezeptKostenart e;
    if (row->GetEntry(e)) read.push_back(e);
  }
  // Entries added before the first question follow the stored ones.
  read.insert(read.end(), m_entries.begin(), m_entries.end());
  m_entries.swap(read);
  return m_entries;
}

void ZRRezept::AddRezeptKostenart(ZRKostenart* kostenart, const ZRNumber& menge, const ZRNumber& kosten,
                                  const ZRString& trw, const ZRNumber& kasMenge) {
  // The stored entries must be in place before the new one is appended, so that it comes last and
  // the size used below counts them all.
  GetRezeptKostenartenArray();
  m_entries.emplace_back(kostenart, menge, kosten, trw, kasMenge);
  auto* row = new ZRRezeptEintrag;
  // After every stored place, also of rows that list nothing.
  long place = static_cast<long>(m_entries.size()) - 1;
  std::vector<ZRRezeptEintrag*> rows;
  m_eintraege.GetAll(rows);
  // Starts from the new entry's index and moves past any higher place. With two entries present
  // the new one starts at 2; if a row that lists nothing holds place 5, the new row gets 6 and
  // still sorts last after a reload.
  for (ZRRezeptEintrag* r : rows) place = std::max(place, r->GetSortNr() + 1);
  row->Set(m_entries.back(), place);
  m_eintraege.Add(row);
  SetModified(1);
}

void ZRRezept::DoDataExchange(ZRDataExchange& dx) {
  constexpr const char* t = "ZRREZEPT";
  ZRBOItem::DoDataExchange(dx);
  dx.Exchange(t, "KEY", "m_key", m_key, m_classId);
  dx.Exchange(t, "OZ", "m_oz", m_oz, m_classId);
  dx.Exchange(t, "BEZ", "m_bez", m_bez, m_classId);
  m_einh.HandleKeytabThis(dx, t, "EINHREF", "ZRUnit", "m_einh", nullptr, this, m_classId);
  dx.Exchange(t, "KOSTEN", "m_kosten", m_kosten, m_classId);
  // Loaded anew: the entries are read again on the next question.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD && m_eintraegeRead) {
    m_entries.clear();
    m_eintraegeRead = false;
  }
  m_eintraege.HandleKeytabFor(dx, "ZRRezeptEintrag", "m_foreignKey", nullptr, this, "m_eintraege", 0, 0, -1);
}

ZRUnit* ZRRezept::GetEinh() { return m_einh.Get(); }

void ZRRezept::SetBez(const ZRString& text) {
  if (text == m_bez) return;
  m_bez = text;
  SetModified(1);
}

void ZRRezept::SetEinh(ZRUnit* unit) {
  if (m_einh.Get() == unit) return;
  m_einh = unit;
  SetModified(1);
}

void ZRRezept::SetKosten(const ZRNumber& cost) {
  // Checked before the value is compared or stored, so the comparison below is made on a number
  // that has been through the check.
  korvel::RequireCalculable(cost, "recipe cost", "ZRRezept", "SetKosten");
  if (cost == m_kosten) return;
  m_kosten = cost;
  SetModified(1);
}

ZRRezeptverzeichnis& ZRRezeptverzeichnis::operator=(const ZRRezeptverzeichnis& other) {
  if (this != &other) ZRBO::operator=(other);
  return *this;
}

ZRRezeptverzeichnis::~ZRRezeptverzeichnis() {
  // Gives back the reference that AddRezept took for each recipe.
  for (ZRRezept* r : m_rezepte) r->Delete();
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
  auto* r = new ZRRezept(key, oz);
  // The directory holds the recipe by this reference, and the returned pointer is borrowed: a
  // caller who wants to keep it longer than the directory needs a reference of its own. The key is
  // not compared with existing recipes, so the same key twice makes two.
  r->IncrRefCounter();
  m_rezepte.push_back(r);
  return r;
}

// ---- time schedules ---------------------------------------------------------------------------

ZRTimeScheduleItem::~ZRTimeScheduleItem() = default;

void ZRTimeScheduleItem::DoDataExchange(ZRDataExchange& dx) {
  ZRBOItem::DoDataExchange(dx);
  const unsigned short classId = ClassId();
  m_foreignKey.HandleKeytabThis(dx, "TSITEM", "TPREF", "ZRTimeSchedule", "m_foreignKey", nullptr, this, classId);
  // The parent task by its id; a new parent gets its id now, it is written by the same save.
  ZRPObjId parent = m_parentId;
  if (dx.GetCommand() == ZRDataExchange::DX_STORE && m_parent) {
    if (korvel::pid::IsNull(m_parent->GetObjId()))
      if (ZRDatabase* db = dx.GetDatabase()) db->GetNewObjectId(m_parent);
    // The linked parent wins over the remembered id. A task without a linked parent, such as an
    // orphan, writes back the id it was loaded with, so its reference is not lost.
    parent = m_parent->GetObjId();
  }
  dx.Exchange("TSITEM", "PARENTREF", "m_parentId", parent, classId);
  // The exchange ran on a local value; only a load or a store may change the remembered id, and
  // other commands leave it untouched.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD || dx.GetCommand() == ZRDataExchange::DX_STORE) m_parentId = parent;
  dx.Exchange("TSITEM", "SORTNR", "m_childNum", m_childNum, classId);
  dx.Exchange("TSITEM", "KEY", "m_key", m_key, classId);
  dx.Exchange("TSITEM", "BEZ", "m_bez", m_bez, classId);
  dx.Exchange("TSITEM", "STARTDAT", "m_start", m_start, classId);
  dx.Exchange("TSITEM", "ENDDAT", "m_end", m_end, classId);
}

long ZRTimeScheduleItem::GetLevel() const {
  long level = 0;
  // The root is level 0. The loop needs no limit, because EnsureTasks links only what hangs below
  // the root, and a stored loop of parents never becomes a chain of m_parent pointers.
  for (const ZRTimeScheduleItem* p = m_parent; p; p = p->m_parent) ++level;
  return level;
}

long ZRTimeScheduleItem::GetLengthCD() const {
  if (!m_start.IsValid() || !m_end.IsValid()) return 0;
  // Both end days count, hence the added one: day numbers 100 to 104 give 5, and equal dates give
  // 1. An end before the start gives 0, as does a missing date.
  const long days = long(m_end.GetDayNumber()) - long(m_start.GetDayNumber()) + 1;
  return days > 0 ? days : 0;
}

long ZRTimeScheduleItem::GetLengthWD() const {
  const long days = GetLengthCD();
  if (days <= 0) return 0;
  // Whole weeks give five working days each; the rest is counted day by day.
  long working = days / 7 * 5;
  // Weekdays run from 1 to 7, with 1 to 5 counted as working. Example: 4 days starting on weekday
  // 5 hold no whole week, and the loop sees 5, 6, 7, 1, which makes 2 working days. Ten days from
  // weekday 1 give 5 for the week and 3 for the rest, together 8.
  int weekday = m_start.GetDayOfWeek();
  for (long i = 0; i < days % 7; ++i) {
    if (weekday <= 5) ++working;
    // Steps to the next weekday and wraps from 7 back to 1.
    weekday = weekday % 7 + 1;
  }
  return working;
}

ZRNumber ZRTimeScheduleItem::GetLengthWH() const {
  // Takes a flat eight hours for each working day; neither the schedule's calendar nor the task's
  // distributions enter into it.
  return ZRNumber(static_cast<double>(GetLengthWD()) * 8.0);
}

ZRTimeSchedule* ZRTimeScheduleItem::GetTimeSchedule() const {
  // A task loaded on its own knows its schedule only by the foreign key. Loading the schedule and
  // its tasks sets m_schedule through Link, so the member is read again after the call. The result
  // stays null if that did not link this task.
  if (!m_schedule && korvel::pid::IsValid(m_foreignKey.GetObjId())) {
    auto& owner = const_cast<ZRDbAssoc<ZRTimeSchedule, 1>&>(m_foreignKey);
    if (ZRTimeSchedule* schedule = owner.Get()) schedule->EnsureTasks();
  }
  return m_schedule;
}

ZRTimeScheduleItem* ZRTimeScheduleItem::GetChildAt(int index) const {
  if (index < 0 || index >= GetNumChilds()) return nullptr;
  return m_children[static_cast<size_t>(index)];
}

ZRTimeScheduleItem* ZRTimeScheduleItem::AddChild(const ZRString& key) {
  ZRTimeSchedule* schedule = GetTimeSchedule();
  if (!schedule) return nullptr;
  auto* child = new ZRTimeScheduleItem(schedule, key);
  child->m_parent = this;
  // Taken before the child is appended, so it equals the child's index: the third child gets 2. It
  // is stored as SORTNR and puts the siblings back in order on loading.
  child->m_childNum = GetNumChilds();
  m_children.push_back(child);
  // Adopt adds the child to the schedule's row set and takes the schedule's reference, so the
  // schedule and not the parent task keeps it alive.
  schedule->Adopt(child);
  return child;
}

void ZRTimeScheduleItem::SetDates(const ZRDate& start, const ZRDate& end) {
  // Validity is compared besides the value, so a change between a set and an unset date is noticed
  // even where the comparison alone would call the two equal.
  if (start == m_start && end == m_end && start.IsValid() == m_start.IsValid() && end.IsValid() == m_end.IsValid())
    return;
  m_start = start;
  m_end = end;
  SetModified(1);
}

void ZRTimeScheduleItem::ActualizeParentData() {
  // Bottom-up without recursion: a deep plan cannot exhaust the stack.
  std::vector<ZRTimeScheduleItem*> order{this};
  // Runs by index because the vector grows while it is walked, which would invalidate iterators.
  // It ends up with every task behind its parent, so the backward pass below finds the children
  // finished before their parent.
  for (size_t i = 0; i < order.size(); ++i)
    for (ZRTimeScheduleItem* child : order[i]->m_children) order.push_back(child);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    ZRTimeScheduleItem* item = *it;
    // A task without children keeps its own dates; they are the source for all the levels above.
    if (item->m_children.empty()) continue;
    ZRDate start;
    ZRDate end;
    for (ZRTimeScheduleItem* child : item->m_children) {
      // Earliest start and latest end among the children, leaving unset dates out. Children
      // running over days 3 to 5 and 4 to 9 give the parent 3 to 9. If no child has a start, the
      // parent's start becomes unset too, and likewise for the end.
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

ZRTimeSchedule::~ZRTimeSchedule() { ReleaseTasks(); }

void ZRTimeSchedule::Link(ZRTimeScheduleItem* task) const {
  task->m_schedule = const_cast<ZRTimeSchedule*>(this);
  // One reference for each entry of m_linked, given back in ReleaseTasks. Tasks outside the tree
  // are linked as well, so they are released in the same way.
  task->IncrRefCounter();
  m_linked.push_back(task);
}

void ZRTimeSchedule::ReleaseTasks() const {
  // A task held elsewhere outlives the schedule: it keeps no link into it.
  for (ZRTimeScheduleItem* task : m_linked) {
    task->m_schedule = nullptr;
    task->m_parent = nullptr;
    task->m_children.clear();
  }
  // A second pass on purpose: a Delete can end a task's life, so the links between all the tasks
  // are cut before the first one is released.
  for (ZRTimeScheduleItem* task : m_linked) task->Delete();
  m_linked.clear();
  m_root = nullptr;
  m_tasksLoaded = false;
}

void ZRTimeSchedule::DoDataExchange(ZRDataExchange& dx) {
  ZRBO::DoDataExchange(dx);
  ExchangeBOName(*this, dx, "TERMINPLAN", ClassId());
  // Loaded anew: the tasks are read again on the next request.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD && m_tasksLoaded) ReleaseTasks();
  m_items.HandleKeytabFor(dx, "ZRTimeScheduleItem", "m_foreignKey", nullptr, this, "m_items", 0, 0, -1);
  // A calendar without id yet gets it now; its own save writes its row. (A
  // stored reference is written as it is: a save never tries to load it.)
  if (dx.GetCommand() == ZRDataExchange::DX_STORE && korvel::pid::IsNull(m_calendar.GetObjId()))
    if (ZRCalendar* calendar = m_calendar.Get(); calendar && korvel::pid::IsNull(calendar->GetObjId()))
      if (ZRDatabase* db = dx.GetDatabase()) db->GetNewObjectId(calendar);
  // A new load may bring another calendar reference, so a failure may be reported once more.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) m_calendarReported = false;
  m_calendar.HandleKeytabThis(dx, "TERMINPLAN", "KALENDERREF", "ZRCalendar", "m_calendar", nullptr, this, ClassId());
}

ZRCalendar* ZRTimeSchedule::GetCalPtr() const {
  // The id is remembered before the look-up, because a failed look-up forgets it and it is needed
  // below to restore the reference.
  const ZRPObjId stored = m_calendar.GetObjId();
  ZRCalendar* calendar = m_calendar.Get();
  // Ends here both when the calendar was found and when none is referenced; having no calendar is
  // normal and is not reported.
  if (calendar || !korvel::pid::IsValid(stored)) return calendar;
  // The stored calendar cannot be loaded: the reference stays as stored (a
  // save writes it back), and the user is told once per load.
  m_calendar.SetObjId(stored);
  if (!m_calendarReported) {
    m_calendarReported = true;
    ZRUserMessage message;
    message.severity = 1;
    message.sender = "TERMINPLAN";
    message.text = ZRString("Time schedule \"") + ZRBO::GetName() + "\" (row " +
                   ZRString(korvel::pid::Hex(GetObjId())) + "): its calendar " +
                   ZRString(korvel::pid::Hex(stored)) +
                   " cannot be loaded; the schedule is used without a calendar, and the reference is kept.";
    DeliverUserMessage(message);
  }
  return nullptr;
}

void ZRTimeSchedule::SetCalPtr(ZRCalendar* calendar) {
  if (m_calendar.Get() == calendar && (calendar || korvel::pid::IsNull(m_calendar.GetObjId()))) return;
  m_calendar = calendar;
  SetModified(1);
}

void ZRCalendar::DoDataExchange(ZRDataExchange& dx) {
  ZRBO::DoDataExchange(dx);
  ExchangeBOName(*this, dx, "KALENDER", ClassId());
}

ZRBO* ZRTimeSchedule::CopyBo(ZRPrjContext&) {
  auto* copy = new ZRTimeSchedule(*this);
  // This reference is for the caller, who has to give it back.
  copy->IncrRefCounter();
  copy->SetName(GetName());
  copy->m_vertragsKalkulation = m_vertragsKalkulation;
  copy->m_arbeitsKalkulation = m_arbeitsKalkulation;
  // The copy shares the original's calendar at first; TakeCopiedReferences exchanges it if the
  // calendar was copied too.
  copy->m_calendar = GetCalPtr();
  ZRTimeScheduleItem* root = GetRootItem();
  if (!root) return copy;
  // The task tree, level by level from a work list (no recursion).
  std::vector<std::pair<ZRTimeScheduleItem*, ZRTimeScheduleItem*>> work{{root, copy->CreateRootItem(root->GetKey())}};
  while (!work.empty()) {
    auto [from, to] = work.back();
    work.pop_back();
    if (!to) continue;
    to->SetDates(from->GetStartDate(), from->GetEndDate());
    to->SetBez(from->GetBez());
    *to->GetDistributionWD() = *from->GetDistributionWD();
    *to->GetDistributionWHWD() = *from->GetDistributionWHWD();
    *to->GetDistributionWHperShiftWD() = *from->GetDistributionWHperShiftWD();
    // Children are added in index order, so they keep their order in the copy although the work
    // list is taken from its end. AddChild numbers them anew from 0, which closes gaps in the
    // stored places.
    for (int i = 0; i < from->GetNumChilds(); ++i)
      if (ZRTimeScheduleItem* child = from->GetChildAt(i)) work.emplace_back(child, to->AddChild(child->GetKey()));
  }
  return copy;
}

void ZRTimeSchedule::TakeCopiedReferences(const ZRCopyPool& pool) {
  // If the pool holds no copy of the calendar, the cast gives null and the reference to the
  // original stays.
  if (auto* calendar = dynamic_cast<ZRCalendar*>(pool.FindCopy(GetCalPtr()))) m_calendar = calendar;
}

void ZRTimeSchedule::EnsureTasks() const {
  if (m_tasksLoaded) return;
  m_tasksLoaded = true;  // also while loading: a task asking for its schedule finds it
  std::vector<ZRTimeScheduleItem*> tasks;
  try {
    m_items.Description();
    m_items.GetAll(tasks);
  } catch (...) {
    m_tasksLoaded = false;  // an unreadable row: the next request reads again
    throw;
  }
  std::unordered_map<korvel::pid::Key, ZRTimeScheduleItem*, korvel::pid::Hash> byId;
  byId.reserve(tasks.size());
  for (ZRTimeScheduleItem* task : tasks) {
    // Links are rebuilt from the stored ids alone, so what a task carried before must go first;
    // otherwise children could appear twice.
    task->m_parent = nullptr;
    task->m_children.clear();
    Link(task);
    if (korvel::pid::IsValid(task->GetObjId())) byId.emplace(korvel::pid::ToKey(task->GetObjId()), task);
  }
  // Children per parent in stored order; the root is the first task without
  // parent. Only what hangs below the root joins the tree, so an orphan or a
  // stored loop of parents stays outside.
  std::unordered_map<const ZRTimeScheduleItem*, std::vector<ZRTimeScheduleItem*>> children;
  for (ZRTimeScheduleItem* task : tasks) {
    // A deleted task joins neither the tree nor its parent's list. It stays in byId, so its
    // children are filed under it, and as the walk from the root never reaches it, they stay
    // outside too.
    if (task->IsDeleted()) continue;
    if (!korvel::pid::IsValid(task->m_parentId)) {
      // The lowest place wins among tasks without a parent, and the first one read wins a tie:
      // places 3, 1, 1 make the second task the root. The others stay linked but outside the tree.
      if (!m_root || task->m_childNum < m_root->m_childNum) m_root = task;
      continue;
    }
    auto found = byId.find(korvel::pid::ToKey(task->m_parentId));
    // A task whose parent id is unknown, or which names itself as parent, is not filed and so
    // remains outside the tree.
    if (found != byId.end() && found->second != task) children[found->second].push_back(task);
  }
  for (auto& [parent, list] : children)
    std::stable_sort(list.begin(), list.end(), [](const ZRTimeScheduleItem* a, const ZRTimeScheduleItem* b) {
      return a->m_childNum < b->m_childNum;
    });
  std::vector<ZRTimeScheduleItem*> pending;
  if (m_root) pending.push_back(m_root);
  while (!pending.empty()) {
    ZRTimeScheduleItem* parent = pending.back();
    pending.pop_back();
    auto it = children.find(parent);
    if (it == children.end()) continue;
    for (ZRTimeScheduleItem* child : it->second) {
      child->m_parent = parent;
      parent->m_children.push_back(child);
      pending.push_back(child);
    }
    // Its children are placed, so the list is dropped and no parent can be expanded a second time.
    children.erase(it);
  }
}

void ZRTimeSchedule::Adopt(ZRTimeScheduleItem* task) {
  // The stored tasks have to be read before the new one joins the set; in the other order the
  // reading could return the new task as well and link it twice.
  EnsureTasks();
  m_items.Add(task);
  Link(task);
}

ZRTimeScheduleItem* ZRTimeSchedule::GetRootItem() const {
  EnsureTasks();
  return m_root;
}

ZRTimeScheduleItem* ZRTimeSchedule::CreateRootItem(const ZRString& key) {
  EnsureTasks();
  // A schedule has one root. If there is one already, stored or made earlier, it is returned and
  // the key is not used.
  if (!m_root) {
    auto* root = new ZRTimeScheduleItem(this, key);
    Adopt(root);
    m_root = root;
  }
  return m_root;
}

bool ZRTimeSchedule::HasItem(const void* object) const {
  if (!object) return false;
  const ZRTimeScheduleItem* root = GetRootItem();
  if (!root) return false;
  std::vector<const ZRTimeScheduleItem*> pending{root};
  while (!pending.empty()) {
    const ZRTimeScheduleItem* item = pending.back();
    pending.pop_back();
    // Only addresses are compared and the object is never dereferenced, so a pointer of any type
    // may be passed. Tasks outside the tree answer false.
    if (static_cast<const void*>(item) == object) return true;
    for (const ZRTimeScheduleItem* child : item->m_children) pending.push_back(child);
  }
  return false;
}

ZRKostenart* ZRKostenstruktur::GetHauptkostenartenAt(int index) const {
  if (index < 0) return nullptr;
  for (ZRKostenart* k : Kostenarten()) {
    // The index counts main types only, because && decrements it just for those. With A, A1, B,
    // index 1 passes A, skips A1 without counting and returns B.
    if (k && !k->GetParentKostenart() && index-- == 0) return k;
  }
  return nullptr;
}

int ZRKostenstruktur::GetNumHauptkostenarten() const {
  int count = 0;
  for (ZRKostenart* k : Kostenarten()) {
    if (k && !k->GetParentKostenart()) ++count;
  }
  return count;
}

int ZRKostenstruktur::GetHauptkostenarten(std::vector<ZRKostenart*>& out) const {
  // The list is emptied first, so the returned count is always its size.
  out.clear();
  for (ZRKostenart* k : Kostenarten()) {
    if (k && !k->GetParentKostenart()) out.push_back(k);
  }
  return static_cast<int>(out.size());
}

void ZRTimeSchedule::GetProcessArray(std::vector<ZRTimeScheduleItem*>& tasks) const {
  ZRTimeScheduleItem* root = GetRootItem();
  if (!root) return;
  std::vector<ZRTimeScheduleItem*> stack;
  // Starts with the root's children, so the root itself is not in the result. Tasks are appended
  // to what the caller's vector already holds. A root with A (holding A1) and B adds A, A1, B.
  for (int i = root->GetNumChilds() - 1; i >= 0; --i) stack.push_back(root->GetChildAt(i));
  while (!stack.empty()) {
    ZRTimeScheduleItem* task = stack.back();
    stack.pop_back();
    if (!task) continue;
    tasks.push_back(task);
    for (int i = task->GetNumChilds() - 1; i >= 0; --i) stack.push_back(task->GetChildAt(i));
  }
}

ZRHierBOItem* ZRStundenstruktur::GetNodeOf(const ZRStundenart* stundenart) {
  if (!stundenart) return nullptr;
  std::vector<ZRHierBOItem*> stack;
  // Walks the tree in pre-order and returns the first node whose record is this hour type,
  // comparing pointers and not keys.
  if (ZRHierBOItem* root = GetItemTree()) stack.push_back(root);
  while (!stack.empty()) {
    ZRHierBOItem* node = stack.back();
    stack.pop_back();
    if (node->GetRecord() == stundenart) return node;
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
  }
  return nullptr;
}

int ZRStundenstruktur::GetLevelOf(const ZRStundenart* stundenart) {
  const ZRHierBOItem* node = GetNodeOf(stundenart);
  // Not being in the tree answers -1. Otherwise the steps up to the root are counted, so the top
  // level is 1 and 0 would be the root itself. GetLevelOf for cost types also starts at 1 but
  // answers 0 for null.
  if (!node) return -1;
  int level = 0;
  for (const ZRHierBOItem* up = node->GetParent(); up; up = up->GetParent()) ++level;
  return level;
}

std::vector<ZRStundenart*> ZRStundenstruktur::GetChildStundenarten(const ZRStundenart* stundenart) {
  std::vector<ZRStundenart*> out;
  // Direct children only; an hour type that is null or not in the tree gives an empty list.
  if (ZRHierBOItem* node = GetNodeOf(stundenart))
    for (int i = 0; i < node->GetNumChilds(); ++i)
      if (auto* h = dynamic_cast<ZRStundenart*>(node->GetChildAt(i)->GetRecord())) out.push_back(h);
  return out;
}

std::vector<ZRStundenart*> ZRStundenstruktur::GetSubtreeStundenarten(const ZRStundenart* stundenart) {
  std::vector<ZRStundenart*> out;
  std::vector<ZRHierBOItem*> stack;
  // Starts at the hour type's own node, so it comes first in the result, followed by everything
  // below it in pre-order.
  if (ZRHierBOItem* node = GetNodeOf(stundenart)) stack.push_back(node);
  while (!stack.empty()) {
    ZRHierBOItem* node = stack.back();
    stack.pop_back();
    if (auto* h = dynamic_cast<ZRStundenart*>(node->GetRecord())) out.push_back(h);
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
  }
  return out;
}

std::vector<ZRStundenart*> ZRStundenstruktur::GetStundenarten() {
  std::vector<ZRStundenart*> out;
  std::vector<ZRHierBOItem*> stack;
  if (ZRHierBOItem* root = GetItemTree()) stack.push_back(root);
  while (!stack.empty()) {
    ZRHierBOItem* node = stack.back();
    stack.pop_back();
    // The cast drops nodes that stand for no hour type, such as the root, so the list holds no
    // null.
    if (auto* h = dynamic_cast<ZRStundenart*>(node->GetRecord())) out.push_back(h);
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
  }
  return out;
}

ZRKostenart* ZRKostenstruktur::NewKostenart() {
  auto* kostenart = new ZRKostenart;
  // The new cost type gets this structure's database index but is not listed yet and has no
  // reference taken here; AddKostenart does both.
  kostenart->SetDbIdx(GetDbIdx());
  return kostenart;
}
