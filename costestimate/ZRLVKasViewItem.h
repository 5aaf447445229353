#pragma once
// One row of the cost-estimate grid of a service item: a row over a real
// cost-estimate line forwards edits to it; a virtual row (a group, an item with
// children, a referenced previous value, a surcharge position, a component
// view) refuses edits and shows what the line, the cost type or the LV answer.
// Every number getter marks its value with a status: 1 no value, 2 the line's
// own, 4 taken from elsewhere, 8 derived, 16 unmarked default.
//
// A row keeps no data of its own besides the references, the flags and the
// control sum of award limit values; everything else is read on every call.

#include "platform/ZRDbAssoc.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRModelObject.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRString.h"

class ZRLV;
class ZRLVKostenAnsatzItem;
class ZRLVLeistungsItem;
class ZRLVkasItemTableView;
class ZRRezept;

// Status values of the view row beyond those of the extended numbers.
inline constexpr std::uint8_t ZRStatusDerived = 8;

class ZRLVKasViewItem : public ZRModelObject {
 public:
  // 1: a sum row; 2: a row that shows the line's own share as its value.
  using KasItemType = std::int32_t;
  static constexpr KasItemType TYPE_SUMME = 1;
  static constexpr KasItemType TYPE_EIGENANTEIL = 2;

  ZRLVKasViewItem() = default;
  ZRLVKasViewItem(ZRLV* lv, ZRLVkasItemTableView* tableView, ZRLVKostenAnsatzItem* line, ZRKostenart* kostenart,
                  ZRLVLeistungsItem* item, KasItemType type);
  // A row belongs to one table.
  ZRLVKasViewItem(const ZRLVKasViewItem&) = delete;
  ZRLVKasViewItem& operator=(const ZRLVKasViewItem&) = delete;
  ~ZRLVKasViewItem() override = default;

  static const ZRRuntimeClass* GetThisClass();
  const ZRRuntimeClass* GetRuntimeClass() const override { return GetThisClass(); }

  // ---- references and flags ---------------------------------------------------
  ZRLVKostenAnsatzItem* GetKostenansatzItem() const { return m_line; }
  void SetKostenansatzItem(ZRLVKostenAnsatzItem* line) { m_line = line; }
  ZRLVLeistungsItem* GetLeistungsItem() const { return m_item; }
  ZRLV* GetLV() const { return m_lv; }
  bool IsSummenZeile() const { return m_summenZeile; }
  void SetSummenZeile(bool on) { m_summenZeile = on; }
  KasItemType GetType() const { return m_type; }
  void SetType(KasItemType type) { m_type = type; }

  // A row is virtual when its service item is no position item, has children
  // other than text positions, takes its values from a previous value, is a
  // surcharge position, or the LV shows a component container.
  bool IsVirtualKostenansatz() const;
  // A row with a line that is not virtual.
  bool IsEditable() const;

  // ---- setters (a refused setter does nothing and reports nothing) --------------
  // Besides the row's own test, a write needs the service item's right to be
  // changed (permissions and object locks).
  void SetMenge(const ZRFormulaNumber& value);
  void SetMenge(const ZRNumber& value) { SetMenge(ZRFormulaNumber(value)); }
  void SetAnsatz(const ZRFormulaCurrencyNumber& value);
  void SetAnsatz(const ZRCurrencyNumber& value) { SetAnsatz(ZRFormulaCurrencyNumber(value)); }
  void SetFaktor(const ZRFormulaNumber& value);
  void SetFaktor(const ZRNumber& value) { SetFaktor(ZRFormulaNumber(value)); }
  void SetFaktorType(unsigned char code);
  void SetBedarfProEinheit(const ZRFormulaNumber& value);
  void SetBedarfProEinheit(const ZRNumber& value) { SetBedarfProEinheit(ZRFormulaNumber(value)); }
  void SetRezept(ZRRezept* rezept);
  void SetVergabe(const ZRFormulaCurrencyNumber& value);
  void SetVergabe(const ZRCurrencyNumber& value) { SetVergabe(ZRFormulaCurrencyNumber(value)); }
  // An empty or zero limit in an LV with a first work calculation takes the
  // row's value in the calculation currency instead.
  void SetGrenzwertDerVergabe(const ZRFormulaCurrencyNumber& value);
  void SetGrenzwertDerVergabe(const ZRCurrencyNumber& value) { SetGrenzwertDerVergabe(ZRFormulaCurrencyNumber(value)); }
  // The row's reference always; the line only when editable.
  void SetKostenart(ZRKostenart* kostenart);
  void SetKostenartKey(const ZRString& key);
  void SetBASKey(const ZRString& key);
  void SetBAS(ZRStundenart* stundenart);
  void SetMontMin(const ZRNumber&) {}

