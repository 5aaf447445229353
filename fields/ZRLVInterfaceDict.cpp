// The fourteen field dictionaries of the LV field interface: fixed tables of
// (field id, getter, setter), inserted once by the first construction.

#include <utility>

#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKasViewItem.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRHash.h"

namespace {

using Item = ZRLVLeistungsItem;
using Row = ZRLVKasViewItem;
using Ipd = ZRLVBasisdatenIpd;

// Adapts HashInt to a key passed by reference, the form in which the dictionaries below receive
// their hash function.
int HashFieldId(const unsigned& id) { return HashInt(id); }

// N is deduced from the table, so a row added to a table is inserted without a count to maintain.
// Nothing here checks for an id listed twice, so ids have to be kept unique within one table by
// hand.
template <class Entry, std::size_t N>
void Insert(ZRLVInterface::Dictionary<Entry>& dict, const std::pair<unsigned, Entry> (&rows)[N]) {
  for (const auto& row : rows) dict.SetAt(row.first, row.second);
}

// The LV's current quantity type (0 for an item outside an LV).
unsigned char Qt(Item& item) {
  // The type is read anew on each call, so a getter that uses it follows a change of the LV's
  // quantity type although the tables are filled only once.
  ZRLV* lv = item.GetLv(0);
  return lv ? lv->GetMengenTyp() : 0;
}

// A null object and an object of another class both come back as null. Callers that must tell the
// two apart have to test the original pointer as well, as the object setters below do.
template <class T>
T* Cast(ZRModelObject* object) {
  return dynamic_cast<T*>(object);
}

}  // namespace

// The constant initializer puts this at 0 before any dynamic initialization runs, so the first
// check in InitDictionaries never reads an undefined value.
int ZRLVInterface::m_initDone = 0;
// An id is a key only within one dictionary. Id 2826, for example, is a string for an item but a
// number for a ZRLVBasisdatenIpd, and 4784 is both a string and an object for a view row. A lookup
// therefore has to choose the dictionary by value type and by kind of object before it uses the
// id.
ZRLVInterface::Dictionary<NumberActionItem> ZRLVInterface::m_numberDictItem{HashFieldId};
ZRLVInterface::Dictionary<FormulaNumberActionItem> ZRLVInterface::m_formulaNumberDictItem{HashFieldId};
ZRLVInterface::Dictionary<NumberActionBasisdatenIpd> ZRLVInterface::m_numberDictBasisIpd{HashFieldId};
ZRLVInterface::Dictionary<FormulaNumberActionBasisdatenIpd> ZRLVInterface::m_formulaNumberDictBasisIpd{HashFieldId};
ZRLVInterface::Dictionary<StringActionItem> ZRLVInterface::m_stringDictItem{HashFieldId};
ZRLVInterface::Dictionary<StringActionKasViewItem> ZRLVInterface::m_stringDictKasViewIten{HashFieldId};
ZRLVInterface::Dictionary<StringActionBasisdatenIpd> ZRLVInterface::m_stringDictBasisIpd{HashFieldId};
ZRLVInterface::Dictionary<VoidPtrCObjectActionItem> ZRLVInterface::m_voidPtrCObjectDictItem{HashFieldId};
ZRLVInterface::Dictionary<VoidPtrCObjectActionKasViewItem> ZRLVInterface::m_voidPtrCObjectDictKasViewItem{
    HashFieldId};
ZRLVInterface::Dictionary<VoidPtrCObjectActionBasisdatenIpd> ZRLVInterface::m_voidPtrCObjectDictBasisIpd{
    HashFieldId};
ZRLVInterface::Dictionary<ExtNumberActionItem> ZRLVInterface::m_extNumberDictItem{HashFieldId};
ZRLVInterface::Dictionary<ExtNumberActionKasViewItem> ZRLVInterface::m_extNumberDictKasViewIten{HashFieldId};
ZRLVInterface::Dictionary<FormulaExtNumberActionKasViewItem> ZRLVInterface::m_formulaExtNumberDictKasViewIten{
    HashFieldId};
