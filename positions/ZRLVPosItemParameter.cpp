// Formula parameters of a position item: the two dictionaries by mark (values
// and definitions), their upkeep with the LV's set of parameter rows, the
// alignment of the values with the definitions of a previous value, and the
// writing of parameter values into the item's formulas.

#include <algorithm>
#include <vector>

#include "lv/ZRLV.h"
#include "platform/ZRMessages.h"
#include "positions/ZRLVParameter.h"
#include "positions/ZRLVPosItem.h"

namespace {
// Keeps a position item's formula parameters reachable by mark, in one dictionary for values and
// one for definitions. The dictionaries merely point at the rows; the hold on a row lies with the
// LV's set or, while the item has no LV, with its list of held parameters, which is handed over
// once an LV is known. Changes through AddToParameter and RemoveFromParameter keep dictionary and
// set in step. Aligning with a previous value and copying from another item both build on these
// two.
constexpr int kDictSize = 8;

ZRLVParameter* Lookup(ZRLVParameterDict* dict, const ZRString& mark) {
  // A missing dictionary, an unknown mark and a stored null pointer all come back as null, so
  // callers need one check.
  if (!dict) return nullptr;
  ZRLVParameter** p = dict->FindValue(mark);
  return p ? *p : nullptr;
}
}  // namespace

// Creates the dictionary on first use. Code that just reads goes through Attached() instead, so
// that asking does not create one.
ZRLVParameterDict* ZRLVPosItem::GetParameterWerteDict() {
  Attachments& attached = EditAttached();
  if (!attached.parameterWerteDict) attached.parameterWerteDict = new ZRLVParameterDict(kDictSize);
  return attached.parameterWerteDict;
}

ZRLVParameterDict* ZRLVPosItem::GetParameterDict() {
  Attachments& attached = EditAttached();
  if (!attached.parameterDict) attached.parameterDict = new ZRLVParameterDict(kDictSize);
  return attached.parameterDict;
}

// An absent dictionary and an empty one both count as having no values, and neither is created by
// the question.
int ZRLVPosItem::HasParameterWerte() {
  ZRLVParameterDict* dict = Attached().parameterWerteDict;
  return dict && !dict->IsEmpty() ? 1 : 0;
}

int ZRLVPosItem::HasParameter() {
  ZRLVParameterDict* dict = Attached().parameterDict;
  return dict && !dict->IsEmpty() ? 1 : 0;
}

// Enters the row in the dictionary alone, without telling the LV or taking a hold. If the mark is
// taken, it returns false and leaves the row's position reference as it was.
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
  // The position is set before the row reaches the LV, so the LV receives a row that already knows
  // its item.
  parameter->SetPosRef(this);
  if (ZRLV* lv = GetLv()) {
    lv->AddToFormelParameter(parameter, 1);
  } else if (const std::vector<ZRLVParameter*>& held = Attached().heldParameters;
             std::find(held.begin(), held.end(), parameter) == held.end()) {
    // Without an LV the item takes a hold of its own, once per row: adding the same row again does
    // not raise the count a second time.
    parameter->IncrRefCounter();
    EditAttached().heldParameters.push_back(parameter);
  }
  // The row itself decides which dictionary it belongs to. Unlike the two methods above, this one
  // does not refuse a mark that is already taken.
  ZRLVParameterDict* dict = parameter->IsWert() ? GetParameterWerteDict() : GetParameterDict();
  dict->SetAt(parameter->GetKennzeichen(), parameter);
}

void ZRLVPosItem::RemoveFromParameter(ZRLVParameter* parameter) {
  ZRLV* lv = GetLv();
  // Without an LV nothing is removed, not even the dictionary entry.
  if (!parameter || !lv) return;
  // The mark is looked up before the row may go with the LV's set.
  const ZRString mark = parameter->GetKennzeichen();
  ZRLVParameterDict* dict = parameter->IsWert() ? Attached().parameterWerteDict : Attached().parameterDict;
  // The entry goes only if it points at this very row, so another row under the same mark stays
  // reachable.
  if (dict && Lookup(dict, mark) == parameter) dict->RemoveKey(mark);
  lv->RemoveFromFormelParameter(parameter, 1);
}

