#pragma once
// The hour-type evaluation of an LV: every hour type of the LV's hour
// structure with values at or below it, in the structure's pre-order, with
// its quantities and hours in the VA and LE quantity types; after the rows of
// an hour type's subtree a sum row over it when a sub-hour type carries
// values; and five totals kept apart from the rows. The values are the LV's
// hour-type sums; a row computes only differences and quotients.
//
// Ownership: the extraction deletes its five totals; the rows of the array
// belong to its user (the hour-type report deletes them before the
// extraction). A second build deletes the rows and totals of the first.

#include "evaluation/ZRLVExtraction.h"
#include "items/ZRLVItem.h"
#include "platform/ZRModelObject.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRLV;
class ZRStundenart;

class ZRBasAuswItem : public ZRModelObject {
  ZR_DECLARE_DYNCREATE(ZRBasAuswItem)

 public:
  enum ItemType : int {
    OWN = 0,            // an hour type's own values
    OWN_WITH_SUM = 1,   // the same, a sum row for it follows
    SUM = 2,            // an hour type with its sub-hour types
    TOTAL_LV = 3,       // all hours of the LV
    TOTAL_INFO = 4,     // the informational hour types
    TOTAL_HOURS = 5,    // those that count only in the total hours
    TOTAL_QUANTITY = 6, // those that count only in the total quantity
    TOTAL_ALLOWANCE = 7 // the allowance hour types
  };

  ZRBasAuswItem(ZRLV* lv = nullptr, ZRStundenart* stundenart = nullptr, ItemType type = OWN)
      : m_stundenart(stundenart), m_lv(lv), m_type(type) {}

  virtual ItemType GetType() const { return m_type; }
  virtual void SetType(ItemType type) { m_type = type; }
  virtual ZRStundenart* GetStundenart() const { return m_stundenart; }
  virtual ZRString GetBas() const;
  virtual ZRString GetStundenartBez() const;
  virtual ZRNumber GetMengeVA() const { return GetMenge(1, 1); }
  virtual ZRNumber GetMengeLE() const { return GetMenge(1, 5); }
  virtual ZRString GetEinheitBez() const;
  virtual ZRNumber GetStunden(int category, MengenTyp qt) const;
  virtual ZRNumber GetStundenVA() const { return GetStunden(1, 1); }
  virtual ZRNumber GetStundenLE() const { return GetStunden(1, 5); }
  virtual ZRNumber GetReststunden() const;
  virtual ZRNumber GetRestMenge() const;
  virtual ZRNumber GetStundenVAProEinheit() const;
  virtual ZRNumber GetStundenLEProEinheit() const;
  virtual ZRString GetStundenKennzeichen() const;
  virtual ZRNumber GetBasLevel() const;
  virtual bool IsSum() const { return m_type == SUM; }
  ZRNumber GetMenge(int category, MengenTyp qt) const;

  // Whether the row's hour type has sub-hour types in the LV's hour structure.
  bool HasSubStundenarten() const;

 private:
  ZRStundenart* m_stundenart;
  ZRLV* m_lv;
  ItemType m_type;
};

class ZRLVExBAS : public ZRLVExtraction {
 public:
  explicit ZRLVExBAS(ZRLVLeistungsItem* start);
  ~ZRLVExBAS() override;

  // Builds the rows and the five totals; nothing without hour structure.
  void CreateAuswertungsItemArray() override;

  // The totals, null until built (and without hour structure).
  ZRBasAuswItem* GetSummeN() const { return m_summeN; }
  ZRBasAuswItem* GetSummeZ() const { return m_summeZ; }
  ZRBasAuswItem* GetSummeM() const { return m_summeM; }
  ZRBasAuswItem* GetSummeS() const { return m_summeS; }
  ZRBasAuswItem* GetSummeLV() const { return m_summeLV; }

 private:
  void DeleteTotals();

  ZRBasAuswItem* m_summeN = nullptr;
  ZRBasAuswItem* m_summeZ = nullptr;
  ZRBasAuswItem* m_summeM = nullptr;
  ZRBasAuswItem* m_summeS = nullptr;
  ZRBasAuswItem* m_summeLV = nullptr;
};