ZRLVInterface::Dictionary<ExtNumber2ActionItem> ZRLVInterface::m_extNumber2DictItem{HashFieldId};

// The flag is a plain int without a lock, so the first call has to finish before another thread
// may enter. A new dictionary needs its definition above, its fill call here and its own table
// below; without the fill call it stays empty and its ids are not found.
void ZRLVInterface::InitDictionaries() {
  if (m_initDone) return;
  InitNumberItemDictionary(m_numberDictItem);
  InitFormulaNumberItemDictionary(m_formulaNumberDictItem);
  InitNumberBasisIpdDictionary(m_numberDictBasisIpd);
  InitFormulaNumberBasisIpdDictionary(m_formulaNumberDictBasisIpd);
  InitStringItemDictionary(m_stringDictItem);
  InitStringKasViewItemDictionary(m_stringDictKasViewIten);
  InitStringBasisIpdDictionary(m_stringDictBasisIpd);
  InitVoidPtrCObjectItemDictionary(m_voidPtrCObjectDictItem);
  InitVoidPtrCObjectKasViewItemDictionary(m_voidPtrCObjectDictKasViewItem);
  InitVoidPtrCObjectBasisIpdDictionary(m_voidPtrCObjectDictBasisIpd);
  InitExtNumberItemDictionary(m_extNumberDictItem);
  InitExtNumberKasViewItemDictionary(m_extNumberDictKasViewIten);
  InitFormulaExtNumberKasViewItemDictionary(m_formulaExtNumberDictKasViewIten);
  InitExtNumber2ItemDictionary(m_extNumber2DictItem);
  // The flag is set last: if a fill call throws, it stays 0 and the next call runs through all the
  // tables again instead of leaving the later dictionaries empty.
  m_initDone = 1;
}

// Each row pairs an id with a getter and a setter, and nullptr marks a direction the field does
// not offer: 7147 can only be written, 7848 only read. Whoever calls an entry has to test the
// pointer first. The lambdas capture nothing and work only on the item they are given, so one
// shared table serves every interface object.
void ZRLVInterface::InitNumberItemDictionary(Dictionary<NumberActionItem>& dict) {
  using E = NumberActionItem;
  // Ids 5521 and 11873 read the same sum, but only 11873 can write it; merging them would make
  // 5521 writable or 11873 read-only. The fields 10646, 5522 and 2762 depend on the quantity type
  // and fetch it from the item's own LV through Qt, because their getter signature has no room for
  // it.
  static const std::pair<unsigned, E> rows[] = {
      {7147, {nullptr, [](Item& i, const ZRNumber& v) { i.SetDEMenge(v, 0); }}},
      {7592, {[](Item& i) { return i.GetGesamtVAMenge(); }, [](Item& i, const ZRNumber& v) { i.SetGesamtVAMenge(v); }}},
      {7848, {[](Item& i) { return i.GetGesamtLVMenge(); }, nullptr}},
      {4454, {[](Item& i) { return i.GetLeMengeAlt(); }, [](Item& i, const ZRNumber& v) { i.SetLeMengeAlt(v); }}},
      {20593, {[](Item& i) { return i.GetVWFaktLeist(); }, nullptr}},
      {17930,
       {[](Item& i) { return i.GetProdLeMengeAlt(); }, [](Item& i, const ZRNumber& v) { i.SetProdLeMengeAlt(v); }}},
      {5167, {[](Item& i) { return i.GetReMengeAlt(); }, [](Item& i, const ZRNumber& v) { i.SetReMengeAlt(v); }}},
      {10644, {[](Item& i) { return i.GetDiffEPEKT(); }, [](Item& i, const ZRNumber& v) { i.SetDiffEPEKT(v); }}},
      {10645,
       {[](Item& i) { return i.GetDiffLVMengeREMenge(); },
        [](Item& i, const ZRNumber& v) { i.SetDiffLVMengeREMenge(v); }}},
      {10646, {[](Item& i) { return i.GetMehrMinder(Qt(i)); }, nullptr}},
      {5521, {[](Item& i) { return i.GetAngebotsEktSumme(); }, nullptr}},
      {11873,
       {[](Item& i) { return i.GetAngebotsEktSumme(); }, [](Item& i, const ZRNumber& v) { i.SetAngebotsEktSumme(v); }}},
      {5522, {[](Item& i) { return i.GetEktDifferenz(1, Qt(i)); }, nullptr}},
      {2762, {[](Item& i) { return i.GetGktDifferenz(1, Qt(i)); }, nullptr}},
      {9241, {[](Item& i) { return i.GetLVVAFaktor(); }, nullptr}},
      {9365, {[](Item& i) { return i.GetAkGdV(); }, nullptr}},
      {10670, {[](Item& i) { return i.GetBezugsmenge(); }, [](Item& i, const ZRNumber& v) { i.SetBezugsmenge(v); }}},
      {10575, {[](Item& i) { return i.GetVVMengeAngebot(); }, nullptr}},
      {10671, {[](Item& i) { return i.GetDiffBezugsmenge(); }, nullptr}},
      {10669, {[](Item& i) { return i.GetKennwert(); }, nullptr}},
      {16472,
       {[](Item& i) { return i.GetConfirmMengeNeu(); }, [](Item& i, const ZRNumber& v) { i.SetConfirmMengeNeu(v); }}},
      {16573,
       {[](Item& i) { return i.GetConfirmMengeAlt(); }, [](Item& i, const ZRNumber& v) { i.SetConfirmMengeAlt(v); }}},
      {19637, {[](Item& i) { return i.GetUrsNummer(); }, [](Item& i, const ZRNumber& v) { i.SetUrsNummer(v); }}},
      {19638, {[](Item& i) { return i.GetUrsTOV(); }, [](Item& i, const ZRNumber& v) { i.SetUrsTOV(v); }}},
      {20455, {[](Item& i) { return i.GetUrsEp(); }, [](Item& i, const ZRNumber& v) { i.SetUrsEp(v); }}},
  };
  Insert(dict, rows);
}

