// The bidder addresses of the subcontractor LV (creating, replacing,
// removing, listing) and the conversion of LVs stored by an older version:
// phase and sources from the links, award prices, approaches of text
// positions, and a private address for every bidder without one.

#include <gtest/gtest.h>

#include <vector>

#include "award/ZRBieterAdresse.h"
#include "common/NuFixture.h"
#include "common/RoundTrip.h"
#include "items/ZRLVItemTree.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace subcontract_nu_bieter_adressen_test {

using namespace korvel::test;

namespace {

// The flag switch of the LV (the conversion bit 1 and the phase bit 0).
struct NuFlags : ZRLVNachUnternehmer {
  using ZRLVNachUnternehmer::SetNuFlagBits;
};
void SetFlag(ZRLVNachUnternehmer* lv, int mask, bool on) { (lv->*(&NuFlags::SetNuFlagBits))(mask, on); }

std::vector<ZRFirmenAdresse*> ToVector(const ZRPtrArray<ZRFirmenAdresse*>& list) {
  return std::vector<ZRFirmenAdresse*>(list.begin(), list.end());
}

// A text position of the subcontractor LV, with its approach tree.
class NuTextPos : public NuTestPosition {
 public:
  int IsLVNUItemPosition() override { return 0; }
  int IsLVItemPosition() const override { return 0; }
  int IsLVNuItemTextPosition() override { return 1; }
};

// An LV with the units A (bidders B1, B2) and C (bidders B1, B2, B3).
struct Addresses {
  Addresses() {
    for (ZRVergabeBieter* b : a.bidders) b->SetActive(1);
    for (ZRVergabeBieter* b : c.bidders) b->SetActive(1);
  }
  LvProject project;
  NuLv nu = MakeNuLv(project, 0, 0);
  RealAward a = AddRealAward(nu, "A", 2);
  RealAward c = AddRealAward(nu, "C", 3);
  ZRFirmenAdresse* Master(const char* name) {
    auto* m = new ZRFirmenAdresse;
    m->IncrRefCounter();
    m->SetKurzBez(name);
    m->SetName(name);
    EXPECT_EQ(project.GetDatabase()->Save(m), 1);
    held.push_back(m);
    return m;
  }
  ~Addresses() {
    for (ZRFirmenAdresse* m : held) m->Delete();
  }
  std::vector<ZRFirmenAdresse*> held;
};

}  // namespace

TEST(NuBieterAdressen, CreateChangeAndCopyToMasterData) {
  Addresses t;
  ZRLVNachUnternehmer* lv = t.nu.lv;
  ZRBieterAdresse* made = lv->CreateNewAddress(nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetNew(), 1);
  EXPECT_TRUE(lv->IsModified());
  EXPECT_EQ(lv->GetBieterAdressenAggr().GetCount(), 1);
  ZRFirmenAdresse* master = t.Master("M");
  EXPECT_EQ(lv->CreateNewAddress(master), nullptr);  // no private address
  EXPECT_EQ(lv->GetBieterAdressenAggr().GetCount(), 1);

  // Replacing: null arguments and an address outside the LV change nothing.
  auto* outside = new ZRBieterAdresse;
  auto* replacement = new ZRBieterAdresse;
  outside->IncrRefCounter();
  replacement->IncrRefCounter();
  lv->SetModified(0);
  EXPECT_EQ(lv->ChangeAddress(nullptr, replacement), 0);
  EXPECT_EQ(lv->ChangeAddress(made, nullptr), 0);
  EXPECT_EQ(lv->ChangeAddress(outside, replacement), 0);
  EXPECT_FALSE(lv->IsModified());
  EXPECT_FALSE(outside->IsDeleted());
  EXPECT_EQ(lv->ChangeAddress(made, replacement), 1);
  EXPECT_TRUE(lv->IsModified());
  EXPECT_TRUE(made->IsDeleted());
  ZRPtrArray<ZRFirmenAdresse*> list;
  EXPECT_EQ(lv->GetBieterAdressen(list, NuAdressenPrivat), 1u);
  EXPECT_EQ(ToVector(list), std::vector<ZRFirmenAdresse*>{replacement});

  // Copying into the master data marks only a private address deleted.
  EXPECT_EQ(lv->CopyBieterAdresseToStamm(nullptr), 0);
  EXPECT_EQ(lv->CopyBieterAdresseToStamm(master), 0);
  EXPECT_FALSE(master->IsDeleted());
  replacement->SetModified(1);
  EXPECT_EQ(lv->CopyBieterAdresseToStamm(replacement), 1);
  EXPECT_TRUE(replacement->IsDeleted());
  EXPECT_FALSE(replacement->IsModified());
  list.RemoveAll();
  EXPECT_EQ(lv->GetBieterAdressen(list, NuAdressenPrivat), 0u);
  outside->Delete();
  replacement->Delete();
}

