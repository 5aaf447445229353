#include "positions/ZRLVPosItem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcKostenAnsatz.h"
#include "calc/ZRLVCalcPosItem.h"
#include "calc/ZRLVCalculations.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVRefillInOrder.h"
#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistRowExchange.h"
#include "lv/ZRLV.h"
#include "platform/Locale.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRCurrencyKAW.h"
#include "platform/ZRMessages.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"
#include "positions/ZRLVComponentContainer.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVVorwertPosItemExt.h"
#include "platform/ZRDbAssoc.h"
#include "support/ZRFastCast.h"
#include "support/ZRNumberGuard.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVPosItem, ZRLVLeistungsItem, 6017)

using namespace korvel::lvleist;

ZRLVPosItem::ZRLVPosItem() { Initialize(); }

ZRLVPosItem::ZRLVPosItem(int count, ZRFlagDefinitionTable definitions, ZRFlagNameTable namesExtern,
                         ZRFlagNameTable namesIntern)
    : ZRLVLeistungsItem(count, definitions, namesExtern, namesIntern) {
  Initialize();
}

ZRLVPosItem::ZRLVPosItem(int count, ZRFlagDefinitionTable definitions, ZRFlagNameTable namesExtern,
                         ZRFlagNameTable namesIntern, ZRLVLeistungsItem& source)
    : ZRLVLeistungsItem(count, definitions, namesExtern, namesIntern, source) {
  Initialize();
  // The cast gives null for a service item that is no position item; then the base constructor's
  // copy is all that is taken over.
  if (auto* p = korvel::FastCast<ZRLVPosItem*>(&source); p && p != this) Copy(*p);
}

ZRLVPosItem::ZRLVPosItem(const ZRLVPosItem& other) : ZRLVLeistungsItem(other) {
  Initialize();
  // The position-item data through the setters: the values a copy takes,
  // its formula parameters, and nothing it does not take (DE quantity,
  // base-data quantity reference, NU LE coefficient, previous-value record).
  Copy(const_cast<ZRLVPosItem&>(other));
}

ZRLVPosItem& ZRLVPosItem::operator=(const ZRLVPosItem& other) {
  if (this == &other) return *this;
  ZRLVLeistungsItem::operator=(other);
  // The extension record stays the target's own: its id is not taken over.
  const ZRPObjId ownVorwertExtId = m_catalogue->vorwertPosItemExtId;
  m_catalogue = other.m_catalogue;
  // Compared before Edit, so that equal ids do not cause a write access to the part just assigned.
  // Without the restore two positions would name the same extension record, although a record
  // belongs to one position.
  if (!korvel::pid::Equal(m_catalogue->vorwertPosItemExtId, ownVorwertExtId))
    m_catalogue.Edit().vorwertPosItemExtId = ownVorwertExtId;
  m_lvMenge = other.m_lvMenge;
  m_vaMenge = other.m_vaMenge;
  m_posArtsString.Empty();
  // The formula numbers were assigned from the other item, so their symbol resolver is set again
  // with this item as its context.
  BindResolvers();
  return *this;
}

ZRLVPosItem::~ZRLVPosItem() {
  // The attachments hold owned raw pointers, which the struct does not free by itself here; the
  // extension records are counted references and are given back through ReleaseVorwertPosExts,
  // which still needs m_attachments.
  if (m_attachments) {
    delete m_attachments->componentContainerRoot;
    delete m_attachments->parameterWerteDict;
    delete m_attachments->parameterDict;
    ReleaseVorwertPosExts();
  }
  ReleaseHeldParameters();
}

// Read access that makes nothing: an item without attachments answers with one shared empty
// struct, so callers can test a member for null without testing m_attachments first. Writing needs
// EditAttached.
const ZRLVPosItem::Attachments& ZRLVPosItem::Attached() const {
  static const Attachments kNone;
  return m_attachments ? *m_attachments : kNone;
}

ZRLVPosItem::Attachments& ZRLVPosItem::EditAttached() {
  if (!m_attachments) m_attachments = std::make_unique<Attachments>();
  return *m_attachments;
}

void ZRLVPosItem::BindResolvers() {
  // The resolver gets the raw pointer to this item as context. It must be bound again after a
  // formula number was assigned or loaded, or its symbols could be looked up in another item.
  m_lvMenge.SetSymbolResolver(&ZRLVItem::EvalFormulaSymbol, this);
  // Without the part the factor is a new number, which holds no formula.
  if (m_catalogue.Exists())
    m_catalogue.Edit().vorwertFaktorLeistung.SetSymbolResolver(&ZRLVItem::EvalFormulaSymbol, this);
}

// Sets the start values without freeing anything: pointers are simply set to null. An item that
// already owns a container or dictionaries has to go through ReInitialize, which deletes them
// first.
void ZRLVPosItem::Initialize() {
  m_lastWertTyp = 3;
  if (m_attachments) {
    m_attachments->componentContainerRoot = nullptr;
    m_attachments->parameterWerteDict = nullptr;
    m_attachments->parameterDict = nullptr;
  }
  m_singleDistributionFlag = 1;
  BindResolvers();
}

void ZRLVPosItem::ReInitialize() {
  ZRLVLeistungsItem::ReInitialize();
  // Goes through the setter and not a plain delete, because the LV keeps a register of container
  // roots from which the old one has to be taken.
  SetComponentContainer(nullptr);
  if (m_attachments) {
    delete m_attachments->parameterWerteDict;
    m_attachments->parameterWerteDict = nullptr;
    delete m_attachments->parameterDict;
    m_attachments->parameterDict = nullptr;
  }
  ReleaseHeldParameters();
  m_posArtsString.Empty();
  // Empties the calculations but keeps the holder, which may be shared with component mirrors
  // through its reference count.
  if (ZRLVCalcValuesOfLVItem* values = GetCalcValues()) values->ClearAllCalculations();
  m_lastWertTyp = 3;
  m_singleDistributionFlag = 1;
}

// ---- table LVLEIST -------------------------------------------------------------------------

void ZRLVPosItem::DoDataExchange(ZRDataExchange& dx) {
  ZRLVLeistungsItem::DoDataExchange(dx);
  const unsigned short classId = ZRLVLeistungsItem::ClassId();
  RowExchange row(dx, classId);
  const int cmd = dx.GetCommand();
  // The catalogue values through their part, or a scratch part a load keeps
  // only when a column held a value.
  CatalogueValues catalogueScratch;
  CatalogueValues& catalogue = m_catalogue.PartOr(catalogueScratch);
  catalogue.stlbKennung.DoDataExchange(dx, kTable, "STLBKENNUNG", "m_STLBKennzeichenPtr", this, classId);
  catalogue.stlbId.DoDataExchange(dx, kTable, "STLBID", "m_STLBID", this, classId);
  row.Encoded("LVMENGE", "m_lvMenge", m_lvMenge);
  row.Encoded("VAMENGE", "m_vaMenge", m_vaMenge);
  row.Plain("DEMENGE", "m_deMenge", catalogue.deMenge);
  row.Plain("GKTMENGE", "m_gktMenge", catalogue.gktMenge);
  row.Plain("VVMENGE", "m_vvMengeAngebot", catalogue.vvMengeAngebot);
  ExchangeConfirmedQuantities(dx);
  row.Plain("IPDME", "m_basisdatenMengenReferenz", catalogue.basisdatenMengenReferenz);
  row.Encoded("GDVPOS", "m_akGdv", catalogue.akGdv);
  row.Encoded("VWFAKTLEIST", "m_vorwertFaktorLeistung", catalogue.vorwertFaktorLeistung);
  {
    // The unit is kept as an association that may know just the id. On a store the id of a unit in
    // memory goes before the kept id. On a load a different id first drops the old unit pointer,
    // so that the association cannot answer with the unit of the former row; the database index
    // then tells where the new id is looked up.
    ZRDbAssoc<ZRUnit>& unit = EinheitAssoc();
    ZRPObjId loaded = korvel::pid::Null();
    ZRUnit* current = unit.GetDescription() ? unit.Get() : nullptr;
    row.Ref("EINHREF", "m_einheitPtr", current ? IdOf(current, dx) : unit.GetObjId(), loaded);
    if (cmd == ZRDataExchange::DX_LOAD) {
      if (!korvel::pid::Equal(loaded, unit.GetObjId())) unit = static_cast<ZRUnit*>(nullptr);
      unit.SetObjId(loaded);
      unit.SetDbIdx(GetDbIdx());
    }
  }
  // Must come before the reference column: on a store it writes the current id of the extension
  // record into vorwertPosItemExtId, and the next line puts that id into the row.
  ExchangeVorwertPosExt(dx, catalogue.vorwertPosItemExtId);
  row.Ref("VWPOSREF", "m_vorwertPosItemExtPtr", catalogue.vorwertPosItemExtId, catalogue.vorwertPosItemExtId);
  // Runs after the reference column was read, since it compares the record in memory with the id
  // just loaded.
  if (cmd == ZRDataExchange::DX_LOAD) ForgetVorwertPosExtOnLoad(catalogue.vorwertPosItemExtId);
  row.Plain("VTW", "m_vtw", catalogue.vtw);
  row.Plain("NULEKOEFF", "m_nuLeKoeff", catalogue.nuLeKoeff);
  row.Plain("URSNUMMER", "m_ursNummer", catalogue.ursNummer);
  row.Plain("URSHERSTELLER", "m_ursHersteller", catalogue.ursHersteller);
  row.Plain("URSTOV", "m_ursTOV", catalogue.ursTOV);
  row.Plain("URSKATALOG", "m_ursKatalogStr", catalogue.ursKatalogStr);
  row.Plain("URSEP", "m_ursEp", catalogue.ursEp);
  m_catalogue.KeepIfUsed(catalogueScratch);
  // The load may have replaced both formula numbers, and the catalogue part may have been taken
  // over from the scratch part, so the resolver is bound last.
  if (cmd == ZRDataExchange::DX_LOAD) BindResolvers();
}

// ---- quantities --------------------------------------------------------------------------------

