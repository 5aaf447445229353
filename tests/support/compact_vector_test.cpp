#include "support/ZRCompactVector.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace support_compact_vector_test {

namespace {

// A value that counts the live ones (every element made is destroyed once)
// and whose copy throws on request (its move may throw too, as far as the
// type says, so a growth copies).
struct Counted {
  static inline int live = 0;
  static inline int copiesLeft = -1;  // a copy throws when this reaches 0
  std::string text;
  Counted() { ++live; }
  explicit Counted(std::string t) : text(std::move(t)) { ++live; }
  Counted(const Counted& other) : text(other.text) {
    if (copiesLeft == 0) throw std::runtime_error("copy");
    if (copiesLeft > 0) --copiesLeft;
    ++live;
  }
  Counted& operator=(const Counted& other) = default;
  ~Counted() { --live; }
};

std::vector<std::string> Texts(const ZRCompactVector<Counted>& v) {
  std::vector<std::string> out;
  for (const Counted& c : v) out.push_back(c.text);
  return out;
}

}  // namespace

// Random insertions (anywhere, also of an element of the vector itself),
// erasures, clears, copies and moves answer as std::vector does, and every
// element made is destroyed once.
TEST(CompactVector, AgreesWithStdVectorUnderRandomChanges) {
  Counted::live = 0;
  {
    std::mt19937 rng(11);
    ZRCompactVector<Counted> v;
    std::vector<std::string> model;
    EXPECT_EQ(sizeof v, sizeof(void*));
    EXPECT_EQ(v.begin(), v.end());
    for (int step = 0; step < 4000; ++step) {
      const int op = static_cast<int>(rng() % 10);
      if (op < 6 || model.empty()) {
        const std::size_t at = rng() % (model.size() + 1);
        if (!model.empty() && op == 5) {
          // The new element is a copy of one of the vector's own.
          const std::size_t from = rng() % model.size();
          v.emplace(v.begin() + at, v[from]);
          model.insert(model.begin() + static_cast<long>(at), model[from]);
        } else {
          const std::string text = std::to_string(step);
          v.emplace(v.begin() + at, text);
          model.insert(model.begin() + static_cast<long>(at), text);
        }
      } else if (op < 9) {
        const std::size_t at = rng() % model.size();
        v.erase(v.begin() + at);
        model.erase(model.begin() + static_cast<long>(at));
      } else if (rng() % 4 == 0) {
        v.clear();
        model.clear();
        EXPECT_TRUE(v.empty());
      } else {
        ZRCompactVector<Counted> copy(v);
        ZRCompactVector<Counted> assigned;
        assigned.emplace_back("old");
        assigned = copy;
        EXPECT_EQ(Texts(assigned), model);
        if (!model.empty()) {
          EXPECT_NE(&copy[0], &v[0]);
        }
        ZRCompactVector<Counted> moved(std::move(copy));
        v = std::move(moved);
      }
      ASSERT_EQ(Texts(v), model) << "step " << step;
      ASSERT_GE(v.capacity(), v.size());
    }
  }
  EXPECT_EQ(Counted::live, 0);
}

// A copy that throws while the vector grows leaves it as it was, and nothing
// made is left behind.
TEST(CompactVector, AGrowthThatFailsLeavesTheVectorAsItWas) {
  Counted::live = 0;
  {
    ZRCompactVector<Counted> v;
    for (const char* t : {"a", "b", "c", "d"}) v.emplace_back(t);
    ASSERT_EQ(v.size(), v.capacity());
    const int liveBefore = Counted::live;
    for (int okCopies : {0, 1, 3}) {
      Counted::copiesLeft = okCopies;
      EXPECT_THROW(v.emplace(v.begin() + 2, "x"), std::runtime_error);
      Counted::copiesLeft = -1;
      EXPECT_EQ(Texts(v), (std::vector<std::string>{"a", "b", "c", "d"}));
      EXPECT_EQ(Counted::live, liveBefore);
    }
    Counted::copiesLeft = 1;
    EXPECT_THROW(ZRCompactVector<Counted>{v}, std::runtime_error);
    Counted::copiesLeft = -1;
    EXPECT_EQ(Counted::live, liveBefore);
  }
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace support_compact_vector_test
