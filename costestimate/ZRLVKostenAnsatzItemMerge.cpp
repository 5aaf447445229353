// Merging and copying cost-estimate lines: the merge of two lines of one cost
// type, values taken from another line or from a former cost type, the member
// copies, and the write-back of a line's own values into its cost type.

#include <cstdlib>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "support/ZRSparsePart.h"

namespace {

// Hands out the global converter as const, so the code here can convert and add amounts through it
// but cannot call its non-const methods.
const ZRCurrencyConversionManager& Ccm() { return theCurrencyConversionManager; }

ZRNumber OneIfEmpty(const ZRNumber& v) { return v.IsEmpty() ? ZRNumber(1) : v; }

// An empty operand gives an empty product, not zero, so a line without a quantity adds nothing
// when SumIgnoringEmpty totals the products.
ZRNumber Product(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return {};
  return a * b;
}

// a / f, empty for an empty operand or a zero factor.
ZRNumber Quotient(const ZRNumber& a, const ZRNumber& f) {
  if (a.IsEmpty() || f.IsEmpty() || f.IsZero()) return {};
  return a / f;
}

// A rate of 0 counts as a rate; only a missing cost type or an empty value does not. HasKFL draws
// the same line and looks at the number alone, so a formula whose value is empty counts as no KFL.
// Both accept null.
bool HasRate(ZRKostenart* k) { return k && !k->GetKosten().GetValue().IsEmpty(); }
bool HasKFL(ZRKostenart* k) { return k && !static_cast<const ZRNumber&>(k->GetKFL()).IsEmpty(); }

// A cost type the session may change (its lock and permission).
ZRKostenart* WritableCostType(ZRPersistent* p) {
  // The cast turns null and objects of another class into null, so callers need one test before
  // they change anything.
  auto* k = dynamic_cast<ZRKostenart*>(p);
  return k && k->IsModifyAllowed(1) ? k : nullptr;
}

ZRFormulaCurrencyNumber EmptyAmount() { return ZRFormulaCurrencyNumber(); }

// The award factor a copied line takes from its LV (unchanged where the LV
// keeps none or is an order LV).
void TakeAwardFactorOfLv(ZRLV* lv, ZRKostenart* k, ZRFormulaNumber& target) {
  if (!lv || lv->IsAuftragsLV() || !k) return;
  target = lv->GetBerechnungNFOption() ? lv->GetVergabeFaktorKumulativ(k) : lv->GetVergabeFaktor(k);
}

}  // namespace

// ---- merge ------------------------------------------------------------------------------------------

