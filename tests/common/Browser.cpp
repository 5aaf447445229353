/*
 * Starts Chromium as a child process and judges what it produced. The path from FindChromium goes
 * to DumpDom or Screenshot, which build the arguments with ChromiumArgs, run them through
 * RunProgram and turn the resulting ProgramRun into true or a reason. PngHasSeveralColours decodes
 * a written picture as far as it needs to compare pixels. The temporary directory must exist
 * beforehand, because the error files are opened in it and no directory is created here.
 */
#include "common/Browser.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace korvel::test {

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// PNG stores its numbers with the highest byte first: 00 00 05 00 gives 1280.
std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

std::string FindChromium() {
  std::vector<std::string> dirs;
  if (const char* path = std::getenv("PATH")) {
    std::string all = path;
    std::size_t start = 0;
    for (std::size_t colon; (colon = all.find(':', start)) != std::string::npos; start = colon + 1)
      dirs.push_back(all.substr(start, colon - start));
    dirs.push_back(all.substr(start));
  }
  dirs.push_back("/usr/bin");
  for (const std::string& dir : dirs)
    for (const char* name : {"chromium", "chromium-browser"}) {
      // An empty PATH entry stands for the current directory, so "a::b" searches a, then ".", then
      // b.
      const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  return {};
}

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& home, int seconds,
                      const std::string& errFile) {
  ProgramRun run;
  if (argv.empty()) return run;
  int out[2];
  if (::pipe(out) != 0) return run;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // putenv keeps this pointer rather than a copy, so the string must stay alive until execv has
  // run.
  const std::string homeVar = "HOME=" + home;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  // Parent and child both call setpgid, so the group exists whichever of them runs first. A failed
  // execv shows as exit code 127, with started still true.
  if (pid == 0) {
    ::setpgid(0, 0);
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) ::dup2(err, STDERR_FILENO);
    ::putenv(const_cast<char*>(homeVar.c_str()));
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  ::close(out[1]);
  // The read end is made non-blocking next; otherwise an empty pipe would hold the loop in read,
  // and neither the exit nor the deadline would be checked.
  run.started = true;
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buffer[65536];
  int status = 0;
  bool exited = false;
  while (!exited) {
    // Emptied on every round, since a child that fills the pipe would block in write and never
    // exit.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<std::size_t>(n));
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      exited = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      run.timedOut = true;
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      exited = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Output written between the last read and the exit is still in the pipe and is picked up here.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  // The browser's helpers go with it.
  ::kill(-pid, SIGKILL);
  // A timeout or death by signal leaves exitCode at -1, so a test for non-zero catches a crash
  // too.
  if (!run.timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

std::vector<std::string> ChromiumArgs(const std::string& chromium, const std::string& tempDir,
                                      const std::vector<std::string>& extra, const std::string& url) {
  std::vector<std::string> args{chromium,
                                "--headless",
                                "--no-sandbox",
                                "--disable-gpu",
                                "--disable-dev-shm-usage",
                                "--user-data-dir=" + tempDir + "/profile"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(url);
  return args;
}

bool DumpDom(const std::string& chromium, const std::string& tempDir, const std::string& url, std::string& dom,
             std::string& why) {
  const ProgramRun run =
      RunProgram(ChromiumArgs(chromium, tempDir, {"--dump-dom"}, url), tempDir, 60, tempDir + "/dump-dom.err");
  if (!run.started) why = "the browser could not be started";
  else if (run.timedOut) why = "the browser ran out of time";
  else if (run.exitCode != 0) why = "the browser failed: " + ReadWhole(tempDir + "/dump-dom.err");
  else {
    dom = run.output;
    return true;
  }
  return false;
}

bool Screenshot(const std::string& chromium, const std::string& tempDir, const std::string& url,
                const std::string& png, std::string& why) {
  const ProgramRun run =
      RunProgram(ChromiumArgs(chromium, tempDir, {"--screenshot=" + png, "--window-size=1280,1024"}, url), tempDir,
                 60, tempDir + "/screenshot.err");
  if (!run.started) why = "the browser could not be started";
  else if (run.timedOut) why = "the browser ran out of time";
  else if (run.exitCode != 0) why = "the browser failed: " + ReadWhole(tempDir + "/screenshot.err");
  else if (!std::filesystem::exists(png)) why = "the browser wrote no screenshot";
  else return true;
  return false;
}

bool PngHasSeveralColours(const std::string& png, std::string& why) {
  const std::string data = ReadWhole(png);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (data.size() < 8 || std::memcmp(bytes, kSignature, 8) != 0) {
    why = "no PNG signature";
    return false;
  }
  std::uint32_t width = 0, height = 0;
  int channels = 0;
  std::string compressed;
  // A chunk is 4 bytes of length, 4 of type, the body and 4 of checksum, hence the 12 around the
  // body: an IHDR of 13 bytes at offset 8 puts the next chunk at 33.
  for (std::size_t at = 8; at + 12 <= data.size();) {
    const std::uint32_t length = BigEndian32(bytes + at);
    const std::string type(data, at + 4, 4);
    if (at + 12 + length > data.size()) break;
    const unsigned char* body = bytes + at + 8;
    if (type == "IHDR" && length >= 13) {
      width = BigEndian32(body);
      height = BigEndian32(body + 4);
      const int depth = body[8], colour = body[9];
      // Only 8-bit samples without interlacing pass, because the code below takes one byte per
      // sample and the rows in plain order.
      if (depth != 8 || body[12] != 0) {
        why = "a PNG layout this check does not read";
        return false;
      }
      // Samples per pixel; a palette picture (type 3) gets 0 and ends as "no image data".
      channels = colour == 2 ? 3 : colour == 6 ? 4 : colour == 0 ? 1 : colour == 4 ? 2 : 0;
    } else if (type == "IDAT") {
      // The IDAT bodies are pieces of one zlib stream, so they are joined before inflating.
      compressed.append(reinterpret_cast<const char*>(body), length);
    }
    at += 12 + length;
  }
  if (width == 0 || height == 0 || channels == 0 || compressed.empty()) {
    why = "no image data";
    return false;
  }
  const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  // Each row has a filter byte in front: 1280 x 1024 in RGB needs (3840 + 1) * 1024 = 3933184
  // bytes, and any other inflated size is refused.
  std::string raw((stride + 1) * height, '\0');
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (::uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                   static_cast<uLong>(compressed.size())) != Z_OK ||
      rawSize != raw.size()) {
    why = "the image data does not inflate";
    return false;
  }
  // Undo the row filters (the colours are compared after them).
  std::string prev(stride, '\0');
  std::string first;
  for (std::uint32_t y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<unsigned char*>(raw.data()) + y * (stride + 1);
    const int filter = row[0];
    unsigned char* px = row + 1;
    const auto* up = reinterpret_cast<const unsigned char*>(prev.data());
    for (std::size_t i = 0; i < stride; ++i) {
      // a is the same sample one pixel to the left, already restored because the row is rewritten
      // in place; b is above, c above left. Outside the picture they count as 0.
      const int a = i >= static_cast<std::size_t>(channels) ? px[i - channels] : 0;
      const int b = up[i];
      const int c = i >= static_cast<std::size_t>(channels) ? up[i - channels] : 0;
      int v = px[i];
      switch (filter) {
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) / 2; break;
        case 4: {
          // Adds the neighbour nearest to a + b - c, ties going to a, then b: a=10, b=20, c=15
          // gives p=15 and distances 5, 5 and 0, so c is added.
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: break;
      }
      // The sum wraps at 256: 250 + 10 is stored as 4.
      px[i] = static_cast<unsigned char>(v);
    }
    prev.assign(reinterpret_cast<const char*>(px), stride);
    if (y == 0) first.assign(reinterpret_cast<const char*>(px), static_cast<std::size_t>(channels));
    // Each pixel is compared, alpha included, with the top left one; the first difference settles
    // the answer and the rows below stay undecoded.
    for (std::size_t i = 0; i < stride; i += static_cast<std::size_t>(channels))
      if (std::memcmp(px + i, first.data(), static_cast<std::size_t>(channels)) != 0) return true;
  }
  why = "every pixel has the same colour";
  return false;
}

}  // namespace korvel::test
