/*
 * Keeps an award unit: its dates, texts and flag word, stored as a row of VERGEINHEIT, and the
 * bidders that compete for it. Five computed bidders are made and released by the unit itself,
 * while the others hang below its award bidder m_vergabeBieter; searches for an award or a
 * reference therefore have to look in both places. The reference bidder is recorded twice, as a
 * mark on the bidder and as a category in the unit's flag word, and SetBezug changes both
 * together. SetModified reaches the LV through the top node of the unit tree, so a unit outside
 * such a tree marks only itself.
 */
#include "award/ZRVergabeEinheit.h"

#include <bit>
#include <string>

#include "award/ZRAuftragsLvUpdateHelper.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeKAS.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRNumberCodec.h"
#include "platform/ZROptionManager.h"
#include "support/ZRFastCast.h"

ZR_IMPLEMENT_DYNCREATE(ZRVergabeEinheit, ZRPersistentNode, 2565)
ZR_IMPLEMENT_DYNCREATE(ZRVergabeEinheitRoot, ZRVergabeEinheit, 2767)

namespace {
constexpr const char* kEinheitTable = "VERGEINHEIT";
constexpr unsigned kNewEinheitFlag = 0x200;
// Every bit a setter of the FLAG word writes.
constexpr unsigned kKnownFlagBits = 0x3FFFFF;

// The first bidder below the node, in pre-order, that the test accepts.
template <class Test>
ZRVergabeBieter* FirstBelow(ZRPersistentNode* node, const Test& test) {
  // The start node itself is not tested. A child is tested before its own children, and a child
  // that is no bidder is still searched below.
  for (long i = 0; i < node->GetNumChilds(); ++i) {
    ZRPersistentNode* child = node->GetChildAt(static_cast<int>(i));
    if (!child) continue;
    auto* bidder = korvel::FastCast<ZRVergabeBieter*>(child);
    if (bidder && test(bidder)) return bidder;
    if (ZRVergabeBieter* found = FirstBelow(child, test)) return found;
  }
  return nullptr;
}

ZRString EinheitResourceText(unsigned id, const char* fallback) {
  ZRString text;
  text.LoadOrDefault(id, fallback);
  return text;
}
}  // namespace

// ---- construction and copies ---------------------------------------------------------------

ZRVergabeEinheit::ZRVergabeEinheit() : ZRVergabeEinheit(0) {}

// With a nonzero argument the unit never makes its five computed bidders, and the code below has
// to cope with null members.
ZRVergabeEinheit::ZRVergabeEinheit(int withoutComputedBidders) : m_ohneFiktiveBieter(withoutComputedBidders) {
  m_foreignKey.SetOwner(this);
  m_nuAnteilDefAggr.SetOwner(this);
  // During construction a virtual call would not reach a derived class anyway; the qualified name
  // makes that visible.
  ZRVergabeEinheit::Initialize();
}

// Runs the default construction first, so the copy has computed bidders of its own. Copy then
// takes over only the active state and the three designations, far less than the assignment
// operator does.
ZRVergabeEinheit::ZRVergabeEinheit(const ZRVergabeEinheit& other) : ZRVergabeEinheit() {
  Copy(const_cast<ZRVergabeEinheit&>(other));
}

ZRVergabeEinheit& ZRVergabeEinheit::operator=(const ZRVergabeEinheit& other) {
  if (this == &other) return *this;
  ZRPersistentNode::operator=(other);
  // The computed bidders, the subtree roots and the cheapest-bidder arrays
  // belong to one unit: the target keeps its own.
  m_kurzBezPtr = ZRLangText(other.m_kurzBezPtr.GetText());
  // A new text object is built from the source's text, so the target does not take over the holder
  // of the other unit.
  m_bezPtr = ZRLangText(other.m_bezPtr.GetText());
  m_bezAGPtr = ZRLangText(other.m_bezAGPtr.GetText());
  m_hasKurzBez = other.m_hasKurzBez;
  m_hasBez = other.m_hasBez;
  m_hasBezAG = other.m_hasBezAG;
  // The word is taken whole and directly, past the setters and their comparison with the old
  // value.
  m_flag = other.m_flag;
  m_pos = other.m_pos;
  m_nrVirtual = other.m_nrVirtual;
  m_vergabeBearbeiter = other.m_vergabeBearbeiter;
  m_ausschreibevolumen = other.m_ausschreibevolumen;
  m_ausfuehrungsbeginn = other.m_ausfuehrungsbeginn;
  m_ausfuehrungsende = other.m_ausfuehrungsende;
  m_gewaehrleistung = other.m_gewaehrleistung;
  m_vergabeDatum = other.m_vergabeDatum;
  m_bindeFrist = other.m_bindeFrist;
  m_rueckgabe = other.m_rueckgabe;
  m_skonto = other.m_skonto;
  m_einbehalt = other.m_einbehalt;
  m_unterlagen = ZRLangText(other.m_unterlagen.GetText());
  m_zielKAS = other.m_zielKAS;
  m_currentPSRowId = other.m_currentPSRowId;
  return *this;
}

