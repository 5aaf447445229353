/*
 * Checks the settings registry, the version information of the library and the wait cursor, using
 * real files and the host layer's hooks. The registry tests share a fixture that points ZRRegistry
 * at a file in a fresh temporary directory; each test then writes that file directly or through
 * SetValue and reads it back through GetValue. The settings path and the hooks outlive a single
 * test, so whoever sets one has to put it back before its data goes away.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "KorvelVersion.h"
#include "platform/Host.h"
#include "support/ZRFileVersionInfo.h"
#include "support/ZRRegistry.h"
#include "support/ZRWaitCursor.h"

namespace support_registry_test {

namespace {

// The settings path applies to ZRRegistry objects in general, not to one of them, so it must be
// set before a test uses any. SetUp names the file without creating it or its folders, which lets
// a test start with no file at all.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array.
    char pattern[] = "/tmp/korvel-reg-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir_ = pattern;
    file_ = dir_ + "/cfg/korvel/settings.reg";
    ZRRegistry::SetSettingsFile(file_);
  }
  void TearDown() override {
    ZRRegistry::SetSettingsFile("");
    std::string cmd = "rm -rf '" + dir_ + "'";
    (void)std::system(cmd.c_str());
  }
  // A file stream does not create folders, so both levels are made first. They already exist on a
  // second call, which is why the mkdir results are not looked at. Binary mode keeps line ends
  // such as \r\n exactly as given.
  void WriteFile(const std::string& text) {
    std::string cfg = dir_ + "/cfg";
    mkdir(cfg.c_str(), 0700);
    mkdir((cfg + "/korvel").c_str(), 0700);
    std::ofstream(file_, std::ios::binary) << text;
  }
  std::string ReadFile() {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
  std::string file_;
};

}  // namespace

TEST_F(RegistryTest, VendorKeyValuesAreRead) {
  WriteFile(
      "; settings of the application\n"
      "[HKEY_CURRENT_USER\\Software\\VALDERAN Software\\LV-Vergleich]\n"
      "Spalten=OZ;Kurztext;Menge\n"
      "Pfad=C:\\\\Daten\\\\LV\n"
      "Mehrzeilig=a\\nb\\=c\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\VALDERAN Software\\LV-Vergleich]\n"
      "Spalten=machine\n");
  // In the file a doubled backslash stands for one, \n for a line break and \= for an equals sign.
  // The carriage return before the line end is not part of the value, and semicolons inside a
  // value stay.
  ZRRegistry reg(ZRRegistry::kVendorUser, "LV-Vergleich");
  EXPECT_EQ("HKEY_CURRENT_USER\\Software\\VALDERAN Software\\LV-Vergleich", std::string(reg.GetKeyPath()));
  ZRString value = "stale";
  EXPECT_TRUE(reg.GetValue("Spalten", value));
  EXPECT_EQ("OZ;Kurztext;Menge", std::string(value));
  EXPECT_TRUE(reg.GetValue("spalten", value));  // names ignore case
  EXPECT_TRUE(reg.GetValue("Pfad", value));
  EXPECT_EQ("C:\\Daten\\LV", std::string(value));
  EXPECT_TRUE(reg.GetValue("Mehrzeilig", value));
  EXPECT_EQ("a\nb=c", std::string(value));
  // A failed read also empties the output, so the previous value does not linger.
  EXPECT_FALSE(reg.GetValue("Fehlt", value));
  EXPECT_EQ("", std::string(value));

  // The same key and value name exist under both roots, so a lookup that ignored the root would
  // return the wrong text.
  ZRRegistry machine(ZRRegistry::kVendorMachine, "LV-Vergleich");
  EXPECT_TRUE(machine.GetValue("Spalten", value));
  EXPECT_EQ("machine", std::string(value));
  ZRRegistry other(ZRRegistry::kVendorUser, "Anderer");
  EXPECT_FALSE(other.GetValue("Spalten", value));
}

TEST_F(RegistryTest, LongValuesAndRoundTripOfWrittenValues) {
  std::string big(3000, 'x');
  // These characters could break the file format: a backslash starts an escape, a line break ends
  // the entry, a zero byte ends a C string and a bracket opens a key.
  big[1500] = '\\';
  big[10] = '\n';
  big[20] = '\0';
  big[30] = '[';
  ZRRegistry reg(ZRRegistry::kVendorUser, "LV-Vergleich");
  ASSERT_TRUE(reg.SetValue("Gross", ZRString(big)));
  ASSERT_TRUE(reg.SetValue("Klein", "1"));
  ZRString value;
  EXPECT_TRUE(reg.GetValue("Gross", value));
  EXPECT_EQ(big, std::string(value));
  EXPECT_TRUE(reg.GetValue("Klein", value));
  EXPECT_EQ("1", std::string(value));
  struct stat st {};
  ASSERT_EQ(0, stat(file_.c_str(), &st));
  // The mask leaves just the permission bits: the owner may read and write, others nothing.
  EXPECT_EQ(0600u, st.st_mode & 0777);
  // A second object sees the same file.
  ZRRegistry again(ZRRegistry::kVendorUser, "\\LV-Vergleich\\");
  // Backslashes around the key name are ignored, so this object reaches the same key.
  EXPECT_TRUE(again.GetValue("Gross", value));
  EXPECT_EQ(big, std::string(value));
}

TEST_F(RegistryTest, MalformedFilesGiveEmptyValues) {
  const char* files[] = {
      "Spalten=ohne Schluessel\n",
      "[HKEY_CURRENT_USER\\Software\\VALDERAN Software\\LV-Vergleich\nSpalten=x\n",
      "[HKEY_CURRENT_USER\\Software\\VALDERAN Software\\LV-Vergleich]\nSpalten=bad\\q\n",
      "[HKEY_CURRENT_USER\\Software\\VALDERAN Software\\LV-Vergleich]\nSpalten=end\\",
      "[HKEY_CURRENT_USER\\Software\\VALDERAN Software\\LV-Vergleich]junk\nSpalten=x\n",
      "\0\0\0\xff\xfe[[[]]]===\\\\\\",
  };
  for (const char* text : files) {
    WriteFile(text);
    ZRRegistry reg(ZRRegistry::kVendorUser, "LV-Vergleich");
    ZRString value = "stale";
    // Among the faults are a value before any key, a key line without its closing bracket or with
    // text after it, an unknown escape and a backslash with nothing behind it.
    EXPECT_FALSE(reg.GetValue("Spalten", value)) << text;
    EXPECT_EQ("", std::string(value));
  }
  // One broken line does not hide the good ones.
  WriteFile("[HKEY_CURRENT_USER\\Software\\VALDERAN Software\\LV-Vergleich]\nA=bad\\q\nB=good\n");
  ZRRegistry reg(ZRRegistry::kVendorUser, "LV-Vergleich");
  ZRString value;
  EXPECT_TRUE(reg.GetValue("B", value));
  EXPECT_EQ("good", std::string(value));
}

TEST_F(RegistryTest, MissingFileBadRootAndInstanceCounting) {
  ZRString value;
  {
    // An unknown root does not throw. The object stays closed, and its reads and writes return
    // false.
    ZRRegistry bad(9, "x");
    EXPECT_FALSE(bad.IsOpen());
    EXPECT_FALSE(bad.GetValue("A", value));
    EXPECT_FALSE(bad.SetValue("A", "1"));
  }
  const int opens = ZRRegistry::GetVendorOpenCount();
  {
    ZRRegistry a(ZRRegistry::kVendorUser, "A");
    ZRRegistry b(ZRRegistry::kCurrentUser, "Software");
    // The instance count covers living objects of either root and falls back to 0 after the block.
    // The vendor count rises only for vendor roots and does not fall, so it is compared with its
    // value at the start: a adds 1, b nothing, c 1 more.
    EXPECT_EQ(2, ZRRegistry::GetInstanceCount());
    EXPECT_EQ(opens + 1, ZRRegistry::GetVendorOpenCount());
    EXPECT_FALSE(a.GetValue("A", value));  // no file yet
  }
  EXPECT_EQ(0, ZRRegistry::GetInstanceCount());
  ZRRegistry c(ZRRegistry::kVendorUser, "A");
  EXPECT_EQ(opens + 2, ZRRegistry::GetVendorOpenCount());
  // Reading never writes: still no file.
  struct stat st {};
  EXPECT_NE(0, stat(file_.c_str(), &st));
}

TEST(FileVersionInfo, OwnLibraryHasTheBuildVersion) {
  ZRFileVersionInfo info;
  const ZRString library = ZRFileVersionInfo::GetLibraryPath();
  ASSERT_FALSE(library.empty());
  EXPECT_EQ(1, info.Load(library.c_str()));
  EXPECT_EQ(KORVEL_VERSION_STRING, std::string(info.GetFileVersion()));
  EXPECT_EQ(KORVEL_VERSION_STRING, std::string(info.GetProductVersion()));
  EXPECT_EQ("\\StringFileInfo\\040704e4\\", std::string(info.GetTranslationPrefix()));
  // An unknown name and a null name both give an empty text.
  EXPECT_EQ("", std::string(info.GetStringValue("NoSuchValue")));
  EXPECT_EQ("", std::string(info.GetStringValue(nullptr)));

  char pattern[] = "/tmp/korvel-ver-XXXXXX";
  int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  close(fd);
  // The temporary file is empty, so it holds no version data. A failed Load must also clear what
  // the earlier successful one stored in the same object.
  EXPECT_EQ(0, info.Load(pattern));
  EXPECT_EQ("", std::string(info.GetFileVersion()));
  EXPECT_EQ("", std::string(info.GetFileName()));
  EXPECT_EQ(0, info.Load(nullptr));
  EXPECT_EQ(0, info.Load("/no/such/file"));
  unlink(pattern);
}

TEST(WaitCursor, NestedCursorsBalance) {
  std::vector<bool> changes;
  // The hook holds a reference to a local vector, so the previous hook must be back before this
  // test ends. Depths are compared with the value at the start, not with 0.
  auto previous = korvel::host::SetWaitCursorHook([&](bool on) { changes.push_back(on); });
  const int depth = korvel::host::WaitCursorDepth();
  {
    ZRWaitCursor outer;
    int window = 0;
    ZRWaitCursor inner(&window);
    EXPECT_EQ(&window, inner.GetWindow());
    EXPECT_EQ(depth + 2, korvel::host::WaitCursorDepth());
  }
  EXPECT_EQ(depth, korvel::host::WaitCursorDepth());
  korvel::host::SetWaitCursorHook(previous);
  EXPECT_FALSE(changes.empty());
  EXPECT_TRUE(changes.front());
  EXPECT_FALSE(changes.back());
}

namespace {

// A FIFO (or any file that is not regular) in place of the settings file is
// refused with a message at once, never waited on, and never replaced.
TEST_F(RegistryTest, ASettingsFileThatIsNoRegularFileIsRefusedWithoutBlocking) {
  // This call is needed for the folders it creates; the empty file itself is replaced by the FIFO
  // at once.
  WriteFile("");
  ASSERT_EQ(0, unlink(file_.c_str()));
  ASSERT_EQ(0, mkfifo(file_.c_str(), 0600));
  std::vector<std::string> messages;
  // The hook answers in place of a dialog and keeps the text. One message is expected for the
  // refused read and one for the refused write.
  auto previous = korvel::host::SetMessageBoxHook([&messages](const korvel::host::MessageBoxRequest& r) {
    messages.push_back(r.text);
    return korvel::host::IDOK;
  });
  ZRRegistry reg(ZRRegistry::kVendorUser, "LV-Vergleich");
  ZRString value;
  // Opening a FIFO for reading normally waits for a writer. None exists here, so a plain open
  // would hang the test.
  EXPECT_FALSE(reg.GetValue("Spalten", value));
  EXPECT_FALSE(reg.SetValue("Spalten", "x"));
  korvel::host::SetMessageBoxHook(previous);
  ASSERT_EQ(2u, messages.size());
  EXPECT_NE(std::string::npos, messages[0].find("is not a regular file"));
  struct stat st {};
  ASSERT_EQ(0, lstat(file_.c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace

}  // namespace support_registry_test
