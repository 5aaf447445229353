/*
 * Tests the exception classes' texts, then the trace file and the directory it is written to. The
 * text tests build exceptions by hand and compare their strings, replacing the message box hook or
 * the resource strings where needed. The trace tests run in a fixture that points the environment
 * at a new temporary directory and collects message boxes in messages_. They raise through the
 * Throw and Raise functions and then look at the caught exception, the file on disk and the
 * collected boxes. Hook, resource strings and environment outlive a single test, so whoever
 * changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Host.h"
#include "support/ZRException.h"
#include "support/ZRTrace.h"

namespace support_exception_test {

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file, so callers
// needing to know whether it exists use stat instead.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits at '\n' and drops it. A final line break adds no empty entry, so "a\nb\n" gives two
// lines, and empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// The size check comes first because the sizes are unsigned: with a tail longer than the text the
// subtraction would wrap to a huge offset and compare would throw.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Points the trace directory (and the private fallback) at fresh temporary
// directories and restores the environment afterwards.
class TraceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old values have to be saved before the setenv calls below, or TearDown would restore the
    // test's own paths.
    Save("ORVEXLOG");
    Save("TMPDIR");
    Save("XDG_RUNTIME_DIR");
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/korvel-exc-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
    logDir_ = root_ + "/log";
    ASSERT_EQ(0, mkdir(logDir_.c_str(), 0700));
    setenv("ORVEXLOG", logDir_.c_str(), 1);
    setenv("TMPDIR", root_.c_str(), 1);
    // With this variable unset the private fallback lands below TMPDIR, which is where
    // PrivateDir() expects it.
    unsetenv("XDG_RUNTIME_DIR");
    // The hook captures this fixture, so it must not stay installed once the fixture is gone;
    // TearDown puts the previous one back.
    previousHook_ = korvel::host::SetMessageBoxHook([this](const korvel::host::MessageBoxRequest& r) {
      messages_.push_back(r);
      return korvel::host::IDOK;
    });
  }
  void TearDown() override {
    korvel::host::SetMessageBoxHook(previousHook_);
    // The flag keeps a variable that was unset apart from one that was set to an empty string; the
    // first is removed again, not set to "".
    for (auto& [name, value] : saved_) {
      if (value.first) setenv(name.c_str(), value.second.c_str(), 1); else unsetenv(name.c_str());
    }
    // The log directory and the private directory both lie below root_, so one recursive delete
    // covers everything the tests create.
    std::string cmd = "rm -rf '" + root_ + "'";
    (void)std::system(cmd.c_str());
  }
  // Copies the value into a string because a later setenv may invalidate the pointer that getenv
  // returned.
  void Save(const char* name) {
    const char* v = std::getenv(name);
    saved_.emplace_back(name, std::make_pair(v != nullptr, std::string(v ? v : "")));
  }
  std::string TraceFile() const { return logDir_ + "/ORVEXERR.TRC"; }
  // Spells out the expected fallback path independently of the tested code: for user id 1000 it is
  // root_ followed by "/korvel-1000".
  std::string PrivateDir() const { return root_ + "/korvel-" + std::to_string(geteuid()); }

  std::string root_;
  std::string logDir_;
  std::vector<korvel::host::MessageBoxRequest> messages_;
  korvel::host::MessageBoxHook previousHook_;
  // Variable name, then whether it was set, then its old value.
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

}  // namespace

// ---- texts ------------------------------------------------------------------

TEST(ExceptionTexts, ErrorStringsOfEveryClass) {
  ZRArithOverflowException overflow;
  overflow.SetDetails("*", "1e308", "10");
  ZRArithUnderflowException underflow;
  underflow.SetDetails("/", "1e-308", "1e10");
  ZRArithDomainException domain;
  domain.SetDetails("\\", "-4", "2");
  const ZRException plain;
  const ZRMathException math;
  const ZRArithmeticException arith;
  const ZRArithDivideException divide;
  const ZRMemAllocException mem(4096);
  const ZRRangeException range(0, 4, 7);
  // Arguments are lower bound, upper bound and index. The bounds are reversed here on purpose of
  // the check: the text prints -1..-2 as given, neither sorted nor rejected.
  const ZRRangeException negative(-1, -2, -3);
  // The table holds references to the base class, so the exceptions above must be named objects
  // that outlive it, and each text is read the way a handler for ZRException would read it.
  const struct {
    const ZRException& e;
    const char* text;
  } cases[] = {
      {plain, "Generic Exception"},
      {math, "Generic Exception"},
      {arith, ""},
      {divide, "Division by 0"},
      {overflow, "overflow: 1e308 * 10"},
      {underflow, "underflow: 1e-308 / 1e10"},
      {domain, "ilegal value: -4 \\ 2"},
      {mem, "Mem Alloc Error Size: 4096"},
      {range, "RangeError index violation between: 0..4 at: 7"},
      {negative, "RangeError index violation between: -1..-2 at: -3"},
  };
  for (const auto& c : cases) {
    // Wrapping the result in a string compares characters; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(c.text, std::string(c.e.ErrorString()));
    EXPECT_STREQ(c.text, c.e.what());
  }
}

TEST(ExceptionTexts, IteratorReasons) {
  // The position in the table is the reason code. Codes 0 and 9 lie on either side of the known
  // range 1 to 8 and both give the unknown text, without the position.
  const char* texts[] = {
      "Unbekannter Fehler",
      "Current Element ungültig Current at: 3 between: 0..9",
      "Current Element gelöscht Current at: 3 between: 0..9",
      "Collection-Ordnung wurde geändertCurrent at: 3 between: 0..9",
      "Collection Ordnung wurde zerstörtCurrent at: 3 between: 0..9",
      "Collection wurde in der Größe verändertCurrent at: 3 between: 0..9",
      "Collection wurde gelöscht Current at: 3 between: 0..9",
      "Collection wurde überschrieben Current at: 3 between: 0..9",
      "Collection wurde zerstört Current at: 3 between: 0..9",
      "Unbekannter Fehler",
  };
  for (int reason = 0; reason <= 9; ++reason) {
    ZRIteratorException e(0, 9, 3);
    e.SetReason(reason);
    EXPECT_EQ(texts[reason], std::string(e.ErrorString())) << reason;
  }
  ZRIteratorException e(0, 9, 3);
  e.SetCleared();
  EXPECT_EQ(6, e.GetReason());
  e.SetDestroyed();
  EXPECT_EQ(8, e.GetReason());
}

TEST(ExceptionTexts, NodeReasonsUseResourceStrings) {
  // Node reason 1 reads string 2251 and reason 2 reads 2252; reason 3 gives the unknown text.
  korvel::host::SetResourceString(2251, "Knoten hat keinen Baum");
  korvel::host::SetResourceString(2252, "Knoten ist bereits eingehängt");
  EXPECT_EQ("Knoten hat keinen Baum", std::string(ZRNodeException(1).ErrorString()));
  EXPECT_EQ("Knoten ist bereits eingehängt", std::string(ZRNodeException(2).ErrorString()));
  EXPECT_EQ("Unbekannter Fehler", std::string(ZRNodeException(3).ErrorString()));
  korvel::host::ClearResourceStrings();
}

// For times, reason 0 is a real one (the hour), unlike iterator reason 0. Code 13 shows the
// fallback text.
TEST(ExceptionTexts, DateAndTimeSetterReasons) {
  EXPECT_EQ("DateError: not a correct month", std::string(ZRSetDateException(2).ErrorString()));
  EXPECT_EQ("TimeError: not a correct hour", std::string(ZRSetTimeException(0).ErrorString()));
  EXPECT_EQ("DateTimeError: unknown error", std::string(ZRSetDateTimeException(13).ErrorString()));
}

TEST(ExceptionTexts, CaptionAndErrorBox) {
  ZRRangeException e(0, 4, 7);
  e.SetClassAndMethod("ZRArray", "GetAt");
  EXPECT_EQ("Exception ausgeloest, Klasse: ZRArray, Methode: GetAt", std::string(e.GetCaption()));
  std::vector<korvel::host::MessageBoxRequest> seen;
  auto previous = korvel::host::SetMessageBoxHook([&](const korvel::host::MessageBoxRequest& r) {
    seen.push_back(r);
    return korvel::host::IDOK;
  });
  e.ShowErrorBox();
  // Restored before the assertions: a failing ASSERT leaves the test at once, and the hook would
  // then keep a reference to the destroyed vector.
  korvel::host::SetMessageBoxHook(previous);
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("RangeError index violation between: 0..4 at: 7", seen[0].text);
  EXPECT_EQ(std::string(e.GetCaption()), seen[0].caption);
  EXPECT_EQ(unsigned(korvel::host::MB_TASKMODAL | korvel::host::MB_ICONERROR), seen[0].style);
}

TEST(ExceptionTexts, CopiesKeepTheirData) {
  ZRArithOverflowException a;
  a.SetClassAndMethod("ZRNumber", "operator*");
  a.SetDetails("*", "1", "2");
  ZRArithOverflowException b = a;
  // Changing the original after the copy shows that b keeps its own details and does not share
  // them.
  a.SetDetails("+", "3", "4");
  EXPECT_EQ("overflow: 1 * 2", std::string(b.ErrorString()));
  EXPECT_EQ("ZRNumber", std::string(b.GetClassText()));
}

// ---- the trace file ---------------------------------------------------------

TEST_F(TraceFileTest, FirstTraceCreatesHeaderThenLinesAreAppended) {
  try {
    ThrowRangeException(0, 4, 7, "ZRSColl", "GetAt");
    FAIL();
  } catch (const ZRRangeException& e) {
    EXPECT_EQ("ZRSColl", std::string(e.GetClassText()));
    EXPECT_EQ(7, e.GetIndex());
  }
  auto lines = Lines(ReadAll(TraceFile()));
  // Two header lines plus one line for the exception just thrown.
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("ORVEX-Fehlermeldungsdatei ", lines[0]);
  EXPECT_EQ("Bitte Anwendungsbetreuung kontaktieren, falls Fehlermeldungen vorliegen ", lines[1]);
  EXPECT_TRUE(EndsWith(lines[2], " Exception ausgeloest, Klasse: ZRSColl, Methode: GetAt   "
                                 "RangeError index violation between: 0..4 at: 7"))
      << lines[2];
  EXPECT_GT(lines[2].find(" Exception ausgeloest"), 0u);  // the time comes first

  struct stat st {};
  ASSERT_EQ(0, stat(TraceFile().c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);

  // Two more traces bring the file from 3 to 5 lines, so the header is written only on creation.
  // The iterator variant takes the reason first: 6, then bounds 0 and 9 and index 3.
  EXPECT_THROW(ThrowMemAllocException(12, "ZRArray", "Kopierkonstruktor"), ZRMemAllocException);
  EXPECT_THROW(ThrowIteratorException(6, 0, 9, 3, "ZRArrayIterator", "Current"), ZRIteratorException);
  lines = Lines(ReadAll(TraceFile()));
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ("ORVEX-Fehlermeldungsdatei ", lines[0]);
  EXPECT_TRUE(EndsWith(lines[3], "Klasse: ZRArray, Methode: Kopierkonstruktor   Mem Alloc Error Size: 12"));
  EXPECT_TRUE(EndsWith(lines[4], "Collection wurde gelöscht Current at: 3 between: 0..9"));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(TraceFileTest, RaiseRangeErrorTakesTheMethodFromTheResource) {
  korvel::host::SetResourceString(2006, "GetAt: Index ungültig");
  try {
    RaiseRangeError(0, 2, 5, "ZRArray", 2006);
    FAIL();
  } catch (const ZRRangeException& e) {
    EXPECT_EQ("GetAt: Index ungültig", std::string(e.GetMethodText()));
  }
  korvel::host::ClearResourceStrings();
  // The whole resource string stands in for the method name, including its own colon. The line was
  // written at the throw, so clearing the strings beforehand does not matter.
  EXPECT_TRUE(EndsWith(Lines(ReadAll(TraceFile())).back(), "Methode: GetAt: Index ungültig   "
                                                          "RangeError index violation between: 0..2 at: 5"));
}

TEST_F(TraceFileTest, StringRaisersWriteNoTraceLine) {
  EXPECT_THROW(RaiseStringRangeError(0, 3, 9), ZRRangeException);
  EXPECT_THROW(RaiseMemAllocError(64), ZRMemAllocException);
  try {
    RaiseMemAllocError(99);
  } catch (const ZRMemAllocException& e) {
    EXPECT_EQ(99, e.GetSize());
    EXPECT_EQ("Exception ausgeloest, Klasse: , Methode: ", std::string(e.GetCaption()));
  }
  // The log directory is usable here, so the missing file means that these raisers did not trace.
  struct stat st {};
  EXPECT_NE(0, stat(TraceFile().c_str(), &st));
}

TEST_F(TraceFileTest, UnwritableTraceFileShowsProblemAndStillRaises) {
  // A directory where the file should be: it cannot be opened for writing.
  ASSERT_EQ(0, mkdir(TraceFile().c_str(), 0700));
  // Opening a directory for writing fails even for root, so the outcome does not depend on who
  // runs the test. The caller still gets the range exception, not one about the file.
  EXPECT_THROW(ThrowRangeException(0, 1, 2, "ZRSColl", "RemoveAt"), ZRRangeException);
  ASSERT_EQ(1u, messages_.size());
  const std::string expected = "Problem writing to <" + logDir_ + "/ORVEXERR.TRC>\n";
  // Position 0 means the text starts with this. What stands between this start and the "Basic
  // cause" tail is left unchecked.
  EXPECT_EQ(0u, messages_[0].text.find(expected)) << messages_[0].text;
  EXPECT_TRUE(EndsWith(messages_[0].text, "\nBasic cause:\nRangeError index violation between: 0..1 at: 2"));
  EXPECT_EQ("Exception ausgeloest, Klasse: ZRSColl, Methode: RemoveAt", messages_[0].caption);
  EXPECT_EQ(unsigned(korvel::host::MB_TASKMODAL | korvel::host::MB_ICONERROR), messages_[0].style);
}

TEST_F(TraceFileTest, SymbolicLinkIsNeverFollowed) {
  const std::string victim = root_ + "/victim.txt";
  { std::ofstream(victim) << "keep"; }
  ASSERT_EQ(0, symlink(victim.c_str(), TraceFile().c_str()));
  EXPECT_THROW(ThrowRangeException(0, 1, 2, "ZRSColl", "RemoveAt"), ZRRangeException);
  // Unchanged content shows that the link's target was neither truncated nor appended to.
  EXPECT_EQ("keep", ReadAll(victim));
  ASSERT_EQ(1u, messages_.size());
  EXPECT_EQ(0u, messages_[0].text.find("Problem writing to <"));
}

// ---- the trace directory ----------------------------------------------------

TEST_F(TraceFileTest, OrvexlogWithOrWithoutTrailingSlash) {
  setenv("ORVEXLOG", (logDir_ + "/").c_str(), 1);
  EXPECT_EQ(logDir_ + "/", std::string(korvel::FindTraceDirectory(1).path));
  setenv("ORVEXLOG", logDir_.c_str(), 1);
  char buffer[300];
  // Returns the length without the terminating zero, counting the added slash; a buffer that
  // cannot hold the path gives 0.
  int n = GetTraceDirectory(sizeof buffer, buffer, 1);
  EXPECT_EQ(logDir_ + "/", std::string(buffer));
  EXPECT_EQ(static_cast<int>(logDir_.size()) + 1, n);
  EXPECT_EQ(0, GetTraceDirectory(5, buffer, 1));  // too small
}

TEST_F(TraceFileTest, UnusableOrvexlogFallsBackToThePrivateDirectory) {
  const std::string privateDir = PrivateDir() + "/";
  const std::string tooLong = "/" + std::string(300, 'x');
  for (const std::string& value : {root_ + "/missing", tooLong, root_ + "/file"}) {
    // The third value names a regular file, which exists only from this round on. Falling back is
    // not an error, so dir.error stays 0 for all three values.
    if (value == root_ + "/file") std::ofstream(value) << "x";
    setenv("ORVEXLOG", value.c_str(), 1);
    korvel::TraceDirectory dir = korvel::FindTraceDirectory(1);
    EXPECT_EQ(privateDir, std::string(dir.path)) << value;
    EXPECT_EQ(0, dir.error);
  }
  struct stat st {};
  // lstat would report a symbolic link as a link, so this proves a real directory. The test never
  // creates it; the lookup did, with mode 0700.
  ASSERT_EQ(0, lstat(PrivateDir().c_str(), &st));
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(0700u, st.st_mode & 0777);
  // Mode 0 never looks at ORVEXLOG.
  setenv("ORVEXLOG", logDir_.c_str(), 1);
  EXPECT_EQ(privateDir, std::string(korvel::FindTraceDirectory(0).path));
}

TEST_F(TraceFileTest, OrvexlogOfAnotherUserIsIgnored) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to hand a directory to another user";
  ASSERT_EQ(0, chown(logDir_.c_str(), 12345, 12345));
  EXPECT_EQ(PrivateDir() + "/", std::string(korvel::FindTraceDirectory(1).path));
}

TEST_F(TraceFileTest, UnsafePrivateDirectoryIsRefused) {
  unsetenv("ORVEXLOG");
  // Writable by others: someone could swap the trace file.
  ASSERT_EQ(0, mkdir(PrivateDir().c_str(), 0700));
  // A separate chmod is needed because mkdir's mode is cut by the umask: 0777 under umask 022
  // would give 0755.
  ASSERT_EQ(0, chmod(PrivateDir().c_str(), 0777));
  korvel::TraceDirectory dir = korvel::FindTraceDirectory(1);
  EXPECT_NE(0, dir.error);
  EXPECT_THROW(ThrowRangeException(0, 1, 2, "ZRSColl", "RemoveAt"), ZRRangeException);
  ASSERT_EQ(1u, messages_.size());
  EXPECT_EQ(0u, messages_[0].text.find("Problem writing to <" + PrivateDir() + "/ORVEXERR.TRC>\n"));
  struct stat st {};
  EXPECT_NE(0, stat((PrivateDir() + "/ORVEXERR.TRC").c_str(), &st));

  // A symbolic link in place of the directory is refused as well.
  ASSERT_EQ(0, rmdir(PrivateDir().c_str()));
  // The link leads to the log directory, which is private and owned by the user, so the refusal is
  // due to the link itself.
  ASSERT_EQ(0, symlink(logDir_.c_str(), PrivateDir().c_str()));
  EXPECT_NE(0, korvel::FindTraceDirectory(1).error);
}

TEST_F(TraceFileTest, XdgRuntimeDirIsUsedWhenPrivate) {
  unsetenv("ORVEXLOG");
  setenv("XDG_RUNTIME_DIR", logDir_.c_str(), 1);
  EXPECT_EQ(logDir_ + "/", std::string(korvel::FindTraceDirectory(1).path));
  // The same directory, now open to others, is passed over and the lookup moves on to the one
  // below TMPDIR.
  ASSERT_EQ(0, chmod(logDir_.c_str(), 0777));
  EXPECT_EQ(PrivateDir() + "/", std::string(korvel::FindTraceDirectory(1).path));
}

// An existing trace file takes lines only when it is the user's own and no
// one else may write to it.
TEST_F(TraceFileTest, ATraceFileOthersMayWriteIsNotAppendedTo) {
  { std::ofstream(TraceFile()) << "planted\n"; }
  ASSERT_EQ(0, chmod(TraceFile().c_str(), 0666));
  EXPECT_THROW(ThrowRangeException(0, 1, 2, "ZRSColl", "RemoveAt"), ZRRangeException);
  // The refused line must leave the existing content exactly as it was, while the exception is
  // still thrown and one box reports the problem.
  EXPECT_EQ("planted\n", ReadAll(TraceFile()));
  ASSERT_EQ(1u, messages_.size());
  EXPECT_EQ(0u, messages_[0].text.find("Problem writing to <"));
  // Made private again, it takes the line.
  ASSERT_EQ(0, chmod(TraceFile().c_str(), 0600));
  EXPECT_THROW(ThrowRangeException(0, 1, 2, "ZRSColl", "RemoveAt"), ZRRangeException);
  EXPECT_NE(std::string::npos, ReadAll(TraceFile()).find("ZRSColl"));
}

}  // namespace support_exception_test
