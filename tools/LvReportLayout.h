#pragma once
// The korvel host's LV report, read as a tender: a header of the LV's own
// figures (name, contract currency, the LV total in it; the calculation
// currency and the LV total in it, labelled as such), then the bill of
// quantities row by row in the tree's order: the groups (band 4669) with
// their totals and, where they have one, the sum of their children and their
// factor, discount or fixed total; under each the positions and text
// positions (band 4670) with quantity, unit, unit price incl. AAF and total.
// Prices and totals are in the contract currency as the library rounds them,
// so quantity times unit price gives the total to the cent, each with its
// currency's decimals and code. Every row reads every column, so that a line
// shows its own row's figures only.
//
// The rows are the LV report source's (ZRLVInterface, its bands 4669 and
// 4670); the figures are the host's tender figures (tools/TenderPrices.h),
// written by the host's formatter from the items' numbers.

#include <map>
#include <memory>
#include <string>

#include "platform/ZRInterface.h"
#include "platform/ZRRefObjectDescription.h"

class ZRLV;
class ZRLVInterface;

namespace korvel::report {

class TenderReportSource : public ZRInterface {
 public:
  // Ids of the host's own header fields (outside the library's ids).
  static constexpr unsigned kLvTotal = 0xF0000001u;
  static constexpr unsigned kLvTotalKAW = 0xF0000002u;

  explicit TenderReportSource(ZRLV* lv);
  ~TenderReportSource() override;
  TenderReportSource(const TenderReportSource&) = delete;
  TenderReportSource& operator=(const TenderReportSource&) = delete;

  ZRModelObject* GetBO() override;
  ZRRefObjectDescription* GetRefObjectDescription() override { return &m_description; }
  void InitializeForReport() override;
  void AfterGenerateReport() override;
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void GotoParent(unsigned elementId) override;
  ZRString GetValue(ZRString& text, const ZRString& picture) override;
  void Reset() override;
  void Next() override;
  int IsDone() override;
  int GetLevel() override;

  // The names of the report's fields that differ from their texts.
  static std::map<unsigned, std::string> FieldNames();

 private:
  ZRLV* m_lv;
  std::unique_ptr<ZRLVInterface> m_rows;
  ZRRefObjectDescription m_description;
  unsigned m_field = 0;
  bool m_inValue = false;  // a value element is entered (the row source knows nothing of it)
};

}  // namespace korvel::report
