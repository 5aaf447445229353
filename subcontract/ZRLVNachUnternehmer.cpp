/*
 * Keeps a subcontractor LV's award data: a tree of award units, the bidder and cost-type trees
 * hung on each unit, and the approach trees hung on the items. The database exchange fills flat
 * aggregates, which LoadVergabeTrees links into these trees, units first because bidders and
 * cost-type links look up their unit. Rows without a place go to the m_unplaced lists. BeforeSave
 * gathers trees and lists again and refills the aggregates from them, so a row found in neither
 * drops out. ClearAggre takes the trees apart and clears m_vergabeTreesLoaded, after which the
 * next load builds them anew. The remaining methods search, sort or change these trees while the
 * LV is open.
 */
#include "subcontract/ZRLVNachUnternehmer.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "award/ZRVergabeKAS.h"
#include "calc/ZRLVCalculations.h"
#include "fields/ZRLVInterface.h"
#include "fields/ZRLVNUInterface.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRDocFactory.h"
#include "positions/ZRLVPosItem.h"
#include "subcontract/ZRLVNUGroup.h"
#include "lv/ZRScopeExit.h"
#include "order/ZRLVNuNachtragInterface.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRBO.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbException.h"
#include "platform/Host.h"
#include "platform/ZRMessages.h"
#include "platform/ZRNumberCodec.h"
#include "reports/ZRNuDokumenteModelPort.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "support/ZRFastCast.h"
#include "support/ZRTreeIterator.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVNachUnternehmer, ZRLV, 2415)

namespace {
constexpr const char* kNuTable = "LVBO";
// Bits of the NU flags.
constexpr int kFlagAuftragsPhase = 1;
// Marks a converted LV. Initialize sets it for a new one, and InitBO starts the conversion of a
// stored one that lacks it.
constexpr int kFlagVersion5 = 2;

using NuAction = ZRAction<ZRLVNachUnternehmer>;

// The category exists from the library's start, like the class registration.
const ZRBOCategory& g_categoryNachUnternehmer = ZRLVNachUnternehmer::Category();
}  // namespace

ZRBOCategory& ZRLVNachUnternehmer::Category() {
  // Being local to the function, the category is built at the first call, so it exists for
  // whichever static initialiser asks first.
  static ZRBOCategory category(ZRLVNachUnternehmer::GetThisClass(), 2416, 2417, static_cast<unsigned>(-1), 0, 4104,
                               nullptr, nullptr);
  return category;
}

// ---- construction ------------------------------------------------------------------------------

ZRLVNachUnternehmer::ZRLVNachUnternehmer() {
  m_vergabeAnsatzAggr.SetOwner(this);
  m_vergabeKASAggr.SetOwner(this);
  m_vergabeBieterAggr.SetOwner(this);
  m_bieterAdressenAggr.SetOwner(this);
  m_vergabeTree.SetParent(this);
  m_nachtragAggr.SetOwner(this);
  m_nuFlags.SetEmpty();
  SetLVCalculations(&SharedNULVCalculations());
  // Inside a constructor the call can reach only this class's version; the qualified name makes
  // that plain.
  ZRLVNachUnternehmer::Initialize();
}

// Copies nothing: the result is a fresh LV with its owners set and default flags. Settings pass
// from one LV to another only through the assignment operator.
ZRLVNachUnternehmer::ZRLVNachUnternehmer(const ZRLVNachUnternehmer&) : ZRLVNachUnternehmer() {}

ZRLVNachUnternehmer& ZRLVNachUnternehmer::operator=(const ZRLVNachUnternehmer& other) {
  if (this == &other) return *this;
  ZRLV::operator=(other);
  // Settings only: the award data, the supplements' filter and interface,
  // the link map and the shared-position lists stay the target's own.
  m_nuFlags = other.m_nuFlags;
  m_initTableId = other.m_initTableId;
  m_actWaehrung = other.m_actWaehrung;
  m_sourceLvArr = other.m_sourceLvArr;
  m_usedAnspruchsarten = other.m_usedAnspruchsarten;
  m_destLV = other.m_destLV;
  return *this;
}

ZRLVNachUnternehmer::~ZRLVNachUnternehmer() {
  // The setting is shared by the category: an LV closed with what it read
  // (or with the defaults) leaves what another LV stored alone.
  if (m_ausreisserOption.IsChanged()) m_ausreisserOption.Save();
  m_nachtragInterface.reset();
  // The pool's actions hold a pointer to this LV. They go before its data is taken down, or a
  // later event would call a destroyed object.
  theActionPool.RemoveAllActionsOf(this);
  ZRLVNachUnternehmer::ClearAggre();
  ZRLVNachUnternehmer::DeleteRefMap();
  ReleaseSharedPositions();
  m_nachtragDataFilter.reset();
  ReleaseImplWrapInstance();
}

// The LV owns the lists in this cache. CheckVergabeProVEandPos hands out the bare pointers, so
// they must not be used after this call nor deleted by a caller.
void ZRLVNachUnternehmer::ReleaseSharedPositions() {
  for (int i = 0; i < m_aeSharedPositions.GetCount(); ++i) delete m_aeSharedPositions.GetValueAt(i);
  m_aeSharedPositions.RemoveAll();
}

void ZRLVNachUnternehmer::Initialize() {
  m_verknuepfungenGeladen = 0;
  m_vergabeTreesLoaded = 0;
  // New LVs start in the inquiry phase, converted.
  m_nuFlags = ZRNumber(kFlagVersion5);
  m_initTableId = 0;
  m_actWaehrung = nullptr;
  m_destLV = nullptr;
  m_ausreisserOption.SetLV(this);
  SetMengenTyp(0);
  m_kostenTyp = 3;
  // Initialize may run more than once on the same LV. Removing the earlier action first keeps a
  // single registration, so one event calls NewAeOrder once.
  theActionPool.RemoveAllActionsOf(this, ACTION_NEW_AE_ORDER);
  theActionPool.AddAction(new NuAction(this, &ZRLVNachUnternehmer::NewAeOrder), nullptr, ACTION_NEW_AE_ORDER);
}

bool ZRLVNachUnternehmer::IsInAusreisserFilter(ZRLVLeistungsItem* position) {
  return m_ausreisserOption.IsInFilter(position);
}

// ---- the row ----------------------------------------------------------------------------------

void ZRLVNachUnternehmer::DoDataExchange(ZRDataExchange& dx) {
  ZRLV::DoDataExchange(dx);
  const unsigned short cid = ClassId();
  // A damaged cell reads as empty and is told; the LV still loads.
  korvel::codec::ExchangeKept(dx, kNuTable, "NUFLAG", "m_nuFlags", m_nuFlags, m_nuFlagsKept, cid);
  m_vergabeTree.HandleKeytabFor(dx, "ZRVergabeEinheit", "m_foreignKey", nullptr, this, "m_vergabeTree", 0, 0, -1);
  m_vergabeAnsatzAggr.HandleKeytabFor(dx, "ZRVergabeAnsatz", "m_foreignKey", nullptr, this, "m_vergabeAnsatzAggr",
                                      20034, 20035, -1);
  m_vergabeKASAggr.HandleKeytabFor(dx, "ZRVergabeKAS", "m_foreignKey", nullptr, this, "m_vergabeKASAggr", 20037,
                                   20036, -1);
  m_vergabeBieterAggr.HandleKeytabFor(dx, "ZRVergabeBieter", "m_foreignKey", nullptr, this, "m_vergabeBieterAggr",
                                      20038, 20039, -1);
  m_bieterAdressenAggr.HandleKeytabFor(dx, "ZRBieterAdresse", "m_foreignKey", nullptr, this, "m_bieterAdressenAggr",
                                       20040, 20041, -1);
  m_nachtragAggr.HandleKeytabFor(dx, "ZRNuNachtragItem", "m_lvPtr", nullptr, this, "m_nachtragAggr", 0, 0, -1);
}

// Reads the stored number as a bit word, dropping decimals: 3.7 reads as 3. An invalid number or
// one beyond the int range reads as 0, which looks like an unconverted LV in the inquiry phase;
// InitBO therefore asks m_nuFlagsKept as well.
int ZRLVNachUnternehmer::GetNuFlags() const {
  if (!m_nuFlags.IsValid()) return 0;
  const double v = std::trunc(m_nuFlags.ToDouble());
  // The range is tested on the double, because converting an out-of-range double to int is
  // undefined.
  if (v < static_cast<double>(std::numeric_limits<int>::min()) ||
      v > static_cast<double>(std::numeric_limits<int>::max()))
    return 0;
  return static_cast<int>(v);
}

// Changes only the bits of the mask. With flags 2, switching mask 1 on stores 3, and switching it
// off again stores 2.
void ZRLVNachUnternehmer::SetNuFlagBits(int mask, bool on) {
  const int flags = GetNuFlags();
  const int next = on ? (flags | mask) : (flags & ~mask);
  // An unchanged word is not written, so the LV is not marked modified for nothing. An invalid one
  // is written even when the bits agree, which replaces it with a proper number.
  if (next == flags && m_nuFlags.IsValid()) return;
  m_nuFlags = ZRNumber(next);
  SetModified(1);
}

void ZRLVNachUnternehmer::AfterLoad() {
  ZRLV::AfterLoad();
  // Initialize chose quantity type 0. An LV stored in the order phase switches to type 1 as soon
  // as its flags are known.
  if (GetNuFlags() & kFlagAuftragsPhase) SetMengenTyp(1);
}

