// The award-factor evaluation and its row.

#include "evaluation/ZRLVExNF.h"

#include <algorithm>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "evaluation/ZRLVExKAS.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lvkinds/ZRLVAngebot.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "support/ZRException.h"
#include "support/ZRTreeIterator.h"

// Turns an LV's calculated cost estimates into rows per cost type and shows how award factors
// change them. A build first fills hash tables per cost type from the LV's estimate trees, then
// lays out rows and subtotals in structure order, and last stores costs before and after the
// factor on the cost type rows. Those stored costs need filled tables, while quantities, subtotals
// and the LV sum are worked out from the extraction at each request. Edited factors go into the
// caller's table and take effect in the rows at once; the LV receives them when the save event
// reaches TransferNF.
ZR_IMPLEMENT_DYNCREATE(ZRKasVFAuswItem, ZRModelObject, 60841)

namespace {

ZRNumber NumberOfNf(const ZRFormulaNumber& f) { return static_cast<const ZRNumber&>(f); }

// An empty or zero quantity counts like 1: costs of 500 without a quantity give 500 per unit. A
// math fault gives an empty number, unlike BeforeFactorNf, which then hands back its input.
ZRNumber QuotientOrNf(const ZRNumber& c, const ZRNumber& q) {
  if (q.IsEmpty() || q.IsZero() || c.IsEmpty()) return c;
  try {
    return c / q;
  } catch (const ZRMathException&) {
    return ZRNumber();
  }
}

// K before a factor F: K / F, K itself for an empty or zero factor or a fault.
ZRNumber BeforeFactorNf(const ZRNumber& k, const ZRNumber& f) {
  // A missing factor means that no factor was applied, so the costs stand as they are. With a
  // factor, 110 at 1.1 goes back to 100.
  if (f.IsEmpty() || f.IsZero()) return k;
  try {
    return k / f;
  } catch (const ZRMathException&) {
    return k;
  }
}

}  // namespace

// ---- the row -----------------------------------------------------------------------------------------------

bool ZRKasVFAuswItem::HasUnit() const { return m_kostenart && m_kostenart->GetEinh(); }

// Does not ask whether the cost type has a unit. GetMenge adds that test, while the cost per unit
// of the OEK getters also works for cost types without one.
ZRNumber ZRKasVFAuswItem::CurrentMenge() const {
  return m_extraction && m_kostenart ? m_extraction->GetMenge(m_kostenart) : ZRNumber();
}

// A row without cost type, such as the LV sum, has no level. Without a cost structure a cost type
// row reports level 1.
ZRNumber ZRKasVFAuswItem::GetKasEbene() const {
  ZRKostenstruktur* structure = m_extraction ? kas_eval::StructureOf(m_extraction->GetLv()) : nullptr;
  if (!m_kostenart) return ZRNumber();
  return ZRNumber(structure ? structure->GetLevelOf(m_kostenart) : 1);
}

// The missing cost type is tested first because the LV sum row has none to ask. A subtotal carries
// the cost type of its heading, so its type must be tested before the cost type's own text is
// returned.
ZRString ZRKasVFAuswItem::GetKas() const {
  ZRString text;
  if (!m_kostenart) {
    text.LoadTabField(4921, "", 0);
    return text;
  }
  if (m_type == ZWISCHENSUMME) {
    text.LoadTabField(4801, "", 0);
    return text;
  }
  return m_kostenart->GetKas();
}

ZRString ZRKasVFAuswItem::GetKostenartKurzBez() const { return m_kostenart ? m_kostenart->GetKurzBez() : ZRString(); }
ZRString ZRKasVFAuswItem::GetKostenartBez() const { return m_kostenart ? m_kostenart->GetBez() : ZRString(); }
ZRString ZRKasVFAuswItem::GetKostenartTStamp() const {
  return m_kostenart && m_type != ZWISCHENSUMME ? m_kostenart->GetTStamp().Format() : ZRString();
}

// Gives the quantity even when the cost type has no unit; GetLvMenge and GetVaMenge put the unit
// test in front of these OEK getters.
ZRNumber ZRKasVFAuswItem::GetLvMengeOEK() const {
  return m_extraction && m_kostenart ? m_extraction->GetLvMenge(m_kostenart) : ZRNumber();
}
ZRNumber ZRKasVFAuswItem::GetVaMengeOEK() const {
  return m_extraction && m_kostenart ? m_extraction->GetVaMenge(m_kostenart) : ZRNumber();
}
ZRNumber ZRKasVFAuswItem::GetLvMenge() const { return HasUnit() ? GetLvMengeOEK() : ZRNumber(); }
ZRNumber ZRKasVFAuswItem::GetVaMenge() const { return HasUnit() ? GetVaMengeOEK() : ZRNumber(); }
ZRNumber ZRKasVFAuswItem::GetDeMenge() const {
  return m_extraction && HasUnit() ? m_extraction->GetDeMenge(m_kostenart) : ZRNumber();
}
ZRNumber ZRKasVFAuswItem::GetDeKosten() const {
  return m_extraction && HasUnit() ? m_extraction->GetDeKosten(m_kostenart) : ZRNumber();
}

