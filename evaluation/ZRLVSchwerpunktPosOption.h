#pragma once
// ZRLVSchwerpunktPosOption: the settings of the key-position selection of an
// LV, embedded in the LV's basic data and stored in the LV row as one text
// (column SPOSOPTION): mode, GP percent, GKT percent, post-sort mode and GdV
// mode, separated by single blanks.

#include "support/ZRString.h"

class ZRLV;

class ZRLVSchwerpunktPosOption {
 public:
  ZRLVSchwerpunktPosOption() = default;
  ZRLVSchwerpunktPosOption(const ZRLVSchwerpunktPosOption& other) = default;
  // Copies the settings only (mode, percents, post-sort mode, filter LV, GdV mode).
  ZRLVSchwerpunktPosOption& operator=(const ZRLVSchwerpunktPosOption& other);
  ~ZRLVSchwerpunktPosOption() = default;

  // Mode, both percents (exactly; an empty percent is never equal), post-sort
  // mode and filter LV.
  bool operator==(const ZRLVSchwerpunktPosOption& other) const;
  bool operator!=(const ZRLVSchwerpunktPosOption& other) const { return !(*this == other); }

  // Plain stores.
  void SetLVPtr(ZRLV* lv) { m_lv = lv; }
  ZRLV* GetLVPtr() const { return m_lv; }
  void SetMustRecalc(bool on) { m_mustRecalc = on; }
  bool MustRecalc() const { return m_mustRecalc; }
  void SetModified(bool on) { m_modified = on; }
  bool IsModified() const { return m_modified; }
  void SetFilterFromSP(bool on) { m_filterFromSP = on; }
  bool IsFilterFromSP() const { return m_filterFromSP; }

  // The stored text; the LV row reads and writes it.
  ZRString& GetOptionStr() { return m_optionStr; }
  const ZRString& GetOptionStr() const { return m_optionStr; }

  int GetErmittlungsModus() const { return m_mode; }
  double GetGrenzProzentGP() const { return m_grenzGP; }
  double GetGrenzProzentGKT() const { return m_grenzGKT; }
  int GetModusGdVkalkIst() const { return m_gdvMode; }
  int GetNachSortierung() const { return m_postSort; }
  int IsLVzuFiltern() const { return m_filterLV; }
  const ZRString& GetAEStr() const { return m_aeStr; }
  int GetBieterNummer() const { return m_bidder; }

  // Setters that mark: nothing when the value is unchanged.
  void SetErmittlungsModus(int mode);
  void SetGrenzProzentGP(double percent);
  void SetGrenzProzentGKT(double percent);
  void SetNachSortierung(int mode);
  void SetLVzuFiltern(int on);
  void SetBieterNummer(int number);
  void SetAEStr(const ZRString& text);
  void SetModusGdVkalkIst(int mode);

  // Filter LV off, must-recalc on; the mode an LV kind forces.
  void Init();
  // Brings every setting into its range.
  void Check();
  // The settings into the text, and back.
  void CopyOptionToString();
  void CopyStringToOption();

 private:
  // Marks the option modified and, unless suppressed, the basic data of the LV.
  void Mark(bool recalc, bool modified, bool basicData);
  ZRString ReadField();

  ZRLV* m_lv = nullptr;
  ZRString m_optionStr;
  int m_readPos = 0;
  bool m_mustRecalc = true;
  bool m_modified = true;
  int m_mode = 0;
  double m_grenzGP = 80.0;
  double m_grenzGKT = 80.0;
  int m_gdvMode = 0;
  int m_postSort = 0;
  int m_filterLV = 0;
  bool m_filterFromSP = false;
  ZRString m_aeStr;
  int m_bidder = 0;
};
