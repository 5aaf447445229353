#include "award/ZRVergabeEinheit.h"

#include "award/ZRAuftragsLvUpdateHelper.h"
#include "award/ZRVergabeBieter.h"
#include "platform/ZRDataExchange.h"

// The award unit is a stored record; its root and the bidder are registered
// with the class manager by the work that gives them their rows; until then
// they have a run-time class (their references and trees use it) and class
// id 0.
#define KORVEL_AWARD_RUNTIME(cls, base)                                     \
  ZRModelObject* cls::CreateObject() { return new (std::nothrow) cls; }    \
  ZR_IMPLEMENT_RUNTIME(cls, base, &cls::CreateObject)                       \
  unsigned short cls::m_classId = 0;

ZR_IMPLEMENT_DYNCREATE(ZRVergabeEinheit, ZRPersistentNode, 2565)
KORVEL_AWARD_RUNTIME(ZRVergabeEinheitRoot, ZRVergabeEinheit)
KORVEL_AWARD_RUNTIME(ZRVergabeBieter, ZRPersistentNode)

ZRPersistentNode* ZRVergabeEinheitTree::CreateRootNode() {
  auto* root = new ZRVergabeEinheitRoot;
  root->SetTree(this);
  return root;
}

void ZRVergabeEinheit::DoDataExchange(ZRDataExchange& dx) {
  ZRPersistentNode::DoDataExchange(dx);
  dx.Exchange("VERGEINHEIT", "VERG", "m_kurzBezPtr", m_kurzBez, m_classId);
  dx.Exchange("VERGEINHEIT", "VPOS", "m_pos", m_pos, m_classId);
}

void ZRVergabeEinheit::SetKurzBez(const ZRString& text) {
  if (text == m_kurzBez) return;
  m_kurzBez = text;
  SetModified(1);
}

void ZRVergabeEinheit::SetPos(int pos) {
  if (pos == m_pos) return;
  m_pos = pos;
  SetModified(1);
}

std::unique_ptr<ZRAuftragsLvUpdateHelper> ZRVergabeEinheit::CreateAuftragsLvUpdateHelper() {
  return std::make_unique<ZRAuftragsLvUpdateHelper>(this);
}

ZRVergabeBieter* ZRVergabeEinheit::GetBieter(int number) {
  if (number == 99) return GetVergabeBieter();
  if (number < 0) return nullptr;
  ZRPtrArray<ZRVergabeBieter*> list;
  GetBieter(list, 0, 1, 8, 0);
  return number < list.GetSize() ? list[number] : nullptr;
}