// These fields are kept apart from the plain numbers because their setters receive the
// ZRFormulaNumber itself. Put into the plain table, a value would arrive as a ZRNumber and its
// formula could not be passed on.
void ZRLVInterface::InitFormulaNumberItemDictionary(Dictionary<FormulaNumberActionItem>& dict) {
  using E = FormulaNumberActionItem;
  // The getters of 15994 and 19973 wrap their result explicitly, so that they return the
  // ZRFormulaNumber this table deals in. Id 3642 has no setter, although its neighbour 17929 has
  // one.
  static const std::pair<unsigned, E> rows[] = {
      {2827, {[](Item& i) { return i.GetLVMenge(); }, [](Item& i, const ZRFormulaNumber& v) { i.SetLVMenge(v, 0); }}},
      {2828, {[](Item& i) { return i.GetVAMenge(); }, [](Item& i, const ZRFormulaNumber& v) { i.SetVAMenge(v, 0); }}},
      {4855,
       {[](Item& i) { return i.GetFaktor(); },
        [](Item& i, const ZRFormulaNumber& v) {
          // A position takes the value together with its formula. The class is tested at run time
          // because the table sees only the common item type.
          if (auto* p = dynamic_cast<ZRLVPosition*>(&i)) {
            p->SetFaktor(v);
          } else {
            // For other items the cast to the base class selects the plain number, so the factor
            // is stored without its formula.
            i.SetFaktor(static_cast<const ZRNumber&>(v));
          }
        }}},
      {3642, {[](Item& i) { return i.GetLeMengeNeu(); }, nullptr}},
      {17929,
       {[](Item& i) { return i.GetProdLeMengeNeu(); },
        [](Item& i, const ZRFormulaNumber& v) { i.SetProdLeMengeNeu(v); }}},
      {3643,
       {[](Item& i) { return i.GetReMengeNeu(); }, [](Item& i, const ZRFormulaNumber& v) { i.SetReMengeNeu(v); }}},
      {15994,
       {[](Item& i) { return ZRFormulaNumber(i.GetVorwertFaktorLeistung()); },
        [](Item& i, const ZRFormulaNumber& v) { i.SetVorwertFaktorLeistung(v); }}},
      {19973,
       {[](Item& i) { return ZRFormulaNumber(i.GetZuschlagsProzentsatz()); },
        [](Item& i, const ZRFormulaNumber& v) { i.SetZuschlagsProzentsatz(v); }}},
  };
  Insert(dict, rows);
}