// A subtotal walks the extraction's rows at each call, so its result follows the rows as they
// stand. The cast drops const only to fit the parameter type; the walk just looks the row up and
// reads it.
ZRNumber ZRKasVFAuswItem::GetMenge() const {
  if (m_type == ZWISCHENSUMME) {
    return m_extraction ? m_extraction->GetMengeSummeGleicheEinh(const_cast<ZRKasVFAuswItem*>(this), false)
                        : ZRNumber();
  }
  return HasUnit() ? CurrentMenge() : ZRNumber();
}

ZRNumber ZRKasVFAuswItem::GetMengeSonderfall() const {
  if (m_type == ZWISCHENSUMME) {
    return m_extraction ? m_extraction->GetMengeSummeGleicheEinh(const_cast<ZRKasVFAuswItem*>(this), true)
                        : ZRNumber();
  }
  return m_extraction && HasUnit() ? m_extraction->GetMengeSonderfall(m_kostenart) : ZRNumber();
}

ZRString ZRKasVFAuswItem::GetEinheit() const {
  if (m_type == ZWISCHENSUMME) {
    return m_extraction ? m_extraction->GetEinheitSummeGleicheEinh(const_cast<ZRKasVFAuswItem*>(this)) : ZRString();
  }
  return HasUnit() ? m_kostenart->GetEinh()->GetUnit() : ZRString();
}

// Three sources: the LV sum adds up the extraction's rows, a subtotal adds its subtree, and a cost
// type row returns what SetKosten stored. The row without cost type must go first, since the later
// cases need one.
ZRNumber ZRKasVFAuswItem::GetKosten() const {
  if (!m_kostenart) return m_extraction ? m_extraction->GetSummeKosten() : ZRNumber();
  if (m_type == ZWISCHENSUMME) {
    return m_extraction ? m_extraction->GetKostenartSumme(const_cast<ZRKasVFAuswItem*>(this)) : ZRNumber();
  }
  return m_intKosten;
}

ZRNumber ZRKasVFAuswItem::GetKostenSonderfall() const {
  if (!m_kostenart) return m_extraction ? m_extraction->GetSummeKostenSonderfall() : ZRNumber();
  if (m_type == ZWISCHENSUMME) {
    return m_extraction ? m_extraction->GetKostenartSummeSonderfall(const_cast<ZRKasVFAuswItem*>(this))
                        : ZRNumber();
  }
  return m_intKostenSonderfall;
}

// Outside local mode the costs after the factor are computed anew from the costs before it, so an
// edited factor shows without a rebuild. Stored costs of 110 at an LV factor of 1.1 give 100
// before the factor; after an edit to 1.2 this returns 120. Local mode returns the stored value
// instead.
ZRNumber ZRKasVFAuswItem::GetKostenVF() const {
  if (m_type == ZWISCHENSUMME) {
    return m_extraction ? m_extraction->GetSummeVFItemKosten(const_cast<ZRKasVFAuswItem*>(this)) : ZRNumber();
  }
  if (!m_kostenart) return m_extraction ? m_extraction->GetSummeVFKosten() : ZRNumber();
  if (m_localMode) return m_intKostenVF;
  const ZRNumber r = NumberOfNf(GetResVergabeFaktor());
  if (!r.IsEmpty() && !m_intKosten.IsEmpty()) return ZRNumber::MultiplyInto(m_intKosten, r);
  return m_intKosten;
}

// Costs before the factor minus costs after it, so a factor above 1 gives a negative result: 100
// against 120 is -20. A difference that rounds to zero at two decimals, such as 0.004, comes back
// empty.
ZRNumber ZRKasVFAuswItem::GetVergabeGewinn() const {
  const ZRNumber k = GetKosten();
  const ZRNumber vf = GetKostenVF();
  if (k.IsEmpty() || vf.IsEmpty()) return ZRNumber();
  ZRNumber gain = k - vf;
  gain.Round(2);
  if (gain.IsZero()) return ZRNumber();
  return gain;
}

ZRNumber ZRKasVFAuswItem::GetKostenEinheit() const {
  return m_type != ZWISCHENSUMME && HasUnit() ? GetKostenEinheitOEK() : ZRNumber();
}
ZRNumber ZRKasVFAuswItem::GetKostenEinheitNF() const {
  return m_type != ZWISCHENSUMME && HasUnit() ? GetKostenEinheitNFOEK() : ZRNumber();
}

// Numerator and divisor both take in the special case, so they cover the same estimates: costs of
// 900 and 100 over quantities of 40 and 10 give 20 per unit.
ZRNumber ZRKasVFAuswItem::GetKostenEinheitOEK() const {
  if (!m_extraction || m_type == ZWISCHENSUMME || !m_kostenart) return ZRNumber();
  const ZRNumber c = GetKosten() + GetKostenSonderfall();
  const ZRNumber q = CurrentMenge() + m_extraction->GetMengeSonderfall(m_kostenart);
  return QuotientOrNf(c, q);
}

