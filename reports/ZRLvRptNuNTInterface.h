#pragma once
// The report data source of the supplements of a subcontractor LV
// (interface 19783): a header of sums over the active award unit's
// supplements; the awarded units (list 18496, walked by the award-unit
// iterator), each with its supplements (19797), each supplement with its
// status history (19805) and its totals per claim type (19841); the claim
// types in use with the active unit's sum (19817) and the status sums per
// claim type (19842). Supplement lists exist only in the order phase and
// when the active unit keeps RE/LE quantities; the header sums regardless.

#include "platform/ZRInterface.h"
#include "reports/ZRLVReportSource.h"
#include "platform/ZRRefObjectDescription.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRLVNachUnternehmer;
class ZRModelObject;
class ZRNuLvDoc;
class ZRNuLvRptNTAEIterator;
class ZRNuNachtragItem;
class ZRVergabeEinheit;

// The description of the supplements report (reference object 19783).
class ZRLvNUNTRefObjDescr : public ZRRefObjectDescription {
 public:
  explicit ZRLvNUNTRefObjDescr(ZRLVNachUnternehmer* lv);
  ZRLVNachUnternehmer* GetLV() const { return m_lv; }
  ZRRefObjectDescriptionItem* GetRootItem() const { return m_root; }

 private:
  ZRLVNachUnternehmer* m_lv;
  ZRRefObjectDescriptionItem* m_root = nullptr;
};

class ZRLvRptNuNTInterface : public ZRLVReportSource {
 public:
  static constexpr unsigned kInterfaceId = 19783;
  using SupplementList = ZRPtrArray<ZRNuNachtragItem*>;

  ZRLvRptNuNTInterface(ZRNuLvDoc* document, ZRLVNachUnternehmer* lv);
  ZRLvRptNuNTInterface(const ZRLvRptNuNTInterface&) = delete;
  ZRLvRptNuNTInterface& operator=(const ZRLvRptNuNTInterface&) = delete;
  ~ZRLvRptNuNTInterface() override;

  unsigned GetInterfaceId() override { return kInterfaceId; }
  void InitializeForReport() override;
  void AfterGenerateReport() override {}
  ZRString GetValue(ZRString& text, const ZRString& picture) override;
  void SetValue(int) override {}
  void Next() override;
  void GotoParent(unsigned elementId) override;
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void Reset() override;
  int IsDone() override;
  int GetLevel() override { return 0; }

  // The amount in the calculation currency.
  ZRCurrencyNumber GetKAW(const ZRFormulaCurrencyNumber& amount) const;
  // Fills the supplement lists of the awarded units, and empties them.
  void InitAeNachtragSH();
  void ReleaseAeNachtragSH();
  // The supplement list of the unit (null when it has none).
  SupplementList* GetSupplements(ZRVergabeEinheit* unit);

 private:
  ZRRefObjectDescription* NewRefObjectDescription() const override;
  ZRNuNachtragItem* CurrentSupplement() const;
  ZRString HeaderValue(unsigned field, const ZRString& picture);
  ZRString SupplementValue(ZRNuNachtragItem* supplement, const ZRString& picture);
  ZRString ClaimTypeValue(const ZRString& picture);
  void FollowCurrentUnit();

  [[maybe_unused]] ZRNuLvDoc* m_document;
  ZRLVNachUnternehmer* m_nu;  // the LV, as the subcontractor LV it is
  ZRNuLvRptNTAEIterator* m_units;
  unsigned m_element = 0;
  unsigned m_list = 0;
  int m_supplementIndex = 0;
  ZRVergabeEinheit* m_unit = nullptr;
  SupplementList* m_supplements = nullptr;
  ZRSmallHash<ZRVergabeEinheit*, SupplementList*> m_map{8};
  int m_historyIndex = 0;
  int m_claimIndex = 0;
  int m_statusSumIndex = 0;
};
