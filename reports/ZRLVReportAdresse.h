#pragma once
// An address as the LV report reads it: the same fields from a company
// address of the master data or from a master-data address item, whichever
// the object is; the empty text for every field of any other object. The
// view owns neither.

#include "support/ZRString.h"

class ZRAdressBase;
class ZRHNNLGSItem;
class ZRPersistent;

class ZRLVReportAdresse {
 public:
  // Takes the object by its class, as the class manager names it.
  explicit ZRLVReportAdresse(ZRPersistent* object);

  ZRAdressBase* GetFirmenAdresse() const { return m_company; }
  ZRHNNLGSItem* GetAdressItem() const { return m_item; }

  ZRString GetName() const;
  ZRString GetOrt() const;
  ZRString GetStrasse() const;
  ZRString GetPlzStrasse() const;
  ZRString GetPlzPostfach() const;
  ZRString GetPostfach() const;
  // The builder-owner number of a company address; the empty text otherwise.
  ZRString GetBauherrenNr() const;
  ZRString GetZusatz1() const;
  ZRString GetZusatz2() const;
  ZRString GetZusatz3() const;

 private:
  ZRAdressBase* m_company = nullptr;
  ZRHNNLGSItem* m_item = nullptr;
};
