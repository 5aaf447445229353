// Formula parameters of a position item: the two dictionaries by mark (values
// and definitions), their upkeep with the LV's set of parameter rows, the
// alignment of the values with the definitions of a previous value, and the
// writing of parameter values into the item's formulas.

#include <algorithm>
#include <vector>

#include "lv/ZRLV.h"
#include "positions/ZRLVParameter.h"
#include "positions/ZRLVPosItem.h"

namespace {
constexpr int kDictSize = 8;

ZRLVParameter* Lookup(ZRLVParameterDict* dict, const ZRString& mark) {
  if (!dict) return nullptr;
  ZRLVParameter** p = dict->FindValue(mark);
  return p ? *p : nullptr;
}
}  // namespace

ZRLVParameterDict* ZRLVPosItem::GetParameterWerteDict() {
  if (!m_parameterWerteDict) m_parameterWerteDict = new ZRLVParameterDict(kDictSize);
  return m_parameterWerteDict;
}

ZRLVParameterDict* ZRLVPosItem::GetParameterDict() {
  if (!m_parameterDict) m_parameterDict = new ZRLVParameterDict(kDictSize);
  return m_parameterDict;
}

int ZRLVPosItem::HasParameterWerte() { return m_parameterWerteDict && !m_parameterWerteDict->IsEmpty() ? 1 : 0; }
int ZRLVPosItem::HasParameter() { return m_parameterDict && !m_parameterDict->IsEmpty() ? 1 : 0; }

bool ZRLVPosItem::AddToParameterWerteDict(ZRLVParameter* parameter) {
  if (!parameter) return false;
  ZRLVParameterDict* dict = GetParameterWerteDict();
  if (dict->Contains(parameter->GetKennzeichen())) return false;
  parameter->SetPosRef(this);
  dict->SetAt(parameter->GetKennzeichen(), parameter);
  return true;
}

bool ZRLVPosItem::AddToParameterDict(ZRLVParameter* parameter) {
  if (!parameter) return false;
  ZRLVParameterDict* dict = GetParameterDict();
  if (dict->Contains(parameter->GetKennzeichen())) return false;
  parameter->SetPosRef(this);
  dict->SetAt(parameter->GetKennzeichen(), parameter);
  return true;
}

void ZRLVPosItem::AddToParameter(ZRLVParameter* parameter) {
  if (!parameter) return;
  // The LV stores the parameter: one that may not be changed takes none.
  if (ZRLV* lv = GetLv(); lv && !lv->IsModifyAllowed(1)) return;
  parameter->SetPosRef(this);
  if (ZRLV* lv = GetLv()) {
    lv->AddToFormelParameter(parameter, 1);
  } else if (std::find(m_heldParameters.begin(), m_heldParameters.end(), parameter) == m_heldParameters.end()) {
    parameter->IncrRefCounter();
    m_heldParameters.push_back(parameter);
  }
  ZRLVParameterDict* dict = parameter->IsWert() ? GetParameterWerteDict() : GetParameterDict();
  dict->SetAt(parameter->GetKennzeichen(), parameter);
}

void ZRLVPosItem::RemoveFromParameter(ZRLVParameter* parameter) {
  ZRLV* lv = GetLv();
  if (!parameter || !lv) return;
  // The mark is looked up before the row may go with the LV's set.
  const ZRString mark = parameter->GetKennzeichen();
  ZRLVParameterDict* dict = parameter->IsWert() ? m_parameterWerteDict : m_parameterDict;
  if (dict && Lookup(dict, mark) == parameter) dict->RemoveKey(mark);
  lv->RemoveFromFormelParameter(parameter, 1);
}

ZRLVParameter* ZRLVPosItem::GetParameterWert(const ZRString& mark) { return Lookup(m_parameterWerteDict, mark); }
ZRLVParameter* ZRLVPosItem::GetParameter(const ZRString& mark) { return Lookup(m_parameterDict, mark); }

ZRNumber ZRLVPosItem::GetWertForParameter(const ZRString& mark) {
  ZRLVParameter* p = GetParameterWert(mark);
  return p ? p->GetWert() : ZRNumber();
}

bool ZRLVPosItem::GetParameterDictWithChildren(ZRLVParameterDict* dict) {
  if (!dict) return false;
  if (m_parameterDict) {
    for (int i = 0; i < m_parameterDict->GetCount(); ++i) {
      ZRLVParameter* p = m_parameterDict->GetValueAt(i);
      if (!p) continue;
      const ZRString mark = p->GetKennzeichen();
      if (mark == "?" || dict->Contains(mark)) continue;
      dict->SetAt(mark, p);
    }
  }
  for (int i = 0; i < ZRNode::GetNumChilds(); ++i)
    if (auto* child = dynamic_cast<ZRLVPosItem*>(ZRNode::GetChildAt(i))) child->GetParameterDictWithChildren(dict);
  return true;
}

