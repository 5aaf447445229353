/*
 * Builds the subcontractor LVs that tests run on. MakeNuLv lays out the groups and swaps in a tree
 * of stub units; AddRealAward and AddNuPosition then hang real units, bidders and positions into
 * the LV it returned. Items and bidders are entered in the LV's aggregates as well as linked to
 * their parents, and both steps are needed for each. The two builders of units end by resetting
 * the modified state, so a test starts from an LV that counts as unchanged.
 */
#include "common/NuFixture.h"

#include "items/ZRLVItemTree.h"
#include "positions/ZRLVRoot.h"

namespace korvel::test {

ZR_IMPLEMENT_DYNCREATE(StubBieter, ZRVergabeBieter, 62201)
ZR_IMPLEMENT_DYNCREATE(StubEinheit, ZRVergabeEinheit, 62202)
ZR_IMPLEMENT_DYNCREATE(StubEinheitRoot, ZRVergabeEinheitRoot, 62203)

void StubBieter::DoDataExchange(ZRDataExchange& dx) {
  // Goes straight to ZRPersistentNode, so the stub's row holds what the node exchanges plus the
  // key to the LV, and no bidder data set by a test.
  ZRPersistentNode::DoDataExchange(dx);
  m_foreignKey.HandleKeytabThis(dx, "TESTNUBIETER", "BOREF", "ZRLV", "m_foreignKey", nullptr, this, ClassId());
}

void StubEinheit::DoDataExchange(ZRDataExchange& dx) {
  ZRPersistentNode::DoDataExchange(dx);
  m_foreignKey.HandleKeytabThis(dx, "TESTNUUNIT", "BOREF", "ZRLV", "m_foreignKey", nullptr, this, ClassId());
}

void StubEinheitRoot::DoDataExchange(ZRDataExchange& dx) {
  ZRPersistentNode::DoDataExchange(dx);
  // The same table as StubEinheit, so the root and its units are rows side by side and their key
  // columns must stay alike.
  m_foreignKey.HandleKeytabThis(dx, "TESTNUUNIT", "BOREF", "ZRLV", "m_foreignKey", nullptr, this, ClassId());
}

// Searches the parent's children, this unit included, and the first active stub wins. With three
// units from MakeNuLv all three answer unit 0. Children that are not stubs, such as those of
// AddRealAward, are passed over.
ZRVergabeEinheit* StubEinheit::GetVergabeEinheitActive() {
  ZRPersistentNode* parent = GetParent();
  if (!parent) return active ? this : nullptr;
  for (long i = 0; i < parent->GetNumChilds(); ++i)
    if (auto* unit = dynamic_cast<StubEinheit*>(parent->GetChildAt(i)); unit && unit->active) return unit;
  return nullptr;
}

NuLv MakeNuLv(LvProject& project, int units, int bidders, const ZRString& name) {
  NuLv nu;
  nu.lv = dynamic_cast<ZRLVNachUnternehmer*>(project.AddAnyLV(LvKind::NachUnternehmer, name));
  ZRLVItemTree* tree = nu.lv->GetLVItemTree();
  nu.root = dynamic_cast<ZRLVRoot*>(tree->GetRoot());
  nu.g1 = new ZRLVNUGroup;
  tree->AddChild(nu.root, nu.g1);
  nu.lv->GetLeistItemAggr().Add(nu.g1);
  nu.g2 = new ZRLVNUGroup;
  tree->AddChild(nu.g1, nu.g2);
  nu.lv->GetLeistItemAggr().Add(nu.g2);

  ZRVergabeEinheitTree* unitTree = nu.lv->GetVergabeTree();
  // The stub units replace the default unit the first load made.
  unitTree->DeleteItemWithChildren(unitTree->GetRoot());
  auto* unitRoot = new StubEinheitRoot;
  unitTree->SetRoot(unitRoot);  // the tree keeps it
  for (int u = 0; u < units; ++u) {
    auto* unit = new StubEinheit;
    unit->active = u == 0;
    unitTree->AddChildNode(unitRoot, unit);
    auto* award = new StubBieter;
    award->unit = unit;
    award->type = ZRVergabeBieter::TYPE_VERGABE;
    // The award bidder is the parent of the real ones but is not entered in realBidders, so
    // HasRealBieter answers 0 for it.
    unit->bidderRoot = award;
    nu.lv->GetVergabeBieterAggr().Add(award);
    std::vector<StubBieter*> list;
    for (int b = 0; b < bidders; ++b) {
      auto* bidder = new StubBieter;
      bidder->unit = unit;
      award->AddChildNode(bidder);
      nu.lv->GetVergabeBieterAggr().Add(bidder);
      unit->realBidders.push_back(bidder);
      list.push_back(bidder);
    }
    nu.units.push_back(unit);
    nu.bidders.push_back(list);
  }
  nu.lv->SetModified(0);
  return nu;
}

}  // namespace korvel::test

namespace korvel::test {

RealAward AddRealAward(NuLv& nu, const ZRString& shortName, int bidders) {
  RealAward made;
  // Needs a root in the unit tree; MakeNuLv with 0 units still leaves one, which is how NuAward
  // uses it.
  ZRVergabeEinheitTree* unitTree = nu.lv->GetVergabeTree();
  made.unit = new ZRVergabeEinheit;
  unitTree->AddChildNode(unitTree->GetRoot(), made.unit);
  made.unit->SetKurzBez(shortName, 0);
  made.award = new ZRVergabeBieterRoot;
  // The link between unit and award bidder is set from both sides by hand.
  made.award->SetVergabeEinheit(made.unit);
  made.unit->SetVergabeBieter(made.award);
  nu.lv->GetVergabeBieterAggr().Add(made.award);
  for (int b = 0; b < bidders; ++b) {
    auto* bidder = new ZRVergabeBieter;
    bidder->SetBieterName(ZRString("B") + ZRString(std::to_string(b + 1)));
    bidder->SetNummer(b + 1);
    made.award->AddChildNode(bidder);
    nu.lv->GetVergabeBieterAggr().Add(bidder);
    made.bidders.push_back(bidder);
  }
  nu.lv->SetModified(0);
  return made;
}

ZRLVNUPosition* AddNuPosition(NuLv& nu, ZRVergabeEinheit* unit, const ZRNumber& quantity, ZRLVItem* parent) {
  auto* pos = new ZRLVNUPosition;
  nu.lv->GetLVItemTree()->AddChild(parent ? parent : nu.g2, pos);
  nu.lv->GetLeistItemAggr().Add(pos);
  // Without a unit the position stays in the tree and aggregate but belongs to no award.
  if (unit) pos->AddToVergabeEinheit(unit);
  pos->SetLVMenge(ZRFormulaNumber(quantity), 1);
  return pos;
}

}  // namespace korvel::test
