/*
 * Keeps a bidder's condition, a designation and a factor, in a NUGENERALIEN row and derives its
 * value from a base passed in. The value and the bidder pointer are not exchanged, so they must be
 * supplied again after loading through CalcValue and SetParentBieter.
 */
#include "subcontract/ZRLvNuGeneralie.h"

#include "award/ZRVergabeBieter.h"
#include "lv/ZRLV.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRNumberCodec.h"

ZR_IMPLEMENT_DYNCREATE(ZRLvNuGeneralie, ZRPrjItem, 15993)

namespace {

// A condition whose bidder is missing counts for no bidder: the user hears of
// it when the project is opened.
const bool g_conditionOwnerTold = (ZRDatabase::RegisterOwnerReference(
                                       {"NUGENERALIEN", "BIETERREF", "VERGBIETER", "the condition counts for no bidder"}),
                                   true);

}  // namespace

ZRLvNuGeneralie::ZRLvNuGeneralie() { m_foreignKey.SetOwner(this); }

ZRLvNuGeneralie::ZRLvNuGeneralie(const ZRLvNuGeneralie& other)
    : ZRPrjItem(other),
      m_bez(other.m_bez),
      m_prozent(other.m_prozent),
      m_calcValue(other.m_calcValue),
      m_parentBieter(other.m_parentBieter) {
  m_foreignKey.SetOwner(this);
}

// The calculated value and the bidder stay as they were, so the value no longer matches a changed
// percentage until CalcValue runs again.
ZRLvNuGeneralie& ZRLvNuGeneralie::operator=(const ZRLvNuGeneralie& other) {
  m_bez = other.m_bez;
  m_prozent = other.m_prozent;
  return *this;
}

bool ZRLvNuGeneralie::operator==(const ZRLvNuGeneralie& other) const {
  return m_bez == other.m_bez && m_prozent == other.m_prozent;
}

void ZRLvNuGeneralie::DoDataExchange(ZRDataExchange& dx) {
  ZRPrjItem::DoDataExchange(dx);
  const unsigned short cid = ZRLvNuGeneralie::ClassId();
  dx.Exchange("NUGENERALIEN", "BEZ", "m_bez", m_bez, cid);
  korvel::codec::ExchangeChecked(dx, "NUGENERALIEN", "PROZENT", "m_prozent", m_prozent, cid);
  m_foreignKey.HandleKeytabThis(dx, "NUGENERALIEN", "BIETERREF", "ZRVergabeBieter", "m_foreignKey", nullptr, this,
                                cid);
}

void ZRLvNuGeneralie::SetBez(const ZRString& bez) {
  if (bez == m_bez) return;
  m_bez = bez;
  SetModified(1);
}

void ZRLvNuGeneralie::SetProzent(const ZRNumber& prozent) {
  // Emptiness is compared separately so that a change between an empty percentage and a number is
  // stored even if the two compare equal.
  if (prozent == m_prozent && prozent.IsEmpty() == m_prozent.IsEmpty()) return;
  m_prozent = prozent;
  SetModified(1);
}

// No division by 100 takes place: 0.03 on a base of 1000 gives 30, while 3 would give 3000. An
// empty operand clears an earlier result instead of leaving it standing.
void ZRLvNuGeneralie::CalcValue(const ZRExtendedNumber& base) {
  if (m_prozent.IsEmpty() || base.IsEmpty()) {
    m_calcValue = ZRExtendedNumber();
    return;
  }
  // Multiplies a copy, so the stored percentage keeps its value.
  ZRNumber value = m_prozent;
  value *= base;
  m_calcValue = ZRExtendedNumber(value);
}

ZRBO* ZRLvNuGeneralie::GetBo() { return m_parentBieter ? m_parentBieter->GetBo() : nullptr; }
