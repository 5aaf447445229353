#pragma once
// The private address of a bidder: a company address that belongs to one
// subcontractor LV instead of the master data. It is stored in the company
// table beside the master-data addresses, with the owning LV in column BOREF.

#include "platform/ZRDbAssoc.h"
#include "platform/ZRMasterData.h"

class ZRLV;
class ZRLVNachUnternehmer;
class ZRRefObjectDescriptionItem;
class ZRVergabeBieter;

class ZRBieterAdresse : public ZRFirmenAdresse {
  ZR_DECLARE_DYNCREATE(ZRBieterAdresse)
 public:
  // The field id whose text names the kind of address.
  static constexpr unsigned kFieldAddressKind = 12464;
  // The field ids of the recorded-at and last-change timestamps.
  static constexpr unsigned kFieldErfasstAm = 9362;
  static constexpr unsigned kFieldLastChange = 9363;

  // A new address is stamped recorded and changed now.
  ZRBieterAdresse();
  // Copies start outside any LV and are not new.
  ZRBieterAdresse(const ZRBieterAdresse& other);
  explicit ZRBieterAdresse(const ZRFirmenAdresse& other);
  // Takes every address field that can be written, and the three timestamps;
  // not the new flag nor the owner.
  ZRBieterAdresse& operator=(const ZRBieterAdresse& other);
  ZRModelObject* Dup() const override { return new ZRBieterAdresse(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

  bool IsStammdatum() const override { return false; }
  // Valid with a name and at least one of postcode, PO-box postcode and town.
  int IsValidItem(ZRErrorDescription& error) override;

  // Text fields: 12464 names the kind of address (2); others as the company address.
  int GetFieldValue(unsigned fieldId, ZRString& out) override;
  // 0 when the map has a setter for the field, else 2 with nothing changed.
  int SetFieldValue(unsigned fieldId, const ZRString& value);
  // Timestamps 9362 and 9363: reads answer 2 (1 for other ids, `out` kept),
  // writes 0 (2 for other ids).
  int GetFieldValue(unsigned fieldId, ZRTimestamp& out);
  int SetFieldValue(unsigned fieldId, const ZRTimestamp& value);

  void SetNew() { m_new = 1; }
  int GetNew() const { return m_new; }
  // A plain company address with this address's values (the caller owns it).
  ZRFirmenAdresse* CreateFirmenAdresse() const;
  // The first bidder of the LV's award units (pre-order) whose private
  // address this is; null when none.
  ZRVergabeBieter* GetVergabeBieter(ZRLVNachUnternehmer* lv);
  // Adds one value element per address field to the report description item;
  // answers the number of fields less 1.
  static int AddReportAdressSequenz(ZRRefObjectDescriptionItem* item, unsigned id);

 protected:
  ZRDbAssoc<ZRLV, 1> m_foreignKey;

 private:
  int m_new = 0;
};
