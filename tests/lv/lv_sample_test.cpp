// The sample project of the host: saved, reopened and printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "lv/ZRLVSample.h"
#include "platform/ZRDbException.h"

namespace {

class SampleProject : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("korvel-sample-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  std::filesystem::path m_dir;
};

TEST_F(SampleProject, PrintsTheTreeReadBackOverANewConnection) {
  const std::string path = (m_dir / "sample.kvp").string();
  const std::string expected =
      "LV Rohbau\n"
      "  01 Erdarbeiten\n"
      "    Boden der Klasse 3 bis 5\n"
      "    01.0010 Oberboden abtragen | 350 m2\n"
      "    01.0020 Baugrube ausheben | 480 m3\n"
      "      01.0020.1 Aushub laden | 480 m3\n"
      "      01.0020.2 Abfuhr zur Deponie | 288 m3\n"
      "  02 Mauerarbeiten\n"
      "    02.01 Kellergeschoss\n"
      "      02.01.0010 Mauerwerk KS 24 cm | 120 m2\n"
      "        02.01.0010.1 Kalksandstein 24 cm | 126 m2\n"
      "        02.01.0010.2 D\xC3\xBCnnbettm\xC3\xB6rtel | 1.440 kg\n"
      "      02.01.0020 Mauerwerk KS 17,5 cm | 85,5 m2\n"
      "    02.0030 Ringbalken | 42 m\n"
      "    Ausf\xC3\xBChrung nach DIN 1053\n";
  EXPECT_EQ(korvel::WriteSampleProject(ZRString(path)), expected);
  // An existing file is never overwritten.
  EXPECT_THROW(korvel::WriteSampleProject(ZRString(path)), ZRDbException);
}

}  // namespace

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "positions/ZRLVGroup.h"

namespace {

// A chain of nested groups as deep as a file may hold prints without
// recursion; past a depth the indentation stops and the level shows.
TEST(SampleTree, ADeepChainPrintsInOnePassWithItsLevelShown) {
  constexpr int kDepth = 100000;
  auto* lv = new ZRLV;
  lv->IncrRefCounter();
  lv->SetName("deep");
  ZRLVItemTree* tree = lv->GetLVItemTree();
  ZRLVItem* parent = dynamic_cast<ZRLVItem*>(tree->GetRoot());
  for (int i = 1; i <= kDepth; ++i) {
    auto* group = new ZRLVGroup;
    group->SetOrdnungsZahl(ZRString(std::to_string(i)));
    parent->ZRNode::AddChild(group);
    parent = group;
  }
  const std::string text = korvel::FormatLVTree(*lv);
  EXPECT_EQ(static_cast<long>(std::count(text.begin(), text.end(), '\n')), kDepth + 1);
  EXPECT_NE(text.find("\n  1 \n    2 \n"), std::string::npos);
  EXPECT_NE(text.find("[100000] 100000 \n"), std::string::npos);
  EXPECT_LT(text.size(), static_cast<std::size_t>(kDepth) * 100);  // linear, not quadratic
  lv->Delete();
}

}  // namespace