// The computed bidders hang in no tree, so nothing but the unit releases them.
ZRVergabeEinheit::~ZRVergabeEinheit() { ReleaseComputedBidders(); }

void ZRVergabeEinheit::Initialize() {
  // Assigned directly, so a fresh unit does not count as modified because of its starting flags.
  m_flag = static_cast<int>(kNewEinheitFlag);
  m_nrVirtual = 0;
  m_pos = 0;
  m_vergabeKAS = nullptr;
  // Only the links are dropped here; the award bidder and its subtree are not deleted.
  m_vergabeBieter = nullptr;
  m_currentPSRowId = 0;
  // Initialize also runs from ReInitialize. Without the second test a repeated run would overwrite
  // the five pointers and lose the bidders they hold.
  if (!m_ohneFiktiveBieter && !m_fiktiveBieterAngelegt) MakeComputedBidders();
}

void ZRVergabeEinheit::ReInitialize() {
  ZRPersistentNode::ReInitialize();
  Initialize();
}

void ZRVergabeEinheit::MakeComputedBidders() {
  struct Made {
    ZRVergabeBieter** member;
    unsigned textId;
    const char* fallback;
    int (ZRVergabeBieter::*setKind)(int);
  };
  // Each row ties a member to its name and its kind setter. A further kind would also have to be
  // added to ReleaseComputedBidders, ResetBieterBezug, SetBezug and GetBezBezugsBieter, which list
  // the bidders themselves.
  const Made made[] = {
      {&m_idealBieter, 8344, "Idealbieter", &ZRVergabeBieter::SetIdeal},
      {&m_mittelwertBieter, 8345, "Mittelwert", &ZRVergabeBieter::SetMittelwert},
      {&m_maximaBieter, 8346, "Maximum", &ZRVergabeBieter::SetMaxima},
      {&m_eigenKalkulationBieter, 8347, "Eigenkalkulation", &ZRVergabeBieter::SetEigenKalkulation},
      {&m_gdvBieter, 8348, "GdV", &ZRVergabeBieter::SetGdV},
  };
  for (const Made& m : made) {
    auto* bidder = new ZRVergabeBieter;
    // The unit holds a reference of its own to each computed bidder; ReleaseComputedBidders ends
    // it with Delete.
    bidder->IncrRefCounter();
    bidder->SetBieterName(EinheitResourceText(m.textId, m.fallback));
    (bidder->*m.setKind)(1);
    bidder->SetActive(1);
    // Goes with the rule that computed bidders live in memory only and are never rows of
    // VERGBIETER.
    bidder->SetDeleted(1);
    *m.member = bidder;
  }
  m_fiktiveBieterAngelegt = 1;
}

void ZRVergabeEinheit::ReleaseComputedBidders() {
  // Nothing was made in a unit constructed without computed bidders, so there is nothing to
  // release.
  if (!m_fiktiveBieterAngelegt) return;
  for (ZRVergabeBieter** member :
       {&m_idealBieter, &m_mittelwertBieter, &m_maximaBieter, &m_eigenKalkulationBieter, &m_gdvBieter}) {
    if (*member) (*member)->Delete();
    *member = nullptr;
  }
  // Reset together with the pointers, so that a later Initialize may make a new set.
  m_fiktiveBieterAngelegt = 0;
}

void ZRVergabeEinheit::Copy(ZRVergabeEinheit& source) {
  if (this == &source) return;
  // Sets just the bit of this unit. Unlike SetActive, it does not look at the other units, so two
  // active ones can result.
  SetActiveVE(source.IsActiveVE());
  // Asks for a unique short designation: inside a tree where the name is taken, the copy gets a
  // numbered suffix.
  SetKurzBez(source.GetKurzBez(), 1);
  SetBez(source.GetBez());
  SetBezAG(source.GetBezAG());
}

// ---- persistence ---------------------------------------------------------------------------

