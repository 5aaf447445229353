// The child iterators of the LV report data source: the frames, the
// cost-estimate line walk and the SF master-data bands.

#include "reports/ZRLVReportIterators.h"

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "fields/ZRLVInterface.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "support/ZRStringUtil.h"
#include "platform/Host.h"
#include "platform/ZRApp.h"
#include "platform/ZRAusbaustufe.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "support/ZRException.h"
#include "support/ZRTreeIterator.h"

namespace {

// Gives null both for a missing owner and for an owner whose business object is not a ZRLV, so
// callers have one case to check.
ZRLV* LvReportLVOf(ZRLVInterface* owner) { return owner ? dynamic_cast<ZRLV*>(owner->GetBO()) : nullptr; }

}  // namespace

// ---- cost-estimate lines ---------------------------------------------------------------------------

ZRKostenAnsatzIterator::ZRKostenAnsatzIterator(ZRLVKostenAnsatzItem* root, ZRLVInterface* owner)
    : m_root(root), m_lv(LvReportLVOf(owner)) {
  // A root without lines gets no walk. The other methods read a null m_walk as a finished list, so
  // an empty tree needs no special case in the report source.
  if (m_root && m_root->ZRNode::GetNumChilds() > 0) {
    m_walk = new ZRTreePreOrderIterator(static_cast<ZRNode*>(m_root));
    // The pre-order walk starts on the root, which is not a row of the band, so one step moves to
    // the first line. Reset has to repeat this step.
    m_walk->Next();
  }
}

// Just the walk belongs to the iterator; the root and its lines are left alone. Deleting a null
// walk does nothing.
ZRKostenAnsatzIterator::~ZRKostenAnsatzIterator() { delete m_walk; }

void ZRKostenAnsatzIterator::Next() {
  // Stepping on after the end is ignored, so the walk is not moved past its last node.
  if (m_walk && !m_walk->IsDone()) m_walk->Next();
}

void ZRKostenAnsatzIterator::Reset() {
  if (!m_walk) return;
  // First goes back to the root and Next leaves it again, as in the constructor. Without the
  // second call the root would appear as a row after a reset.
  m_walk->First();
  m_walk->Next();
}

int ZRKostenAnsatzIterator::IsDone() { return !m_walk || m_walk->IsDone() ? 1 : 0; }

ZRLVKostenAnsatzItem* ZRKostenAnsatzIterator::GetKostenAnsatz() {
  if (!m_walk || m_walk->IsDone()) return nullptr;
  // A node that is no cost-estimate line gives null here although the walk is not done. Loops must
  // therefore end on IsDone and not on a null line.
  return dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(m_walk->Current()));
}

// Selects the field that GetValue and GetNumValue answer next; the cursor stays on its line. The
// parameter array is kept as a pointer and not copied.
int ZRKostenAnsatzIterator::GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters) {
  m_fieldId = id;
  m_parameters = parameters;
  return 1;
}

ZRString ZRKostenAnsatzIterator::GetValue(const ZRString& picture) {
  ZRLVKostenAnsatzItem* line = GetKostenAnsatz();
  return line ? FieldText(line, picture, false) : ZRString();
}

// Takes the number from the field's text, built with an empty picture. No line or an empty text
// gives an empty number, while a text that holds no readable number gives 0, so "no value" and
// "not a number" stay apart.
ZRNumber ZRKostenAnsatzIterator::GetNumValue() {
  ZRLVKostenAnsatzItem* line = GetKostenAnsatz();
  // 22401 has no number form.
  if (!line || m_fieldId == 22401) return ZRNumber();
  const ZRString text = FieldText(line, ZRString(), true);
  if (text.IsEmpty()) return ZRNumber();
  // The number the text begins with (0 for a text without leading digits).
  std::string s(text);
  // Finds the end of the leading number: one optional sign, then digits, commas and points. For
  // "-12,50 h" the end is 6 and "-12,50" is parsed; for "&&&" it is 0 and nothing is left to
  // parse.
  std::size_t end = 0;
  if (end < s.size() && (s[end] == '-' || s[end] == '+')) ++end;
  while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == ',' || s[end] == '.')) ++end;
  ZRNumber number;
  try {
    number.FromText(ZRString(s.substr(0, end)));
  } catch (const ZRException&) {
    // A failed parse is treated like an empty result, so a run such as "1,2.,3" that FromText
    // rejects ends as 0 and does not break off the report.
    number.SetEmpty();
  }
  if (number.IsEmpty()) return ZRNumber(0);
  return number;
}

