#pragma once
// ZRNuNachtragItem: a supplement of a subcontractor LV. A row of LVNACHTRAG
// like the order LV's supplements, with three further columns: the award
// unit it belongs to (AEREF), the 1-based index of the order LV's
// supplement it is tied to (AUFINDEX, 0 for none) and whether the claim is
// also made towards the client (ANSPRAG). Its recalculation sums, from the
// subcontractor positions assigned to it, the subcontract GdV, the GdV at
// the new LE quantity and the accrual of the award bidder; these sums are
// transient.

#include "order/ZRLVNachtragItem.h"
#include "award/ZRVergabeEinheit.h"
#include "support/ZRNumber.h"

class ZRLVLeistungsItem;
class ZRLVNachUnternehmer;
class ZRVergabeEinheit;

class ZRNuNachtragItem : public ZRLVNachtragItem {
  ZR_DECLARE_DYNCREATE(ZRNuNachtragItem)
 public:
  ZRNuNachtragItem();
  explicit ZRNuNachtragItem(ZRLV* lv);
  ZRNuNachtragItem(const ZRNuNachtragItem& other);
  ZRNuNachtragItem& operator=(const ZRNuNachtragItem& other);
  ~ZRNuNachtragItem() override = default;
  ZRModelObject* Dup() const override { return new ZRNuNachtragItem(*this); }
  // The supplement's columns, then AEREF, AUFINDEX and ANSPRAG.
  void DoDataExchange(ZRDataExchange& dx) override;
  void ReportUnresolvedRefs(const ZRString& owner) override;
  // The histories; then an index beyond the supplements of the order LV
  // the subcontractor LV refers to is dropped (the record stays unmarked).
  void AfterLoad() override;
  // The supplement's, then no order supplement and the claim towards the client.
  void Init();

  ZRLVNachUnternehmer* GetNuLvPtr() const;

  // The award unit; a change marks the record modified.
  ZRVergabeEinheit* GetAePtr() { return m_aePtr.Get(); }
  void SetAePtr(ZRVergabeEinheit* unit);
  int GetAufLvRefNachtragIndex() const { return m_aufLvRefNachtragIndex; }
  void SetAufLvRefNachtragIndex(int index);
  int GetAnspruchAG() const { return m_anspruchAG; }
  void SetAnspruchAG(int flag);
  // Whether the supplement counts into the subcontractor's invoice and
  // performance sums (status 0x10000).
  bool IsPartOfNuReLeSumme() const { return GetStatus() == STATUS_SETTLED; }

  ZRNumber GetNuNachtragGDV() const { return m_nuNachtragGDV; }
  ZRCurrencyNumber GetNuNachtragREGDV() const { return m_nuNachtragREGDV; }
  ZRCurrencyNumber GetNuNachtragREEP() const { return m_nuNachtragREEP; }
  ZRNumber GetKostenfaktor() const { return m_kostenfaktor; }
  ZRNumber GetAbgrenzung() const { return m_abgrenzung; }

  // The status list of the subcontractor dialogs: as the supplements', but
  // no status (0) and the index -1 stand for the first entry (16).
  static long MapIndex2NuStatus(long index);
  static long MapNuStatus2Index(long code);

  virtual ZRString GetStatusText(long code) const { return ZRLVNachtragItem::GetStatusText(code); }
  // Empties the transient sums (currency codes stay).
  virtual void Reset();
  // Sums the positions of the LV assigned to the supplement, when it is
  // ordered (status 0x10000); else the sums stay empty.
  virtual void Recalc();
  // Adds one subcontractor position assigned to the supplement.
  virtual void RecalcForLvItem(ZRLVLeistungsItem* item);

 private:
  ZRDbAssoc<ZRVergabeEinheit> m_aePtr;
  // The id AEREF was read with, until the award unit is set.
  ZRPObjId m_storedAeId{};
  ZRNumber m_nuNachtragGDV;
  ZRCurrencyNumber m_nuNachtragREGDV;
  ZRCurrencyNumber m_nuNachtragREEP;
  ZRNumber m_kostenfaktor;
  ZRNumber m_abgrenzung;
  int m_aufLvRefNachtragIndex = 0;
  int m_anspruchAG = 1;
};