  // ---- texts and objects ----------------------------------------------------------
  ZRKostenart* GetKostenart() const;
  ZRString GetKAS() const;
  ZRString GetKurzBez() const;
  ZRString GetBezeichnung() const;
  ZRString GetInfo() const;
  ZRString GetMatNr() const;
  ZRString GetWhWdString() const;
  ZRString GetBemerkung() const;
  ZRString GetEkId() const;
  ZRString GetNuPosRefOrdnungszahl() const;
  ZRString GetKostenartKey() const;
  ZRString GetBASKey() const;
  ZRString GetWeitergabeStatusString() const;
  ZRString GetNuInfoString() const;
  ZRRezept* GetRezept() const;
  ZRStundenart* GetBAS() const;
  int HasKostenart() const;
  int HasBAS() const;
  ZRUnit* GetEinheit() const;
  ZRString GetEinheitBez() const;
  ZRString GetBasEinheitBez() const;
  ZRString GetBasBez() const;
  unsigned char GetFaktorType() const;

  // ---- numbers --------------------------------------------------------------------
  ZRFormulaExtendedNumber GetMenge() const;
  ZRFormulaExtendedCurrencyNumber GetAnsatz() const;
  ZRExtendedCurrencyNumber GetAnsatzKAW() const;
  ZRExtendedNumber GetWert() const;
  ZRFormulaExtendedNumber GetFaktor() const;
  ZRFormulaExtendedNumber GetVergabeFaktorAngebot() const;
  ZRExtendedNumber GetKF() const;
  ZRExtendedNumber GetVergabeFaktorAuftrag() const;
  ZRFormulaExtendedCurrencyNumber GetGrenzwertDerVergabe(bool ignoreNuRef) const;
  ZRCurrencyNumber GetGdVinKAW(bool ignoreNuRef) const;
  ZRFormulaExtendedCurrencyNumber GetVergabe() const;
  ZRExtendedCurrencyNumber GetVergabeKAW() const;
  ZRFormulaExtendedNumber GetBedarfProEinheit() const;
  ZRExtendedNumber GetVkWert() const;
  ZRExtendedNumber GetMontMin() const;

  // ---- control sum of award limit values (in the calculation currency) -----------
  const ZRCurrencyNumber& GetKontrollSumGrenzWert() const { return m_kontrollSum; }
  void ResetKontrollSumGrenzWert() { m_kontrollSum.SetNumber(ZRNumber(0)); }
  void AddToKontrollSumGrenzWert(const ZRCurrencyNumber& value);
  void SubToKontrollSumGrenzWert(const ZRCurrencyNumber& value);
  // Empty while the control sum is (near) zero or empty; else the text that
  // says whether the limits exceed or fall short.
  ZRString GetSummenErrorText() const;

 private:
  bool HasSubLines() const;
  bool HasNonTextChildren() const;
  bool IsVorwertReferenced() const;
  bool HasActiveComponent() const;
  bool RefersToNuPosition() const;
  // The service item may be changed (permissions and object locks).
  bool MayChange() const;
  bool MayWrite() const { return IsEditable() && MayChange(); }

  mutable ZRDbAssoc<ZRKostenart> m_kostenart;
  ZRLVKostenAnsatzItem* m_line = nullptr;
  ZRLV* m_lv = nullptr;
  ZRLVkasItemTableView* m_tableView = nullptr;
  bool m_summenZeile = false;
  ZRCurrencyNumber m_kontrollSum;
  KasItemType m_type = 0;
  ZRLVLeistungsItem* m_item = nullptr;
};
