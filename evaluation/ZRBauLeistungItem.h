#pragma once
// ZRBauLeistungItem: a row of the construction-performance evaluation
// (ZRLVExKAS): one cost type of the LV's cost structure, the subtotal of a
// cost type's subtree, or one of the six LV-level summary rows (production
// costs, business costs, prime costs, target result, order value, other
// invoices). A row keeps pointers into the LV and its cost structure and
// computes every value on request, so its values follow the LV's last
// calculation. The row type also tells an item's GKT sum for the row what to
// combine (types 4 to 9).

#include "platform/ZRModelObject.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRKostenart;
class ZRLV;

class ZRBauLeistungItem : public ZRModelObject {
  ZR_DECLARE_DYNCREATE(ZRBauLeistungItem)

 public:
  enum eItemTyp : int {
    KOSTENART = 0,        // one cost type
    KOSTENART_EINH = 1,   // one cost type (answered like 0)
    ZWISCHENSUMME = 2,    // a cost type with every cost type below it
    LEER = 3,             // nothing (every value empty)
    HERSTELLKOSTEN = 4,
    GESCHAEFTSKOSTEN = 5,
    SELBSTKOSTEN = 6,
    ERSOLL = 7,
    AUFTRAGSWERT = 8,
    SONSTRECHNUNG = 9
  };

  ZRBauLeistungItem() = default;
  ZRBauLeistungItem(ZRKostenart* kostenart, ZRLV* lv, int typ) : m_kostenart(kostenart), m_lv(lv), m_typ(typ) {}
  // A summary row of the type over no LV (the items' GKT sums read only the type).
  explicit ZRBauLeistungItem(int typ) : m_typ(typ) {}

  ZRKostenart* GetKostenart() const { return m_kostenart; }
  ZRLV* GetLv() const { return m_lv; }
  int GetTyp() const { return m_typ; }
  void SetTyp(int typ) { m_typ = typ; }
  bool GetHasKASChildKosten() const { return m_hasKASChildKosten; }
  void SetHasKASChildKosten(bool on) { m_hasKASChildKosten = on; }

  // ---- quantities ------------------------------------------------------------------------------------
  // The LV's KAS quantity of the cost type (category 1) in the quantity type;
  // empty without unit.
  ZRNumber GetMenge(int qt) const;
  ZRNumber GetVaMenge() const;
  ZRNumber GetLvMenge() const;

  // ---- texts -----------------------------------------------------------------------------------------
  ZRString GetKAS() const;
  ZRString GetKartBez() const;
  ZRString GetKASBez() const;
  ZRString GetMatNr() const;
  ZRString GetKASSumZeile() const;
  ZRString GetEinheit() const;

  // ---- costs -----------------------------------------------------------------------------------------
  // The LV's costs of the given cost type (its main-type key) in the sum
  // category and quantity type; a row without cost type answers the root's
  // EKT sum. Empty without item tree or root.
  ZRNumber GetKosten(ZRKostenart* kostenart, int category, int qt) const;
  ZRNumber GetVaKosten() const;
  ZRNumber GetLeKosten() const;
  ZRNumber GetNuLeKosten() const { return ZRNumber(); }
  ZRNumber GetErsollProzent() const;
  ZRNumber GetProzent() const;
  ZRNumber GetKostenAnsatz() const;
  ZRNumber GetRestauftrag() const;

  // The cost type's business-cost percentage of an order LV: stored, the
  // LV's overall percentage brought up to date and event 1083 fired. Nothing
  // happens for other rows and LVs or when the LV may not be modified.
  void SetProzent(const ZRNumber& percent);

  // Walks up from the row's cost type to the first ancestor whose code has
  // the given length and answers that code (see the evaluation's use).
  ZRString CheckParent(int codeLength, bool digitsOnly, bool& hasCosts);

 private:
  // The sum of GetKosten over the row's cost type and every cost type below
  // it; empty when the cost type has none below it.
  ZRNumber SubtreeKosten(int qt) const;

  bool m_hasKASChildKosten = false;
  ZRKostenart* m_kostenart = nullptr;
  ZRLV* m_lv = nullptr;
  int m_typ = 0;
};