void ZRLVPosItem::SetLVMenge(const ZRFormulaNumber& q, int noCheck) {
  korvel::RequireCalculable(q, "quantity", "ZRLVPosItem", "SetLVMenge");
  // A surcharge item takes no quantity, and an equal quantity ends the call before the permission
  // tests. A noCheck other than 0 leaves out the field permission and the modified mark, but not
  // the group and position lock below.
  if (IsZuschlag() || !(q != m_lvMenge)) return;
  ZRLV* lv = GetLv(0);
  if (lv && noCheck == 0 && !CanEditMenge(ZRLV::GetCodeForMengenFeld(0))) return;
  if (!IsModifyAllowedGroupOrPosition()) return;
  // The first quantity fills both fields. Starting empty in an ordinary LV, setting 10 gives LV 10
  // and VA 10; setting 12 later changes LV alone, and GetLVVAFaktor then answers 12 / 10 = 1.2. It
  // has to be tested before m_lvMenge is assigned.
  if (m_lvMenge.IsEmpty() && m_vaMenge.IsEmpty()) m_vaMenge = q;
  // In these two kinds of LV the VA quantity follows each stored LV quantity, so the two do not
  // drift apart.
  if (lv && (lv->IsVorwertLV() || lv->IsSFLV())) m_vaMenge = q;
  m_lvMenge = q;
  BindResolvers();
  // An item that stands in a breakdown (it has a GLD item) takes the quantity without being marked
  // for saving.
  if (!GetGLDItem() && noCheck == 0) SetModified(1);
}

// An own quantity wins. Without one, the quantity that the base-data reference leads to is
// answered but not stored, so a later change of the base data shows through. With neither, the
// result is empty.
ZRFormulaNumber ZRLVPosItem::GetLVMenge() {
  if (!m_lvMenge.IsEmpty()) return m_lvMenge;
  const ZRNumber& reference = m_catalogue->basisdatenMengenReferenz;
  if (reference.IsEmpty()) return m_lvMenge;
  return ZRFormulaNumber(GetBasisdatenMenge(reference));
}

void ZRLVPosItem::SetVAMenge(const ZRFormulaNumber& q, int noCheck) {
  korvel::RequireCalculable(q, "quantity", "ZRLVPosItem", "SetVAMenge");
  if (IsZuschlag() || !(q != m_vaMenge)) return;
  if (noCheck == 0 && !CanEditMenge(ZRLV::GetCodeForMengenFeld(1))) return;
  // No group or position lock here (a VA quantity may be entered in a locked
  // LV), but the object lock and permission of the item still hold.
  if (!PassesObjectLock()) return;
  // The counterpart of the seeding in SetLVMenge: in an LV of type 3 the first VA quantity also
  // becomes the LV quantity. Both fields must still be empty, so an LV quantity entered before is
  // not overwritten.
  if (GetLvType() == 3 && m_vaMenge.IsEmpty() && m_lvMenge.IsEmpty()) {
    m_lvMenge = q;
    BindResolvers();
  }
  m_vaMenge = q;
  if (!GetGLDItem() && noCheck == 0) SetModified(1);
}

ZRFormulaNumber ZRLVPosItem::GetVAMenge() {
  // In a Vorwert LV the answer is empty although SetLVMenge fills m_vaMenge there too;
  // GetLVVAFaktor therefore comes to 1 in such an LV.
  ZRLV* lv = GetLv(0);
  if (lv && lv->IsVorwertLV()) return {};
  return m_vaMenge;
}

void ZRLVPosItem::SetDEMenge(const ZRNumber& q, int noCheck) {
  korvel::RequireCalculable(q, "quantity", "ZRLVPosItem", "SetDEMenge");
  if (IsZuschlag()) return;
  if (noCheck == 0 && !CanEditMenge(ZRLV::GetCodeForMengenFeld(6))) return;
  if (!PassesObjectLock()) return;
  // Stored without comparing, so setting the same quantity again marks the item as well, unless
  // noCheck is given.
  m_catalogue.Assign(&CatalogueValues::deMenge, q);
  if (noCheck == 0) SetModified(1);
}

void ZRLVPosItem::SetGKTMenge(const ZRNumber& q) {
  if (!PassesObjectLock()) return;
  m_catalogue.Assign(&CatalogueValues::gktMenge, q);
  SetModified(1);
}

namespace {
// Whether a setter of a number keeps it (equal empties included).
bool KeepsNumber(const ZRNumber& member, const ZRNumber& value) {
  // Near equality alone is not enough: empty and 0 count as different, and two filled numbers must
  // agree in their raw value. A tiny change is therefore stored and marks the item.
  return member.IsNearlyEqual(value, 2) && member.IsEmpty() == value.IsEmpty() &&
         (member.IsEmpty() || member.GetRawValue() == value.GetRawValue());
}
// Stores a number and marks the item only when it changed.
template <class Item>
void SetNumberIfChangedPosItem(Item* item, ZRNumber& member, const ZRNumber& value) {
  if (KeepsNumber(member, value)) return;
  member = value;
  item->SetModified(1);
}
// The same for a number of a part, which a kept number does not make.
template <class Item, class Part>
void SetNumberIfChangedPosItem(Item* item, ZRSparsePart<Part>& part, ZRNumber Part::*member, const ZRNumber& value) {
  if (KeepsNumber(part.Get().*member, value)) return;
  part.Edit().*member = value;
  item->SetModified(1);
}
}  // namespace

void ZRLVPosItem::SetVVMengeAngebot(const ZRNumber& q) {
  if (!PassesObjectLock()) return;
  SetNumberIfChangedPosItem(this, m_catalogue, &CatalogueValues::vvMengeAngebot, q);
}

void ZRLVPosItem::SetNuLeKoeffizient(ZRNumber q) {
  if (!PassesObjectLock()) return;
  SetNumberIfChangedPosItem(this, m_catalogue, &CatalogueValues::nuLeKoeff, q);
}

void ZRLVPosItem::SetBasisdatenMengenReferenz(const ZRNumber& reference) {
  if (!PassesObjectLock()) return;
  SetNumberIfChangedPosItem(this, m_catalogue, &CatalogueValues::basisdatenMengenReferenz, reference);
}

void ZRLVPosItem::SetVorwertFaktorLeistung(const ZRFormulaNumber& factor) {
  korvel::RequireCalculable(factor, "previous-value factor", "ZRLVPosItem", "SetVorwertFaktorLeistung");
  if (!(factor != m_catalogue->vorwertFaktorLeistung) || !PassesObjectLock()) return;
  m_catalogue.Edit().vorwertFaktorLeistung = factor;
  BindResolvers();
  SetModified(1);
}

// Ratio of the LV quantity to the VA quantity. An LV quantity of 12 and a VA quantity of 10 give
// 1.2. An empty LV quantity gives an empty factor; an empty or zero VA quantity gives 1, which
// keeps the division away from zero and leaves a scaled quantity as it is.
ZRNumber ZRLVPosItem::GetLVVAFaktor() {
  const ZRNumber lvq = GetLVMenge();
  const ZRNumber va = GetVAMenge();
  if (lvq.IsEmpty()) return {};
  if (va.IsEmpty() || va.IsZero()) return ZRNumber(1);
  return lvq / va;
}

ZRNumber ZRLVPosItem::GetLVVAFaktorMenge(unsigned char type) {
  // Keeps two types apart: type is the one asked for and decides about scaling, t is the one whose
  // quantity is read. The steps below may change t or give up scaling, so the order of the returns
  // matters.
  ZRLV* lv = GetLv(0);
  unsigned char t = type;
  bool fallback = false;
  const bool reportable = IsMeldepflichtig() != 0;
  const bool intern = IsLVItemInternPosition() != 0;
  // Types 3, 5 and 9 are read as type 1 for a reportable item with children and for an internal
  // position that is not reportable. A reportable internal position without children keeps its
  // type, but when its total of type 1 is zero in calculation mode 0 it is set to fall back on
  // type 0.
  if (type == 3 || type == 5 || type == 9) {
    if ((reportable && HasChildsIgnoringTextpos()) || (!reportable && intern)) t = 1;
    if (lv && lv->GetCalculationMode() == 0 && reportable && intern && !HasChildsIgnoringTextpos()) {
      const ZRNumber total = GetGesamtMenge(1);
      if (total.IsZero()) fallback = true;
    }
  }
  const bool orderMode0 = lv && lv->IsAuftragsLV() && lv->GetCalculationMode() == 0;
  ZRNumber value;
  // The choice depends on t: once t has become 1, the plain quantity is read even when an NU LE
  // coefficient exists.
  if ((t == 3 || t == 5) && orderMode0 && !m_catalogue->nuLeKoeff.IsEmpty()) value = GetLeNuMenge();
  else value = GetMengeCalculation(t);
  if (value.IsZero() && fallback) value = GetMengeCalculation(0);
  if (!lv) return value;
  // Tests type and not t, so a quantity read as type 1 in place of 3 or 5 is multiplied too. A
  // quantity of 5 with the coefficient 2 gives 10.
  if ((type == 3 || type == 5) && orderMode0 && !value.IsEmpty() && !m_catalogue->nuLeKoeff.IsEmpty())
    value = value * m_catalogue->nuLeKoeff;
  // A quantity under the fallback is answered without the LV/VA factor. The next line does the
  // same for type 9 and others outside 1, 3 and 5.
  if (fallback) return value;
  if (!(type == 1 || type == 3 || type == 5)) return value;
  if (lv->GetCalculationMode() != 0 || lv->IsDoNotUseLVVAFaktor()) return value;
  // The factor applies to internal positions, to Gemeinkosten and NU items, and to a position that
  // has an Erloes position; other items keep the quantity as read.
  bool scale = intern || IsGemeinkosten() || IsNU();
  if (!scale && IsLVItemPosition()) scale = static_cast<ZRLVPosition*>(this)->GetErloesPos() != nullptr;
  // The project case of the framework (a project of type 1 whose category
  // refers to this LV) is not known to this library: it never scales here.
  if (!scale) return value;
  // With the quantities of both the asked type and type 1 at zero, multiplying would leave zero,
  // so the type 0 quantity is answered instead.
  if ((type == 3 || type == 5) && value.IsZero()) {
    if (ZRNumber(GetMenge(1)).IsZero()) return GetMenge(0);
  }
  // The normal case: a value of 10 with the factor 1.2 gives 12. An empty value or factor leaves
  // the value as it is.
  if (t != 1 || !(value.IsEmpty() || value.IsZero())) {
    const ZRNumber f = GetLVVAFaktor();
    if (!value.IsEmpty() && !f.IsEmpty()) value = value * f;
    return value;
  }
  // Reached when type 1 was read and gave nothing. There is no quantity to scale, so the type 0
  // quantity stands in for the result without a factor.
  return GetMenge(0);
}

