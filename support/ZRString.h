#pragma once
// ZRString: the 8-bit text type of every interface of the library. It is a
// std::string with the familiar accessor names of the application's string
// class added; positions are 0-based and "not found" is -1.

#include <cstdarg>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

// Raises ZRMemAllocException without a trace line (ZRException.h).
[[noreturn]] void RaiseMemAllocError(int size);

class ZRString : public std::string {
 public:
  ZRString() = default;
  ZRString(const char* text) : std::string(text ? text : "") {}
  ZRString(const char* text, int length) : std::string(text ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0) {}
  ZRString(const std::string& text) : std::string(text) {}
  ZRString(std::string&& text) : std::string(std::move(text)) {}
  ZRString(std::string_view text) : std::string(text) {}
  ZRString(int count, char c) : std::string(count > 0 ? static_cast<size_t>(count) : 0, c) {}

  ZRString& operator=(const char* text) { assign(text ? text : ""); return *this; }
  ZRString& operator=(const std::string& text) { assign(text); return *this; }
  ZRString& operator=(char c) { assign(1, c); return *this; }

  int GetLength() const { return static_cast<int>(size()); }
  bool IsEmpty() const { return empty(); }
  void Empty() { clear(); }
  const char* GetString() const { return c_str(); }
  operator std::string_view() const { return std::string_view(data(), size()); }

  // Bounded character access: index 0 to length inclusive (the length gives the
  // terminating zero); anything else raises a string range error.
  char GetAt(int index) const;
  void SetAt(int index, char c);

  ZRString Mid(int first) const;
  ZRString Mid(int first, int count) const;
  ZRString Left(int count) const;
  ZRString Right(int count) const;

  int Find(const char* search, int start = 0) const;
  int Find(const std::string& search, int start = 0) const { return Find(search.c_str(), start); }
  int Find(char c, int start = 0) const;
  // Last occurrence that begins at or before start; start <= 0 searches from the end.
  int ReverseFind(const char* search, int start) const;
  int ReverseFind(const char* search) const { return ReverseFind(search, 0); }
  int ReverseFind(char c) const;

  ZRString& Trim();
  ZRString& TrimLeft();
  ZRString& TrimRight();
  ZRString& TrimLeft(char c);
  ZRString& TrimRight(char c);
  ZRString& MakeUpper();
  ZRString& MakeLower();
  int Compare(const char* other) const { return compare(other ? other : ""); }
  int CompareNoCase(const char* other) const;

  // Kind 0: characters from the first to the last above code 32; 1: the length;
  // 2: the allocated length; other kinds: -1.
  int GetLengthByKind(int kind) const;

  // printf-style formatting, length-checked (no fixed buffer). Returns the new length.
  int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int FormatSized(int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
  int FormatV(const char* format, va_list args);

  int Replace(const char* search, const char* replacement);
  int ReplaceAll(const char* search, const char* replacement);
  void ReplaceAt(int position, int length, const char* replacement);

  // Splitting and joining text lists. Coll is ZRSColl<ZRString> or
  // ZRArray<ZRString> (anything with RemoveAll, Add, GetSize and GetAt).
  // Split empties the collection and answers the number of parts added.
  template <class Coll>
  static int Split(const ZRString& text, Coll& parts, const char* separator, bool keepEmpty = false);
  template <class Coll>
  static ZRString Join(const Coll& parts, const char* separator);
  // Escaped lists: the separator and the backslash inside an element are
  // preceded by a backslash, so any texts survive the round trip.
  template <class Coll>
  static ZRString JoinEscaped(const Coll& parts, char separator);
  template <class Coll>
  static int SplitEscaped(const ZRString& text, Coll& parts, char separator);
  // Replaces the markers %1 .. %9 (not preceded by a backslash) by the texts;
  // with no texts or more than nine nothing changes. Answers the replacements.
  template <class Coll>
  int ReplacePlaceholders(const Coll& texts);

  // Resource strings by number. LoadOrDefault never shows a message.
  void LoadOrDefault(unsigned resourceId, const char* defaultText);
  // Loads like LoadOrDefault and keeps the tab-separated field with the index
  // (from 0): a text with fewer fields stays whole, a trailing tab makes an
  // empty last field.
  void LoadTabField(unsigned resourceId, const char* defaultText, int field);
  // Loads the resource string (default "String nicht gefunden!") and fills its
  // printf-style conversions with the values. The resource text is never handed
  // to printf: every conversion is checked against the type of its value, and a
  // conversion that does not fit (or has no value) is kept as literal text.
  // Answers the new length.
  template <class... Args>
  int FormatResource(int size, unsigned resourceId, const Args&... values);

  // Compressed long texts (see ZRCompressedText.h).
  bool IsCompressed(int* version = nullptr) const;
  void CompressLongText(int mode);
};

// Concatenation; exhausted memory surfaces as ZRMemAllocException (size 0).
namespace korvel::detail {
template <class F>
ZRString Concat(F&& build) {
  try {
    return build();
  } catch (const std::bad_alloc&) {
    RaiseMemAllocError(0);
  }
}
}  // namespace korvel::detail

inline ZRString operator+(const ZRString& a, const ZRString& b) {
  return korvel::detail::Concat([&] { ZRString r(a); r.append(b); return r; });
}
inline ZRString operator+(const ZRString& a, const char* b) {
  return korvel::detail::Concat([&] { ZRString r(a); r.append(b ? b : ""); return r; });
}
inline ZRString operator+(const char* a, const ZRString& b) {
  return korvel::detail::Concat([&] { ZRString r(a); r.append(b); return r; });
}
inline ZRString operator+(const ZRString& a, char b) {
  return korvel::detail::Concat([&] { ZRString r(a); r.push_back(b); return r; });
}
inline ZRString operator+(const ZRString& a, const std::string& b) {
  return korvel::detail::Concat([&] { ZRString r(a); r.append(b); return r; });
}

#include "support/ZRStringTemplates.h"
