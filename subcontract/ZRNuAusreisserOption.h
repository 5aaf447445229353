#pragma once
// ZRNuAusreisserOption: the outlier filter of a subcontractor LV: whether the
// grid shows only positions where a bidder's price deviates strongly, and the
// deviation threshold the positions compare with. The setting is kept per
// business-object category in the option store (id 15240, text
// "v1;filter;v3;threshold" with the threshold's database text), so every
// subcontractor LV of a category shares it.

#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRBOCategory;
class ZRLVItem;
class ZRLVNachUnternehmer;

inline constexpr unsigned OPTION_NU_AUSREISSER = 15240;

class ZRNuAusreisserOption {
 public:
  ZRNuAusreisserOption();
  // All members, the owning LV included.
  ZRNuAusreisserOption& operator=(const ZRNuAusreisserOption& other);
  ZRNuAusreisserOption(const ZRNuAusreisserOption& other) { *this = other; }

  void SetLV(ZRLVNachUnternehmer* lv) { m_lv = lv; }
  ZRLVNachUnternehmer* GetLV() const { return m_lv; }

  // Reads the stored text. False without LV, category or stored text, and
  // when the text holds no readable threshold; the integers are taken as far
  // as they read, the threshold only from a readable number.
  bool Load();
  // Writes the text; false when there is no place to store it.
  bool Save();
  // Whether the setting differs from what was last loaded, saved or made.
  bool IsChanged() const { return FormatText() != m_lastStored; }
  // True when the position is shown: the filter is off (or there is no LV),
  // or the position is an outlier for one real bidder of the active unit.
  bool IsInFilter(ZRLVItem* position) const;

  int GetValue1() const { return m_value1; }
  void SetValue1(int v) { m_value1 = v; }
  int IsFilterActive() const { return m_filterActive; }
  void SetFilterActive(int on) { m_filterActive = on; }
  int GetValue3() const { return m_value3; }
  void SetValue3(int v) { m_value3 = v; }
  const ZRNumber& GetThreshold() const { return m_threshold; }
  void SetThreshold(const ZRNumber& threshold) { m_threshold = threshold; }

  // The stored text of the current members.
  ZRString FormatText() const;
  // Reads "int;int;int;text" like the stored form: each integer (leading
  // blanks, a sign, digits within the int range) is assigned as far as the
  // text reads; the last field is at most 63 non-blank characters after
  // blanks. Answers the number of fields read.
  static int ScanText(const ZRString& text, int& v1, int& v2, int& v3, ZRString& rest);

 private:
  const ZRBOCategory* GetContextNode() const;

  int m_value1 = 0;
  int m_filterActive = 0;
  int m_value3 = 0;
  ZRNumber m_threshold;
  ZRLVNachUnternehmer* m_lv = nullptr;
  // The text last loaded, saved or made: the LV writes the option when it
  // goes only when the setting changed since.
  ZRString m_lastStored;
};
