#pragma once
// The cost-category evaluation: the rows of an LV's cash-flow statement. One
// row per cost-type category that carries distributed costs, then, by the
// LV's EvalCTKCatVal, the fixed rows of the direct costs (GKT), the total
// price (GP) and the total price in the contract currency (GP VTW) and one
// row per currency the distributed costs use (0), or one row for the
// category evaluation currency (1). Without a category row there are no rows
// at all. The rows belong to the extraction.

#include "evaluation/ZRLVExtraction.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRLV;
class ZRLVItem;

class ZRKostenKatAuswItem : public ZRModelObject {
 public:
  enum eItemTyp : int { CATEGORY = 0, GKT = 1, GP = 2, GP_VTW = 3, CURRENCY = 4, UNSET = -1 };

  ZRKostenKatAuswItem() = default;
  ZRKostenKatAuswItem(const ZRString& key, const ZRString& description, eItemTyp type, short keyIndex,
                      const ZRString& currency)
      : m_key(key), m_keyIndex(keyIndex), m_description(description), m_currency(currency), m_type(type) {}

  ZRString GetKey() const { return m_key; }
  void SetKey(const ZRString& key) { m_key = key; }
  short GetKeyIndex() const { return m_keyIndex; }
  void SetKeyIndex(short index) { m_keyIndex = index; }
  ZRString GetDescription() const { return m_description; }
  void SetDescription(const ZRString& text) { m_description = text; }
  ZRNumber GetCosts() const { return m_costs; }
  void SetCosts(const ZRNumber& costs) { m_costs = costs; }
  ZRString GetCurrency() const { return m_currency; }
  void SetCurrency(const ZRString& key) { m_currency = key; }
  eItemTyp GetTyp() const { return m_type; }

 private:
  ZRString m_key;
  short m_keyIndex = -1;
  ZRString m_description;
  ZRNumber m_costs;
  ZRString m_currency;
  eItemTyp m_type = UNSET;
};

class ZRExEvalKostenKat : public ZRLVExtraction {
 public:
  explicit ZRExEvalKostenKat(ZRLV* lv = nullptr) : m_evalLv(lv) {}
  ~ZRExEvalKostenKat() override { DeleteRows(); }

  ZRLV* GetEvalLv() const { return m_evalLv; }
  // The LV's root for values over time; null without an LV.
  virtual ZRLVItem* GetRootForITL();
  void CreateAuswertungsItemArray() override;
  // The sum of the stored costs of the category rows (empty when none).
  virtual ZRNumber GetSummeKosten();
  // Rows of another type than 4 add an empty number: always empty.
  virtual ZRNumber GetSummeCurrencyShares();
  ZRNumber GetKosten(ZRString*) { return ZRNumber(); }
  int GetCount() const;
  ZRKostenKatAuswItem* GetRow(int index) const;
  // Hands the rows and the array over: the extraction no longer deletes them.
  void ReleaseRows() { m_ownsRows = false; }
  void DeleteRows();

 private:
  ZRLV* m_evalLv;
  bool m_ownsRows = true;
};