// ---- SF master data ----------------------------------------------------------------------------------

ZRSFPMSIterator::ZRSFPMSIterator(ZRLVInterface* owner, ZRLVItem* item) : ZRLVReportListFrame(owner, item) {
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  // An item that is not a service item has no rows, so the band is done at once.
  m_count = service ? service->GetNumBauarten() : 0;
}

ZRString ZRSFPMSIterator::GetValue(const ZRString&) {
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(m_item);
  // The row count was taken in the constructor, and the cursor can stand past it after Next, so
  // the index is checked before it reaches the item.
  if (!service || m_index < 0 || m_index >= m_count) return ZRString();
  ZRPMSItem* construction = service->GetBauart(m_index);
  if (!construction) return ZRString();
  if (m_fieldId == 10902) return construction->GetKey();
  if (m_fieldId == 10903) return construction->GetBez();
  return ZRString();
}

ZRSFAttributIterator::ZRSFAttributIterator(ZRLVInterface* owner, ZRLVItem* item) : ZRLVReportListFrame(owner, item) {
  // StageLV can be called here because the base class has already set m_item and m_owner.
  ZRLV* lv = StageLV();
  ZRLVGrunddaten* basics = lv ? lv->GetLVGrunddaten() : nullptr;
  m_count = basics ? basics->GetNumAusbaustufen() : 0;
}

// The item's own LV goes before the owner's. The constructor and GetValue both come through here,
// so the row count and the rows are taken from the same LV.
ZRLV* ZRSFAttributIterator::StageLV() const {
  ZRLV* lv = m_item ? m_item->GetLv() : nullptr;
  return lv ? lv : LvReportLVOf(m_owner);
}

ZRString ZRSFAttributIterator::GetValue(const ZRString&) {
  if (m_index < 0 || m_index >= m_count) return ZRString();
  ZRLV* lv = StageLV();
  ZRLVGrunddaten* basics = lv ? lv->GetLVGrunddaten() : nullptr;
  ZRAusbaustufe* stage = basics ? basics->GetAusbaustufe(m_index) : nullptr;
  switch (m_fieldId) {
    case 10898: return stage ? ZRString(std::to_string(stage->GetObjId().GetNumber())) : ZRString();
    case 10899: return stage ? stage->GetBezeichnung() : ZRString();
    case 10900: {
      // The row index doubles as the stage index of the item's status. An item that is not a
      // service item answers "0" for the stage and not an empty text.
      auto* service = dynamic_cast<ZRLVLeistungsItem*>(m_item);
      return service && service->GetStatus(m_index) != 0 ? ZRString("1") : ZRString("0");
    }
    default: return ZRString();
  }
}

// ---- fields of a cost-estimate line ---------------------------------------------------------------