void ZRVergabeEinheit::DoDataExchange(ZRDataExchange& dx) {
  ZRPersistentNode::DoDataExchange(dx);
  // The class id is that of this class even when the object is a root.
  const unsigned short cid = ZRVergabeEinheit::ClassId();
  m_foreignKey.HandleKeytabThis(dx, kEinheitTable, "BOREF", "ZRLV", "m_foreignKey", nullptr, this, cid);
  korvel::codec::ExchangeChecked(dx, kEinheitTable, "FLAG", "m_flag", m_flag, cid);
  // A word that no setter writes (a negative one, bits beyond the last
  // option, more than one reference category) is damaged: read as it
  // stands, its category bits would have the load mark a stored bidder as
  // the reference, and the next save would rewrite that bidder's row.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) {
    const auto word = static_cast<unsigned>(m_flag);
    // A negative word has its top bit set and so fails the first test, as does 0x400000, the first
    // bit above the known ones. Two reference bits give a count of 2 and fail the second, since
    // SetCategory leaves one at most.
    if ((word & ~kKnownFlagBits) != 0 || std::popcount(word & FLAG_BEZUG_ALL) > 1) {
      korvel::codec::ReportDamagedCell(dx, kEinheitTable, "FLAG", ZRString(std::to_string(m_flag)),
                                       "flag word of an award unit");
      // The stored cell is kept before the member is replaced, so the load can go on with 0,
      // meaning neither active nor any reference category, without losing what the row holds.
      dx.KeepDamagedCell(kEinheitTable, "FLAG", ZRDataExchange::ReadAsInteger(0));
      m_flag = 0;
    }
  }
  korvel::codec::ExchangeChecked(dx, kEinheitTable, "VPOS", "m_pos", m_pos, cid);
  dx.Exchange(kEinheitTable, "VERGBEARB", "m_vergabeBearbeiter", m_vergabeBearbeiter, cid);
  dx.Exchange(kEinheitTable, "VERGBDATUM", "m_vergabeDatum", m_vergabeDatum, cid);
  dx.Exchange(kEinheitTable, "AUSSCHVOL", "m_ausschreibevolumen", m_ausschreibevolumen, cid);
  dx.Exchange(kEinheitTable, "AUSFBGINN", "m_ausfuehrungsbeginn", m_ausfuehrungsbeginn, cid);
  dx.Exchange(kEinheitTable, "AUSFENDE", "m_ausfuehrungsende", m_ausfuehrungsende, cid);
  dx.Exchange(kEinheitTable, "GEWAEHRLEIST", "m_gewaehrleistung", m_gewaehrleistung, cid);
  dx.Exchange(kEinheitTable, "BINDEFRIST", "m_bindeFrist", m_bindeFrist, cid);
  korvel::codec::ExchangeChecked(dx, kEinheitTable, "SKONTO", "m_skonto", m_skonto, cid);
  korvel::codec::ExchangeChecked(dx, kEinheitTable, "EINBEHALT", "m_einbehalt", m_einbehalt, cid);
  dx.Exchange(kEinheitTable, "RUECKGABE", "m_rueckgabe", m_rueckgabe, cid);
  dx.Exchange(kEinheitTable, "ZIELKAS", "m_zielKAS", m_zielKAS, cid);
  m_kurzBezPtr.DoDataExchange(dx, kEinheitTable, "VERG", "m_kurzBezPtr", this, cid);
  m_bezPtr.DoDataExchange(dx, kEinheitTable, "VERGABEBEZ", "m_bezPtr", this, cid);
  m_bezAGPtr.DoDataExchange(dx, kEinheitTable, "VERGAG", "m_bezAGPtr", this, cid);
  m_unterlagen.DoDataExchange(dx, kEinheitTable, "UNTERLAGEN", "m_unterlagen", this, cid);
  korvel::codec::ExchangeChecked(dx, kEinheitTable, "NRVIRTUAL", "m_nrVirtual", m_nrVirtual, cid);
  m_nuAnteilDefAggr.HandleKeytabFor(dx, "ZRLvNuEpAnteilDefinition", "m_foreignKey", nullptr, this, "m_nuAnteilDefAggr");
  // A stored unit has its texts.
  m_hasKurzBez = m_hasKurzBez || !m_kurzBezPtr.IsEmpty();
  // These states are only ever raised here: a text that already exists stays existing even if it
  // is empty.
  m_hasBez = m_hasBez || !m_bezPtr.IsEmpty();
  m_hasBezAG = m_hasBezAG || !m_bezAGPtr.IsEmpty();
}

// ---- tree, LV, modified --------------------------------------------------------------------

ZRPersistentNode* ZRVergabeEinheit::TopNode() {
  // A unit outside a tree is its own top node, so the result is never null.
  ZRPersistentNode* node = this;
  while (ZRPersistentNode* parent = node->GetParent()) node = parent;
  return node;
}

ZRDBAggrTree* ZRVergabeEinheit::GetVergabeEinheitTree() {
  // The cast gives null when the top node is no unit root, which is how a detached unit answers
  // that it has no tree.
  auto* root = korvel::FastCast<ZRVergabeEinheitRoot*>(TopNode());
  return root ? root->GetTree() : nullptr;
}

ZRLV* ZRVergabeEinheit::GetLV() {
  // The way to the LV runs from the unit to the top node, from there to its tree and on to the
  // tree's parent. If one link is absent, the answer is null.
  auto* root = korvel::FastCast<ZRVergabeEinheitRoot*>(TopNode());
  return root ? root->GetLV() : nullptr;
}