// Unlike the plain number getters, these receive the quantity type from the caller and do not ask
// the item's LV. The caller can thus read an item for a type other than the current one. The
// entries hold no setter, so both fields are read-only here.
void ZRLVInterface::InitExtNumberItemDictionary(Dictionary<ExtNumberActionItem>& dict) {
  using E = ExtNumberActionItem;
  static const std::pair<unsigned, E> rows[] = {
      {4779, {[](Item& i, int c, unsigned char qt) { return i.GetEinheitsPreis(c, qt); }}},
      {4782, {[](Item& i, int c, unsigned char qt) { return i.GetEKTSum(c, qt); }}},
  };
  Insert(dict, rows);
}

void ZRLVInterface::InitExtNumber2ItemDictionary(Dictionary<ExtNumber2ActionItem>& dict) {
  using E = ExtNumber2ActionItem;
  // The explicit return type on 3408 and 3412 lets each return convert to ZRExtendedNumber; with a
  // deduced type all the returns would have to agree exactly. The fields 20426 and 3407 need no
  // class test, since they call the item directly.
  static const std::pair<unsigned, E> rows[] = {
      {3408,
       {[](Item& i) -> ZRExtendedNumber {
         // Group and position each bring their own method for this difference, so the item is cast
         // to one after the other.
         if (auto* g = dynamic_cast<ZRLVGroup*>(&i)) return g->GetDiffGesamtPreisVariantPosLV();
         if (auto* p = dynamic_cast<ZRLVPosition*>(&i)) return p->GetDiffGesamtPreisVariantPosLV();
         // An item that is neither group nor position answers a default-constructed number instead
         // of failing.
         return ZRExtendedNumber();
       }}},
      {20426, {[](Item& i) { return ZRExtendedNumber(i.GetDiffEinheitsPreisVariantPosLV()); }}},
      {3407, {[](Item& i) { return ZRExtendedNumber(i.GetGesamtPreisVariantPosVV()); }}},
      {3412,
       {[](Item& i) -> ZRExtendedNumber {
         // This uses the same two casts as field 3408, with the same default for other items.
         if (auto* g = dynamic_cast<ZRLVGroup*>(&i)) return g->GetGesamtPreisVV();
         if (auto* p = dynamic_cast<ZRLVPosition*>(&i)) return p->GetGesamtPreisVV();
         return ZRExtendedNumber();
       }}},
  };
  Insert(dict, rows);
}