// Here the special case enters neither side: costs after the factor are divided by the ordinary
// quantity alone.
ZRNumber ZRKasVFAuswItem::GetKostenEinheitNFOEK() const {
  if (!m_extraction || m_type == ZWISCHENSUMME || !m_kostenart) return ZRNumber();
  return QuotientOrNf(GetKostenVF(), CurrentMenge());
}

ZRFormulaNumber ZRKasVFAuswItem::GetKostenEinheitZurueck() const {
  return m_extraction && m_kostenart ? m_extraction->GetKostenEinheitZurueck(m_kostenart) : ZRFormulaNumber();
}

void ZRKasVFAuswItem::SetKostenEinheitZurueck(const ZRFormulaNumber& value) {
  if (m_extraction && m_kostenart) m_extraction->SetKostenEinheitZurueck(m_kostenart, value);
}

ZRFormulaNumber ZRKasVFAuswItem::GetRealVergabeFaktor() const {
  return m_extraction && IsOwn() ? m_extraction->GetVergabeFaktor(m_kostenart) : ZRFormulaNumber();
}

ZRFormulaNumber ZRKasVFAuswItem::GetLokalenVergabeFaktor() const {
  return m_localMode ? m_lokalerVergabeFaktor : ZRFormulaNumber();
}

ZRFormulaNumber ZRKasVFAuswItem::GetResVergabeFaktor() const {
  if (m_localMode) return m_lokalerVergabeFaktor;
  return m_extraction && IsOwn() ? m_extraction->GetResVergabeFaktor(m_kostenart) : ZRFormulaNumber();
}

void ZRKasVFAuswItem::SetVergabeFaktor(const ZRFormulaNumber& factor) {
  if (m_extraction && m_kostenart) m_extraction->SetVergabeFaktor(m_kostenart, factor);
}

// A getter with side effects. An empty factor is replaced by the cost type's own default, or by 1
// when that is empty too. Taking over the default can write to the factor table, mark the LV as
// modified and send a message, so calls from display code can change state.
ZRFormulaNumber ZRKasVFAuswItem::GetVergabeFaktor() {
  if (!m_extraction || !m_kostenart || (m_type == ZWISCHENSUMME && !m_localMode)) return ZRFormulaNumber();
  ZRFormulaNumber n = m_localMode ? m_lokalerVergabeFaktor : GetRealVergabeFaktor();
  if (n.IsEmpty()) {
    n = m_kostenart->GetNF();
    if (n.IsEmpty()) {
      n = ZRFormulaNumber(ZRNumber(1));
    } else {
      // The default of the cost structure is taken over only where factors
      // are edited (a table) and the LV may be changed: a report reads it
      // and marks nothing.
      ZRLV* lv = m_extraction->GetLv();
      if (m_extraction->HasFaktorTable() && lv && lv->IsModifyAllowed(1)) {
        // The table entry and the NF mark belong together: TransferNF writes the table into the LV
        // only while the mark is set.
        m_extraction->SetVergabeFaktor(m_kostenart, n);
        lv->SetNFModified(1);
        lv->SetModified(1);
      }
      m_extraction->SetFlagNFausKS();
    }
    // The flag reads 1 only while the counter is exactly 1. The first default taken over raises it
    // from 0 to 1; the next line raises it to 2 before the message goes out, so the message
    // appears once per extraction, even if a handler asks for the factor again.
    if (m_extraction->GetFlagNFausKS() == 1) {
      m_extraction->SetFlagNFausKS();
      ZRKorvelException message(static_cast<ZRErrorSeverity>(2), static_cast<ZRErrorRange>(2), 20273, 6, 0, 0,
                                nullptr);
      theActionPool.ExecuteActionsFor(m_extraction->GetLv(), ACTION_SHOW_MODEL_MESSAGE, 0, &message);
    }
  }
  return n;
}

// Asks the LV directly instead of the extraction's tables, with the quantity type set there. A
// null cost type asks for the total at the LV's root.
ZRNumber ZRKasVFAuswItem::GetKostenKostenart(ZRKostenart* kostenart) const {
  ZRLV* lv = m_extraction ? m_extraction->GetLv() : nullptr;
  if (!lv) return ZRNumber();
  if (kostenart) return lv->GetKosten(kas_eval::KeyOf(kostenart), 1, lv->GetMengenTyp());
  ZRLVLeistungsItem* root = kas_eval::RootOf(lv);
  return root ? ZRNumber(root->GetEKTSum(1, lv->GetMengenTyp())) : ZRNumber();
}

