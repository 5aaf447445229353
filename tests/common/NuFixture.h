#pragma once
// Builder of subcontractor-LV tests: the real subcontractor LV in a project
// with an item tree of subcontractor groups, and stub award units and bidders
// that answer what the test sets. The stubs are stored (tables TESTNUUNIT
// and TESTNUBIETER) so that references to them come back after a reopen.

#include <map>
#include <tuple>
#include <vector>

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "common/LvFixture.h"
#include "items/ZRLVItemTree.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVRoot.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLvNuEpAnteilDefinition.h"

namespace korvel::test {

class StubBieter : public ZRVergabeBieter {
  ZR_DECLARE_DYNCREATE(StubBieter)
 public:
  int type = TYPE_REAL;
  bool pricesFixed = false;
  ZRExtendedNumber gp;
  int GetType() override { return type; }
  int IsReal() override { return type == TYPE_REAL ? 1 : 0; }
  int IsEigenKalkulation() override { return type == TYPE_EIGENKALK ? 1 : 0; }
  int IsGdV() override { return type == TYPE_GDV ? 1 : 0; }
  bool GetPricesFixed() override { return pricesFixed; }
  ZRExtendedNumber GetGP(int, unsigned char) override { return gp; }
  // The unit and the dates of the inquiry, as the test sets them.
  ZRVergabeEinheit* unit = nullptr;
  ZRDate dates[5];  // sent, sent by fax, offer deadline, received, bound until
  ZRVergabeEinheit* GetVergabeEinheit() override { return unit; }
  ZRDate GetAusgangAm() override { return dates[0]; }
  ZRDate GetFaxAusgangAm() override { return dates[1]; }
  ZRDate GetAngebotsFrist() override { return dates[2]; }
  ZRDate GetEingangAm() override { return dates[3]; }
  ZRDate GetBindeFrist() override { return dates[4]; }
  void SetAusgangAm(const ZRDate& d) override { dates[0] = d; }
  void SetFaxAusgangAm(const ZRDate& d) override { dates[1] = d; }
  void SetAngebotsFrist(const ZRDate& d) override { dates[2] = d; }
  void SetEingangAm(const ZRDate& d) override { dates[3] = d; }
  void SetBindeFrist(const ZRDate& d) override { dates[4] = d; }
  // Texts and sums of the bidder, as the test sets them.
  bool fiktiv = false;
  ZRString bez, kennzeichen, bemerkung;
  ZRExtendedNumber zusatzkosten;
  int IsFiktiv() override { return fiktiv ? 1 : 0; }
  ZRString GetBez() override { return bez; }
  ZRString GetKennzeichen() override { return kennzeichen; }
  void SetKennzeichen(const ZRString& t) override { kennzeichen = t; }
  ZRString GetBemerkung() override { return bemerkung; }
  void SetBemerkung(const ZRString& t) override { bemerkung = t; }
  ZRExtendedNumber GetZusatzkosten() override { return zusatzkosten; }
  // The sum of the bidder's conditions, as the test sets it.
  ZRExtendedNumber generalien;
  ZRExtendedNumber GetGeneralienSum(int) override { return generalien; }
  StubBieter() { m_foreignKey.SetOwner(this); }
  void DoDataExchange(ZRDataExchange& dx) override;

 private:
  ZRDbAssoc<ZRLV, 1> m_foreignKey;
};

class StubEinheit : public ZRVergabeEinheit {
  ZR_DECLARE_DYNCREATE(StubEinheit)
 public:
  std::vector<ZRLvNuEpAnteilDefinition*> defs;
  ZRVergabeBieter* bidderRoot = nullptr;
  std::vector<ZRVergabeBieter*> realBidders;
  std::map<int, ZRVergabeBieter*> computed;  // by kind mask
  bool active = false;
  bool reLe = false;
  ZRVergabeBieter* defaultRef = nullptr;
  bool namesReference = false;
  std::vector<ZRVergabeBieter*> reference;

