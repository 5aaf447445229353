// The take-over of cost estimates from the positions of another offer LV,
// paired by their STLB keys.

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVAssocExchange.h"
#include "lvkinds/ZRLVAngebot.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRTreeIterator.h"

namespace {

// Copies cost estimates from positions of a source offer LV to positions of this LV that have a
// key but no calculated costs yet. The candidates are gathered here and the source's positions are
// entered in a hash ordered by key; each candidate then looks for its partner by the whole key or
// by shortened ones. A partner's tree is copied only if this LV's cost structure knows its cost
// types. When the two structures differ, the copied trees are switched to the target's cost types
// afterwards, and a recalculation is requested last.
constexpr unsigned kActionMustRecalc = 5129;

// A key counts when it is not empty and no two-character text ending in a tab.
bool IsCountingKey(const ZRString& key) {
  // A text such as "A" plus tab has length 2 and does not count, while "AB" does.
  if (key.IsEmpty()) return false;
  return !(key.GetLength() == 2 && key[1] == '\t');
}

// The positions of the LV's tree in pre-order below the root.
template <class F>
void ForEachPosition(ZRLV& lv, F&& visit) {
  ZRLVItemTree* tree = lv.GetLVItemTree();
  ZRNode* root = tree ? tree->GetRoot() : nullptr;
  if (!root) return;
  for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next())
    if (auto* position = dynamic_cast<ZRLVPosition*>(ZRLVItem::FromNode(it.Current()))) visit(position);
}

// A Vorwert that is set but not referenced does not count. The test keeps such positions out of
// the candidates in the target and marks their estimate as virtual in the source.
bool TakesFromVorwert(ZRLVPosition* position) {
  return position->GetVorwert() != nullptr && position->IsVorwertReferenced() != 0;
}

}  // namespace

// ---- option ------------------------------------------------------------------------------------

ZRLVKostAnsatzUebernehmenOption::ZRLVKostAnsatzUebernehmenOption(ZRLVAngebot* target) : m_ziel(target) {
  m_bemerkung.LoadOrDefault(15813, "");
}

// A new member has to be added here and in the comparison below, or a changed option would be lost
// or pass as equal.
ZRLVKostAnsatzUebernehmenOption& ZRLVKostAnsatzUebernehmenOption::operator=(
    const ZRLVKostAnsatzUebernehmenOption& other) {
  m_quelle = other.m_quelle;
  m_kostenArtenBehandlung = other.m_kostenArtenBehandlung;
  m_vergleichSTLNr = other.m_vergleichSTLNr;
  m_min = other.m_min;
  m_max = other.m_max;
  m_bemerkungEintragen = other.m_bemerkungEintragen;
  m_bemerkung = other.m_bemerkung;
  return *this;
}

bool ZRLVKostAnsatzUebernehmenOption::operator==(const ZRLVKostAnsatzUebernehmenOption& other) const {
  return m_quelle == other.m_quelle && m_kostenArtenBehandlung == other.m_kostenArtenBehandlung &&
         m_vergleichSTLNr == other.m_vergleichSTLNr && m_min == other.m_min && m_max == other.m_max &&
         m_bemerkungEintragen == other.m_bemerkungEintragen && m_bemerkung == other.m_bemerkung;
}

// An unknown cost type treatment becomes 1, an unknown comparison 0, the exact one. The bounds are
// not compared with each other: with minimum 10 and maximum 5 the shortened search ends without a
// hit.
void ZRLVKostAnsatzUebernehmenOption::Check() {
  if (m_kostenArtenBehandlung != 0 && m_kostenArtenBehandlung != 1) m_kostenArtenBehandlung = 1;
  if (m_vergleichSTLNr != 0 && m_vergleichSTLNr != 1) m_vergleichSTLNr = 0;
  if (m_min <= 0) m_min = 1;
  if (m_max > 16) m_max = 16;
}

// ---- candidates, source keys and the shortened search -------------------------------------------

int ZRLVAngebot::GetItemPosArr(ZRPtrArray<ZRLVPosition*>& positions, int& numInternPos, int& numVorwert,
                               int& numCalculated) {
  // The counters and the list are added to, not reset; the return value covers just the positions
  // added in this call.
  int count = 0;
  const MengenTyp qt = GetMengenTyp();
  ForEachPosition(*this, [&](ZRLVPosition* position) {
    if (!IsCountingKey(position->GetTextForStLB())) return;
    // The order of the tests decides, since a position is counted once: one with an internal
    // position and an empty sum goes to numInternPos and is no candidate.
    if (position->HasInternPos()) {
      ++numInternPos;
    } else if (TakesFromVorwert(position)) {
      ++numVorwert;
    } else if (position->GetEKTSum(1, qt).IsEmpty()) {
      positions.Add(position);
      ++count;
    } else {
      ++numCalculated;
    }
  });
  return count;
}

