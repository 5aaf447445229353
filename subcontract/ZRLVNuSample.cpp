/*
 * Builds two sample LVs in an existing project file: a subcontractor LV composed from fixed data,
 * and an order LV generated from a named offer LV. Both entry points open the database, take a
 * counted hold on the new LV, give it an object id, fill it, save it and return that id. Failures
 * leave as ZRDbException, and guard objects give the holds back on return as well as on a throw.
 * For the subcontractor LV the award units and bidders must exist before the positions, because
 * the prices are set per unit and bidder.
 */
#include "subcontract/ZRLVNuSample.h"

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "breakdown/ZRGLD.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVAngebot.h"
#include "order/ZRGenerateAufLv.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRBO.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbException.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRPtrArray.h"

namespace korvel {

namespace {

// A unit below the root of the LV's award-unit tree with its award bidder
// and real bidders numbered from 1.
ZRVergabeEinheit* AddSampleUnit(ZRLVNachUnternehmer& lv, ZRVergabeEinheit* unit, const char* shortName,
                                const char* name, std::initializer_list<const char*> bidders) {
  ZRVergabeEinheitTree* tree = lv.GetVergabeTree();
  // Without a unit a new one is hung below the tree root; a unit passed in keeps its place and
  // only gets new names and bidders.
  if (!unit) {
    unit = new ZRVergabeEinheit;
    tree->AddChildNode(tree->GetRoot(), unit);
  }
  unit->SetKurzBez(shortName, 0);
  unit->SetBez(name);
  // The award node is the parent of the real bidders. It and every bidder are also entered in the
  // LV's bidder aggregate, so each node is known both to the tree and to the LV.
  auto* award = new ZRVergabeBieterRoot;
  award->SetVergabeEinheit(unit);
  unit->SetVergabeBieter(award);
  lv.GetVergabeBieterAggr().Add(award);
  int number = 0;
  for (const char* bidderName : bidders) {
    auto* bidder = new ZRVergabeBieter;
    bidder->SetBieterName(bidderName);
    // Numbers follow the order of the initializer list, so Bau Maier gets 1, Huber Hochbau 2 and
    // Schmidt GmbH 3. The price columns of the sample positions rely on this order.
    bidder->SetNummer(++number);
    award->AddChildNode(bidder);
    lv.GetVergabeBieterAggr().Add(bidder);
  }
  return unit;
}

// Creates a supplement, enters it in the LV's supplement aggregate and ties it to the given award
// unit; the status is passed through unchanged.
ZRNuNachtragItem* AddSampleSupplement(ZRLVNachUnternehmer& lv, ZRVergabeEinheit* unit, const char* number,
                                      const char* name, long status, double sum) {
  auto* supplement = new ZRNuNachtragItem(&lv);
  lv.GetNachtragAggr().Add(supplement);
  supplement->SetAePtr(unit);
  supplement->SetLfdNr(number);
  supplement->SetBezeichnung(name);
  supplement->SetNachtragsSumme(ZRCurrencyNumber(ZRNumber(sum), ZRString()));
  supplement->SetStatus(status);
  return supplement;
}

// The positions of the active unit with each bidder's unit price, in the
// order of the unit's bidders by number. The totals rank Schmidt GmbH first,
// Bau Maier second and Huber Hochbau third, so the ranking differs from the
// order by number and by name.
struct SampleNuPosition {
  const char* oz;
  const char* text;
  double quantity;
  // Column b belongs to bidders[b]. Quantity times price sums to 25860 for the first bidder (2160
  // + 7200 + 16500), 27570 for the second and 24990 for the third; changing a price can change the
  // ranking.
  double prices[3];
};
constexpr SampleNuPosition kSampleNuPositions[] = {
    {"01.0010", "Baugrube ausheben", 120, {18, 21, 17}},
    {"01.0020", "Fundamente betonieren", 45, {160, 170, 150}},
    {"01.0030", "Mauerwerk KS 24 cm", 300, {55, 58, 54}},
};

// Adds one group below the LV root and the sample positions below that group. Group and positions
// go into the item tree as well as the LV's item aggregate.
void AddSamplePositions(ZRLVNachUnternehmer& lv, ZRVergabeEinheit* unit, const ZRPtrArray<ZRVergabeBieter*>& bidders) {
  ZRLVItemTree* tree = lv.GetLVItemTree();
  auto* group = new ZRLVNUGroup;
  group->SetOrdnungsZahl("01");
  group->SetKurzText("Rohbau");
  tree->AddChild(dynamic_cast<ZRLVItem*>(tree->GetRoot()), group);
  lv.GetLeistItemAggr().Add(group);
  for (const SampleNuPosition& s : kSampleNuPositions) {
    auto* pos = new ZRLVNUPosition;
    pos->SetOrdnungsZahl(s.oz);
    pos->SetKurzText(s.text);
    tree->AddChild(group, pos);
    lv.GetLeistItemAggr().Add(pos);
    // The position joins the unit before the loop below sets prices for that same unit.
    pos->AddToVergabeEinheit(unit);
    pos->SetLVMenge(ZRFormulaNumber(ZRNumber(s.quantity)), 1);
    // The second bound keeps the index inside the three price columns. With fewer bidders the
    // remaining columns go unused; a fourth bidder would stay without prices.
    for (int b = 0; b < bidders.GetSize() && b < 3; ++b)
      pos->SetNuEP(ZRCurrencyNumber(ZRNumber(s.prices[b]), "EUR"), unit, bidders[b]);
  }
}

}  // namespace

ZRPObjId AddSampleSubcontractorLV(const ZRString& path) {
  auto db = ZRDatabase::Open(path);
  auto* lv = new ZRLVNachUnternehmer;
  lv->IncrRefCounter();
  // Pairs with the IncrRefCounter above. Being declared after db, the guard lets go of the LV
  // before db leaves scope, and the id in the return statement is read before the guard runs.
  struct Release {
    ZRLV* lv;
    ~Release() { lv->Delete(); }
  } release{lv};
  db->GetNewObjectId(lv);
  lv->InitNewBO();
  lv->SetName("NU Rohbau");
  lv->LoadVergabeTrees();
  if (!lv->SetAuftragsPhase(1)) throw ZRDbException("AddSampleSubcontractorLV", "the order phase was refused");
  // An active unit the LV already has is reused as AE1; if there is none, AddSampleUnit creates it
  // from the null pointer.
  ZRVergabeEinheit* active = AddSampleUnit(*lv, lv->GetActiveVergabeEinheit(), "AE1", "Rohbau",
                                           {"Bau Maier", "Huber Hochbau", "Schmidt GmbH"});
  AddSampleUnit(*lv, nullptr, "AE2", "Ausbau", {"Ausbau Kurz"});
  active->SetActive(1);
  active->SetNuReLeMengen(1);
  ZRPtrArray<ZRVergabeBieter*> bidders;
  // Sorting by number makes the list line up with the price columns, so another sort order here
  // would give bidders each other's prices.
  active->GetRealVergabeBieter(bidders, 1, NuSortNummer, nullptr);
  // The award goes to the first bidder by number, Bau Maier, although Schmidt GmbH has the lowest
  // total.
  if (bidders.GetSize() > 0) bidders[0]->SetVergabeDone(1);
  AddSamplePositions(*lv, active, bidders);
  AddSampleSupplement(*lv, active, "N1", "Mehrmengen Aushub", 16, 1200);
  AddSampleSupplement(*lv, active, "N2", "Zusatzleistung Drainage", 0x10000, 850);
  if (db->Save(lv) != 1) throw ZRDbException("AddSampleSubcontractorLV", "the subcontractor LV was not saved");
  return lv->GetObjId();
}

namespace {

// Lets go of a business object the sample held, on every path.
struct HeldSampleBO {
  // Stays null until a hold has been taken, so the destructor releases nothing when no object was
  // found.
  ZRBO* bo = nullptr;
  ~HeldSampleBO() {
    if (bo) bo->Delete();
  }
};

}  // namespace

// Finds the offer LV by name, recalculates it, generates the order LV from it and saves the
// result. The guards run in reverse order of declaration: the order LV is let go first, then the
// offer, then db.
ZRPObjId AddSampleOrderLV(const ZRString& path, const ZRString& offerName) {
  auto db = ZRDatabase::Open(path);
  HeldSampleBO offerHeld;
  for (auto& [id, number] : db->ListBusinessObjects()) {
    const ZRRuntimeClass* rc = theClassManager.GetRuntimeClassByNumber(number);
    // The class number decides before loading, so objects of unknown classes or outside the ZRLV
    // family are never loaded.
    if (!rc || !rc->IsDerivedFrom("ZRLV")) continue;
    auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(id, rc));
    if (!lv) continue;
    // Each loaded LV is held while it is examined. A miss is released at the end of the pass; a
    // match hands its hold to offerHeld and ends the search, so the first of several offers with
    // the same name wins.
    lv->IncrRefCounter();
    if (dynamic_cast<ZRLVAngebot*>(lv) && lv->GetName() == offerName) {
      offerHeld.bo = lv;
      break;
    }
    lv->Delete();
  }
  auto* offer = dynamic_cast<ZRLV*>(offerHeld.bo);
  if (!offer)
    throw ZRDbException("AddSampleOrderLV", "the project has no offer LV named '" + std::string(offerName) + "'");
  // The offer's prices are the calculation's values the generation copies.
  offer->MustRecalc(offer, 5129, nullptr);

