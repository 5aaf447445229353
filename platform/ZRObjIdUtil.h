#pragma once
// Helpers around the persistent object id: the ten raw bytes, validity, a hash
// for the identity maps. The id type itself belongs to support/; the platform
// layer sees it only through these helpers.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "support/ZRPObjId.h"

static_assert(sizeof(ZRPObjId) == 10, "ZRPObjId is expected to be its ten bytes");
static_assert(std::is_trivially_copyable_v<ZRPObjId>, "ZRPObjId is copied bytewise");

namespace korvel::pid {

using Bytes = std::array<std::uint8_t, 10>;

inline Bytes ToBytes(const ZRPObjId& id) {
  Bytes b;
  std::memcpy(b.data(), &id, 10);
  return b;
}
inline ZRPObjId FromBytes(const void* bytes) {
  ZRPObjId id;
  std::memcpy(static_cast<void*>(&id), bytes, 10);
  return id;
}
inline ZRPObjId Null() {
  std::uint8_t zero[10] = {};
  return FromBytes(zero);
}
// Valid: the 32-bit number in bytes 6 to 9 is not zero.
inline bool IsValid(const ZRPObjId& id) {
  Bytes b = ToBytes(id);
  return (b[6] | b[7] | b[8] | b[9]) != 0;
}
inline bool IsNull(const ZRPObjId& id) {
  Bytes b = ToBytes(id);
  for (auto c : b)
    if (c) return false;
  return true;
}
inline bool Equal(const ZRPObjId& a, const ZRPObjId& b) { return std::memcmp(&a, &b, 10) == 0; }
// Session number in bytes 0 to 5, counter in bytes 6 to 9, both big-endian, so
// ids of one session sort in the order they were handed out. The database
// puts its project's number into the upper 16 bits of the session number
// (bytes 0 and 1), so that an id names the project it was made in.
inline ZRPObjId Make(std::uint64_t session, std::uint32_t counter) {
  std::uint8_t b[10];
  for (int i = 5; i >= 0; --i) { b[i] = static_cast<std::uint8_t>(session & 0xFF); session >>= 8; }
  for (int i = 9; i >= 6; --i) { b[i] = static_cast<std::uint8_t>(counter & 0xFF); counter >>= 8; }
  return FromBytes(b);
}
// The number of the project an id was made in (bytes 0 and 1); 0 for ids of
// a project without number.
inline unsigned ProjectNo(const ZRPObjId& id) {
  Bytes b = ToBytes(id);
  return (static_cast<unsigned>(b[0]) << 8) | b[1];
}
inline std::string Hex(const ZRPObjId& id) {
  static const char* digits = "0123456789ABCDEF";
  Bytes b = ToBytes(id);
  std::string s;
  for (auto c : b) { s.push_back(digits[c >> 4]); s.push_back(digits[c & 15]); }
  return s;
}

// The id of a text of Hex; false (and `id` unchanged) for any other text.
inline bool FromHex(const std::string& text, ZRPObjId& id) {
  if (text.size() != 20) return false;
  std::uint8_t b[10];
  for (int i = 0; i < 20; ++i) {
    const char c = text[i];
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) return false;
    if (i % 2 == 0) b[i / 2] = static_cast<std::uint8_t>(v << 4);
    else b[i / 2] = static_cast<std::uint8_t>(b[i / 2] | v);
  }
  id = FromBytes(b);
  return true;
}

// A map key made of the ten bytes: compared as two integers.
struct Key {
  std::uint64_t high;
  std::uint16_t low;
  bool operator==(const Key& o) const { return high == o.high && low == o.low; }
};
inline Key ToKey(const ZRPObjId& id) {
  Key k;
  std::memcpy(&k.high, &id, 8);
  std::memcpy(&k.low, reinterpret_cast<const char*>(&id) + 8, 2);
  return k;
}

struct Hash {
  std::size_t operator()(const Key& k) const noexcept {
    // splitmix64 over both parts
    std::uint64_t h = k.high + 0x9E3779B97F4A7C15ULL * (static_cast<std::uint64_t>(k.low) + 1);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
  std::size_t operator()(const Bytes& b) const noexcept {
    Key k;
    std::memcpy(&k.high, b.data(), 8);
    std::memcpy(&k.low, b.data() + 8, 2);
    return (*this)(k);
  }
};

}  // namespace korvel::pid