ZRNumber ZRLVPosItem::GetAbsVAMenge(int which) {
  // Multiplies the quantities from this item up to the last one that has a parent, stopping at the
  // first that is no service item. An item with Mengenbezug already refers to the whole, so the
  // next quantity above it is left out. With VA quantities, an internal position of 3 below a
  // position of 4 gives 12; with Mengenbezug on the internal position it gives 3.
  ZRNumber result(1);
  bool previousWasBezug = false;
  for (ZRLVItem* it = this; it && it->HasParent(); it = it->GetParentItem()) {
    auto* service = korvel::FastCast<ZRLVLeistungsItem*>(it);
    if (!service) break;
    if (it->IsLVItemInternPosition()) {
      if (!previousWasBezug) result = result * ZRNumber(which == 0 ? service->GetLVMenge() : service->GetVAMenge());
      previousWasBezug = service->IsMengenbezug() != 0;
    } else if (it->IsLVItemPosition()) {
      auto* pos = static_cast<ZRLVPosItem*>(it);
      if (!previousWasBezug) result = result * (which == 0 ? pos->GetLVVAFaktorMenge(1) : ZRNumber(pos->GetVAMenge()));
      previousWasBezug = false;
    }
  }
  return result;
}

// Adds up the quantities of the internal positions directly below the referenced Vorwert. A child
// without Mengenbezug counts per unit and is multiplied by this item's quantity: with an own
// quantity of 10, a child of 2 and a Mengenbezug child of 3 give 20 + 3 = 23. Without a referenced
// Vorwert the result is empty.
ZRNumber ZRLVPosItem::GetAbsVorwertMengen() {
  ZRLVLeistungsItem* vorwert = GetVorwert();
  if (!vorwert || !IsVorwertReferenced()) return {};
  ZRNumber sum;
  const ZRNumber own = GetLVMenge();
  for (int i = 0; i < vorwert->GetNumChilds(); ++i) {
    auto* child = korvel::FastCast<ZRLVLeistungsItem*>(vorwert->GetChildItemAt(i));
    if (!child || !child->IsLVItemInternPosition()) continue;
    ZRNumber q = child->GetMenge(0);
    if (!child->IsMengenbezug()) q = q * own;
    sum += q;
  }
  return sum;
}

// Changes q in place. Factor type 'M' multiplies, other types divide: with q 10 and factor 4 the
// results are 40 and 2.5. A zero divisor gives 0, and without a Vorwert or a factor q stays as it
// was.
void ZRLVPosItem::CalcMengeWithVorwertFaktorLeistung(ZRNumber& q) {
  const ZRNumber f = m_catalogue->vorwertFaktorLeistung;
  if (!GetVorwert() || f.IsEmpty()) return;
  if (GetVorwertFaktorLeistungTyp() == 'M') {
    q = q * f;
  } else if (f.IsZero()) {
    q = ZRNumber(0);
  } else {
    q = q / f;
  }
}

void ZRLVPosItem::KalkMengen(ZRNumber q, int fire, unsigned int fieldCode) {
  const unsigned char type = ZRLV::GetMengenTypForFeldCode(fieldCode);
  const ZRNumber current = GetMenge(type);
  // An unchanged quantity ends here, so neither the modified mark nor the action below is
  // triggered.
  if (current.IsNearlyEqual(q, 2) && (current.IsEmpty() || current.GetRawValue() == q.GetRawValue())) return;
  SetMenge(type, q, 1);
  SetModified(1);
  // Fired after the store, so that handlers that read the item meet the new quantity.
  if (fire) theActionPool.ExecuteActionsFor(GetLv(0), ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, this);
}

int ZRLVPosItem::CanMakeMengenAnsatzItems(unsigned int fieldCode) {
  return ZRLV::GetMengenTypForFeldCode(fieldCode) < 2 ? 1 : 0;
}

ZRNumber ZRLVPosItem::GetMengeWithGLDAufteilung(unsigned char type, ZRGLDItem* gld) {
  ZRNumber q = GetMengeCalculation(type);
  CalcMengeWithGLDAufteilung(q, gld);
  return q;
}

void ZRLVPosItem::CalcMengeWithGLDAufteilung(ZRNumber& q, ZRGLDItem* gld) {
  // A breakdown leaf that stands for an LV item carries the part of the
  // position's quantity (in percent) that falls to its group.
  if (!gld || !gld->IsLVItemReferenced()) return;
  // The share is a percentage: a quantity of 80 with a share of 25 becomes 20.
  q = q * (gld->GetAnteil() / ZRNumber(100));
}

void ZRLVPosItem::RecalcFormulas() {
  // Works from the bottom up: the formulas of the children, or in a leaf those of the cost lines,
  // are done before the item's own, so an own formula meets values already renewed. Unlike
  // RecalcLVMenge it does not mark this item modified.
  if (HasChilds()) {
    for (int i = 0; i < GetNumChilds(); ++i)
      if (ZRLVItem* child = GetChildItemAt(i)) child->RecalcFormulas();
  } else if (ZRLVKostenAnsatzItem* tree = GetRealKostenAnsatzTree()) {
    tree->RecalcFormulas();
  }
  m_lvMenge.Evaluate(&ZRLVItem::EvalFormulaSymbol, this);
  // Without the part the factor holds no formula, which Evaluate leaves alone.
  if (m_catalogue.Exists()) m_catalogue.Edit().vorwertFaktorLeistung.Evaluate(&ZRLVItem::EvalFormulaSymbol, this);
}

void ZRLVPosItem::RecalcLVMenge() {
  // The factor is taken by pointer only when the part exists; Edit on a missing part would make
  // one just to look at an empty factor.
  ZRFormulaNumber* factor = m_catalogue.Exists() ? &m_catalogue.Edit().vorwertFaktorLeistung : nullptr;
  for (ZRFormulaNumber* f : {&m_lvMenge, factor}) {
    if (!f || !f->HasFormula()) continue;
    // Evaluate changes the number in place, so the old value is copied first. The item is marked
    // only when the result became empty or filled, or its raw value differs; a formula that gives
    // the same result leaves it unmarked.
    const ZRNumber before = *f;
    f->Evaluate(&ZRLVItem::EvalFormulaSymbol, this);
    const ZRNumber after = *f;
    if (before.IsEmpty() != after.IsEmpty() || (!after.IsEmpty() && before.GetRawValue() != after.GetRawValue()))
      SetModified(1);
  }
}

// ---- amounts, keys, catalogue fields -----------------------------------------------------------

ZRNumber ZRLVPosItem::GetAkGdV() {
  const ZRCurrencyNumber& amount = m_catalogue->akGdv;
  return korvel::currency::ConvertToKAW(amount.GetValue(), amount.GetCurrency());
}

void ZRLVPosItem::SetAkGdV(const ZRCurrencyNumber& amount) {
  if (!(amount != m_catalogue->akGdv) || !PassesObjectLock()) return;
  m_catalogue.Edit().akGdv = amount;
  SetModified(1);
}

void ZRLVPosItem::SetAkGdV(const ZRNumber& amount) {
  // A plain number is taken as an amount in KAW, so it goes through the same comparison and lock
  // test as an amount with a currency.
  SetAkGdV(ZRCurrencyNumber(amount, theCurrencyConversionManager.GetBOKeyKAW()));
}

// Returns whether the text changed, which the callers use to mark the item. The comparison reads
// through Get, so that an equal text, including empty against empty, does not make the part.
bool ZRLVPosItem::StoreCatalogueText(ZRVarTextPtr CatalogueValues::*member, const ZRString& text) {
  if ((m_catalogue.Get().*member).GetText() == text) return false;
  return (m_catalogue.Edit().*member).SetText(text);
}

void ZRLVPosItem::SetSTLBKennung(const ZRString& text) {
  if (PassesObjectLock() && StoreCatalogueText(&CatalogueValues::stlbKennung, text)) SetModified(1);
}

void ZRLVPosItem::SetSTLBID(const ZRString& text) {
  if (PassesObjectLock() && StoreCatalogueText(&CatalogueValues::stlbId, text)) SetModified(1);
}

namespace {
// URS number, TOV and manufacturer belong to the leaves: a position with
// internal positions and an internal position with children refuse them.
bool UrsRefused(ZRLVPosItem* item) {
  if (item->IsLVItemPosition()) return item->HasInternPos();
  if (item->IsLVItemInternPosition()) return item->HasChilds() != 0;
  return false;
}
}  // namespace

void ZRLVPosItem::SetUrsNummer(const ZRNumber& v) {
  // An empty number passes the leaf test, so a value that is still there can be cleared after the
  // item got children.
  if (!v.IsEmpty() && UrsRefused(this)) return;
  if (PassesObjectLock()) SetNumberIfChangedPosItem(this, m_catalogue, &CatalogueValues::ursNummer, v);
}

void ZRLVPosItem::SetUrsTOV(const ZRNumber& v) {
  if (!v.IsEmpty() && UrsRefused(this)) return;
  if (PassesObjectLock()) SetNumberIfChangedPosItem(this, m_catalogue, &CatalogueValues::ursTOV, v);
}

void ZRLVPosItem::SetUrsHersteller(const ZRString& v) {
  if (!v.IsEmpty() && UrsRefused(this)) return;
  if (PassesObjectLock() && m_catalogue.StoreIfChanged(&CatalogueValues::ursHersteller, v)) SetModified(1);
}

void ZRLVPosItem::SetUrsKatalogStr(const ZRString& v) {
  if (m_catalogue.StoreIfChanged(&CatalogueValues::ursKatalogStr, v)) SetModified(1);
}

