// The BDE text file of an order LV: export of positions, cost-estimate lines
// and hour types, import of positions with quantities and actual hours, and
// malformed files, which change nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "common/CostFixture.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "common/ScratchDir.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "platform/Locale.h"
#include "platform/ZRApp.h"
#include "platform/ZRDatabase.h"
#include "support/ZRTreeIterator.h"

namespace order_bde_test {

using namespace korvel::test;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

class Bde : public CostFixture {
 protected:
  Bde() : CostFixture(LvKind::Auftrag) {
    m_order = dynamic_cast<ZRLVAuftrag*>(m_lv);
    m_lv->GetLVGrunddaten()->SetStundenstruktur(m_hours);
    m_stunde->SetKurzBez("Normal");
    m_stunde->SetEinh(m_m2);
    m_lv->SetName("Rohbau");
    m_project.GetProject()->SetInfo(ZRProjekt::eAngebotNr, "A-7");
    m_project.GetProject()->SetInfo(ZRProjekt::eAuftragNr, "AU-9");
    m_project.GetProject()->SetName("Halle 3");
    m_pos2->SetKurzText("Beton");
    m_pos2->SetEinheit(m_m2);
    m_pos2->SetLVMenge(ZRNumber(1234.5), 1);
    m_pos2->SetVAMenge(ZRFormulaNumber(ZRNumber(1234.5)), 1);
    m_lohnOn2 = LineOn(m_pos2, m_lohn, 2);
    m_hourMap.SetAt(m_lohn, m_stunde);
  }
  // The LV's own full calculation.
  static void Recalc(ZRLV* lv) {
    if (LvSpy* spy = Spy(lv)) spy->realCalc = true;
    lv->MustRecalc(lv, 0, nullptr);
  }
  std::string File(const char* name) const { return m_dir.Path() + "/" + name; }
  static std::string Header() { return "A-7\r\nAU-9\r\nHalle 3\r\nRohbau\r\n" + std::string(theConfiguration.GetORVEXVersion().c_str()) + "\r\n"; }
  int Import(const std::string& text, bool cut = true) {
    Write(File("in.txt"), text);
    return m_order->BDEImport(ZRString(File("in.txt")), &m_new, &m_known, cut);
  }
  // The caller owns what an import delivers.
  void ReleaseLists() {
    for (auto* list : {&m_new, &m_known}) {
      for (int i = 0; i < list->GetSize(); ++i) list->GetAt(i)->Delete();
      list->RemoveAll();
    }
  }
  void TearDown() override { ReleaseLists(); }