void ZRLVNachUnternehmer::InitBO() {
  ZRLV::InitBO();
  // A damaged flag word does not tell whether the LV was converted: it is
  // left as stored, never converted (and saved) on a guess.
  if (!(GetNuFlags() & kFlagVersion5) && !m_nuFlagsKept) {
    // The name is only ever an argument of the fixed text.
    ZRString text;
    text.FormatResource(256, 19706, GetName());
    theAppPtr->ShowMainWindowText(text);
    // Takes the text down when the block is left, also when reading the tree or saving throws.
    korvel::ScopeExit takeDown([] { theAppPtr->HideMainWindowText(); });
    // Called for its effect, not its result: the item tree must stand before the LV is saved
    // below.
    GetLVItemTree();
    // The conversion is saved only where the LV may be changed; otherwise
    // it stays in memory, marked modified.
    if (IsModifyAllowed(1))
      if (ZRDatabase* db = GetDatabase()) db->Save(this);
  }
  // A deleted LV releases its references to the source LVs and gets no supplement filter.
  // Otherwise the filter is made once and kept through later calls.
  if (GetState() & ZRP_DELETED) {
    for (int i = 0; i < GetAnzRefLVs(); ++i)
      if (auto* source = dynamic_cast<ZRLV*>(GetRefLV(i))) RemoveAllNuRefsToSrcLV(source);
  } else if (!m_nachtragDataFilter) {
    m_nachtragDataFilter = std::make_unique<ZRDataFilter>();
  }
}

// ---- loading and saving the award trees -------------------------------------------------

namespace {

// The members of an aggregate as tree nodes, in the aggregate's order.
template <class T>
std::vector<ZRPersistentNode*> NuNodesOf(ZRDbAggrSet<T>& aggr) {
  std::vector<T*> members;
  aggr.GetAll(members);
  std::vector<ZRPersistentNode*> nodes;
  nodes.reserve(members.size());
  for (T* m : members)
    if (auto* node = dynamic_cast<ZRPersistentNode*>(m)) nodes.push_back(node);
  return nodes;
}

// Every node of the subtree, the start included, in pre-order.
template <class T>
void NuCollectSubtree(ZRPersistentNode* start, std::vector<T*>& out) {
  for (ZRPersTreePreOrderIterator it(start); !it.IsDone(); it.Next())
    if (T* node = dynamic_cast<T*>(it.CurrentNode())) out.push_back(node);
}

// The nodes of the award-unit tree in pre-order, the root included.
std::vector<ZRPersistentNode*> NuUnitNodes(ZRVergabeEinheitTree* tree) {
  std::vector<ZRPersistentNode*> nodes;
  if (ZRPersistentNode* root = tree ? tree->GetRoot() : nullptr) NuCollectSubtree(root, nodes);
  return nodes;
}

// The guard's question of a save that loses bidders.
constexpr const char* kBidderLossQuestion =
    "Dieses ist eine Sicherheitsabfrage aufgrund selten vorkommender und nicht nachvollziehbarer "
    "Bieterdatenverluste.\nIn diesem NU-LV hat sich die Anzahl der den %d AEs zugeordneten Bieter von %d auf %d "
    "um %d Bieter verringert!\nWenn das NICHT plausibel ist, bitte das BO jetzt NICHT speichern, die "
    "AE-Bieterzuordnungen pr\xc3\xbc""fen und die ORVEX-Hotline \xc3\xbc""ber zuletzt get\xc3\xa4tigte Aktionen "
    "informieren!\nSoll das BO jetzt gespeichert werden?";

}  // namespace

// Tells each group which award units its direct positions belong to. It only adds to the
// dictionaries; UpdateAeDicts is the one that empties them first.
void ZRLVNachUnternehmer::RegisterPositionUnitsWithGroups() {
  ZRLVItem* top = IsLVItemTree() ? GetLVItemTree()->GetRootItem() : nullptr;
  // Without an item tree there is nothing to walk, and the flag stays set so that a later
  // LoadVergabeTrees makes up for it.
  m_aeDictsPending = top == nullptr;
  if (!top) return;
  ZRPtrArray<ZRVergabeEinheit*> units;
  for (ZRTreePreOrderIterator it(top); !it.IsDone(); it.Next()) {
    ZRLVItem* item = ZRLVItem::FromNode(it.Current());
    ZRLVItem* parent = item ? item->GetParentItem() : nullptr;
    if (!parent || !item->IsLVNUItemPosition() || !parent->IsLVNUItemGroup()) continue;
    units.RemoveAll();
    item->GetNUVergabeEinheitenProItem(units);
    parent->AddToVergabeEinheitenDict(units);
  }
}

// Runs to the end once per LV object. Without an item tree it returns before the told flag is set,
// so a later call still does the check.
void ZRLVNachUnternehmer::TellUnreachedLinks() {
  if (m_unreachedLinksTold || !IsLVItemTree()) return;
  ZRDatabase* db = GetDatabase();
  // An LV without an id, or a database lacking one of the tables, has nothing to check. That
  // counts as done, so the tables are not asked for again.
  if (!db || korvel::pid::IsNull(GetObjId()) || !db->HasTable("LVNUITEMREF") || !db->HasTable("NUPOSEXT") ||
      !db->HasTable("LVLEIST")) {
    m_unreachedLinksTold = true;
    return;
  }
  std::vector<std::pair<ZRPObjId, ZRString>> rows;
  // The LV's id is bound as a value: no text of the statement comes from it.
  // The extensions the LV's items name are read once (through the items'
  // owner index) and the link rows are held against them: each row of
  // either table is read once, however many links the LV has. A failure
  // (or an interruption) fails the load that asked; the check runs again
  // with the next one.
  try {
    std::unique_ptr<ZRSqlStmt> stmt(db->CreateSqlStmt());
    stmt->SetSqlStmtText(kUnreachedLinksSql, 0);
    stmt->Prepare();
    stmt->BindParam(1, GetObjId());
    stmt->Execute();
    while (stmt->FetchNext()) {
      ZRString named = "no row";
      if (!stmt->IsNull(1)) {
        // A readable id is shown in hex. Anything else appears in quotes as stored, so the user
        // can find the very cell.
        const ZRPObjId id = stmt->GetObjId(1);
        named = korvel::pid::IsValid(id) ? ZRString(korvel::pid::Hex(id)) : "\"" + stmt->GetText(1) + "\"";
      }
      rows.emplace_back(stmt->GetObjId(0), named);
    }
  } catch (const ZRDbException& e) {
    throw ZRDbException("Load", "the links of LV " + GetName() + " (table LVNUITEMREF) could not be checked: " +
                                    e.GetMessage(),
                        e.GetCode());
  }
  m_unreachedLinksTold = true;
  // Caps the number of messages: 23 rows give 20 single messages and one that speaks of 3 further
  // rows.
  constexpr std::size_t kNamed = 20;
  for (std::size_t i = 0; i < rows.size() && i < kNamed; ++i) {
    ZRUserMessage message;
    message.severity = 1;
    message.sender = "LVNUITEMREF";
    message.text = "Row " + ZRString(korvel::pid::Hex(rows[i].first)) + " of table LVNUITEMREF in LV " + GetName() +
                   ": column LVNUPOSREF names " + rows[i].second +
                   ", which is no extension of an item of the LV; the link is kept as stored and left out of the "
                   "LV's links.";
    DeliverUserMessage(message);
  }
  if (rows.size() > kNamed) {
    ZRUserMessage message;
    message.severity = 1;
    message.sender = "LVNUITEMREF";
    message.text = ZRString(std::to_string(rows.size() - kNamed)) + " further rows of table LVNUITEMREF in LV " +
                   GetName() + " name in column LVNUPOSREF no extension of an item of the LV; they are kept as stored.";
    DeliverUserMessage(message);
  }
}

// Answers from the database whether an extension belongs to a stored item, and with which ordinal
// number, while the item tree is not loaded. The rows are read at the first question and kept
// until LoadVergabeTrees or ReInitialize drops them. On false, oz is left untouched.
bool ZRLVNachUnternehmer::FindStoredPosition(const ZRPObjId& ext, ZRString* oz) {
  if (!korvel::pid::IsValid(ext) || IsItemTreeLoaded()) return false;
  if (!m_storedPositions) {
    // Filled apart and moved into the member only when complete. If the statement throws, the
    // member stays null and the next question reads again.
    auto rows = std::make_unique<std::unordered_map<korvel::pid::Key, ZRString, korvel::pid::Hash>>();
    ZRDatabase* db = GetDatabase();
    if (db && !korvel::pid::IsNull(GetObjId()) && db->HasTable("LVLEIST") && db->HasTable("NUPOSEXT")) {
      // The LV's id is bound as a value; its items through their owner
      // index, each extension by its key: every row read once.
      std::unique_ptr<ZRSqlStmt> stmt(db->CreateSqlStmt());
      stmt->SetSqlStmtText(kStoredPositionsSql, 0);
      stmt->Prepare();
      stmt->BindParam(1, GetObjId());
      stmt->Execute();
      while (stmt->FetchNext()) {
        const ZRPObjId id = stmt->GetObjId(0);
        // If an extension id turns up twice, emplace keeps the first row's text. A missing ordinal
        // number is stored as an empty string, so the position still counts as found.
        if (korvel::pid::IsValid(id)) rows->emplace(korvel::pid::ToKey(id), stmt->IsNull(1) ? ZRString() : stmt->GetText(1));
      }
    }
    // An empty map is stored too, so an LV without rows or tables is not asked about again at
    // every call.
    m_storedPositions = std::move(rows);
  }
  auto it = m_storedPositions->find(korvel::pid::ToKey(ext));
  if (it == m_storedPositions->end()) return false;
  if (oz) *oz = it->second;
  return true;
}