// True while no field of the part holds a value, which marks the part as not needed. A field added
// to CatalogueValues has to be tested here too, or a part that holds just that field would count
// as empty.
bool ZRLVPosItem::CatalogueValues::IsNew() const {
  return stlbKennung.IsEmpty() && stlbId.IsEmpty() &&
         korvel::sparse::AllNew(ursNummer, ursTOV, ursEp, gktMenge, nuLeKoeff, ursHersteller, ursKatalogStr, akGdv,
                                vvMengeAngebot, basisdatenMengenReferenz, vorwertFaktorLeistung, deMenge, vtw) &&
         korvel::pid::IsNull(vorwertPosItemExtId);
}

void ZRLVPosItem::SetUrsEp(const ZRNumber& v) {
  // Internal positions do not take this price at all, not even an empty one.
  if (IsLVItemInternPosition()) return;
  if (PassesObjectLock()) SetNumberIfChangedPosItem(this, m_catalogue, &CatalogueValues::ursEp, v);
}

namespace {
// Writes the number as text and drops each grouping character of the locale: with '.' as that
// character, 1.234.567 becomes 1234567.
ZRString WithoutGrouping(const ZRNumber& n) {
  ZRString text = n.Output(0, ZRNumber::TextNumber);
  const char period = theLocale.GetNumPeriod();
  ZRString out;
  for (char c : text)
    if (c != period) out += c;
  return out;
}
}  // namespace

ZRString ZRLVPosItem::GetUrsNummerStr() { return WithoutGrouping(m_catalogue->ursNummer); }
ZRString ZRLVPosItem::GetUrsTOVStr() { return WithoutGrouping(m_catalogue->ursTOV); }

void ZRLVPosItem::SetMFUrsNummer(const ZRString& text) {
  // Here even an empty text is refused where the item is no leaf, unlike in SetUrsNummer. The
  // parsed number is assigned without a call of SetModified.
  if (UrsRefused(this) || !PassesObjectLock()) return;
  ZRNumber number = m_catalogue->ursNummer;
  number.FromText(text, ZRNumber::TextNumber);
  m_catalogue.Assign(&CatalogueValues::ursNummer, number);
}

void ZRLVPosItem::SetMFUrsTOV(const ZRString& text) {
  if (UrsRefused(this) || !PassesObjectLock()) return;
  ZRNumber number = m_catalogue->ursTOV;
  number.FromText(text, ZRNumber::TextNumber);
  m_catalogue.Assign(&CatalogueValues::ursTOV, number);
}

ZRUnit* ZRLVPosItem::GetEinheit() {
  // The own unit wins; otherwise the unit of the referenced Vorwert is shown without being stored
  // here. The test against this keeps an item that is its own Vorwert from calling itself without
  // end.
  if (ZRUnit* unit = ZRLVLeistungsItem::GetEinheit()) return unit;
  if (IsVorwertReferenced())
    if (ZRLVLeistungsItem* vorwert = GetVorwert(); vorwert && vorwert != this) return vorwert->GetEinheit();
  return nullptr;
}

// ---- previous-value extension record -----------------------------------------------------------

void ZRLVPosItem::SetVorwertPosExt(ZRLVVorwertPosItemExt* record) {
  // The stored record is read first, so that the save can delete what it replaces.
  ZRLVVorwertPosItemExt* old = GetVorwertPosExt();
  // Setting the record already attached changes nothing and does not mark the item.
  if (record == old || !PassesObjectLock()) return;
  // A record belongs to one position.
  if (record && record->GetOwnerItem() && record->GetOwnerItem() != this) return;
  Attachments& attached = EditAttached();
  // An attached record carries one hold of this item. For a record already in the database the
  // hold goes to the list of replaced records, which the next store works through; a record that
  // was not stored has no row to delete, so its hold is given back at once.
  if (old) {
    old->SetOwnerItem(nullptr);
    attached.vorwertPosItemExt = nullptr;
    if (old->IsStored()) {
      // Its hold moves to the list of replaced records until the save deleted it.
      old->SetDeleted(1);
      attached.replacedVorwertPosItemExts.push_back(old);
    } else {
      old->Delete();
    }
  }
  if (record) {
    // Counted before the list is searched. A record taken back from the list goes from 1 hold (the
    // list's) to 2 and then back to 1 (the item's); in the other order the count would drop to 0
    // in between.
    record->IncrRefCounter();
    std::vector<ZRLVVorwertPosItemExt*>& replaced = attached.replacedVorwertPosItemExts;
    if (auto it = std::find(replaced.begin(), replaced.end(), record); it != replaced.end()) {
      // Taken back before a save: it stays.
      replaced.erase(it);
      record->DecrRefCounter();
    }
    ZRDbAssocBase::DbAssign(this, record);
    record->SetDeleted(0);
    record->SetOwnerItem(this);
    attached.vorwertPosItemExt = record;
  }
  const ZRPObjId id = record ? record->GetObjId() : korvel::pid::Null();
  // A null id is not written into a missing part, because that would make a part without content.
  if (m_catalogue.Exists() || korvel::pid::IsValid(id)) m_catalogue.Edit().vorwertPosItemExtId = id;
  SetModified(1);
}

ZRLVVorwertPosItemExt* ZRLVPosItem::GetVorwertPosExt() {
  // Loads the record on first use and keeps it with one hold and this item as its owner; later
  // calls answer from memory. Without a valid id, a database or a fitting row the result is null,
  // and the lookup is tried again next time.
  if (ZRLVVorwertPosItemExt* record = Attached().vorwertPosItemExt) return record;
  const ZRPObjId id = m_catalogue->vorwertPosItemExtId;
  if (!korvel::pid::IsValid(id)) return nullptr;
  ZRDatabase* db = GetDatabase();
  if (!db) return nullptr;
  auto* record = dynamic_cast<ZRLVVorwertPosItemExt*>(db->LoadObject(id, ZRLVVorwertPosItemExt::GetThisClass()));
  // A row that is gone or of another class: the item has no record (the id stays as stored).
  if (!record) return nullptr;
  record->IncrRefCounter();
  record->SetOwnerItem(this);
  EditAttached().vorwertPosItemExt = record;
  return record;
}

ZRFormulaNumber ZRLVPosItem::GetVorwertGesamtmenge() {
  if (!IsLVItemPosition()) return {};
  ZRLVVorwertPosItemExt* record = GetVorwertPosExt();
  return record ? ZRFormulaNumber(record->GetVorwertGesamtmenge()) : ZRFormulaNumber();
}

void ZRLVPosItem::SetVorwertGesamtmenge(ZRFormulaNumber total) {
  if (!IsLVItemPosition() || !PassesObjectLock()) return;
  ZRLVVorwertPosItemExt* record = GetVorwertPosExt();
  if (!record) {
    // Clearing a total that has no record makes none. Otherwise a record is created on demand.
    if (total.IsEmpty()) return;
    record = new ZRLVVorwertPosItemExt;
    // This hold keeps the new record alive while SetVorwertPosExt decides about it, since that
    // call may return without taking it.
    record->IncrRefCounter();
    SetVorwertPosExt(record);
    // Noted before Delete gives back the local hold: a record that was not taken may be gone
    // afterwards, so it must not be used below.
    const bool taken = Attached().vorwertPosItemExt == record;
    record->Delete();
    if (!taken) return;
  }
  record->SetVorwertGesamtmenge(total);
}

void ZRLVPosItem::ExchangeVorwertPosExt(ZRDataExchange& dx, ZRPObjId& storedId) {
  switch (dx.GetCommand()) {
    case ZRDataExchange::DX_DECLARE:
      // The record goes with the position; a change of it marks the position.
      dx.DeclareChildWrittenWithOwner();
      break;
    case ZRDataExchange::DX_STORE: {
      if (!m_attachments) break;
      std::vector<ZRLVVorwertPosItemExt*>& replaced = m_attachments->replacedVorwertPosItemExts;
      // Replaced records an earlier save deleted are let go; the others go with this save.
      for (std::size_t i = replaced.size(); i-- > 0;) {
        ZRLVVorwertPosItemExt* gone = replaced[i];
        if (gone->IsStored()) {
          dx.AddPendingChild(gone);
        } else {
          replaced.erase(replaced.begin() + static_cast<std::ptrdiff_t>(i));
          gone->Delete();
        }
      }
      if (ZRLVVorwertPosItemExt* record = m_attachments->vorwertPosItemExt) {
        // The record is assigned to the database before its id is asked, and storedId then carries
        // this id to the reference column that the caller writes next.
        ZRDbAssocBase::DbAssign(this, record);
        storedId = IdOf(record, dx);
        dx.AddPendingChild(record);
      }
      break;
    }
    default:
      break;
  }
}

void ZRLVPosItem::ForgetVorwertPosExtOnLoad(const ZRPObjId& loadedId) {
  // A fresh load of the row: a record in memory that the row no longer names is let go.
  if (!m_attachments) return;
  ZRLVVorwertPosItemExt* record = m_attachments->vorwertPosItemExt;
  if (!record || korvel::pid::Equal(record->GetObjId(), loadedId)) return;
  // The owner link is cut before the hold is given back, since a record that others still hold
  // lives on and must not point to this item.
  record->SetOwnerItem(nullptr);
  m_attachments->vorwertPosItemExt = nullptr;
  record->Delete();
}

void ZRLVPosItem::ReleaseVorwertPosExts() {
  if (!m_attachments) return;
  if (ZRLVVorwertPosItemExt* record = m_attachments->vorwertPosItemExt) {
    m_attachments->vorwertPosItemExt = nullptr;
    record->SetOwnerItem(nullptr);
    record->Delete();
  }
  std::vector<ZRLVVorwertPosItemExt*> replaced;
  // The list is emptied first, so the item no longer names these records while their holds are
  // given back.
  replaced.swap(m_attachments->replacedVorwertPosItemExts);
  for (ZRLVVorwertPosItemExt* gone : replaced) gone->Delete();
}