  ScratchDir m_dir;
  ZRLVAuftrag* m_order = nullptr;
  ZRLVKostenAnsatzItem* m_lohnOn2 = nullptr;
  ZRSmallHash<ZRKostenart*, ZRStundenart*> m_hourMap;
  ZRPtrArray<ZRLVLeistungsItem*> m_new, m_known;
};

TEST_F(Bde, ExportWritesHeaderPositionsAndLinesInOneNumberForm) {
  ZRLocaleScope comma('.', ',', 3);  // a locale with comma decimals changes nothing
  const std::string path = File("out.txt");

  // Written from the LV as stored and reopened over a new connection: the same lines.
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* back = dynamic_cast<ZRLVAuftrag*>(second->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(back, nullptr);
  back->GetLVItemTree();
  ASSERT_EQ(m_order->BDEExport(ZRString(path), nullptr), 1);
  ASSERT_EQ(back->BDEExport(ZRString(File("back.txt")), nullptr), 1);
  const std::string mine = Slurp(path), theirs = Slurp(File("back.txt"));
  ASSERT_NE(mine.find("NEWPOSITION"), std::string::npos);
  EXPECT_EQ(theirs.substr(theirs.find("NEWPOSITION")), mine.substr(mine.find("NEWPOSITION")));

  // Calculated, and with the hour types of the cost types.
  m_lohnOn2->SetMenge(ZRNumber(1234.567), 0);
  Recalc(m_lv);
  ASSERT_EQ(m_order->BDEExport(ZRString(path), &m_hourMap), 1);
  const std::string text = Slurp(path);
  ASSERT_EQ(text.rfind(Header(), 0), 0u) << text;
  const std::vector<std::string> lines = TextLines(text);
  // The block of 01.20: its line has an hour type, KAS quantity of the position.
  const auto at = std::find(lines.begin(), lines.end(), "01.20###Beton###1234.50###m2");
  ASSERT_NE(at, lines.end()) << text;
  EXPECT_EQ(*(at - 1), "NEWPOSITION");
  ASSERT_NE(at + 1, lines.end());
  EXPECT_DOUBLE_EQ(m_pos2->GetKASMenge(m_lohn, 1, 1).GetRawValue(), 1234.567);
  EXPECT_EQ(*(at + 1), "LOHN###LOHN lang###1234.57### ###N###Normal###m2###1234.57");
  // 01.10 takes its costs from its internal position: it has no effective
  // estimate of its own and is not written.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "NEWPOSITION"), 1);
  EXPECT_EQ(lines.size(), 8u);
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // CR LF throughout
  // No temporary file is left beside the targets.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 2);
}

TEST_F(Bde, ExportWithoutPositionsOrWithUnwritableTexts) {
  auto* empty = dynamic_cast<ZRLVAuftrag*>(m_project.AddAnyLV(LvKind::Auftrag, "Leer"));
  ASSERT_EQ(empty->BDEExport(ZRString(File("empty.txt")), nullptr), 1);
  EXPECT_EQ(TextLines(Slurp(File("empty.txt"))).size(), 5u);

  // A text that holds the separator or a line end is refused, naming the
  // item; the file there stays as it was.
  Write(File("out.txt"), "old");
  for (const char* text : {"Beton ### C25", "Beton\nC25"}) {
    m_pos2->SetKurzText(text);
    EXPECT_EQ(m_order->BDEExport(ZRString(File("out.txt")), &m_hourMap), 0);
    ASSERT_EQ(m_order->GetBDEMeldungen().size(), 1u);
    EXPECT_NE(std::string(m_order->GetBDEMeldungen()[0].c_str()).find("01.20"), std::string::npos);
    EXPECT_EQ(Slurp(File("out.txt")), "old");
  }
  EXPECT_EQ(m_order->BDEExport(ZRString(m_dir.Path() + "/missing/out.txt"), nullptr), 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 2);
}

TEST_F(Bde, ImportMakesDetachedPositionsSplitByKnownOz) {
  // 01.20 has a cost line without hour type: the LV knows it.
  const std::string text = Header() + "NEWPOSITION\r\n" +
                           "01.02/A###Text###12.5\r\n"
                           "NEWPOSITION\n"
                           "01.20/X###Mauer###1234.50###m2###7\n"
                           "NU###x###3.5### ###N###x###x###6\n"
                           "   \n"
                           "XX###x###9### ###N###x###x###1\n"
                           "NU###x###1### ###ZZ###x###x###1\n"
                           "NU###x###2### ###\n";
  ASSERT_EQ(Import(text), 1);
  ASSERT_EQ(m_new.GetSize(), 1);
  ASSERT_EQ(m_known.GetSize(), 1);
  auto* a = dynamic_cast<ZRLVPosition*>(m_new.GetAt(0));
  EXPECT_EQ(a->GetOrdnungsZahl(), "01.02");
  EXPECT_EQ(a->GetKurzText(), "Text");
  EXPECT_DOUBLE_EQ(ZRNumber(a->GetLVMenge()).GetRawValue(), 12.5);
  EXPECT_EQ(a->GetEinheit(), nullptr);
  EXPECT_TRUE(ZRNumber(a->GetLeMengeNeu()).IsEmpty());
  ASSERT_NE(a->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_EQ(a->GetRealKostenAnsatzTree()->GetNumChilds(), 0);

  auto* b = dynamic_cast<ZRLVPosition*>(m_known.GetAt(0));
  EXPECT_EQ(b->GetOrdnungsZahl(), "01.20");
  EXPECT_DOUBLE_EQ(ZRNumber(b->GetLVMenge()).GetRawValue(), 1234.5);
  ASSERT_NE(b->GetEinheit(), nullptr);
  EXPECT_EQ(b->GetEinheit()->GetUnit(), "m2");
  EXPECT_DOUBLE_EQ(ZRNumber(b->GetLeMengeNeu()).GetRawValue(), 7);
  // Only the complete line of known KAS and BAS is taken; the unknown KAS
  // and BAS lines are skipped and named, not booked on the line before.
  ZRLVKostenAnsatzItem* kas = b->GetRealKostenAnsatzTree();
  ASSERT_EQ(kas->GetNumChilds(), 1);
  auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(kas->GetChildItemAt(0));
  EXPECT_EQ(line->GetKostenArt(), m_nu);
  EXPECT_EQ(line->GetBAS(), m_stunde);
  EXPECT_DOUBLE_EQ(ZRNumber(line->GetMenge()).GetRawValue(), 3.5);
  EXPECT_DOUBLE_EQ(b->GetIstStunden(m_nu).GetRawValue(), 6);
  const std::vector<ZRString>& notes = m_order->GetBDEMeldungen();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "line 12: unknown KAS, line skipped");
  EXPECT_EQ(notes[1], "line 13: unknown BAS, line skipped");

  // Without cutting, the OZ stays whole.
  ReleaseLists();
  ASSERT_EQ(Import(Header() + "NEWPOSITION\r\n01.02/A###Text###12.5\r\n", false), 1);
  EXPECT_EQ(dynamic_cast<ZRLVLeistungsItem*>(m_new.GetAt(0))->GetOrdnungsZahl(), "01.02/A");
  // A file that ends right after the sixth line holds no positions.
  ReleaseLists();
  ASSERT_EQ(Import(Header() + "NEWPOSITION\r\n"), 1);
  EXPECT_EQ(m_new.GetSize() + m_known.GetSize(), 0);
}

TEST_F(Bde, OfTwoEqualKasTheLaterWinsAndExportedNumbersComeBack) {
  ZRKostenart* later = CostType("LOHN", ZRKostenart::KIND_STUNDEN);
  m_lohnOn2->SetMenge(ZRNumber(1234.567), 0);
  Recalc(m_lv);
  ASSERT_EQ(m_order->BDEExport(ZRString(File("out.txt")), &m_hourMap), 1);
  ASSERT_EQ(m_order->BDEImport(ZRString(File("out.txt")), &m_new, &m_known, true), 1);
  ZRLVPosition* pos = nullptr;
  for (auto* list : {&m_new, &m_known})
    for (int i = 0; i < list->GetSize(); ++i)
      if (list->GetAt(i)->GetOrdnungsZahl() == "01.20") pos = dynamic_cast<ZRLVPosition*>(list->GetAt(i));
  ASSERT_NE(pos, nullptr);
  EXPECT_DOUBLE_EQ(ZRNumber(pos->GetLVMenge()).GetRawValue(), 1234.5);
  ASSERT_EQ(pos->GetRealKostenAnsatzTree()->GetNumChilds(), 1);
  auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(pos->GetRealKostenAnsatzTree()->GetChildItemAt(0));
  EXPECT_EQ(line->GetKostenArt(), later);
  const double q = m_pos2->GetKASMenge(m_lohn, 1, 1).GetRawValue();
  EXPECT_FALSE(std::isnan(q));
  EXPECT_NEAR(ZRNumber(line->GetMenge()).GetRawValue(), q, 0.005);
  EXPECT_NEAR(pos->GetIstStunden(later).GetRawValue(), q, 0.005);
}

TEST_F(Bde, MalformedFilesAnswerZeroAndKeepNothing) {
  const std::string good = "NEWPOSITION\n01###a###1\nNU###x###1### ###N###x###x###1\n";
  struct Case {
    std::string text;
    const char* note;
  };
  const Case cases[] = {
      {"A\nB\nC\n", "line 4: header line missing"},
      {Header() + "01###a###1\n", "line 6: \"NEWPOSITION\" expected"},
      {Header() + good + "NEWPOSITION\n", "line 10: position line missing"},
      {Header() + good + "NEWPOSITION\n02###b\n", "line 10: malformed position line"},
      {Header() + good + "NEWPOSITION\n02###b###1.234,50\n", "line 10: malformed position line"},
      {Header() + good + "NU###x###abc### ###N###x###x###1\n", "line 9: malformed number"},
      {Header() + good + "NEWPOSITION\n02###b###1###m###x\n", "line 10: malformed position line"},
      {Header() + good + std::string(70000, 'x') + "\n", "line 9: line too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    m_known.Add(m_pos);  // the lists are emptied, not freed
    EXPECT_EQ(Import(c.text), 0);
    EXPECT_EQ(m_new.GetSize(), 0);
    EXPECT_EQ(m_known.GetSize(), 0);
    ASSERT_FALSE(m_order->GetBDEMeldungen().empty());
    EXPECT_EQ(m_order->GetBDEMeldungen().back(), c.note);
  }
  EXPECT_EQ(m_order->BDEImport(ZRString(File("none.txt")), &m_new, &m_known, true), 0);
}

}  // namespace

}  // namespace order_bde_test