TEST(NuBieterAdressen, RemovingAnAddressFromOneUnitKeepsItForTheOthers) {
  Addresses t;
  ZRLVNachUnternehmer* lv = t.nu.lv;
  ZRBieterAdresse* shared = lv->CreateNewAddress(nullptr);
  t.a.bidders[0]->SetBieterAdr(shared);
  t.c.bidders[1]->SetBieterAdr(shared);
  EXPECT_EQ(lv->RemoveBieterAdresse(nullptr, t.a.unit), 0);
  // A unit without a bidder of the address: nothing.
  ZRBieterAdresse* other = lv->CreateNewAddress(nullptr);
  EXPECT_EQ(lv->RemoveBieterAdresse(other, t.a.unit), 0);

  EXPECT_EQ(lv->RemoveBieterAdresse(shared, t.a.unit), 1);
  EXPECT_FALSE(t.a.bidders[0]->IsActive());
  EXPECT_TRUE(t.a.bidders[1]->IsActive());
  EXPECT_TRUE(t.c.bidders[1]->IsActive());
  EXPECT_FALSE(shared->IsDeleted());  // C's bidder still uses it

  EXPECT_EQ(lv->RemoveBieterAdresse(shared, nullptr), 1);
  EXPECT_FALSE(t.c.bidders[1]->IsActive());
  EXPECT_TRUE(shared->IsDeleted());

  // An address of one unit's bidder alone goes with that unit's bidders.
  t.c.bidders[2]->SetBieterAdr(other);
  EXPECT_EQ(lv->RemoveBieterAdresse(other, t.c.unit), 1);
  EXPECT_TRUE(other->IsDeleted());
}

TEST(NuBieterAdressen, SelectionsListWhatTheyAppend) {
  Addresses t;
  ZRLVNachUnternehmer* lv = t.nu.lv;
  ZRFirmenAdresse* m1 = t.Master("M1");
  ZRFirmenAdresse* m2 = t.Master("M2");
  ZRBieterAdresse* p1 = lv->CreateNewAddress(nullptr);
  ZRBieterAdresse* p2 = lv->CreateNewAddress(nullptr);  // used by no bidder
  ZRBieterAdresse* gone = lv->CreateNewAddress(nullptr);
  gone->SetDeleted(1);
  t.a.bidders[0]->SetBieterAdr(p1);
  t.c.bidders[0]->SetBieterAdr(m2);
  t.a.bidders[1]->SetBieterAdr(m1);
  t.c.unit->SetActive(1);
  ASSERT_EQ(lv->GetActiveVergabeEinheit(), t.c.unit);

  struct Case {
    NuGetBieterAdressen selection;
    std::vector<ZRFirmenAdresse*> expected;
  };
  const Case cases[] = {
      {NuAdressenAlle, {p1, p2, m1, m2}},
      {NuAdressenPrivat, {p1, p2}},
      {NuAdressenStamm, {m1, m2}},
      {NuAdressenPrivatBieter, {p1}},
      {NuAdressenStammBieter, {m1, m2}},
      {NuAdressenAktiveAE, {m2}},
      {NuAdressenAlleAEs, {m2, p1, m1}},
  };
  ZRFirmenAdresse before;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.selection));
    ZRPtrArray<ZRFirmenAdresse*> list;
    list.Add(&before);  // the list is not emptied; only what is appended counts
    EXPECT_EQ(lv->GetBieterAdressen(list, c.selection), c.expected.size());
    std::vector<ZRFirmenAdresse*> expected{&before};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(ToVector(list), expected);
  }
}