void ZRLVNachUnternehmer::OnDelete() {
  ZRLV::OnDelete();
  ZRDatabase* db = GetDatabase();
  if (!db || korvel::pid::IsNull(GetObjId()) || !db->HasTable("LVNUITEMREF")) return;
  // Runs inside the deletion's save, after the items and their links went:
  // what still names the LV is left over. A failure fails the save.
  ZRSqlStmt stmt(db);
  stmt.SetSqlStmtText("DELETE FROM LVNUITEMREF WHERE LVNUREF = ?1", 0);
  stmt.Prepare();
  stmt.BindParam(1, GetObjId());
  stmt.Execute();
}

void ZRLVNachUnternehmer::LoadVergabeTrees() {
  // The items stand (or are being read): they answer for their rows now.
  m_storedPositions.reset();
  // Stands before the loaded test on purpose: when the trees were loaded ahead of the item tree,
  // the check can still run on a later call.
  TellUnreachedLinks();
  if (m_vergabeTreesLoaded) {
    // Loaded before the item tree (which asks again once it stands): the
    // groups had no positions to learn their units from then.
    if (m_aeDictsPending && IsLVItemTree()) RegisterPositionUnitsWithGroups();
    return;
  }
  // The order below matters. Units come first, because cost-type links and bidders are hung on
  // them, and the reference marks need the bidders in place.
  GetVergabeTree();
  LoadVergabeEinheitTree();
  LoadVergabeAnsatzTrees();
  LoadVergabeKASTrees();
  LoadVergabeBieterTrees();
  TellAwardRowsOfNoLv();
  InitFiktivBieterBezug();
  // The award-unit dictionaries of the groups from their positions.
  RegisterPositionUnitsWithGroups();
  ZRPersistentNode* root = m_vergabeTree.GetRoot();
  // Stored units that could not be placed are the LV's units all the same:
  // no default unit is made beside them.
  const bool unitsLeftOut =
      m_vergabeTree.GetNumElements() > static_cast<long>(NuUnitNodes(&m_vergabeTree).size());
  // The set counts every unit, the walk only those reachable from the root. With 5 in the set and
  // 4 reachable, one was left out, and an empty-looking root gets no default unit.
  if (root && !root->HasChilds() && !unitsLeftOut) CreateDefaultAE();
  // Set only after all the trees were built. If a step above throws, the flag stays 0 and the next
  // call tries the load again.
  m_vergabeTreesLoaded = 1;
  InitNachtrag(true);
  // Supplements whose award unit or linked supplement is missing stay listed;
  // the user hears which.
  for (ZRNuNachtragItem* supplement : m_nachtraege) supplement->ReportUnresolvedRefs("LV " + GetName());
}

// Looks for approaches and bidders whose own LV reference names no LV, although their unit,
// bidder, item or parent row belongs to this one. They are only reported; nothing is changed in
// the database.
void ZRLVNachUnternehmer::TellAwardRowsOfNoLv() {
  ZRDatabase* db = GetDatabase();
  if (!db || korvel::pid::IsNull(GetObjId()) || !db->HasTable("LVBO") || !db->HasTable("VERGEINHEIT") ||
      !db->HasTable("VERGBIETER"))
    return;
  // One pass over each table: the rows of this LV's units, bidders, items and
  // approaches are listed once (by their indexed owner columns), each row's
  // BOREF is looked up by the LV table's key. The LV's id is bound as a value.
  const std::string noLv = " IS NULL OR NOT EXISTS (SELECT 1 FROM LVBO l WHERE l.OBJID = ";
  // The fragment ends in the middle of a comparison, and each use completes it. For bidders it
  // reads: b.BOREF IS NULL OR NOT EXISTS (SELECT 1 FROM LVBO l WHERE l.OBJID = b.BOREF).
  std::string sql;
  if (db->HasTable("VERGANSATZ") && db->HasTable("LVLEIST"))
    sql += "SELECT 0, a.OBJID, a.BOREF FROM VERGANSATZ a WHERE (a.BOREF" + noLv +
           "a.BOREF)) AND (a.LVITEMREF IN (SELECT OBJID FROM LVLEIST WHERE LVREF = ?1) OR a.VERGEINHREF IN "
           "(SELECT OBJID FROM VERGEINHEIT WHERE BOREF = ?1) OR a.VERGBIETERREF IN (SELECT OBJID FROM VERGBIETER "
           "WHERE BOREF = ?1) OR a.PARENTREF IN (SELECT OBJID FROM VERGANSATZ WHERE BOREF = ?1)) UNION ALL ";
  // The leading 0 or 1 tells which table a row came from and is turned back into the table name
  // below. Sorting by it puts approaches before bidders, so they use up the named messages first.
  sql += "SELECT 1, b.OBJID, b.BOREF FROM VERGBIETER b WHERE (b.BOREF" + noLv +
         "b.BOREF)) AND (b.VERGEINHREF IN (SELECT OBJID FROM VERGEINHEIT WHERE BOREF = ?1) OR b.PARENTREF IN "
         "(SELECT OBJID FROM VERGBIETER WHERE BOREF = ?1)) ORDER BY 1, 2";
  struct Row {
    const char* table;
    ZRPObjId id;
    ZRString named;
  };
  std::vector<Row> rows;
  // A failing look-up fails the load: the award data would be shown without
  // rows that belong to it.
  std::unique_ptr<ZRSqlStmt> stmt(db->CreateSqlStmt());
  stmt->SetSqlStmtText(ZRString(sql), 0);
  stmt->Prepare();
  stmt->BindParam(1, GetObjId());
  stmt->Execute();
  while (stmt->FetchNext()) {
    // Remains as it is when BOREF is NULL. Otherwise it becomes the id in hex, or the stored text
    // in quotes if that is no valid id.
    ZRString named = "no row";
    if (!stmt->IsNull(2)) {
      const ZRPObjId id = stmt->GetObjId(2);
      named = korvel::pid::IsValid(id) ? ZRString(korvel::pid::Hex(id)) : "\"" + stmt->GetText(2) + "\"";
    }
    rows.push_back({stmt->GetInt64(0) == 0 ? "VERGANSATZ" : "VERGBIETER", stmt->GetObjId(1), named});
  }
  constexpr std::size_t kNamed = 20;
  for (std::size_t i = 0; i < rows.size() && i < kNamed; ++i) {
    ZRUserMessage message;
    message.severity = 1;
    message.sender = rows[i].table;
    message.text = "Row " + ZRString(korvel::pid::Hex(rows[i].id)) + " of table " + rows[i].table + " in LV " +
                   GetName() + ": column BOREF names " + rows[i].named +
                   ", which is no LV; the row is kept as stored and left out of the award data.";
    DeliverUserMessage(message);
  }
  if (rows.size() > kNamed) {
    ZRUserMessage message;
    message.severity = 1;
    message.sender = "VERGANSATZ";
    message.text = ZRString(std::to_string(rows.size() - kNamed)) + " further rows of tables VERGANSATZ and VERGBIETER "
                   "of LV " + GetName() + " name in column BOREF no LV; they are kept as stored.";
    DeliverUserMessage(message);
  }
}

// Links the flat units into one tree, but only while no root is set. A second call therefore
// leaves an existing tree as it stands.
void ZRLVNachUnternehmer::LoadVergabeEinheitTree() {
  if (!m_vergabeTree.GetRoot()) {
    // The stored root is the first node without parent that is a root; the
    // other nodes hang below it by their parent ids.
    std::vector<ZRPersistentNode*> tops = ZRPersistentNode::LinkLoaded(NuNodesOf(m_vergabeTree));
    for (ZRPersistentNode* top : tops)
      if (top->IsRootItem() && dynamic_cast<ZRVergabeEinheit*>(top)) {
        m_vergabeTree.SetRoot(top);
        break;
      }
    // A unit that hangs nowhere stays a row of its own (the tree's set keeps
    // it); the user hears of it. Its bidders and links stay with it.
    std::vector<ZRPersistentNode*> none;
    for (ZRPersistentNode* top : tops)
      if (top != m_vergabeTree.GetRoot() && !top->IsRootItem())
        KeepUnplaced(none, top, "VERGEINHEIT", "PARENTREF", top->GetParentId());
  }
  // A new LV gets its root here.
  m_vergabeTree.GetOrCreateRoot();
}

// Puts a row and everything below it on a kept list and sends one message for the whole subtree.
// The list matters for saving: the aggregates are refilled from the trees and these lists, so a
// row that is merely left out of its tree would be lost.
void ZRLVNachUnternehmer::KeepUnplaced(std::vector<ZRPersistentNode*>& kept, ZRPersistentNode* top,
                                       const char* table, const char* column, const ZRPObjId& ref) {
  std::vector<ZRPersistentNode*> subtree;
  NuCollectSubtree(top, subtree);
  kept.insert(kept.end(), subtree.begin(), subtree.end());
  ZRUserMessage message;
  message.severity = 1;
  message.sender = table;
  // The subtree contains the top row itself, hence the minus one: four collected nodes are told as
  // the row and 3 rows below it.
  const ZRString below = subtree.size() > 1
                             ? ZRString(" and the " + std::to_string(subtree.size() - 1) + " rows below it are")
                             : ZRString(" is");
  message.text = "Row " + ZRString(korvel::pid::Hex(top->GetObjId())) + " of table " + table + " in LV " +
                 GetName() + ": column " + column + " names " +
                 (korvel::pid::IsValid(ref) ? ZRString(korvel::pid::Hex(ref)) : ZRString("no row")) +
                 ", where the row cannot be placed; the row" + below +
                 " kept as stored and left out of the award data.";
  DeliverUserMessage(message);
}