namespace {

ZRString KasNumber(const ZRNumber& value, const ZRString& picture) {
  if (value.IsEmpty()) return ZRString();
  return value.GetTextWithFormat(picture);
}
ZRString KasFormula(const ZRFormulaNumber& value, const ZRString& picture) {
  // "&&&" marks a formula that has no value, as opposed to a field without content, which stays
  // empty. GetNumValue turns this mark into 0.
  if (value.IsEmpty()) return value.HasFormula() ? ZRString("&&&") : ZRString();
  return picture.IsEmpty() ? value.GetText(-1, 2) : value.FormatPicture(picture);
}
ZRString KasCurrency(const ZRFormulaCurrencyNumber& value, const ZRString& picture) {
  if (value.IsEmpty()) return value.HasFormula() ? ZRString("&&&") : ZRString();
  return value.FormatPicture(picture);
}
// A formula number of an extended one, its formula carried or not.
ZRFormulaNumber KasCarried(const ZRFormulaExtendedNumber& value, bool carry = true) {
  // The cast takes the bare number, so the formula is lost at first and comes back just when it is
  // to be carried.
  ZRFormulaNumber out(static_cast<const ZRNumber&>(value));
  if (carry && value.HasFormula()) out.SetFormulaText(value.GetFormulaText());
  return out;
}
// The amount in the calculation currency, its formula carried or not.
ZRFormulaCurrencyNumber KasKAW(const ZRCurrencyNumber& value, const ZRFormulaCarrier* formula = nullptr) {
  // An empty amount skips the conversion and stays empty.
  ZRFormulaCurrencyNumber out(value.IsEmpty() ? value : theCurrencyConversionManager.ConvertToKAW(value));
  if (formula && formula->HasFormula()) out.SetFormulaText(formula->GetFormulaText());
  return out;
}
ZRFormulaCurrencyNumber KasKAW(const ZRFormulaCurrencyNumber& value, bool carry) {
  // The cast to the base type selects the overload above; a null formula pointer stands for "do
  // not carry".
  return KasKAW(static_cast<const ZRCurrencyNumber&>(value), carry ? &value : nullptr);
}
ZRNumber KasTimes(const ZRNumber& a, const ZRNumber& b) {
  // An empty factor makes the whole product empty. The currency overload below treats this case
  // differently.
  if (a.IsEmpty() || b.IsEmpty()) return ZRNumber();
  return ZRNumber(a.ToDouble() * b.ToDouble());
}
// The value of the currency number times the number, code kept.
ZRFormulaCurrencyNumber KasTimes(const ZRFormulaCurrencyNumber& a, const ZRNumber& b) {
  ZRFormulaCurrencyNumber out(a);
  // An empty factor leaves the amount as it is: 100 times an empty quantity stays 100, where the
  // plain overload would give an empty number. Callers rely on this when a position has no
  // quantity.
  if (a.IsEmpty() || b.IsEmpty()) return out;
  out.SetValue(ZRNumber(a.GetValue().ToDouble() * b.ToDouble()), true);
  return out;
}
// Tests a number before it is used as a divisor.
bool KasUsable(const ZRNumber& n) { return !n.IsEmpty() && !n.IsZero(); }
ZRString KasResource(unsigned id) {
  std::string text;
  return korvel::host::FindResourceString(id, text) ? ZRString(text) : ZRString();
}

// What the fields of one line share.
struct KasLine {
  ZRLVKostenAnsatzItem* line;
  ZRLV* lv;  // the line's LV
  ZRLVLeistungsItem* position;
  ZRKostenart* costType;
  ZRStundenart* hourType;
  bool subLines;
  // The value the position's quantities are read with, 0 when the line has no LV. Its initialiser
  // reads lv, so lv must stay declared before it.
  unsigned char qt;

