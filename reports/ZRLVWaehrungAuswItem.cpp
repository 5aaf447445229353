// The currency row of an item's currency evaluation.

#include "reports/ZRLVWaehrungAuswItem.h"

#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRStringUtil.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVWaehrungAuswItem, ZRModelObject, 62251)

ZRLVWaehrungAuswItem::ZRLVWaehrungAuswItem() = default;

ZRLVWaehrungAuswItem::ZRLVWaehrungAuswItem(int type, ZRLVLeistungsItem* item, const ZRString& currency,
                                           ZRPtrArray<ZRKostenart*>& kostenarten)
    : m_type(type), m_item(item), m_currency(currency), m_kostenarten(&kostenarten) {}

ZRLVWaehrungAuswItem::ZRLVWaehrungAuswItem(int type, ZRLVLeistungsItem* item, const ZRString& currency,
                                           ZRPtrArray<ZRKostenart*>* kostenarten)
    : m_type(type), m_item(item), m_currency(currency), m_kostenarten(kostenarten) {}

// A null result is not neutral for the callers: Costs takes a null cost type as the currency's
// total, so the index has to lie inside the list to get a share.
ZRKostenart* ZRLVWaehrungAuswItem::KostenartAt(int index) const {
  if (!m_kostenarten || !m_kostenarten->IsValidIndex(index)) return nullptr;
  return m_kostenarten->GetAt(index);
}

bool ZRLVWaehrungAuswItem::IsSpecialCurrency(const ZRString& text) {
  // The cast is needed where char is signed: the byte 0xFF would then read as -1 and never equal
  // 0xFF.
  return !text.empty() && static_cast<unsigned char>(text[0]) == 0xFF;
}

bool ZRLVWaehrungAuswItem::IsForeignGroup(const ZRString& text) {
  return IsSpecialCurrency(text) && text.size() > 1 && text[1] == 'F';
}

namespace {

// Appends the currency text without its first character, the marker byte: the marker followed by
// "F1" adds " (F1)". The test for an empty text keeps substr(1) inside the string.
ZRString CurrencyRowTitle(unsigned resource, const ZRString& text) {
  ZRString title = LoadResourceString(resource);
  if (!text.empty()) title += ZRString(" (") + ZRString(text.substr(1)) + ZRString(")");
  return title;
}

// Empty plus 5 is 5, and empty plus empty stays empty, so a sum without any operand is told apart
// from a sum of 0.
ZRNumber CurrencyRowSum(ZRNumber sum, const ZRNumber& add) {
  if (add.IsEmpty()) return sum;
  if (sum.IsEmpty()) return add;
  sum += add;
  return sum;
}

ZRNumber CurrencyRowTimes(const ZRNumber& value, const ZRNumber& factor) {
  return ZRNumber::MultiplyInto(value, factor);
}

}  // namespace

ZRString ZRLVWaehrungAuswItem::GetTitle() const {
  switch (m_type) {
    case 0: return m_currency;
    case 1: return LoadResourceString(5395);
    case 2: return CurrencyRowTitle(13755, m_currency);
    case 3: return CurrencyRowTitle(13756, m_currency);
    // The group sums share their texts with the single special currencies of types 2 and 3,
    // without the bracket.
    case 4: return LoadResourceString(13755);
    case 5: return LoadResourceString(13756);
    default: return ZRString();
  }
}

// The quantity type set in the item's LV, 0 without an item or LV; it goes into the cost and price
// queries of this row.
unsigned char ZRLVWaehrungAuswItem::QuantityType() const {
  ZRLV* lv = m_item ? m_item->GetLv(false) : nullptr;
  return lv ? lv->GetMengenTyp() : 0;
}

ZRNumber ZRLVWaehrungAuswItem::Costs(const ZRString& currency, ZRKostenart* kostenart) const {
  if (!m_item) return ZRNumber();
  return m_item->GetKosten(currency, kostenart, 0, 1, QuantityType());
}

ZRNumber ZRLVWaehrungAuswItem::Share(const ZRString& currency) const {
  if (!m_item) return ZRNumber();
  return m_item->GetEinheitsPreisAnteil(currency, nullptr, 1, QuantityType());
}

// A missing item or an empty factor counts as 1, so multiplying by it leaves a price as it is.
ZRNumber ZRLVWaehrungAuswItem::Factor() const {
  const ZRNumber factor = m_item ? ZRNumber(m_item->GetFaktor()) : ZRNumber();
  return factor.IsEmpty() ? ZRNumber(1) : factor;
}

// With shares set it adds unit price shares and ignores the cost type; otherwise it adds costs.
// The currencies come from SetCurrencyStrArr, and without them the sum stays empty.
ZRNumber ZRLVWaehrungAuswItem::SumOverList(ZRKostenart* kostenart, bool shares) const {
  ZRNumber sum;
  for (int i = 0; i < m_currencies.GetSize(); ++i) {
    const ZRString currency = m_currencies.GetAt(i);
    sum = CurrencyRowSum(sum, shares ? Share(currency) : Costs(currency, kostenart));
  }
  return sum;
}