ZRLVKostenAnsatzItem* ZRLVPosItem::FindKostenansatzForKAS(const ZRString& kas) {
  ZRLVKostenAnsatzItem* root = GetRealKostenAnsatzTree();
  if (!root) return nullptr;
  ZRLVKostenAnsatzItem* found = nullptr;
  // Searches the cost tree in pre-order and answers the first line with this KAS, so with
  // duplicates the topmost one wins. The root itself is not compared, and a node that is no cost
  // line is skipped with what lies below it. The test of found in the loop also ends the outer
  // levels.
  auto walk = [&](auto&& self, ZRNode* node) -> void {
    for (int i = 0; !found && i < node->ZRNode::GetNumChilds(); ++i) {
      auto* line = korvel::FastCast<ZRLVKostenAnsatzItem*>(node->ZRNode::GetChildAt(i));
      if (!line) continue;
      if (line->GetKAS() == kas) {
        found = line;
        return;
      }
      self(self, line);
    }
  };
  walk(walk, root);
  return found;
}

// ---- copying -----------------------------------------------------------------------------------------

void ZRLVPosItem::Copy(ZRLVPosItem& source) {
  if (&source == this) return;
  // VA goes before LV, so that SetLVMenge has the last word: where the VA quantity follows the LV
  // quantity, a stored LV quantity overwrites the VA value copied before. In an ordinary LV a
  // copied VA of 10 stays when LV 12 follows, because the field is no longer empty.
  SetVAMenge(source.m_vaMenge, 0);
  SetLVMenge(source.m_lvMenge, 0);
  SetVVMengeAngebot(source.m_catalogue->vvMengeAngebot);
  SetGKTMenge(source.m_catalogue->gktMenge);
  SetAkGdV(source.m_catalogue->akGdv);
  SetReMengeNeu(source.GetReMengeNeu());
  SetLeMengeNeu(source.GetLeMengeNeu(), 1, 0);
  SetReMengeAlt(source.GetReMengeAlt());
  SetLeMengeAlt(source.GetLeMengeAlt());
  SetProdLeMengeNeu(source.GetProdLeMengeNeu());
  SetProdLeMengeAlt(source.GetProdLeMengeAlt());
  SetDiffEPEKT(source.GetDiffEPEKT());
  SetDiffLVMengeREMenge(source.GetDiffLVMengeREMenge());
  // The base getter is used on purpose: this class's GetEinheit may answer the unit of the
  // Vorwert, and the copy would then store a borrowed unit as its own.
  SetEinheit(source.ZRLVLeistungsItem::GetEinheit());
  SetVorwertFaktorLeistung(source.m_catalogue->vorwertFaktorLeistung);
  SetUrsNummer(source.m_catalogue->ursNummer);
  SetUrsHersteller(source.m_catalogue->ursHersteller);
  SetUrsTOV(source.m_catalogue->ursTOV);
  SetUrsKatalogStr(source.m_catalogue->ursKatalogStr);
  SetUrsEp(source.m_catalogue->ursEp);
  if (!source.m_catalogue->vtw.IsEmpty()) SetKeyVTW(source.m_catalogue->vtw);
  // The STLB id goes along only with a filled Kennung; with an empty one the target keeps both of
  // its own values.
  if (!source.m_catalogue->stlbKennung.IsEmpty()) {
    SetSTLBKennung(source.GetSTLBKennung());
    SetSTLBID(source.GetSTLBID());
  }
  CopyParameters(source);
}

// ---- components -----------------------------------------------------------------------------------------

void ZRLVPosItem::SetComponentContainer(ZRLVComponentContainerRoot* root) {
  ZRLV* lv = GetLv(0);
  // Without an LV nothing changes, as there is no register to enter the root in or take it from.
  // Once set, the item owns the root and deletes it when it is replaced, re-initialised or
  // destroyed.
  if (!lv || root == Attached().componentContainerRoot) return;
  if (ZRLVComponentContainerRoot* old = Attached().componentContainerRoot) {
    // Taken out of the LV's register before the delete, so that the register does not keep a
    // pointer to a freed root.
    if (old->GetComponentItem()) lv->ComponentContainerHelperClear(old);
    m_attachments->componentContainerRoot = nullptr;
    delete old;
  }
  if (root) EditAttached().componentContainerRoot = root;
  if (root) lv->ComponentContainerHelperAddRoot(root);
}

ZRLVPosition* ZRLVPosItem::GetComponent() { return korvel::FastCast<ZRLVPosition*>(GetVorwert()); }

// Reading can change the item: without an active component the mirror is deleted, and a stale one
// is rebuilt. A pointer obtained earlier may therefore be invalid after this call.
ZRLVComponentContainerRoot* ZRLVPosItem::GetComponentContainer() {
  if (!GetActiveComponent()) {
    SetComponentContainer(nullptr);
  } else if (ZRLVComponentContainerRoot* root = Attached().componentContainerRoot; root && root->IsStale()) {
    // An item of the component went (an internal position deleted and
    // saved): the mirror is built anew as the component now stands.
    VorwertFoundAgain();
  }
  // Read again and not answered from the local above, since the rebuild may have replaced the
  // root.
  return Attached().componentContainerRoot;
}

int ZRLVPosItem::GetAllNuRefs(ZRPtrArray<ZRLVNuPosItemZuordnung*>& refs, ZRLVItem* item, ZRLV* lv, int) {
  ZRPtrArray<ZRLVNuPosItemZuordnung*> all;
  GetZuordnungsArray(all, item, lv);
  // Appends to refs without clearing it and returns how many links this call added, not the size
  // of the array. A null item or lv switches off the filter for it.
  int added = 0;
  for (int i = 0; i < all.GetSize(); ++i) {
    ZRLVNuPosItemZuordnung* link = all.GetAt(i);
    // A link taken off its extension no longer points here.
    if (!link || link->IsDeleted()) continue;
    if (item && link->GetSourceItem() != item) continue;
    if (lv && link->GetSourceLv() != lv) continue;
    refs.Add(link);
    ++added;
  }
  return added;
}

// ---- calc items -----------------------------------------------------------------------------------------

namespace {

// GetCalculation for a mode whose calc item is not made yet (or a negative
// mode): apart, so that the common answer, a calc item made before, is
// read without the setup this one needs.
[[gnu::noinline]] ZRLVCalcItem* MakeCalculation(ZRLVPosItem* item, int mode) {
  if (mode < 0) RaiseRangeError(0, 0, mode, "ZRPtrArray", 2006);
  // The holder is made on demand and put on the item first, so that the new calc item has a place
  // to be kept.
  ZRLVCalcValuesOfLVItem* values = item->GetCalcValues();
  if (!values) {
    values = new ZRLVCalcValuesOfLVItem();
    item->SetCalcValues(values);
  }
  if (ZRLVCalcItem* calc = values->GetAt(mode)) return calc;
  // The kind follows the item: positions get a ZRLVCalcPosition, which alone answers the shares
  // per currency and cost type, and others a ZRLVCalcInternPosition. CopyCalcValues has to choose
  // by the same rule.
  ZRLVCalcItem* calc = item->IsLVItemPosition() ? static_cast<ZRLVCalcItem*>(new ZRLVCalcPosition(item))
                                                : static_cast<ZRLVCalcItem*>(new ZRLVCalcInternPosition(item));
  values->SetAt(mode, calc);
  return calc;
}

}  // namespace

// A mode of -1 stands for the current calculation mode of the LV; without an LV the result is null
// then. For an explicit mode the LV is not asked.
ZRLVCalcItem* ZRLVPosItem::GetCalculation(int mode) {
  if (mode == -1) {
    // A plain position answers GetLv from the LV it keeps once it keeps one:
    // that is read here in place of the virtual call. Other kinds may answer
    // their LV otherwise and are asked.
    ZRLV* lv = &typeid(*this) == &typeid(ZRLVPosition) ? GetLVCache() : nullptr;
    if (!lv) lv = GetLv(0);
    if (!lv) return nullptr;
    mode = lv->GetCalculationMode();
  }
  // The calc item of a mode made before is read in place (every getter of
  // the item asks for it; the holder keeps that of mode 0 itself).
  if (ZRLVCalcValuesOfLVItem* values = GetCalcValues(); values && mode >= 0)
    if (ZRLVCalcItem* calc = values->GetAt(mode)) return calc;
  return MakeCalculation(this, mode);
}

// Null when the item has no LV, so the getters below test it and answer an empty value or a null
// table.
ZRLVCalcItem* ZRLVPosItem::CurrentCalc() { return GetCalculation(-1); }

void ZRLVPosItem::ClearAllCalculations() {
  if (ZRLVCalcItem* calc = CurrentCalc()) calc->ClearAllCalculations();
  if (ZRLVKostenAnsatzItem* tree = GetRealKostenAnsatzTree()) {
    tree->ClearAllCalculations();
    // The estimate's values of the mode are the item's when it is their source.
    if (auto* root = korvel::FastCast<ZRLVKostenAnsatzRoot*>(tree))
      if (auto* c = korvel::FastCast<ZRLVCalcKostenAnsatzRoot*>(root->GetCalculation(-1))) c->ClearAllCalculations();
  }
}

void ZRLVPosItem::SetEinheitsPreis(int index, MengenTyp qt, ZRExtendedNumber price) {
  if (ZRLVCalcItem* calc = CurrentCalc()) calc->SetEinheitsPreis(index, qt, price);
}

void ZRLVPosItem::SetEinheitsPreisVTW(int index, MengenTyp qt, ZRExtendedNumber price) {
  ZRString key;
  // The price arrives as a plain number; the VTW key of the base class supplies the currency it is
  // stored with.
  ZRLVLeistungsItem::GetKeyVTW(key);
  if (ZRLVCalcItem* calc = CurrentCalc()) calc->SetEinheitsPreisVTW(index, qt, ZRCurrencyNumber(price, key));
}

ZRExtendedNumber ZRLVPosItem::GetEinheitsPreis(int index, MengenTyp qt) {
  ZRLVCalcItem* calc = CurrentCalc();
  return calc ? calc->GetEinheitsPreis(index, qt) : ZREmptyExtendedNumber;
}

ZRExtendedNumber ZRLVPosItem::GetGesamtPreis(int index, MengenTyp qt) {
  ZRLVCalcItem* calc = CurrentCalc();
  return calc ? calc->GetGesamtPreis(index, qt) : ZREmptyExtendedNumber;
}

