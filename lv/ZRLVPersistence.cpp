// The LV's row in LVBO, its aggregates, and what the LV does around the
// framework's load and save (BeforeSave, AfterSave, AfterLoad, ClearAggre).

#include <unordered_set>
#include <unordered_map>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "positions/ZRLVPosItem.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRDatabase.h"
#include "lv/ZRScopeExit.h"
#include "support/ZRFastCast.h"

namespace {

constexpr const char* kTablePersistence = "LVBO";

// One column of the LV's row, in the order of the row.
struct RowColumn {
  const char* column;
  const char* member;
  ZRColType type;
};

// The 31 columns of the LV row. References are object ids, the list of
// expansion stages one blob, the long texts text columns.
constexpr RowColumn kRow[] = {
    {"BEZ", "m_bezeichnung", ZRColType::Text},
    {"STATUS", "m_statusFlags", ZRColType::Text},
    {"BEARBEITER", "m_lvGrunddaten.m_bearbeiter", ZRColType::Text},
    {"ANLEGEDAT1", "m_lvGrunddaten.m_anlageDatum", ZRColType::Date},
    {"BEARBDAT1", "m_lvGrunddaten.m_aenderung", ZRColType::Date},
    {"AUFABFAK", "m_lvGrunddaten.m_faktor", ZRColType::Number},
    {"GKSATZ", "m_lvGrunddaten.m_prozGeschk", ZRColType::Number},
    {"MWST", "m_lvGrunddaten.m_mwst", ZRColType::Number},
    {"SOURCELV", "m_sourceLVPtr", ZRColType::ObjId},
    {"STRUKTREF", "m_lvGrunddaten.m_ozStruktPtr", ZRColType::ObjId},
    {"REBSTRUKTREF", "m_lvGrunddaten.m_rebOzStruktPtr", ZRColType::ObjId},
    {"AGBEZ", "m_lvGrunddaten.m_auftraggeber", ZRColType::Text},
    {"ANBEZ", "m_lvGrunddaten.m_auftragnehmer", ZRColType::Text},
    {"IMPORTDAT1", "m_lvGrunddaten.m_importDatum", ZRColType::Date},
    {"KASVERGABE", "m_lvGrunddaten.m_kasVergabe", ZRColType::Integer},
    {"IMPORTBEZ", "m_lvGrunddaten.m_importExportBezeichnungPtr", ZRColType::Text},
    {"INFOTEXT", "m_lvGrunddaten.m_infoTextPtr", ZRColType::Text},
    {"BO_OPTION", "m_lvOptionStrPtr", ZRColType::Text},
    {"STICHTALT1", "m_lvGrunddaten.m_stichtagAlt", ZRColType::Date},
    {"STICHTNEU1", "m_lvGrunddaten.m_stichtagNeu", ZRColType::Date},
    {"PERIODE", "m_lvGrunddaten.m_periode", ZRColType::Integer},
    {"PROCSTART", "m_lvStartdate", ZRColType::Date},
    {"PROCEND", "m_lvEnddate", ZRColType::Date},
    {"AUSBAUREF", "m_lvGrunddaten.m_ausbauArr", ZRColType::Blob},
    {"SCHAETZUNG", "m_lvGrunddaten.m_kostenermittlung", ZRColType::Integer},
    {"TP_OPTION", "m_terminOption", ZRColType::Integer},
    {"TERMIN2REF", "m_lvGrunddaten.m_termin2GldPtr", ZRColType::ObjId},
    {"TP_NAME_KTP", "m_tpNameKtp", ZRColType::Text},
    {"TP_NAME_PTP", "m_tpNamePtp", ZRColType::Text},
    {"SPOSOPTION", "m_lvGrunddaten.SPosOption().GetOptionStr()", ZRColType::Text},
    {"RE_INPUT_OPT", "m_lvGrunddaten.m_rechnungInputMethod", ZRColType::Integer},
};
static_assert(sizeof(kRow) / sizeof(kRow[0]) == 31);

// Walks a subtree in pre-order (the root first), children by index.
template <class F>
void WalkPreOrder(ZRNode* root, F&& visit) {
  std::vector<ZRNode*> stack{root};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    visit(node);
    for (int i = node->GetNumChilds() - 1; i >= 0; --i)
      if (ZRNode* child = node->GetChildAt(i)) stack.push_back(child);
  }
}

}  // namespace