ZRLV* ZRVergabeEinheitRoot::GetLV() {
  ZRDBAggrTree* tree = GetTree();
  return tree ? korvel::FastCast<ZRLV*>(tree->GetParent()) : nullptr;
}

ZRLV* ZRVergabeEinheitTree::GetLV() const { return korvel::FastCast<ZRLV*>(GetParent()); }

ZRPersistentNode* ZRVergabeEinheitTree::CreateRootNode() {
  auto* root = new ZRVergabeEinheitRoot;
  // The root has to know its tree: GetLV of every unit below goes through this link.
  root->SetTree(this);
  return root;
}

void ZRVergabeEinheit::SetModified(int modified) {
  // Each change of a unit counts as a change of its LV, so the mark is passed upwards as well.
  if (ZRLV* lv = GetLV()) lv->SetModified(modified);
  ZRPersistentNode::SetModified(modified);
}

void ZRVergabeEinheit::MarkLvModified() {
  if (ZRLV* lv = GetLV()) lv->SetModified(1);
}

// ---- designations --------------------------------------------------------------------------

void ZRVergabeEinheit::SetKurzBez(const ZRString& text, int unique) {
  // Equal text ends the call only if the unit already has a text. A first assignment goes on even
  // when the text is empty, so that the text comes into being.
  if (m_hasKurzBez && m_kurzBezPtr.GetText() == text) return;
  ZRString candidate = text;
  if (unique) {
    ZRPersistentNode* top = TopNode();
    int counter = 1;
    // After a clash the whole tree is walked again, because the new candidate may equal a name
    // already passed. If "Roof" and "Roof:1" exist, "Roof" becomes "Roof:1" and then "Roof:2".
    for (bool clash = true; clash;) {
      clash = false;
      for (ZRPersTreePreOrderIterator it(top); !it.IsDone(); it.Next()) {
        auto* node = korvel::FastCast<ZRVergabeEinheit*>(it.CurrentNode());
        if (!node || (node == this && m_hasKurzBez)) continue;
        if (node == this) continue;  // a unit never clashes with itself
        if (node->GetKurzBez() == candidate) {
          // Built from the text given and not from the last candidate, so suffixes do not pile up
          // as in "Roof:1:2".
          candidate = text + ":" + ZRString(std::to_string(counter++));
          clash = true;
          break;
        }
      }
    }
  }
  SetLongText(m_kurzBezPtr, m_hasKurzBez, candidate);
}

void ZRVergabeEinheit::SetLongText(ZRVarTextPtr& holder, bool& exists, const ZRString& text) {
  // Creating the text marks the unit modified as well, or a stored unit
  // would lose it at the next save.
  const bool changed = holder.SetText(text);
  if (changed || !exists) SetModified(1);
  exists = true;
}

void ZRVergabeEinheit::SetBez(const ZRString& text) {
  if (m_hasBez && m_bezPtr.GetText() == text) return;
  SetLongText(m_bezPtr, m_hasBez, text);
}

void ZRVergabeEinheit::SetBezAG(const ZRString& text) {
  if (m_hasBezAG && m_bezAGPtr.GetText() == text) return;
  SetLongText(m_bezAGPtr, m_hasBezAG, text);
}

void ZRVergabeEinheit::SetPosition(int pos) {
  if (pos == m_pos) return;
  m_pos = pos;
  MarkLvModified();
}

// ---- flags ---------------------------------------------------------------------------------

int ZRVergabeEinheit::SetFlagBit(unsigned mask, int on) {
  // The whole word is compared before and after, so setting a bit that is already set leaves the
  // unit unmodified. The answer is 1 in either case.
  const int old = m_flag;
  m_flag = on ? static_cast<int>(static_cast<unsigned>(m_flag) | mask)
              : static_cast<int>(static_cast<unsigned>(m_flag) & ~mask);
  if (old != m_flag) SetModified(1);
  return 1;
}

int ZRVergabeEinheit::SetCategory(unsigned mask, int on) {
  const int old = m_flag;
  // All reference categories are cleared before one is set, which keeps at most one in the word;
  // the load treats more than one as damage. Switching off therefore removes whichever category is
  // set, not just that of the mask.
  unsigned word = static_cast<unsigned>(m_flag) & ~static_cast<unsigned>(FLAG_BEZUG_ALL);
  if (on) word |= mask;
  m_flag = static_cast<int>(word);
  if (old != m_flag) SetModified(1);
  return 1;
}

void ZRVergabeEinheit::SetDefaultSortierung(int sort) {
  const int old = m_flag;
  // The sorting occupies the four bits from bit 12 on: 7 is stored as 0x7000. Larger values are
  // cut to their low four bits, so 17 would be stored as 1.
  m_flag = static_cast<int>((static_cast<unsigned>(m_flag) & ~static_cast<unsigned>(FLAG_SORT)) |
                            ((static_cast<unsigned>(sort) & 0xFu) << 12));
  if (old != m_flag) SetModified(1);
}

