#pragma once
// The LV kinds the korvel host needs and the library does not hold yet. The
// host stands in for the application, which prices offers: until the library
// has its offer LV, the host registers a small offer kind of its own under the
// offer's class name and number, so that a project file it writes carries
// the offer's class and reads back as an offer LV once the real kind exists.

#include <memory>

#include "lv/ZRLV.h"

class ZRLVCalculations;

namespace korvel::hostapp {

class HostOfferLV : public ZRLV {
  ZR_DECLARE_DYNCREATE(HostOfferLV)
 public:
  HostOfferLV();
  // Copies take over the LV's settings; the calculation object is the copy's own.
  HostOfferLV(const HostOfferLV& other);
  HostOfferLV& operator=(const HostOfferLV& other);
  ~HostOfferLV() override;
  ZRModelObject* Dup() const override { return new HostOfferLV(*this); }

  // Quantity type 0 and cost type 3, as an offer calculates.
  void Initialize() override;
  int IsAngebotLV() override { return 1; }
  // The offer's strategy, the LV's own.
  void CreateLVCalculations() override;
  // The offer keeps its cost-estimate NF option (15494) and its calculation
  // NF option (19935).
  long GetKASNFOption() override { return GetOption(15494); }
  void SetKASNFOption(long value) override { SetOption(15494, value); }
  long GetBerechnungNFOption() override { return GetOption(19935); }
  void SetBerechnungNFOption(long value) override { SetOption(19935, value); }
  void SetAllOptionsToDefault() override;

 private:
  std::unique_ptr<ZRLVCalculations> m_ownCalculations;
};

// A new offer LV: the library's when it registers one under the offer's
// class name, else the host's.
ZRLV* MakeOfferLV();

}  // namespace korvel::hostapp
