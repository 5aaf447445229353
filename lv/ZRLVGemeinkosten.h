#pragma once
// ZRLVGemeinkosten: the LV kind of overhead costs. It keeps no data of its own
// beside the LV's and is stored in the same row; it differs by its
// registration and category, kind code 2, its calculation object, its
// cost-estimate NF option (15494), its grid tables, quantity type 0 and cost
// type 3, its short type text and its flag-state table.

#include <memory>

#include "lv/ZRLV.h"
#include "support/ZRArray.h"

class ZRBOCategory;

class ZRLVGemeinkosten : public ZRLV {
  ZR_DECLARE_DYNCREATE(ZRLVGemeinkosten)
 public:
  ZRLVGemeinkosten();
  // Copies take over the LV's settings; the calculation object is the copy's own.
  ZRLVGemeinkosten(const ZRLVGemeinkosten& other);
  ZRLVGemeinkosten& operator=(const ZRLVGemeinkosten& other);
  ~ZRLVGemeinkosten() override;
  ZRModelObject* Dup() const override { return new ZRLVGemeinkosten(*this); }

  // Quantity type 0 and cost type 3 (the LV's own Initialize has run).
  void Initialize() override;
  // Tells the calculation object the cost-estimate NF relation, then the LV's.
  void UpdateDueToOption() override;
  // Resource text 18099.
  ZRString GetShortType() override;
  // Makes the kind's calculation object when there is none, then re-reads the options.
  void CreateLVCalculations() override;
  int IsGemeinkostenLV() override { return 1; }
  void InitItemTabDef(ZRArray<ZRTableColumnDescription>& out) override;
  void InitKasTabDef(ZRArray<ZRTableColumnDescription>& out) override;
  long GetKASNFOption() override { return GetOption(15494); }
  void SetKASNFOption(long value) override { SetOption(15494, value); }
  void SetAllOptionsToDefault() override;
  bool IsValidFlagState(int flagId) const override { return GetFlagState(flagId) != 0; }
  // 0 outside the ids 0 to 56; 0 for the flags 2, 11, 17, 22, 27, 39 and 49, else 2.
  int GetFlagState(int flagId) const override;
  // Fills the process-wide flag-state table once.
  static void InitFlagState();

  // The kind's business-object category.
  static ZRBOCategory& Category();
  // The grid tables of the kind.
  static const LvTableDef* ItemTable(int& count);
  static const LvTableDef* KasTable(int& count);

 private:
  static ZRArray<int>& FlagStates();
  std::unique_ptr<ZRLVCalculations> m_ownCalculations;
};