ZRExtendedNumber ZRLVPosItem::GetEKTSum(int index, MengenTyp qt) {
  ZRLVCalcItem* calc = CurrentCalc();
  return calc ? calc->GetEKTSum(index, qt) : ZREmptyExtendedNumber;
}

void ZRLVPosItem::CalcEKTSums(ZRLVCalculations* calc, MengenTyp qt) {
  // A position's calc item is of the kind its factory makes: recognised by its type first.
  if (auto* item = korvel::ExactOrCast<ZRLVCalcPosition, ZRLVCalcPosItem>(CurrentCalc())) item->CalcEKTSums(calc, qt);
}

ZRLVKostenTable* ZRLVPosItem::GetEinheitsPreisAnteil(int index, MengenTyp qt) {
  ZRLVCalcItem* calc = CurrentCalc();
  return calc ? calc->GetEinheitsPreisAnteil(index, qt) : nullptr;
}

// The calc item of a position answers the shares per currency and per cost
// type; other calc items (internal positions) have none.
ZRNumber ZRLVPosItem::GetEinheitsPreisAnteil(const ZRString& currency, ZRKostenart* k, int index, MengenTyp qt) {
  auto* calc = korvel::FastCast<ZRLVCalcPosition*>(CurrentCalc());
  return calc ? calc->GetEinheitsPreisAnteil(currency, k, index, qt) : ZRNumber();
}

ZRLVKostenTable* ZRLVPosItem::GetGesamtPreisAnteil(int index, MengenTyp qt) {
  ZRLVCalcItem* calc = CurrentCalc();
  return calc ? calc->GetGesamtPreisAnteil(index, qt) : nullptr;
}

ZRNumber ZRLVPosItem::GetGesamtPreisAnteil(const ZRString& currency, ZRKostenart* k, int index, MengenTyp qt) {
  auto* calc = korvel::FastCast<ZRLVCalcPosition*>(CurrentCalc());
  return calc ? calc->GetGesamtPreisAnteil(currency, k, index, qt) : ZRNumber();
}

ZRNumber ZRLVPosItem::GetEinheitspreisanteilProKostenart(ZRKostenart* k, int index, MengenTyp qt) {
  auto* calc = korvel::FastCast<ZRLVCalcPosition*>(CurrentCalc());
  return calc ? calc->GetEinheitspreisanteilProKostenart(k, index, qt) : ZRNumber();
}

void ZRLVPosItem::SetEinheitsPreisAnteil(const ZRLVKostenTable& shares, int index, MengenTyp qt) {
  // Without a calc item the shares are dropped, as there is no table to keep them in.
  ZRLVCalcItem* calc = CurrentCalc();
  if (!calc) return;
  // Replaces the former shares of (index, qt); nothing empty stays. The
  // shares come in key order, each key once: they are taken in turn.
  ZRRefillInOrder(calc->Table(ZRLVCalcItem::EP_ANTEIL, index, qt), shares,
                  [](ZRExtendedNumber& value, const ZRExtendedNumber& v) { value = v; });
}

// Without calc item (no LV) the difference is unknown: an empty extended number.
ZRExtendedNumber ZRLVPosItem::GetEKTDiffVAMSum(int index, MengenTyp qt) {
  ZRLVCalcItem* calc = CurrentCalc();
  return calc ? calc->GetEKTDiffVAMSum(index, qt) : ZREmptyExtendedNumber;
}

ZRExtendedNumber ZRLVPosItem::GetGKTDiffSum(int index, MengenTyp qt) {
  ZRLVCalcItem* calc = CurrentCalc();
  return calc ? calc->GetGKTDiffSum(index, qt) : ZREmptyExtendedNumber;
}

ZRExtendedNumber ZRLVPosItem::GetUrsGp(int index, MengenTyp qt) {
  ZRLVCalcItem* calc = CurrentCalc();
  return calc ? calc->GetUrsGp(index, qt) : ZREmptyExtendedNumber;
}

ZRNumber ZRLVPosItem::GetEinheitsPreisInclAAF(int index, MengenTyp qt) {
  ZRLVCalcItem* calc = CurrentCalc();
  return calc ? calc->GetEinheitsPreisInclAAF(index, qt) : ZRNumber();
}

ZRCurrencyNumber ZRLVPosItem::GetEinheitsPreisVTW(int index, MengenTyp qt) {
  ZRLVCalcItem* calc = CurrentCalc();
  return calc ? calc->GetEinheitsPreisVTW(index, qt) : ZRCurrencyNumber();
}

ZRCurrencyNumber ZRLVPosItem::GetGesamtPreisVTW(int index, MengenTyp qt) {
  ZRLVCalcItem* calc = CurrentCalc();
  return calc ? calc->GetGesamtPreisVTW(index, qt) : ZRCurrencyNumber();
}

ZRNumber ZRLVPosItem::GetStundenProEinheit(int index, MengenTyp qt) {
  ZRLVCalcItem* calc = CurrentCalc();
  return calc ? calc->GetStundenProEinheit(index, qt) : ZRNumber();
}

// Makes the getters that hand out a table of the current calc item. They answer null when there is
// no calc item, so callers have to test the pointer before using it.
#define KORVEL_POSITEM_TABLE_FORWARD(Name, Table)                 \
  Table* ZRLVPosItem::Name(int index, MengenTyp qt) {             \
    ZRLVCalcItem* calc = CurrentCalc();                           \
    return calc ? calc->Name(index, qt) : nullptr;                \
  }
KORVEL_POSITEM_TABLE_FORWARD(GetKosten, ZRLVKostenTable)
KORVEL_POSITEM_TABLE_FORWARD(GetKostenProCurrency, ZRLVKostenTable)
KORVEL_POSITEM_TABLE_FORWARD(GetKASMengen, ZRLVKostenTable)
KORVEL_POSITEM_TABLE_FORWARD(GetKASStunden, ZRLVKostenTable)
KORVEL_POSITEM_TABLE_FORWARD(GetBASMengen, ZRLVStundenartTable)
KORVEL_POSITEM_TABLE_FORWARD(GetBASStunden, ZRLVStundenartTable)
#undef KORVEL_POSITEM_TABLE_FORWARD

ZRNumber ZRLVPosItem::GetEktDifferenz(int, MengenTyp) {
  // Both parameters are ignored: the difference is formed from the EKT sum of index 1 and quantity
  // type 1. A filtered LV or a missing offer sum gives an empty result.
  ZRLV* lv = GetLv(0);
  if (lv && lv->IsFiltered()) return {};
  const ZRNumber offer = GetAngebotsEktSummeKAW();
  if (offer.IsEmpty()) return {};
  const ZRNumber ekt = GetEKTSum(1, 1);
  const ZRNumber d = offer - (ekt.IsEmpty() ? ZRNumber(0) : ekt);
  // Differences below 1e-7 count as rounding remainders and are answered as empty. An offer of 100
  // against a sum of 95 gives 5; against 99.99999999 it gives empty and not a tiny number.
  if (d.IsEmpty() || std::fabs(d.GetRawValue()) < 1e-7) return {};
  return d;
}

ZRNumber ZRLVPosItem::GetGktDifferenz(int, MengenTyp) {
  const ZRNumber offer = GetAngebotsEktSummeKAW();
  if (offer.IsEmpty()) return {};
  const ZRNumber& gktMenge = m_catalogue->gktMenge;
  // An empty GKT quantity counts as 0, so the difference then becomes the negative total. With an
  // offer of 100, a quantity of 3 and a total of 280 the result is 100 * 3 - 280 = 20.
  const ZRNumber gkt = gktMenge.IsEmpty() ? ZRNumber(0) : gktMenge;
  const ZRNumber total = GetEKTGesamtSum(1, 1);
  const ZRNumber d = offer * gkt - (total.IsEmpty() ? ZRNumber(0) : total);
  if (d.IsEmpty() || std::fabs(d.GetRawValue()) < 1e-7) return {};
  return d;
}

// ---- subcontracting tests -------------------------------------------------------------------------------

bool ZRLVPosItem::HasInternPos() {
  for (int i = 0; i < GetNumChilds(); ++i)
    if (ZRLVItem* child = GetChildItemAt(i); child && child->IsLVItemInternPosition()) return true;
  return false;
}

bool ZRLVPosItem::HasInternPosNuPosRef() {
  // Searches the internal positions at all depths below the item. A link counts when it is live
  // and its NU position can be found; a link without a position does not.
  for (int i = 0; i < GetNumChilds(); ++i) {
    auto* child = korvel::FastCast<ZRLVPosItem*>(GetChildItemAt(i));
    if (!child || !child->IsLVItemInternPosition()) continue;
    ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
    child->GetAllNuRefs(refs, child, GetLv(0), 0);
    for (int k = 0; k < refs.GetSize(); ++k) {
      ZRLVNuPosItemZuordnung* ref = refs.GetAt(k);
      if (ref && ref->IsLive() && ref->FindNuPosition()) return true;
    }
    if (child->HasInternPosNuPosRef()) return true;
  }
  return false;
}

namespace {
void NotifyRefusal(unsigned messageId) {
  ZRErrorMessage message(4, 4, messageId);
  message.NotifyUser();
}
}  // namespace

int ZRLVPosItem::IsAllowedToReferenceNuPosition() {
  // Keeps NU references on one level: an item may take one when neither the internal positions
  // below it nor, for an internal position, its direct parent has one. Where a reference stands in
  // the way the user is told.
  if (IsZuschlag() || IsErloes() || IsNuPosRef()) {
    NotifyRefusal(20279);
    return 0;
  }
  if (HasInternPosNuPosRef()) {
    NotifyRefusal(22396);
    return 0;
  }
  if (IsLVItemPosition()) return 1;
  // An internal position that has internal positions itself is refused without a message.
  if (HasInternPos()) return 0;
  auto* parent = korvel::FastCast<ZRLVPosItem*>(GetParentItem());
  if (!parent) return 1;
  ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
  parent->GetAllNuRefs(refs, parent, GetLv(0), 0);
  for (int k = 0; k < refs.GetSize(); ++k) {
    ZRLVNuPosItemZuordnung* ref = refs.GetAt(k);
    if (ref && ref->IsLive() && ref->FindNuPosition()) {
      NotifyRefusal(22396);
      return 0;
    }
  }
  return 1;
}

