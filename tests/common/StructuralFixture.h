#pragma once
// Shared builder of the tests of structural edits (conversions, level changes,
// clipboard text, OZ renumbering and checks): the item fixture's tree becomes
// the LV's item tree, so the LV's factories and facade work on it, and the
// actions and model messages of an edit are recorded.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "common/ItemFixture.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRActionPool.h"

namespace korvel::test {

struct FiredAction {
  const void* source;
  unsigned id;
  long parameter;
  const void* data;
  bool operator==(const FiredAction& o) const {
    return source == o.source && id == o.id && parameter == o.parameter && data == o.data;
  }
};

inline std::ostream& operator<<(std::ostream& os, const FiredAction& f) {
  return os << "{" << f.source << ", " << f.id << ", " << f.parameter << ", " << f.data << "}";
}

// Records the actions of the given ids, from any source.
class ActionLog {
 public:
  explicit ActionLog(std::vector<unsigned> ids) {
    for (unsigned id : ids) theActionPool.AddAction(new ZRAction<ActionLog>(this, &ActionLog::On), nullptr, id);
  }
  ~ActionLog() { theActionPool.RemoveAllActionsOf(this); }
  ActionLog(const ActionLog&) = delete;
  ActionLog& operator=(const ActionLog&) = delete;
  void On(void* source, unsigned id, long parameter, void* data) { fired.push_back({source, id, parameter, data}); }
  // The actions of one id, in order.
  std::vector<FiredAction> Of(unsigned id) const {
    std::vector<FiredAction> out;
    for (const FiredAction& f : fired)
      if (f.id == id) out.push_back(f);
    return out;
  }
  std::vector<FiredAction> fired;
};

// Answers every model message with a scripted answer and keeps the ids.
class ScriptedAnswers {
 public:
  explicit ScriptedAnswers(int answer) : m_answer(answer) {
    theActionPool.AddAction(new ZRAction<ScriptedAnswers>(this, &ScriptedAnswers::On), nullptr,
                            ACTION_SHOW_MODEL_MESSAGE);
  }
  ~ScriptedAnswers() { theActionPool.RemoveAllActionsOf(this); }
  ScriptedAnswers(const ScriptedAnswers&) = delete;
  ScriptedAnswers& operator=(const ScriptedAnswers&) = delete;
  void On(void*, unsigned, long, void* data) {
    auto* message = static_cast<ZRKorvelException*>(data);
    ids.push_back(message->GetErrorId());
    message->SetUserAnswer(m_answer);
  }
  std::vector<unsigned> ids;

 private:
  int m_answer;
};

// The item fixture with its tree as the LV's item tree.
class StructuralFixture : public ItemFixture {
 protected:
  StructuralFixture() : m_itemTree(Lv()) {
    m_itemTree.SetRoot(Tree().Root());
    Lv()->SetLVItemTree(&m_itemTree);
  }
  ~StructuralFixture() override { Lv()->SetLVItemTree(nullptr); }

  ZRLVRoot* Root() { return Tree().Root(); }
  ZRLVItemTree& LvTree() { return m_itemTree; }
  // The children of a node, in order.
  static std::vector<ZRNode*> Kids(const ZRNode* node) {
    std::vector<ZRNode*> out;
    for (int i = 0; i < node->ZRNode::GetNumChilds(); ++i) out.push_back(node->ZRNode::GetChildAt(i));
    return out;
  }

  ZRLVItemTree m_itemTree;
};

}  // namespace korvel::test
