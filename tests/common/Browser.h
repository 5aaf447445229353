#pragma once
// A headless browser for the tests of pages the host writes: Debian's
// chromium, started from an argument vector (no shell) in a process group of
// its own, HOME and the profile in the test's temporary directory, killed
// with its whole group when it outlives its time limit.

#include <string>
#include <vector>

namespace korvel::test {

// The chromium executable on the PATH (or in /usr/bin), empty when none.
std::string FindChromium();

struct ProgramRun {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;
  std::string output;  // standard output (standard error goes to errFile)
};

// Runs argv[0] with the arguments, HOME set to `home`, standard output kept,
// standard error into `errFile`; after `seconds` the process group is killed.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& home, int seconds,
                      const std::string& errFile);

// The browser's arguments for a run under `tempDir` (profile and HOME there):
// headless, no sandbox (tests run as root too), no GPU, no /dev/shm, then
// the `extra` arguments and the URL.
std::vector<std::string> ChromiumArgs(const std::string& chromium, const std::string& tempDir,
                                      const std::vector<std::string>& extra, const std::string& url);

// The DOM of the page after loading; false with the reason when the browser
// failed or ran out of time.
bool DumpDom(const std::string& chromium, const std::string& tempDir, const std::string& url, std::string& dom,
             std::string& why);
// A screenshot of the page at 1280 x 1024 into `png`; false with the reason.
bool Screenshot(const std::string& chromium, const std::string& tempDir, const std::string& url,
                const std::string& png, std::string& why);

// Whether the PNG file's pixels (its image data inflated with zlib) hold more
// than one colour; false with the reason also for a file that is no PNG.
bool PngHasSeveralColours(const std::string& png, std::string& why);

}  // namespace korvel::test