  int GetEpAnteilDefs(ZRPtrArray<ZRLvNuEpAnteilDefinition*>& out) override {
    for (auto* d : defs) out.Add(d);
    return static_cast<int>(defs.size());
  }
  ZRVergabeBieter* GetVergabeBieter() override { return bidderRoot; }
  int HasRealBieter(ZRVergabeBieter* b) override {
    for (auto* r : realBidders)
      if (r == b) return 1;
    return 0;
  }
  using ZRVergabeEinheit::GetBieter;
  int GetBieter(ZRVergabeBieter*& out, int mask) override {
    auto it = computed.find(mask);
    if (it == computed.end()) return 0;
    out = it->second;
    return 1;
  }
  bool GetBezugsBieter(unsigned char, ZRPtrArray<ZRVergabeBieter*>& out) override {
    for (auto* b : reference) out.Add(b);
    return namesReference;
  }
  ZRVergabeBieter* GetDefaultNuEPAngleichungRef() override { return defaultRef; }
  ZRVergabeEinheit* GetVergabeEinheitActive() override;
  bool IsNuReLeMengen() override { return reLe; }
  // The award: to `awarded` (done) or `partlyAwarded`, on `vergabeDatum`.
  ZRVergabeBieter* awarded = nullptr;
  ZRVergabeBieter* partlyAwarded = nullptr;
  ZRDate vergabeDatum;
  bool IsVergabeDone(ZRVergabeBieter** b) override {
    if (b) *b = awarded;
    return awarded != nullptr;
  }
  bool IsTeilVergabe(ZRVergabeBieter** b) override {
    if (b) *b = partlyAwarded;
    return partlyAwarded != nullptr;
  }
  ZRDate GetVergabeDatum() override { return vergabeDatum; }
  // The bidder list (the real bidders, then `others`), the switches and
  // the recalculations asked for.
  std::vector<ZRVergabeBieter*> others;
  bool effZusatzkosten = false, effGeneralien = false, pauschAngleichung = false;
  bool pauschAnglChanges = false;
  int recalcs = 0, pauschAngls = 0;
  ZRString bez;
  int GetBieter(ZRPtrArray<ZRVergabeBieter*>& list, int, int, int, ZRLVItem*) override {
    for (auto* b : realBidders) list.Add(b);
    for (auto* b : others) list.Add(b);
    return list.GetSize();
  }
  int IsEffPreisZusatzkostenUmlage() override { return effZusatzkosten ? 1 : 0; }
  int IsEffPreisGeneralienUmlage() override { return effGeneralien ? 1 : 0; }
  int IsPauschposAngleichung() override { return pauschAngleichung ? 1 : 0; }
  bool Recalc(ZRVergabeBieter*, ZRLVLeistungsItem*) override {
    ++recalcs;
    return false;
  }
  bool RecalcPauschAngl(ZRVergabeBieter*, ZRLVLeistungsItem*, ZRLVLeistungsItem*, bool) override {
    ++pauschAngls;
    return pauschAnglChanges;
  }
  ZRString GetBez() const override { return bez; }
  StubEinheit() { m_foreignKey.SetOwner(this); }
  void DoDataExchange(ZRDataExchange& dx) override;

 private:
  ZRDbAssoc<ZRLV, 1> m_foreignKey;
};

class StubEinheitRoot : public ZRVergabeEinheitRoot {
  ZR_DECLARE_DYNCREATE(StubEinheitRoot)
 public:
  StubEinheitRoot() { m_foreignKey.SetOwner(this); }
  void DoDataExchange(ZRDataExchange& dx) override;

