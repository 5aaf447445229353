/*
 * Converts ids between bytes, a number and hexadecimal text. GetHexPrefix and GetHexMiddle cut
 * their digits out of ToHexString, so a change to its digit order changes them too.
 */
#include "support/ZRPObjId.h"

namespace {
// Made at load, like the other static defaults of the value types.
const ZRPObjId kEmptyObjId;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

const ZRPObjId& ZRPObjId::EmptyId() { return kEmptyObjId; }

std::uint32_t ZRPObjId::GetNumber() const {
  // Each byte is widened before its shift, because a byte promoted to int could reach the sign bit
  // at 24.
  return static_cast<std::uint32_t>(m_bytes[6]) | (static_cast<std::uint32_t>(m_bytes[7]) << 8) |
         (static_cast<std::uint32_t>(m_bytes[8]) << 16) | (static_cast<std::uint32_t>(m_bytes[9]) << 24);
}

void ZRPObjId::SetNumber(std::uint32_t number) {
  // Mirrors GetNumber: 0x01020304 puts 04 into byte 6 and 01 into byte 9, and bytes 0 to 5 keep
  // their values.
  for (int i = 0; i < 4; ++i) m_bytes[static_cast<size_t>(6 + i)] = static_cast<std::uint8_t>(number >> (8 * i));
}

ZRString ZRPObjId::ToHexString() const {
  static const char kDigits[] = "0123456789ABCDEF";
  ZRString text;
  text.reserve(2 * kSize);
  for (std::uint8_t b : m_bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0x0F]);
  }
  return text;
}

ZRString ZRPObjId::GetHexPrefix() const { return ToHexString().Left(8); }

ZRString ZRPObjId::GetHexMiddle() const { return ToHexString().Mid(8, 4); }

bool ZRPObjId::FromHexString(std::string_view text) {
  if (text.size() != 2 * kSize) return false;
  // Decoded apart from m_bytes, so a bad digit in the last pair still leaves the id as it was.
  std::array<std::uint8_t, kSize> bytes{};
  for (int i = 0; i < kSize; ++i) {
    int high = HexValue(text[static_cast<size_t>(2 * i)]);
    int low = HexValue(text[static_cast<size_t>(2 * i + 1)]);
    if (high < 0 || low < 0) return false;
    bytes[static_cast<size_t>(i)] = static_cast<std::uint8_t>(high << 4 | low);
  }
  m_bytes = bytes;
  return true;
}