TEST(NuBieterAdressen, ConversionSettlesPhaseAndSourcesFromTheLinks) {
  struct Case {
    const char* name;
    bool orderLinks, offerLinks, twoReferences;
    int orderPhase;
  };
  const Case cases[] = {
      {"order and offer links: order phase with the order LV", true, true, false, 1},
      {"offer links only: inquiry phase with the offer LV", false, true, false, 0},
      {"two references already: kept", true, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Addresses t;
    ZRLVNachUnternehmer* lv = t.nu.lv;
    ZRLV* order = t.project.AddAnyLV(LvKind::Auftrag, "AU");
    ZRLV* offer = t.project.AddAnyLV(LvKind::Angebot, "AN");
    ZRLV* offer2 = t.project.AddAnyLV(LvKind::Angebot, "AN2");
    if (c.twoReferences) {
      ASSERT_EQ(lv->AddReference(offer), 1);
      ASSERT_EQ(lv->AddReference(offer2), 1);
    }
    const int refsBefore = lv->GetAnzRefLVs();
    auto* pos = new ZRLVNUPosition;
    lv->GetLVItemTree()->AddChild(t.nu.g1, pos);
    lv->GetLeistItemAggr().Add(pos);
    auto link = [&](ZRLV* source) {
      auto* l = new ZRLVNuPosItemZuordnung;
      pos->CreateNuPosExt()->AddZuordnung(l);
      l->SetNuLv(lv);
      l->SetSourceLv(source);
    };
    if (c.orderLinks) link(order);
    if (c.offerLinks) {
      link(offer);
      link(offer);  // one reference per source
    }
    // A text position of no unit, a bidder awarded while the award bidder is not.
    auto* text = new NuTextPos;
    lv->GetLVItemTree()->AddChild(t.nu.g1, text);
    lv->GetLeistItemAggr().Add(text);
    ASSERT_EQ(pos->AddToVergabeEinheit(t.a.unit), 1);
    ZRVergabeAnsatz* priced = nullptr;
    ASSERT_EQ(pos->CreateVergabeAnsatz(t.a.unit, t.a.bidders[1], priced), 1);
    priced->SetBieterPreis(ZRCurrencyNumber(ZRNumber(42), ""));
    t.a.bidders[1]->SetVergabeDone(1);

    SetFlag(lv, 2, false);
    lv->SetModified(0);
    EXPECT_TRUE(lv->CheckVersion5(false, false));
    EXPECT_EQ(lv->GetNuFlags() & 2, 2);
    EXPECT_TRUE(lv->IsModified());
    EXPECT_EQ(lv->IsAuftragsPhase(), c.orderPhase);
    std::vector<ZRBO*> refs;
    for (int i = 0; i < lv->GetAnzRefLVs(); ++i) refs.push_back(lv->GetRefLV(i));
    if (c.twoReferences) {
      EXPECT_EQ(lv->GetAnzRefLVs(), refsBefore);
    } else if (c.orderPhase) {
      EXPECT_EQ(refs, std::vector<ZRBO*>{order});
    } else {
      EXPECT_EQ(refs, std::vector<ZRBO*>{offer});
    }
    // The awarded bidder's prices are the award's.
    ZRVergabeAnsatz* parent = nullptr;
    ZRVergabeAnsatz* award = pos->GetVergabeAnsatz(t.a.unit, t.a.award, parent);
    ASSERT_NE(award, nullptr);
    EXPECT_EQ(award->GetBieterPreis().GetValue(), ZRNumber(42));
    // The text position has an approach of every unit.
    EXPECT_EQ(text->HasNUVergabeEinheit(t.a.unit), 1);
    EXPECT_EQ(text->HasNUVergabeEinheit(t.c.unit), 1);
    // Every bidder has an address now.
    for (ZRVergabeBieter* b : t.c.bidders) EXPECT_TRUE(b->HasPrivateBieterAdr());
  }
}

TEST(NuBieterAdressen, BiddersWithoutAddressGetAPrivateOneAtLoad) {
  Addresses t;
  ZRLVNachUnternehmer* lv = t.nu.lv;
  ZRBieterAdresse* own = lv->CreateNewAddress(nullptr);
  own->SetName("Eigene");
  own->SetOrt("Musterstadt");
  t.a.bidders[0]->SetBieterAdr(own);
  t.c.bidders[2]->SetBieterName("");
  // Stored as an older version would: without the conversion bit.
  SetFlag(lv, 2, false);
  ASSERT_EQ(lv->GetNuFlags() & 2, 0);
  ASSERT_TRUE(t.project.GetDatabase()->Save(lv));
  const ZRPObjId lvId = lv->GetObjId();
  std::vector<std::pair<ZRPObjId, ZRString>> bidders;
  for (ZRVergabeBieter* b : t.a.bidders) bidders.emplace_back(b->GetObjId(), b->GetBez());
  for (ZRVergabeBieter* b : t.c.bidders) bidders.emplace_back(b->GetObjId(), b->GetBez());

  ZRPObjId addressOfB2;
  {
    auto db = ZRDatabase::Open(t.project.GetPath().string());
    auto* back = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(lvId));
    ASSERT_NE(back, nullptr);
    back->InitBO();  // converts and saves
    EXPECT_EQ(back->GetNuFlags() & 2, 2);
    ZRPtrArray<ZRFirmenAdresse*> list;
    EXPECT_EQ(back->GetBieterAdressen(list, NuAdressenPrivat), 5u);
    for (const auto& [id, name] : bidders) {
      auto* b = dynamic_cast<ZRVergabeBieter*>(db->LoadObject(id));
      ASSERT_NE(b, nullptr);
      ZRFirmenAdresse* address = nullptr;
      ASSERT_EQ(b->GetBieterAdr(address), 1) << name;
      ZRBieterAdresse* priv = nullptr;
      ASSERT_EQ(b->GetBieterAdr(priv), 1);
      if (id == bidders[0].first) {
        EXPECT_EQ(priv->GetName(), "Eigene");
        continue;
      }
      EXPECT_EQ(priv->GetName(), name);
      EXPECT_EQ(priv->GetOrt(), "***");
      if (id == bidders[1].first) addressOfB2 = priv->GetObjId();
    }
    ASSERT_TRUE(db->Save(back));
  }
  // The addresses were stored with the LV: a third connection reads them, and
  // a second load adds none.
  auto db = ZRDatabase::Open(t.project.GetPath().string());
  auto* again = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(lvId));
  ASSERT_NE(again, nullptr);
  again->GetLVItemTree();
  ZRPtrArray<ZRFirmenAdresse*> list;
  EXPECT_EQ(again->GetBieterAdressen(list, NuAdressenPrivat), 5u);
  auto* stored = dynamic_cast<ZRBieterAdresse*>(db->LoadObject(addressOfB2));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetName(), "B2");
  EXPECT_EQ(stored->GetOrt(), "***");
}

}  // namespace subcontract_nu_bieter_adressen_test