// Texts that the table offers only for reading have nullptr as setter, such as 2824 and 9228. To
// make such a field writable, a setter has to be entered in its row; the code that fills the
// dictionary stays as it is.
void ZRLVInterface::InitStringItemDictionary(Dictionary<StringActionItem>& dict) {
  using E = StringActionItem;
  using S = const ZRString&;
  static const std::pair<unsigned, E> rows[] = {
      {16820, {[](Item& i) { return i.GetWeitergabeStatusString(); }, nullptr}},
      {14297,
       {[](Item& i) {
          // The getter exists on ZRLVPosItem, so an item of another class answers a
          // default-constructed string. The setter of this row goes to the item directly and makes
          // no such test.
          auto* p = dynamic_cast<ZRLVPosItem*>(&i);
          return p ? p->GetSTLBKennung() : ZRString();
        },
        [](Item& i, S v) { i.SetSTLBKennung(v); }}},
      {15242, {[](Item& i) { return i.GetSTLBText(); }, [](Item& i, S v) { i.SetSTLBText(v); }}},
      {2826, {[](Item& i) { return i.GetOrdnungsZahl(); }, [](Item& i, S v) { i.SetOrdnungsZahl(v); }}},
      {21619, {[](Item& i) { return i.GetTeilOz(); }, nullptr}},
      {21620, {[](Item& i) { return i.GetTeilOzIndex(); }, nullptr}},
      {2824, {[](Item& i) { return i.GetPositionsArt1Extern(); }, nullptr}},
      {2825, {[](Item& i) { return i.GetPositionsArt2Extern(); }, nullptr}},
      {2830, {[](Item& i) { return i.GetKurzText(); }, [](Item& i, S v) { i.SetKurzText(v); }}},
      {18005, {[](Item& i) { return i.GetFiltInfoText(); }, [](Item& i, S v) { i.SetFiltInfoText(v); }}},
      {9911, {[](Item& i) { return i.GetVorwertOz(); }, nullptr}},
      {20064, {[](Item& i) { return i.GetVorwertLVBez(); }, nullptr}},
      {20594, {[](Item& i) { return i.GetVWFaktLeistTyp(); }, nullptr}},
      {5464, {[](Item& i) { return i.GetErloesPosOrdnungsZahl(); }, nullptr}},
      {9730, {[](Item& i) { return i.GetZuschlagsPosOrdnungsZahl(); }, nullptr}},
      {21360, {[](Item& i) { return i.GetPositionsartZExtern(); }, nullptr}},
      {5297, {[](Item& i) { return i.GetKennzeichenString(); }, nullptr}},
      {22442, {[](Item& i) { return i.GetNUPosZuordnung(); }, nullptr}},
      {7593, {[](Item& i) { return i.GetLEMengeKostenFlag(); }, nullptr}},
      {9170, {[](Item& i) { return i.GetMatNr(); }, [](Item& i, S v) { i.SetMatNr(v); }}},
      {10654, {[](Item& i) { return i.GetWarenGrp(); }, [](Item& i, S v) { i.SetWarenGrp(v); }}},
      {19265, {[](Item& i) { return i.GetLieferantenNr(); }, [](Item& i, S v) { i.SetLieferantenNr(v); }}},
      {19266, {[](Item& i) { return i.GetLieferantenName(); }, [](Item& i, S v) { i.SetLieferantenName(v); }}},
      {19267, {[](Item& i) { return i.GetLieferantenArtNr(); }, [](Item& i, S v) { i.SetLieferantenArtNr(v); }}},
      {19268, {[](Item& i) { return i.GetDINText(); }, [](Item& i, S v) { i.SetDINText(v); }}},
      {19269, {[](Item& i) { return i.GetSapWG(); }, [](Item& i, S v) { i.SetSapWG(v); }}},
      {19270, {[](Item& i) { return i.GetSapMatNr(); }, [](Item& i, S v) { i.SetSapMatNr(v); }}},
      {19271, {[](Item& i) { return i.GetBukrWerkLgort(); }, [](Item& i, S v) { i.SetBukrWerkLgort(v); }}},
      {19272, {[](Item& i) { return i.GetEANNr(); }, [](Item& i, S v) { i.SetEANNr(v); }}},
      {9228, {[](Item& i) { return i.GetBemerkung(); }, nullptr}},
      {19639, {[](Item& i) { return i.GetUrsKatalogStr(); }, nullptr}},
      {21294, {[](Item& i) { return i.GetUrsHersteller(); }, [](Item& i, S v) { i.SetUrsHersteller(v); }}},
  };
  Insert(dict, rows);
}

