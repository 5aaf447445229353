/*
 * Builds item trees for tests on top of the LV builder. An item is linked below its parent first
 * and numbered afterwards, and from then on it belongs to the tree under the root. The resource
 * strings are set at program start and again by the constructors, before they make an LV or an
 * item.
 */
#include "common/ItemFixture.h"

#include "platform/Host.h"

namespace korvel::test {

void SetItemResourceStrings() {
  korvel::host::SetResourceString(16827, "offen");
  korvel::host::SetResourceString(16828, "weitergegeben");
  korvel::host::SetResourceString(16829, "zurueck");
  korvel::host::SetResourceString(19707, "Basisdaten mit Waehrung");
}

// Items load the pass-on labels once per process, at the first item made:
// the texts are in place before any test runs.
const bool kItemResourceStringsSet = (SetItemResourceStrings(), true);

ItemTree::ItemTree(ZRLV* lv) {
  SetItemResourceStrings();
  m_root = std::make_unique<ZRLVRoot>();
  m_root->SetLv(lv);
}

ItemTree::~ItemTree() = default;

ZRLVGroup* ItemTree::AddGroup(ZRLVItem* parent, const ZRString& oz) {
  auto* g = Add(parent, new ZRLVGroup);
  g->SetOrdnungsZahl(oz);
  return g;
}

ZRLVPosition* ItemTree::AddPosition(ZRLVItem* parent, const ZRString& oz) {
  auto* p = Add(parent, new ZRLVPosition);
  p->SetOrdnungsZahl(oz);
  return p;
}

ZRLVTextPosition* ItemTree::AddTextPosition(ZRLVItem* parent) { return Add(parent, new ZRLVTextPosition); }

ZRLVInternPosition* ItemTree::AddInternPosition(ZRLVItem* parent, const ZRString& oz) {
  auto* i = Add(parent, new ZRLVInternPosition);
  i->SetOrdnungsZahl(oz);
  return i;
}

ItemFixture::ItemFixture(LvKind kind) {
  SetItemResourceStrings();
  // The plain double already derives from the spy template, so AddLV gives it the same records
  // that AddSpyLV gives the real kinds.
  m_lv = kind == LvKind::Plain ? m_project.AddLV(kind) : m_project.AddSpyLV(kind);
  m_tree = std::make_unique<ItemTree>(m_lv);
}

}  // namespace korvel::test