ZRNumber ZRKasVFAuswItem::GetKostenKostenartSonderfall(ZRKostenart* kostenart) const {
  ZRLV* lv = m_extraction ? m_extraction->GetLv() : nullptr;
  if (!lv) return ZRNumber();
  if (kostenart) return lv->GetKosten(kas_eval::KeyOf(kostenart), 0x400, lv->GetMengenTyp());
  ZRLVLeistungsItem* root = kas_eval::RootOf(lv);
  return root ? ZRNumber(root->GetEKTSum(0x400, lv->GetMengenTyp())) : ZRNumber();
}

// The costs in the table already contain the LV's factor, so they are stored as the value after
// it, and the value before it is found by division: 132 at 1.2 gives 110.
void ZRKasVFAuswItem::SetKosten() {
  if (!m_extraction || !m_kostenart || m_type == ZWISCHENSUMME || m_type == LVSUMME) return;
  ZRLV* lv = m_extraction->GetLv();
  ZRNumber f;
  if (lv) {
    // The divisor comes from the LV and not from the factor table, because the estimates were
    // calculated with the LV's factors. Dividing by an edited, not yet transferred factor would
    // give wrong costs before the factor.
    f = NumberOfNf(lv->GetBerechnungNFOption() != 0 ? lv->GetVergabeFaktorKumulativ(m_kostenart)
                                                     : lv->GetVergabeFaktor(m_kostenart));
  }
  const ZRNumber k = m_extraction->GetKosten(m_kostenart);
  m_intKostenVF = k;
  m_intKosten = BeforeFactorNf(k, f);
}

void ZRKasVFAuswItem::SetKostenSonderfall() {
  if (!m_extraction || !m_kostenart || m_type == ZWISCHENSUMME || m_type == LVSUMME) return;
  const ZRNumber r = NumberOfNf(GetResVergabeFaktor());
  const ZRNumber k = m_extraction->GetKostenSonderfall(m_kostenart);
  m_intKostenVFSonderfall = k;
  m_intKostenSonderfall = BeforeFactorNf(k, r);
}

bool ZRKasVFAuswItem::WriteBackRefValues(ZRPersistent* object) {
  if (!object || !m_kostenart || object != static_cast<ZRPersistent*>(m_kostenart)) return false;
  // Writes master data: refused when the cost type may not be changed.
  if (!m_kostenart->IsModifyAllowed(1)) return false;
  // The value is converted first so that the comparison below sets two amounts in the same
  // currency against each other; an equal rate is not written again.
  const ZRCurrencyNumber v = theCurrencyConversionManager.ConvertToKAW(NumberOfNf(GetKostenEinheitZurueck()));
  if (v.GetValue() == m_kostenart->GetKostenKAW().GetValue()) return false;
  m_kostenart->SetKosten(ZRFormulaCurrencyNumber(v));
  return true;
}

// ---- the extraction ------------------------------------------------------------------------------------------

ZRLVExNF::ZRLVExNF(ZRLVLeistungsItem* start, ZRNFFaktorTable* factors)
    : ZRLVExtraction(start), m_faktoren(factors), m_rowMap(new ZRSmallHash<ZRKostenart*, ZRKasVFAuswItem*>) {
  // Registered without a particular source, so TransferNF itself has to check that the event
  // concerns its own LV.
  theActionPool.AddAction(new ZRAction<ZRLVExNF>(this, &ZRLVExNF::TransferNF), nullptr, ACTION_NF_MODIFIED);
}

ZRLVExNF::~ZRLVExNF() {
  // DeleteRows also empties the row map, so it must run before the map is deleted. The LV sum row
  // is not in the array and needs its own delete. The actions hold a pointer to this object and
  // must not outlive it.
  DeleteRows();
  delete m_lvSumItem;
  delete m_rowMap;
  theActionPool.RemoveAllActionsOf(this);
}

// The array holds the cost type rows as well as the subtotals, so each is deleted through it once.
// The two vectors and the map only point to the same rows and are just emptied; deleting through
// them would free rows twice.
void ZRLVExNF::DeleteRows() {
  ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  for (ZRModelObject* row : *rows) delete row;
  rows->RemoveAll();
  m_kostenartRows.clear();
  m_sumRows.clear();
  m_rowMap->RemoveAll();
}

// A cost type without an entry gives an empty number, not zero.
ZRNumber ZRLVExNF::Value(const ZRNFWertTable& table, ZRKostenart* k) {
  const ZRNumber* v = table.FindValue(k);
  return v ? *v : ZRNumber();
}

// Quantity type 0 reads the LV quantities, any other type the VA quantities.
ZRNumber ZRLVExNF::GetMenge(ZRKostenart* k) const {
  ZRLV* lv = GetLv();
  return lv && lv->GetMengenTyp() != 0 ? GetVaMenge(k) : GetLvMenge(k);
}

// AddLvToKostenDict only adds to the tables, so the values of an earlier build have to go first.
void ZRLVExNF::CreateKostenDict() {
  for (ZRNFWertTable* t : {&m_kosten, &m_lvMengen, &m_vaMengen, &m_deKosten, &m_deMengen, &m_sfKosten, &m_sfMengen})
    t->RemoveAll();
  AddLvToKostenDict(GetLv());
}

