// The values most service items never get (order quantities, the offer's EKT
// sum, source and reference quantities, free numbers, a position's catalogue
// values and STLB texts, overhead quantity, subcontractor coefficient and GDV
// amount, its fixed unit price, claim type and supplement, the computed marks
// per quantity type) and the lists most items leave empty (construction kinds,
// statuses, subcontractor links) read as new values until written, keep what
// was written, and copies keep their own after the source changes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace items_item_rare_values_test {

namespace {

// Every value that lives in a part of its own, as the item answers it.
struct RareView {
  // Read() fills these members by position, so their order must match its list of getters.
  // Neighbours often share a type, so a swapped pair would still compile and only mix up two
  // values.
  ZRFormulaNumber reNeu, leNeu, prodLeNeu, freeNumber;
  ZRNumber reAlt, leAlt, leNu, confNeu, confAlt, prodLeAlt, diffEPEKT, diffLVRE, bezug, source, importAAF, ekt;
  ZRFormulaCurrencyNumber freeTRW;
  ZRNumber ursNummer, ursTOV, ursEp, gkt, nuLe, akGdv;
  ZRString ursHersteller, ursKatalog, stlbKennung, stlbId;
};

// Takes a snapshot: the members are values, not references, so a view read before the position is
// written again still holds the earlier state. The tests lean on this when they compare copies
// with what the source held before.
RareView Read(ZRLVPosition& p) {
  return {p.GetReMengeNeu(),     p.GetLeMengeNeu(),    p.GetProdLeMengeNeu(), p.GetFreeNumber(),
          p.GetReMengeAlt(),     p.GetLeMengeAlt(),    p.GetLeNuMenge(),      p.GetConfirmMengeNeu(),
          p.GetConfirmMengeAlt(), p.GetProdLeMengeAlt(), p.GetDiffEPEKT(),     p.GetDiffLVMengeREMenge(),
          p.GetBezugsmenge(),    p.GetSourceMenge(),   p.GetImportAAF(),      p.GetAngebotsEktSummeKAW(),
          p.GetFreeNumberTRW(),  p.GetUrsNummer(),      p.GetUrsTOV(),         p.GetUrsEp(),
          p.GetGKTMenge(),       p.GetNuLeKoeffizient(), p.GetAkGdV(),          p.GetUrsHersteller(),
          p.GetUrsKatalogStr(),  p.GetSTLBKennung(),    p.GetSTLBID()};
}

// Uses EXPECT rather than ASSERT, so one run reports every value that differs. A new member of
// RareView needs its own line here, or a difference in it goes unnoticed.
void ExpectSame(const RareView& a, const RareView& b) {
  EXPECT_EQ(a.reNeu, b.reNeu);
  // The formula text is compared on its own, so the check does not depend on whether == for
  // formula numbers looks at the text.
  EXPECT_EQ(a.reNeu.GetFormulaText(), b.reNeu.GetFormulaText());
  EXPECT_EQ(a.leNeu, b.leNeu);
  EXPECT_EQ(a.prodLeNeu, b.prodLeNeu);
  EXPECT_EQ(a.freeNumber, b.freeNumber);
  EXPECT_EQ(a.freeNumber.GetFormulaText(), b.freeNumber.GetFormulaText());
  // Emptiness is compared besides the value, so that an empty number and a zero are told apart
  // whatever == makes of them.
  EXPECT_EQ(a.reAlt.IsEmpty(), b.reAlt.IsEmpty());
  EXPECT_EQ(a.reAlt, b.reAlt);
  EXPECT_EQ(a.leAlt, b.leAlt);
  EXPECT_EQ(a.leNu, b.leNu);
  EXPECT_EQ(a.confNeu, b.confNeu);
  EXPECT_EQ(a.confAlt, b.confAlt);
  EXPECT_EQ(a.prodLeAlt, b.prodLeAlt);
  EXPECT_EQ(a.diffEPEKT, b.diffEPEKT);
  EXPECT_EQ(a.diffLVRE, b.diffLVRE);
  EXPECT_EQ(a.bezug, b.bezug);
  EXPECT_EQ(a.source, b.source);
  EXPECT_EQ(a.importAAF.IsEmpty(), b.importAAF.IsEmpty());
  EXPECT_EQ(a.importAAF, b.importAAF);
  EXPECT_EQ(a.ekt.IsEmpty(), b.ekt.IsEmpty());
  EXPECT_EQ(a.ekt, b.ekt);
  EXPECT_EQ(a.freeTRW, b.freeTRW);
  EXPECT_EQ(a.freeTRW.GetCurrency(), b.freeTRW.GetCurrency());
  EXPECT_EQ(a.ursNummer, b.ursNummer);
  EXPECT_EQ(a.ursTOV, b.ursTOV);
  EXPECT_EQ(a.ursEp, b.ursEp);
  EXPECT_EQ(a.gkt.IsEmpty(), b.gkt.IsEmpty());
  EXPECT_EQ(a.gkt, b.gkt);
  EXPECT_EQ(a.nuLe, b.nuLe);
  EXPECT_EQ(a.akGdv.IsEmpty(), b.akGdv.IsEmpty());
  EXPECT_EQ(a.akGdv, b.akGdv);
  EXPECT_EQ(a.ursHersteller, b.ursHersteller);
  EXPECT_EQ(a.ursKatalog, b.ursKatalog);
  EXPECT_EQ(a.stlbKennung, b.stlbKennung);
  EXPECT_EQ(a.stlbId, b.stlbId);
}

// Each number gets the base plus an offset of its own, 0 to 22, so a value stored in or read from
// the wrong place shows up. The bases used here, 10, 50 and 100, give the ranges 10 to 32, 50 to
// 72 and 100 to 122, which do not overlap, so a wrong number also tells which call wrote it.
void WriteAll(ZRLVPosition& p, double base) {
  ZRFormulaNumber re{ZRNumber(base)};
  // The text is put on the number before the setter gets it, so a single call has to carry both
  // value and text into the position.
  re.SetFormulaText("2*3");
  p.SetReMengeNeu(re, 0, 0);
  p.SetLeMengeNeu(ZRFormulaNumber(ZRNumber(base + 1)), 0, 0);
  p.SetProdLeMengeNeu(ZRFormulaNumber(ZRNumber(base + 2)));
  p.SetReMengeAlt(ZRNumber(base + 3));
  p.SetLeMengeAlt(ZRNumber(base + 4));
  p.SetLeNuMenge(ZRNumber(base + 5));
  p.SetConfirmMengeNeu(ZRNumber(base + 6));
  p.SetConfirmMengeAlt(ZRNumber(base + 7));
  p.SetProdLeMengeAlt(ZRNumber(base + 8));
  p.SetDiffEPEKT(ZRNumber(base + 9));
  p.SetDiffLVMengeREMenge(ZRNumber(base + 10));
  p.SetBezugsmenge(ZRNumber(base + 11));
  p.SetSourceMenge(ZRNumber(base + 12));
  p.SetImportAAF(ZRNumber(base + 13));
  // Read() gets this value back through GetAngebotsEktSummeKAW, a getter whose name differs from
  // the setter's.
  p.SetAngebotsEktSumme(ZRNumber(base + 14));
  ZRFormulaNumber free{ZRNumber(base + 15)};
  free.SetFormulaText("1+1");
  p.SetFreeNumber(free);
  p.SetFreeNumberTRW(ZRFormulaCurrencyNumber(ZRNumber(base + 16), "CHF"));
  p.SetUrsNummer(ZRNumber(base + 17));
  // This setter takes text while the getter answers a number: base 10 writes "28", which must read
  // back as ZRNumber(28).
  p.SetMFUrsTOV(ZRString(std::to_string(static_cast<int>(base) + 18)));
  p.SetUrsEp(ZRNumber(base + 19));
  p.SetGKTMenge(ZRNumber(base + 20));
  p.SetNuLeKoeffizient(ZRNumber(base + 21));
  p.SetAkGdV(ZRNumber(base + 22));
  p.SetUrsHersteller("Hersteller");
  // The base goes into the text, as "Katalog 10" or "Katalog 100", so copies can be told from a
  // rewritten source here too. The manufacturer and the STLB id are the same for each base and
  // only tell a filled item from a new one.
  p.SetUrsKatalogStr(ZRString("Katalog ") + ZRString(std::to_string(static_cast<int>(base))));
  p.SetSTLBKennung(ZRString("STLB ") + ZRString(std::to_string(static_cast<int>(base))));
  p.SetSTLBID("STLB-ID");
}

}  // namespace