  explicit KasLine(ZRLVKostenAnsatzItem* l)
      : line(l),
        lv(l->GetLv(0)),
        position(l->GetPosition()),
        costType(l->GetKostenArt()),
        hourType(l->GetBAS()),
        subLines(l->ZRNode::GetNumChilds() > 0),
        qt(lv ? lv->GetMengenTyp() : 0) {}
  // The index must lie between 0 and SubCount() - 1. A child of another type gives null, which the
  // callers skip.
  ZRLVKostenAnsatzItem* Sub(int i) const {
    return dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(line->ZRNode::GetChildAt(i)));
  }
  int SubCount() const { return line->ZRNode::GetNumChilds(); }
  bool Hours() const { return line->IsStundenkostenart() != 0; }
  ZRNumber PositionQuantity() const { return position ? ZRNumber(position->GetMenge(qt)) : ZRNumber(); }
  bool PositionHasChildren() const { return position && position->HasChilds(); }
  bool PositionVorwert() const { return position && position->GetVorwert() && position->IsVorwertReferenced(); }
  // A line without an LV takes the offer factor, like the kinds of LV that are not order LVs.
  ZRFormulaNumber AwardFactor() const {
    if (lv && lv->IsAuftragsLV()) return ZRFormulaNumber(line->GetVergabeFaktorAuftrag());
    return line->GetVergabeFaktorAngebot();
  }
  // Rule A: the quantity basis (0 quantity, 1 per position, 2 minutes).
  ZRNumber QuantityBasis(int form) const {
    ZRNumber q;
    if (form == 0) {
      if (Hours()) {
        // For form 0 an hour line gives its full quantity even when it has sub-lines. Another line
        // with sub-lines gives its own share, and stays empty without one.
        q = line->GetMenge();
      } else if (!subLines || !line->GetEigenanteilMenge().IsEmpty()) {
        q = subLines ? ZRNumber(line->GetEigenanteilMenge()) : ZRNumber(line->GetMenge());
      }
      return q;
    }
    // Form 2 applies to hour lines alone, since minutes make no sense for the rest. In forms 1 and
    // 2 an hour line with sub-lines gives its own share, unlike in form 0.
    const bool takes = form == 2 ? Hours() : (Hours() || !subLines || !line->GetEigenanteilMenge().IsEmpty());
    if (takes) q = subLines ? ZRNumber(line->GetEigenanteilMenge()) : ZRNumber(line->GetMenge());
    const ZRNumber pq = PositionQuantity();
    // Under a position with children the quantity is brought down to one unit of the position: a
    // line quantity of 6 and a position quantity of 4 give 1.5. An empty or zero position quantity
    // leaves it undivided.
    if (position && position->IsLVItemPosItem() && position->HasChilds() && KasUsable(pq) && !q.IsEmpty())
      q = ZRNumber(q.ToDouble() / pq.ToDouble());
    // A zero share becomes empty in form 1, so it counts as "no basis".
    if (form == 1 && !q.IsEmpty() && q.IsZero()) q = ZRNumber();
    // Hours to minutes: the 1.5 from above becomes 90.
    if (form == 2 && !q.IsEmpty()) q = ZRNumber(q.ToDouble() * 60.0);
    return q;
  }
  // Rule C: the unit rate with its status.
  ZRFormulaCurrencyNumber UnitRate(int& status, bool withFormula) const {
    ZRUnit* unit = hourType ? hourType->GetEinh() : nullptr;
    const ZRString unitText = unit ? unit->GetUnit() : ZRString();
    ZRNumber r(0);
    ZRFormulaCurrencyNumber o;
    // A starting value. The paths that set no other status leave r at 0, and the last check then
    // turns the status into 1.
    status = 16;
    if (Hours() || !subLines || !line->GetEigenanteil().IsEmpty()) {
      // With sub-lines nothing is read here, so r stays 0 and the last check empties the rate.
      if (!subLines) {
        const ZRFormulaExtendedCurrencyNumber rate = line->GetAnsatz();
        r = rate.GetValue();
        status = rate.GetStatus();
        o = KasKAW(ZRCurrencyNumber(r, rate.GetCurrency()), withFormula ? &rate : nullptr);
      }
    } else if (costType) {
      status = 4;
      const ZRFormulaCurrencyNumber cost = costType->GetKosten();
      r = cost.GetValue();
      o = KasKAW(ZRCurrencyNumber(r, cost.GetCurrency()));
    }
    // The order of these checks decides the status: a referenced previous-value position gives 4,
    // children of the position replace that with 8, and the last check replaces both with 1.
    if (PositionVorwert()) {
      status = 4;
      o.SetValue(r, true);
    }
    if (PositionHasChildren()) {
      status = 8;
      o.SetValue(r, true);
    }
    // Empties a zero rate, and also the rate of a line with sub-lines whose hour type brings no
    // unit. The formula text is cleared too, because KasCurrency would print "&&&" for an empty
    // amount that still has a formula.
    if ((!r.IsEmpty() && r.IsZero()) || (subLines && unitText.IsEmpty())) {
      o.SetValue(ZRNumber(), true);
      o.SetFormulaText(ZRString());
      status = 1;
    }
    return o;
  }
  // The award value of a line (first non-empty of the candidates, in KAW).
  ZRFormulaCurrencyNumber FirstAward(bool withVergabe) const {
    if (withVergabe) {
      const ZRFormulaCurrencyNumber v = line->GetVergabe();
      if (!v.IsEmpty()) return KasKAW(v, true);
    }
    const ZRFormulaCurrencyNumber limit = line->GetGrenzwertDerVergabe();
    if (!limit.IsEmpty()) return KasKAW(limit, true);
    // The last candidate is returned even when it is empty, and it brings no formula.
    return KasKAW(ZRCurrencyNumber(line->GetWert(), ZRString()));
  }
  ZRFormulaCurrencyNumber TimesCalculationQuantity(const ZRFormulaCurrencyNumber& o) const {
    // Without a position the amount stays unmultiplied; the same happens when the position's
    // calculation quantity is empty, through KasTimes.
    if (!position) return o;
    return KasTimes(o, position->GetMengeCalculation(qt));
  }
};

}  // namespace

