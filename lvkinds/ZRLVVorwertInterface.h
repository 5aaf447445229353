#pragma once
// ZRLVVorwertInterface: the report data source over the previous values of an
// LV (interface 7241). For every previous-value LV the LV uses, directly or
// through other previous-value LVs (each once), it builds the previous-value
// breakdown over the LV and lists the used positions of that previous-value
// LV as evaluation rows (list 4670) with their main cost types (7012), cost
// types (4905), currency rows (9908) and values per time bucket of the LV's
// evaluation time axis (23088, with its currencies 23378), beside header
// fields of the LV. The report engine selects lists and fields by element id
// (GotoChild, GotoParent), walks a list with Reset, IsDone and Next and reads
// a field with GetValue. Reading changes nothing stored.
//
// Ownership: the source owns its rows, breakdowns, currency rows and time
// axis; a new InitializeForReport releases those of the run before. The
// description is the caller's (SetRefObjectDescription), never owned.

#include <memory>
#include <vector>

#include "platform/ZRInterface.h"
#include "platform/ZRRefObjectDescription.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRKostenart;
class ZRLV;
class ZRLVExEvalExtraction;
class ZRLVLeistungsItem;
class ZRLVVORWWaehrungAuswItem;
class ZRLVVWGliederung;
class ZRValuePerTimeUnitItem;
class ZRvorwertItem;

class ZRLVVorwertInterface : public ZRInterface {
 public:
  explicit ZRLVVorwertInterface(ZRLV* lv, ZRLVLeistungsItem* startItem = nullptr);
  ~ZRLVVorwertInterface() override;

  unsigned GetInterfaceId() override { return 7241; }
  ZRRefObjectDescription* GetRefObjectDescription() override { return m_refObjectDescription; }
  void SetRefObjectDescription(ZRRefObjectDescription* description) { m_refObjectDescription = description; }
  ZRLV* GetLV() const { return m_lv; }

  void InitializeForReport() override;
  // Selects the element; entering the lists 4905, 9908, 23088 and 23378
  // builds them for the current row (and bucket). Always 1.
  int GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override;
  void GotoParent(unsigned elementId) override { m_currentElement = elementId; }
  void Reset() override;
  void Next() override;
  int IsDone() override;
  ZRString GetValue(ZRString& text, const ZRString& picture) override;

  // The position of the current row; outside the rows the range error 2006.
  ZRLVLeistungsItem* GetCurrentVorwert() const;
  int GetRowCount() const { return static_cast<int>(m_zeilen.size()); }
  ZRvorwertItem* GetRow(int index) const;

  virtual void CreateKASArray();
  virtual void CreateCurrencyArray();
  virtual void CreateTSAuswertungArray();
  virtual void CreateCurrencyTSArray();

 private:
  ZRvorwertItem* CurrentRow() const;
  ZRKostenart* CurrentMainType() const;
  ZRValuePerTimeUnitItem* CurrentBucket() const;
  int BucketCount() const;
  ZRString HeaderValue(unsigned id, const ZRString& picture, bool& answered) const;
  ZRString RowValue(unsigned id, const ZRString& picture, bool& answered) const;
  ZRString BucketValue(unsigned id, const ZRString& picture, bool& answered) const;

  // The element last given to GotoChild or GotoParent is the base's m_currentElement.
  int m_zeilenIndex = 0;
  int m_hauptkostenartIndex = 0;
  int m_zeitIndex = 0;
  ZRLV* m_lv;
  ZRLVLeistungsItem* m_startItem;
  ZRRefObjectDescription* m_refObjectDescription = nullptr;
  ZRPtrArray<ZRKostenart*> m_hauptkostenarten;
  std::vector<std::unique_ptr<ZRvorwertItem>> m_zeilen;
  std::vector<std::unique_ptr<ZRLVVWGliederung>> m_gliederungen;
  std::vector<std::unique_ptr<ZRLVVORWWaehrungAuswItem>> m_waehrungsZeilen;
  std::vector<ZRString> m_zeitWaehrungen;
  ZRPtrArray<ZRKostenart*> m_kostenarten;
  int m_kostenartIndex = 0;
  int m_waehrungsIndex = 0;
  int m_zeitWaehrungsIndex = 0;
  std::unique_ptr<ZRLVExEvalExtraction> m_zeitachse;
};

// The report's object tree: the header values, the list 4670 of the rows
// with its fields and the sub-lists 7012, 4905, 9908 (with 7012) and 23088
// (with 23378). The material fields 19265 to 19541 are listed only when the
// installation has material specials.
class ZRLVVorwertRefObjDescr : public ZRRefObjectDescription {
 public:
  ZRLVVorwertRefObjDescr();

  ZRRefObjectDescriptionItem* GetRoot() const { return m_root; }

 protected:
  ZRRefObjectDescriptionItem* CreateVorwerteDescription(unsigned parentId, unsigned listId);
  ZRRefObjectDescriptionItem* CreateHauptkostenDescription(unsigned parentId);
  ZRRefObjectDescriptionItem* CreateKostenDescription(unsigned parentId);
  ZRRefObjectDescriptionItem* CreateWaehrungDescription(unsigned parentId);
  ZRRefObjectDescriptionItem* CreateHauptkostenDescription2(unsigned parentId);
  ZRRefObjectDescriptionItem* CreateAuswertungNachZeitenDescription(unsigned parentId);
  ZRRefObjectDescriptionItem* CreateWaehrungNachZeitenDescription(unsigned parentId);

 private:
  ZRRefObjectDescriptionItem* m_root = nullptr;
};
