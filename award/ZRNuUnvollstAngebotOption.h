#pragma once
// ZRNuUnvollstAngebotOption: option 14292, the computed bidder whose prices
// incomplete offers are aligned to by default. The award unit reads the
// option through the option store of its LV's category; this class is how
// the option is edited and stored.

#include "platform/ZROption.h"

enum LVNuEPAngleichung : signed char {
  NuEPAngleichungKeine = 0,
  NuEPAngleichungEigenKalkulation = 1,
  NuEPAngleichungGdV = 2,
  NuEPAngleichungIdeal = 3,
  NuEPAngleichungMittelwert = 4,
  NuEPAngleichungMaxima = 5,
};

inline constexpr unsigned OPTION_NU_UNVOLLST_ANGEBOT = 14292;

class ZRNuUnvollstAngebotOption : public ZROption {
 public:
  ZRNuUnvollstAngebotOption() : ZROption(OPTION_NU_UNVOLLST_ANGEBOT) {}
  ZRNuUnvollstAngebotOption(const ZRNuUnvollstAngebotOption&) = default;
  ZRNuUnvollstAngebotOption& operator=(const ZRNuUnvollstAngebotOption&) = default;
  ~ZRNuUnvollstAngebotOption() override = default;

  // The stored value, 0 (none) when there is none.
  LVNuEPAngleichung Get() const { return m_value; }
  void Set(LVNuEPAngleichung value) { m_value = value; }

 protected:
  ZRString ToText() const override;
  // Only the values of the enumeration are taken.
  bool FromText(const ZRString& text) override;

 private:
  LVNuEPAngleichung m_value = NuEPAngleichungKeine;
};