ZRLVParameter* ZRLVPosItem::GetParameterWert(const ZRString& mark) {
  return Lookup(Attached().parameterWerteDict, mark);
}
ZRLVParameter* ZRLVPosItem::GetParameter(const ZRString& mark) { return Lookup(Attached().parameterDict, mark); }

ZRNumber ZRLVPosItem::GetWertForParameter(const ZRString& mark) {
  ZRLVParameter* p = GetParameterWert(mark);
  // A missing parameter gives an empty number, which a caller can tell from a value of zero.
  return p ? p->GetWert() : ZRNumber();
}

// Collects definitions from the item and then from its children, depth first. As marks already
// present are skipped, a parent's definition wins over a child's with the same mark. The result
// points at the original rows, and true just means that a dictionary was passed.
bool ZRLVPosItem::GetParameterDictWithChildren(ZRLVParameterDict* dict) {
  if (!dict) return false;
  if (ZRLVParameterDict* own = Attached().parameterDict) {
    for (int i = 0; i < own->GetCount(); ++i) {
      ZRLVParameter* p = own->GetValueAt(i);
      if (!p) continue;
      const ZRString mark = p->GetKennzeichen();
      // Rows marked "?" are left out, so they never take part in the alignment of values.
      if (mark == "?" || dict->Contains(mark)) continue;
      dict->SetAt(mark, p);
    }
  }
  for (int i = 0; i < ZRNode::GetNumChilds(); ++i)
    if (auto* child = dynamic_cast<ZRLVPosItem*>(ZRNode::GetChildAt(i))) child->GetParameterDictWithChildren(dict);
  return true;
}