ZRLVKostenAnsatzItem& ZRLVKostenAnsatzItem::operator+=(ZRLVKostenAnsatzItem& other) {
  // Merging a line with itself would double its quantity and values.
  if (&other == this) return *this;
  // Both lines are read in full before any setter runs, because the steps below need the old
  // quantity, rate, factor and value together. No setter is called on the other line; what becomes
  // of it is left to the caller.
  const ZRNumber qT(GetMenge()), qO(other.GetMenge());
  const ZRFormulaExtendedCurrencyNumber rTx = GetAnsatz(), rOx = other.GetAnsatz();
  const ZRCurrencyNumber rT(rTx.GetValue(), rTx.GetCurrency()), rO(rOx.GetValue(), rOx.GetCurrency());
  const ZRNumber wT(GetWert()), wO(other.GetWert());
  // An empty factor is treated as 1, so a line without a factor and one with factor 1 compare as
  // equal. The award factors below follow the same rule.
  const ZRNumber fT = OneIfEmpty(ZRNumber(GetFaktor())), fO = OneIfEmpty(ZRNumber(other.GetFaktor()));
  const unsigned char tT = GetFaktorType(), tO = other.GetFaktorType();
  const ZRNumber vT = OneIfEmpty(ZRNumber(GetVergabeFaktorAngebot()));
  const ZRNumber vO = OneIfEmpty(ZRNumber(other.GetVergabeFaktorAngebot()));
  const ZRNumber aT = GetATF(), aO = other.GetATF();
  const bool sameQ = qT == qO, sameR = rT == rO, sameF = fT == fO, sameT = tT == tO, sameV = vT == vO;
  const bool ones = aT == ZRNumber(1) && aO == ZRNumber(1);

  // Every result first: a failure half-way must not leave a half-merged line.
  bool addATF = false;
  bool general = true;
  ZRNumber newMenge;
  bool setMenge = false;
  // Lines that agree in rate, factor, type and award factor need no new rate. With ATF 1 on both,
  // quantities 3 and 5 become 8. With equal quantities of 4 and ATF 1 and 2, the quantity stays 4
  // and the ATF becomes 3. Anything else goes through the general path.
  if (sameF && sameT && sameV && sameR) {
    if (ones) {
      newMenge = SumIgnoringEmpty(qT, qO);
      setMenge = true;
      general = false;
    } else if (sameQ) {
      addATF = true;
      general = false;
    }
  }
  ZRCurrencyNumber newRate;
  ZRFormulaNumber newFaktor;
  unsigned char newType = tT;
  bool emptyAwardFactor = false;
  if (general) {
    const ZRNumber w = SumIgnoringEmpty(wT, wO);
    // The general path works back from the money: quantities weighted by ATF are added and the
    // summed value is divided by them. Quantities 2 and 3 with ATF 1 and 2 give 2 + 6 = 8; values
    // 20 and 60 then give a rate of 10.
    ZRNumber q = SumIgnoringEmpty(Product(aT, qT), Product(aO, qO));
    ZRCurrencyNumber r;
    if (q.IsEmpty() || q.IsZero()) {
      // Without a quantity to divide by, the line becomes one unit whose rate is the whole value:
      // 20 and 30 give quantity 1 and rate 50.
      q = ZRNumber(1);
      r = Ccm().ConvertToKAW(w);
    } else {
      r = Ccm().ConvertToKAW(w / q);
    }
    // The new rate starts in KAW. It moves to the currency of the only line with a rate, or to the
    // one both rates share; with two different currencies, or no rate at all, it stays in KAW.
    const bool hasT = !rT.GetValue().IsEmpty(), hasO = !rO.GetValue().IsEmpty();
    if (hasT && !hasO) r = Ccm().ConvertToCurrency(r, rT.GetCurrency());
    else if (!hasT && hasO) r = Ccm().ConvertToCurrency(r, rO.GetCurrency());
    else if (hasT && hasO && rT.GetCurrency() == rO.GetCurrency()) r = Ccm().ConvertToCurrency(r, rT.GetCurrency());
    const ZRString c = hasT || !hasO ? rT.GetCurrency() : rO.GetCurrency();
    newMenge = q;
    setMenge = true;
    // A shared factor stays on the line, so its effect is taken out of the rate. For a value of 20
    // per unit and factor 2, FAKTOR_F stores 10 and the other types store 40. Factor 1 is stored
    // as empty.
    if (sameT && sameF) {
      newFaktor = fT == ZRNumber(1) ? ZRFormulaNumber() : ZRFormulaNumber(fT);
      if (tT == FAKTOR_F) r = fT.IsZero() ? ZRCurrencyNumber(ZRNumber(0), c) : ZRCurrencyNumber(r.GetValue() / fT, r.GetCurrency());
      else r = ZRCurrencyNumber(r.GetValue() * fT, r.GetCurrency());
    } else if (sameT && tT == FAKTOR_L) {
      // Different factors of type FAKTOR_L are joined so that the sum of quantity divided by
      // factor is kept. Quantities 10 and 20 with factors 2 and 4 give 5 + 5 = 10, so F is 30 / 10
      // = 3, and the rate is multiplied by 3 to balance it.
      const ZRNumber den = SumIgnoringEmpty(Quotient(qT, fT), Quotient(qO, fO));
      const ZRNumber F = den.IsEmpty() || den.IsZero() ? ZRNumber(0) : SumIgnoringEmpty(qT, qO) / den;
      newFaktor = ZRFormulaNumber(F);
      newType = FAKTOR_L;
      r = ZRCurrencyNumber(Product(r.GetValue(), F), r.GetCurrency());
    } else {
      // No single factor can stand for both lines here, so the factor is emptied and the rate
      // alone carries the value per unit.
      newFaktor = ZRFormulaNumber();
      newType = FAKTOR_F;
    }
    // Equal award factors divide the rate; a zero factor cannot.
    if (sameV) {
      if (!vT.IsZero()) r = ZRCurrencyNumber(Quotient(r.GetValue(), vT), r.GetCurrency());
    } else {
      // Two different award factors cannot be kept as one. The rate stays undivided, and this
      // line's own factor is emptied when the results are written.
      emptyAwardFactor = true;
    }
    newRate = r;
  }
  // Award values: each only when the other line has one.
  struct Sum {
    // Tells a sum that was not formed from one that was; without it the setters below would
    // overwrite this line's value with an empty one.
    bool formed = false;
    ZRCurrencyNumber value;
  };
  auto sumOf = [](const ZRCurrencyNumber& mine, const ZRCurrencyNumber& theirs) {
    Sum s;
    if (theirs.GetValue().IsEmpty()) return s;
    s.formed = true;
    s.value = Ccm().AddInKAW(mine, theirs, 1);
    return s;
  };
  const Sum limit = sumOf(ZRCurrencyNumber(GetGrenzwertDerVergabe()), ZRCurrencyNumber(other.GetGrenzwertDerVergabe()));
  const Sum award = sumOf(ZRCurrencyNumber(GetVergabe()), ZRCurrencyNumber(other.GetVergabe()));
  const Sum expected = sumOf(ZRCurrencyNumber(GetErwRest()), ZRCurrencyNumber(other.GetErwRest()));
  const Sum sale = sumOf(GetVkWertKAW(), other.GetVkWertKAW());
  const ZRNumber ist = SumIgnoringEmpty(GetIstKosten(), other.GetIstKosten());
  // Only the equal-quantity path adds up ATF. Otherwise it is 1, as both were 1 already or were
  // multiplied into the new quantity.
  const ZRNumber atf = addATF ? SumIgnoringEmpty(aT, aO) : ZRNumber(1);
  const ZRNumber wert = SumIgnoringEmpty(wT, wO);

  // From here on results are only written. Quantity, rate and factor change only where the chosen
  // path formed them; actual costs, ATF and value are set on every path.
  if (setMenge) SetMenge(newMenge, 1);
  if (general) {
    SetAnsatz(ZRFormulaCurrencyNumber(newRate), 0);
    SetFaktor(newFaktor);
    SetFaktorType(newType);
    if (emptyAwardFactor) SetVergabeFaktor(ZRFormulaNumber());
  }
  SetIstKosten(ist);
  SetATF(atf);
  SetWert(ZRExtendedNumber(wert));
  if (limit.formed) SetGrenzwertDerVergabe(limit.value, 1, false);
  if (award.formed) SetVergabe(award.value);
  if (sale.formed) SetVkWert(sale.value);
  if (expected.formed) SetErwWert(expected.value);
  return *this;
}