void ZRLVInterface::InitVoidPtrCObjectItemDictionary(Dictionary<VoidPtrCObjectActionItem>& dict) {
  using E = VoidPtrCObjectActionItem;
  // The test on o comes first because the cast alone gives null both for no object and for a wrong
  // one. Null passes and clears the unit, a ZRUnit is set, and a ZRCurrency fails both conditions,
  // so the old unit stays. Without the test a wrong object would clear the unit.
  static const std::pair<unsigned, E> rows[] = {
      {2829,
       {[](Item& i) -> ZRModelObject* { return i.GetEinheit(); },
        [](Item& i, ZRModelObject* o) {
          // Only a unit (or none) is a unit: another object changes nothing.
          if (!o || Cast<ZRUnit>(o)) i.SetEinheit(Cast<ZRUnit>(o));
        }}},
  };
  Insert(dict, rows);
}

// View rows are passed as const and their entries hold only a getter, so nothing can be written
// through the view row tables. Amounts in a currency are not listed here; GetCurrencyOfViewRow
// answers those by its own switch.
void ZRLVInterface::InitExtNumberKasViewItemDictionary(Dictionary<ExtNumberActionKasViewItem>& dict) {
  using E = ExtNumberActionKasViewItem;
  static const std::pair<unsigned, E> rows[] = {
      {13468, {[](const Row& r) { return r.GetMontMin(); }}},
      {4864, {[](const Row& r) { return r.GetVergabeFaktorAuftrag(); }}},
      {9274, {[](const Row& r) { return r.GetKF(); }}},
      {4859, {[](const Row& r) { return r.GetWert(); }}},
      {9179, {[](const Row& r) { return r.GetVkWert(); }}},
  };
  Insert(dict, rows);
}

void ZRLVInterface::InitFormulaExtNumberKasViewItemDictionary(Dictionary<FormulaExtNumberActionKasViewItem>& dict) {
  using E = FormulaExtNumberActionKasViewItem;
  // The two award factors sit in different dictionaries: 4857 is here with its formula type, 4864
  // is in the plain table above. A lookup for one of them in the other's dictionary finds nothing.
  static const std::pair<unsigned, E> rows[] = {
      {4729, {[](const Row& r) { return r.GetMenge(); }}},
      {5547, {[](const Row& r) { return r.GetFaktor(); }}},
      {4857, {[](const Row& r) { return r.GetVergabeFaktorAngebot(); }}},
      {5228, {[](const Row& r) { return r.GetBedarfProEinheit(); }}},
  };
  Insert(dict, rows);
}

void ZRLVInterface::InitStringKasViewItemDictionary(Dictionary<StringActionKasViewItem>& dict) {
  using E = StringActionKasViewItem;
  // Id 16820 is also in the string table for items, so the same field can be asked of either kind
  // of row. Id 4784 gives the unit's text here, while the object table below gives the unit
  // itself.
  static const std::pair<unsigned, E> rows[] = {
      {16820, {[](const Row& r) { return r.GetWeitergabeStatusString(); }}},
      {4730, {[](const Row& r) { return r.GetKAS(); }}},
      {4728, {[](const Row& r) { return r.GetKurzBez(); }}},
      {3266, {[](const Row& r) { return r.GetBezeichnung(); }}},
      {5943, {[](const Row& r) { return r.GetNuPosRefOrdnungszahl(); }}},
      {4784, {[](const Row& r) { return r.GetEinheitBez(); }}},
      {6342, {[](const Row& r) { return r.GetBasEinheitBez(); }}},
      {7299, {[](const Row& r) { return r.GetBasBez(); }}},
      {9426, {[](const Row& r) { return r.GetInfo(); }}},
      {9710, {[](const Row& r) { return r.GetMatNr(); }}},
      {9229, {[](const Row& r) { return r.GetBemerkung(); }}},
      {17607, {[](const Row& r) { return r.GetNuInfoString(); }}},
      {20090, {[](const Row& r) { return r.GetEkId(); }}},
      {22943, {[](const Row& r) { return r.GetWhWdString(); }}},
  };
  Insert(dict, rows);
}

void ZRLVInterface::InitVoidPtrCObjectKasViewItemDictionary(Dictionary<VoidPtrCObjectActionKasViewItem>& dict) {
  using E = VoidPtrCObjectActionKasViewItem;
  // The declared return type turns the unit pointer into the ZRModelObject pointer that the entry
  // returns. The caller gets the base type and has to cast if it needs the unit.
  static const std::pair<unsigned, E> rows[] = {
      {4784, {[](const Row& r) -> ZRModelObject* { return r.GetEinheit(); }}},
  };
  Insert(dict, rows);
}

