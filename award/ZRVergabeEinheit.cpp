#include "award/ZRVergabeEinheit.h"

#include "award/ZRVergabeBieter.h"

// The award unit, its root and the bidder are registered with the class
// manager by the work that gives them their rows; until then they have a
// run-time class (their references and trees use it) and class id 0.
#define KORVEL_AWARD_RUNTIME(cls, base)                                     \
  ZRModelObject* cls::CreateObject() { return new (std::nothrow) cls; }    \
  ZR_IMPLEMENT_RUNTIME(cls, base, &cls::CreateObject)                       \
  unsigned short cls::m_classId = 0;

KORVEL_AWARD_RUNTIME(ZRVergabeEinheit, ZRPersistentNode)
KORVEL_AWARD_RUNTIME(ZRVergabeEinheitRoot, ZRVergabeEinheit)
KORVEL_AWARD_RUNTIME(ZRVergabeBieter, ZRPersistentNode)

ZRPersistentNode* ZRVergabeEinheitTree::CreateRootNode() {
  auto* root = new ZRVergabeEinheitRoot;
  root->SetTree(this);
  return root;
}
