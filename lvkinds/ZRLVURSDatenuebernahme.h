#pragma once
// Takes calculations of the outside URS catalogue over into an LV: the
// catalogue cost types into the LV's cost structure (missing ones created),
// missing units into the unit master data, and per position the catalogue
// texts, URS reference and cost-estimate lines. Three runs: matched positions
// (one or all), every catalogue position into one position, and new positions
// inserted next to or under a chosen item. Counts come back in URSRetStruct.
//
// A run holds the locks of the cost structure, the LV and the unit master
// data from its preparation to its closing; the closing always runs once the
// preparation succeeded (also on an early end and on an exception) and gives
// every lock back in the state it had before. A position's lines are all
// checked before its old calculation is touched: a position whose lines
// cannot all be made keeps what it had.

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lvkinds/URSRecords.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRDatabase;
class ZRKostenart;
class ZRKostenstruktur;
class ZRLV;
class ZRLVItem;
class ZRLVLeistungsItem;
class ZRLVPosItem;
class ZRPersistent;
class ZRStammdatenBO;
class ZRUnit;

struct URSRetStruct {
  int status = 0;
  int anzBearbeitet = 0;
  int anzNichtGefunden = 0;
  int anzEingefuegt = 0;
  int anzFehler = 0;
  int anzKalkErsetzt = 0;
  int anzKasGeloescht = 0;
  int anzVorwertGeloest = 0;
  int anzKinderGeloescht = 0;
  int anzKostenansaetze = 0;
  int anzKostenarten = 0;
  int anzHauptkostenarten = 0;
  int anzEinheiten = 0;
};

class ZRLVURSDatenuebernahme {
 public:
  enum Status : int {
    eOk = 0,
    eKeineEinheiten = 1,      // no unit master data
    eKeineKostenstruktur = 2,  // the LV has no cost structure
    eKostenstrukturGesperrt = 3,
    eKeinBaum = 4,  // no item tree or no root item
    eLVGesperrt = 5,
    eKeineWurzel = 6,  // the cost structure has no root node
    eKostenansatzFehler = 7,
    eEinheitenGesperrt = 8,  // the unit master data could not be locked
    eEinfuegenUnmoeglich = 9
  };
  // Longest key text a catalogue need number or unit text may become.
  static constexpr std::size_t kMaxKeyLength = 40;

  using KostenartenHash = ZRSmallHash<ZRString, URSKostenart*>;
  using KoartDictionary = std::unordered_map<std::string, ZRKostenart*>;

  ZRLVURSDatenuebernahme() = default;

  void UebernehmeURSKalkulationen(ZRLV* lv, ZRPtrArray<URSPosition*>* positionen, const KostenartenHash& kostenarten,
                                  URSRetStruct* ret, ZRLVLeistungsItem* item = nullptr);
  void UebernehmeURSKalkulationForPos(ZRLV* lv, ZRPtrArray<URSPosition*>* positionen,
                                      const KostenartenHash& kostenarten, URSRetStruct* ret, ZRLVLeistungsItem* item);
  void FuegeNeuePositionenEin(ZRLVLeistungsItem* item, ZRPtrArray<URSPosition*>* positionen,
                              const KostenartenHash& kostenarten, URSRetStruct* ret);
  // `inRun` 0: a run of its own (preparation and closing around it).
  void UebernehmeURSKalkulation(ZRLVLeistungsItem* item, URSPosition* position, const KostenartenHash& kostenarten,
                                URSRetStruct* ret, int inRun, const KoartDictionary* dictionary);

  void GetURSNummernForLV(ZRLV* lv, std::vector<URSTOVVarianten>& out);
  // A new record the caller owns, null for no position.
  URSPosition* CreateAndGetUrsVarFromLvPos(ZRLVPosItem* position);
  static bool IsURSImportPossible(ZRLVLeistungsItem* item);
  // 1 when new items can go behind/under the item; then whether they are
  // positions (1) or internal positions (0), their parent and first index.
  static int CanInsertItemAfter(ZRLVLeistungsItem* item, int* asPosition, ZRLVLeistungsItem** parent, int* index);
  static int GetKatType(const ZRString& katalogText);
  // Catalogue need numbers and unit texts become master-data keys only when
  // non-empty, not longer than kMaxKeyLength and free of control characters.
  static bool IsValidKey(const ZRString& key);