int ZRVergabeEinheit::GetDefaultSortierung() const {
  const int sort = static_cast<int>((static_cast<unsigned>(m_flag) & FLAG_SORT) >> 12);
  // Only 1 and 7 are answered as stored and everything else reads as 1. That includes a new unit,
  // whose starting word 0x200 has 0 in these bits.
  return sort == 1 || sort == 7 ? sort : 1;
}

// ---- active unit ---------------------------------------------------------------------------

std::vector<ZRVergabeEinheit*> ZRVergabeEinheit::LeafUnits() {
  std::vector<ZRVergabeEinheit*> units;
  ZRPersistentNode* parent = GetParent();
  // Only units directly below the root are gathered. A unit without a parent stands for itself if
  // it has no children; for the root, or a unit deeper in the tree, the list is empty.
  if (!parent || !parent->IsRootItem()) {
    if (!parent && !IsRootItem() && GetNumChilds() == 0) units.push_back(this);
    return units;
  }
  for (long i = 0; i < parent->GetNumChilds(); ++i) {
    auto* unit = korvel::FastCast<ZRVergabeEinheit*>(parent->GetChildAt(static_cast<int>(i)));
    if (unit && unit->GetNumChilds() == 0) units.push_back(unit);
  }
  return units;
}

ZRVergabeEinheit* ZRVergabeEinheit::GetVergabeEinheitActive() {
  // If several units have the active bit, the first in tree order is the active one.
  for (ZRVergabeEinheit* unit : LeafUnits())
    if (unit->IsActiveVE()) return unit;
  return nullptr;
}

void ZRVergabeEinheit::SetActive(int active) {
  // The root and units with children cannot be active; the call leaves them as they are.
  if (IsRootItem() || GetNumChilds() > 0) return;
  bool firstSeen = false;
  for (ZRVergabeEinheit* unit : LeafUnits()) {
    if (unit == this || !unit->IsActiveVE()) {
      if (unit != this && unit->IsActiveVE()) firstSeen = true;
      continue;
    }
    // Activating clears the bit of all other units. Deactivating keeps the first other active one
    // and clears the rest: with A, B and C active, SetActive(0) on C leaves only A.
    if (active == 1 || firstSeen) unit->SetActiveVE(0);
    firstSeen = true;
  }
  SetActiveVE(active);
}

int ZRVergabeEinheit::IsActive() {
  if (IsRootItem() || GetNumChilds() > 0) return 0;
  // The bit alone is not enough: a unit that has it still answers 0 if an earlier one has it too.
  return GetVergabeEinheitActive() == this ? 1 : 0;
}

void ZRVergabeEinheit::DeactivateActiveVergabeEinheiten(int all) {
  bool first = true;
  for (ZRVergabeEinheit* unit : LeafUnits()) {
    if (!unit->IsActiveVE()) continue;
    // The first active unit keeps its bit unless all is 1, so a call with 0 only removes surplus
    // ones.
    if (!first || all == 1) unit->SetActiveVE(0);
    first = false;
  }
}

void ZRVergabeEinheit::SetActiveVE(int active) { SetFlagBit(FLAG_ACTIVE, active != 0 ? 1 : 0); }

int ZRVergabeEinheit::IsKasDefined() {
  auto* root = korvel::FastCast<ZRVergabeKASRoot*>(GetVergabeKAS());
  return root ? root->IsKasType() : 0;
}

int ZRVergabeEinheit::IsGewerkDefined() {
  auto* root = korvel::FastCast<ZRVergabeKASRoot*>(GetVergabeKAS());
  return root ? root->IsGewerkType() : 0;
}

int ZRVergabeEinheit::IncludesKAS(const ZRString& kas) {
  ZRPersistentNode* root = GetVergabeKAS();
  if (!root) return 0;
  ZRPersTreePreOrderIterator it(root);
  // The walk starts at the root entry, which is stepped over before the first comparison.
  for (it.Next(); !it.IsDone(); it.Next())
    if (auto* entry = korvel::FastCast<ZRVergabeKAS*>(it.CurrentNode()); entry && entry->GetKAS() == kas) return 1;
  return 0;
}

ZRVergabeBieter* ZRVergabeEinheit::GetBieterForAdress(ZRFirmenAdresse* address) {
  if (!address) return nullptr;
  for (ZRVergabeBieter* bidder : BiddersBelowRoot()) {
    // The type of this pointer selects the overload that answers the private address first and
    // otherwise the master-data one. The comparison is by object, so an equal address held in
    // another object does not match.
    ZRFirmenAdresse* linked = nullptr;
    if (bidder->IsActive() && bidder->IsReal() && bidder->GetBieterAdr(linked) && linked == address) return bidder;
  }
  return nullptr;
}

