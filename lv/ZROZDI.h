#pragma once
// ZROZDI: the caller's record with which the LV hands the OZ of every item
// to an outside callback (ZRLV::ProceedOZData).

#include <vector>

#include "support/ZRString.h"

class ZRPersistent;
class ZRStructure;

struct ZROZDI {
  enum : int { RUN_OZ_CALLBACK = 0x01, FILL_UNIQUE = 0x04, COUNT_ITEMS = 0x10 };
  using ProgressCallback = void (*)(int done, int total, int extra);
  using OzCallback = int (*)(ZRStructure* structure, const ZRString& oz, std::vector<long long>* work, int level);

  int progressCounter = 0;
  int itemCount = 0;
  int progressExtra = 0;
  int switches = 0;
  int uniqueAnswer = 0;
  int hasItems = 0;
  std::vector<long long> work;
  // The OZ structure; when null the LV's own is stored into it. Must be a ZRStructure.
  ZRPersistent* structure = nullptr;
  ProgressCallback progress = nullptr;
  OzCallback ozCallback = nullptr;
};