// ---- aggregates -------------------------------------------------------------------------

ZRDbAggrSet<ZRLVLeistungsItem>& ZRLV::GetLeistItemAggr() { return m_aggr->m_lvLeistItemAggr; }
ZRDbAggrSet<ZRLVKostenAnsatzItem>& ZRLV::GetKostItemAggr() { return m_aggr->m_lvKostItemAggr; }
ZRDbAggrSet<ZRLVKSIVVergabeBerechnungsFaktor>& ZRLV::GetKSIVVergabeFaktorenAggr() {
  return m_aggr->m_KSIVVergabeFaktorenAggr;
}
ZRDbAggrSet<ZRLVParameter>& ZRLV::GetFormelParameterAggr() { return m_aggr->m_formelParameterdAggr; }
ZRDbAggrSet<ZRGLD>& ZRLV::GetGLDAggr() { return m_aggr->m_GLDAggr; }

ZRLV* ZRLV::GetSourceLV() const {
  // A source outside this LV's project is no source of it; the stored
  // reference is left as it is (reading never changes the row).
  ZRLV* source = m_aggr->m_sourceLVPtr.Get();
  ZRProjekt* project = GetProject();
  if (!project || (source && source->GetProject() != project)) return nullptr;
  return source;
}

void ZRLV::SetSourceLV(ZRLV* lv) {
  if (m_aggr->m_sourceLVPtr.Get() == lv) return;
  m_aggr->m_sourceLVPtr = lv;
  SetModified(1);
}

// ---- status text and schedule options --------------------------------------------------------

ZRString ZRLV::BuildStatusText() const {
  ZRString text;
  text += m_vertragsKalkulationsLV ? 'V' : ' ';
  text += m_arbeitsKalkulationsLV ? 'A' : ' ';
  return text;
}

void ZRLV::ReadStatusText(const ZRString& text) {
  if (text.GetLength() >= 1) m_vertragsKalkulationsLV = text.GetAt(0) == 'V' ? 1 : 0;
  if (text.GetLength() >= 2) m_arbeitsKalkulationsLV = text.GetAt(1) == 'A' ? 1 : 0;
}

unsigned ZRLV::BuildTerminOption() {
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  unsigned bits = 0;
  if (gd->GetTpAktuAtp() != 0) bits |= 0x1;
  if (gd->GetTpAktuKtp() != 0) bits |= 0x2;
  if (gd->GetTpEtp() != 0) bits |= 0x4;
  if (gd->GetTpKtpEtp() != 0) bits |= 0x8;
  if (gd->GetTpUmlage() != 0) bits |= 0x10;
  if (gd->GetTpWaehrung() != 0) bits |= 0x20;
  if (gd->GetTpNoExtAtp() != 0) bits |= 0x40;
  switch (gd->GetTpNoKtp()) {
    case 0: bits |= 0x80; break;
    case 1: bits |= 0x100; break;
    case 2: bits |= 0x200; break;
    default: break;
  }
  switch (gd->GetTpPosLevel()) {
    case 0: bits |= 0x1000; break;
    case 1: bits |= 0x2000; break;
    case 2: bits |= 0x4000; break;
    default: break;
  }
  return bits;
}

