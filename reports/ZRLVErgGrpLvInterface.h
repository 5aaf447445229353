#pragma once
// The report data source of the result-group evaluation (interface 8223):
// the LV header, the whole LV and four fixed result groups as single
// objects, the groups as one list (8228), and under each of them the LV's
// main cost types as a nested list (4727) for costs and hours per cost type.
// Each run builds the evaluation anew; the source deletes its rows, once.

#include <vector>

#include "platform/ZRInterface.h"
#include "reports/ZRLVReportSource.h"
#include "platform/ZRRefObjectDescription.h"
#include "support/ZRString.h"

class ZRErgebnisGruppenLvItem;
class ZRKostenart;
class ZRLV;
class ZRLVExErgL;
class ZRModelObject;

// The description of the result groups (reference object 7346, root 8223).
class ZRLVErgGrpLvRefObjDescr : public ZRRefObjectDescription {
 public:
  ZRLVErgGrpLvRefObjDescr();
};

class ZRLVErgGrpLvInterface : public ZRLVReportSource {
 public:
  static constexpr unsigned kInterfaceId = 8223;
  static constexpr unsigned kGroupList = 8228;
  static constexpr unsigned kCostTypeList = 4727;

  explicit ZRLVErgGrpLvInterface(ZRLV* lv);
  ~ZRLVErgGrpLvInterface() override;

  unsigned GetInterfaceId() override { return kInterfaceId; }
  void InitializeForReport() override;
  ZRString GetValue(ZRString& text, const ZRString& picture) override;
  void Next() override;
  void GotoParent(unsigned elementId) override;
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void Reset() override;
  int IsDone() override;

 private:
  ZRRefObjectDescription* NewRefObjectDescription() const override;
  void Release();
  unsigned GroupCount() const;

  unsigned m_fieldId = 0;
  unsigned m_objectId = 0;
  unsigned m_groupIndex = 0;
  unsigned m_costTypeIndex = 0;
  ZRLVExErgL* m_extraction = nullptr;
  ZRPtrArray<ZRModelObject*>* m_rows = nullptr;
  ZRErgebnisGruppenLvItem* m_gesamtLV = nullptr;
  ZRErgebnisGruppenLvItem* m_bedarfOhneGP = nullptr;
  ZRErgebnisGruppenLvItem* m_bedarfMitGP = nullptr;
  ZRErgebnisGruppenLvItem* m_stundenLohn = nullptr;
  ZRErgebnisGruppenLvItem* m_zuschlagFrei = nullptr;
  ZRErgebnisGruppenLvItem* m_current = nullptr;
  ZRKostenart* m_costType = nullptr;
  std::vector<ZRKostenart*> m_costTypes;
};
