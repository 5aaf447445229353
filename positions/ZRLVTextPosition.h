#pragma once
// ZRLVTextPosition: a text between the groups and positions of an LV. Flags
// 50 to 56. It takes its level type from its neighbours, may be linked to the
// previous or the next entry (in memory only), and stores its execution
// number in the column that groups use for their assignment number.

#include "items/ZRLVLeistungsItem.h"
#include "positions/ZRLVFlagsById.h"

class ZRLVTextPosition : public ZRLVFlagsById<ZRLVLeistungsItem, 50> {
 public:
  enum LinkState : int { NOT_LINKED = 0, LINKED_TO_PREVIOUS = 1, LINKED_TO_NEXT = 2 };

  ZRLVTextPosition();
  // Converting copy: the source's data; its flags only from the same kind.
  explicit ZRLVTextPosition(ZRLVLeistungsItem& source);
  // The service item, previous value and execution number, then the link state.
  ZRLVTextPosition(const ZRLVTextPosition& other);
  ZRLVTextPosition& operator=(const ZRLVTextPosition& other);
  ~ZRLVTextPosition() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVTextPosition)
  ZRModelObject* Dup() const override { return new ZRLVTextPosition(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  void Initialize() override {}

  int IsLVItemTextPosition() const override { return 1; }
  // Without LV or OZ structure 3; else a non-text sibling's type, else by the parent (see the source).
  int GetLevelType() const override;
  bool MustHideGP(MengenTyp) override { return true; }
  bool MustHideGKT(MengenTyp) override { return true; }

  // ---- flags (global ids 50 to 56) -------------------------------------------------------
  int GetFlag(int id) const override;
  int SetFlag(int id, int value) override;
  // Always for 54 and 55; else while groups and positions may be changed, or
  // when the parent is not a group.
  int IsSetFlagAllowed(int id) override;
  // The LV's answer below a group or as a sub-description; true otherwise.
  bool IsModifyAllowedGroupOrPosition() override;
  ZRString GetFlagExtern(int id) const override;
  virtual int GetTextFlag() const { return GetFlag(50); }
  virtual bool IsNormalText() const { return GetFlagChar(50) == 'N'; }
  virtual bool IsHinweisText() const { return GetFlagChar(50) == 'H'; }
  virtual bool IsVertraglicheVereinbarung() const { return GetFlagChar(50) == 'V'; }
  virtual bool IsAusfBeschrText() const { return GetFlagChar(50) == 'A'; }
  virtual bool IsAusfBeschrTextText() const { return GetFlagChar(50) == 'T'; }
  virtual int SetNormalText() { return SetFlag(50, 'N'); }
  virtual int SetHinweisText() { return SetFlag(50, 'H'); }
  virtual int SetVertraglicheVereinbarung() { return SetFlag(50, 'V'); }
  virtual int SetAusfBeschrFlag() { return SetFlag(50, 'A'); }
  virtual int SetAusfBeschrTextFlag() { return SetFlag(50, 'T'); }
  // Flag 50 from the last character; an empty text changes nothing.
  void SetTextPositionsArt(const ZRString& text) override;
  void GetTextPositionsArtStrings(ZRSColl<ZRString>& list) override { GetAllFlagDescriptions(0, list, 1); }
  int IsLVItemUnterbeschreibung() override { return GetFlagChar(53) == 'U' ? 1 : 0; }
  ZRString GetPositionsArt2() override { return ZRString(1, static_cast<char>(GetFlagChar(53))); }
  ZRString GetPositionsArt2Extern() override { return GetFlagExtern(53); }
  // "U" only in a subcontractor LV or below a position item; empty stores ' '.
  void SetPositionsArt2(const ZRString& text) override;
  void GetPositionsArt2Strings(ZRSColl<ZRString>& list, int internal) override;
  int IsNeueSeite() override { return GetFlagChar(51) == '1' ? 1 : 0; }
  void SetMFSeitenwechsel(int on) override { SetFlag(51, on ? 1 : 0); }
  int IsVorwertReferenced() override { return GetFlagChar(52) != 'X' ? 1 : 0; }
  bool IsLangTextTEAExisting() override { return GetFlagChar(54) == 'J'; }
  bool IsLangTextTEBExisting() override { return GetFlagChar(55) == 'J'; }
  int IsZuBearbeiten() override { return GetFlagChar(56) == '1' ? 1 : 0; }

  // ---- values ----------------------------------------------------------------------------
  void SetAusfNr(const ZRNumber& v);
  ZRNumber GetAusfNrNumber() const { return m_ausfNr; }
  int GetAusfNr() override { return m_ausfNr.IsEmpty() ? 0 : static_cast<int>(m_ausfNr.Long()); }
  void SetAusfNr(int v) override { SetAusfNr(ZRNumber(v)); }
  bool IsLinkedToPrevious() const { return m_linkState == LINKED_TO_PREVIOUS; }
  bool IsLinkedToNext() const { return m_linkState == LINKED_TO_NEXT; }
  bool IsNotLinked() const { return m_linkState == NOT_LINKED; }
  void LinkToPrevious() { m_linkState = LINKED_TO_PREVIOUS; }
  void LinkToNext() { m_linkState = LINKED_TO_NEXT; }
  void UnLink() { m_linkState = NOT_LINKED; }
  int GetLinkState() const { return m_linkState; }
  ZRString GetUBNummer() override;
  ZRString GetShortCutofItemType() override;
  int HasNUVergabeEinheit(ZRVergabeEinheit* unit) override;
  // The service item's mark string; option 3024 may put "-" for the text kind.
  ZRString GetKennzeichenString() override;
  ZRString ConvertKurzText(const ZRString& text, ZRLV* lv = nullptr) override;
  ZRString ConvertLangText(const ZRString& text, ZRLV* lv = nullptr) override;
  void DetermineLangTextTEAExisting() override;
  void DetermineLangTextTEBExisting() override;
  // A text computes nothing in a recalculation.
  void ActualizeKostenAndMengen(ZRLVCalculations*, ZRGLDItem*, long, int, MengenTyp, ZRLV*) override {}

  // A text position keeps no key of its own and resolves none.
  using ZRLVLeistungsItem::GetKeyVTW;
  int GetKeyVTW(ZRString& key) override {
    key.Empty();
    return 0;
  }
  // A text position takes no time-schedule item.
  void SetTsItemPtr(ZRTimeScheduleItem*) override {}
  ZRString GetKennzeichenKurz() override { return "T"; }
  ZRString GetKennzeichenString_T() override { return GetKennzeichenString(); }

 protected:
  virtual void Copy(ZRLVTextPosition& source);
  using ZRLVLeistungsItem::Copy;

 private:
  void DetermineLangTextTEAExisting(const ZRString& text) override;
  void DetermineLangTextTEBExisting(const ZRString& text) override;
  int m_linkState = NOT_LINKED;
  ZRNumber m_ausfNr;
};

// The last level part of the item's OZ as the LV's OZ structure cuts it;
// empty without LV, structure or part.
ZRString LastOzLevelPart(ZRLVLeistungsItem& item);

// The mark string of a text position under option 3024 (a text of four
// characters whose fourth names the text kind to leave out: 0 N, 1 H, 2 V,
// 3 none, 4 T): the first part, when it is the code of that kind, becomes "-".
// A mark string without parts, an option of another length and a digit
// beyond the list leave it unchanged.
ZRString ApplyTextKindOption3024(const ZRString& marks, const ZRString& option);
