#pragma once
// ZRSparseString: a text member that stays empty in most objects (notes,
// previous-value designations, keys used only by some rows). It takes the
// room of one pointer and holds a string on the heap only while it is not
// empty; it reads like a ZRString. Copies copy the text.

#include <memory>
#include <utility>

#include "support/ZRString.h"

class ZRSparseString {
 public:
  ZRSparseString() = default;
  ZRSparseString(const ZRString& text) { Set(text); }
  ZRSparseString(const ZRSparseString& other) { Set(other.Get()); }
  ZRSparseString(ZRSparseString&& other) noexcept = default;
  ZRSparseString& operator=(const ZRSparseString& other) {
    if (this != &other) Set(other.Get());
    return *this;
  }
  ZRSparseString& operator=(ZRSparseString&& other) noexcept {
    if (this != &other) m_text = std::move(other.m_text);
    return *this;
  }
  ZRSparseString& operator=(const ZRString& text) {
    Set(text);
    return *this;
  }
  ZRSparseString& operator=(ZRString&& text) {
    if (text.empty()) {
      m_text.reset();
    } else if (m_text) {
      *m_text = std::move(text);
    } else {
      m_text = std::make_unique<ZRString>(std::move(text));
    }
    return *this;
  }

  // The text (the empty text when there is none).
  const ZRString& Get() const { return m_text ? *m_text : EmptyText(); }
  operator const ZRString&() const { return Get(); }
  bool IsEmpty() const { return !m_text; }
  bool empty() const { return !m_text; }
  int GetLength() const { return m_text ? m_text->GetLength() : 0; }
  void Empty() { m_text.reset(); }
  char operator[](std::size_t index) const { return Get()[index]; }

  friend bool operator==(const ZRSparseString& a, const ZRSparseString& b) { return a.Get() == b.Get(); }
  friend bool operator==(const ZRSparseString& a, const ZRString& b) { return a.Get() == b; }
  friend bool operator==(const ZRString& a, const ZRSparseString& b) { return a == b.Get(); }
  friend bool operator!=(const ZRSparseString& a, const ZRSparseString& b) { return !(a == b); }
  friend bool operator!=(const ZRSparseString& a, const ZRString& b) { return !(a == b); }
  friend bool operator!=(const ZRString& a, const ZRSparseString& b) { return !(a == b); }

 private:
  static const ZRString& EmptyText() {
    static const ZRString kEmpty;
    return kEmpty;
  }
  // Null or a text that is not empty.
  void Set(const ZRString& text) {
    if (text.empty()) {
      m_text.reset();
    } else if (m_text) {
      *m_text = text;
    } else {
      m_text = std::make_unique<ZRString>(text);
    }
  }
  std::unique_ptr<ZRString> m_text;
};