void ZRLV::ReadTerminOption(unsigned bits) {
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  gd->SetTpAktuAtp((bits & 0x1) ? 1 : 0);
  gd->SetTpAktuKtp((bits & 0x2) ? 1 : 0);
  gd->SetTpEtp((bits & 0x4) ? 1 : 0);
  gd->SetTpKtpEtp((bits & 0x8) ? 1 : 0);
  gd->SetTpUmlage((bits & 0x10) ? 1 : 0);
  gd->SetTpWaehrung((bits & 0x20) ? 1 : 0);
  gd->SetTpNoExtAtp((bits & 0x40) ? 1 : 0);
  gd->SetTpNoKtp((bits & 0x80) ? 0 : (bits & 0x100) ? 1 : 2);
  gd->SetTpPosLevel((bits & 0x1000) ? 0 : (bits & 0x2000) ? 1 : 2);
}

// ---- the row ---------------------------------------------------------------------------------

void ZRLV::DoDataExchange(ZRDataExchange& dx) {
  const int command = dx.GetCommand();
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  // The creation date is the date part of the business object's creation stamp.
  auto syncCreationStamp = [this, gd] {
    const ZRDate date = gd->GetAnlageDatum();
    if (!date.IsValid()) return;
    const ZRTimestamp current = GetAnlageTimestamp();
    const ZRTime& time = current;
    const ZRTimestamp wanted(date, time.IsValid() ? time : ZRTime(0, 0, 0, 0));
    if (wanted.GetDbValue() == current.GetDbValue()) return;
    // Keeping the stamp in step is no change of the LV.
    const bool wasModified = IsModified();
    ZRBO::SetAnlageTimestamp(wanted);
    SetStateBits(ZRP_MODIFIED, wasModified);
  };
  // A store writes the stamp as it will read back.
  if (command == ZRDataExchange::DX_STORE) syncCreationStamp();

  ZRBO::DoDataExchange(dx);
  // The basic data live in the LV's row: they share its database, never its
  // id (a second object under the LV's id would take its place in the
  // identity map).
  gd->SetDbIdx(GetDbIdx());

  const unsigned short cid = ZRLV::ClassId();
  m_aggr->m_lvKostItemAggr.HandleKeytabFor(dx, "ZRLVKostenAnsatzItem", "m_foreignKey", nullptr, this,
                                           "m_lvKostItemAggr", 7370, 7369, -2);
  m_aggr->m_lvLeistItemAggr.HandleKeytabFor(dx, "ZRLVLeistungsItem", "m_foreignKey", nullptr, this,
                                            "m_lvLeistItemAggr", 7367, 7368, -2);
  auto otherAggregates = [&] {
    m_aggr->m_KSIVVergabeFaktorenAggr.HandleKeytabFor(dx, "ZRLVKSIVVergabeBerechnungsFaktor", "m_foreignKey",
                                                      nullptr, this, "m_KSIVVergabeFaktorenAggr", 0, 0, -1);
    m_aggr->m_formelParameterdAggr.HandleKeytabFor(dx, "ZRLVParameter", "m_foreignKey", nullptr, this,
                                                   "m_formelParameterdAggr", 0, 0, -1);
    m_aggr->m_enblattUmlageAggr.HandleKeytabFor(dx, "ZRLVUmlagePersistent", "m_foreignKey", nullptr, this,
                                                "m_enblattUmlageAggr", 0, 0, -1);
    m_aggr->m_GLDAggr.HandleKeytabFor(dx, "ZRGLD", "m_lvPtr", nullptr, this, "m_GLDAggr", 0, 0, -1);
  };

  if (command == ZRDataExchange::DX_DECLARE) {
    // The columns in the order of the row; the owned structures also name
    // their sets, the aggregates come where the row has them.
    for (const RowColumn& c : kRow) {
      const ZRString column(c.column);
      if (column == "STRUKTREF") {
        gd->GetOZStruktAssoc().HandleKeytabThis(dx, kTablePersistence, c.column, "ZRStructure", c.member, nullptr, this, cid);
      } else if (column == "REBSTRUKTREF") {
        gd->GetRebOZStruktAssoc().HandleKeytabThis(dx, kTablePersistence, c.column, "ZRStructure", c.member, nullptr, this,
                                                   cid);
      } else {
        dx.AddTabCol(kTablePersistence, c.column, c.member, c.type, cid);
      }
      if (column == "ANLEGEDAT1") syncCreationStamp();
      if (column == "PROCEND") otherAggregates();
    }
    return;
  }
  if (command == ZRDataExchange::DX_REDECLARE) {
    for (const RowColumn& c : kRow) {
      if (dx.GetMemberName() == c.member) dx.SetTabCol(kTablePersistence, c.column, c.member, c.type, cid);
      if (ZRString(c.column) == "ANLEGEDAT1") syncCreationStamp();
    }
    return;
  }

  // Load and store: the columns go by name, so the basic data exchange
  // theirs in one pass.
  dx.Exchange(kTablePersistence, "BEZ", "m_bezeichnung", m_bezeichnung, cid);
  dx.Exchange(kTablePersistence, "STATUS", "m_statusFlags", m_statusFlags, cid);
  gd->ExchangeLVRowColumns(dx, this, cid);
  syncCreationStamp();
  m_aggr->m_sourceLVPtr.HandleKeytabThis(dx, kTablePersistence, "SOURCELV", "ZRLV", "m_sourceLVPtr", nullptr, this, cid);
  dx.Exchange(kTablePersistence, "BO_OPTION", "m_lvOptionStrPtr", m_lvOptionStr, cid);
  dx.Exchange(kTablePersistence, "PROCSTART", "m_lvStartdate", m_lvStartdate, cid);
  dx.Exchange(kTablePersistence, "PROCEND", "m_lvEnddate", m_lvEnddate, cid);
  otherAggregates();
  long terminOption = static_cast<long>(m_terminOption);
  dx.Exchange(kTablePersistence, "TP_OPTION", "m_terminOption", terminOption, cid);
  m_terminOption = static_cast<unsigned>(terminOption);
  dx.Exchange(kTablePersistence, "TP_NAME_KTP", "m_tpNameKtp", m_tpNameKtp, cid);
  dx.Exchange(kTablePersistence, "TP_NAME_PTP", "m_tpNamePtp", m_tpNamePtp, cid);
}