// ---- values from another line or a former cost type ------------------------------------------------

// The factor is taken from a base-data record or the cost type (whatever
// that holds, an empty KFL included).
bool ZRLVKostenAnsatzItem::IsFaktorFromElsewhere() const {
  // A formula makes the factor the line's own even while its value is empty.
  if (!m_faktor.IsEmpty() || m_faktor.HasFormula()) return false;
  return !m_extras->m_basisdatenKLFReferenz.IsEmpty() || GetKostenArt() != nullptr;
}

// A rate the source holds itself is copied in every mode; the mode decides only about a referenced
// one. Mode 0 empties the rate if this line's cost type has one and otherwise copies the source's,
// mode 1 fixes the source's rate here, mode 3 empties it, and other modes leave it alone. The sign
// matters only for mode 1.
void ZRLVKostenAnsatzItem::SetKostenWerte(ZRLVKostenAnsatzItem* source, int mode) {
  if (!source || source == this) return;
  const bool negative = mode < 0;
  mode = std::abs(mode);
  ZRKostenart* own = GetKostenArt();
  ZRKostenart* theirs = source->GetKostenArt();
  const ZRFormulaCurrencyNumber sourceRate(source->GetAnsatz());
  if (!source->IsAnsatzReferenced()) {
    SetAnsatz(sourceRate, 0);
  } else if (mode == 0) {
    SetAnsatz(HasRate(own) ? EmptyAmount() : sourceRate, 0);
  } else if (mode == 1) {
    // If the source's cost type has no rate, mode 1 writes an explicit 0 in KAW, while -1 still
    // copies what the source returns.
    if (HasRate(theirs) || (negative && theirs)) SetAnsatz(sourceRate, 0);
    else SetAnsatz(ZRCurrencyNumber(ZRNumber(0), Ccm().GetBOKeyKAW()), 0);
  } else if (mode == 3) {
    SetAnsatz(EmptyAmount(), 0);
  }

  if (!IsFaktorFromElsewhere()) {
    SetFaktor(source->GetFaktor());
  } else if (mode == 0) {
    if (HasKFL(own)) SetFaktor(ZRFormulaNumber());
    else SetFaktor(source->GetFaktor());
  } else if (mode == 1) {
    if (HasKFL(theirs)) SetFaktor(source->GetFaktor());
    else SetFaktor(ZRNumber(1));
  } else if (mode == 3) {
    SetFaktor(ZRFormulaNumber());
  }

  // Modes 0 and 3 reset the type to FAKTOR_NONE only if there is a cost type to supply it; without
  // one the present type stays.
  if (source->IsFaktorReferenced()) {
    if ((mode == 0 || mode == 3) && own) SetFaktorType(FAKTOR_NONE);
    else if (mode == 1) SetFaktorType(source->GetFaktorType());
  } else {
    SetFaktorType(source->GetFaktorType());
  }
}

