// The bidders of an award unit: arrays by kind and order, the comparators
// and sorts, the cheapest real bidders and the default alignment reference.

#include <cmath>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZROptionManager.h"
#include "support/ZRFastCast.h"

namespace {
using BieterArray = ZRPtrArray<ZRVergabeBieter*>;
// Option number whose value GetDefaultNuEPAngleichungRef maps to one of the unit's own bidders.
constexpr unsigned kDefaultAngleichungOptionId = 14292;

// The bidder a child of the bidder root is (the cached cast: asked for
// every child whenever a position asks for its bidders).
ZRVergabeBieter* AsBieter(ZRNode* node) { return korvel::FastCast<ZRVergabeBieter*>(node); }

ZRString LowerBez(ZRString text) {
  text.MakeLower();
  return text;
}

// Puts the award bidder at the head when it is awarded or partly awarded.
void AddAwardFirst(BieterArray& out, ZRVergabeBieter* award) {
  // The callers run this after all sorting, since a later sort would move the award bidder away
  // from index 0.
  if (award && (award->IsVergabeDone() || award->IsTeilVergabe())) out.InsertAt(0, award);
}

// Whether a is greater than b, an empty value below every value.
bool EmptyLowGreater(const ZRExtendedNumber& a, const ZRExtendedNumber& b) {
  // Testing a first makes two empty values equal: empty against 5 gives false, 5 against empty
  // gives true, and empty against empty gives false.
  if (a.IsEmpty()) return false;
  if (b.IsEmpty()) return true;
  return a.ToDouble() > b.ToDouble();
}
}  // namespace

// ---- comparators and sorts -----------------------------------------------------------------

int ZRVergabeEinheit::BieterNameIsGreaterThanFunc(ZRVergabeBieter* a, ZRVergabeBieter* b) {
  // Names are compared in lower case, so "Abc" and "abc" tie and the Kennzeichen decides. If
  // either Kennzeichen is empty the two count as equal.
  int cmp = LowerBez(a->GetBez()).compare(LowerBez(b->GetBez()));
  if (cmp == 0) {
    const ZRString ma = a->GetKennzeichen();
    const ZRString mb = b->GetKennzeichen();
    if (!ma.empty() && !mb.empty()) cmp = LowerBez(ma).compare(LowerBez(mb));
  }
  return cmp > 0 ? 1 : 0;
}

// Returns 1 only when a must stand behind b. A 0 can mean either smaller or equal, as the sorts
// need just the "greater" answer.
int ZRVergabeEinheit::BieterRangIsGreaterThanFunc(ZRVergabeBieter* a, ZRVergabeBieter* b) {
  const ZRExtendedNumber ra = a->GetTempRang();
  const ZRExtendedNumber rb = b->GetTempRang();
  if (ra.IsEmpty() || rb.IsEmpty()) return BieterNameIsGreaterThanFunc(a, b);
  const double x = ra.ToDouble();
  const double y = rb.ToDouble();
  if (std::isnan(x) || std::isnan(y)) return 0;  // no order for values outside the domain
  // At equal rank the root item sorts first: with both at 2, a non-root a against a root b gives
  // 1, and the reverse gives 0.
  if (x == y) {
    if (a->IsRootItem()) return 0;
    return b->IsRootItem() ? 1 : 0;
  }
  return x > y ? 1 : 0;
}

int ZRVergabeEinheit::BieterNummerIsGreaterThanFunc(ZRVergabeBieter* a, ZRVergabeBieter* b) {
  return a->GetNummer() > b->GetNummer() ? 1 : 0;
}

int ZRVergabeEinheit::VergabeEinheitIsGreaterThanFunc(ZRVergabeEinheit* a, ZRVergabeEinheit* b) {
  return a->GetKurzBez().compare(b->GetKurzBez()) > 0 ? 1 : 0;
}