namespace {
// Takes the pointer by reference so that the member itself becomes null and the next access
// creates a new dictionary. Without an LV the rows stay as they are and just the dictionary is
// deleted.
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

void ZRLVPosItem::RemoveParameterDict() {
  if (m_attachments) RemoveDict(m_attachments->parameterDict, GetLv());
}
void ZRLVPosItem::RemoveParameterWerteDict() {
  if (m_attachments) RemoveDict(m_attachments->parameterWerteDict, GetLv());
}

// Aligns the item's values with the definitions of its previous value and returns true if at least
// one value was added. With definitions A and B and own values B and C, it removes C, updates the
// name of B and adds A.
bool ZRLVPosItem::ApplyParameterWerteDict() {
  auto* vorwert = dynamic_cast<ZRLVPosItem*>(GetVorwert());
  if (!vorwert || !IsVorwertReferenced()) return false;

  ZRLVParameterDict definitions(kDictSize);
  vorwert->GetParameterDictWithChildren(&definitions);
  if (definitions.IsEmpty()) {
    // Without any definition no value has a meaning left, so the item's values go as a whole.
    RemoveParameterWerteDict();
    return false;
  }

  // A fresh internal position starts from the values of its position.
  if (!HasParameterWerte() && IsLVItemInternPosition() && (GetState() & 0x08) != 0) {
    ZRString freshText;
    freshText.LoadOrDefault(19537, "");
    auto* parent = dynamic_cast<ZRLVPosItem*>(GetParentItem());
    // The parent's values are taken over as copies, and just while the short text still equals the
    // loaded default text.
    if (parent && GetKurzText() == freshText && parent->Attached().parameterWerteDict) {
      ZRLVParameterDict* parentValues = parent->Attached().parameterWerteDict;
      std::vector<ZRLVParameter*> values;
      for (int i = 0; i < parentValues->GetCount(); ++i) values.push_back(parentValues->GetValueAt(i));
      for (ZRLVParameter* v : values)
        if (v) AddToParameter(new ZRLVParameter(*v));
    }
  }

  if (ZRLVParameterDict* own = Attached().parameterWerteDict) {
    // The rows are collected first, because removing one changes the dictionary the loop runs over
    // by index.
    std::vector<ZRLVParameter*> orphans;
    for (int i = 0; i < own->GetCount(); ++i)
      if (!definitions.Contains(own->GetKeyAt(i))) orphans.push_back(own->GetValueAt(i));
    for (ZRLVParameter* p : orphans) RemoveFromParameter(p);
  }

  bool added = false;
  for (int i = 0; i < definitions.GetCount(); ++i) {
    ZRLVParameter* d = definitions.GetValueAt(i);
    if (!d) continue;
    if (ZRLVParameter* own = GetParameterWert(d->GetKennzeichen())) {
      // An existing value keeps its number and takes over just the name from the definition.
      own->SetBezeichnung(d->GetBezeichnung());
      continue;
    }
    auto* value = new ZRLVParameter(*d);
    // The flag is set before AddToParameter, which asks the row whether it is a value in order to
    // choose the dictionary.
    value->SetFlag(1);
    AddToParameter(value);
    // A count above 1 shows that another holder has taken the row, so the hold from its creation
    // is given up. At 1 that hold is the last one and must stay.
    if (value->GetRefCounter() > 1) value->Delete();
    added = true;
  }
  return added;
}

void ZRLVPosItem::SetParamToValue() {
  bool changed = false;
  if (FormulaSetParamToValue(m_lvMenge, this)) {
    // The second quantity follows the first, so both carry the formula with the values written in.
    m_vaMenge = m_lvMenge;
    changed = true;
  }
  // Without the part the factor holds no formula, which the call leaves alone.
  if (m_catalogue.Exists() && FormulaSetParamToValue(m_catalogue.Edit().vorwertFaktorLeistung, this)) changed = true;
  if (changed) SetModified(1);
}

void ZRLVPosItem::JoinHeldParameters(ZRLV* lv) {
  if (!lv || !HoldsParameters()) return;
  std::vector<ZRLVParameter*> held;
  // Swapping empties the member list first. Rows the LV did not take can then be appended to it
  // without disturbing the loop.
  held.swap(m_attachments->heldParameters);
  for (ZRLVParameter* p : held) {
    // The count before and after tells whether the LV took a hold. If it did not rise, the item
    // keeps its own hold and the row stays for a later attempt.
    const int before = p->GetRefCounter();
    lv->AddToFormelParameter(p, 1);
    // The LV's set holds it now: the item lets go of its own hold.
    if (p->GetRefCounter() > before) p->Delete();
    else m_attachments->heldParameters.push_back(p);
  }
}

void ZRLVPosItem::ReleaseHeldParameters() {
  if (!m_attachments) return;
  std::vector<ZRLVParameter*> held;
  // The list is emptied before the holds are released, so the item no longer lists a row that may
  // be gone.
  held.swap(m_attachments->heldParameters);
  for (ZRLVParameter* p : held) p->Delete();
}

namespace {
// A row a copy cannot take: none, or one without a mark a formula could name
// (a damaged row). The copy goes on with the others and tells the user of it.
bool Unreadable(ZRLVParameter* p, ZRLVPosItem& source) {
  if (p && !p->GetKennzeichen().IsEmpty()) return false;
  ZRUserMessage message;
  message.severity = 1;
  message.text = "Formelparameter ohne Kennzeichen der Position " + source.GetOrdnungsZahl() + " nicht kopiert";
  message.sender = "ZRLVPosItem::Copy";
  DeliverUserMessage(message);
  return true;
}
}  // namespace

void ZRLVPosItem::CopyParameters(ZRLVPosItem& source) {
  if (ZRLVParameterDict* values = source.Attached().parameterWerteDict) {
    for (int i = 0; i < values->GetCount(); ++i) {
      ZRLVParameter* p = values->GetValueAt(i);
      // This check has to come before any access to the row, since it also catches null pointers.
      if (Unreadable(p, source)) continue;
      // For values the source wins: with A = 5 and B = 7 in the source and A = 1 here, A becomes 5
      // and B is added as a copy.
      if (ZRLVParameter* own = GetParameterWert(p->GetKennzeichen())) own->SetWert(p->GetWert());
      else AddToParameter(new ZRLVParameter(*p));
    }
  }
  if (ZRLVParameterDict* definitions = source.Attached().parameterDict) {
    for (int i = 0; i < definitions->GetCount(); ++i) {
      ZRLVParameter* p = definitions->GetValueAt(i);
      if (Unreadable(p, source)) continue;
      // For definitions the item's own row wins, and just missing marks are copied.
      if (!GetParameter(p->GetKennzeichen())) AddToParameter(new ZRLVParameter(*p));
    }
  }
}
