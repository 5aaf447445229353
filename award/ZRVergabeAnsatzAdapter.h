#pragma once
// ZRVergabeAnsatzAdapter: one item of the subcontractor LV seen through one
// award unit and one bidder, as a row of the evaluations and grids. It
// stores nothing of its own: each getter asks the item's subcontracting
// values (or the subcontractor position, the unit or the bidder) with the
// adapter's unit and bidder, a calculation index and the quantity type of
// the item's LV. The adapter owns none of its three objects.
//
// ZRAEVergabeAnsatzAdapterSH: a two-level table that owns adapters: per
// award unit the adapter of the unit itself and a table from item to
// adapter. It is move-only: a copy would release the same adapters twice.

#include "platform/ZRModelObject.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRLVLeistungsItem;
class ZRLVNUGroup;
class ZRLVNUPosition;
class ZRVergabeAnsatz;
class ZRVergabeBieter;
class ZRVergabeEinheit;

class ZRVergabeAnsatzAdapter : public ZRModelObject {
 public:
  ZRVergabeAnsatzAdapter() = default;
  ZRVergabeAnsatzAdapter(ZRVergabeEinheit* unit, ZRVergabeBieter* bidder, ZRLVLeistungsItem* item)
      : m_unit(unit), m_bidder(bidder), m_item(item) {}
  ~ZRVergabeAnsatzAdapter() override = default;

  ZRVergabeEinheit* GetActiveVergabeEinheit() const { return m_unit; }
  void SetActiveVergabeEinheit(ZRVergabeEinheit* unit) {
    m_unit = unit;
    m_referenceKnown = false;
  }
  ZRVergabeBieter* GetActiveVergabeBieter() const { return m_bidder; }
  void SetActiveVergabeBieter(ZRVergabeBieter* bidder) { m_bidder = bidder; }
  ZRLVLeistungsItem* GetActiveLvLeistItemPtr() const { return m_item; }
  void SetActiveLvLeistItemPtr(ZRLVLeistungsItem* item) {
    m_item = item;
    m_referenceKnown = false;
  }

  // ---- writes: only where the item may be changed ------------------------------------------
  void SetNuEP(const ZRExtendedCurrencyNumber& value);
  // A position's alignment; nothing for other items.
  void SetNuEPAngleichung(const ZRExtendedCurrencyNumber& value);
  void SetNuAAF(const ZRExtendedNumber& value);
  // The bidder's quantity and remark of the item's approach; nothing without approach.
  void SetBieterMenge(const ZRNumber& value);
  void SetBemerkung(const ZRString& text);

  // ---- values ---------------------------------------------------------------------------------
  ZRExtendedNumber GetNuAAF() const;
  // No value for a group (and the root).
  ZRExtendedNumber GetNuEPmitAAF() const;
  // No value for the root.
  ZRExtendedNumber GetNuEPeffektiv() const;
  // Positions only.
  ZRExtendedNumber GetNuEPGesamt() const;
  ZRExtendedNumber GetNuGPVTW() const;
  ZRExtendedNumber GetNuGPAAFVTW() const;
  // The total with AAF divided by the AAF (unchanged for a factor empty or 0).
  ZRExtendedNumber GetNuGPohneAAF() const;
  // The root with a real bidder: its unit price; else the total.
  ZRExtendedNumber GetNuGP() const;
  // No value for a group or the root.
  ZRExtendedCurrencyNumber GetNuEP() const;
  ZRExtendedCurrencyNumber GetNuEPGesamtVTW() const;
  ZRExtendedCurrencyNumber GetNuEPAAFVTW() const;
  ZRExtendedCurrencyNumber GetNuEPAngleichung() const;
  // A position's alignment, or the sum over a group's direct child
  // positions; 0 in the calculation currency when there is none.
  ZRExtendedCurrencyNumber GetNuAngleichungsAnteil() const;
  ZRExtendedNumber GetNuAnzAngleglichenerPositionen() const;
  ZRExtendedCurrencyNumber GetNuAngebotsSumme() const;
  // A group's price less a real bidder's conditions.
  ZRExtendedCurrencyNumber GetNuVergabeSumme() const;
  ZRExtendedNumber GetBieterRang() const;
  ZRExtendedNumber GetNuDeltaGPToRang(unsigned rank) const;
  ZRExtendedNumber GetNuDeltaProzentToRang(unsigned rank) const;
  // The last bidder the unit names as reference; null when none. Asked once
  // per adapter (and again after its unit or item changed).
  ZRVergabeBieter* GetActBezugsVergabeBieter() const;
  ZRExtendedNumber GetNuDeltaProzent() const;
  ZRExtendedNumber GetAbsolut() const;
  ZRExtendedNumber GetAbsolutGes() const;
  ZRNumber GetBieterMenge() const;
  ZRString GetBemerkung() const;
  ZRString GetKennzPos() const;
  ZRString GetKennzBieter() const;

 private:
  unsigned char QT() const;
  ZRLVNUPosition* Position() const;
  ZRLVNUGroup* Group() const;
  bool IsRoot() const;
  bool IsRealBidder() const;
  bool MayChange() const;
  ZRVergabeAnsatz* Approach() const;

  ZRVergabeEinheit* m_unit = nullptr;
  ZRVergabeBieter* m_bidder = nullptr;
  ZRLVLeistungsItem* m_item = nullptr;
  mutable ZRVergabeBieter* m_reference = nullptr;
  mutable bool m_referenceKnown = false;
};

class ZRAEVergabeAnsatzAdapterSH {
 public:
  using ItemTable = ZRSmallHash<ZRLVLeistungsItem*, ZRVergabeAnsatzAdapter*>;

  ZRAEVergabeAnsatzAdapterSH() = default;
  ~ZRAEVergabeAnsatzAdapterSH() { ReleaseAll(); }
  ZRAEVergabeAnsatzAdapterSH(const ZRAEVergabeAnsatzAdapterSH&) = delete;
  ZRAEVergabeAnsatzAdapterSH& operator=(const ZRAEVergabeAnsatzAdapterSH&) = delete;
  // The tables move over; the source is left empty.
  ZRAEVergabeAnsatzAdapterSH(ZRAEVergabeAnsatzAdapterSH&& other) noexcept;
  ZRAEVergabeAnsatzAdapterSH& operator=(ZRAEVergabeAnsatzAdapterSH&& other) noexcept;

  // Takes the adapter over. Without item it becomes its unit's own adapter,
  // else its item's adapter in the unit's table; an adapter it replaces is
  // deleted. The unit gets an item table either way.
  void Add(ZRVergabeAnsatzAdapter* adapter);
  ZRVergabeAnsatzAdapter* GetAdapterAt(ZRVergabeEinheit* unit, ZRLVLeistungsItem* item) const;
  // Units with an adapter of their own.
  int GetNumAEs() const { return m_aeAdapters.GetCount(); }
  // The unit at the index; null beyond the end, the range error below 0.
  ZRVergabeEinheit* GetAeAdapterAtIndex(int index) const;
  int GetNumLVItems(ZRVergabeEinheit* unit) const;
  // Null when the unit has no item table; the range error outside it.
  ZRVergabeAnsatzAdapter* GetLVItemAdapterAtIndex(ZRVergabeEinheit* unit, int index) const;
  void ReleaseAll();

 private:
  ZRSmallHash<ZRVergabeEinheit*, ZRVergabeAnsatzAdapter*> m_aeAdapters{8};
  ZRSmallHash<ZRVergabeEinheit*, ItemTable*> m_itemAdapters{8};
};