void ZRVergabeEinheit::SortAlphaRealBieterArray(BieterArray& bidders) {
  HeapSort(bidders, [](ZRVergabeBieter** a, ZRVergabeBieter** b) { return BieterNameIsGreaterThanFunc(*a, *b); });
}

void ZRVergabeEinheit::SortRangBieterArray(BieterArray& bidders) {
  HeapSort(bidders, [](ZRVergabeBieter** a, ZRVergabeBieter** b) { return BieterRangIsGreaterThanFunc(*a, *b); });
}

void ZRVergabeEinheit::SortVergabeEinheitenArray(ZRPtrArray<ZRVergabeEinheit*>& units) {
  HeapSort(units, [](ZRVergabeEinheit** a, ZRVergabeEinheit** b) { return VergabeEinheitIsGreaterThanFunc(*a, *b); });
}

namespace {
void SortBieterNummer(BieterArray& bidders) {
  HeapSort(bidders, [](ZRVergabeBieter** a, ZRVergabeBieter** b) {
    return ZRVergabeEinheit::BieterNummerIsGreaterThanFunc(*a, *b);
  });
}
}  // namespace

// ---- arrays --------------------------------------------------------------------------------

int ZRVergabeEinheit::GetRealVergabeBieter(BieterArray& out, int onlyActive, int sort, ZRLVItem* item) {
  if (!m_vergabeBieter) return 0;
  // The rank order is worked out by the item for the LV's quantity type, so without an item
  // nothing is added. The loop below, with its filter on active bidders, does not run for this
  // order.
  if (sort == NuSortRang) {
    if (!item) return 0;
    ZRLV* lv = GetLV();
    const unsigned char qt = lv ? lv->GetMengenTyp() : 0;
    return static_cast<int>(item->GetNuBieterWithRang(1, qt, this, out, 0));
  }
  // The array may already hold bidders, so the result is the number added here and not the size of
  // the array.
  const int before = out.GetSize();
  const ZRNode& root = *m_vergabeBieter;
  const int children = root.GetNumChilds();
  for (int i = 0; i < children; ++i) {
    ZRVergabeBieter* bidder = AsBieter(root.GetChildAt(i));
    // Only leaves of the bidder root count; a child that has children of its own is left out even
    // when it is real.
    if (!bidder || bidder->GetNumChilds() > 0 || bidder->IsReal() != 1) continue;
    if (onlyActive == 1 && bidder->IsActive() != 1) continue;
    out.Add(bidder);
  }
  // Sorts the whole array, including bidders the caller had put in before. Orders other than name
  // and number leave the bidders in child order.
  if (sort == NuSortName) SortAlphaRealBieterArray(out);
  if (sort == NuSortNummer) SortBieterNummer(out);
  return out.GetSize() - before;
}

// Appends in the fixed order ideal, Mittelwert, Maxima and returns how many were added. The sort
// argument has no effect.
int ZRVergabeEinheit::GetVirtualVergabeBieter(BieterArray& out, int onlyActive, int /*sort*/) {
  int added = 0;
  for (ZRVergabeBieter* bidder : {m_idealBieter, m_mittelwertBieter, m_maximaBieter}) {
    if (!bidder || (onlyActive && !bidder->IsActive())) continue;
    out.Add(bidder);
    ++added;
  }
  return added;
}

int ZRVergabeEinheit::GetCalcVergabeBieter(BieterArray& out, int onlyActive) {
  if (!m_vergabeBieter) return 0;
  // With onlyActive a partial award is not enough: the award bidder must itself be active and
  // marked as fully awarded. Without it, the unit's full or partial award decides below.
  if (onlyActive && !(m_vergabeBieter->IsActive() && m_vergabeBieter->IsVergabeDone())) return 0;
  if (!IsVergabeDone(nullptr) && !IsTeilVergabe(nullptr)) return 0;
  out.Add(m_vergabeBieter);
  return 1;
}