namespace {
void RemoveDict(ZRLVParameterDict*& dict, ZRLV* lv) {
  if (!dict) return;
  if (lv) {
    // The rows may go with the LV's set: the dictionary is done with first.
    std::vector<ZRLVParameter*> rows;
    for (int i = 0; i < dict->GetCount(); ++i) rows.push_back(dict->GetValueAt(i));
    dict->RemoveAll();
    for (ZRLVParameter* p : rows)
      if (p) lv->RemoveFromFormelParameter(p, 1);
  }
  delete dict;
  dict = nullptr;
}
}  // namespace

void ZRLVPosItem::RemoveParameterDict() { RemoveDict(m_parameterDict, GetLv()); }
void ZRLVPosItem::RemoveParameterWerteDict() { RemoveDict(m_parameterWerteDict, GetLv()); }

bool ZRLVPosItem::ApplyParameterWerteDict() {
  auto* vorwert = dynamic_cast<ZRLVPosItem*>(GetVorwert());
  if (!vorwert || !IsVorwertReferenced()) return false;

  ZRLVParameterDict definitions(kDictSize);
  vorwert->GetParameterDictWithChildren(&definitions);
  if (definitions.IsEmpty()) {
    RemoveParameterWerteDict();
    return false;
  }

  // A fresh internal position starts from the values of its position.
  if (!HasParameterWerte() && IsLVItemInternPosition() && (GetState() & 0x08) != 0) {
    ZRString freshText;
    freshText.LoadOrDefault(19537, "");
    auto* parent = dynamic_cast<ZRLVPosItem*>(GetParentItem());
    if (parent && GetKurzText() == freshText && parent->m_parameterWerteDict) {
      std::vector<ZRLVParameter*> values;
      for (int i = 0; i < parent->m_parameterWerteDict->GetCount(); ++i)
        values.push_back(parent->m_parameterWerteDict->GetValueAt(i));
      for (ZRLVParameter* v : values)
        if (v) AddToParameter(new ZRLVParameter(*v));
    }
  }

  if (m_parameterWerteDict) {
    std::vector<ZRLVParameter*> orphans;
    for (int i = 0; i < m_parameterWerteDict->GetCount(); ++i)
      if (!definitions.Contains(m_parameterWerteDict->GetKeyAt(i)))
        orphans.push_back(m_parameterWerteDict->GetValueAt(i));
    for (ZRLVParameter* p : orphans) RemoveFromParameter(p);
  }

  bool added = false;
  for (int i = 0; i < definitions.GetCount(); ++i) {
    ZRLVParameter* d = definitions.GetValueAt(i);
    if (!d) continue;
    if (ZRLVParameter* own = GetParameterWert(d->GetKennzeichen())) {
      own->SetBezeichnung(d->GetBezeichnung());
      continue;
    }
    auto* value = new ZRLVParameter(*d);
    value->SetFlag(1);
    AddToParameter(value);
    if (value->GetRefCounter() > 1) value->Delete();
    added = true;
  }
  return added;
}

void ZRLVPosItem::SetParamToValue() {
  bool changed = false;
  if (FormulaSetParamToValue(m_lvMenge, this)) {
    m_vaMenge = m_lvMenge;
    changed = true;
  }
  if (FormulaSetParamToValue(m_vorwertFaktorLeistung, this)) changed = true;
  if (changed) SetModified(1);
}

void ZRLVPosItem::ReleaseHeldParameters() {
  std::vector<ZRLVParameter*> held;
  held.swap(m_heldParameters);
  for (ZRLVParameter* p : held) p->Delete();
}

void ZRLVPosItem::CopyParameters(ZRLVPosItem& source) {
  if (source.m_parameterWerteDict) {
    for (int i = 0; i < source.m_parameterWerteDict->GetCount(); ++i) {
      ZRLVParameter* p = source.m_parameterWerteDict->GetValueAt(i);
      if (!p) continue;
      if (ZRLVParameter* own = GetParameterWert(p->GetKennzeichen())) own->SetWert(p->GetWert());
      else AddToParameter(new ZRLVParameter(*p));
    }
  }
  if (source.m_parameterDict) {
    for (int i = 0; i < source.m_parameterDict->GetCount(); ++i) {
      ZRLVParameter* p = source.m_parameterDict->GetValueAt(i);
      if (p && !GetParameter(p->GetKennzeichen())) AddToParameter(new ZRLVParameter(*p));
    }
  }
}