int ZRLVAngebot::GetItemPosHash(int type, ZRSmallHash<ZRString, ZRLVPosition*>& hash) {
  // The pairs are gathered, ordered by key and entered from the smallest:
  // each entry then lands at the end of the hash.
  std::vector<std::pair<ZRString, ZRLVPosition*>> pairs;
  // Any other type gathers nothing. The hash is not emptied, so entries it already holds also
  // count in the size returned.
  ForEachPosition(*this, [&](ZRLVPosition* position) {
    if (type == 0) {
      ZRString key = position->GetTextForStLB();
      if (IsCountingKey(key)) pairs.emplace_back(std::move(key), position);
    } else if (type == 1) {
      pairs.emplace_back(position->GetOrdnungsZahl(), position);
    }
  });
  // The sort must be stable: equal keys stay in walk order, and the choice of the first or last
  // one below rests on that.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    return std::string_view(a.first.c_str(), a.first.GetLength()) <
           std::string_view(b.first.c_str(), b.first.GetLength());
  });
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Equal keys: by STLB text the first in walk order stays, by OZ the last.
    const bool sameAsNext = i + 1 < pairs.size() && pairs[i + 1].first == pairs[i].first;
    // With key A at p1, B at p2 and A at p3 the sorted order is p1, p3, p2. Type 0 skips p3 and
    // keeps p1 for A; type 1 skips p1 and keeps p3.
    const bool sameAsPrevious = i > 0 && pairs[i - 1].first == pairs[i].first;
    if (type == 0 && sameAsPrevious) continue;
    if (type == 1 && sameAsNext) continue;
    hash.SetAt(pairs[i].first, pairs[i].second);
  }
  return hash.GetCount();
}

// Tries the longest candidate first, so the closest partner wins. `reduced` is set to 1 but never
// cleared, so the caller must pass it in as 0.
ZRLVPosition* ZRLVAngebot::SearchMinMax(ZRSmallHash<ZRString, ZRLVPosition*>& hash, const ZRString& key,
                                        int minimum, int maximum, int& reduced) {
  const int length = key.GetLength();
  if (length < minimum) return nullptr;
  // Key "ABCD" with minimum 2 and maximum 10 gives 2 steps: "ABCD", "ABC" and "AB" are tried. If
  // the hash holds "ABX" and "ACD", the first two fail and "AB" finds "ABX".
  const int steps = std::min(maximum, length) - minimum;
  if (steps < 0) return nullptr;
  for (int i = 0; i <= steps; ++i) {
    const ZRString candidate = key.Left(length - i);
    // The keys that begin with the candidate follow one another from the
    // first key not below it: only that one needs a look.
    const int at = hash.FindInsertPos(candidate);
    // No key is as large as the candidate, yet a shorter one may still hit: with "ABX" alone in
    // the hash, "ABZ" lands behind it but "AB" finds it.
    if (at >= hash.GetCount()) continue;
    const ZRString& found = hash.GetKeyAt(at);
    // The length is tested first so that the comparison does not read past the end of a shorter
    // key.
    if (found.GetLength() < candidate.GetLength() ||
        std::string_view(found.c_str(), static_cast<std::size_t>(candidate.GetLength())) !=
            std::string_view(candidate.c_str(), static_cast<std::size_t>(candidate.GetLength())))
      continue;
    // A whole key that is merely the beginning of the found one also counts as reduced: "ABC"
    // finding "ABCD" sets it at i = 0.
    if (i > 0 || found.GetLength() > candidate.GetLength()) reduced = 1;
    return hash.GetValueAt(at);
  }
  return nullptr;
}

bool ZRLVAngebot::IsAllKAinDict(ZRLVKostenAnsatzItem* tree, const std::set<std::string>& codes) {
  if (!tree) return true;
  UsedMap used(8);
  GetUsedKAS(tree, used);
  for (int i = 0; i < used.GetCount(); ++i) {
    auto* k = dynamic_cast<ZRKostenart*>(used.GetKeyAt(i));
    if (!k) continue;
    // Compared by code text, because the tree's cost types may belong to another structure and
    // their pointers would not match.
    if (!codes.count(std::string(k->GetKas().c_str()))) return false;
  }
  return true;
}