namespace {
// Without onlyActive it is enough that the bidder exists. With it the bidder must be active and
// the LV must be a subcontractor LV in its order phase; a null LV then gives false.
bool GdVTakesPart(ZRVergabeBieter* gdv, int onlyActive, ZRLV* lv) {
  if (!gdv) return false;
  if (!onlyActive) return true;
  return gdv->IsActive() && lv && lv->IsNachUnternehmerLV() && lv->IsAuftragsPhase();
}
}  // namespace

// Appends the award bidder first, then the own calculation, then the GdV bidder, and returns the
// number added.
int ZRVergabeEinheit::GetCalcBezugsBieter(BieterArray& out, int onlyActive) {
  int added = GetCalcVergabeBieter(out, onlyActive);
  if (m_eigenKalkulationBieter && (!onlyActive || m_eigenKalkulationBieter->IsActive())) {
    out.Add(m_eigenKalkulationBieter);
    ++added;
  }
  if (GdVTakesPart(m_gdvBieter, onlyActive, GetLV())) {
    out.Add(m_gdvBieter);
    ++added;
  }
  return added;
}

// Unlike GetCalcBezugsBieter, the award bidder comes last and only on request, and the result is
// the full size of the array, earlier entries included.
int ZRVergabeEinheit::GetCalcBezugsBieterForRpt(BieterArray& out, bool onlyActive, bool withAward) {
  if (m_eigenKalkulationBieter && (!onlyActive || m_eigenKalkulationBieter->IsActive())) out.Add(m_eigenKalkulationBieter);
  if (GdVTakesPart(m_gdvBieter, onlyActive ? 1 : 0, GetLV())) out.Add(m_gdvBieter);
  if (withAward) GetCalcVergabeBieter(out, onlyActive ? 1 : 0);
  return out.GetSize();
}

// The two "All" kinds empty the array first; the other kinds append to it, so a caller can collect
// several kinds in one array. The result is the array size for some kinds and the number added for
// others, so compare it with zero only when the array started empty.
int ZRVergabeEinheit::GetBieter(BieterArray& out, int kind, int onlyActive, int sort, ZRLVItem* item) {
  switch (kind) {
    case NuBieterAll:
    case NuBieterAllAndVergabe: {
      if (sort == NuSortDefault) sort = GetDefaultSortierung();
      out.RemoveAll();
      BieterArray real;
      // Fetched unsorted on purpose: the rank order of GetRealVergabeBieter needs an item and
      // would deliver nothing here. The switch sorts by the bidders' temporary rank instead.
      GetRealVergabeBieter(real, onlyActive, NuSortNone, nullptr);
      GetVirtualVergabeBieter(out, onlyActive);
      switch (sort) {
        case NuSortRang:
        case NuSortRangUnsorted: SortRangBieterArray(real); break;
        case NuSortNone: break;
        case NuSortNummer: SortBieterNummer(real); break;
        case NuSortMixedName: break;
        default: SortAlphaRealBieterArray(real); break;
      }
      // The real bidders were sorted in their own array, so the virtual ones stay in front of
      // them. Only the mixed name order then sorts both groups together.
      out.Append(real);
      if (sort == NuSortMixedName) SortAlphaRealBieterArray(out);
      if (kind == NuBieterAllAndVergabe) AddAwardFirst(out, m_vergabeBieter);
      return out.GetSize();
    }
    case NuBieterNone: return out.GetSize();
    case NuBieterVirtual: return GetVirtualVergabeBieter(out, onlyActive, sort);
    case NuBieterReal: return GetRealVergabeBieter(out, onlyActive, sort, item);
    case NuBieterKalkuliert: {
      if (m_eigenKalkulationBieter && (!onlyActive || m_eigenKalkulationBieter->IsActive()))
        out.Add(m_eigenKalkulationBieter);
      if (m_gdvBieter) {
        ZRLV* lv = GetLV();
        if (!onlyActive || (m_gdvBieter->IsActive() && lv && lv->IsAuftragsPhase())) out.Add(m_gdvBieter);
      }
      return out.GetSize();
    }
    case NuBieterCalcBezug: return GetCalcBezugsBieter(out, onlyActive);
    case NuBieterRealAndVergabe:
      GetRealVergabeBieter(out, onlyActive, sort, item);
      AddAwardFirst(out, m_vergabeBieter);
      return out.GetSize();
    case NuBieterCalcVergabe: return GetCalcVergabeBieter(out, onlyActive);
    default: return 0;
  }
}

