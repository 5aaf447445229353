#pragma once
// The persistent object id: ten bytes, empty when all are zero. Bytes 6 to 9
// hold a 32-bit number (little-endian) that is 0 for an id that names no object.

#include <array>
#include <cstdint>

#include "support/ZRString.h"

class ZRPObjId {
 public:
  static constexpr int kSize = 10;

  constexpr ZRPObjId() = default;
  explicit ZRPObjId(const std::uint8_t (&bytes)[kSize]) {
    for (int i = 0; i < kSize; ++i) m_bytes[static_cast<size_t>(i)] = bytes[i];
  }

  // The process-wide empty id (all bytes zero).
  static const ZRPObjId& EmptyId();

  void Clear() { m_bytes.fill(0); }
  bool IsEmpty() const { return *this == EmptyId(); }
  // The number in bytes 6 to 9 is not zero.
  bool IsValid() const { return GetNumber() != 0; }

  std::uint32_t GetNumber() const;
  void SetNumber(std::uint32_t number);

  std::uint8_t GetByte(int index) const { return m_bytes.at(static_cast<size_t>(index)); }
  void SetByte(int index, std::uint8_t value) { m_bytes.at(static_cast<size_t>(index)) = value; }
  const std::uint8_t* GetBytes() const { return m_bytes.data(); }

  bool operator==(const ZRPObjId& other) const { return m_bytes == other.m_bytes; }
  bool operator!=(const ZRPObjId& other) const { return !(*this == other); }
  // Byte-wise unsigned comparison.
  bool operator<(const ZRPObjId& other) const { return m_bytes < other.m_bytes; }

  // 20 upper-case hexadecimal digits, two per byte in byte order, high nibble first.
  ZRString ToHexString() const;
  // The first 8 digits of that text.
  ZRString GetHexPrefix() const;
  // Digits 9 to 12 (4 digits from position 8).
  ZRString GetHexMiddle() const;
  // Reads the 20-digit form (either case); false and the id unchanged for any other text.
  bool FromHexString(std::string_view text);

 private:
  std::array<std::uint8_t, kSize> m_bytes{};
};