void ZRLVAngebot::CopyKostenAnsatzTree(ZRLVKostenAnsatzItem* tree, ZRLVPosition* position, bool isVirtual) {
  if (!tree || !position) return;
  ZRLVItem* made = nullptr;
  CopyItemTree(tree, made, false, nullptr, nullptr, 0);
  auto* copy = dynamic_cast<ZRLVKostenAnsatzItem*>(made);
  if (!copy) {
    // A copy of another type is of no use to the position and is deleted here, as nothing else has
    // taken it over.
    if (made) made->Delete();
    return;
  }
  if (isVirtual) {
    for (ZRTreePreOrderIterator it(copy); !it.IsDone(); it.Next()) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(it.Current()));
      // In a virtual tree the lines get factor 1; the root is left as copied.
      if (line && !line->IsLVItemKostenAnsatzRoot()) line->SetFaktor(ZRNumber(1.0));
    }
  }
  position->SetKostenAnsatzTree(copy);
  // The copied root is pointed at its new position, so that the link holds in both directions.
  if (auto* root = dynamic_cast<ZRLVKostenAnsatzRoot*>(copy)) root->SetPosition(position);
  position->SetModified(1);
}

// ---- the take-over ---------------------------------------------------------------------------------

bool ZRLVAngebot::KostenansatzUebernehmen(ZRLVKostAnsatzUebernehmenOption& option,
                                          ZRLVKostAnsatzUebernehmenResult& result) {
  ZRLVAngebot* source = option.GetQuellLVPtr();
  // Without a source, or on an LV that may not be changed, nothing is taken.
  if (!source || !IsModifyAllowed(1)) return true;

  ZRPtrArray<ZRLVPosition*> candidates;
  GetItemPosArr(candidates, result.NumHasInternPos(), result.NumHasVorwert(), result.NumWasCalculated());
  ZRSmallHash<ZRString, ZRLVPosition*> hash(8);
  // Type 0 keys the source by the same text the candidates are looked up with.
  source->GetItemPosHash(0, hash);

  auto* targetStructure = dynamic_cast<ZRKostenstruktur*>(GetKostenstruktur());
  auto* sourceStructure = dynamic_cast<ZRKostenstruktur*>(source->GetKostenstruktur());
  std::set<std::string> codes;
  if (targetStructure)
    for (ZRKostenart* k : targetStructure->GetKostenarten())
      if (k) codes.insert(std::string(k->GetKas().c_str()));
  // With one shared structure neither the code check nor the later exchange is needed.
  const bool sameStructure = targetStructure == sourceStructure;

  std::vector<ZRLVPosition*> copied;
  for (int c = 0; c < candidates.GetSize(); ++c) {
    ZRLVPosition* candidate = candidates.GetAt(c);
    const ZRString key = candidate->GetTextForStLB();
    ZRLVPosition* found = nullptr;
    int reduced = 0;
    if (option.GetVergleichSTLNrExakt() == 0) {
      if (ZRLVPosition** hit = hash.FindValue(key)) found = *hit;
      if (found) ++result.NumExaktTreffer();
    } else {
      // Both bounds are raised by 2, so the defaults 1 and 16 reach the search as 3 and 18.
      found = SearchMinMax(hash, key, option.GetMin() + 2, option.GetMax() + 2, reduced);
      if (found) ++(reduced == 1 ? result.NumReduzTreffer() : result.NumExaktTreffer());
    }
    if (!found) continue;

    const bool isVirtual = found->HasInternPos() || TakesFromVorwert(found);
    // A source position with an internal position or a referenced Vorwert is asked for its
    // estimate through GetKostenAnsatzTree; the others give their own tree.
    ZRLVKostenAnsatzItem* tree = isVirtual ? found->GetKostenAnsatzTree(1, 0, true) : found->GetRealKostenAnsatzTree();
    // The hit has been counted by now, so the hits can exceed the copied and ignored positions
    // together.
    if (!tree) continue;
    if (!sameStructure && !IsAllKAinDict(tree, codes)) {
      ++result.NumPosKAnsIgnoriert();
      continue;
    }
    CopyKostenAnsatzTree(tree, candidate, isVirtual);
    if (reduced == 1) candidate->SetBemerkung(option.GetBemerkungsText());
    ++result.NumPosKAnsKopiert();
    copied.push_back(candidate);
  }

  // The counters are not reset at the start, so this test expects a fresh result object.
  if (result.NumPosKAnsKopiert() <= 0) return true;
  if (!sameStructure && sourceStructure && targetStructure) {
    ZRLVAssocExchange exchange;
    ZRLVItemTree* sourceTree = source->GetLVItemTree();
    std::unique_ptr<ZRLV::KostenartMap> map(exchange.GenerateKostenartenDictFromKasWithVW(
        sourceStructure, targetStructure, source, this, sourceTree ? ZRLVItem::FromNode(sourceTree->GetRoot()) : nullptr,
        nullptr));
    // Only the trees copied in this run take the target's cost types: the
    // replacement deletes lines whose cost type the map lacks, and the other
    // candidates' own lines must stay.
    if (map)
      for (ZRLVPosition* position : copied) KostenStundenartenErsetzen(position, map.get(), 0, 0, 1);
  }
  SetModified(1);
  theActionPool.ExecuteActionsFor(this, kActionMustRecalc, kActionMustRecalc, nullptr);
  return true;
}
