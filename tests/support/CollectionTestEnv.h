#pragma once
// Test environment of the collection tests: the error trace file goes to a
// private temporary directory, the range-error resource texts are known
// ("R<number>") and message boxes are recorded instead of shown.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "support/ZRException.h"

class CollectionTestEnv : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/korvel-coll-XXXXXX";
    if (char* dir = ::mkdtemp(pattern)) {
      m_dir = dir;
      ::setenv("ORVEXLOG", dir, 1);
    }
    for (unsigned id : {2005u, 2006u, 2007u, 2008u, 2009u, 2010u, 2015u, 2016u, 2094u}) {
      korvel::host::SetResourceString(id, "R" + std::to_string(id));
    }
    korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return korvel::host::IDOK; });
  }
  void TearDown() override {
    if (!m_dir.empty()) {
      std::string trace = m_dir + "/ORVEXERR.TRC";
      ::unlink(trace.c_str());
      ::rmdir(m_dir.c_str());
    }
  }

 private:
  std::string m_dir;
};

inline ::testing::Environment* const g_collectionEnv =
    ::testing::AddGlobalTestEnvironment(new CollectionTestEnv);

// What a range error carried.
struct RangeFault {
  int lower = 0;
  int upper = 0;
  int index = 0;
  std::string className;
  std::string method;
};

// Runs f, expects a ZRRangeException (and not an iterator exception) and answers its fields.
inline RangeFault CatchRange(const std::function<void()>& f) {
  RangeFault fault;
  try {
    f();
    ADD_FAILURE() << "no ZRRangeException raised";
  } catch (const ZRIteratorException&) {
    ADD_FAILURE() << "iterator exception where a range error was expected";
  } catch (const ZRRangeException& e) {
    fault.lower = e.GetLower();
    fault.upper = e.GetUpper();
    fault.index = e.GetIndex();
    fault.className = e.GetClassText();
    fault.method = e.GetMethodText();
  }
  return fault;
}

// Runs f, expects a ZRIteratorException and answers its reason (-1 without one).
inline int CatchIteratorReason(const std::function<void()>& f, int* index = nullptr, int* upper = nullptr) {
  try {
    f();
  } catch (const ZRIteratorException& e) {
    if (index) *index = e.GetIndex();
    if (upper) *upper = e.GetUpper();
    return e.GetReason();
  }
  return -1;
}
