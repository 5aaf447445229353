#pragma once
// ZRLVVorwert: the previous-value LV, a library of positions. Positions of
// other LVs of the project reference its positions with a factor and take
// over their quantities and cost estimates. The kind owns the base-data
// records of its positions (rows of LVBASISDATEN), shares one calculation
// strategy among all previous-value LVs, restricts the item flags, lists its
// positions, recalculates formulas, tells whether the project still refers to
// it, offers its items to the element-assignment dialog and takes items of
// other LVs back into its tree (WriteBackItem).
//
// A copy (Dup, copy constructor) is a new previous-value LV in its initial
// state: it takes nothing of its argument. Assignment copies the LV's part;
// the base-data records stay the target's own (a copy never shares them).

#include <memory>

#include "costestimate/ZRLVBasisdatenIpd.h"
#include "lv/ZRLV.h"
#include "platform/ZRDbAssoc.h"
#include "support/ZRArray.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSColl.h"

class ZRBOCategory;
class ZRBOElementZuordnungDlg;
class ZRListCtrlColumn;
class ZRLVLeistungsItem;

// How WriteBackItem places an item: the flags (0x40 replace the target, 0x80
// give the new item a free OZ by stepping the index of the position level)
// and the index length and separator the position level gets when it has no
// index yet.
class ZRWriteBackOption {
 public:
  enum : unsigned { Replace = 0x40, StepIndex = 0x80 };
  ZRWriteBackOption() = default;
  ZRWriteBackOption(unsigned flags, int idxLength, char idxSepChar)
      : m_flags(flags), m_idxLength(idxLength), m_idxSepChar(idxSepChar) {}
  unsigned GetFlags() const { return m_flags; }
  void SetFlags(unsigned flags) { m_flags = flags; }
  int GetIdxLength() const { return m_idxLength; }
  void SetIdxLength(int length) { m_idxLength = length; }
  char GetIdxSepChar() const { return m_idxSepChar; }
  void SetIdxSepChar(char c) { m_idxSepChar = c; }

 private:
  unsigned m_flags = 0;
  int m_idxLength = 0;
  char m_idxSepChar = 0;
};

class ZRLVVorwert : public ZRLV {
  ZR_DECLARE_DYNCREATE(ZRLVVorwert)
 public:
  ZRLVVorwert();
  // A new previous-value LV in its initial state (nothing of `other` is taken).
  ZRLVVorwert(const ZRLVVorwert& other);
  ZRLVVorwert& operator=(const ZRLVVorwert& other);
  ~ZRLVVorwert() override;
  ZRModelObject* Dup() const override { return new ZRLVVorwert(*this); }

  // The kind's business-object category.
  static ZRBOCategory& Category();

  // ---- lifecycle and persistence -------------------------------------------------
  // Quantity type 0 and cost type 3 (the base's part was set up by its constructor).
  void Initialize() override;
  void DoDataExchange(ZRDataExchange& dx) override;
  // The base's, then the build array is emptied.
  void AfterLoad() override;
  void AfterSave() override;

  // ---- kind ---------------------------------------------------------------------------
  int IsVorwertLV() override { return 1; }
  // Resource text 18100.
  ZRString GetShortType() override;
  // Every previous-value LV calculates with the one shared strategy.
  void CreateLVCalculations() override;
  // 0 for the flags 2, 11, 17, 20, 21, 22, 27, 31, 39 and 49 and for ids
  // outside 0..56, else 2.
  int GetFlagState(int flagId) const override;
  bool IsValidFlagState(int flagId) const override { return GetFlagState(flagId) != 0; }
  static void InitFlagState();
  // The kind's item and cost-estimate grids; the item grid also sets the
  // LV's item-table field id (17661).
  void InitItemTabDef(ZRArray<ZRTableColumnDescription>& out) override;
  void InitKasTabDef(ZRArray<ZRTableColumnDescription>& out) override;

  // ---- base-data records of the positions -----------------------------------------
  // Takes the record into the LV's aggregate (which holds it); 1.
  int AddToBasisDatenIpd(ZRLVBasisdatenIpd* record) override;
  // Drops the record from the aggregate (the next save deletes its row).
  void RemoveFromBasisDatenIpd(ZRLVBasisdatenIpd* record) override;
  // The records not marked deleted, in aggregate order (the aggregate keeps
  // owning them). Never null.
  virtual std::unique_ptr<ZRPtrArray<ZRLVBasisdatenIpd*>> GetBasisDatenIpd();
  // Hands every record to its position's list; records whose position is
  // gone leave the aggregate and mark the LV modified.
  void SetBasisDatenIpdToPositions() override;
  ZRDbAggrSet<ZRLVBasisdatenIpd>& GetBasisDatenIpdAggr() { return m_basisdatenIpdAggr; }

  // ---- positions and items ------------------------------------------------------------
  // Whether a business object of the project refers to this LV.
  virtual bool IsReferenced();
  using ZRBO::IsReferenced;
  // Recalculates the formulas of the subtree: leaf cost-estimate lines
  // (estimate, KLF, quantity), internal positions' quantities; a leaf
  // position item's cost-estimate tree is visited. Null does nothing.
  virtual void RecalcFormulas(ZRLVItem* item);
  // The deepest group reached from `item` by always descending into its last
  // child group; null when `item` has no child group.
  ZRLVLeistungsItem* GetLastGroupForInsertPositions(ZRLVLeistungsItem* item);
  // The root item followed by every position of the tree (internal
  // positions left out) in pre-order; built on first demand, emptied after
  // every load and save, not kept in step with later edits.
  void BuildItemArray();
  ZRPtrArray<ZRLVItem*>& GetBuildItemArray();

  // ---- element-assignment dialog --------------------------------------------------------
  static void InitZuordnungsDlgColumns(ZRSColl<ZRListCtrlColumn>& columns);
  // The root with the LV's name, then every item not marked deleted and not
  // an internal position, with OZ, unit, short text, EKT sum and hours per unit.
  void InitZuordnungsDlg(ZRBOElementZuordnungDlg* dlg, bool unused);

  // ---- write-back -------------------------------------------------------------------------
  ZRPersistent* WriteBackItem(ZRPersistent* source, ZRPersistent* target, ZRWriteBackOption* option) override;

 private:
  static ZRArray<int>& FlagStates();

  ZRDbAggrSet<ZRLVBasisdatenIpd> m_basisdatenIpdAggr{this};
  ZRPtrArray<ZRLVItem*> m_buildItemArray;
};
