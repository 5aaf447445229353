// Overhead positions of an order LV: the overheads of a final sheet become
// positions under a group with the OZ 99 at the end of the root, each with
// cost lines of the overhead cost type that take a share of a base cost.

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "positions/ZRLVGroup.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZREndblattGmkPos.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVPosition.h"

ZREndblattGmkPos::ZREndblattGmkPos(const ZREndblattGmkPos& other)
    : m_kurzText(other.m_kurzText),
      m_kostenart(other.m_kostenart),
      m_waehrung(other.m_waehrung),
      m_prozentJeKostenart(other.m_prozentJeKostenart
                               ? std::make_unique<ZRGmkProzentDict>(*other.m_prozentJeKostenart)
                               : nullptr) {}

ZREndblattGmkPos& ZREndblattGmkPos::operator=(const ZREndblattGmkPos& other) {
  if (this == &other) return *this;
  m_kurzText = other.m_kurzText;
  m_kostenart = other.m_kostenart;
  m_waehrung = other.m_waehrung;
  m_prozentJeKostenart =
      other.m_prozentJeKostenart ? std::make_unique<ZRGmkProzentDict>(*other.m_prozentJeKostenart) : nullptr;
  return *this;
}

namespace {

ZRLVItem* FirstTopLevelPosItem(ZRLVItem* root) {
  for (int i = 0; i < root->GetNumChilds(); ++i) {
    ZRLVItem* child = root->GetChildItemAt(i);
    if (child && child->IsLVItemPosItem()) return child;
  }
  return nullptr;
}

}  // namespace

bool ZRLVAuftrag::AddGMKPositions(ZRLVItem* root, ZRPtrArray<ZREndblattGmkPos*>* records,
                                  ZRSmallHash<ZRKostenart*, ZRNumber>* costs) {
  if (!root) return false;

  // Positions may not stand beside groups on the top level: the first one
  // there moves into a group of its own before the overhead group is added.
  if (FirstTopLevelPosItem(root)) {
    ZRLVGroup* holder = CreateGroup();
    root->AddChild(holder);
    ZRLVItem* first = FirstTopLevelPosItem(root);
    holder->AddChild(first);
    root->RemoveChildAt(root->IndexOfChild(first), 0);
  }

  ZRLVGroup* group = CreateGroup();
  group->SetOrdnungsZahl(ZRString(std::to_string(99)));
  ZRString title;
  title.LoadOrDefault(16720, "");
  group->SetKurzText(title);
  root->AddChild(group);

  const int count = records ? records->GetSize() : 0;
  for (int k = 1; k <= count; ++k) {
    ZREndblattGmkPos* record = records->GetAt(k - 1);
    if (!record) continue;
    ZRLVPosition* pos = CreatePosition();
    group->AddChild(pos);
    pos->SetOrdnungsZahl(ZRString("99." + std::to_string(k)));
    pos->SetKurzText(record->m_kurzText);
    pos->SetLVMenge(ZRFormulaNumber(ZRNumber(1.0)), 0);
    pos->SetFlag(2, 'G');

    ZRGmkProzentDict* percentages = record->m_prozentJeKostenart.get();
    if (!percentages || percentages->IsEmpty()) continue;
    pos->SetKostenAnsatzTree(new ZRLVKostenAnsatzRoot);
    ZRLVKostenAnsatzItem* tree = pos->GetKostenAnsatzTree(1, 0, true);
    auto* kasRoot = tree ? dynamic_cast<ZRLVKostenAnsatzRoot*>(tree->GetRoot()) : nullptr;
    if (!kasRoot) continue;
    kasRoot->SetPosition(pos);
    for (int i = 0; i < percentages->GetCount(); ++i) {
      auto* line = new ZRLVKostenAnsatzItem;
      line->SetKostenArt(record->m_kostenart, 1);
      const ZRNumber percent = percentages->GetValueAt(i);
      line->SetMenge(percent.IsEmpty() ? ZRNumber() : ZRNumber(percent / ZRNumber(100.0)), 1);
      if (costs) {
        if (const ZRNumber* base = costs->FindValue(percentages->GetKeyAt(i))) {
          line->SetAnsatz(
              ZRFormulaCurrencyNumber(theCurrencyConversionManager.ConvertToCurrency(*base, record->m_waehrung)), 0);
        }
      }
      if (line->GetMenge().IsEmpty()) {
        delete line;
        continue;
      }
      kasRoot->AddChild(line);
    }
  }
  return true;
}