namespace {

// Whether the unit stands in the LV's award-unit tree.
bool NuUnitPlaced(ZRVergabeEinheitTree& tree, ZRVergabeEinheit* unit) {
  // Climbs from the unit to its topmost parent and succeeds when it meets the tree's root. A null
  // unit gives false.
  for (ZRPersistentNode* node = unit; node; node = node->HasParent() ? node->GetParent() : nullptr)
    if (node == tree.GetRoot()) return true;
  return false;
}

}  // namespace

// Hangs each approach root on the item it names and then sorts out single approaches whose unit or
// bidder cannot be found. Unusable rows are reported and kept, and the loop goes on, so one bad
// row does not stop the load.
int ZRLVNachUnternehmer::LoadVergabeAnsatzTrees() {
  for (ZRPersistentNode* top : ZRPersistentNode::LinkLoaded(NuNodesOf(m_vergabeAnsatzAggr))) {
    auto* approachRoot = dynamic_cast<ZRVergabeAnsatzRoot*>(top);
    // A root whose row names a parent is no root the LV can trust.
    if (!approachRoot || korvel::pid::IsValid(top->GetParentId())) {
      KeepUnplaced(m_unplacedAnsatz, top, "VERGANSATZ", "PARENTREF", top->GetParentId());
      continue;
    }
    // The id as stored: a failed load of the item forgets it.
    const ZRPObjId itemId = approachRoot->GetLvLeistungsItemId();
    auto* item = dynamic_cast<ZRLVNuLeistungsItem*>(approachRoot->GetLvLeistungsItemRef());
    // The first root claims the item, and a second one naming the same item is set aside. A root
    // that already hangs on its item is accepted as placed.
    if (item && !item->NuGetVergabeAnsatz()) item->NuSetVergabeAnsatz(approachRoot);
    else if (!item || item->NuGetVergabeAnsatz() != approachRoot) {
      KeepUnplaced(m_unplacedAnsatz, top, "VERGANSATZ", "LVITEMREF", itemId);
      continue;
    }
    // An approach whose unit or bidder names no row prices nobody: it is
    // kept as stored (with the approaches below it) beside the tree.
    std::vector<ZRVergabeAnsatz*> nodes;
    // The nodes are copied to a list before any is detached, since detaching during a walk of the
    // tree would change it under the iterator.
    NuCollectSubtree(top, nodes);
    for (ZRVergabeAnsatz* approach : nodes) {
      if (approach == top || !approach->GetParent()) continue;
      // Below an approach kept aside already: it went with it.
      bool placed = false;
      // Climbs until it meets the top. If approach B was detached just before, its child C reaches
      // B and then no parent, so C is passed over and not reported a second time.
      for (ZRPersistentNode* up = approach->GetParent(); up && !placed; up = up->GetParent()) placed = up == top;
      if (!placed) continue;
      ZRPObjId named{};
      const char* column = approach->UnresolvedRef(named);
      if (!column) continue;
      // Detached before it is kept, so the tree walk of BeforeSave does not collect it a second
      // time beside the kept list.
      approach->DetachFromParent();
      KeepUnplaced(m_unplacedAnsatz, approach, "VERGANSATZ", column, named);
    }
  }
  return 1;
}

int ZRLVNachUnternehmer::LoadVergabeKASTrees() {
  for (ZRPersistentNode* top : ZRPersistentNode::LinkLoaded(NuNodesOf(m_vergabeKASAggr))) {
    auto* kasRoot = dynamic_cast<ZRVergabeKASRoot*>(top);
    if (!kasRoot || korvel::pid::IsValid(top->GetParentId())) {
      KeepUnplaced(m_unplacedKAS, top, "VERGKAS", "PARENTREF", top->GetParentId());
      continue;
    }
    const ZRPObjId unitId = kasRoot->GetVergabeEinheitId();
    ZRVergabeEinheit* unit = kasRoot->GetVergabeEinheit();
    // The first root takes the unit; a further one for the same unit fails the next test and is
    // kept aside. The same holds for bidders below.
    if (unit && !unit->GetVergabeKAS()) unit->SetVergabeKAS(kasRoot);
    if (!unit || unit->GetVergabeKAS() != kasRoot) {
      KeepUnplaced(m_unplacedKAS, top, "VERGKAS", "VERGEINHREF", unitId);
    } else if (!NuUnitPlaced(m_vergabeTree, unit)) {
      // The links of a unit that hangs nowhere stay with it (told with it).
      NuCollectSubtree(top, m_unplacedKAS);
    }
  }
  return 1;
}

int ZRLVNachUnternehmer::LoadVergabeBieterTrees() {
  for (ZRPersistentNode* top : ZRPersistentNode::LinkLoaded(NuNodesOf(m_vergabeBieterAggr))) {
    auto* bidderRoot = dynamic_cast<ZRVergabeBieterRoot*>(top);
    if (!bidderRoot || korvel::pid::IsValid(top->GetParentId())) {
      KeepUnplaced(m_unplacedBieter, top, "VERGBIETER", "PARENTREF", top->GetParentId());
      continue;
    }
    // Read before the unit is fetched, so that the message can name the stored id even when no
    // unit comes back.
    const ZRPObjId unitId = bidderRoot->GetVergabeEinheitId();
    ZRVergabeEinheit* unit = bidderRoot->GetVergabeEinheit();
    if (unit && !unit->GetVergabeBieter()) unit->SetVergabeBieter(bidderRoot);
    if (!unit || unit->GetVergabeBieter() != bidderRoot) {
      KeepUnplaced(m_unplacedBieter, top, "VERGBIETER", "VERGEINHREF", unitId);
    } else if (!NuUnitPlaced(m_vergabeTree, unit)) {
      // The bidders stay on their unit but are listed as unplaced too. The save walks only units
      // below the root and would otherwise drop these rows from the aggregate.
      NuCollectSubtree(top, m_unplacedBieter);
    }
  }
  // A bidder whose address reference names no row keeps it as stored.
  for (ZRPersistentNode* node : NuNodesOf(m_vergabeBieterAggr))
    if (auto* bidder = dynamic_cast<ZRVergabeBieter*>(node); bidder && !bidder->IsRootItem())
      bidder->ReportUnresolvedRefs("LV " + GetName());
  // Comes last, when the bidders hang on their units. With a damaged flag word it is skipped for
  // the reason given in InitBO.
  if (!m_nuFlagsKept) CheckVersion5(false, false);
  return 1;
}

bool ZRLVNachUnternehmer::NamesDeleted(ZRVergabeAnsatz* approach) {
  ZRVergabeEinheit* unit = approach->GetVergabeEinheit();
  ZRVergabeBieter* bidder = approach->GetVergabeBieter();
  return (unit && unit->IsDeleted()) || (bidder && bidder->IsDeleted());
}

// Removes deleted rows from a kept list together with everything below them, marked deleted or
// not. The nodes are gathered first and erased in one go, because erasing inside the loop would
// invalidate it.
void ZRLVNachUnternehmer::DropDeletedKept(std::vector<ZRPersistentNode*>& kept) {
  std::unordered_set<ZRPersistentNode*> gone;
  for (ZRPersistentNode* node : kept) {
    if (!node->IsDeleted() || gone.count(node)) continue;
    std::vector<ZRPersistentNode*> subtree;
    NuCollectSubtree(node, subtree);
    gone.insert(subtree.begin(), subtree.end());
  }
  if (gone.empty()) return;
  std::erase_if(kept, [&gone](ZRPersistentNode* node) { return gone.count(node) != 0; });
}

// Works in two passes: first it lists which units and bidders are gone, then it removes their
// approaches. Returns true only when nothing is left and the root itself was cleared; the caller
// must not use the root after that.
bool ZRLVNachUnternehmer::DropApproachesOfDeleted(ZRLVItem* item, ZRVergabeAnsatzRoot* root) {
  std::vector<std::pair<ZRVergabeEinheit*, ZRVergabeBieter*>> gone;
  for (long i = 0; i < root->GetNumChilds(); ++i) {
    auto* unitNode = dynamic_cast<ZRVergabeAnsatz*>(root->GetChildAt(static_cast<int>(i)));
    if (!unitNode) continue;
    ZRVergabeEinheit* unit = unitNode->GetVergabeEinheit();
    if (unit && unit->IsDeleted()) {
      // A pair without a bidder stands for the whole unit, so there is no need to look at the
      // unit's bidders one by one.
      gone.emplace_back(unit, nullptr);
      continue;
    }
    for (long j = 0; j < unitNode->GetNumChilds(); ++j)
      if (auto* approach = dynamic_cast<ZRVergabeAnsatz*>(unitNode->GetChildAt(static_cast<int>(j))))
        if (ZRVergabeBieter* bidder = approach->GetVergabeBieter(); bidder && bidder->IsDeleted())
          gone.emplace_back(unitNode->GetVergabeEinheit(), bidder);
  }
  if (gone.empty()) return false;
  auto* nuItem = dynamic_cast<ZRLVNuLeistungsItem*>(item);
  // Counts down, so that clearing a child does not shift the ones still to be visited.
  for (long i = root->GetNumChilds() - 1; i >= 0; --i) {
    auto* unitNode = dynamic_cast<ZRVergabeAnsatz*>(root->GetChildAt(static_cast<int>(i)));
    if (!unitNode) continue;
    ZRVergabeEinheit* unit = unitNode->GetVergabeEinheit();
    for (const auto& [u, b] : gone) {
      if (u != unit) continue;
      if (!b) {
        unitNode->Clear(1);
        if (nuItem) nuItem->RemoveFromVergabeAnsatzSHAt(unit);
        // The unit's node has been cleared and must not be touched again for further pairs.
        break;
      }
      for (long j = unitNode->GetNumChilds() - 1; j >= 0; --j) {
        auto* approach = dynamic_cast<ZRVergabeAnsatz*>(unitNode->GetChildAt(static_cast<int>(j)));
        if (approach && approach->GetVergabeBieter() == b) approach->Clear(1);
      }
      if (nuItem) nuItem->RemoveFromVergabeAnsatzSH(ZRVergabeAnsatzKey(unit, b));
    }
  }
  item->ClearAllCalculations();
  // False also covers the case that some approaches were removed but others remain; BeforeSave
  // then goes on to number and collect them.
  if (root->HasChilds()) return false;
  root->Clear(1);
  item->SetVergabeAnsatz(nullptr);
  return true;
}

