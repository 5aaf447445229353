#pragma once
// The report data source of the calculation modes (interface 21555): a list
// (21556) with one entry per calculation mode of the LV. While the report
// walks the list the LV is switched to the mode of the current entry, so
// every other source read inside the loop gives that mode's values; when the
// list is done, and when the source goes, the LV is back in its default mode.

#include "platform/ZRInterface.h"
#include "reports/ZRLVReportSource.h"
#include "platform/ZRRefObjectDescription.h"
#include "support/ZRSColl.h"
#include "support/ZRString.h"

class ZRLV;
class ZRModelObject;

// The description 21555: the current mode (21560) and the list of modes (21556) with their names (21557).
class ZRLVCalcModesRefObjDescr : public ZRRefObjectDescription {
 public:
  ZRLVCalcModesRefObjDescr();
};

class ZRLVCalcModesInterface : public ZRLVReportSource {
 public:
  static constexpr unsigned kInterfaceId = 21555;
  static constexpr unsigned kModeList = 21556;
  static constexpr unsigned kModeName = 21557;
  static constexpr unsigned kCurrentMode = 21560;

  ZRLVCalcModesInterface() = default;
  explicit ZRLVCalcModesInterface(ZRLV* lv);
  // Puts the LV back into its default mode.
  ~ZRLVCalcModesInterface() override;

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
  // Switches the LV to the mode at the index unless it is the one last set.
  void SwitchTo(unsigned index);

  unsigned m_fieldId = 0;
  unsigned m_previousFieldId = 0;
  unsigned m_count = 0;
  unsigned m_index = 0;
  int m_lastSet = -1;
  bool m_finished = false;
  const ZRSColl<unsigned int>* m_modes = nullptr;
};