  auto* order = new ZRLVAuftrag;
  HeldSampleBO orderHeld;
  order->IncrRefCounter();
  orderHeld.bo = order;
  db->GetNewObjectId(order);
  if (ZRProjekt* project = offer->GetProject()) project->AddBO(order);
  order->SetName(kSampleOrderLVName);
  // The order LV refers to the same cost structure object as the offer, not to a duplicate made
  // here.
  ZRBO* structure = offer->GetLVGrunddaten()->GetKostenstrukturPtr();
  order->GetLVGrunddaten()->SetKostenstruktur(structure);
  auto* costs = dynamic_cast<ZRKostenstruktur*>(structure);
  // The hour structure too: the order LV sums the hours of its hour types.
  order->GetLVGrunddaten()->SetStundenstruktur(offer->GetLVGrunddaten()->GetStundenstrukturPtr());
  // param only points to this array and to glds, so both must live until the generation call has
  // returned.
  ZRPtrArray<ZRLV*> sources;
  sources.Add(offer);
  ZRGenerateAufLv param;
  param.m_quellLVs = &sources;
  param.m_kostenstrukturUebernehmen = 1;
  param.m_terminplanName = "Terminplan";
  // The offer's breakdown structures go with it, so the order LV is evaluated
  // along the same sections.
  ZRPtrArray<ZRGLD*> glds;
  offer->GetGLDSYSArray(glds);
  // Without breakdown structures the parameter keeps its default instead of pointing to an empty
  // array.
  if (glds.GetSize() > 0) param.m_glds = &glds;
  if (order->GenerateAuftragsLvFromAngebot(&param, order->GetTextFormat(), nullptr) != 1)
    throw ZRDbException("AddSampleOrderLV", "no order LV could be made from the offer LV '" +
                                                std::string(offerName) + "'");
  // Null when the offer has no cost structure of this class; the order LV is then saved without
  // these percentages.
  if (costs) {
    int percent = 8;
    for (ZRKostenart* k : costs->GetKostenarten())
      if (k->IsHauptkostenart()) {
        order->SetGskProzent(k, ZRNumber(percent));
        // Advances only for main cost types, so others leave no gap: main, other, main gives 8,
        // nothing, 10.
        percent += 2;
      }
  }
  if (db->Save(order) != 1) throw ZRDbException("AddSampleOrderLV", "the order LV was not saved");
  return order->GetObjId();
}

}  // namespace korvel