 private:
  ZRDbAssoc<ZRLV, 1> m_foreignKey;
};

// A position item with an approach tree (standing in for the subcontractor
// position): its award units are those of the nodes below its approach root.
class NuTestPosition : public ZRLVPosItem, public ZRLVNuLeistungsItem {
 public:
  using AE = ZRVergabeEinheit*;
  using B = ZRVergabeBieter*;
  ZRVergabeAnsatz* GetVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& parent) override {
    return NuGetVergabeAnsatz(ae, b, parent);
  }
  ZRVergabeAnsatz* GetVergabeAnsatz() override { return NuGetVergabeAnsatz(); }
  void SetVergabeAnsatz(ZRVergabeAnsatzRoot* root) override { NuSetVergabeAnsatz(root); }
  int CreateVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& out) override { return NuCreateVergabeAnsatz(ae, b, out); }
  int HasNUVergabeEinheit(AE ae) override {
    ZRPtrArray<ZRVergabeEinheit*> units;
    GetNUVergabeEinheitenProItem(units);
    for (int i = 0; i < units.GetSize(); ++i)
      if (units[i] == ae) return 1;
    return 0;
  }
  int GetNUVergabeEinheitenProItem(ZRPtrArray<ZRVergabeEinheit*>& units) override {
    ZRVergabeAnsatzRoot* root = NuGetVergabeAnsatz();
    for (long i = 0; root && i < root->GetNumChilds(); ++i)
      if (auto* node = dynamic_cast<ZRVergabeAnsatz*>(root->GetChildAt(static_cast<int>(i))))
        units.Add(node->GetVergabeEinheit());
    return units.GetSize();
  }
  int IsLVNUItemPosition() override { return 1; }
  int IsLVItemPosition() const override { return 1; }
  bool IsLVNUItemGroup() override { return false; }
  int IsLVNuItemTextPosition() override { return 0; }
  using ZRLVItem::GetNuEP;
  // The unit price of a computed bidder, the marks, alignment reference,
  // lump sum and links as the test sets them.
  ZRExtendedCurrencyNumber nuEP;
  long mark = 0;
  ZRVergabeBieter* alignRef = nullptr;
  ZRLVLeistungsItem* lumpSum = nullptr;
  std::vector<std::tuple<int, AE, B>> marksSet;
  std::vector<ZRLVNuPosItemZuordnung*> links;
  ZRExtendedCurrencyNumber GetNuEP(AE, B, ZRVergabeAnsatz*) override { return nuEP; }
  long GetNuKennzeichen(AE, B, ZRVergabeAnsatz*) override { return mark; }
  int SetNuKennzeichen(int code, AE ae, B b) override {
    marksSet.emplace_back(code, ae, b);
    return 1;
  }
  B GetNuEPAngleichungRef(AE, B) override { return alignRef; }
  ZRLVLeistungsItem* GetPauschalPos(AE, B) override { return lumpSum; }
  using ZRLVPosItem::GetAllNuRefs;
  int GetAllNuRefs(ZRPtrArray<ZRLVNuPosItemZuordnung*>& out, ZRLVItem*, ZRLV*) override {
    for (auto* l : links) out.Add(l);
    return static_cast<int>(links.size());
  }
  bool IsReLePos() override { return false; }
  bool HasAndMayEditNuReLePos(AE) override { return false; }
  ZRString GetNuBemerkung(AE ae, B b) override { return ZRLVNuLeistungsItem::GetNuBemerkung(ae, b); }
  void RemoveFromVergabeAnsatzSH(const ZRVergabeAnsatzKey& key) override {
    ZRLVNuLeistungsItem::RemoveFromVergabeAnsatzSH(key);
  }
  void RemoveAllVergabeAnsatzSH() override { ZRLVNuLeistungsItem::RemoveAllVergabeAnsatzSH(); }
  using ZRLVPosItem::MustBracketGP;
  using ZRLVNuLeistungsItem::MustBracketGP;
  using ZRLVPosItem::MustHideGP;
  using ZRLVNuLeistungsItem::MustHideGP;
  using ZRLVItem::GetNuEPAngleichung;
  using ZRLVNuLeistungsItem::GetNuEPAngleichung;
  int calculationsCleared = 0;
  void ClearAllCalculations() override {
    ++calculationsCleared;
    ZRLVPosItem::ClearAllCalculations();
  }
};

// A share definition by name (key and designation), held by the test: the
// shares that refer to it never release it.
class StubEpAnteilDef : public ZRLvNuEpAnteilDefinition {
 public:
  explicit StubEpAnteilDef(const char* name) {
    IncrRefCounter();
    SetKey(name);
    SetBez(name);
  }
};

// A subcontractor LV (kept by the project) with a tree: the root, group G1
// below it and group G2 below G1 (subcontractor groups, in the LV's item
// aggregate); `units` award units under a stub root, each with `bidders`
// real bidders (made by the LV's project, held by the units' bidder lists).
struct NuLv {
  ZRLVNachUnternehmer* lv = nullptr;
  ZRLVRoot* root = nullptr;
  ZRLVNUGroup* g1 = nullptr;
  ZRLVNUGroup* g2 = nullptr;
  std::vector<StubEinheit*> units;
  std::vector<std::vector<StubBieter*>> bidders;  // per unit
};
NuLv MakeNuLv(LvProject& project, int units = 1, int bidders = 2, const ZRString& name = "NU");

}  // namespace korvel::test

namespace korvel::test {

// A real award unit under the root of the LV's award-unit tree, with its
// bidder root (the award bidder, linked to the unit) and real bidders named
// B1, B2, ... numbered 1, 2, ... (all in the LV's bidder aggregate).
struct RealAward {
  ZRVergabeEinheit* unit = nullptr;
  ZRVergabeBieterRoot* award = nullptr;
  std::vector<ZRVergabeBieter*> bidders;
};
RealAward AddRealAward(NuLv& nu, const ZRString& shortName, int bidders);

// A subcontractor position below the parent (G2 when null), in the LV's item
// aggregate, belonging to the unit, with the LV quantity (none when empty).
ZRLVNUPosition* AddNuPosition(NuLv& nu, ZRVergabeEinheit* unit, const ZRNumber& quantity, ZRLVItem* parent = nullptr);

// A project with a subcontractor LV whose one real unit AE1 has 3 real bidders.
struct NuAward {
  LvProject project;
  NuLv nu = MakeNuLv(project, 0, 0);
  RealAward a = AddRealAward(nu, "AE1", 3);
};

// A new item of class T under `parent` in the LV's tree and item set, with its OZ.
template <class T>
T* AddLvItem(ZRLV* lv, ZRLVItem* parent, const char* oz) {
  auto* item = new T;
  lv->GetLVItemTree()->AddChild(parent, item);
  lv->GetLeistItemAggr().Add(item);
  item->SetOrdnungsZahl(oz);
  return item;
}

}  // namespace korvel::test