void ZRLVExNF::AddLvToKostenDict(ZRLV* lv) {
  ZRLVLeistungsItem* root = kas_eval::RootOf(lv);
  ZRLV* own = GetLv();
  if (!root || !own) return;
  // The quantity type is that of the extraction's own LV, even when another LV is passed in, so
  // that the added values fit those already there.
  const int mt = own->GetMengenTyp();
  struct Tree {
    int category, qt;
    ZRNFWertTable* costs;
    ZRNFWertTable* quantities;
    bool special;
  };
  // LV and VA quantities are both collected, but ordinary costs come only from the tree that
  // matches the quantity type: with type 1 the first tree has a null cost table and the second
  // fills m_kosten. Type 6 feeds the DE tables, and category 0x400 the special case at the LV's
  // own quantity type.
  const Tree trees[] = {
      {1, 0, mt == 0 ? &m_kosten : nullptr, &m_lvMengen, false},
      {1, 1, mt == 1 ? &m_kosten : nullptr, &m_vaMengen, false},
      {1, 6, &m_deKosten, &m_deMengen, false},
      {0x400, mt, &m_sfKosten, &m_sfMengen, true},
  };
  for (const Tree& t : trees) {
    const auto qt = static_cast<MengenTyp>(t.qt);
    ZRLVKostenTable* costs = root->GetKosten(t.category, qt);
    ZRLVKostenTable* quantities = root->GetKASMengen(t.category, qt);
    ZRLVKostenAnsatzItem* tree = t.special
                                     ? root->CreateKostenAnsatzTreeFromCosts(costs, quantities, nullptr, false, nullptr)
                                     : root->CreateKostenMengenAnsatzTreeFromCosts(costs, quantities, nullptr, false,
                                                                                   nullptr);
    if (!tree) continue;
    // The tree goes on every path.
    struct Release {
      ZRLVLeistungsItem* root;
      ZRLVKostenAnsatzItem* tree;
      ~Release() { root->DeleteKostenansatzTree(tree); }
    } release{root, tree};
    for (ZRTreePreOrderIterator it(tree); !it.IsDone(); it.Next()) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(it.Current());
      ZRKostenart* k = line ? line->GetKostenArt() : nullptr;
      if (!k) continue;
      // The walk also visits the children, so a node with children may enter only its own share. A
      // node worth 100 with children worth 70 adds 30, the children add 70, and the total stays
      // 100.
      const bool inner = line->HasChilds() && line->GetNumChilds() > 0;
      const ZRNumber value = inner ? ZRNumber(line->GetEigenanteil()) : ZRNumber(line->GetWert());
      const ZRNumber quantity = inner ? ZRNumber(line->GetEigenanteilMenge()) : ZRNumber(line->GetMenge());
      if (t.costs) t.costs->AddValue(k, value);
      t.quantities->AddValue(k, quantity);
    }
  }
}

// A value of zero counts as data, an empty one does not. The DE tables are not asked, so a cost
// type with DE values alone gets no row by itself.
bool ZRLVExNF::HasOwnData(ZRKostenart* k) const {
  for (const ZRNFWertTable* t : {&m_lvMengen, &m_vaMengen, &m_sfMengen, &m_kosten, &m_sfKosten}) {
    const ZRNumber* v = t->FindValue(k);
    if (v && !v->IsEmpty()) return true;
  }
  return false;
}

// The mere presence of an entry is enough here, even one with an empty value; that is weaker than
// HasOwnData. It decides on subtotals, HasOwnData on rows.
bool ZRLVExNF::HasAnyEntry(ZRKostenart* k) const {
  for (const ZRNFWertTable* t : {&m_kosten, &m_sfKosten, &m_lvMengen, &m_vaMengen, &m_sfMengen})
    if (t->FindValue(k)) return true;
  return false;
}

// The map from cost type to row is filled only here; after an ordinary build it is empty. It is
// filled after the build because the build's DeleteRows clears it, and the first row of a cost
// type wins.
void ZRLVExNF::CreateAuswertungsItemArrayForNuPosCreation() {
  CreateAuswertungsItemArrayEx(0);
  m_rowMap->RemoveAll();
  for (ZRKasVFAuswItem* row : m_kostenartRows) {
    if (row->GetType() != ZRKasVFAuswItem::KOSTENART && row->GetType() != ZRKasVFAuswItem::KOPF) continue;
    if (!m_rowMap->FindValue(row->GetKostenart())) m_rowMap->SetAt(row->GetKostenart(), row);
  }
}

