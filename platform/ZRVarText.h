#pragma once
// Long texts of persistent objects: ZRVarTextPtr holds a text of any length
// and exchanges it with one TEXT column; ZRLangText is a text value that can
// be assigned to it.

#include "platform/ZRDataExchange.h"
#include "support/ZRString.h"

class ZRLangText {
 public:
  ZRLangText() = default;
  explicit ZRLangText(const ZRString& text) : m_text(text) {}
  const ZRString& GetText() const { return m_text; }
  void SetText(const ZRString& text) { m_text = text; }

 private:
  ZRString m_text;
};

class ZRVarTextPtr {
 public:
  ZRVarTextPtr() = default;
  const ZRString& GetText() const { return m_text; }
  // True when the text changed.
  bool SetText(const ZRString& text) {
    if (text == m_text) return false;
    m_text = text;
    return true;
  }
  ZRVarTextPtr& operator=(const ZRLangText& text) {
    m_text = text.GetText();
    return *this;
  }
  bool IsEmpty() const { return m_text.empty(); }

  // The exchange of the text with its column (all four commands).
  void DoDataExchange(ZRDataExchange& dx, const char* table, const char* column, const char* member,
                      ZRPersistent* owner = nullptr, unsigned short classId = 0) {
    (void)owner;
    dx.Exchange(table, column, member, m_text, classId);
  }

 private:
  ZRString m_text;
};