// Expects the new cost type to be set already, since GetKostenArt() is compared with the former
// one. Only referenced values are touched. In mode 0, a former rate of 40 is written to the line
// if the new cost type has none; if that has 55, the line stays empty and follows it.
void ZRLVKostenAnsatzItem::SetKostenWerte(ZRKostenart* former, int mode) {
  ZRKostenart* now = GetKostenArt();
  if (IsAnsatzReferenced()) {
    if (mode == 0) {
      SetAnsatz(HasRate(now) || !former ? EmptyAmount() : former->GetKosten(), 0);
    } else if (mode == 1) {
      if (HasRate(former)) SetAnsatz(former->GetKosten(), 0);
      else SetAnsatz(ZRCurrencyNumber(ZRNumber(0), Ccm().GetBOKeyKAW()), 0);
    } else if (mode == 3) {
      SetAnsatz(EmptyAmount(), 0);
    }
  }
  if (IsFaktorFromElsewhere()) {
    if (mode == 0) {
      SetFaktor(HasKFL(now) || !former ? ZRFormulaNumber() : former->GetKFL());
    } else if (mode == 1) {
      if (HasKFL(former)) SetFaktor(former->GetKFL());
      else SetFaktor(ZRNumber(1));
    } else if (mode == 3) {
      SetFaktor(ZRFormulaNumber());
    }
  }
  // Mode 1 fixes the former KFL on the line, so its type must be fixed too; otherwise the old
  // factor would be read with the type of the new cost type.
  if (IsFaktorReferenced() && mode == 1 && former) SetFaktorType(former->IsFaktor() ? FAKTOR_F : FAKTOR_L);
}