// Old rows go before anything else, so row pointers taken before a rebuild are invalid afterwards.
// The steps depend on each other: tables, rows, subtotals, then the stored costs.
void ZRLVExNF::CreateAuswertungsItemArrayEx(int localMode) {
  DeleteRows();
  if (localMode == 0) CreateKostenDict();
  ZRLV* lv = GetLv();
  ZRKostenstruktur* structure = kas_eval::StructureOf(lv);
  ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  if (structure) {
    for (ZRKostenart* c : structure->GetKostenarten()) {
      const std::vector<ZRKostenart*> subtree = structure->GetSubtreeKostenarten(c);
      // Data anywhere in the subtree, the cost type itself included, is enough. A row therefore
      // has its parent cost types as rows above it, even when these have no values of their own,
      // and subtotals find their heading.
      if (std::any_of(subtree.begin(), subtree.end(), [&](ZRKostenart* n) { return HasOwnData(n); })) {
        auto* row = new ZRKasVFAuswItem(c, this, ZRKasVFAuswItem::KOSTENART);
        row->SetLocalMode(localMode);
        m_kostenartRows.push_back(row);
      }
    }
    // Closes a stacked row's subtree: a subtotal at `at` (the end when -1)
    // when a cost type below has an entry; the flag when one has costs.
    auto close = [&](ZRKasVFAuswItem* w, int& at) {
      const std::vector<ZRKostenart*> subtree = structure->GetSubtreeKostenarten(w->GetKostenart());
      // Index 0 is the cost type itself; only those below it call for a subtotal.
      for (std::size_t i = 1; i < subtree.size(); ++i) {
        if (!HasAnyEntry(subtree[i])) continue;
        auto* sum = new ZRKasVFAuswItem(w->GetKostenart(), this, ZRKasVFAuswItem::ZWISCHENSUMME);
        w->SetType(ZRKasVFAuswItem::KOPF);
        sum->SetLocalMode(localMode);
        m_sumRows.push_back(sum);
        if (at < 0) {
          rows->Add(sum);
        } else {
          // The row that triggered the closing already stands at this position and moves down.
          // Counting on puts the next, outer subtotal behind the inner one and still ahead of that
          // row.
          rows->InsertAt(at++, sum);
        }
        break;
      }
      // Stricter than the subtotal test: only costs that are neither empty nor zero set the flag.
      // A child with a quantity of 5 and no costs leads to a subtotal but leaves the flag off.
      for (std::size_t i = 1; i < subtree.size(); ++i) {
        for (const ZRNFWertTable* t : {&m_kosten, &m_sfKosten}) {
          const ZRNumber* v = t->FindValue(subtree[i]);
          if (v && !v->IsEmpty() && !v->IsZero()) {
            w->SetHasKASChildKosten(true);
            return;
          }
        }
      }
    };
    std::vector<ZRKasVFAuswItem*> open;
    int previous = 1;
    for (ZRKasVFAuswItem* x : m_kostenartRows) {
      rows->Add(x);
      int p = rows->GetSize() - 1;
      const int level = structure->GetLevelOf(x->GetKostenart());
      // A drop in level closes the open headings from the inside out. For A (level 1), B (2), C
      // (3) and then D (1), B's subtotal goes in at index 3 and A's at index 4: A, B, C, sum B,
      // sum A, D. The level of the closed row becomes the previous one, which ends the loop after
      // A.
      while (!open.empty() && level < previous) {
        ZRKasVFAuswItem* w = open.back();
        open.pop_back();
        close(w, p);
        previous = structure->GetLevelOf(w->GetKostenart());
      }
      // Children in the structure are enough to go on the stack, whether they have rows or not;
      // close decides whether a subtotal follows.
      if (!structure->GetChildKostenarten(x->GetKostenart()).empty()) open.push_back(x);
      previous = level;
    }
    while (!open.empty()) {
      ZRKasVFAuswItem* w = open.back();
      open.pop_back();
      // No row follows any more, so -1 makes close append, again with the inner subtotal before
      // the outer one.
      int end = -1;
      close(w, end);
    }
    // The rows start with empty costs; these calls take them from the tables.
    for (ZRKasVFAuswItem* row : m_kostenartRows) {
      row->SetKosten();
      row->SetKostenSonderfall();
    }
  }
  delete m_lvSumItem;
  // Made even without a cost structure. It stays out of the array, since its costs are the sum
  // over the array and would otherwise ask for themselves.
  m_lvSumItem = new ZRKasVFAuswItem(nullptr, this, ZRKasVFAuswItem::LVSUMME);
  m_lvSumItem->SetLocalMode(localMode);
}

ZRKasVFAuswItem* ZRLVExNF::RowAt(int i) const {
  return static_cast<ZRKasVFAuswItem*>(GetAuswertungsItemArray()->GetAt(i));
}

int ZRLVExNF::IndexOf(const ZRKasVFAuswItem* row) const {
  const ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  for (int i = 0; i < rows->GetSize(); ++i)
    if (rows->GetAt(i) == row) return i;
  return -1;
}