TEST(ItemRareValues, ReadAsNewUntilWrittenAndCopiesKeepTheirOwn) {
  ZRLVPosition fresh;
  // Kept as the reference for a new item: it is compared again after the empty writes and with the
  // position that was emptied by assignment.
  const RareView none = Read(fresh);
  EXPECT_TRUE(none.reNeu.IsEmpty());
  EXPECT_TRUE(none.reAlt.IsEmpty());
  EXPECT_TRUE(none.ekt.IsEmpty());
  EXPECT_TRUE(none.freeTRW.IsEmpty());
  EXPECT_TRUE(none.freeTRW.GetCurrency().empty());
  // Reading changed nothing, and writing what a new item holds changes nothing either.
  EXPECT_FALSE(fresh.IsModified());
  // These writes cover plain numbers, a formula number, texts and the number that is set through
  // text, each with its empty value.
  fresh.SetReMengeAlt(ZRNumber());
  fresh.SetBezugsmenge(ZRNumber());
  fresh.SetFreeNumber(ZRFormulaNumber());
  fresh.SetUrsNummer(ZRNumber());
  fresh.SetUrsHersteller("");
  fresh.SetMFUrsTOV("");
  fresh.SetSTLBKennung("");
  fresh.SetSTLBID("");
  EXPECT_FALSE(fresh.IsModified());
  ExpectSame(Read(fresh), none);

  ZRLVPosition source;
  WriteAll(source, 10);
  EXPECT_TRUE(source.IsModified());
  // Must be read before the source is written again with base 100, since it is what both copies
  // are expected to hold.
  const RareView written = Read(source);
  // Literal numbers tie the views to what was really written, as ExpectSame only compares one
  // reading with another. With base 10, offset 3 gives 13, offset 13 gives 23, offset 18 gives 28
  // and offset 21 gives 31.
  EXPECT_EQ(written.reAlt, ZRNumber(13));
  EXPECT_EQ(written.reNeu.GetFormulaText(), "2*3");
  EXPECT_EQ(written.importAAF, ZRNumber(23));
  EXPECT_EQ(written.freeTRW.GetCurrency(), "CHF");
  EXPECT_EQ(written.ursTOV, ZRNumber(28));
  EXPECT_EQ(written.nuLe, ZRNumber(31));
  EXPECT_EQ(written.ursKatalog, "Katalog 10");
  EXPECT_EQ(written.stlbKennung, "STLB 10");
  EXPECT_EQ(written.stlbId, "STLB-ID");

  // Held by pointer so that this copy can be destroyed in the middle of the test while the others
  // live on.
  auto copied = std::make_unique<ZRLVPosition>(source);
  ZRLVPosition assigned;
  assigned = source;
  ZRLVPosition emptied;
  // Filled first, so that the assignment has something to clear; a target that was empty already
  // would prove nothing.
  WriteAll(emptied, 50);
  emptied = fresh;  // an assignment from an item without them gives new values back
  // The source is rewritten only after the copies exist. If a copy shared storage with it, its old
  // quantity would now read 103 instead of 13.
  WriteAll(source, 100);
  // A copy takes every value but the NU LE coefficient, which a copied
  // position item does not take.
  RareView copyOfWritten = written;
  copyOfWritten.nuLe = ZRNumber();
  ExpectSame(Read(*copied), copyOfWritten);
  // Assignment differs from copy construction here: it does take the NU LE coefficient, 31, so the
  // unaltered view is expected.
  ExpectSame(Read(assigned), written);
  ExpectSame(Read(emptied), none);
  // Reading again after one copy is gone shows that its destruction took nothing away from the
  // assigned position.
  copied.reset();
  ExpectSame(Read(assigned), written);
}

