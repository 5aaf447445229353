// Opens arbitrary bytes as a project file: a clear error or a project whose
// business objects load or fail cleanly; never a crash.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/ZRBO.h"
#include "platform/ZRDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[] = "/tmp/korvel_fuzz_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    unlink(path);
    return 0;
  }
  close(fd);
  try {
    auto db = ZRDatabase::Open(path);
    for (auto& [id, number] : db->ListBusinessObjects()) {
      (void)number;
      try {
        db->LoadObject(id);
      } catch (const ZRException&) {
      }
    }
  } catch (const ZRException&) {
  }
  unlink(path);
  for (const char* suffix : {"-wal", "-shm"}) unlink((std::string(path) + suffix).c_str());
  return 0;
}