void ZRLVInterface::InitNumberBasisIpdDictionary(Dictionary<NumberActionBasisdatenIpd>& dict) {
  using E = NumberActionBasisdatenIpd;
  // This id is a text for items, so a value read from one kind of object cannot be handed
  // unchanged to the setter of the other.
  static const std::pair<unsigned, E> rows[] = {
      {2826, {[](Ipd& r) { return r.GetOz(); }, [](Ipd& r, const ZRNumber& v) { r.SetOz(v); }}},
  };
  Insert(dict, rows);
}

void ZRLVInterface::InitFormulaNumberBasisIpdDictionary(Dictionary<FormulaNumberActionBasisdatenIpd>& dict) {
  using E = FormulaNumberActionBasisdatenIpd;
  // The setter passes the value with its formula type, as the item quantities 2827 and 2828 do.
  static const std::pair<unsigned, E> rows[] = {
      {18317, {[](Ipd& r) { return r.GetMenge(); }, [](Ipd& r, const ZRFormulaNumber& v) { r.SetMenge(v); }}},
  };
  Insert(dict, rows);
}

void ZRLVInterface::InitStringBasisIpdDictionary(Dictionary<StringActionBasisdatenIpd>& dict) {
  using E = StringActionBasisdatenIpd;
  using S = const ZRString&;
  // All four texts can be read and written, so no entry of this table holds a null pointer.
  static const std::pair<unsigned, E> rows[] = {
      {18316, {[](Ipd& r) { return r.GetBeschreibung(); }, [](Ipd& r, S v) { r.SetBeschreibung(v); }}},
      {12162, {[](Ipd& r) { return r.GetHerkunft(); }, [](Ipd& r, S v) { r.SetHerkunft(v); }}},
      {12164, {[](Ipd& r) { return r.GetBemerkung(); }, [](Ipd& r, S v) { r.SetBemerkung(v); }}},
      {12165, {[](Ipd& r) { return r.GetKennzeichen(); }, [](Ipd& r, S v) { r.SetKennzeichen(v); }}},
  };
  Insert(dict, rows);
}

void ZRLVInterface::InitVoidPtrCObjectBasisIpdDictionary(Dictionary<VoidPtrCObjectActionBasisdatenIpd>& dict) {
  using E = VoidPtrCObjectActionBasisdatenIpd;
  // A setter takes only an object of its own class (or none).
  static const std::pair<unsigned, E> rows[] = {
      {2829,
       {[](Ipd& r) -> ZRModelObject* { return r.GetEinheit(); },
        [](Ipd& r, ZRModelObject* o) {
          // This is the same rule as for id 2829 in the item table: null clears the unit, a
          // foreign object leaves it alone.
          if (!o || Cast<ZRUnit>(o)) r.SetEinheit(Cast<ZRUnit>(o));
        }}},
      {12158,
       {[](Ipd& r) -> ZRModelObject* { return r.GetWaehrung(); },
        [](Ipd& r, ZRModelObject* o) {
          // A ZRUnit passed for 12158 casts to null while o itself is not null, so SetWaehrung is
          // not called and the currency stays. A null o skips the second test and is passed on as
          // null.
          if (!o || Cast<ZRCurrency>(o)) r.SetWaehrung(Cast<ZRCurrency>(o));
        }}},
      {12163,
       {[](Ipd& r) -> ZRModelObject* { return r.GetBasis(); },
        [](Ipd& r, ZRModelObject* o) {
          // The class in the test and the class in the call have to stay the same; if they
          // differed, an accepted object could reach the setter as null and clear the basis.
          if (!o || Cast<ZRIncoTerm>(o)) r.SetBasis(Cast<ZRIncoTerm>(o));
        }}},
  };
  Insert(dict, rows);
}