// ---- saving ------------------------------------------------------------------------------------

void ZRLV::BeforeSave() {
  if (GetState() & ZRP_NOPREPARE) return;
  ZRBO::BeforeSave();
  ZRLVGrunddaten* gd = GetLVGrunddaten();

  const bool wasModified = IsModified();
  const int sivInvalid = IsSIVInvalid();
  // Whatever the preparation touches, the LV leaves it as modified as it was.
  korvel::ScopeExit restore([this, wasModified, sivInvalid] {
    SetStateBits(ZRP_MODIFIED, wasModified);
    SetSIVInvalid(sivInvalid);
  });

  // A save prepares what is in memory and never loads the tree: the items of
  // a tree that was not loaded have not changed.
  if (IsItemTreeLoaded()) {
    if (IsNFModified()) theActionPool.ExecuteActionsFor(this, ACTION_NF_MODIFIED, 0, nullptr);

    // The tree is walked as the LV has it, not through an active GLD.
    ZRGLD* active = GetActiveGLD();
    if (active) SetActiveGLD(nullptr, 1);
    korvel::ScopeExit reactivate([this, active] {
      if (active) SetActiveGLD(active, 1);
    });

    std::vector<ZRLVLeistungsItem*> items;
    std::vector<ZRLVKostenAnsatzItem*> lines;
    if (GetPermission() == 2)
      for (ZRLVKostenAnsatzItem* line : m_kasTrashcan) line->SetDeleted(1);
    for (ZRLVKostenAnsatzItem* line : m_kasTrashcan) lines.push_back(line);
    const std::size_t firstWalkedLine = lines.size();
    // Items and lines of the tree without an id yet: the save gives each one.
    std::size_t withoutId = 0;

    ZRLVItemTree* tree = m_lvItemTree;
    ZRNode* root = tree->GetRoot();
    if (root) {
      // The walk meets the children of a node in their order: the place
      // after the one its previous child had is tried first, so a node with
      // many children is not searched once per child.
      std::unordered_map<const ZRNode*, int> lastPlace;
      auto fixChildNum = [&lastPlace](ZRLVItem* item) {
        ZRNode* parent = item->ZRNode::GetParent();
        if (!parent) return;
        const auto last = lastPlace.try_emplace(parent, -1).first;
        const int next = last->second + 1;
        const long index = next < parent->ZRNode::GetNumChilds() && parent->ZRNode::GetChildAt(next) == item
                               ? next
                               : parent->ZRNode::IndexOfChild(item);
        if (index >= 0) last->second = static_cast<int>(index);
        if (index >= 0 && item->GetChildNum() != index) item->SetChildNum(index);
      };
      WalkPreOrder(root, [&](ZRNode* node) {
        auto* item = korvel::FastCast<ZRLVLeistungsItem*>(node);
        if (!item) return;
        if (!item->IsLVItemRoot()) fixChildNum(item);
        item->SetParentRef(ZRLVItem::FromNode(item->ZRNode::GetParent()));
        items.push_back(item);
        // Parameter rows of an item that came in without an LV (a copy) are
        // stored with the LV it belongs to now.
        if (item->IsLVItemPosItem())
          if (auto* posItem = korvel::FastCast<ZRLVPosItem*>(item); posItem && posItem->HoldsParameters())
            posItem->JoinHeldParameters(this);
        ZRLVKostenAnsatzItem* kasRoot = item->IsLVItemPosItem() ? item->GetRealKostenAnsatzTree() : nullptr;
        if (!kasRoot) {
          if (korvel::pid::IsNull(item->GetObjId())) ++withoutId;
          return;
        }
        if (korvel::pid::IsNull(item->GetObjId()))
          if (ZRDatabase* db = GetDatabase()) db->GetNewObjectId(item);
        WalkPreOrder(kasRoot, [&](ZRNode* lineNode) {
          auto* line = korvel::FastCast<ZRLVKostenAnsatzItem*>(lineNode);
          if (!line) return;
          // A line that names a cost type by key only, whose cost type is
          // gone and which no recipe needs, is not kept.
          if (line != kasRoot && !line->GetKostenArt() && !line->GetKostenartKey().IsEmpty() &&
              !line->IsRezeptReferenced())
            return;
          // A line a load merged in from a second estimate of the position
          // keeps the row it was read from until it is changed.
          const bool asRead = line != kasRoot && !line->IsModified() && m_aggr->m_mergeMoved.count(line);
          if (!asRead) {
            if (line != kasRoot) fixChildNum(line);
            if (ZRLVItem* parentLine = ZRLVItem::FromNode(line->ZRNode::GetParent())) line->SetParentRef(parentLine);
          }
          line->SetPositionRef(item);
          if (!asRead) line->SetLvPosRef(item);
          if (korvel::pid::IsNull(line->GetObjId())) ++withoutId;
          lines.push_back(line);
        });
      });
      if (withoutId)
        if (ZRDatabase* db = GetDatabase()) db->ReserveObjects(withoutId);
      // Lines of an estimate tree carry the tree's hold like items: the
      // position deletes its tree outright, the aggregate only lets go. The
      // held set makes room for the walked lines at once (it holds at least
      // those after the walk).
      const std::size_t heldBefore = m_aggr->m_lineHeld.size();
      m_aggr->m_lineHeld.Reserve(lines.size() - firstWalkedLine);
      for (std::size_t i = firstWalkedLine; i < lines.size(); ++i)
        if (m_aggr->m_lineHeld.insert(lines[i]).second) lines[i]->IncrRefCounter();
      // Which lines were walked is asked only of lines held before the walk
      // and of lines outside the tree (the first save of an LV has neither).
      ZRPointerSet<ZRLVItem*> walkedLines;
      if (heldBefore > 0 || !m_aggr->m_unplacedLines.empty()) {
        walkedLines.Reserve(lines.size() - firstWalkedLine);
        for (std::size_t i = firstWalkedLine; i < lines.size(); ++i) walkedLines.insert(lines[i]);
      }
      // Items and lines that left the tree leave the aggregates: the save
      // deletes their rows, so they never come back as orphans.
      // Every item of the tree carries the tree's hold from now on. An item
      // the tree deleted gave its hold back (and is marked deleted); one
      // taken out otherwise gives it back now (the aggregate still holds it).
      ZRPointerSet<const ZRLVItem*> previous;
      previous.swap(m_aggr->m_treeHeld);
      // Which items were walked is asked only of items held before the walk
      // and of items outside the tree.
      ZRPointerSet<const ZRLVItem*> walked;
      if (!previous.empty() || !m_aggr->m_unplacedItems.empty()) {
        walked.Reserve(items.size());
        for (ZRLVLeistungsItem* item : items) walked.insert(item);
      }
      if (!previous.empty()) {
        std::vector<ZRLVLeistungsItem*> members;
        m_aggr->m_lvLeistItemAggr.GetAll(members);
        for (ZRLVLeistungsItem* member : members)
          if (previous.count(member) && !walked.count(member) && !member->IsDeleted()) member->Delete();
      }
      // Rows the tree build could not place stay members as they were read:
      // the LV never deletes what it did not load into its tree.
      std::vector<ZRLVLeistungsItem*> keep = items;
      for (ZRLVLeistungsItem* item : m_aggr->m_unplacedItems)
        if (!walked.count(item) && !item->IsDeleted()) keep.push_back(item);
      m_aggr->m_lvLeistItemAggr.ReplaceAll(keep);
      m_aggr->m_treeHeld.Reserve(items.size());
      for (ZRLVLeistungsItem* item : items) {
        if (previous.count(item)) {
          m_aggr->m_treeHeld.insert(item);
        } else {
          GrantTreeHold(item);
        }
      }
      // Lines that left the estimate trees are forgotten, not released: they
      // may have left with a position that deletes them with its tree. Lines
      // the build left outside the tree keep their hold (the estimate of a
      // position outside the tree still stands).
      // (Without lines held before the walk, every held line was walked.)
      if (heldBefore > 0) {
        const ZRPointerSet<const ZRLVItem*> unplaced(m_aggr->m_unplacedLines.begin(),
                                                     m_aggr->m_unplacedLines.end());
        m_aggr->m_lineHeld.EraseIf([&](ZRLVItem* line) { return !walkedLines.count(line) && !unplaced.count(line); });
      }
      for (ZRLVKostenAnsatzItem* line : m_aggr->m_unplacedLines)
        if (!walkedLines.count(line) && !line->IsDeleted()) lines.push_back(line);
      m_aggr->m_lvKostItemAggr.ReplaceAll(lines);
      if (GetPermission() == 2)
        for (ZRLVKostenAnsatzItem* line : m_kasTrashcan) line->SetDeleted(1);
    }
  }

  if (IsItemTreeLoaded() && gd->HasVorwert() && IsFiltered())
    if (ZRLVItem* root = ZRLVItem::FromNode(m_lvItemTree->GetRoot()))
      VorwerteErsetzen(root, m_vorwertCopyMap, 0, 0, 0);

  // The LV's own texts are written whether or not the tree was loaded, so
  // that option and setting changes made without a tree are not lost.
  m_lvOptionStr = SerializeOption();
  ZRLVSchwerpunktPosOption& sPos = gd->SPosOption();
  sPos.CopyOptionToString();
  if (sPos.IsModified()) gd->SetModified();
  m_statusFlags = BuildStatusText();
  if (wasModified) gd->SetAenderung(ZRDate(ZRDate::SPECIAL_TODAY));
  if (theAppPtr) gd->SetBearbeiter(theAppPtr->GetUserName());
  gd->SerializeImportExportFields();
  m_terminOption = BuildTerminOption();
  restore.Dismiss();
  SetStateBits(ZRP_MODIFIED, wasModified);
  SetSIVInvalid(sivInvalid);
  AccumulateBIMObjectsOfChildren(IsFiltered());
}

