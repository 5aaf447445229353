#pragma once
// A bidder of an award unit, as far as the award approaches and the items
// ask it. Real and computed bidders are one class, told apart by their kind
// bits (real 0x2, ideal 0x4, average 0x8, maximum 0x10, own costing 0x20,
// award limit 0x40, award 0x80); the root of a unit's bidder subtree is the
// award bidder. The bidder operations of the award fill these answers in;
// here a bidder is of no kind, not real and its prices are not fixed.

#include <cstdint>

#include "platform/ZRPersistentNode.h"
#include "support/ZRDate.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRString.h"

class ZRVergabeEinheit;

class ZRVergabeBieter : public ZRPersistentNode {
  ZR_DECLARE_DYNCREATE(ZRVergabeBieter)
 public:
  enum : int { TYPE_REAL = 0x2, TYPE_IDEAL = 0x4, TYPE_MITTEL = 0x8, TYPE_MAXIMA = 0x10, TYPE_EIGENKALK = 0x20,
               TYPE_GDV = 0x40, TYPE_VERGABE = 0x80 };

  ZRVergabeBieter() = default;
  ZRVergabeBieter(const ZRVergabeBieter&) = default;
  ZRVergabeBieter& operator=(const ZRVergabeBieter&) = default;
  ~ZRVergabeBieter() override = default;

  // The kind bit of the bidder (0: none).
  virtual int GetType() { return 0; }
  virtual int IsReal() { return 0; }
  virtual int IsEigenKalkulation() { return 0; }
  virtual int IsGdV() { return 0; }
  // Whether the bidder's prices may no longer change.
  virtual bool GetPricesFixed() { return false; }
  // The bidder's own total of the calculation index and quantity type.
  virtual ZRExtendedNumber GetGP(int /*index*/, unsigned char /*qt*/) { return {}; }
  // The award unit the bidder belongs to, null when none.
  virtual ZRVergabeEinheit* GetVergabeEinheit() { return nullptr; }

  // ---- what the field interface of the LV reads and writes --------------------------------
  virtual int IsFiktiv() { return 0; }
  // Whether the bidder's own quantities are calculated with.
  virtual int IsCalkBieterMengen() { return 0; }
  // Sums of the bidder: general conditions (calculation index), additional
  // costs, alternatives (in the calculation and the offer currency).
  virtual ZRExtendedNumber GetGeneralienSum(int /*calc*/) { return {}; }
  virtual ZRExtendedNumber GetZusatzkosten() { return {}; }
  virtual ZRExtendedNumber GetAlternativSumme() { return {}; }
  virtual ZRExtendedNumber GetAlternativSummeVTW() { return {}; }
  // Texts of the bidder; the position counter of a summary row.
  virtual ZRString GetBez() { return {}; }
  virtual ZRString GetFullBez(int /*flag*/, int /*flag2*/) { return GetBez(); }
  virtual ZRString GetKennzeichen() { return {}; }
  virtual void SetKennzeichen(const ZRString& /*text*/) {}
  virtual ZRString GetBemerkung() { return {}; }
  virtual void SetBemerkung(const ZRString& /*text*/) {}
  virtual ZRString GetBieterName() { return {}; }
  virtual ZRString GetKrediNr() { return {}; }
  virtual int HasBieterAdr() { return 0; }
  virtual ZRString GetPosCounterStr(std::uintptr_t /*rowKey*/) { return {}; }

  // The dates of the inquiry: sent, sent by fax, offer deadline, received,
  // bound until. Empty here; a setter stores the date.
  virtual ZRDate GetAusgangAm() { return {}; }
  virtual ZRDate GetFaxAusgangAm() { return {}; }
  virtual ZRDate GetAngebotsFrist() { return {}; }
  virtual ZRDate GetEingangAm() { return {}; }
  virtual ZRDate GetBindeFrist() { return {}; }
  virtual void SetAusgangAm(const ZRDate& /*date*/) {}
  virtual void SetFaxAusgangAm(const ZRDate& /*date*/) {}
  virtual void SetAngebotsFrist(const ZRDate& /*date*/) {}
  virtual void SetEingangAm(const ZRDate& /*date*/) {}
  virtual void SetBindeFrist(const ZRDate& /*date*/) {}

  // The bidders keep answers of the options of their LV's category; a change
  // of the options makes them read anew. The stamp moves with every call.
  static void InvalidateOptions() { ++s_optionsStamp; }
  static std::uint64_t GetOptionsStamp() { return s_optionsStamp; }

 private:
  static inline std::uint64_t s_optionsStamp = 0;
};