ZRString ZRLVPosItem::GetNUPosZuordnung() {
  // Lists the links in two groups. One with a position gives "+ name::oz; "; the others are
  // collected and counted for one closing text. With A at 01.10 and position-less links to B and
  // C, the result starts with "+ A::01.10; " and the loaded text follows with %1 as 2 and %2 as
  // "B; C; ".
  ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
  GetAllNuRefs(refs, this, GetLv(0), 0);
  ZRString result, others;
  int count = 0;
  for (int k = 0; k < refs.GetSize(); ++k) {
    ZRLVNuPosItemZuordnung* ref = refs.GetAt(k);
    if (!ref || !ref->IsLive()) continue;
    // The position first: it reads the stored keys before anything is loaded.
    ZRString oz;
    const bool positioned = ref->FindNuPosition(&oz);
    ZRLV* nuLv = ref->GetNuLv();
    if (positioned) {
      result += "+ " + (nuLv ? nuLv->GetName() : ZRString()) + "::" + oz + "; ";
    } else {
      others += nuLv ? nuLv->GetName() + "; " : ZRString("???; ");
      ++count;
    }
  }
  if (!others.IsEmpty()) {
    ZRString text;
    text.LoadOrDefault(22488, "");
    result += text;
    ZRString n;
    n.Format("%d", count);
    // The count goes in before the names, so a "%1" inside one of the inserted names stays as it
    // is.
    result.ReplaceAll("%1", n.c_str());
    result.ReplaceAll("%2", others.c_str());
  }
  return result;
}

// ---- EKT totals -------------------------------------------------------------------------------------

ZRExtendedNumber ZRLVPosItem::GetEKTGesamtSum(int index, MengenTyp qt) { return GetEKTGesamtSum(index, qt, GetGLDItem()); }

ZRExtendedNumber ZRLVPosItem::GetEKTGesamtSum(int index, MengenTyp qt, ZRGLDItem* gld) {
  // Multiplies the EKT sum per unit by the quantity, which in an order LV already carries the
  // LV/VA factor where that applies.
  ZRLV* lv = GetLv(0);
  const bool order = lv && lv->IsAuftragsLV();
  ZRNumber m = order ? GetLVVAFaktorMenge(qt) : GetMengeCalculation(qt);
  // For an internal position inside a breakdown the factors of the levels above are applied too,
  // up to the group or root: a quantity of 12 below one internal position with the factor 1.2
  // becomes 14.4, and an EKT sum of 5 then gives 72. Levels that are neither internal positions
  // nor Erloes references are passed over.
  if (order && IsLVItemInternPosition() && gld && qt == 1 && lv->GetCalculationMode() == 0) {
    for (ZRLVItem* p = GetParentItem(); p && !p->IsLVItemGroup() && !p->IsLVItemRoot(); p = p->GetParentItem()) {
      auto* pos = korvel::FastCast<ZRLVPosItem*>(p);
      if (pos && (pos->IsLVItemInternPosition() || pos->IsErloesReferenz())) m = m * pos->GetLVVAFaktor();
    }
  }
  ZRExtendedNumber e = GetEKTSum(index, qt);
  e = ZRNumber(e) * m;
  // Set last, because the product is computed as a plain number and assigned over e.
  e.SetStatus(8);
  return e;
}

// ---- the component's fields ---------------------------------------------------------------------------

namespace {
// The active component of a position item read from a const getter.
ZRLVPosition* ActiveComponentOf(const ZRLVPosItem* item) {
  // GetActiveComponent is not const, so the getters below reach it through this cast.
  return const_cast<ZRLVPosItem*>(item)->GetActiveComponent();
}
}  // namespace

// Makes a getter and its test per field. An own text wins and an empty one is filled from the
// active component; the test answers 1 in just that case, even if the component's text is empty
// too. The comparison with this keeps an item that is its own component from calling itself.
#define KORVEL_COMPONENT_FIELD(Name)                                                 \
  ZRString ZRLVPosItem::Get##Name() const {                                          \
    const ZRString own = ZRLVLeistungsItem::Get##Name();                             \
    if (!own.IsEmpty()) return own;                                                  \
    ZRLVPosition* component = ActiveComponentOf(this);                               \
    return component && component != this ? component->Get##Name() : own;            \
  }                                                                                  \
  int ZRLVPosItem::Is##Name##Referenced() {                                          \
    ZRLVPosition* component = GetActiveComponent();                                  \
    return component && component != this && ZRLVLeistungsItem::Get##Name().IsEmpty() ? 1 : 0; \
  }
KORVEL_COMPONENT_FIELD(LieferantenNr)
KORVEL_COMPONENT_FIELD(LieferantenName)
KORVEL_COMPONENT_FIELD(LieferantenArtNr)
KORVEL_COMPONENT_FIELD(DINText)
KORVEL_COMPONENT_FIELD(SapWG)
KORVEL_COMPONENT_FIELD(SapMatNr)
KORVEL_COMPONENT_FIELD(BukrWerkLgort)
KORVEL_COMPONENT_FIELD(EANNr)
#undef KORVEL_COMPONENT_FIELD

ZRDate ZRLVPosItem::GetAktDatum() const {
  // Here the component comes first: its date replaces the own one even when that is filled, the
  // reverse of the text fields above. GetAbgleich follows the same order.
  ZRLVPosition* component = ActiveComponentOf(this);
  return component && component != this ? component->GetAktDatum() : ZRLVLeistungsItem::GetAktDatum();
}

bool ZRLVPosItem::GetAbgleich() const {
  ZRLVPosition* component = ActiveComponentOf(this);
  return component && component != this ? component->GetAbgleich() : ZRLVLeistungsItem::GetAbgleich();
}

void ZRLVPosItem::SetAktDatum(const ZRDate& v) {
  // Ignored while a component is active, since the getter would go on showing the component's
  // date.
  if (!GetActiveComponent()) ZRLVLeistungsItem::SetAktDatum(v);
}

void ZRLVPosItem::SetAbgleich(bool on) {
  if (!GetActiveComponent()) ZRLVLeistungsItem::SetAbgleich(on);
}

bool ZRLVPosItem::HasVorwertRefInSubTree() {
  if (GetActiveComponent()) return true;
  for (int i = 0; i < GetNumChilds(); ++i)
    if (auto* child = korvel::FastCast<ZRLVPosItem*>(GetChildItemAt(i)); child && child->HasVorwertRefInSubTree())
      return true;
  return false;
}

int ZRLVPosItem::CopyCalcValues(ZRLVItem& other) {
  // Both items must be of the same kind, as calc items of positions and internal positions differ.
  // The return value is 0 on each path, so it does not tell whether something was copied.
  if (&other == this || !other.IsLVItemPosItem() || other.IsLVItemPosition() != IsLVItemPosition()) return 0;
  // A new holder is made even when the other item has no calc values; this item then ends up with
  // an empty one and loses its former values.
  auto* values = new ZRLVCalcValuesOfLVItem();
  if (const ZRLVCalcValuesOfLVItem* theirs = other.GetCalcArray()) {
    for (int mode = 0; mode < theirs->GetSize(); ++mode) {
      ZRLVCalcItem* source = theirs->GetAt(mode);
      if (!source) continue;
      // The copy is built for this item before the values are filled in, so it refers to this item
      // and not to the source.
      ZRLVCalcItem* copy = IsLVItemPosition() ? static_cast<ZRLVCalcItem*>(new ZRLVCalcPosition(this))
                                              : static_cast<ZRLVCalcItem*>(new ZRLVCalcInternPosition(this));
      copy->Copy(*source);
      values->SetAt(mode, copy);
    }
  }
  SetCalcValues(values);
  return 0;
}

ZRNumber ZRLVPosItem::GetMFStundenProEinheit() {
  ZRLV* lv = GetLv(0);
  return GetStundenProEinheit(1, lv ? lv->GetMengenTyp() : 0);
}

namespace {
// The factor of an interval of a single distribution; empty when the item has
// none or the factor is 0.
ZRNumber SingleDistributionFactor(ZRLVPosItem* item, long interval) {
  if (!item->HasSingleDistribution()) return {};
  const ZRNumber f = item->GetDistributionFactorWD(interval);
  if (f.IsEmpty() || f.IsZero()) return {};
  return f;
}
}  // namespace

ZRExtendedNumber ZRLVPosItem::GetPartOfEKTGesamtSum(int index, MengenTyp qt, long interval) {
  const ZRNumber f = SingleDistributionFactor(this, interval);
  // Without a factor the part is empty and not 0. With a factor of 0.25 and a total of 400 it is
  // 100; the two getters below work the same way.
  if (f.IsEmpty()) return ZREmptyExtendedNumber;
  return ZRExtendedNumber(f * ZRNumber(GetEKTGesamtSum(index, qt)));
}

ZRExtendedNumber ZRLVPosItem::GetPartOfEKTSum(int index, MengenTyp qt, long interval) {
  const ZRNumber f = SingleDistributionFactor(this, interval);
  if (f.IsEmpty()) return ZREmptyExtendedNumber;
  return ZRExtendedNumber(f * ZRNumber(GetEKTSum(index, qt)));
}

ZRExtendedNumber ZRLVPosItem::GetPartOfGesamtPreis(int index, MengenTyp qt, long interval) {
  const ZRNumber f = SingleDistributionFactor(this, interval);
  if (f.IsEmpty()) return ZREmptyExtendedNumber;
  return ZRExtendedNumber(f * ZRNumber(GetGesamtPreis(index, qt)));
}

// ---- subcontracting tests of the cost tree -----------------------------------------------------------

namespace {
// Calls f for every leaf line below the root (pre-order); false when f refuses one.
template <class F>
bool EveryLeafLine(ZRNode* node, F f) {
  // True when there is no leaf line at all, so a caller that wants at least one line has to test
  // for that itself.
  for (int i = 0; i < node->ZRNode::GetNumChilds(); ++i) {
    auto* line = korvel::FastCast<ZRLVKostenAnsatzItem*>(node->ZRNode::GetChildAt(i));
    if (!line) continue;
    if (line->ZRNode::GetNumChilds() == 0) {
      if (!f(line)) return false;
    } else if (!EveryLeafLine(line, f)) {
      return false;
    }
  }
  return true;
}
}  // namespace