void ZRLVNachUnternehmer::KeepSupplementsOfDeletedUnits() {
  for (ZRNuNachtragItem* supplement : m_nachtraege) {
    ZRVergabeEinheit* unit = supplement ? supplement->GetAePtr() : nullptr;
    if (!unit || !unit->IsDeleted()) continue;
    // The supplement's positions and sums are the user's: the supplement
    // stays, belonging to no award unit, and the user hears of it once.
    const ZRString unitName = unit->GetKurzBez();
    // Emptying the pointer is also what limits the message to one: at the next save this
    // supplement has no unit and is skipped.
    supplement->SetAePtr(nullptr);
    ZRUserMessage message;
    message.severity = 1;
    message.sender = "LVNACHTRAG";
    message.text = "Supplement " + supplement->GetLfdNr() + " of LV " + GetName() + " belonged to the deleted award unit " +
                   unitName + "; it is kept without an award unit (column LVNACHTRAG.AEREF of row " +
                   ZRString(korvel::pid::Hex(supplement->GetObjId())) + " is emptied).";
    DeliverUserMessage(message);
  }
}

// Brings the aggregates in line with the trees before they are written. Bidders and cost-type
// links are handled first, then supplements and unit numbering, and the approaches last, as these
// need the item tree.
void ZRLVNachUnternehmer::BeforeSave() {
  if (GetState() & ZRP_NOPREPARE) return;
  if (IsDeleted()) {
    // A deleted LV only lets go of its sources.
    for (int i = 0; i < GetAnzRefLVs(); ++i)
      if (auto* source = dynamic_cast<ZRLV*>(GetRefLV(i))) RemoveAllNuRefsToSrcLV(source);
    return;
  }
  // Trees that were not built would give empty lists, and refilling the aggregates from them would
  // drop the stored rows.
  if (!m_vergabeTreesLoaded) return;
  ZRLV::BeforeSave();
  // Must run before the walk over the items: it removes the approaches of bidders taken off their
  // unit, which would otherwise still be collected below.
  PrepareVergabeKASAndBieterForSave();
  KeepSupplementsOfDeletedUnits();
  if (ZRPersistentNode* unitRoot = m_vergabeTree.GetRoot()) unitRoot->SetChildNumForAllChilds();

  // The approaches hang on the items, so without an item tree their aggregate is left exactly as
  // it was read.
  if (!IsLVItemTree()) return;
  // Giving out ids and child numbers below should not decide whether the LV counts as modified.
  // The state is taken after the preparation above, which sets the mark itself, and is put back on
  // leaving.
  const bool wasModified = IsModified();
  korvel::ScopeExit restore([this, wasModified] { SetStateBits(ZRP_MODIFIED, wasModified); });
  std::vector<ZRVergabeAnsatz*> nodes;
  nodes.reserve(static_cast<std::size_t>(m_vergabeAnsatzAggr.GetCount()));
  if (ZRLVItem* root = GetLVItemTree()->GetRootItem()) {
    ZRDatabase* db = GetDatabase();
    for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
      ZRLVItem* item = ZRLVItem::FromNode(it.Current());
      auto* nuItem = dynamic_cast<ZRLVNuLeistungsItem*>(item);
      ZRVergabeAnsatzRoot* approachRoot = nuItem ? nuItem->NuGetVergabeAnsatz() : nullptr;
      if (!approachRoot) continue;
      // Approaches of a deleted unit or bidder go with it.
      if (DropApproachesOfDeleted(item, approachRoot)) continue;
      // The root names its item by id: the item gets one first.
      if (db && korvel::pid::IsNull(item->GetObjId())) db->GetNewObjectId(item);
      approachRoot->SetLvLeistungsItemRef(dynamic_cast<ZRLVLeistungsItem*>(item));
      for (ZRPersTreePreOrderIterator nodeIt(approachRoot); !nodeIt.IsDone(); nodeIt.Next()) {
        ZRPersistentNode* node = nodeIt.CurrentNode();
        // Child numbers are renewed for every node, so the order of the children in memory is what
        // gets stored.
        node->SetChildNumForAllChilds();
        if (auto* approach = dynamic_cast<ZRVergabeAnsatz*>(node)) nodes.push_back(approach);
      }
    }
  }
  // Approaches that left every tree leave the aggregate; rows the load could
  // not place stay as they are, unless they name a unit or bidder the user
  // deleted.
  for (ZRPersistentNode* kept : m_unplacedAnsatz)
    if (auto* approach = dynamic_cast<ZRVergabeAnsatz*>(kept); approach && NamesDeleted(approach))
      approach->SetDeleted(1);
  // The loop above marks kept approaches that name a deleted unit or bidder. This call then takes
  // them out with the rows below them, and only the rest goes back into the aggregate.
  DropDeletedKept(m_unplacedAnsatz);
  for (ZRPersistentNode* kept : m_unplacedAnsatz)
    if (auto* approach = dynamic_cast<ZRVergabeAnsatz*>(kept)) nodes.push_back(approach);
  m_vergabeAnsatzAggr.ReplaceAll(nodes);
}

// Collects cost-type links and bidders from the units below the root, adds the kept rows and
// refills both aggregates. It can throw when the user declines to save.
void ZRLVNachUnternehmer::PrepareVergabeKASAndBieterForSave() {
  std::vector<ZRPrjItem*> links;
  std::vector<ZRVergabeBieter*> bidders;
  ZRDatabase* db = GetDatabase();
  for (ZRPersistentNode* node : NuUnitNodes(&m_vergabeTree)) {
    auto* unit = dynamic_cast<ZRVergabeEinheit*>(node);
    if (!unit) continue;
    if (ZRPersistentNode* kasRoot = unit->GetVergabeKAS()) {
      // The link root refers to its unit, so a new unit gets its id before that reference is set.
      if (db && korvel::pid::IsNull(unit->GetObjId())) db->GetNewObjectId(unit);
      kasRoot->SetChildNumForAllChilds();
      if (auto* linkRoot = dynamic_cast<ZRVergabeKASRoot*>(kasRoot)) linkRoot->SetVergabeEinheit(unit);
      for (ZRPersTreePreOrderIterator it(kasRoot); !it.IsDone(); it.Next()) {
        it.CurrentNode()->SetChildNumForAllChilds();
        links.push_back(it.CurrentNode());
      }
    }
    if (ZRVergabeBieter* bidderRoot = unit->GetVergabeBieter()) {
      if (auto* root = dynamic_cast<ZRVergabeBieterRoot*>(bidderRoot)) root->SetVergabeEinheit(unit);
      // A bidder taken out of the bidder list leaves its unit, with what
      // lies below it: the save must not bring it back.
      std::vector<ZRVergabeBieter*> gone;
      // The deleted bidders are listed before any is removed, because taking a node out during the
      // walk would pull it from under the iterator. The root itself is exempt.
      for (ZRPersTreePreOrderIterator it(bidderRoot); !it.IsDone(); it.Next())
        if (it.CurrentNode() != bidderRoot && it.CurrentNode()->IsDeleted())
          if (auto* bidder = dynamic_cast<ZRVergabeBieter*>(it.CurrentNode())) gone.push_back(bidder);
      for (ZRVergabeBieter* bidder : gone) {
        // The approaches are found by the bidder they point to, so they go while the bidder still
        // hangs in the tree.
        RemoveVergabeAnsatz(unit, bidder);
        if (ZRPersistentNode* parent = bidder->GetParent()) parent->RemoveChildNode(bidder, 1);
      }
      // A second walk, after the removal, so that numbering and collecting see only the bidders
      // that stay.
      for (ZRPersTreePreOrderIterator it(bidderRoot); !it.IsDone(); it.Next()) {
        it.CurrentNode()->SetChildNumForAllChilds();
        if (auto* bidder = dynamic_cast<ZRVergabeBieter*>(it.CurrentNode())) bidders.push_back(bidder);
      }
    }
  }
  // Rows the load could not place stay as they are, unless the user deleted
  // them (then with the rows kept below them).
  DropDeletedKept(m_unplacedBieter);
  for (ZRPersistentNode* kept : m_unplacedKAS) links.push_back(kept);
  for (ZRPersistentNode* kept : m_unplacedBieter)
    if (auto* bidder = dynamic_cast<ZRVergabeBieter*>(kept)) bidders.push_back(bidder);
  // Whatever happens below, the LV has changed.
  korvel::ScopeExit modified([this] { SetModified(1); });
  m_vergabeKASAggr.ReplaceAll(links);

  if (theConfiguration.WithDornvaleSpecials() || theConfiguration.GetORVEXVersion() == "Version 7.0-Entw") {
    const long units = m_vergabeTree.GetNumElements();
    // Taken before the refill at the end, which would make both numbers equal. Bidder roots and
    // kept rows count on both sides. With 12 before and 10 after, the user is asked about a loss
    // of 2.
    const int before = m_vergabeBieterAggr.GetCount();
    const int after = static_cast<int>(bidders.size());
    if (after < before) {
      char text[1024];
      // The values must follow the order of the text: units, before, after, difference. The unit
      // count is reduced by one for the root, which is no award unit of its own.
      std::snprintf(text, sizeof text, kBidderLossQuestion, static_cast<int>(units - 1), before, after,
                    before - after);
      ZRErrorMessage question(3, 0, 7611);
      question.SetText(ZRString(text));
      // Anything but Yes stops the save by an exception, Cancel included. The bidder aggregate
      // then still holds its old members, while the cost-type links have already been replaced.
      if (question.QueryUser(korvel::host::MB_YESNOCANCEL) != korvel::host::IDYES)
        ZRDatabase::ThrowException("Das BO wurde nicht gespeichert!", "ZRDatabase::Save", -1);
    }
  }
  m_vergabeBieterAggr.ReplaceAll(bidders);
}