TEST(ItemRareValues, FixedUnitPriceAndSupplementReadNoneUntilSetAndCopiesKeepTheirOwn) {
  ZRLVPosition fresh;
  EXPECT_TRUE(fresh.GetEinheitsPreisFixed().IsEmpty());
  EXPECT_TRUE(fresh.GetEinheitsPreisFixedFormula().GetCurrency().empty());
  EXPECT_EQ(fresh.GetNachtragItem(), nullptr);
  EXPECT_EQ(fresh.GetAnspruchsArt(), nullptr);
  // Writing what a new position holds is no change.
  fresh.SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(), ZRString());
  fresh.SetNachtragItem(nullptr);
  fresh.SetAnspruchsArt(nullptr);
  // A recalculation on a position without a fixed price must neither create one nor mark the
  // position as modified.
  fresh.RecalcFormulas();
  EXPECT_FALSE(fresh.IsModified());
  EXPECT_TRUE(fresh.GetEinheitsPreisFixed().IsEmpty());

  // The position hands back this very address, so it holds a pointer and not a copy. Declared
  // before the positions that may refer to it, the supplement is destroyed after them.
  ZRLVNachtragItem supplement;
  ZRLVPosition source;
  source.SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(17.5), "EUR"), ZRString());
  source.SetNachtragItem(&supplement);
  EXPECT_TRUE(source.IsModified());
  auto copied = std::make_unique<ZRLVPosition>(source);
  ZRLVPosition assigned;
  assigned = source;
  ZRLVPosition emptied;
  emptied.SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(3), "CHF"), ZRString());
  emptied = fresh;
  // Changes number and currency once the copies are made, so either one leaking into a copy would
  // show. The supplement has to survive this change of price.
  source.SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(99), "USD"), ZRString());
  EXPECT_EQ(source.GetNachtragItem(), &supplement);
  source.SetNachtragItem(nullptr);
  EXPECT_EQ(source.GetNachtragItem(), nullptr);

  // A copy and an assignment take the fixed price, not the supplement.
  EXPECT_EQ(copied->GetEinheitsPreisFixed(), ZRCurrencyNumber(ZRNumber(17.5), "EUR"));
  EXPECT_EQ(copied->GetNachtragItem(), nullptr);
  EXPECT_EQ(assigned.GetEinheitsPreisFixed(), ZRCurrencyNumber(ZRNumber(17.5), "EUR"));
  EXPECT_EQ(assigned.GetNachtragItem(), nullptr);
  EXPECT_TRUE(emptied.GetEinheitsPreisFixed().IsEmpty());
  EXPECT_TRUE(emptied.GetEinheitsPreisFixedFormula().GetCurrency().empty());
  copied.reset();
  EXPECT_EQ(assigned.GetEinheitsPreisFixed(), ZRCurrencyNumber(ZRNumber(17.5), "EUR"));
}