int ZRLVPosItem::IsNUKostenAnsatzTree() {
  ZRLVKostenAnsatzItem* root = GetRealKostenAnsatzTree();
  // A tree without lines is turned away first, because EveryLeafLine would accept it.
  if (!root || root->ZRNode::GetNumChilds() == 0) return 0;
  return EveryLeafLine(root, [](ZRLVKostenAnsatzItem* line) { return line->IsNuPosRef() != 0; }) ? 1 : 0;
}

int ZRLVPosItem::IsVertragNUKosten() {
  // A leaf is judged by its cost tree, other items by their internal positions. Children of other
  // kinds are passed over, so an item whose children include no internal position answers 1.
  if (!HasChildsIgnoringTextpos()) return IsNUKostenAnsatzTree();
  for (int i = 0; i < GetNumChilds(); ++i) {
    ZRLVItem* child = GetChildItemAt(i);
    if (child && child->IsLVItemInternPosition() && !child->IsVertragNUKosten()) return 0;
  }
  return 1;
}

bool ZRLVPosItem::HasKAS(bool deep) {
  if (ZRLVKostenAnsatzItem* root = GetRealKostenAnsatzTree()) {
    // Not deep: a cost tree is enough, even without lines. Deep: a first-level line must have no
    // NU reference or one that leads to the LV's current item.
    if (!deep) return true;
    ZRLV* lv = GetLv(0);
    ZRLVLeistungsItem* current = lv ? lv->GetCurItem() : nullptr;
    for (int i = 0; i < root->ZRNode::GetNumChilds(); ++i) {
      auto* line = korvel::FastCast<ZRLVKostenAnsatzItem*>(root->ZRNode::GetChildAt(i));
      if (!line) continue;
      ZRLVItem* ref = line->GetNuPosRef();
      if (!ref || ref == current) return true;
      // A reference to a cost line stands for its position; to any other item, for itself.
      auto* refLine = korvel::FastCast<ZRLVKostenAnsatzItem*>(ref);
      if ((refLine ? static_cast<ZRLVItem*>(refLine->GetPosition()) : ref) == current) return true;
    }
    return false;
  }
  ZRNode* end = GetNextSibling();
  // Walks the nodes below in pre-order up to the next sibling. A last child has no sibling to stop
  // at, so the level test ends the walk once it leaves the subtree.
  for (ZRNode* n = GetNext(); n && n != end && n != this; n = n->GetNext()) {
    auto* item = korvel::FastCast<ZRLVPosItem*>(n);
    if (!item) continue;
    if (item->GetLevel() <= GetLevel()) break;
    if (item->HasKAS(deep)) return true;
  }
  return false;
}

// ---- award limits ------------------------------------------------------------------------------------------

ZRNumber ZRLVPosItem::GetSummeGrenzwert(unsigned char type, bool onlyCalcFilter) {
  // A leaf with a cost tree answers from that tree; the loop below is for items that add up their
  // children.
  if (auto* root = korvel::FastCast<ZRLVKostenAnsatzRoot*>(GetRealKostenAnsatzTree()))
    return root->GetSummeGrenzwert(onlyCalcFilter);
  ZRLV* lv = GetLv(0);
  const bool filter = onlyCalcFilter && lv && lv->IsFiltered();
  const ZRNumber own = IsMengenbezug() ? ZRNumber(GetMenge(type)) : ZRNumber();
  ZRNumber sum;
  for (int i = 0; i < GetNumChilds(); ++i) {
    auto* child = korvel::FastCast<ZRLVPosItem*>(GetChildItemAt(i));
    if (!child || (filter && !child->IsInFilterForCalculation())) continue;
    // Each child's limit is multiplied by its quantity and, when this item has Mengenbezug,
    // divided by its own quantity to get back to one unit. Limits of 10 and 5 with quantities of 4
    // and 2 give 40 + 10 = 50; with an own quantity of 5 they give 8 + 2 = 10. An empty or zero
    // own quantity leaves out the division.
    ZRNumber g = child->GetSummeGrenzwert(type, onlyCalcFilter) * ZRNumber(child->GetMenge(type));
    if (!own.IsEmpty() && !own.IsZero()) g = g / own;
    sum = sum + g;
  }
  return sum;
}

// ---- calc values of component mirrors ---------------------------------------------------------------------

namespace {

void PreOrderPosItem(ZRNode* node, std::vector<ZRNode*>& out) {
  // Uses its own stack in place of recursion. Children are pushed last to first, so the first is
  // taken next and the order is a true pre-order; mirrors are matched by their index in this list.
  std::vector<ZRNode*> stack{node};
  while (!stack.empty()) {
    ZRNode* n = stack.back();
    stack.pop_back();
    if (!n) continue;
    out.push_back(n);
    for (int i = n->ZRNode::GetNumChilds() - 1; i >= 0; --i) stack.push_back(n->ZRNode::GetChildAt(i));
  }
}

// The holder of `from` for `to`: shared (one more reference), or a copy of its calc items.
void TakeCalcValues(ZRLVItem& to, ZRLVItem& from, bool copy) {
  if (&to == &from) return;
  ZRLVCalcValuesOfLVItem* values = from.GetCalcValues();
  if (!copy) {
    // Shared already: one more reference would never be given back.
    if (values == to.GetCalcValues()) return;
    // The reference is added before the holder is handed over, so that each of the two items has
    // one to give back.
    if (values) values->AddRef();
    to.SetCalcValues(values);
    return;
  }
  auto* copied = new ZRLVCalcValuesOfLVItem();
  if (const ZRLVCalcValuesOfLVItem* theirs = values ? values->GetCalcArray() : nullptr) {
    for (int mode = 0; mode < theirs->GetSize(); ++mode) {
      ZRLVCalcItem* source = theirs->GetAt(mode);
      if (!source) continue;
      auto* item = new ZRLVCalcItem(*source);
      // The copied calc item still refers to the item it came from; it is bound to its new owner
      // before it is stored.
      item->SetItem(&to);
      copied->SetAt(mode, item);
    }
  }
  to.SetCalcValues(copied);
}

}  // namespace

int ZRLVPosItem::CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(bool onlyInFilter) {
  ZRLV* lv = GetLv(0);
  // Works in an Angebot LV and returns the number of containers served, summed over the subtree; 0
  // also means that there was nothing to serve.
  if (!lv || !lv->IsAngebotLV()) return 0;
  const bool filter = onlyInFilter && lv->IsFiltered();
  if (filter && !IsInFilter()) return 0;

  // An item with children has no mirror served itself; the call goes down to the leaves, and with
  // a filter in force children outside it are left out.
  if (HasChildsIgnoringTextpos()) {
    int served = 0;
    for (int i = 0; i < GetNumChilds(); ++i) {
      ZRLVItem* child = GetChildItemAt(i);
      if (!child || (filter && !child->IsInFilter())) continue;
      served += child->CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(onlyInFilter);
    }
    return served;
  }

  ZRLVPosition* component = GetActiveComponent();
  ZRLVComponentContainerRoot* root = GetComponentContainer();
  if (!component || !root || root->ZRNode::GetNumChilds() == 0) return 0;
  // Looked up before this root is entered, to find a mirror of the same component that was
  // registered earlier and whose holders can be shared.
  ZRLVComponentContainerRoot* other = lv->ComponentContainerHelperGetFirstRoot(component);
  lv->ComponentContainerHelperAddRoot(root);
  // A mirror not built anew since a part of it went is no peer.
  const bool shared = other && other != root && !other->IsStale();
  // When the NF may differ from one, the first mirror takes its own copies of the calc items
  // instead of sharing the holders of the component's items.
  const bool copy = lv->HasNFPossiblyDifferentToOne();

  std::vector<ZRNode*> mine, theirs;
  // Both lists are in pre-order, so entry i of one stands for the same component item as entry i
  // of the other. That rests on the two mirrors having the same shape, hence the stale test above.
  PreOrderPosItem(root, mine);
  if (shared) PreOrderPosItem(other, theirs);
  int served = 0;
  for (size_t i = 0; i < mine.size(); ++i) {
    auto* container = korvel::FastCast<ZRLVComponentContainer*>(mine[i]);
    ZRLVLeistungsItem* item = container ? container->GetComponentItem() : nullptr;
    // The component position itself is passed over; the values go to the containers of the items
    // below it.
    if (!item || item->IsLVItemPosition() || (filter && !item->IsInFilter())) continue;
    auto* peer = shared && i < theirs.size() ? korvel::FastCast<ZRLVComponentContainer*>(theirs[i]) : nullptr;
    if (shared && !peer) continue;
    // A peer's holder is shared even when copies are wanted, since the first mirror already has
    // them; so one set of copies serves the mirrors of a component. Without a peer the component
    // item's values are shared or copied, as decided above.
    if (peer)
      container->SetCalcArrayUsingLVItem(*peer);
    else if (!copy)
      container->SetCalcArrayUsingLVItem(*item);
    else
      container->CopyCalcValues(*item);
    ++served;
    ZRLVKostenAnsatzItem* itemTree = item->GetRealKostenAnsatzTree();
    if (item->HasChildsIgnoringTextpos() || !itemTree) continue;
    // The container gets a cost tree root of its own, because the calc values of the estimate need
    // an item to be kept on. The root is given the container as its position.
    if (!container->GetRealKostenAnsatzTree()) {
      auto* kasRoot = new ZRLVKostenAnsatzRoot;
      container->SetKostenAnsatzTree(kasRoot);
      kasRoot->SetPosition(container);
    }
    ZRLVKostenAnsatzItem* peerTree = peer ? peer->GetRealKostenAnsatzTree() : nullptr;
    // An earlier mirror without a cost tree has no values to share, so the tree values are left
    // out here; the container has been counted already.
    if (peer && !peerTree) continue;
    // Follows the same rule as for the container: share with the peer, otherwise share with or
    // copy from the component item's tree.
    TakeCalcValues(*container->GetRealKostenAnsatzTree(), peer ? *peerTree : *itemTree, !peer && copy);
  }
  return served;
}
