#include "support/ZRHash.h"

int HashString(const ZRString& key) {
  // Unsigned arithmetic: the product of a masked value and 61 fits 32 bits,
  // and a negative (signed byte) character wraps the same way as in two's
  // complement, so the mask yields the intended value without overflow.
  std::uint32_t h = 0;
  for (auto it = key.rbegin(); it != key.rend(); ++it) {
    const auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*it)));
    h = (h * 61u + c) & 0x3FFFFFFu;
  }
  return static_cast<int>(h);
}

namespace {
int MagnitudeBits(std::int64_t v) {
  const std::uint64_t u = v < 0 ? 0u - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  return static_cast<int>(static_cast<std::uint32_t>(u));
}
}  // namespace

int HashInt(const int& key) { return MagnitudeBits(key); }
int HashInt(const unsigned int& key) { return MagnitudeBits(static_cast<int>(key)); }
int HashInt(const long& key) { return MagnitudeBits(static_cast<int>(static_cast<std::uint32_t>(key))); }
int HashInt(const short& key) { return MagnitudeBits(key); }

int HashByte(const unsigned char& key) { return key; }

int GetHashValue(const unsigned int& key) { return static_cast<int>(key); }
int GetHashValue(const unsigned long& key) {
  const auto v = static_cast<std::uint64_t>(key);
  return static_cast<int>(static_cast<std::uint32_t>(v ^ (v >> 32)));
}
int GetHashValue(const unsigned short& key) { return key; }

int GetHashValueOfAddress(const void* key) {
  const auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
  return static_cast<int>(static_cast<std::uint32_t>(v ^ (v >> 32)));
}