// Hours are kept per cost type: those entered for one must not appear under another, which still
// reads empty rather than zero. ReInitialize drops them again.
TEST(ItemRareValues, ActualHoursPerCostTypeReadEmptyUntilSetAndPerType) {
  ZRLVPosition item;
  ZRKostenart wage, material;
  EXPECT_TRUE(item.GetIstStunden(&wage).IsEmpty());
  item.SetIstStunden(&wage, ZRNumber(7.5));
  EXPECT_EQ(item.GetIstStunden(&wage), ZRNumber(7.5));
  EXPECT_TRUE(item.GetIstStunden(&material).IsEmpty());
  item.ReInitialize();
  EXPECT_TRUE(item.GetIstStunden(&wage).IsEmpty());
}

TEST(ItemRareValues, PricesComputedPerQuantityTypeReadAsComputedUntilMarkedOtherwise) {
  // Includes both ends of the unsigned char range, 0 and 255. The types are cast to int for
  // messages because a stream would print an unsigned char as a character.
  const unsigned char types[] = {0, 1, 9, 31, 32, 200, 255};
  ZRLVPosition item;
  for (unsigned char t : types) EXPECT_TRUE(item.IsEVCalculated(t)) << int(t);
  for (unsigned char t : types) item.SetEVCalculated(false, t);
  item.SetEVCalculated(true, 1);
  item.SetEVCalculated(true, 200);
  // The copy is taken while only 1 and 200 of the listed types are marked. The marks for 0 and 255
  // follow on the item alone, so the copy must still answer false for these two, and both answer
  // false for 9, 31 and 32.
  ZRLVPosition copy(item);
  item.SetEVCalculated(true, 0);
  item.SetEVCalculated(true, 255);
  for (unsigned char t : types) {
    SCOPED_TRACE(int(t));
    EXPECT_EQ(copy.IsEVCalculated(t), t == 1 || t == 200);
    EXPECT_EQ(item.IsEVCalculated(t), t == 0 || t == 1 || t == 200 || t == 255);
  }
  // Types between the marked ones were never touched.
  EXPECT_TRUE(item.IsEVCalculated(2));
  EXPECT_TRUE(item.IsEVCalculated(100));
}