// The units are reached through the tree, so their bidder and cost-type trees are cleared first
// and the unit tree last. The unit's pointers are emptied along with them, or the next load would
// take the unit as already provided for.
void ZRLVNachUnternehmer::ClearAggre() {
  if (ZRPersistentNode* root = m_vergabeTree.GetRoot()) {
    for (ZRPersistentNode* node : NuUnitNodes(&m_vergabeTree)) {
      auto* unit = dynamic_cast<ZRVergabeEinheit*>(node);
      if (!unit) continue;
      if (ZRVergabeBieter* bidderRoot = unit->GetVergabeBieter()) {
        bidderRoot->Clear(1);
        unit->SetVergabeBieter(nullptr);
      }
      if (ZRPersistentNode* kasRoot = unit->GetVergabeKAS()) {
        kasRoot->Clear(1);
        unit->SetVergabeKAS(nullptr);
      }
    }
    // The tree lets go of its links; the units stay members of its set, so
    // the next load links them again.
    root->Clear(1);
    m_vergabeTree.ClearTreeForReload(root);
    m_vergabeTree.SetRoot(nullptr);
  }
  // Lets the next LoadVergabeTrees run in full. The kept lists are emptied as well, because that
  // load fills them again and would otherwise enter rows twice.
  m_vergabeTreesLoaded = 0;
  m_aeDictsPending = false;
  m_unplacedAnsatz.clear();
  m_unplacedKAS.clear();
  m_unplacedBieter.clear();
  ZRLV::ClearAggre();
}

void ZRLVNachUnternehmer::ReInitialize() {
  // Cached calculations and approach look-ups exist only once both the award data and the items
  // are loaded, so otherwise the walk is spared.
  if (m_vergabeTreesLoaded && IsLVItemTree()) {
    if (ZRLVItem* root = GetLVItemTree()->GetRootItem()) {
      for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
        ZRLVItem* item = ZRLVItem::FromNode(it.Current());
        if (!item) continue;
        item->ClearAllCalculations();
        if (auto* nuItem = dynamic_cast<ZRLVNuLeistungsItem*>(item)) nuItem->RemoveAllVergabeAnsatzSH();
        if (item->GetState() & 8) SetRefKas(item, true, true);
      }
    }
  }
  m_verknuepfungenGeladen = 0;
  // Forces FindStoredPosition to read the rows again after the LV is reloaded.
  m_storedPositions.reset();
  ZRLV::ReInitialize();
}

// ---- kind ----------------------------------------------------------------------------------------

int ZRLVNachUnternehmer::IsDeleteAllowed(ZRString& message) {
  // In the inquiry phase deletion is allowed without looking at the units. In the order phase the
  // first unit that reports such quantities refuses it, and only then is the message filled.
  if (!IsAuftragsPhase()) return 1;
  ZRPtrArray<ZRVergabeEinheit*> units;
  GetVergabeEinheiten(units, true);
  for (int i = 0; i < units.GetSize(); ++i) {
    if (units[i] && units[i]->IsNuReLeMengen()) {
      message.LoadOrDefault(18864, "");
      return 0;
    }
  }
  return 1;
}

ZRString ZRLVNachUnternehmer::GetShortType() {
  ZRString text;
  text.LoadOrDefault(18101, "");
  return text;
}

ZRBOModelPort* ZRLVNachUnternehmer::InstanciateModelPort(unsigned id) {
  if (id == ZRNuDokumenteModelPort::kPortId) return new ZRNuDokumenteModelPort(this);
  return ZRBO::InstanciateModelPort(id);
}

void ZRLVNachUnternehmer::CreateInterfaceObjects() {
  if (!m_lvInterface) m_lvInterface = new ZRLVNUInterface(this);
}

// An LV without an interface has nothing to refresh and counts as success. 0 is returned for an
// interface of another kind, and otherwise the filter's own result.
int ZRLVNachUnternehmer::UpdateInterfaceObjects() {
  if (!m_lvInterface) return 1;
  if (auto* nu = dynamic_cast<ZRLVNUInterface*>(m_lvInterface)) return nu->UpdateFilter();
  return 0;
}

void ZRLVNachUnternehmer::CreateLVCalculations() {
  if (!GetLVCalculationsPtr()) SetLVCalculations(&SharedNULVCalculations());
  UpdateDueToOption();
}

void ZRLVNachUnternehmer::UpdateOptions() {
  ZRLV::UpdateOptions();
  ZRVergabeBieter::InvalidateOptions();
}

// One table for the whole process, shared by all subcontractor LVs: a change made through this
// reference shows in each of them.
ZRArray<int>& ZRLVNachUnternehmer::FlagStates() {
  static ZRArray<int> states;
  return states;
}

// Fills the table on first use with one entry for each id from 0 to 56; later calls find it filled
// and return at once.
void ZRLVNachUnternehmer::InitFlagState() {
  ZRArray<int>& states = FlagStates();
  if (states.GetSize() != 0) return;
  for (int id = 0; id <= 56; ++id) {
    const bool off = id == 2 || id == 17 || id == 22 || id == 27 || id == 39 || id == 49;
    states.Add(off ? 0 : 2);
  }
}

// Ids outside the table read as 0, the same as a flag listed as off: 17 gives 0, 18 gives 2 and 57
// gives 0.
int ZRLVNachUnternehmer::GetFlagState(int flagId) const {
  InitFlagState();
  const ZRArray<int>& states = FlagStates();
  if (flagId < 0 || flagId >= states.GetSize()) return 0;
  return states.GetAt(flagId);
}

// ---- award units --------------------------------------------------------------------------------

ZRVergabeEinheitTree* ZRLVNachUnternehmer::GetVergabeTree() {
  if (!m_vergabeTree.GetParent()) m_vergabeTree.SetParent(this);
  return &m_vergabeTree;
}

int ZRLVNachUnternehmer::HasVergabeEinheiten() {
  ZRPersistentNode* root = GetVergabeTree()->GetRoot();
  return root && root->HasChilds() ? 1 : 0;
}

// Takes only the direct children of the root, not deeper units. It appends without clearing, so
// the caller passes an empty array if it wants just these.
bool ZRLVNachUnternehmer::GetAllAEs(ZRPtrArray<ZRVergabeEinheit*>& units) {
  ZRPersistentNode* root = GetVergabeTree()->GetRoot();
  bool any = false;
  for (long i = 0; root && i < root->GetNumChilds(); ++i)
    if (auto* unit = dynamic_cast<ZRVergabeEinheit*>(root->GetChildAt(static_cast<int>(i)))) {
      units.Add(unit);
      any = true;
    }
  return any;
}

// Sorts by position, then short name, then name. With A, B, C in this order and B active,
// activeFirst gives B, A, C. The array is not cleared, and the active unit goes ahead of anything
// already in it; the return value counts only the units found here.
unsigned ZRLVNachUnternehmer::GetVergabeEinheiten(ZRPtrArray<ZRVergabeEinheit*>& units, bool activeFirst) {
  ZRPtrArray<ZRVergabeEinheit*> all;
  if (!GetAllAEs(all)) return 0;
  std::vector<ZRVergabeEinheit*> sorted(all.begin(), all.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](ZRVergabeEinheit* a, ZRVergabeEinheit* b) {
    if (a->GetPosition() != b->GetPosition()) return a->GetPosition() < b->GetPosition();
    const int byShort = a->GetKurzBez().compare(b->GetKurzBez());
    if (byShort != 0) return byShort < 0;
    return a->GetBez().compare(b->GetBez()) < 0;
  });
  ZRVergabeEinheit* active = activeFirst ? GetActiveVergabeEinheit() : nullptr;
  for (ZRVergabeEinheit* unit : sorted) {
    if (unit == active)
      units.AddHead(unit);
    else
      units.Add(unit);
  }
  return static_cast<unsigned>(sorted.size());
}