void ZRLV::AfterSave() {
  ZRBO::AfterSave();
  const int sivInvalid = IsSIVInvalid();
  theActionPool.ExecuteActionsFor(this, ACTION_LV_SAVED, ACTION_LV_SAVED, nullptr);
  // The counterpart of the replacement before the save, which needs the tree:
  // the save is over, so it loads nothing that was not there.
  if (IsItemTreeLoaded() && GetLVGrunddaten()->HasVorwert() && IsFiltered())
    if (ZRLVItem* root = ZRLVItem::FromNode(m_lvItemTree->GetRoot()))
      VorwerteErsetzen(root, m_vorwertReplaceMap, 0, 0, 0);
  SetModified(0);
  GetLVGrunddaten()->SetModified(0);
  SetSIVInvalid(sivInvalid);
}

void ZRLV::AfterLoad() {
  ZRBO::AfterLoad();
  DeSerializeOption();
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  gd->SPosOption().CopyStringToOption();
  gd->SPosOption().SetModified(false);
  gd->DeSerializeImportExportFields();
  ReadStatusText(m_statusFlags);
  ReadTerminOption(m_terminOption);
  // An LV stored without OZ structure reads with the default one.
  gd->EnsureOZStrukt();
  // What was just read is the stored state.
  SetModified(0);
  gd->SetModified(0);
  if (!m_projectAction) RegisterProjectActions();
}

