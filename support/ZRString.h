#pragma once
// ZRString: the 8-bit text type of every interface of the library. It is a
// std::string with the familiar accessor names of the application's string
// class added; positions are 0-based and "not found" is -1.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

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
};

inline ZRString operator+(const ZRString& a, const ZRString& b) {
  ZRString r(a); r.append(b); return r;
}
inline ZRString operator+(const ZRString& a, const char* b) {
  ZRString r(a); r.append(b ? b : ""); return r;
}
inline ZRString operator+(const char* a, const ZRString& b) {
  ZRString r(a); r.append(b); return r;
}
inline ZRString operator+(const ZRString& a, char b) {
  ZRString r(a); r.push_back(b); return r;
}
inline ZRString operator+(const ZRString& a, const std::string& b) {
  ZRString r(a); r.append(b); return r;
}