// Subtotals are left out because they repeat the rows above them: rows of 100 and 50 with a
// subtotal of 150 give 150, not 300.
ZRNumber ZRLVExNF::GetSummeKosten() const {
  ZRNumber sum;
  for (int i = 0; i < GetAuswertungsItemArray()->GetSize(); ++i)
    if (ZRKasVFAuswItem* r = RowAt(i); r && r->GetType() != ZRKasVFAuswItem::ZWISCHENSUMME) sum += r->GetKosten();
  return sum;
}

ZRNumber ZRLVExNF::GetSummeVFKosten() const {
  ZRNumber sum;
  for (int i = 0; i < GetAuswertungsItemArray()->GetSize(); ++i)
    if (ZRKasVFAuswItem* r = RowAt(i); r && r->GetType() != ZRKasVFAuswItem::ZWISCHENSUMME) sum += r->GetKostenVF();
  return sum;
}

ZRNumber ZRLVExNF::GetSummeKostenSonderfall() const {
  ZRNumber sum;
  for (int i = 0; i < GetAuswertungsItemArray()->GetSize(); ++i)
    if (ZRKasVFAuswItem* r = RowAt(i); r && r->GetType() != ZRKasVFAuswItem::ZWISCHENSUMME)
      sum += r->GetKostenSonderfall();
  return sum;
}

ZRNumber ZRLVExNF::GetSummeVergabeGewinn() const {
  ZRNumber sum;
  for (int i = 0; i < GetAuswertungsItemArray()->GetSize(); ++i)
    if (ZRKasVFAuswItem* r = RowAt(i)) sum += r->GetVergabeGewinn();
  return sum;
}

namespace {
enum class SubtreeValueNf { Kosten, KostenVF, Sonderfall };

// In the array a subtotal stands behind its subtree, so the rows from the heading with the same
// cost type up to the subtotal are what it covers. Inner subtotals are skipped: a heading of 100,
// a child of 50 and an inner subtotal of 50 give 150.
ZRNumber SubtreeSumNf(const ZRPtrArray<ZRModelObject*>& rows, ZRKasVFAuswItem* sum, SubtreeValueNf what) {
  ZRNumber total;
  bool inside = false;
  for (int i = 0; i < rows.GetSize(); ++i) {
    auto* r = static_cast<ZRKasVFAuswItem*>(rows.GetAt(i));
    if (r == sum) break;
    if (!r || r->GetType() == ZRKasVFAuswItem::ZWISCHENSUMME) continue;
    if (!inside && r->GetKostenart() == sum->GetKostenart()) inside = true;
    if (!inside) continue;
    switch (what) {
      case SubtreeValueNf::Kosten: total += r->GetIntKosten(); break;
      case SubtreeValueNf::KostenVF: total += r->GetKostenVF(); break;
      case SubtreeValueNf::Sonderfall: total += r->GetIntKostenSonderfall(); break;
    }
  }
  return total;
}
}  // namespace

ZRNumber ZRLVExNF::GetKostenartSumme(ZRKasVFAuswItem* sum) const {
  return sum ? SubtreeSumNf(*GetAuswertungsItemArray(), sum, SubtreeValueNf::Kosten) : ZRNumber();
}
ZRNumber ZRLVExNF::GetSummeVFItemKosten(ZRKasVFAuswItem* sum) const {
  return sum ? SubtreeSumNf(*GetAuswertungsItemArray(), sum, SubtreeValueNf::KostenVF) : ZRNumber();
}
ZRNumber ZRLVExNF::GetKostenartSummeSonderfall(ZRKasVFAuswItem* sum) const {
  return sum ? SubtreeSumNf(*GetAuswertungsItemArray(), sum, SubtreeValueNf::Sonderfall) : ZRNumber();
}

bool ZRLVExNF::SumOfSameUnit(ZRKasVFAuswItem* sum, bool sonderfall, ZRNumber& total, ZRString& unit) const {
  total = ZRNumber();
  unit = ZRString();
  const int at = IndexOf(sum);
  ZRKostenstruktur* structure = kas_eval::StructureOf(GetLv());
  if (at < 0 || !structure) return false;
  const int level = structure->GetLevelOf(sum->GetKostenart());
  ZRString reference;
  // Going backwards, the first row at the subtotal's level is its heading, because everything
  // between them lies deeper. The heading's own quantity is added before the walk ends.
  for (int i = at - 1; i >= 0; --i) {
    ZRKasVFAuswItem* r = RowAt(i);
    if (!r) continue;
    const ZRString rowUnit = r->GetEinheit();
    ZRNumber q;
    // An inner subtotal keeps an empty quantity, so its rows are not counted twice.
    if (r->GetType() != ZRKasVFAuswItem::ZWISCHENSUMME) q = sonderfall ? r->GetMengeSonderfall() : r->GetMenge();
    if (!q.IsEmpty()) total += q;
    // The heading row ends the walk: its unit must be the one of the rows.
    if (r->GetKostenart() && structure->GetLevelOf(r->GetKostenart()) == level) {
      unit = rowUnit;
      return !rowUnit.IsEmpty() && rowUnit == reference;
    }
    // A row with another unit does no harm as long as it has no quantity. On a real mismatch the
    // total is left half summed, which is why callers use it only when the result is true.
    if (!rowUnit.IsEmpty() && !q.IsEmpty()) {
      if (reference.IsEmpty()) {
        reference = rowUnit;
      } else if (rowUnit != reference) {
        return false;
      }
    }
  }
  return false;
}