// Clears the array first, unlike GetVergabeEinheiten. Partly awarded units count as awarded.
int ZRLVNachUnternehmer::GetAllVergebeneAEs(ZRPtrArray<ZRVergabeEinheit*>& units, bool activeFirst) {
  units.RemoveAll();
  ZRPtrArray<ZRVergabeEinheit*> all;
  GetVergabeEinheiten(all, activeFirst);
  for (int i = 0; i < all.GetSize(); ++i)
    if (all[i]->IsVergabeDone(nullptr) || all[i]->IsTeilVergabe(nullptr)) units.Add(all[i]);
  return units.GetSize();
}

// Moves the active mark to the given unit. Returns 0 without a change when the unit is no direct
// child of the root or is active already; after a change the result is that of the interface
// refresh.
int ZRLVNachUnternehmer::SetActiveVergabeEinheit(ZRVergabeEinheit* unit) {
  ZRPersistentNode* root = GetVergabeTree()->GetRoot();
  if (!root || !root->HasChilds()) return 0;
  ZRVergabeEinheit* target = nullptr;
  ZRVergabeEinheit* current = nullptr;
  for (long i = 0; i < root->GetNumChilds(); ++i) {
    auto* child = dynamic_cast<ZRVergabeEinheit*>(root->GetChildAt(static_cast<int>(i)));
    if (!child) continue;
    if (child == unit) target = child;
    if (!current && child->IsActive()) current = child;
  }
  if (!target || target == current) return 0;
  // The old unit is switched off before the new one is switched on, so there are not two active
  // ones in between.
  if (current) current->SetActive(0);
  target->SetActive(1);
  if (ZRDocument* doc = theDocFactory.LookupDoc(this)) doc->UpdateAllViews(0);
  return UpdateInterfaceObjects();
}

unsigned ZRLVNachUnternehmer::InitLVPosArrayProVergabeEinheit(ZRVergabeEinheit* unit,
                                                               ZRPtrArray<ZRLVPosItem*>& positions) {
  ZRLVItem* top = IsLVItemTree() ? GetLVItemTree()->GetRootItem() : nullptr;
  if (!top) return 0;
  unsigned added = 0;
  ZRPtrArray<ZRVergabeEinheit*> units;
  ZRTreePreOrderIterator it(top);
  // The extra step at the start passes over the root item, which is no position.
  for (it.Next(); !it.IsDone(); it.Next()) {
    auto* position = dynamic_cast<ZRLVPosItem*>(ZRLVItem::FromNode(it.Current()));
    if (!position) continue;
    units.RemoveAll();
    position->GetNUVergabeEinheitenProItem(units);
    for (int i = 0; i < units.GetSize(); ++i)
      if (units[i] == unit) {
        positions.Add(position);
        ++added;
        // A position is added once, even if its list should name the unit twice.
        break;
      }
  }
  return added;
}

// Rebuilds the groups' dictionaries from scratch: all are emptied first, then filled from the
// items, so units no longer used drop out. Text positions are counted here as well, in contrast to
// RegisterPositionUnitsWithGroups.
void ZRLVNachUnternehmer::UpdateAeDicts() {
  ZRLVItem* top = IsLVItemTree() ? GetLVItemTree()->GetRootItem() : nullptr;
  if (!top) return;
  for (ZRTreePreOrderIterator it(top); !it.IsDone(); it.Next())
    if (auto* group = dynamic_cast<ZRLVNUGroup*>(ZRLVItem::FromNode(it.Current()))) group->ResetVergabeEinheitenDict();
  ZRPtrArray<ZRVergabeEinheit*> units;
  for (ZRTreePreOrderIterator it(top); !it.IsDone(); it.Next()) {
    ZRLVItem* item = ZRLVItem::FromNode(it.Current());
    ZRLVItem* parent = item ? item->GetParentItem() : nullptr;
    if (!parent || (!item->IsLVNUItemPosition() && !item->IsLVNuItemTextPosition())) continue;
    units.RemoveAll();
    item->GetNUVergabeEinheitenProItem(units);
    if (dynamic_cast<ZRLVNUGroup*>(parent)) parent->AddToVergabeEinheitenDict(units);
  }
}

void ZRLVNachUnternehmer::NewAeOrder(void*, unsigned, void* data) {
  if (!data) return;
  // Every subcontractor LV hears the order: it renumbers only its own units.
  auto& units = *static_cast<ZRPtrArray<ZRVergabeEinheit*>*>(data);
  // The index in the full array becomes the position. With A, a unit of another LV, and B, A gets
  // 0 and B gets 2; the gap does no harm because positions are only compared when sorting.
  for (int i = 0; i < units.GetSize(); ++i)
    if (units[i] && units[i]->GetLV() == this) units[i]->SetPosition(i);
}

unsigned ZRLVNachUnternehmer::GetVergabeBieter(ZRVergabeEinheit* unit, ZRPtrArray<ZRVergabeBieter*>& bidders,
                                               NuBieterArrayTyp kind, int activeOnly, NuBieterArraySort sort,
                                               ZRLVItem* item) {
  if (!unit) return 0;
  return static_cast<unsigned>(unit->GetBieter(bidders, kind, activeOnly, sort, item));
}

int ZRLVNachUnternehmer::GetBieter(ZRVergabeEinheit* unit, ZRVergabeBieter*& bidder, int mask) {
  return unit ? unit->GetBieter(bidder, mask) : 0;
}

unsigned ZRLVNachUnternehmer::GetActiveVergabeBieter(ZRVergabeEinheit* unit, ZRPtrArray<ZRVergabeBieter*>& bidders) {
  if (!unit) return 0;
  for (int kind : {NuBieterVirtual, NuBieterCalcBezug, NuBieterReal}) unit->GetBieter(bidders, kind, 1, 0, nullptr);
  return 0;
}

bool ZRLVNachUnternehmer::HasCurAeBieter() {
  ZRVergabeEinheit* active = GetActiveVergabeEinheit();
  if (!active) return false;
  ZRPtrArray<ZRVergabeBieter*> real;
  active->GetBieter(real, NuBieterReal, 0, 0, nullptr);
  return real.GetSize() > 0;
}

// Without a root, a new one is made for the unit and replaces whatever root the unit holds, so a
// caller whose unit has bidders passes their root. With a root given, the unit is not used.
ZRVergabeBieter* ZRLVNachUnternehmer::CreateNewVergabeBieter(ZRVergabeEinheit* unit, ZRVergabeBieter* root) {
  if (!root) {
    if (!unit) return nullptr;
    auto* made = new ZRVergabeBieterRoot;
    made->SetVergabeEinheit(unit);
    unit->SetVergabeBieter(made);
    // The aggregate holds it.
    m_vergabeBieterAggr.Add(made);
    root = made;
  }
  auto* bidder = new ZRVergabeBieter;
  // The bidder joins the aggregate only after it has a place in the tree. If that fails it is
  // discarded, and a root made above stays with its unit.
  if (!root->AddChildNode(bidder)) {
    bidder->Delete();
    return nullptr;
  }
  m_vergabeBieterAggr.Add(bidder);
  SetModified(1);
  return bidder;
}

int ZRLVNachUnternehmer::DeleteVergabeBieterFromAggreSet(ZRVergabeBieter* bidder) {
  m_vergabeBieterAggr.Remove(bidder);
  return 1;
}

// Returns the first matching approach in the order of the item tree, looking at positions only.
// Both IsReferenced methods rest on it, one asking loosely and the other exactly.
ZRVergabeAnsatz* ZRLVNachUnternehmer::FindPositionApproach(ZRVergabeEinheit* unit, ZRVergabeBieter* bidder,
                                                           bool anyBidder) {
  ZRLVItem* top = IsLVItemTree() ? GetLVItemTree()->GetRootItem() : nullptr;
  if (!top) return nullptr;
  ZRTreePreOrderIterator it(top);
  for (it.Next(); !it.IsDone(); it.Next()) {
    ZRLVItem* item = ZRLVItem::FromNode(it.Current());
    if (!dynamic_cast<ZRLVPosItem*>(item)) continue;
    auto* nuItem = dynamic_cast<ZRLVNuLeistungsItem*>(item);
    ZRVergabeAnsatzRoot* root = nuItem ? nuItem->NuGetVergabeAnsatz() : nullptr;
    if (!root) continue;
    ZRPersTreePreOrderIterator nodes(root);
    for (nodes.Next(); !nodes.IsDone(); nodes.Next()) {
      auto* approach = dynamic_cast<ZRVergabeAnsatz*>(nodes.CurrentNode());
      // With anyBidder and no bidder, any approach of the unit will do. Without anyBidder, a null
      // bidder matches only an approach that has no bidder itself.
      if (approach && approach->GetVergabeEinheit() == unit &&
          ((anyBidder && !bidder) || approach->GetVergabeBieter() == bidder))
        return approach;
    }
  }
  return nullptr;
}

int ZRLVNachUnternehmer::IsReferenced(ZRVergabeEinheit* unit, ZRVergabeBieter* bidder) {
  return FindPositionApproach(unit, bidder, true) ? 1 : 0;
}

// The exact variant: a null bidder means the unit's own approach. When 0 is returned, found keeps
// its former value.
int ZRLVNachUnternehmer::IsReferenced(ZRVergabeEinheit* unit, ZRVergabeBieter* bidder, ZRVergabeAnsatz*& found) {
  ZRVergabeAnsatz* approach = FindPositionApproach(unit, bidder, false);
  if (!approach) return 0;
  found = approach;
  return 1;
}

