// The private bidder address (validity, field values, copies, report fields,
// storage beside the LV) and the address links of a bidder.

#include <gtest/gtest.h>

#include "award/ZRBieterAdresse.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "common/NuFixture.h"
#include "platform/Host.h"
#include "platform/ZROptionManager.h"
#include "platform/ZRRefObjectDescription.h"

namespace award_bieter_adresse_test {

using namespace korvel::test;

namespace {

// Returns a raw heap pointer; the tests that call this add the address to the LV's address
// aggregate before they link it to a bidder.
ZRBieterAdresse* MakeAddress(const char* name, const char* shortName, const char* town) {
  auto* a = new ZRBieterAdresse;
  a->SetName(name);
  a->SetKurzBez(shortName);
  a->SetOrt(town);
  return a;
}

ZRTimestamp Stamp(int year, int month, int day) { return ZRTimestamp(ZRDate(year, month, day)); }

}  // namespace

TEST(BieterAdresse, ValidWithANameAndOnePlaceOfDelivery) {
  struct Case {
    const char *name, *plz, *plzPf, *ort;
    int valid;
    unsigned message;
  };
  // The rows fix the order of the checks: the name comes first, so a nameless address answers 3345
  // whether or not a place is given. 3349 needs a name together with an empty plz, plzPf and ort;
  // one of the three is enough to pass.
  const Case cases[] = {
      {"Muster GmbH", "", "", "Musterstadt", 1, 0}, {"Muster GmbH", "12345", "", "", 1, 0},
      {"Muster GmbH", "", "54321", "", 1, 0},       {"Muster GmbH", "", "", "", 0, 3349},
      {"", "12345", "54321", "Musterstadt", 0, 3345}, {"", "", "", "", 0, 3345},
  };
  for (const Case& c : cases) {
    ZRBieterAdresse a;
    a.SetName(c.name);
    a.SetPlzStr(c.plz);
    a.SetPlzPf(c.plzPf);
    a.SetOrt(c.ort);
    ZRErrorDescription error;
    EXPECT_EQ(a.IsValidItem(error), c.valid) << c.name << "/" << c.plz << "/" << c.plzPf << "/" << c.ort;
    EXPECT_EQ(error.messageId, c.message) << c.name;
    // A failed check also fills in the kind and points item at the address tested; a valid one
    // leaves both at 0 and null.
    EXPECT_EQ(error.kind, c.valid ? 0u : 10816u);
    EXPECT_EQ(error.item, c.valid ? nullptr : &a);
  }
  // ZRBieterAdresse derives from ZRFirmenAdresse but must answer this differently, since a private
  // address is not master data.
  EXPECT_FALSE(ZRBieterAdresse().IsStammdatum());
  EXPECT_TRUE(ZRFirmenAdresse().IsStammdatum());
}

TEST(BieterAdresse, FieldValuesGoThroughTheAddressMap) {
  // The address-kind field takes its text from the string resources, so the string has to exist
  // before the read. It is cleared at the end so that later tests do not see it.
  korvel::host::SetResourceString(2417, "Private Adresse");
  ZRBieterAdresse a;
  a.SetName("Muster GmbH");
  // Starts non-empty so that a read which leaves the argument alone cannot pass for one that sets
  // it.
  ZRString text = "x";
  EXPECT_EQ(a.GetFieldValue(ZRBieterAdresse::kFieldAddressKind, text), 2);
  EXPECT_EQ(text, "Private Adresse");
  EXPECT_EQ(a.GetFieldValue(ZRFirmenAdresse::FIELD_NAME, text), 2);
  EXPECT_EQ(text, "Muster GmbH");
  // For reads, 2 means a value was delivered and 1 that the id is unknown. The unknown id also
  // empties the text left over from the read before.
  EXPECT_EQ(a.GetFieldValue(4711, text), 1);
  EXPECT_EQ(text, "");

  // Text writes: only entries with a setter; the rest changes nothing.
  a.SetModified(0);
  // Writes count the other way round from reads: 0 is an accepted write and 2 a refused one.
  EXPECT_EQ(a.SetFieldValue(ZRFirmenAdresse::FIELD_ORT, ZRString("Musterstadt")), 0);
  EXPECT_EQ(a.GetOrt(), "Musterstadt");
  EXPECT_TRUE(a.IsModified());
  a.SetModified(0);
  // FIELD_TEXT has no setter, so GetText still answers the name, and the refused writes must not
  // set the modified mark either.
  EXPECT_EQ(a.SetFieldValue(ZRFirmenAdresse::FIELD_TEXT, ZRString("Anders")), 2);
  EXPECT_EQ(a.SetFieldValue(4711, ZRString("Anders")), 2);
  EXPECT_EQ(a.SetFieldValue(ZRBieterAdresse::kFieldAddressKind, ZRString("Anders")), 2);
  EXPECT_EQ(a.GetText(), "Muster GmbH");
  EXPECT_FALSE(a.IsModified());

  // Timestamps: recorded-at and last change only.
  struct Case {
    unsigned id;
    int readAnswer, writeAnswer;
  };
  for (const Case& c : {Case{9362, 2, 0}, Case{9363, 2, 0}, Case{9364, 1, 2}, Case{12464, 1, 2}}) {
    // The day comes from the id, which gives the two writable fields different dates: 9362 % 20 =
    // 2 and 9363 % 20 = 3.
    const ZRTimestamp written = Stamp(2023, 4, static_cast<int>(c.id % 20));
    EXPECT_EQ(a.SetFieldValue(c.id, written), c.writeAnswer) << c.id;
    // A refused timestamp read leaves its argument as it was, unlike the text read, which empties
    // it; the 1999 date makes that visible.
    ZRTimestamp read = Stamp(1999, 1, 1);
    EXPECT_EQ(a.GetFieldValue(c.id, read), c.readAnswer) << c.id;
    EXPECT_EQ(read.GetDbValue(), (c.readAnswer == 2 ? written : Stamp(1999, 1, 1)).GetDbValue()) << c.id;
  }
  // Read through the getters, the dates show which field each id reaches: 2 April came in through
  // 9362 and 3 April through 9363.
  EXPECT_EQ(a.GetErfasstAm().GetDbValue(), Stamp(2023, 4, 2).GetDbValue());
  EXPECT_EQ(a.GetLastChange().GetDbValue(), Stamp(2023, 4, 3).GetDbValue());
  korvel::host::ClearResourceStrings();
}

TEST(BieterAdresse, CopiesTakeTheFieldsButNotTheNewFlag) {
  ZRBieterAdresse source;
  source.SetName("Muster GmbH");
  source.SetKurzBez("MUS");
  source.SetPlzStr("12345");
  source.SetPlzPf("54321");
  source.SetOrt("Musterstadt");
  source.SetKrediNr("K-0001");
  source.SetErfasstAm(Stamp(2020, 1, 2));
  source.SetLastChange(Stamp(2021, 3, 4));
  source.SetBoniDatum(Stamp(2022, 5, 6));
  // Set on the source on purpose: if a copy took the flag over, its GetNew would answer 1 instead
  // of 0.
  source.SetNew();
  EXPECT_EQ(source.GetNew(), 1);
  EXPECT_EQ(ZRBieterAdresse().GetNew(), 0);

  // Takes the base class so that one check serves private and company addresses alike. Text fields
  // are compared through the getters of the address map, the three timestamps by their database
  // value.
  auto check = [&](ZRAdressBase& copy, const char* what) {
    // The map has no stored length; an entry with fieldId 0 ends it.
    for (const ZRAddressMapEntry* e = ZRFirmenAdresse::s_address_map; e->fieldId != 0; ++e)
      EXPECT_EQ((copy.*(e->getter))(), (source.*(e->getter))()) << what << " " << e->fieldId;
    EXPECT_EQ(copy.GetErfasstAm().GetDbValue(), source.GetErfasstAm().GetDbValue()) << what;
    EXPECT_EQ(copy.GetLastChange().GetDbValue(), source.GetLastChange().GetDbValue()) << what;
    EXPECT_EQ(copy.GetBoniDatum().GetDbValue(), source.GetBoniDatum().GetDbValue()) << what;
  };
  ZRBieterAdresse copied(source);
  EXPECT_EQ(copied.GetNew(), 0);
  check(copied, "copy");
  // Dup answers a base-class pointer that the caller owns. The cast proves that the duplicate is
  // still a private address.
  std::unique_ptr<ZRModelObject> dup(source.Dup());
  auto* dupAddress = dynamic_cast<ZRBieterAdresse*>(dup.get());
  ASSERT_NE(dupAddress, nullptr);
  EXPECT_EQ(dupAddress->GetNew(), 0);
  ZRBieterAdresse assigned;
  // Written as a separate statement because an initialisation with = would run the copy
  // constructor instead of the assignment operator.
  assigned = source;
  EXPECT_EQ(assigned.GetNew(), 0);
  check(assigned, "assignment");
  // The result is a new object owned by the caller, and its dynamic type is the plain company
  // address, no longer the private one.
  std::unique_ptr<ZRFirmenAdresse> plain(source.CreateFirmenAdresse());
  EXPECT_EQ(dynamic_cast<ZRBieterAdresse*>(plain.get()), nullptr);
  check(*plain, "company address");
  ZRBieterAdresse fromCompany(*plain);
  check(fromCompany, "from company address");
}

TEST(BieterAdresse, ReportSequenceHasOneValuePerMapEntry) {
  int entries = 0;
  while (ZRFirmenAdresse::s_address_map[entries].fieldId != 0) ++entries;
  ZRRefObjectDescriptionItem parent(500, 0, ZRRefObjectDescriptionItem::eList);
  // The return value is one less than the number of items added: a map of three entries would
  // answer 2 while the parent holds 3 items.
  EXPECT_EQ(ZRBieterAdresse::AddReportAdressSequenz(&parent, 500), entries - 1);
  ASSERT_EQ(parent.GetItemCount(), entries);
  for (int i = 0; i < entries; ++i) {
    ZRRefObjectDescriptionItem* item = parent.GetItemAt(i);
    EXPECT_EQ(item->GetId(), ZRFirmenAdresse::s_address_map[i].fieldId);
    EXPECT_EQ(item->GetParentId(), 500u);
    EXPECT_EQ(item->GetKind(), 3480u);
  }
}

TEST(BieterAdresseLinks, PrivateAndMasterLinksExcludeEachOther) {
  NuAward t;
  ZRVergabeBieter* b = t.a.bidders[0];
  ZRBieterAdresse* priv = MakeAddress("Muster GmbH", "MUS", "Musterstadt");
  priv->SetKrediNr("K-0001");
  t.nu.lv->GetBieterAdressenAggr().Add(priv);
  // A master-data address lives on its own; the test holds it.
  auto* masterHeld = new ZRFirmenAdresse;
  // This reference is the test's own and is given back by Delete at the end.
  masterHeld->IncrRefCounter();
  ZRFirmenAdresse& master = *masterHeld;
  master.SetName("Beispiel AG");
  master.SetKurzBez("BSP");
  master.SetKrediNr("K-0002");

  EXPECT_EQ(b->HasBieterAdr(), 0);
  EXPECT_EQ(b->GetKrediNr(), "");
  // The mark is reset before each step so that the next check sees the effect of that one call.
  b->SetModified(0);
  b->SetBieterAdr(priv);
  EXPECT_TRUE(b->IsModified());
  EXPECT_EQ(b->HasPrivateBieterAdr(), 1);
  EXPECT_EQ(b->HasStammBieterAdr(), 0);
  EXPECT_EQ(b->GetBieterName(), "B1");  // a name is kept
  EXPECT_EQ(b->GetKrediNr(), "K-0001");
  b->SetModified(0);
  // The cast selects the overload for company addresses; the type of the object, not of the
  // pointer, decides which link is meant.
  b->SetBieterAdr(static_cast<ZRFirmenAdresse*>(priv));  // a private address stays private, unchanged
  EXPECT_FALSE(b->IsModified());

  b->SetBieterAdr(&master);
  EXPECT_EQ(b->HasPrivateBieterAdr(), 0);
  EXPECT_EQ(b->HasStammBieterAdr(), 1);
  ZRFirmenAdresse* any = nullptr;
  // Starts at priv so that the null afterwards proves the call overwrites its argument when the
  // link is to master data.
  ZRBieterAdresse* onlyPrivate = priv;
  EXPECT_EQ(b->GetBieterAdr(any), 1);
  EXPECT_EQ(any, &master);
  EXPECT_EQ(b->GetBieterAdr(onlyPrivate), 0);
  EXPECT_EQ(onlyPrivate, nullptr);
  EXPECT_EQ(b->GetKrediNr(), "K-0002");

  // A bidder without name takes the address's text.
  ZRVergabeBieter* second = t.a.bidders[1];
  // The name has to be emptied first, because linking an address keeps an existing name, as it did
  // for "B1".
  second->SetBieterName("");
  second->SetBieterAdr(priv);
  EXPECT_EQ(second->GetBieterName(), "Muster GmbH");

  // The bidder of an address: first in pre-order, active and real for the unit.
  EXPECT_EQ(priv->GetVergabeBieter(t.nu.lv), second);
  t.a.bidders[2]->SetBieterAdr(priv);
  EXPECT_EQ(priv->GetVergabeBieter(t.nu.lv), second);
  EXPECT_EQ(t.a.unit->GetBieterForAdress(priv), second);
  // Deactivating the second bidder makes the unit pass over it and answer the next one with the
  // same address.
  second->SetActive(0);
  EXPECT_EQ(t.a.unit->GetBieterForAdress(priv), t.a.bidders[2]);
  EXPECT_EQ(t.a.unit->GetBieterForAdress(&master), b);
  EXPECT_EQ(t.a.unit->GetBieterForAdress(nullptr), nullptr);

  // Null removes both links; removing nothing leaves the mark.
  b->SetBieterAdr(static_cast<ZRBieterAdresse*>(nullptr));
  EXPECT_EQ(b->HasBieterAdr(), 0);
  EXPECT_EQ(t.a.unit->GetBieterForAdress(&master), nullptr);
  b->SetModified(0);
  b->SetBieterAdr(static_cast<ZRFirmenAdresse*>(nullptr));
  EXPECT_FALSE(b->IsModified());
  ZRBieterAdresse unused;
  EXPECT_EQ(unused.GetVergabeBieter(t.nu.lv), nullptr);
  EXPECT_EQ(unused.GetVergabeBieter(nullptr), nullptr);

  // A copy of a bidder keeps the private address private.
  ZRVergabeBieter copy(*t.a.bidders[2]);
  EXPECT_EQ(copy.HasPrivateBieterAdr(), 1);
  // The copy holds a link of its own, so it is cleared along with those of the two bidders while
  // the address still exists.
  copy.ClearBieterAdr();
  t.a.bidders[2]->ClearBieterAdr();
  second->ClearBieterAdr();
  masterHeld->Delete();
}

TEST(BieterAdresseLinks, DesignationShowsTheShortDesignationUnderTheOption) {
  NuAward t;
  ZRVergabeBieter* b = t.a.bidders[0];
  ZRBieterAdresse* priv = MakeAddress("Muster GmbH", "MUS", "Musterstadt");
  t.nu.lv->GetBieterAdressenAggr().Add(priv);
  b->SetBieterAdr(priv);
  theOptMgrPtr->SetDefault(21395, "1", t.nu.lv->GetCategory());
  // Has to follow each change of the option, before GetBez is asked again.
  ZRVergabeBieter::InvalidateOptions();
  EXPECT_EQ(b->GetBez(), "MUS");
  // With the option on, an empty short designation falls back to the address's text and not to the
  // bidder's name, which is still "B1".
  priv->SetKurzBez("");
  EXPECT_EQ(b->GetBez(), "Muster GmbH");  // the address's text fills an empty designation
  theOptMgrPtr->SetDefault(21395, "0", t.nu.lv->GetCategory());
  ZRVergabeBieter::InvalidateOptions();
  EXPECT_EQ(b->GetBez(), "B1");
  // With the option off the bidder's name comes first, and the address's text steps in once that
  // name is empty.
  b->SetBieterName("");
  EXPECT_EQ(b->GetBez(), "Muster GmbH");
  // The default is set outside the fixture's objects, so it is removed here to keep it from
  // reaching other tests.
  theOptMgrPtr->RemoveDefault(21395, t.nu.lv->GetCategory());
  ZRVergabeBieter::InvalidateOptions();
}

TEST(BieterAdresseLinks, AddressAndLinkComeBackThroughTheLv) {
  NuAward t;
  ZRBieterAdresse* priv = MakeAddress("Muster GmbH", "MUS", "Musterstadt");
  priv->SetPlzStr("12345");
  priv->SetPlzPf("54321");
  priv->SetKrediNr("K-0001");
  priv->SetErfasstAm(Stamp(2020, 1, 2));
  priv->SetLastChange(Stamp(2021, 3, 4));
  priv->SetBoniDatum(Stamp(2022, 5, 6));
  t.nu.lv->GetBieterAdressenAggr().Add(priv);
  t.a.bidders[1]->SetBieterAdr(priv);
  // Only the LV is passed to Save; the address and the bidder must be stored along with it.
  ASSERT_TRUE(t.project.GetDatabase()->Save(t.nu.lv));
  const ZRPObjId addressId = priv->GetObjId(), bidderId = t.a.bidders[1]->GetObjId();

  // A second database object on the same path, so that the values compared below come from
  // storage.
  auto db = ZRDatabase::Open(t.project.GetPath().string());
  auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(t.nu.lv->GetObjId()));
  ASSERT_NE(lv, nullptr);
  auto* back = dynamic_cast<ZRBieterAdresse*>(db->LoadObject(addressId));
  auto* bidder = dynamic_cast<ZRVergabeBieter*>(db->LoadObject(bidderId));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(bidder, nullptr);
  for (const ZRAddressMapEntry* e = ZRFirmenAdresse::s_address_map; e->fieldId != 0; ++e)
    EXPECT_EQ((back->*(e->getter))(), (priv->*(e->getter))()) << e->fieldId;
  EXPECT_EQ(back->GetErfasstAm().GetDbValue(), Stamp(2020, 1, 2).GetDbValue());
  EXPECT_EQ(back->GetLastChange().GetDbValue(), Stamp(2021, 3, 4).GetDbValue());
  EXPECT_EQ(back->GetBoniDatum().GetDbValue(), Stamp(2022, 5, 6).GetDbValue());
  ZRBieterAdresse* linked = nullptr;
  EXPECT_EQ(bidder->GetBieterAdr(linked), 1);
  // Compares pointers, not contents: the bidder's link must lead to the very object that
  // LoadObject answered for the address id.
  EXPECT_EQ(linked, back);
  EXPECT_EQ(lv->GetBieterAdressenAggr().GetCount(), 1);
}

}  // namespace award_bieter_adresse_test