// ---- reference bidder ----------------------------------------------------------------------

std::vector<ZRVergabeBieter*> ZRVergabeEinheit::BiddersBelowRoot() {
  std::vector<ZRVergabeBieter*> bidders;
  if (!m_vergabeBieter) return bidders;
  ZRPersTreePreOrderIterator it(m_vergabeBieter);
  // The first step skips the award bidder itself. Callers receive a finished list, so they can
  // change bidders while looping without disturbing the tree walk.
  for (it.Next(); !it.IsDone(); it.Next())
    if (auto* bidder = korvel::FastCast<ZRVergabeBieter*>(it.CurrentNode())) bidders.push_back(bidder);
  return bidders;
}

void ZRVergabeEinheit::ResetBieterBezug() {
  if (!m_vergabeBieter) return;
  // The mark can sit on a bidder of the subtree, on a computed one or on the award bidder, so all
  // three places are cleared. The category in the unit's flag word is not touched here.
  for (ZRVergabeBieter* bidder : BiddersBelowRoot())
    if (bidder->IsBezug()) bidder->SetBezug(0);
  for (ZRVergabeBieter* bidder : {m_idealBieter, m_mittelwertBieter, m_maximaBieter, m_eigenKalkulationBieter, m_gdvBieter})
    if (bidder) bidder->SetBezug(0);
  m_vergabeBieter->SetBezug(0);
}

int ZRVergabeEinheit::SetBezug(ZRVergabeBieter* bidder, int /*unused*/) {
  if (!bidder) return 0;
  // Cleared before the new mark is set, so that this bidder ends up as the only one with it, even
  // if it had the mark before.
  ResetBieterBezug();
  bidder->SetBezug(1);
  const unsigned kind = bidder->GetBieterState();
  struct Category {
    unsigned kind;
    unsigned category;
  };
  // The kinds exclude each other, so normally one row fits. Should several bits be set, the first
  // row in this order decides, and a bidder without a kind leaves the category as it was.
  constexpr Category order[] = {
      {ZRVergabeBieter::TYPE_EIGENKALK, FLAG_EIGENKALK_BEZUG}, {ZRVergabeBieter::TYPE_GDV, FLAG_GDV_BEZUG},
      {ZRVergabeBieter::TYPE_IDEAL, FLAG_IDEAL_BEZUG},         {ZRVergabeBieter::TYPE_MAXIMA, FLAG_MAXIMA_BEZUG},
      {ZRVergabeBieter::TYPE_MITTEL, FLAG_MITTEL_BEZUG},       {ZRVergabeBieter::TYPE_VERGABE, FLAG_VERGABE_BEZUG},
      {ZRVergabeBieter::TYPE_REAL, FLAG_REAL_BEZUG},
  };
  for (const Category& c : order) {
    if ((kind & c.kind) != 0) {
      SetCategory(c.category, 1);
      break;
    }
  }
  return 1;
}

int ZRVergabeEinheit::CollectMarked(const ZRPtrArray<ZRVergabeBieter*>& from, ZRPtrArray<ZRVergabeBieter*>& out,
                                    int qt) {
  for (int i = 0; i < from.GetSize(); ++i) {
    ZRVergabeBieter* bidder = from.GetAt(i);
    // A negative quantity type asks for the general mark, any other for the mark of that quantity
    // type.
    const bool marked = qt < 0 ? bidder->IsBezug() != 0 : bidder->IsBezugMengenabhaengig(static_cast<unsigned char>(qt)) != 0;
    if (marked) out.Add(bidder);
  }
  // Exactly one entry counts as a clear result. None or several answer 0, though the marked
  // bidders have been added to the list all the same.
  return out.GetSize() == 1 ? 1 : 0;
}

int ZRVergabeEinheit::GetBezugsBieterRealKategorie(ZRPtrArray<ZRVergabeBieter*>& out) {
  ZRPtrArray<ZRVergabeBieter*> real;
  GetRealVergabeBieter(real, 0, NuSortNone, nullptr);
  return CollectMarked(real, out, -1);
}

int ZRVergabeEinheit::GetBezugsBieterFiktivKategorie(ZRPtrArray<ZRVergabeBieter*>& out) {
  ZRPtrArray<ZRVergabeBieter*> computed;
  // Both calls fill the same list, so the search covers the virtual and the calculated bidders in
  // one go.
  GetVirtualVergabeBieter(computed, 0);
  GetCalcBezugsBieter(computed, 0);
  return CollectMarked(computed, out, -1);
}

int ZRVergabeEinheit::GetBezugsBieterRealSonderKategorie(unsigned char qt, ZRPtrArray<ZRVergabeBieter*>& out) {
  ZRPtrArray<ZRVergabeBieter*> cheapest;
  GetGuenstigteRealeBieter(qt, cheapest);
  return CollectMarked(cheapest, out, qt);
}

