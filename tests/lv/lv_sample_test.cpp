// The sample project of the host: saved, reopened and printed.

#include <gtest/gtest.h>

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
      "    01.0010 Oberboden abtragen\n"
      "    01.0020 Baugrube ausheben\n"
      "  02 Mauerarbeiten\n"
      "    02.01 Kellergeschoss\n"
      "      02.01.0010 Mauerwerk KS 24 cm\n"
      "      02.01.0020 Mauerwerk KS 17,5 cm\n"
      "    02.0030 Ringbalken\n";
  EXPECT_EQ(korvel::WriteSampleProject(ZRString(path)), expected);
  // An existing file is never overwritten.
  EXPECT_THROW(korvel::WriteSampleProject(ZRString(path)), ZRDbException);
}

}  // namespace