// Index 99 is reserved for the award bidder. Other indexes count through the active bidders in the
// default order, so with two active virtual bidders in front, index 2 is the first real one. An
// index out of range gives null.
ZRVergabeBieter* ZRVergabeEinheit::GetBieter(int index) {
  if (index == 99) return GetVergabeBieter();
  BieterArray all;
  GetBieter(all, NuBieterAll, 1, NuSortDefault, nullptr);
  return index >= 0 && index < all.GetSize() ? all.GetAt(index) : nullptr;
}

int ZRVergabeEinheit::GetBieter(ZRVergabeBieter*& out, int mask) {
  out = nullptr;
  const unsigned bits = static_cast<unsigned>(mask);
  for (ZRVergabeBieter* bidder : {m_eigenKalkulationBieter, m_gdvBieter, m_idealBieter, m_mittelwertBieter, m_maximaBieter}) {
    // Every bit of the mask must be set in the bidder's state; one of two requested bits is not a
    // match. The first match in the list order wins, and a mask of 0 matches the first bidder that
    // exists.
    if (bidder && (bidder->GetBieterState() & bits) == bits) {
      out = bidder;
      return 1;
    }
  }
  // The award bidder is the last resort and is chosen by the mask bit alone, without looking at
  // its state.
  if ((bits & ZRVergabeBieter::TYPE_VERGABE) != 0 && m_vergabeBieter) {
    out = m_vergabeBieter;
    return 1;
  }
  return 0;
}

int ZRVergabeEinheit::HasBieter(ZRVergabeBieter* bidder) {
  if (!bidder) return 0;
  BieterArray all;
  // These three kinds append, so one array collects them all; NuBieterAll would empty it and lacks
  // the calculated bidders. The award bidder is found only while the unit is awarded fully or
  // partly.
  GetBieter(all, NuBieterReal, 0, NuSortNone, nullptr);
  GetBieter(all, NuBieterCalcBezug, 0, NuSortNone, nullptr);
  GetBieter(all, NuBieterVirtual, 0, NuSortNone, nullptr);
  return all.Find(bidder) >= 0 ? 1 : 0;
}

int ZRVergabeEinheit::HasRealBieter(ZRVergabeBieter* bidder) {
  if (!bidder) return 0;
  BieterArray real;
  GetRealVergabeBieter(real, 0, NuSortNone, nullptr);
  return real.Find(bidder) >= 0 ? 1 : 0;
}

// ---- cheapest real bidders and the alignment reference -------------------------------------

int ZRVergabeEinheit::GetGuenstigteRealeBieter(unsigned char qt, BieterArray& out) {
  // A result of 0 means no list is stored for this quantity type, and the array is then left as it
  // was.
  auto it = m_guenstigsteRealeBieter.find(qt);
  if (it == m_guenstigsteRealeBieter.end()) return 0;
  for (ZRVergabeBieter* bidder : it->second) out.Add(bidder);
  return 1;
}