bool ZRVergabeEinheit::GetBezugsBieter(unsigned char qt, ZRPtrArray<ZRVergabeBieter*>& out) {
  // The order is the precedence: a marked real bidder, the cheapest real ones, then a marked
  // computed bidder. The first two are tried only when the unit's category asks for them.
  if (IsRealBezug() && GetBezugsBieterRealKategorie(out)) return true;
  if (IsGuenstigsterBezug() && GetGuenstigteRealeBieter(qt, out)) return true;
  if (GetBezugsBieterFiktivKategorie(out)) return true;
  // Last resort when no mark gives a clear answer. A unit made without computed bidders has no
  // ideal bidder either and answers false.
  if (m_idealBieter) {
    out.Add(m_idealBieter);
    return true;
  }
  return false;
}

int ZRVergabeEinheit::SetBezugsBieterRealKategorie(ZRVergabeBieter* bidder) {
  // Sets only the mark. Other bidders keep theirs and the unit's category stays, in contrast to
  // SetBezug. The same holds for the two setters that follow.
  return bidder && bidder->IsReal() ? bidder->SetBezug(1) : 0;
}

int ZRVergabeEinheit::SetBezugsBieterFiktivKategorie(ZRVergabeBieter* bidder) {
  return !bidder || bidder->IsReal() ? 0 : bidder->SetBezug(1);
}

int ZRVergabeEinheit::SetBezugsBieterRealSonderKategorie(unsigned char qt, ZRVergabeBieter* bidder) {
  return bidder && bidder->IsReal() ? bidder->SetBezugMengenabhaengig(1, qt) : 0;
}

ZRString ZRVergabeEinheit::GetBezBezugsBieter() {
  ZRString text;
  if (!m_vergabeBieter) return text;
  for (ZRVergabeBieter* bidder : BiddersBelowRoot()) {
    if (bidder->IsBezug()) {
      text = bidder->GetFullBez(true, true);
      break;
    }
  }
  // A marked computed bidder takes precedence over the one found in the subtree, and so does the
  // award bidder below; the subtree's text is returned only if neither has the mark. Computed
  // bidders are named without the award prefix.
  for (ZRVergabeBieter* bidder : {m_idealBieter, m_mittelwertBieter, m_maximaBieter, m_eigenKalkulationBieter, m_gdvBieter})
    if (bidder && bidder->IsBezug()) return bidder->GetFullBez(true, false);
  if (m_vergabeBieter->IsBezug()) return m_vergabeBieter->GetFullBez(true, true);
  return text;
}

// ---- award state ---------------------------------------------------------------------------

bool ZRVergabeEinheit::FindAward(ZRVergabeBieter** out, bool partial) {
  if (!m_vergabeBieter) return false;
  if (out) *out = nullptr;
  // One search serves both questions; the argument chooses between the partial and the full award.
  auto awarded = [partial](ZRVergabeBieter* b) { return partial ? b->IsTeilVergabe() != 0 : b->IsVergabeDone() != 0; };
  // Walked in place (asked per position, so nothing is allocated).
  if (ZRVergabeBieter* found = FirstBelow(m_vergabeBieter, awarded)) {
    if (out) *out = found;
    return true;
  }
  // Own costing and award limit are left out, since SetVergabeDone refuses these kinds.
  for (ZRVergabeBieter* bidder : {m_idealBieter, m_mittelwertBieter, m_maximaBieter}) {
    if (bidder && awarded(bidder)) {
      if (out) *out = bidder;
      return true;
    }
  }
  return false;
}

bool ZRVergabeEinheit::IsVergabeDone(ZRVergabeBieter** bidder) { return FindAward(bidder, false); }
bool ZRVergabeEinheit::IsTeilVergabe(ZRVergabeBieter** bidder) { return FindAward(bidder, true); }

bool ZRVergabeEinheit::GetVergBieterRoot(ZRVergabeBieter*& out) {
  // The answer is true in every case, so the caller has to test the pointer: it is null until a
  // full or partial award exists.
  out = m_vergabeBieter && (IsVergabeDone(nullptr) || IsTeilVergabe(nullptr)) ? m_vergabeBieter : nullptr;
  return true;
}

// ---- values --------------------------------------------------------------------------------

void ZRVergabeEinheit::SetDateValue(ZRDate& member, const ZRDate& date) {
  if (member == date) return;
  member = date;
  MarkLvModified();
  SetModified(1);
}

void ZRVergabeEinheit::SetTextValue(ZRString& member, const ZRString& text) {
  if (member == text) return;
  member = text;
  MarkLvModified();
  SetModified(1);
}