ZRNumber ZRLVExNF::GetMengeSummeGleicheEinh(ZRKasVFAuswItem* sum, bool sonderfall) const {
  ZRNumber total;
  ZRString unit;
  return SumOfSameUnit(sum, sonderfall, total, unit) ? total : ZRNumber();
}

// The unit is found from the ordinary quantities, not from those of the special case.
ZRString ZRLVExNF::GetEinheitSummeGleicheEinh(ZRKasVFAuswItem* sum) const {
  ZRNumber total;
  ZRString unit;
  return SumOfSameUnit(sum, false, total, unit) ? unit : ZRString();
}

// A table entry takes precedence over the LV, even when its factor is empty.
ZRFormulaNumber ZRLVExNF::GetVergabeFaktor(ZRKostenart* k) const {
  if (m_faktoren) {
    if (const ZRFormulaNumber* f = m_faktoren->FindValue(k)) return *f;
  }
  ZRLV* lv = GetLv();
  return lv ? lv->GetVergabeFaktor(k) : ZRFormulaNumber();
}

// Without the NF option this is the cost type's own factor, or 1 when empty. With it, the factors
// of all parents are multiplied in: 1.1, an empty parent and 1.2 above it give 1.32.
ZRFormulaNumber ZRLVExNF::GetResVergabeFaktor(ZRKostenart* k) const {
  ZRNumber r = NumberOfNf(GetVergabeFaktor(k));
  if (r.IsEmpty()) r = ZRNumber(1);
  ZRLV* lv = GetLv();
  if (lv && lv->GetBerechnungNFOption() != 0 && k) {
    ZRKostenstruktur* structure = kas_eval::StructureOf(lv);
    // Bounds the climb, so a parent chain that runs in a circle cannot loop forever.
    int steps = structure ? structure->GetNumKostenarten() + 1 : 64;
    for (ZRKostenart* a = k->GetParentKostenart(); a && steps-- > 0; a = a->GetParentKostenart()) {
      ZRNumber f = NumberOfNf(GetVergabeFaktor(a));
      if (f.IsEmpty()) f = ZRNumber(1);
      r = ZRNumber::MultiplyInto(f, r);
    }
  }
  return ZRFormulaNumber(r);
}

void ZRLVExNF::SetVergabeFaktor(ZRKostenart* k, const ZRFormulaNumber& factor) {
  if (!m_faktoren || !k) return;
  // An unchanged factor makes no entry, so a value equal to the LV's does not enter the table just
  // by being set.
  if (!(factor != GetVergabeFaktor(k))) return;
  m_faktoren->SetAt(k, factor);
}

ZRFormulaNumber ZRLVExNF::GetKostenEinheitZurueck(ZRKostenart* k) const {
  auto* offer = dynamic_cast<ZRLVAngebot*>(GetLv());
  return offer && offer->IsAngebotLV() ? offer->GetKostenEinheitZurueck(k) : ZRFormulaNumber();
}

// Goes straight into the offer LV, not through the factor table; the table only has to exist, as
// the sign that this extraction is used for editing.
void ZRLVExNF::SetKostenEinheitZurueck(ZRKostenart* k, const ZRFormulaNumber& value) {
  auto* offer = dynamic_cast<ZRLVAngebot*>(GetLv());
  if (!offer || !offer->IsAngebotLV() || !m_faktoren) return;
  if (!(value != GetKostenEinheitZurueck(k))) return;
  offer->SetKostenEinheitZurueck(k, value);
}

// Counts for offer LVs only; for others the flag stays 0 and GetVergabeFaktor sends no message.
void ZRLVExNF::SetFlagNFausKS() {
  ZRLV* lv = GetLv();
  if (lv && lv->IsAngebotLV()) ++m_nfAusKS;
}

// Leaves the LV alone unless the event is for the own LV, a table exists and factors are marked
// modified. The table keeps its entries, so a later transfer writes them all again.
void ZRLVExNF::TransferNF(void* source, unsigned, void*) {
  ZRLV* lv = GetLv();
  if (!lv || source != static_cast<void*>(lv) || !m_faktoren || !lv->IsNFModified()) return;
  for (const auto& entry : m_faktoren->GetPairs()) lv->SetVergabeFaktor(entry.key, entry.value);
  // The LV's costs still contain the old factors at this point, so the recalculation is requested
  // after the new ones are written.
  theActionPool.ExecuteActionsFor(lv, ACTION_MUST_RECALC, 0, nullptr);
  lv->SetNFModified(0);
}