// ---- emptying the loaded state -------------------------------------------------------------------

void ZRLV::ClearAggre() {
  // The dictionaries over the final-sheet and award-factor rows are caches.
  if (m_aggr) {
    m_aggr->m_endblattUmlageDict.reset();
    m_aggr->m_ksivDict.reset();
  }
  if (m_activeGLD) {
    ZRGLD* gld = m_activeGLD;
    gld->SetActive(0);
    m_activeGLD = nullptr;
    m_previousActiveGLD = nullptr;
    theActionPool.ExecuteActionsFor(this, ACTION_GLD_DEACTIVATED, ACTION_GLD_DEACTIVATED, gld);
  }
  if (m_lvItemTree) {
    // The tree's holds go with the tree: the items in it still have one each.
    // Items inserted since the last save are held by nobody (they join the
    // aggregate when the LV is saved): they go with the tree.
    std::vector<ZRLVItem*> held;
    std::vector<ZRLVItem*> unsaved;
    if (m_aggr && m_lvItemTree->GetRoot()) {
      WalkPreOrder(m_lvItemTree->GetRoot(), [&](ZRNode* node) {
        auto* item = ZRLVItem::FromNode(node);
        if (!item) return;
        if (m_aggr->m_treeHeld.count(item)) {
          held.push_back(item);
        } else if (item->GetRefCounter() <= 0 && korvel::FastCast<ZRLVLeistungsItem*>(item)) {
          unsaved.push_back(item);
        }
      });
    }
    // They leave the child lists of their parents first, so that no parent
    // that lives on (or goes later) still lists them; from the last child to
    // the first, so that each removal moves no sibling still to be looked at.
    if (!unsaved.empty()) {
      const std::unordered_set<ZRNode*> unsavedSet(unsaved.begin(), unsaved.end());
      std::unordered_set<ZRNode*> parents;
      for (ZRLVItem* item : unsaved)
        if (ZRNode* parent = item->ZRNode::GetParent()) parents.insert(parent);
      for (ZRNode* parent : parents)
        for (int i = parent->GetNumChilds() - 1; i >= 0; --i)
          if (unsavedSet.count(parent->GetChildAt(i))) parent->ZRNode::RemoveChildAt(i, 0);
      // What is left under them (items that are held) is only let go.
      for (ZRLVItem* item : unsaved) {
        for (int i = 0; i < item->GetNumChilds(); ++i)
          if (ZRNode* child = item->GetChildAt(i)) child->ZRNode::SetParent(nullptr);
        item->ZRNode::RemoveAllChildren(0);
        item->ZRNode::SetParent(nullptr);
      }
    }
    // The OZ map points into the tree: it is built anew with the next tree.
    DelOzItemMap();
    delete m_lvItemTree;
    m_lvItemTree = nullptr;
    // The lines and items keep their rows; only the tree links go.
    if (m_aggr) {
      std::vector<ZRLVKostenAnsatzItem*> lines;
      std::vector<ZRLVLeistungsItem*> items;
      if (m_aggr->m_lvKostItemAggr.GetDescription() && m_aggr->m_lvKostItemAggr.GetDescription()->GetPool())
        m_aggr->m_lvKostItemAggr.GetAll(lines);
      if (m_aggr->m_lvLeistItemAggr.GetDescription() && m_aggr->m_lvLeistItemAggr.GetDescription()->GetPool())
        m_aggr->m_lvLeistItemAggr.GetAll(items);
      // Every line of the estimate trees is taken off its parent, also lines
      // the last save left out (they belong to no aggregate). A line that
      // nobody holds then goes; the others go with their holders.
      std::vector<ZRNode*> lineNodes;
      std::unordered_set<ZRNode*> seen;
      for (ZRLVKostenAnsatzItem* line : lines)
        WalkPreOrder(line, [&](ZRNode* node) {
          if (seen.insert(node).second) lineNodes.push_back(node);
        });
      for (ZRNode* node : lineNodes) {
        if (seen.count(node->ZRNode::GetParent())) node->ZRNode::SetParent(nullptr);
      }
      for (ZRNode* node : lineNodes) node->ZRNode::RemoveAllChildren(0);
      for (ZRNode* node : lineNodes) {
        auto* line = korvel::FastCast<ZRLVKostenAnsatzItem*>(node);
        if (line && !line->IsLVItemKostenAnsatzRoot() && line->GetRefCounter() <= 0) delete line;
      }
      // The cost-estimate trees stay with their items, which own them.
      for (ZRLVLeistungsItem* item : items) {
        item->ZRNode::RemoveAllChildren(0);
        item->ZRNode::SetParent(nullptr);
      }
    }
    for (ZRLVKostenAnsatzItem* line : m_kasTrashcan) line->Delete();
    m_kasTrashcan.RemoveAll();
    if (m_aggr) {
      m_aggr->m_treeHeld.clear();
      m_aggr->m_unplacedItems.clear();
      m_aggr->m_unplacedLines.clear();
      m_aggr->m_mergeMoved.clear();
      // Lines taken off their parent give the tree's hold back; a root line
      // stays with its position, which deletes it outright, so it keeps it.
      std::vector<ZRLVItem*> released;
      for (ZRLVItem* line : m_aggr->m_lineHeld)
        if (!line->IsLVItemKostenAnsatzRoot()) released.push_back(line);
      for (ZRLVItem* line : released) {
        m_aggr->m_lineHeld.erase(line);
        if (ZRNode* parent = line->ZRNode::GetParent()) {
          const int index = parent->GetNumChilds() > 0 ? parent->IndexOfChild(line) : -1;
          if (index >= 0) parent->ZRNode::RemoveChildAt(index, 0);
        }
        line->Delete();
      }
    }
    for (ZRLVItem* item : held) item->Delete();
    for (ZRLVItem* item : unsaved) delete item;
  }
  m_curItem = nullptr;
}

void ZRLV::DelOzItemMap() {
  std::vector<ZRPtrArray<ZRLVLeistungsItem*>*> arrays;
  using Iterator = ZRDictionaryIterator<ZRString, ZRPtrArray<ZRLVLeistungsItem*>*>;
  Iterator it(m_ozItemMap);
  it.Apply(Iterator::ValueFunction([&arrays](ZRPtrArray<ZRLVLeistungsItem*>* const& array) {
    arrays.push_back(array);
    return array;
  }));
  m_ozItemMap.RemoveAll();
  m_ozIndexMap.RemoveAll();
  for (auto* array : arrays) delete array;
}
