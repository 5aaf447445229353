#pragma once
// The field-id blocks of the subcontractor LV's per-bidder columns and the
// small value helpers its field interface shares between its files.

#include <array>

#include "platform/ZRCurrencyConversionManager.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRFormulaNumber.h"

namespace nu_fields {

// The per-bidder blocks of 100 ids, in the order they are tested.
inline constexpr std::array<unsigned, 15> kBidderBlocks = {77000, 77100, 77200, 78600, 78700, 78500, 77800, 77900,
                                                           77300, 77400, 77500, 77600, 77700, 76900, 75200};
// The unit-price shares: five blocks of 50 from here.
inline constexpr unsigned kShareBlocksStart = 76600;
inline constexpr unsigned kShareBlocksEnd = 76899;

// The block a per-bidder id belongs to: the start of its block of 100, or
// kShareBlocksStart for a unit-price share; 0 for any other id.
inline unsigned BlockOf(unsigned id) {
  for (unsigned start : kBidderBlocks)
    if (id >= start && id <= start + 99) return start;
  if (id >= kShareBlocksStart && id <= kShareBlocksEnd) return kShareBlocksStart;
  return 0;
}
// The grid numbers its bidders 0 to 48 and the award block 99.
inline constexpr int kMaxBidderNumber = 48;
inline constexpr int kAwardNumber = 99;

// A unit-price share id is 76600 + m + 50 k for the bidder number m and the
// share index k (0 to 4). The award block's ids (m = 99) end every block of
// 50 in 49, which no bidder number reaches. False for any other id.
inline bool DecodeShareId(unsigned id, int& number, int& share) {
  if (id < kShareBlocksStart || id > kShareBlocksEnd) return false;
  const int offset = static_cast<int>(id - kShareBlocksStart);
  if (offset % 50 == 49) {
    if (offset < kAwardNumber) return false;
    number = kAwardNumber;
  } else {
    number = offset % 50;
  }
  share = (offset - number) / 50;
  return share >= 0 && share <= 4;
}
// Whether the id lies in a per-bidder block (the share blocks up to the last
// id of their fifth share): such a field is the bidder path's, which answers
// nothing for a number that names no bidder.
inline bool IsBidderColumnId(unsigned id) {
  const unsigned block = BlockOf(id);
  if (block == 0) return false;
  if (block != kShareBlocksStart) return true;
  return id < kShareBlocksStart + 250 || id == kShareBlocksEnd;
}
// The share index of a unit-price share id, -1 for any other id.
inline int ShareIndexOf(unsigned id) {
  int number = 0, share = 0;
  return DecodeShareId(id, number, share) ? share : -1;
}

// Marks of a value, added to its status when it is not empty.
struct Marks {
  bool computed = false;
  bool bracket = false;
  bool aligned = false;
};

// The answer of a value: 1 when empty, else its status with the marks.
inline int AnswerOf(const ZRExtendedCurrencyNumber& v, const Marks& m) {
  if (v.IsEmpty()) return 1;
  return v.GetStatus() | (m.computed ? 8 : 0) | (m.bracket ? 0x20 : 0) | (m.aligned ? 4 : 0);
}
inline int AnswerOf(const ZRExtendedNumber& v, const Marks& m) {
  if (v.IsEmpty()) return 1;
  return v.GetStatus() | (m.computed ? 8 : 0) | (m.bracket ? 0x20 : 0) | (m.aligned ? 4 : 0);
}

// A number of the calculation as an amount in the calculation's key currency.
inline ZRExtendedCurrencyNumber InKAW(const ZRExtendedNumber& v) {
  ZRExtendedCurrencyNumber out(static_cast<const ZRNumber&>(v), theCurrencyConversionManager.GetBOKeyKAW());
  out.SetStatus(v.GetRawStatus());
  return out;
}
// An amount converted into the contract currency and rounded to 2 decimals.
inline ZRExtendedCurrencyNumber InVTW(const ZRExtendedCurrencyNumber& v) {
  if (v.IsEmpty()) return ZRExtendedCurrencyNumber(ZRNumber(), theCurrencyConversionManager.GetBOKeyVTW());
  ZRExtendedCurrencyNumber out(theCurrencyConversionManager.ConvertToVTW(v));
  out.Round(2);
  out.SetStatus(v.GetRawStatus());
  return out;
}
inline ZRExtendedCurrencyNumber InVTW(const ZRExtendedNumber& v) { return InVTW(InKAW(v)); }
// A value of the contract currency as it stands.
inline ZRExtendedCurrencyNumber AsVTW(const ZRExtendedNumber& v) {
  ZRExtendedCurrencyNumber out(static_cast<const ZRNumber&>(v), theCurrencyConversionManager.GetBOKeyVTW());
  out.SetStatus(v.GetRawStatus());
  return out;
}
inline ZRFormulaCurrencyNumber ToFormula(const ZRExtendedCurrencyNumber& v) {
  return ZRFormulaCurrencyNumber(v.GetValue(), v.GetCurrency());
}

}  // namespace nu_fields