// ---- copies -------------------------------------------------------------------------------------------

void ZRLVKostenAnsatzItem::CopyRestricted(ZRLVKostenAnsatzItem& other) {
  if (&other == this) return;
  // Edit() is called only if one side has hour data, so that plain lines do not gain an hour part.
  if (m_hour.Exists() || other.m_hour.Exists()) m_hour.Edit().m_bedarfProEinheit = other.m_hour->m_bedarfProEinheit;
  if (!HasRate(GetKostenArt())) m_ansatz = ZRFormulaCurrencyNumber(other.GetAnsatz());
  if (ZRStundenart* h = other.GetBAS()) {
    ZRLV* mine = GetLv(0);
    ZRLV* theirs = other.GetLv(0);
    ZRLVGrunddaten* gdMine = mine ? mine->GetLVGrunddaten() : nullptr;
    ZRLVGrunddaten* gdTheirs = theirs ? theirs->GetLVGrunddaten() : nullptr;
    ZRBO* sMine = gdMine ? gdMine->GetStundenstrukturPtr() : nullptr;
    // The hour type is taken over only if both LVs share the same hour structure; otherwise this
    // line keeps its own. Pointer and id are set together so they cannot disagree.
    if (sMine && gdTheirs && sMine == gdTheirs->GetStundenstrukturPtr()) {
      HourType& hour = m_hour.Edit();
      hour.m_bas = h;
      hour.m_basId = h->GetObjId();
    }
  }
  SetKostenArt(other.GetKostenArt(), 1);
  m_menge = other.m_menge;
  m_faktor = other.m_faktor;
  // Must follow the direct assignments of rate, quantity and factor above, which replace the whole
  // formula objects.
  InstallResolvers();
  m_faktorType = other.GetFaktorType();
  m_calcWert = other.m_calcWert;
  ZRFormulaNumber nachlassFaktor = other.m_extras->m_nachlassFaktor;
  // Needs the cost type set above, because the LV looks the factor up by it. If the LV supplies
  // none, the other line's factor remains.
  TakeAwardFactorOfLv(other.GetLv(0), GetKostenArt(), nachlassFaktor);
  // A part that already exists is written even with a default value, so an old factor does not
  // survive the copy. A missing part is created only for a value worth storing.
  if (m_extras.Exists() || !korvel::sparse::IsNew(nachlassFaktor)) m_extras.Edit().m_nachlassFaktor = nachlassFaktor;
  if (const ZRString key = other.GetKostenartKey(); m_extras.Exists() || !key.IsEmpty()) m_extras.Edit().m_kostenartKey = key;
  if (m_extras.Exists() || other.m_extras.Exists()) {
    Extras& mine = m_extras.Edit();
    const Extras& theirs = other.m_extras.Get();
    mine.m_istKosten = theirs.m_istKosten;
    mine.m_grenzwertVergabe = theirs.m_grenzwertVergabe;
    mine.m_vergabe = theirs.m_vergabe;
    mine.m_bemerkung = theirs.m_bemerkung;
    mine.m_nuInfo = theirs.m_nuInfo;
    mine.m_ekId = theirs.m_ekId;
    mine.m_kalkIst = theirs.m_kalkIst;
  }
}

// ---- write-back into the cost type -------------------------------------------------------------------