  // The currency of the catalogue's prices ("CZK" unless set).
  const ZRString& GetKatalogWaehrung() const { return m_katalogWaehrung; }
  void SetKatalogWaehrung(const ZRString& code) { m_katalogWaehrung = code; }

 protected:
  // Preparation: 0 and every lock taken, or the status with nothing held.
  int Initialize(ZRLV* lv, URSRetStruct* ret);
  void Finalize(URSRetStruct* ret);
  bool UebernehmeKostenarten(ZRKostenstruktur* ks, const KostenartenHash& kostenarten);
  bool UebernehmeKostenart(ZRKostenstruktur* ks, URSKostenart* kostenart);
  bool CreateAndAddKostenansatz(ZRLVLeistungsItem* item, URSKostenansatz* line, const KoartDictionary& dictionary);
  ZRUnit* CheckAndCreateUnit(const ZRString& text);
  void GenerateKasToKoartPtrDictionary(const std::vector<ZRKostenart*>& kostenarten, KoartDictionary& dictionary);

 private:
  // Preparation, the catalogue cost types with their save, the cost-type
  // dictionary, the run's work, the save of units made during it; the closing
  // on every path once the preparation succeeded.
  void RunFrame(ZRLV* lv, const KostenartenHash& kostenarten, URSRetStruct* ret,
                const std::function<void(const KoartDictionary&)>& work);
  void MatchAndWrite(ZRLV* lv, ZRPtrArray<URSPosition*>* positionen, URSRetStruct* ret, ZRLVLeistungsItem* item,
                     const KoartDictionary& dictionary);
  // The cost types of the structure and the save after them; false: status 6.
  bool TakeOverCostTypes(const KostenartenHash& kostenarten, URSRetStruct* ret);
  void SaveUnitsIfGrown(int unitsBefore);
  void SaveNewUnits();
  // The main cost type of a line's cost type (that in `kostenart`), null when
  // the line cannot be made.
  ZRKostenart* ResolveLine(URSKostenansatz* line, const KoartDictionary& dictionary, ZRKostenart** kostenart) const;
  bool AddResolvedLine(ZRLVLeistungsItem* item, URSKostenansatz* line, ZRKostenart* main, ZRKostenart* kostenart);
  void WriteOne(ZRLVLeistungsItem* item, URSPosition* position, URSRetStruct* ret, const KoartDictionary& dictionary);
  // Counts status 7 as an error of the run and clears it.
  static void CountFailure(URSRetStruct* ret);
  static void RestoreLock(ZRPersistent* object, int permission);
  ZRString Key(ZRLVLeistungsItem* item, bool single);
  void ResetMembers();

  ZRDatabase* m_database = nullptr;
  ZRLV* m_lv = nullptr;
  ZRKostenstruktur* m_kostenstruktur = nullptr;
  ZRStammdatenBO* m_einheitenBO = nullptr;
  int m_anzNeueEinheiten = 0;
  int m_anzNeueKostenarten = 0;
  int m_anzNeueHauptkostenarten = 0;
  int m_permissionKostenstruktur = 0;
  int m_permissionLV = 0;
  int m_permissionEinheiten = 0;
  ZRString m_katalogWaehrung = "CZK";
  // The units of the master data by their unit text, filled on first need in a run.
  std::unordered_map<std::string, ZRUnit*> m_units;
  bool m_unitsRead = false;
  // Made in this run and not yet stored.
  std::vector<ZRUnit*> m_newUnits;
  std::vector<ZRKostenart*> m_newKostenarten;
  // The checked cost types (main type, cost type) of the position being written.
  std::vector<std::pair<ZRKostenart*, ZRKostenart*>> m_resolved;
};