int ZRVergabeEinheit::SetGuenstigteRealeBieter(BieterArray& bidders, unsigned char qt, int& changed) {
  changed = 0;
  std::vector<ZRVergabeBieter*> fresh;
  fresh.reserve(static_cast<std::size_t>(bidders.GetSize()));
  for (int i = 0; i < bidders.GetSize(); ++i) fresh.push_back(bidders.GetAt(i));
  auto it = m_guenstigsteRealeBieter.find(qt);
  const std::vector<ZRVergabeBieter*> none;
  // The order counts: A, B against a stored B, A is a change. A missing entry compares like an
  // empty list, so storing an empty list where none exists changes nothing and creates no entry.
  if ((it == m_guenstigsteRealeBieter.end() ? none : it->second) == fresh) return 1;
  changed = 1;
  m_guenstigsteRealeBieter[qt] = std::move(fresh);
  return 1;
}

int ZRVergabeEinheit::SetGuenstigteRealeBieterAfterCalCulation(unsigned char qt, int& changed) {
  changed = 0;
  ZRLV* lv = GetLV();
  ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
  ZRLVItem* root = tree ? tree->GetRootItem() : nullptr;
  if (!root) return 0;
  BieterArray first;
  // Takes the bidders of rank 1 at the root item. Without a root the method has already returned 0
  // and the stored list stays.
  root->GetNuBieterWithRang(1, qt, this, first, 1);
  return SetGuenstigteRealeBieter(first, qt, changed);
}

ZRExtendedNumber ZRVergabeEinheit::GetEPAngleichungsSummeProBieter(int /*index*/, unsigned char /*qt*/,
                                                                    ZRVergabeBieter* bidder) const {
  if (!bidder) return {};
  // The sum is looked up by bidder alone; index and quantity type play no part. A bidder without
  // an entry gets an empty number, not zero.
  auto it = m_epAngleichungsSummeProBieter.find(bidder);
  return it == m_epAngleichungsSummeProBieter.end() ? ZRExtendedNumber() : it->second;
}

ZRVergabeBieter* ZRVergabeEinheit::GetDefaultNuEPAngleichungRef() {
  ZRLV* lv = GetLV();
  if (!lv || !theOptMgrPtr) return nullptr;
  const ZRBOCategory* category = lv->GetCategory();
  if (!category) return nullptr;
  int value = 0;
  // The option is read for the LV's category. The result is null when it cannot be read, when its
  // value is outside 1 to 5, or when the chosen bidder does not exist.
  if (!theOptMgrPtr->GetOption(kDefaultAngleichungOptionId, value, category)) return nullptr;
  switch (value) {
    case 1: return m_eigenKalkulationBieter;
    case 2: return m_gdvBieter;
    case 3: return m_idealBieter;
    case 4: return m_mittelwertBieter;
    case 5: return m_maximaBieter;
    default: return nullptr;
  }
}

void ZRVergabeEinheit::SortMixedRang(BieterArray& bidders) {
  if (m_maximaBieter) {
    const int at = bidders.Find(m_maximaBieter);
    if (at >= 0 && at != bidders.GetSize() - 1) {
      bidders.RemoveAt(at);
      bidders.Add(m_maximaBieter);
    }
  }
  // Looked up only after the Maxima bidder has moved to the end, because that move can shift this
  // index by one.
  const int avgAt = m_mittelwertBieter ? bidders.Find(m_mittelwertBieter) : -1;
  if (avgAt < 0) return;
  ZRLV* lv = GetLV();
  ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
  ZRLVItem* root = tree ? tree->GetRootItem() : nullptr;
  if (!root) return;
  const unsigned char qt = lv->GetMengenTyp();
  const ZRExtendedNumber average = root->GetNuGP(1, qt, this, m_mittelwertBieter);
  for (int i = avgAt + 1; i < bidders.GetSize(); ++i) {
    ZRVergabeBieter* bidder = bidders.GetAt(i);
    if (!bidder->IsReal()) continue;
    if (EmptyLowGreater(root->GetNuGP(1, qt, this, bidder), average)) continue;
    // Inserting before removing keeps both indexes valid: avgAt lies before i, so the insertion
    // does not shift it. The array holds the bidder twice for a moment.
    bidders.InsertAfter(i, m_mittelwertBieter);
    bidders.RemoveAt(avgAt);
    return;
  }
}