bool ZRLVKostenAnsatzItem::WriteBackRefValues(ZRPersistent* p) {
  ZRKostenart* k = WritableCostType(p);
  if (!k) return false;
  // For the line's own cost type only values the line really holds are moved, each emptied
  // afterwards so the line refers to the cost type again. A line with rate 12 and no factor or
  // type changes just the cost type's rate.
  if (k == GetKostenArt()) {
    bool any = false;
    if (!m_ansatz.GetValue().IsEmpty()) {
      k->SetKosten(ZRFormulaCurrencyNumber(m_ansatz));
      m_ansatz = ZRFormulaCurrencyNumber();
      InstallResolvers();
      SetModified(1);
      any = true;
    }
    if (!static_cast<const ZRNumber&>(m_faktor).IsEmpty()) {
      k->SetKFL(ZRFormulaNumber(m_faktor));
      SetFaktor(ZRFormulaNumber());
      any = true;
    }
    if (m_faktorType != FAKTOR_NONE) {
      k->SetFaktor(m_faktorType == FAKTOR_F ? 1 : 0);
      SetFaktorType(FAKTOR_NONE);
      any = true;
    }
    return any;
  }
  // For a different cost type all three values are written, even empty ones. Each is handed over
  // before the line's copy is cleared.
  k->SetKosten(ZRFormulaCurrencyNumber(m_ansatz));
  m_ansatz.SetValue(ZRNumber());
  k->SetKFL(ZRFormulaNumber(m_faktor));
  SetFaktor(ZRFormulaNumber());
  k->SetFaktor(GetFaktorType() == FAKTOR_F ? 1 : 0);
  SetFaktorType(FAKTOR_NONE);
  SetModified(1);
  return true;
}

bool ZRLVKostenAnsatzItem::WriteBackRefValuesUpdate(ZRPersistent* p) {
  ZRKostenart* k = WritableCostType(p);
  if (!k) return false;
  // Moves only the rate; factor and type stay on the line. An empty rate is refused for the line's
  // own cost type but written to a different one.
  if (k == GetKostenArt()) {
    if (m_ansatz.GetValue().IsEmpty()) return false;
    k->SetKosten(ZRFormulaCurrencyNumber(m_ansatz));
    m_ansatz = ZRFormulaCurrencyNumber();
    InstallResolvers();
    SetModified(1);
    return true;
  }
  k->SetKosten(ZRFormulaCurrencyNumber(m_ansatz));
  m_ansatz.SetValue(ZRNumber());
  SetModified(1);
  return true;
}

bool ZRLVKostenAnsatzItem::CopyRefValues(ZRPersistent* p) {
  auto* k = dynamic_cast<ZRKostenart*>(p);
  if (!k || k != GetKostenArt()) return false;
  bool any = false;
  // The reverse of the write-back: each value still empty here is filled with what its getter
  // returns, so later changes to the cost type no longer reach it. The cost type is only read, so
  // no permission is checked.
  if (m_ansatz.GetValue().IsEmpty()) {
    SetAnsatz(GetAnsatz(), 0);
    any = true;
  }
  if (static_cast<const ZRNumber&>(m_faktor).IsEmpty()) {
    SetFaktor(GetFaktor());
    any = true;
  }
  if (m_faktorType == FAKTOR_NONE) {
    SetFaktorType(GetFaktorType());
    any = true;
  }
  return any;
}

bool ZRLVKostenAnsatzItem::HasUnreferencedValues(ZRPersistent* p) {
  auto* k = dynamic_cast<ZRKostenart*>(p);
  if (!k || k != GetKostenArt()) return false;
  return !m_ansatz.GetValue().IsEmpty() || !static_cast<const ZRNumber&>(m_faktor).IsEmpty() ||
         m_faktorType != FAKTOR_NONE;
}

bool ZRLVKostenAnsatzItem::HasReferencedValues(ZRPersistent* p) {
  auto* k = dynamic_cast<ZRKostenart*>(p);
  if (!k || k != GetKostenArt()) return false;
  // Not the opposite of HasUnreferencedValues: a line with its own rate but no factor makes both
  // true.
  return m_ansatz.GetValue().IsEmpty() || static_cast<const ZRNumber&>(m_faktor).IsEmpty() ||
         m_faktorType == FAKTOR_NONE;
}