// Only a row of type 0 has a value in its own currency; the other types give an empty number.
ZRNumber ZRLVWaehrungAuswItem::GetSummeTRW() const {
  if (!m_item || m_type != 0) return ZRNumber();
  return Costs(m_currency, nullptr);
}

ZRNumber ZRLVWaehrungAuswItem::GetWaehrungAnteilTRW(int index) const {
  if (!m_item || m_type != 0) return ZRNumber();
  return Costs(m_currency, KostenartAt(index));
}

ZRNumber ZRLVWaehrungAuswItem::GetSummeKAW() const {
  switch (m_type) {
    case 0:
      // Without a currency there is no key to convert from.
      if (m_currency.empty()) return ZRNumber();
      return theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(GetSummeTRW(), m_currency)).GetValue();
    case 1: return m_item ? ZRNumber(m_item->GetEKTSum(1, QuantityType())) : ZRNumber();
    case 2:
    // Costs of special currencies are taken over without conversion, here and in the sums of types
    // 4 and 5; only type 0 is converted.
    case 3: return m_item ? Costs(m_currency, nullptr) : ZRNumber();
    case 4:
    case 5: return m_item ? SumOverList(nullptr, false) : ZRNumber();
    default: return ZRNumber();
  }
}

ZRNumber ZRLVWaehrungAuswItem::GetWaehrungAnteilKAW(int index) const {
  ZRKostenart* kostenart = KostenartAt(index);
  switch (m_type) {
    case 0:
      if (m_currency.empty()) return ZRNumber();
      return theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(GetWaehrungAnteilTRW(index), m_currency))
          .GetValue();
    case 1: return m_item ? m_item->GetKosten(kostenart, 1, QuantityType()) : ZRNumber();
    case 2:
    case 3: return m_item ? Costs(m_currency, kostenart) : ZRNumber();
    case 4:
    case 5: return m_item ? SumOverList(kostenart, false) : ZRNumber();
    default: return ZRNumber();
  }
}

ZRNumber ZRLVWaehrungAuswItem::GetEpGpTRW() const {
  // Internal positions have no unit price in any of the three currencies.
  if (!m_item || m_item->IsLVItemInternPosition() || m_type != 0) return ZRNumber();
  return CurrencyRowTimes(Share(m_currency), Factor());
}

ZRNumber ZRLVWaehrungAuswItem::GetEpGpKAW() const {
  if (!m_item || m_item->IsLVItemInternPosition()) return ZRNumber();
  const ZRCurrencyNumber fixed = m_item->GetEinheitsPreisFixed();
  switch (m_type) {
    case 0:
      if (m_currency.empty()) return ZRNumber();
      return theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(GetEpGpTRW(), m_currency)).GetValue();
    case 1: {
      // A fixed unit price goes before the calculated one.
      const ZRNumber price = !fixed.IsEmpty() ? theCurrencyConversionManager.ConvertToKAW(fixed).GetValue()
                                              : ZRNumber(m_item->GetEinheitsPreis(1, QuantityType()));
      return CurrencyRowTimes(price, Factor());
    }
    case 2:
    case 3: return CurrencyRowTimes(Share(m_currency), Factor());
    case 4:
    case 5: {
      ZRNumber price;
      if (!fixed.IsEmpty()) {
        const bool foreign = theCurrencyConversionManager.IsForeign(fixed.GetCurrency()) != 0;
        // A fixed price belongs as a whole to one group: to type 4 if its currency is foreign,
        // else to type 5. With a fixed price of 50 in a foreign currency, type 4 takes the
        // converted 50 and the price of type 5 stays empty.
        if (foreign == (m_type == 4)) price = theCurrencyConversionManager.ConvertToKAW(fixed).GetValue();
      } else {
        // Without a fixed price the group's price is the sum of the shares of its listed
        // currencies.
        price = SumOverList(nullptr, true);
      }
      return CurrencyRowTimes(price, Factor());
    }
    default: return ZRNumber();
  }
}

ZRNumber ZRLVWaehrungAuswItem::GetEpGpVTW() const {
  if (!m_item || m_item->IsLVItemInternPosition()) return ZRNumber();
  if (m_type == 0) {
    if (m_currency.empty()) return ZRNumber();
    // Type 0 goes straight from its own currency to the contract currency; the other types start
    // from the calculation currency. The getters called here are virtual, so a derived row that
    // overrides them changes this result too.
    return theCurrencyConversionManager.ConvertToVTW(ZRCurrencyNumber(GetEpGpTRW(), m_currency)).GetValue();
  }
  if (m_type < 0 || m_type > 5) return ZRNumber();
  return theCurrencyConversionManager
      .ConvertToVTW(ZRCurrencyNumber(GetEpGpKAW(), theCurrencyConversionManager.GetBOKeyKAW()))
      .GetValue();
}
