#pragma once
// ZRLVAssocExchange: the settings of one take-over of items from one LV into
// another (copy and drag-and-drop dialogs) and the builders of the maps old ->
// new that the replacements apply: cost types by KAS code, hour types by BAS
// code, previous-value positions by OZ, recipes by OZ, schedule tasks by key.
// The builders never fail: they count and list what has no counterpart and
// answer null when nothing matched; a map they answer belongs to the caller.
//
// ZRLVCheckHelper: registers items (with or without their subtrees), runs a
// virtual check over them and keeps the items that fail with their state.

#include <vector>

#include "lv/ZRLV.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRKostenstruktur;
class ZRStundenstruktur;
class ZRStundenart;
class ZRRezeptverzeichnis;
class ZRTimeSchedule;
class ZRLVPosCopyOpt;
class ZRLVTreeView;

class ZRLVAssocExchange {
 public:
  ZRLVAssocExchange() { Initialize(); }
  ZRLVAssocExchange(const ZRLVAssocExchange&) = default;
  ZRLVAssocExchange& operator=(const ZRLVAssocExchange&) = default;
  virtual ~ZRLVAssocExchange() = default;
  // Every member to 0 or null.
  virtual void Initialize();

  ZRLV::KostenartMap* GenerateKostenartenDictFromKas(ZRKostenstruktur* source, ZRKostenstruktur* target,
                                                     ZRLV* sourceLv, ZRLV* targetLv, ZRLVItem* start,
                                                     ZRPtrArray<ZRKostenart*>* missing);
  ZRLV::KostenartMap* GenerateKostenartenDictFromKasWithVW(ZRKostenstruktur* source, ZRKostenstruktur* target,
                                                           ZRLV* sourceLv, ZRLV* targetLv, ZRLVItem* start,
                                                           ZRPtrArray<ZRKostenart*>* missing);
  ZRLV::KostenartMap* GenerateStundenartenDictFromBas(ZRStundenstruktur* source, ZRStundenstruktur* target,
                                                      ZRLV* sourceLv, ZRLV* targetLv, ZRLVItem* start,
                                                      ZRPtrArray<ZRStundenart*>* missing);
  ZRLV::VorwertMap* GenerateVorwerteDictFromOZ(ZRLV* sourceLv, ZRLV* targetLv, ZRLVItem* start,
                                               ZRPtrArray<ZRLVItem*>* missing);
  ZRLV::RezeptMap* GenerateRezeptDictFromOz(ZRRezeptverzeichnis* source, ZRRezeptverzeichnis* target,
                                            ZRLV* sourceLv, ZRLV* targetLv, ZRLVItem* start,
                                            ZRPtrArray<ZRRezept*>* missing);
  ZRLV::TaskMap* GenerateVorgangDictFromKey(ZRTimeSchedule* source, ZRTimeSchedule* target, ZRLV* sourceLv,
                                            ZRLV* targetLv, ZRLVItem* start,
                                            ZRPtrArray<ZRTimeScheduleItem*>* missing);

  int m_fehlendeKostenarten = 0;
  int m_abweichendeHauptkostenarten = 0;
  int m_fehlendeStundenarten = 0;
  int m_fehlendeVorwerte = 0;
  int m_fehlendeRezepte = 0;
  int m_fehlendeVorgaenge = 0;

  int GetExchangeKAS() const { return m_exchangeKAS; }
  void SetExchangeKAS(int v) { m_exchangeKAS = v; }
  int GetExchangeBAS() const { return m_exchangeBAS; }
  void SetExchangeBAS(int v) { m_exchangeBAS = v; }
  int GetExchangeRezepte() const { return m_exchangeRezepte; }
  void SetExchangeRezepte(int v) { m_exchangeRezepte = v; }
  int GetExchangeVorwerte() const { return m_exchangeVorwerte; }
  void SetExchangeVorwerte(int v) { m_exchangeVorwerte = v; }
  unsigned GetExchangeDropEffect() const { return m_dropEffect; }
  void SetExchangeDropEffect(unsigned v) { m_dropEffect = v; }
  ZRLV* GetSourceLV() const { return m_sourceLV; }
  void SetSourceLV(ZRLV* lv) { m_sourceLV = lv; }
  ZRLV* GetTargetLV() const { return m_targetLV; }
  void SetTargetLV(ZRLV* lv) { m_targetLV = lv; }
  ZRLVItem* GetExchangeLVItemPtr() const { return m_item; }
  void SetExchangeLVItemPtr(ZRLVItem* item) { m_item = item; }
  ZRLVPosCopyOpt* GetLVPosCopyOpt() const { return m_posCopyOpt; }
  void SetLVPosCopyOpt(ZRLVPosCopyOpt* opt) { m_posCopyOpt = opt; }
  ZRLVCopyParam* GetLVCopyParam() const { return m_copyParam; }
  void SetLVCopyParam(ZRLVCopyParam* param) { m_copyParam = param; }
  ZRLVTreeView* GetLVTreeView() const { return m_treeView; }
  void SetLVTreeView(ZRLVTreeView* view) { m_treeView = view; }
  int GetExchangeVorgaenge() const { return m_exchangeVorgaenge; }
  void SetExchangeVorgaenge(int v) { m_exchangeVorgaenge = v; }

 private:
  int m_exchangeKAS = 0;
  int m_exchangeBAS = 0;
  int m_exchangeRezepte = 0;
  int m_exchangeVorwerte = 0;
  unsigned m_dropEffect = 0;
  ZRLV* m_sourceLV = nullptr;
  ZRLV* m_targetLV = nullptr;
  ZRLVItem* m_item = nullptr;
  ZRLVPosCopyOpt* m_posCopyOpt = nullptr;
  ZRLVCopyParam* m_copyParam = nullptr;
  ZRLVTreeView* m_treeView = nullptr;
  int m_exchangeVorgaenge = 0;
};

// The state a check gives an item; 0 means nothing to report, the other
// values belong to the checkers derived from ZRLVCheckHelper.
enum LVItemCheckState : int { LVITEMCHECK_OK = 0 };

class ZRLVCheckHelper {
 public:
  using TestItems = ZRSmallHash<ZRLVItem*, bool>;
  using ResultMap = ZRSmallHash<ZRLVItem*, LVItemCheckState>;

  ZRLVCheckHelper() = default;
  ZRLVCheckHelper(const ZRLVCheckHelper&) = delete;
  ZRLVCheckHelper& operator=(const ZRLVCheckHelper&) = delete;
  virtual ~ZRLVCheckHelper() = default;

  void SetLV(ZRLV* lv) { m_lv = lv; }
  ZRLV* GetLV() const { return m_lv; }
  // Enters or replaces the item with the switch for its subtree.
  void AddTestItem(ZRLVItem* item, bool withSubtree);
  // Checks every registered item (with its subtree in pre-order where
  // registered so); true when no check reported anything.
  bool CheckLV(ZRLV* lv, void* context);
  // True when the item is to be reported (with its state).
  virtual bool ItemCheck(ZRLVItem* item, LVItemCheckState& state, void* context);
  // OZ and short text of a service item joined by "; " (the one that is not
  // empty alone); the empty text for other items.
  virtual ZRString Result2String(ZRLVItem* item, LVItemCheckState state, bool unused);
  const ResultMap& GetResultMap() const { return m_results; }
  void Reset();
  void WriteResultToLog() {}

 private:
  ZRLV* m_lv = nullptr;
  TestItems m_testItems{8};
  ResultMap m_results{8};
};
