#pragma once
// ZRStatesPool: per state-set id, the states (codes) of the set with their
// display texts, in the order they were added. Choice lists show the texts
// and write back the code of the chosen text.

#include <map>
#include <utility>
#include <vector>

#include "support/ZRString.h"

template <class T>
class ZRStatesPool {
 public:
  // Makes the set when missing, then enters the code with the empty text
  // (a code already there keeps its text).
  void AddState(long set, T code) {
    auto& states = m_sets[set];
    for (auto& s : states)
      if (s.first == code) return;
    states.emplace_back(code, ZRString());
  }
  // Replaces the text of a code the set holds; anything else changes nothing.
  void SetStateText(long set, T code, const ZRString& text) {
    auto it = m_sets.find(set);
    if (it == m_sets.end()) return;
    for (auto& s : it->second)
      if (s.first == code) s.second = text;
  }
  bool HasSet(long set) const { return m_sets.count(set) != 0; }
  int GetNumStates(long set) const {
    auto it = m_sets.find(set);
    return it == m_sets.end() ? 0 : static_cast<int>(it->second.size());
  }
  // The texts of the set's states, each followed by "|".
  ZRString GetStateTexts(long set) const {
    ZRString out;
    auto it = m_sets.find(set);
    if (it == m_sets.end()) return out;
    for (const auto& s : it->second) out += s.second + "|";
    return out;
  }
  // The code of the first state whose text equals the text; `none` when no state has it.
  T GetStateOfText(long set, const ZRString& text, T none = T()) const {
    auto it = m_sets.find(set);
    if (it == m_sets.end()) return none;
    for (const auto& s : it->second)
      if (s.second == text) return s.first;
    return none;
  }
  // The text of a code, empty when the set does not hold it.
  ZRString GetStateText(long set, T code) const {
    auto it = m_sets.find(set);
    if (it == m_sets.end()) return {};
    for (const auto& s : it->second)
      if (s.first == code) return s.second;
    return {};
  }

 private:
  std::map<long, std::vector<std::pair<T, ZRString>>> m_sets;
};

// The pool of single-byte states of the process.
extern ZRStatesPool<unsigned char> theZRStateUCharPool;
