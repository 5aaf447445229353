#pragma once
// Template members of ZRString (included at the end of ZRString.h) and the
// checked formatter behind ZRString::FormatResource.

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "support/ZRString.h"

namespace korvel {

// One value for the checked formatter, tagged with its kind.
struct FormatArg {
  enum Kind { kSigned, kUnsigned, kDouble, kText, kChar, kPointer } kind;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;
  std::string_view s;

  FormatArg(bool v) : kind(kSigned), i(v ? 1 : 0) {}
  FormatArg(char v) : kind(kChar), i(static_cast<unsigned char>(v)) {}
  FormatArg(signed char v) : kind(kSigned), i(v) {}
  FormatArg(unsigned char v) : kind(kUnsigned), u(v) {}
  FormatArg(short v) : kind(kSigned), i(v) {}
  FormatArg(unsigned short v) : kind(kUnsigned), u(v) {}
  FormatArg(int v) : kind(kSigned), i(v) {}
  FormatArg(unsigned v) : kind(kUnsigned), u(v) {}
  FormatArg(long v) : kind(kSigned), i(v) {}
  FormatArg(unsigned long v) : kind(kUnsigned), u(v) {}
  FormatArg(long long v) : kind(kSigned), i(v) {}
  FormatArg(unsigned long long v) : kind(kUnsigned), u(v) {}
  FormatArg(float v) : kind(kDouble), d(v) {}
  FormatArg(double v) : kind(kDouble), d(v) {}
  FormatArg(long double v) : kind(kDouble), d(static_cast<double>(v)) {}
  FormatArg(const char* v) : kind(kText), s(v ? std::string_view(v) : std::string_view("(null)")) {}
  FormatArg(char* v) : FormatArg(static_cast<const char*>(v)) {}
  FormatArg(const std::string& v) : kind(kText), s(v) {}
  FormatArg(std::string_view v) : kind(kText), s(v) {}
  FormatArg(const void* v) : kind(kPointer), u(reinterpret_cast<std::uintptr_t>(v)) {}
};

// Fills the printf-style conversions of format with the values. Supported:
// flags "-+ #0", a decimal width and precision, the length modifiers
// hh h l ll j z t L (ignored: the value's own type counts), and the conversions
// d i u o x X c e E f F g G a A s p and %%. A conversion whose value is missing
// or of an unfitting kind (a number for %s, a text for %d; that value is
// used up all the same), a '*' width, a
// positional '$' and %n are not filled: their characters stay in the text.
std::string FormatChecked(std::string_view format, const FormatArg* args, int count);

}  // namespace korvel

template <class Coll>
int ZRString::Split(const ZRString& text, Coll& parts, const char* separator, bool keepEmpty) {
  parts.RemoveAll();
  if (text.empty()) return 0;
  const std::string_view sep = separator ? std::string_view(separator) : std::string_view();
  const int length = text.GetLength();
  // An empty separator is found at 0 and counts as one character longer than
  // the text, so the whole text is never a part of its own.
  const int sepLength = sep.empty() ? length + 1 : static_cast<int>(sep.size());
  int count = 0;
  int begin = 0;
  try {
    for (;;) {
      int at;
      if (sep.empty()) {
        at = begin == 0 ? 0 : -1;
      } else {
        std::string::size_type found = text.find(sep, static_cast<std::string::size_type>(begin));
        at = found == std::string::npos ? -1 : static_cast<int>(found);
      }
      if (at < 0) at = length;
      if (at > begin || keepEmpty) {
        parts.Add(ZRString(text.substr(static_cast<std::string::size_type>(begin),
                                       static_cast<std::string::size_type>(at - begin))));
        ++count;
      }
      begin = at + sepLength;
      if (begin > length) break;
      if (begin == length) {
        if (keepEmpty) {
          parts.Add(ZRString());
          ++count;
        }
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    RaiseMemAllocError(0);
  }
  return count;
}

template <class Coll>
ZRString ZRString::Join(const Coll& parts, const char* separator) {
  ZRString result;
  const int size = parts.GetSize();
  for (int i = 0; i < size; ++i) {
    if (i > 0 && separator) result.append(separator);
    result.append(parts.GetAt(i));
  }
  return result;
}

template <class Coll>
ZRString ZRString::JoinEscaped(const Coll& parts, char separator) {
  ZRString result;
  const int size = parts.GetSize();
  for (int i = 0; i < size; ++i) {
    if (i > 0) result.push_back(separator);
    const ZRString element = parts.GetAt(i);
    for (char c : element) {
      if (c == separator || c == '\\') result.push_back('\\');
      result.push_back(c);
    }
  }
  return result;
}

template <class Coll>
int ZRString::SplitEscaped(const ZRString& text, Coll& parts, char separator) {
  if (text.empty()) return 0;
  parts.RemoveAll();
  int count = 0;
  ZRString part;
  for (std::string::size_type i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      part.push_back(text[++i]);
    } else if (c == separator && c != '\\') {
      parts.Add(part);
      part.clear();
      ++count;
    } else {
      part.push_back(c);
    }
  }
  parts.Add(part);
  return count + 1;
}

template <class Coll>
int ZRString::ReplacePlaceholders(const Coll& texts) {
  const int size = texts.GetSize();
  if (size < 1 || size > 9) return 0;
  int count = 0;
  std::string::size_type pos = 0;
  while (pos + 1 < this->size()) {
    char c = (*this)[pos];
    char d = (*this)[pos + 1];
    if (c == '%' && d >= '0' && d <= '9' && (pos == 0 || (*this)[pos - 1] != '\\')) {
      int n = d - '0';
      if (n >= 1 && n <= size) {
        const ZRString text = texts.GetAt(n - 1);
        replace(pos, 2, text);
        pos += text.size();
        ++count;
        continue;
      }
    }
    ++pos;
  }
  return count;
}

template <class... Args>
int ZRString::FormatResource(int size, unsigned resourceId, const Args&... values) {
  ZRString format;
  format.LoadOrDefault(resourceId, "String nicht gefunden!");
  try {
    if (size > 0) reserve(static_cast<std::string::size_type>(size));
    if constexpr (sizeof...(Args) == 0) {
      assign(korvel::FormatChecked(format, nullptr, 0));
    } else {
      const korvel::FormatArg args[] = {korvel::FormatArg(values)...};
      assign(korvel::FormatChecked(format, args, static_cast<int>(sizeof...(Args))));
    }
  } catch (const std::bad_alloc&) {
    RaiseMemAllocError(size);
  }
  return GetLength();
}