void ZRVergabeEinheit::SetAusschreibungsUnterlagen(const ZRString& text) {
  // SetText tells whether the text changed, which takes the place of the comparison the other
  // setters make.
  if (!m_unterlagen.SetText(text)) return;
  MarkLvModified();
  SetModified(1);
}

void ZRVergabeEinheit::SetSkonto(const ZRNumber& value) {
  if (!(value != m_skonto)) return;
  m_skonto = value;
  SetModified(1);
}

void ZRVergabeEinheit::SetEinbehalt(const ZRNumber& value) {
  if (!(value != m_einbehalt)) return;
  m_einbehalt = value;
  SetModified(1);
}

void ZRVergabeEinheit::SetVergabeBearbeiter(const ZRString& text) {
  if (text == m_vergabeBearbeiter) return;
  m_vergabeBearbeiter = text;
  SetModified(1);
}

ZRString ZRVergabeEinheit::GetZielKAS() {
  // Reading can change the unit: a stored value with surrounding blanks is trimmed, and the unit
  // is marked so that the trimmed form gets saved. Trimming only shortens, so comparing lengths is
  // enough.
  const std::size_t before = m_zielKAS.size();
  m_zielKAS.Trim();
  if (m_zielKAS.size() != before) SetModified(1);
  return m_zielKAS;
}

void ZRVergabeEinheit::SetZielKAS(const ZRString& text) {
  ZRString trimmed = text;
  trimmed.Trim();
  // Compared after trimming, so input that differs only in outer blanks is no change.
  if (trimmed == m_zielKAS) return;
  m_zielKAS = trimmed;
  SetModified(1);
}

// ---- grid fields ---------------------------------------------------------------------------

ZRString ZRVergabeEinheit::GetFieldValue(unsigned id) {
  switch (id) {
    case 1053: return m_vergabeDatum.Format();
    // Short designation and designation joined: "07" and "Roofing" give "07: Roofing", and without
    // a designation just "07".
    case 13680: {
      ZRString text = GetKurzBez();
      const ZRString bez = GetBez();
      if (!bez.empty()) text += ": " + bez;
      return text;
    }
    case 13681: return m_ausschreibevolumen;
    case 13682: return m_ausfuehrungsbeginn;
    case 13683: return m_ausfuehrungsende;
    case 13684: return m_rueckgabe.Format();
    case 13685: return m_gewaehrleistung;
    case 13691: return GetAusschreibungsUnterlagen();
    case 13699: return m_bindeFrist.Format();
    default: return ZRString();
  }
}

int ZRVergabeEinheit::SetDateFromText(ZRDate& member, const ZRString& text, bool alwaysMark) {
  ZRDate date;
  // An empty text skips the parsing and leaves the date empty, which is how a user clears the
  // field.
  if (!text.empty()) {
    try {
      date.SetText(text);
    } catch (...) {
      return 0;  // no date: the stored one stays
    }
    // Every refusal comes before the first assignment, so input that is no valid date changes
    // nothing.
    if (!date.IsValid()) return 0;
  }
  // With this set, the unit and its LV are marked even when the date stays the same.
  if (alwaysMark) {
    member = date;
    MarkLvModified();
    SetModified(1);
  } else {
    SetDateValue(member, date);
  }
  return 1;
}

int ZRVergabeEinheit::SetFieldValue(unsigned id, const ZRString& value) {
  switch (id) {
    // Unknown ids are turned away before the right to change is asked. 13680 is absent because it
    // is put together from two texts and can only be read. A new writable field needs an entry
    // here and in the second switch.
    case 1053: case 13681: case 13682: case 13683: case 13684: case 13685: case 13691: case 13699: break;
    default: return 0;
  }
  // A grid write changes the LV: it needs the LV's right to change.
  if (ZRLV* lv = GetLV(); lv && lv->IsModifyAllowed(1) == 0) return 0;
  // Trimmed before use, so input of blanks alone counts as empty and clears a date field.
  ZRString text = value;
  text.Trim();
  switch (id) {
    case 1053: return SetDateFromText(m_vergabeDatum, text, false);
    case 13681: SetAusschreibeVolumen(text); return 1;
    case 13682: SetAusfuehrungsBeginn(text); return 1;
    case 13683: SetAusfuehrungsEnde(text); return 1;
    case 13684: return SetDateFromText(m_rueckgabe, text, true);
    case 13685: SetGewaehrleistung(text); return 1;
    case 13691: SetAusschreibungsUnterlagen(text); return 1;
    case 13699: return SetDateFromText(m_bindeFrist, text, true);
    default: return 0;
  }
}

std::unique_ptr<ZRAuftragsLvUpdateHelper> ZRVergabeEinheit::CreateAuftragsLvUpdateHelper() {
  // The caller owns the helper, which is given a plain pointer to this unit.
  return std::make_unique<ZRAuftragsLvUpdateHelper>(this);
}

