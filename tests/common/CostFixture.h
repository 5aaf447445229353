#pragma once
// Shared builder of cost-estimate tests: a project with master data (cost
// types in a cost structure, an hour structure, a recipe, units, currencies
// and a basis of delivery, all stored in the project database), the currency
// manager with EUR as calculation currency and CHF at a fixed rate, and an LV
// whose tree holds a group, two positions, an internal position, main and sub
// lines (in an order LV all directly under the estimate's root), a recipe
// line, a CHF line and base-data records.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/LvFixture.h"
#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace korvel::test {

// 1 CHF is this many EUR.
inline constexpr double kChfRate = 1.25;

// Resource texts of the factor types and line kinds; EUR/CHF in the manager.
void SetCostResourceStrings();

class CostFixture : public ::testing::Test {
 protected:
  explicit CostFixture(LvKind kind = LvKind::Plain);
  ~CostFixture() override;

  // A new stored cost type of the structure (under `parent` for a sub type).
  ZRKostenart* CostType(const char* kas, int art = 0, ZRKostenart* parent = nullptr);
  // A new line under `parent` (a root or a line) with the cost type.
  ZRLVKostenAnsatzItem* Line(ZRLVKostenAnsatzItem* parent, ZRKostenart* k);
  // A line with the cost type and quantity under a new tree of the item.
  ZRLVKostenAnsatzItem* LineOn(ZRLVLeistungsItem* item, ZRKostenart* k, double quantity);
  // A base-data record of the position, held by the fixture.
  ZRLVBasisdatenIpd* Record(ZRLVPosition* pos, int number, const ZRFormulaNumber& menge);
  // Every line of the position's tree in pre-order (root first).
  static std::vector<ZRLVKostenAnsatzItem*> Lines(ZRLVLeistungsItem* item);
  // A position with internal positions takes its costs from them: this
  // deletes m_ipos and puts a new one (again m_ipos) below a new position
  // "01.30" of the group, so m_pos is priced from its own estimate.
  void MoveInternPositionOut();

  LvProject m_project;
  // The LV of the kind, and its spy (the records and switches of its seams).
  ZRLV* m_lv = nullptr;
  LvSpy* m_spy = nullptr;
  ZRKostenstruktur* m_costs = nullptr;
  ZRStundenstruktur* m_hours = nullptr;
  ZRRezeptverzeichnis* m_recipes = nullptr;
  // Master data.
  ZRKostenart* m_lohn = nullptr;    // main, hour cost type, 40 EUR
  ZRKostenart* m_polier = nullptr;  // sub of LOHN, hour cost type
  ZRKostenart* m_mat = nullptr;     // main, factor cost type, 35 EUR, KFL 1
  ZRKostenart* m_nu = nullptr;      // main, no rate
  ZRStundenart* m_stunde = nullptr;
  ZRRezept* m_rezept = nullptr;  // entries MAT, LOHN and one without cost type; cost 12
  ZRUnit* m_m2 = nullptr;
  ZRCurrency* m_chf = nullptr;
  ZRCurrency* m_xyz = nullptr;  // a currency the manager does not know
  ZRIncoTerm* m_fob = nullptr;
  // The tree.
  ZRLVRoot* m_root = nullptr;
  ZRLVGroup* m_group = nullptr;
  ZRLVPosition* m_pos = nullptr;   // "01.10": lines and records
  ZRLVPosition* m_pos2 = nullptr;  // "01.20": no tree
  ZRLVInternPosition* m_ipos = nullptr;
  ZRLVKostenAnsatzRoot* m_kasRoot = nullptr;
  ZRLVKostenAnsatzItem* m_lohnLine = nullptr;    // main, under the root
  ZRLVKostenAnsatzItem* m_polierLine = nullptr;  // sub, under LOHN (in an order LV the root's last line)
  ZRLVKostenAnsatzItem* m_matLine = nullptr;     // main
  ZRLVKostenAnsatzItem* m_rezeptLine = nullptr;  // recipe only
  ZRLVKostenAnsatzItem* m_chfLine = nullptr;     // rate 10 CHF
  std::vector<ZRLVBasisdatenIpd*> m_records;

 private:
  std::vector<ZRPersistent*> m_held;
  ZRPersistent* Hold(ZRPersistent* p);
};

}  // namespace korvel::test
