#pragma once
// Compressed long texts: an 8-bit text made of a 43-character header
// "{ZRSCOMPRESSED}{vv}{hhhhh}{<first 15 characters>}" and the escaped zlib
// stream of the text (backslash as "\\", zero byte as "\0"). Texts of up to
// 512 characters are never compressed.

#include <cstddef>
#include <string_view>

#include "support/ZRString.h"

// Lengths of the magic "{ZRSCOMPRESSED}" and of the whole header.
inline constexpr int kCompressedMagicLength = 15;
inline constexpr int kCompressedHeaderLength = 43;
// Texts of this length or shorter stay plain.
inline constexpr int kCompressMinimumLength = 512;
// The longest text an expansion produces; a stream that expands further is
// treated as damaged and the text stays compressed.
inline constexpr std::size_t kDefaultExpandLimit = std::size_t(128) << 20;

// True when the text is longer than the header, begins with the magic and has
// "{", two characters, "}" at 15..18. The version is the value of those two
// digits (0 when not compressed, -1 when they are not digits).
bool IsCompressedText(std::string_view text, int* version = nullptr);

// Compresses (zlib level 9) and escapes the text into target. False, and the
// target untouched, when the text is too short, does not shrink, or zlib fails.
bool DeflateLongText(std::string_view text, ZRString& target);

// Mode 1 compresses; any other mode, an already compressed text or a text that
// does not compress copies the text unchanged.
void CompressLongTextTo(const ZRString& text, ZRString& target, int mode);

// Expands a compressed text of version 1 in place; any other text, and a text
// whose data is damaged, stays as it is. Answers whether it expanded.
bool ExpandLongText(ZRString& text);
// The expanded text, or a copy of the text, into target (target may be text).
bool ExpandLongTextTo(const ZRString& text, ZRString& target);
// ExpandLongText on a text member.
inline bool ExpandLongTextOf(ZRString& member) { return ExpandLongText(member); }

// The expansion limit (kDefaultExpandLimit unless changed); answers the previous one.
std::size_t SetExpandLimit(std::size_t limit);