TEST(ItemRareValues, ListsReadEmptyUntilFilledAndCopiesTakeKindsAndStatusesButNoLinks) {
  ZRPMSItem kindA, kindB;
  ZRLVNuPosItemZuordnung link(nullptr, nullptr), targetLink(nullptr, nullptr);
  // The three helpers turn access by index into vectors, so one comparison checks length, content
  // and order together.
  const auto kinds = [](ZRLVPosition& p) {
    std::vector<ZRPMSItem*> out;
    for (int i = 0; i < p.GetNumBauarten(); ++i) out.push_back(p.GetBauart(i));
    return out;
  };
  const auto statuses = [](const ZRLVPosition& p) {
    std::vector<int> out;
    for (int i = 0; i < p.GetStatusList().GetSize(); ++i) out.push_back(p.GetStatusList().GetAt(i));
    return out;
  };
  const auto links = [](ZRLVPosition& p) {
    ZRPtrArray<ZRLVNuPosItemZuordnung*> out;
    p.GetZuordnungsArray(out, nullptr, nullptr);
    std::vector<ZRLVNuPosItemZuordnung*> list;
    for (int i = 0; i < out.GetSize(); ++i) list.push_back(out.GetAt(i));
    return list;
  };

  ZRLVPosition fresh;
  EXPECT_TRUE(kinds(fresh).empty());
  EXPECT_TRUE(statuses(fresh).empty());
  EXPECT_TRUE(links(fresh).empty());
  EXPECT_EQ(fresh.GetNumStati(), 0);
  // A status index without an entry answers -1 instead of failing.
  EXPECT_EQ(fresh.GetStatus(0), -1);
  // Edits of entries that are not there change nothing.
  EXPECT_EQ(fresh.SetBauart(0, &kindA), 0);
  EXPECT_EQ(fresh.RemoveBauart(0), 0);
  EXPECT_EQ(fresh.SetStatus(0, 1), 0);
  EXPECT_EQ(fresh.RemoveStatus(0), 0);
  fresh.RemoveZuordnung(&link);
  EXPECT_FALSE(fresh.IsModified());

  ZRLVPosition source;
  source.AddBauart(&kindA);
  // Inserting at 0 after an add makes the list order differ from the call order: kinds become B, A
  // and statuses 7, 3. That shows the index is honoured.
  source.InsertBauart(0, &kindB);
  source.AddStatus(3);
  source.InsertStatus(0, 7);
  source.AddZuordnung(&link);
  source.AddZuordnung(&link);  // once only
  // A replaced cost tree stays with the item until it goes.
  source.SetKostenAnsatzTree(new ZRLVKostenAnsatzRoot);
  source.SetKostenAnsatzTree(new ZRLVKostenAnsatzRoot);
  EXPECT_EQ(kinds(source), (std::vector<ZRPMSItem*>{&kindB, &kindA}));
  EXPECT_EQ(statuses(source), (std::vector<int>{7, 3}));
  EXPECT_EQ(links(source), (std::vector<ZRLVNuPosItemZuordnung*>{&link}));

  ZRLVPosition copied(source);
  ZRLVPosition assigned;
  assigned.AddZuordnung(&targetLink);
  assigned = source;  // the target keeps its own links
  ZRLVPosition emptied;
  // Kind and status are there to be cleared by the assignment from the new position.
  emptied.AddBauart(&kindA);
  emptied.AddStatus(1);
  emptied = fresh;
  source.RemoveBauart(&kindB);
  // Replaces the entry at index 0 only, so 7, 3 becomes 9, 3 in the source while the copies must
  // stay at 7, 3.
  source.SetStatus(0, 9);
  source.RemoveZuordnung(&link);
  EXPECT_EQ(kinds(source), (std::vector<ZRPMSItem*>{&kindA}));
  EXPECT_EQ(statuses(source), (std::vector<int>{9, 3}));
  EXPECT_TRUE(links(source).empty());
  // Loops over pointers because a braced list of positions would copy them, and the checks would
  // then run on copies of the copies.
  for (ZRLVPosition* copy : {&copied, &assigned}) {
    // The list belongs to the copy, but its entries are the same kind objects, compared by
    // address.
    EXPECT_EQ(kinds(*copy), (std::vector<ZRPMSItem*>{&kindB, &kindA}));
    EXPECT_EQ(statuses(*copy), (std::vector<int>{7, 3}));
  }
  EXPECT_TRUE(links(copied).empty());
  EXPECT_EQ(links(assigned), (std::vector<ZRLVNuPosItemZuordnung*>{&targetLink}));
  EXPECT_TRUE(kinds(emptied).empty());
  EXPECT_TRUE(statuses(emptied).empty());
}

}  // namespace items_item_rare_values_test
