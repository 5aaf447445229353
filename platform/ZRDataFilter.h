#pragma once
// The framework's data filter of a grid: the text of the active filter
// condition (empty: no condition).

#include "support/ZRString.h"

class ZRDataFilter {
 public:
  const ZRString& GetFilterText() const { return m_text; }
  void SetFilterText(const ZRString& text) { m_text = text; }

 private:
  ZRString m_text;
};