// Finds the positions that the given unit shares with other units already awarded. If a position
// belongs to A, B and C and only B is awarded, asking for A puts it on B's list. On 0 the result
// is not touched.
int ZRLVNachUnternehmer::CheckVergabeProVEandPos(ZRVergabeEinheit* unit,
                                                  ZRSmallHash<ZRVergabeEinheit*, ZRPtrArray<ZRLVPosItem*>*>& result) {
  ZRLVItem* top = IsLVItemTree() ? GetLVItemTree()->GetRootItem() : nullptr;
  if (!top) return 0;
  // The lists are emptied and reused, not deleted. Pointers from an earlier result thus stay
  // usable but show the new content after this call.
  for (int i = 0; i < m_aeSharedPositions.GetCount(); ++i)
    if (ZRPtrArray<ZRLVPosItem*>* list = m_aeSharedPositions.GetValueAt(i)) list->RemoveAll();
  ZRPtrArray<ZRVergabeEinheit*> units;
  ZRTreePreOrderIterator it(top);
  for (it.Next(); !it.IsDone(); it.Next()) {
    ZRLVItem* item = ZRLVItem::FromNode(it.Current());
    if (!item) return 0;
    auto* position = dynamic_cast<ZRLVPosItem*>(item);
    if (!position || !position->HasNUVergabeEinheit(unit)) continue;
    units.RemoveAll();
    position->GetNUVergabeEinheitenProItem(units);
    for (int u = 0; u < units.GetSize(); ++u) {
      ZRVergabeEinheit* other = units[u];
      if (!other || other == unit || !other->IsVergabeDone(nullptr)) continue;
      ZRPtrArray<ZRLVPosItem*>* const* list = m_aeSharedPositions.FindValue(other);
      ZRPtrArray<ZRLVPosItem*>* shared = list ? *list : nullptr;
      if (!shared) {
        shared = new ZRPtrArray<ZRLVPosItem*>;
        m_aeSharedPositions.SetAt(other, shared);
      }
      shared->Add(position);
    }
  }
  // Lists emptied above stay in the cache: only a filled one counts.
  bool any = false;
  for (int i = 0; i < m_aeSharedPositions.GetCount() && !any; ++i)
    if (ZRPtrArray<ZRLVPosItem*>* list = m_aeSharedPositions.GetValueAt(i)) any = list->GetSize() > 0;
  if (!any) return 0;
  // The result receives the cached lists themselves, which this LV goes on owning. Some may be
  // empty, left over from an earlier call, so a reader has to check their size.
  result.RemoveAll();
  for (int i = 0; i < m_aeSharedPositions.GetCount(); ++i)
    result.SetAt(m_aeSharedPositions.GetKeyAt(i), m_aeSharedPositions.GetValueAt(i));
  return 1;
}

int ZRLVNachUnternehmer::GetActiveVergabeEinheiten(ZRPtrArray<ZRVergabeEinheit*>& units) {
  units.RemoveAll();
  ZRVergabeEinheit* active = GetActiveVergabeEinheit();
  if (!active) return 0;
  units.Add(active);
  return 1;
}

// Removes approaches from every item: those of one bidder if given, otherwise the unit's whole
// node. The item's calculations and approach cache are cleared along with them, as both could
// still rest on what was removed.
void ZRLVNachUnternehmer::RemoveVergabeAnsatz(ZRVergabeEinheit* unit, ZRVergabeBieter* bidder) {
  ZRLVItem* top = IsLVItemTree() ? GetLVItemTree()->GetRootItem() : nullptr;
  if (!top || !unit) return;
  for (ZRTreePreOrderIterator it(top); !it.IsDone(); it.Next()) {
    ZRLVItem* item = ZRLVItem::FromNode(it.Current());
    auto* nuItem = dynamic_cast<ZRLVNuLeistungsItem*>(item);
    ZRVergabeAnsatzRoot* root = nuItem ? nuItem->NuGetVergabeAnsatz() : nullptr;
    if (!root) continue;
    for (long i = root->GetNumChilds() - 1; i >= 0; --i) {
      auto* unitNode = dynamic_cast<ZRVergabeAnsatz*>(root->GetChildAt(static_cast<int>(i)));
      if (!unitNode || unitNode->GetVergabeEinheit() != unit) continue;
      if (bidder) {
        for (long j = unitNode->GetNumChilds() - 1; j >= 0; --j) {
          auto* approach = dynamic_cast<ZRVergabeAnsatz*>(unitNode->GetChildAt(static_cast<int>(j)));
          if (approach && approach->GetVergabeBieter() == bidder) approach->Clear(1);
        }
        item->ClearAllCalculations();
        nuItem->RemoveFromVergabeAnsatzSH(ZRVergabeAnsatzKey(unit, bidder));
      } else {
        unitNode->Clear(1);
        item->ClearAllCalculations();
        // The cache must not keep approaches that left the tree.
        nuItem->RemoveFromVergabeAnsatzSHAt(unit);
      }
    }
    // An item whose last approach has gone loses its root too. Its pointer is emptied at once, so
    // that nothing reaches the cleared root.
    if (!root->HasChilds()) {
      root->Clear(1);
      item->SetVergabeAnsatz(nullptr);
    }
  }
}

// Gives an LV without units one active unit named after the LV. It needs the tree's root, so it
// can only follow LoadVergabeEinheitTree.
bool ZRLVNachUnternehmer::CreateDefaultAE() {
  auto* root = dynamic_cast<ZRVergabeEinheit*>(GetVergabeTree()->GetRoot());
  if (!root) return false;
  auto* unit = new ZRVergabeEinheit;
  unit->SetBez(GetName());
  ZRString shortName;
  shortName.LoadOrDefault(8358, "");
  if (!m_vergabeTree.AddChildNode(root, unit)) {
    // A unit that could not be hung in the tree belongs to nobody and is discarded here.
    unit->Delete();
    return false;
  }
  unit->SetKurzBez(shortName, 1);
  unit->SetActive(1);
  return true;
}

// Carries the reference choice stored at a unit over to the matching calculated bidder. It relies
// on the bidder trees being in place, which is why the load calls it after them.
void ZRLVNachUnternehmer::InitFiktivBieterBezug() {
  struct Category {
    int (ZRVergabeEinheit::*has)();
    int mask;
  };
  static constexpr Category kCategories[] = {
      {&ZRVergabeEinheit::IsIdealBezug, ZRVergabeBieter::TYPE_IDEAL},
      {&ZRVergabeEinheit::IsMittelwertBezug, ZRVergabeBieter::TYPE_MITTEL},
      {&ZRVergabeEinheit::IsMaximaBezug, ZRVergabeBieter::TYPE_MAXIMA},
      {&ZRVergabeEinheit::IsEigenKalkulationBezug, ZRVergabeBieter::TYPE_EIGENKALK},
      {&ZRVergabeEinheit::IsGdVBezug, ZRVergabeBieter::TYPE_GDV},
      {&ZRVergabeEinheit::IsVergabeBezug, ZRVergabeBieter::TYPE_VERGABE}};
  ZRPersistentNode* root = GetVergabeTree()->GetRoot();
  for (ZRPersistentNode* node : NuUnitNodes(&m_vergabeTree)) {
    auto* unit = dynamic_cast<ZRVergabeEinheit*>(node);
    if (!unit || node == root || !unit->GetVergabeBieter()) continue;
    for (const Category& c : kCategories) {
      // Each table row pairs a question to the unit with the bidder type it concerns: if
      // IsGdVBezug answers yes, the bidder found for TYPE_GDV gets the mark. A unit without such a
      // bidder is left alone.
      if (!(unit->*c.has)()) continue;
      ZRVergabeBieter* found = nullptr;
      if (unit->GetBieter(found, c.mask) && found) found->SetBezug(1);
    }
  }
}

// The question goes to the root's first child, which returns the active unit. Null comes back when
// there are no units, so callers have to test the result.
ZRVergabeEinheit* ZRLVNachUnternehmer::GetActiveVergabeEinheit() {
  ZRPersistentNode* root = GetVergabeTree()->GetRoot();
  if (!root || !root->HasChilds()) return nullptr;
  auto* first = korvel::FastCast<ZRVergabeEinheit*>(root->GetChildAt(0));
  return first ? first->GetVergabeEinheitActive() : nullptr;
}

// ---- supplements ------------------------------------------------------------------------------

ZRAnspruchsart* ZRLVNachUnternehmer::GetAnspruchsartAt(long index) {
  return m_usedAnspruchsarten.GetAt(static_cast<int>(index));
}

// ---- the supplement grid's interface ---------------------------------------------------------

void ZRLVNachUnternehmer::CreateNachtragInterfaceObjects() {
  // Made on first demand and kept until the LV is destroyed, so the pointer handed out by
  // GetLVNachtragInterface stays owned by the LV.
  if (!m_nachtragInterface) m_nachtragInterface = std::make_unique<ZRLVNuNachtragInterface>(this, nullptr);
}

ZRLVNuNachtragInterface* ZRLVNachUnternehmer::GetLVNachtragInterface() {
  CreateNachtragInterfaceObjects();
  return m_nachtragInterface.get();
}

int ZRLVNachUnternehmer::ActualizeNachtragConditionFilterState(ZRLVNachtragItem*) {
  // Does not create the interface: without one there is no filter to apply, and the supplements
  // keep their state. Otherwise all of them are tested again, whichever item was passed.
  if (!m_nachtragInterface) return 0;
  for (long i = 0; i < GetAnzNachtrag(); ++i)
    if (ZRLVNachtragItem* n = GetNachtrag(i)) n->SetConditionFilterState(m_nachtragInterface->IsInFilter(n) ? 1 : 0);
  return 0;
}