// Answers the field chosen by GotoChild, with an empty text for an unknown id. The flag numberForm
// matters for field 5547 alone.
ZRString ZRKostenAnsatzIterator::FieldText(ZRLVKostenAnsatzItem* line, const ZRString& picture, bool numberForm) {
  const KasLine k(line);
  const ZRString& p = picture;
  switch (m_fieldId) {
    case 2808: return line->GetBezeichnung();
    case 2856: return line->GetKAS();
    case 2857: return line->GetKurzBez();
    case 2861: {
      ZRUnit* unit = line->GetEinheit();
      return unit ? unit->GetUnit() : ZRString();
    }
    case 2967:
    case 11961: {
      ZRFormulaCurrencyNumber v = line->GetGrenzwertDerVergabe();
      if (v.IsEmpty()) v = KasKAW(ZRCurrencyNumber(line->GetWert(), ZRString()));
      const ZRNumber q = k.QuantityBasis(1);
      // Turns the award value into a value per unit of the line: 120 with a basis of 1.5 gives 80.
      // Without a usable basis the value is shown undivided.
      if (KasUsable(q) && !v.IsEmpty()) v.SetValue(ZRNumber(v.GetValue().ToDouble() / q.ToDouble()));
      return KasCurrency(v, p);
    }
    case 3906: return KasFormula(ZRFormulaNumber(line->GetATF()), p);
    case 4782:
    case 7076: {
      const ZRFormulaExtendedCurrencyNumber rate = line->GetAnsatz();
      // Both fields start from quantity times rate in the rate's own currency, so 3 at 20 gives
      // 60. Field 4782 goes on to multiply by the quantity of an intern position above the line:
      // with 5 units, 300.
      ZRFormulaCurrencyNumber v(ZRCurrencyNumber(KasTimes(line->GetMenge(), rate.GetValue()), rate.GetCurrency()));
      ZRLVItem* parent = line->GetParentItem();
      if (m_fieldId == 4782 && parent && parent->IsLVItemInternPosition()) {
        ZRLV* parentLv = parent->GetLv();
        auto* service = dynamic_cast<ZRLVLeistungsItem*>(parent);
        v = KasTimes(v, service ? ZRNumber(service->GetMenge(parentLv ? parentLv->GetMengenTyp() : 0)) : ZRNumber());
      }
      return KasCurrency(v, p);
    }
    case 4857: return KasFormula(k.AwardFactor(), p);
    case 4859: return KasFormula(ZRFormulaNumber(line->GetWert()), p);
    case 4860: {
      std::vector<std::string> entries;
      const std::string list(KasResource(23410));
      // The resource holds tab-separated names. An empty one must leave the entries empty,
      // otherwise a single blank entry would be used in place of the letters "K" and "R".
      if (!list.empty()) {
        std::size_t start = 0;
        for (std::size_t tab; (tab = list.find('\t', start)) != std::string::npos; start = tab + 1)
          entries.push_back(list.substr(start, tab - start));
        entries.push_back(list.substr(start));
      }
      if (line->IsRezeptReferenced()) return entries.size() >= 2 ? ZRString(entries[1]) : ZRString("R");
      return entries.empty() ? ZRString("K") : ZRString(entries[0]);
    }
    case 4861: return k.hourType ? ZRString(k.hourType->GetBas()) : ZRString();
    case 5011: {
      ZRLVLeistungsItem* ref = line->GetLvPosRef();
      if (!line->IsStundenkostenart() || !ref) return ZRString();
      // The quantity belongs to the referenced position, so it is read with the type of that
      // position's LV and not with the one of this line.
      ZRLV* refLv = ref->GetLv();
      return KasFormula(ZRFormulaNumber(KasTimes(ref->GetMenge(refLv ? refLv->GetMengenTyp() : 0), line->GetMenge())), p);
    }
    case 5355: {
      ZRFormulaExtendedNumber q(k.QuantityBasis(0));
      // QuantityBasis returns a plain number without its formula, so the line's quantity is read
      // again to tell a formula without a value from an empty field.
      if (q.IsEmpty() && (k.Hours() || !k.subLines)) {
        const ZRFormulaExtendedNumber m = line->GetMenge();
        if (m.HasFormula()) return ZRString("&&&");
      }
      return q.IsEmpty() ? ZRString() : (p.IsEmpty() ? q.GetText(-1, 2) : q.FormatPicture(p));
    }
    case 5356: {
      int status = 0;
      return KasCurrency(k.UnitRate(status, true), p);
    }
    case 5357: return line->GetFLString();
    case 5358: return KasFormula(KasCarried(line->GetFaktor()), p);
    case 5359: return KasFormula(line->GetVergabeFaktorAngebot(), p);
    case 5360: return KasFormula(ZRFormulaNumber(line->GetVergabeFaktorAuftrag()), p);
    case 5361:
    case 7334: return KasFormula(KasCarried(line->GetBedarfProEinheit()), p);
    case 5362: return KasCurrency(KasKAW(line->GetVergabe(), true), p);
    case 5363:
    case 17711: {
      // A line with a GetNuPosRef shows no amount. For the others, 5363 keeps the limit's own
      // currency and 17711 converts it.
      if (line->GetNuPosRef()) return KasCurrency(ZRFormulaCurrencyNumber(), p);
      const ZRFormulaCurrencyNumber limit = line->GetGrenzwertDerVergabe();
      return KasCurrency(m_fieldId == 5363 ? limit : KasKAW(limit, true), p);
    }
    case 5373:
    case 6902: {
      // Sums over the direct sub-lines. With values 10 and 5 and quantities 2 and 3, field 5373
      // gives 15 and field 6902 gives 35. Without sub-lines the result is 0, not empty.
      double sum = 0;
      for (int i = 0; i < k.SubCount(); ++i) {
        ZRLVKostenAnsatzItem* sub = k.Sub(i);
        if (!sub) continue;
        const ZRNumber w = sub->GetWert();
        if (m_fieldId == 5373) {
          if (!w.IsEmpty()) sum += w.ToDouble();
        } else {
          const ZRNumber m = sub->GetMenge();
          if (!w.IsEmpty() && !m.IsEmpty()) sum += w.ToDouble() * m.ToDouble();
        }
      }
      return KasNumber(ZRNumber(sum), p);
    }
    case 5547: {
      // The IsZuschlag case blanks just the printed text; GetNumValue still gets the factor.
      const bool emptied = k.PositionHasChildren() || k.PositionVorwert() || (!numberForm && k.position && k.position->IsZuschlag());
      return emptied ? ZRString() : KasFormula(KasCarried(line->GetFaktor()), p);
    }
    case 5943: return line->GetNuPosRefOrdnungszahl();
    case 6807: {
      const ZRNumber w = line->GetWert();
      // "0" takes the line out under an active filter: either the line itself is filtered away, or
      // its position has children and the line has no value.
      const bool out = k.lv && k.lv->IsFiltered() &&
                       (!line->IsInFilter() || (k.PositionHasChildren() && (w.IsEmpty() || w.IsZero())));
      return out ? ZRString("0") : ZRString("1");
    }
    case 6809: {
      int status = 0;
      ZRFormulaCurrencyNumber rate = k.UnitRate(status, false);
      ZRNumber f = k.AwardFactor();
      // A missing or non-finite factor counts as 1, so the rate is shown unchanged; a factor of
      // 1.2 makes 50 into 60.
      if (f.IsEmpty() || !f.IsFinite()) f = ZRNumber(1);
      return KasCurrency(KasTimes(rate, f), p);
    }
    case 7015: return line->IsStundenkostenart() ? KasFormula(KasCarried(line->GetMenge()), p) : ZRString();
    case 7298: {
      ZRUnit* unit = k.hourType ? k.hourType->GetEinh() : nullptr;
      return unit ? unit->GetUnit() : ZRString();
    }
    case 7299: return k.hourType ? ZRString(k.hourType->GetKurzBez()) : ZRString();
    case 7381: return line->IsHauptkostenart() ? ZRString("1") : ZRString("0");
    case 7765: {
      if (line->GetNuPosRef()) return KasNumber(ZRNumber(0), p);
      const ZRNumber product = KasTimes(line->GetWert(), k.PositionQuantity());
      // A missing value or quantity counts as 0 here, whereas fields 7904 and 11962 stay empty in
      // that case.
      return KasNumber(ZRNumber(product.IsEmpty() ? 0.0 : product.ToDouble()), p);
    }
    case 7805: {
      const ZRNumber f = k.AwardFactor();
      ZRNumber v(0);
      const ZRNumber w = line->GetWert();
      // The difference between the value divided by the factor and the value itself: 80 with a
      // factor of 0.8 gives 80 * 0.2 / 0.8 = 20. A zero or empty factor would not divide and
      // leaves 0.
      if (!f.IsEmpty() && !f.IsZero() && !w.IsEmpty())
        v = ZRNumber(w.ToDouble() * (1.0 - f.ToDouble()) / f.ToDouble());
      return KasFormula(ZRFormulaNumber(v), p);
    }
    case 7825: {
      const ZRExtendedNumber own = line->GetEigenanteil();
      // Written as a negated comparison, so a value that is not a number is left out along with
      // zero and negative ones.
      if (own.IsEmpty() || !(own.ToDouble() > 0)) return ZRString();
      return p.IsEmpty() ? ZRFormulaNumber(own).GetText(-1, 2) : ZRFormulaNumber(own).FormatPicture(p);
    }
    case 7826: return KasResource(line->IsGeldkostenart() ? 7828 : 7829);
    case 7827: {
      for (int i = 0; i < k.SubCount(); ++i)
        if (ZRLVKostenAnsatzItem* sub = k.Sub(i); sub && !ZRNumber(sub->GetWert()).IsEmpty()) return ZRString("1");
      return ZRString("0");
    }
    case 7904:
    case 11962: {
      if (line->GetNuPosRef()) return KasFormula(ZRFormulaNumber(0), p);
      ZRNumber w = line->GetGrenzwertDerVergabe().GetValue();
      if (w.IsEmpty()) w = line->GetWert();
      return KasFormula(ZRFormulaNumber(KasTimes(w, k.PositionQuantity())), p);
    }
    case 9426: return line->GetInfo();
    case 9710: return line->GetMatNr();
    case 10416: return KasFormula(ZRFormulaNumber(line->GetKF()), p);
    case 10606: return line->GetBemerkung();
    case 13468: {
      if (!theConfiguration.WithMaterialSpecials()) return ZRString();
      const ZRNumber q = k.QuantityBasis(2);
      return q.IsEmpty() ? ZRString() : (p.IsEmpty() ? ZRFormulaNumber(q).GetText(-1, 2) : ZRFormulaNumber(q).FormatPicture(p));
    }
    case 14274: return KasCurrency(KasKAW(line->GetErwRest(), false), p);
    case 16820: return line->GetWeitergabeStatusString();
    case 17607: return line->GetNuInfo();
    case 17610: {
      int status = 0;
      (void)k.UnitRate(status, true);
      // Reads the status that UnitRate leaves. A previous-value position therefore answers "0"
      // once it has children (8) or the rate is zero (1).
      return status == 4 ? ZRString("1") : ZRString("0");
    }
    case 17720: return ZRString(std::to_string(line->GetExcludeCalculation()));
    case 17721: return k.lv && k.lv->IsAuftragsLV() && k.lv->GetWoherSpurPtr(line) ? ZRString("1") : ZRString("0");
    case 20060: {
      if (line->GetNuPosRef()) return KasCurrency(ZRFormulaCurrencyNumber(), p);
      // For cost type setting 5 the search starts at the limit and leaves out GetVergabe.
      ZRFormulaCurrencyNumber o = k.lv && k.lv->IsKostenTyp(5) ? k.FirstAward(false) : k.FirstAward(true);
      return KasCurrency(k.TimesCalculationQuantity(o), p);
    }
    case 21587:
    case 21588: {
      if (line->GetNuPosRef()) return KasCurrency(ZRFormulaCurrencyNumber(), p);
      const int mode = m_fieldId == 21587 ? 0 : 1;
      ZRFormulaCurrencyNumber o;
      if (k.PositionHasChildren() && k.lv) {
        // The mode is switched for this one read; the default comes back on every path.
        struct ModeGuard {
          ZRLV* lv;
          // Runs on leaving the block, also when the cost read throws, and even if the mode was
          // already the right one.
          ~ModeGuard() { lv->SetCalculationModeDefault(); }
        } guard{k.lv};
        if (k.lv->GetCalculationMode() != mode) k.lv->SetCalculationMode(mode);
        // Must stay inside the block with the guard, as the result depends on the mode just set.
        // The position is not null here, because PositionHasChildren has tested it.
        o = KasKAW(ZRCurrencyNumber(k.position->GetKosten(k.costType, 1, k.qt), ZRString()));
      } else {
        // Without children the mode decides the candidates: 21588 starts with GetVergabe, 21587
        // with the limit.
        o = k.FirstAward(mode == 1);
      }
      return KasCurrency(k.TimesCalculationQuantity(o), p);
    }
    case 22401: {
      if (k.PositionHasChildren()) return KasCurrency(KasKAW(ZRCurrencyNumber(line->GetWert(), ZRString())), p);
      // The formula is not carried, so a formula without a value prints an empty text and not
      // "&&&".
      return KasCurrency(KasKAW(line->GetVergabe(), false), p);
    }
    default: return ZRString();
  }
}
