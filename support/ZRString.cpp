/*
 * Implements the character access, slicing, searching, trimming, case, formatting and replacing
 * members of ZRString on top of std::string. Slicing and replacing clamp positions and counts to
 * the text instead of raising, while GetAt and SetAt raise a range error. Format and FormatSized
 * both run through FormatV, and Replace and ReplaceAll locate a place with Find and change it with
 * ReplaceAt.
 */
#include "support/ZRString.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "support/ZRException.h"

namespace {

// isspace is undefined for negative values, which bytes above 127 have where char is signed, hence
// the cast.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

char ZRString::GetAt(int index) const {
  if (index < 0 || index > GetLength()) RaiseStringRangeError(0, GetLength(), index);
  return c_str()[index];
}

void ZRString::SetAt(int index, char c) {
  // The terminating zero can be read but never overwritten.
  if (index < 0 || index >= GetLength()) RaiseStringRangeError(0, GetLength(), index);
  (*this)[static_cast<size_t>(index)] = c;
}

// The whole length is more than remains after first; the two-argument form cuts it down.
ZRString ZRString::Mid(int first) const { return Mid(first, GetLength()); }

ZRString ZRString::Mid(int first, int count) const {
  const int length = GetLength();
  // A negative first moves to 0 without shortening count, so Mid(-2, 3) of "abcdef" gives "abc".
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first >= length) return ZRString();
  // Comparing with the remainder avoids the int overflow that first + count could cause. Mid(4,
  // 10) of "abcdef" has 2 characters left and gives "ef".
  if (count > length - first) count = length - first;
  return ZRString(substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

ZRString ZRString::Left(int count) const {
  if (count <= 0) return ZRString();
  if (count >= GetLength()) return *this;
  return ZRString(substr(0, static_cast<size_t>(count)));
}

ZRString ZRString::Right(int count) const {
  const int length = GetLength();
  if (count <= 0) return ZRString();
  if (count >= length) return *this;
  return ZRString(substr(static_cast<size_t>(length - count)));
}

int ZRString::Find(const char* search, int start) const {
  if (start < 0) start = 0;
  // A start equal to the length is allowed, so an empty search text is still found at the very
  // end; ReplaceAll relies on this. A null search counts as empty.
  if (start > GetLength()) return -1;
  size_t at = find(search ? search : "", static_cast<size_t>(start));
  return at == npos ? -1 : static_cast<int>(at);
}

int ZRString::Find(char c, int start) const {
  if (start < 0) start = 0;
  if (start >= GetLength()) return -1;
  size_t at = find(c, static_cast<size_t>(start));
  return at == npos ? -1 : static_cast<int>(at);
}

int ZRString::ReverseFind(const char* search, int start) const {
  const int length = GetLength();
  const int searchLength = search ? static_cast<int>(std::strlen(search)) : 0;
  // Unlike Find, an empty or null search text is never found here.
  if (length == 0 || searchLength == 0 || searchLength > length) return -1;
  int candidate = length - searchLength;
  // start only lowers the first candidate. For "bc" in "abcabc" the candidate is 6 - 2 = 4; with
  // start 3 the scan goes 3, 2, 1 and answers 1.
  if (start > 0 && start < candidate) candidate = start;
  for (; candidate >= 0; --candidate) {
    if (std::memcmp(data() + candidate, search, static_cast<size_t>(searchLength)) == 0) return candidate;
  }
  return -1;
}

int ZRString::ReverseFind(char c) const {
  size_t at = rfind(c);
  return at == npos ? -1 : static_cast<int>(at);
}

ZRString& ZRString::Trim() { return TrimLeft().TrimRight(); }

ZRString& ZRString::TrimLeft() {
  size_t i = 0;
  while (i < size() && IsBlank((*this)[i])) ++i;
  erase(0, i);
  return *this;
}

ZRString& ZRString::TrimRight() {
  size_t n = size();
  while (n > 0 && IsBlank((*this)[n - 1])) --n;
  resize(n);
  return *this;
}

ZRString& ZRString::TrimLeft(char c) {
  size_t i = 0;
  while (i < size() && (*this)[i] == c) ++i;
  erase(0, i);
  return *this;
}

ZRString& ZRString::TrimRight(char c) {
  size_t n = size();
  while (n > 0 && (*this)[n - 1] == c) --n;
  resize(n);
  return *this;
}

// Only ASCII letters change case: the text may be UTF-8, whose bytes above
// 127 must stay as they are.
ZRString& ZRString::MakeUpper() {
  for (char& c : *this) c = AsciiUpper(c);
  return *this;
}

ZRString& ZRString::MakeLower() {
  for (char& c : *this) c = AsciiLower(c);
  return *this;
}

int ZRString::CompareNoCase(const char* other) const {
  const char* a = c_str();
  const char* b = other ? other : "";
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(AsciiLower(*a));
    unsigned char y = static_cast<unsigned char>(AsciiLower(*b));
    // The terminating zero takes part, so a shorter text sorts before its continuation: "Ab"
    // against "abc" compares 0 with 'c' and gives -1. Unsigned values put bytes above 127 after
    // ASCII.
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

int ZRString::GetLengthByKind(int kind) const {
  switch (kind) {
    case 0: {
      int first = 0;
      int last = GetLength() - 1;
      while (first <= last && static_cast<unsigned char>((*this)[static_cast<size_t>(first)]) <= 32) ++first;
      while (last >= first && static_cast<unsigned char>((*this)[static_cast<size_t>(last)]) <= 32) --last;
      // For "  ab " first stops at 2 and last at 3, giving 2. In a text of blanks only, first ends
      // one past last, giving 0.
      return last - first + 1;
    }
    case 1:
      return GetLength();
    case 2:
      return static_cast<int>(capacity());
    default:
      return -1;
  }
}

int ZRString::FormatV(const char* format, va_list args) {
  if (!format) format = "";
  va_list copy;
  // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
  // writing pass.
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed < 0) {
    // An encoding error of the C library: nothing sensible can be produced.
    clear();
    return 0;
  }
  try {
    // vsnprintf also writes a terminating zero, so the buffer has one extra byte, cut off again
    // below. Building apart from this string keeps arguments that point into its own text readable
    // until the assign.
    std::string buffer(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    buffer.resize(static_cast<size_t>(needed));
    assign(std::move(buffer));
  } catch (const std::bad_alloc&) {
    RaiseMemAllocError(needed + 1);
  } catch (const std::length_error&) {
    RaiseMemAllocError(needed + 1);
  }
  return GetLength();
}

int ZRString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result;
  // va_end must run before the function is left, also when FormatV throws.
  try {
    result = FormatV(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return result;
}

int ZRString::FormatSized(int size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result;
  try {
    // size only reserves room; a longer result is not cut.
    if (size > 0) reserve(static_cast<size_t>(size));
    result = FormatV(format, args);
  } catch (const std::bad_alloc&) {
    // RaiseMemAllocError does not return, so the list is closed first.
    va_end(args);
    RaiseMemAllocError(size);
  } catch (const std::length_error&) {
    va_end(args);
    RaiseMemAllocError(size);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return result;
}

// Replaces the first occurrence only and answers 0 or 1. An empty search text matches at 0, which
// inserts the replacement in front.
int ZRString::Replace(const char* search, const char* replacement) {
  int at = Find(search, 0);
  if (at < 0) return 0;
  ReplaceAt(at, static_cast<int>(std::strlen(search ? search : "")), replacement);
  return 1;
}

int ZRString::ReplaceAll(const char* search, const char* replacement) {
  const char* s = search ? search : "";
  const char* r = replacement ? replacement : "";
  const int searchLength = static_cast<int>(std::strlen(s));
  const int replacementLength = static_cast<int>(std::strlen(r));
  int count = 0;
  int at = Find(s, 0);
  // The search resumes behind the inserted text, so replacing "a" by "aa" ends. With an empty
  // search and "-", "ab" becomes "-a-b-" and the count is 3.
  while (at >= 0) {
    ReplaceAt(at, searchLength, r);
    ++count;
    // An empty search text would be found again at the same place.
    at = Find(s, at + replacementLength + (searchLength == 0 ? 1 : 0));
  }
  return count;
}

void ZRString::ReplaceAt(int position, int length, const char* replacement) {
  const int total = GetLength();
  if (position < 0) position = 0;
  if (position > total) position = total;
  if (length < 0) length = 0;
  // Needs the clamped position: with total 5, position 3 and length 9, two characters are
  // replaced. Length 0 makes this a pure insertion.
  if (length > total - position) length = total - position;
  try {
    replace(static_cast<size_t>(position), static_cast<size_t>(length), replacement ? replacement : "");
  } catch (const std::bad_alloc&) {
    RaiseMemAllocError(0);
  }
}
