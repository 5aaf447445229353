#pragma once
// The award-factor evaluation of an LV (NF evaluation): per cost type of the
// LV's cost structure what the calculated cost estimates add up to (costs,
// LV, VA and DE quantities, the special case of sum category 0x400) and what
// the award factors make of it (costs before and after the factor, cost per
// unit, award gain); a subtotal row after each cost type that heads rows
// below it, and an LV sum row held apart. Given a table of factors, the
// extraction is also where factors are edited: changes go into the table,
// and when the LV is saved with its factors marked modified (event 8245) the
// table is written into the LV.
//
// Ownership: the extraction owns its rows and its LV sum row (a rebuild and
// the destructor delete them); the factor table belongs to the caller and
// must outlive the extraction.

#include <vector>

#include "evaluation/ZRLVExtraction.h"
#include "platform/ZRModelObject.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRKostenart;
class ZRLV;
class ZRLVExNF;
class ZRPersistent;

using ZRNFFaktorTable = ZRSmallHash<ZRKostenart*, ZRFormulaNumber>;
using ZRNFWertTable = ZRSmallHash<ZRKostenart*, ZRNumber>;

class ZRKasVFAuswItem : public ZRModelObject {
  ZR_DECLARE_DYNCREATE(ZRKasVFAuswItem)

 public:
  enum eItemType : int {
    KOSTENART = 0,     // a cost type without a subtotal
    ZWISCHENSUMME = 1, // the subtotal of a cost type's subtree
    KOPF = 2,          // a cost type that heads a subtree with a subtotal
    LVSUMME = 3        // the LV sum
  };

  ZRKasVFAuswItem() = default;
  ZRKasVFAuswItem(ZRKostenart* kostenart, ZRLVExNF* extraction, int type)
      : m_kostenart(kostenart), m_extraction(extraction), m_type(type) {}
  // A row of two numbers: internal costs and costs after award factor.
  ZRKasVFAuswItem(ZRKostenart* kostenart, const ZRNumber& kosten, const ZRNumber& kostenVF, int type)
      : m_intKostenVF(kostenVF), m_intKosten(kosten), m_kostenart(kostenart), m_type(type), m_localMode(1) {}

  ZRKostenart* GetKostenart() const { return m_kostenart; }
  int GetType() const { return m_type; }
  virtual void SetType(int type) { m_type = type; }
  void SetLocalMode(int mode) { m_localMode = mode; }
  bool GetHasKASChildKosten() const { return m_hasKASChildKosten; }
  void SetHasKASChildKosten(bool on) { m_hasKASChildKosten = on; }

  ZRNumber GetIntKostenVF() const { return m_intKostenVF; }
  void SetIntKostenVF(const ZRNumber& v) { m_intKostenVF = v; }
  ZRNumber GetIntKosten() const { return m_intKosten; }
  void SetIntKosten(const ZRNumber& v) { m_intKosten = v; }
  ZRNumber GetIntKostenVFSonderfall() const { return m_intKostenVFSonderfall; }
  void SetIntKostenVFSonderfall(const ZRNumber& v) { m_intKostenVFSonderfall = v; }
  ZRNumber GetIntKostenSonderfall() const { return m_intKostenSonderfall; }
  void SetIntKostenSonderfall(const ZRNumber& v) { m_intKostenSonderfall = v; }

  virtual ZRNumber GetKasEbene() const;
  virtual ZRString GetKas() const;
  virtual ZRString GetKostenartKurzBez() const;
  virtual ZRString GetKostenartBez() const;
  // When the cost type's last change was stored, as text; empty for a
  // subtotal and without cost type.
  virtual ZRString GetKostenartTStamp() const;
  virtual ZRNumber GetLvMenge() const;
  virtual ZRNumber GetVaMenge() const;
  virtual ZRNumber GetDeMenge() const;
  virtual ZRNumber GetDeKosten() const;
  virtual ZRNumber GetMenge() const;
  virtual ZRNumber GetMengeSonderfall() const;
  virtual ZRString GetEinheit() const;
  virtual ZRNumber GetKostenEinheit() const;
  virtual ZRNumber GetKostenEinheitNF() const;
  virtual ZRFormulaNumber GetKostenEinheitZurueck() const;
  virtual ZRNumber GetKosten() const;
  virtual ZRNumber GetKostenSonderfall() const;
  virtual void SetVergabeFaktor(const ZRFormulaNumber& factor);
  virtual void SetVergabeFaktor(const ZRNumber& factor) { SetVergabeFaktor(ZRFormulaNumber(factor)); }
  // May take the cost type's default factor into the extraction's table
  // (see the implementation).
  virtual ZRFormulaNumber GetVergabeFaktor();
  virtual ZRFormulaNumber GetResVergabeFaktor() const;
  virtual ZRNumber GetKostenVF() const;
  virtual ZRNumber GetVergabeGewinn() const;
  virtual ZRNumber GetLvMengeOEK() const;
  virtual ZRNumber GetVaMengeOEK() const;
  virtual ZRNumber GetKostenEinheitOEK() const;
  virtual ZRNumber GetKostenEinheitNFOEK() const;

  ZRFormulaNumber GetRealVergabeFaktor() const;
  ZRFormulaNumber GetLokalenVergabeFaktor() const;
  ZRNumber GetKostenKostenart(ZRKostenart* kostenart) const;
  ZRNumber GetKostenKostenartSonderfall(ZRKostenart* kostenart) const;
  void SetKostenEinheitZurueck(const ZRFormulaNumber& value);
  void SetKostenEinheitZurueck(const ZRNumber& value) { SetKostenEinheitZurueck(ZRFormulaNumber(value)); }

  // The costs before and after the LV's award factor (own rows only).
  void SetKosten();
  void SetKostenSonderfall();
  // Writes the cost per unit taken back into the cost type's rate when the
  // object is the row's cost type, the value differs and the cost type may
  // be changed; true when written.
  bool WriteBackRefValues(ZRPersistent* object);

 private:
  bool IsOwn() const { return m_type != ZWISCHENSUMME && m_kostenart; }
  bool HasUnit() const;
  ZRNumber CurrentMenge() const;

  bool m_hasKASChildKosten = false;
  ZRNumber m_intKostenVF, m_intKosten, m_intKostenVFSonderfall, m_intKostenSonderfall;
  ZRKostenart* m_kostenart = nullptr;
  ZRLVExNF* m_extraction = nullptr;
  int m_type = KOSTENART;
  ZRFormulaNumber m_lokalerVergabeFaktor;
  int m_localMode = 0;
};

class ZRLVExNF : public ZRLVExtraction {
 public:
  // The factor table is optional and not owned.
  ZRLVExNF(ZRLVLeistungsItem* start, ZRNFFaktorTable* factors = nullptr);
  ~ZRLVExNF() override;

  void CreateAuswertungsItemArray() override { CreateAuswertungsItemArrayEx(0); }
  virtual void CreateAuswertungsItemArrayForNuPosCreation();
  // Local mode 0 fills the tables anew; another mode reuses them as they stand.
  virtual void CreateAuswertungsItemArrayEx(int localMode);
  virtual ZRNumber GetSummeVergabeGewinn() const;
  virtual ZRNumber GetSummeVFKosten() const;
  virtual ZRNumber GetSummeKosten() const;
  virtual ZRNumber GetSummeKostenSonderfall() const;

  void CreateKostenDict();
  void AddLvToKostenDict(ZRLV* lv);

  ZRNumber GetKosten(ZRKostenart* k) const { return Value(m_kosten, k); }
  ZRNumber GetLvMenge(ZRKostenart* k) const { return Value(m_lvMengen, k); }
  ZRNumber GetVaMenge(ZRKostenart* k) const { return Value(m_vaMengen, k); }
  ZRNumber GetDeKosten(ZRKostenart* k) const { return Value(m_deKosten, k); }
  ZRNumber GetDeMenge(ZRKostenart* k) const { return Value(m_deMengen, k); }
  ZRNumber GetKostenSonderfall(ZRKostenart* k) const { return Value(m_sfKosten, k); }
  ZRNumber GetMengeSonderfall(ZRKostenart* k) const { return Value(m_sfMengen, k); }
  ZRNumber GetMenge(ZRKostenart* k) const;

  ZRFormulaNumber GetVergabeFaktor(ZRKostenart* k) const;
  ZRFormulaNumber GetResVergabeFaktor(ZRKostenart* k) const;
  void SetVergabeFaktor(ZRKostenart* k, const ZRFormulaNumber& factor);
  ZRFormulaNumber GetKostenEinheitZurueck(ZRKostenart* k) const;
  void SetKostenEinheitZurueck(ZRKostenart* k, const ZRFormulaNumber& value);
  void SetFlagNFausKS();
  int GetFlagNFausKS() const { return m_nfAusKS == 1 ? 1 : 0; }
  bool HasFaktorTable() const { return m_faktoren != nullptr; }

  ZRKasVFAuswItem* GetLVSumItem() const { return m_lvSumItem; }
  const ZRSmallHash<ZRKostenart*, ZRKasVFAuswItem*>* GetAuswertungsItemSH() const { return m_rowMap; }

  ZRNumber GetKostenartSumme(ZRKasVFAuswItem* sum) const;
  ZRNumber GetSummeVFItemKosten(ZRKasVFAuswItem* sum) const;
  ZRNumber GetKostenartSummeSonderfall(ZRKasVFAuswItem* sum) const;
  ZRNumber GetMengeSummeGleicheEinh(ZRKasVFAuswItem* sum, bool sonderfall) const;
  ZRString GetEinheitSummeGleicheEinh(ZRKasVFAuswItem* sum) const;

  // The handler of event 8245: writes the factor table into the own LV.
  void TransferNF(void* source, unsigned id, void* data);

 private:
  static ZRNumber Value(const ZRNFWertTable& table, ZRKostenart* k);
  bool HasOwnData(ZRKostenart* k) const;
  bool HasAnyEntry(ZRKostenart* k) const;
  void DeleteRows();
  int IndexOf(const ZRKasVFAuswItem* row) const;
  ZRKasVFAuswItem* RowAt(int i) const;
  // Walks back from a subtotal row to its heading: the sum of the rows'
  // quantities and the heading's unit; false when the units differ, no row
  // has a unit and a quantity, or the heading has no unit or another one.
  bool SumOfSameUnit(ZRKasVFAuswItem* sum, bool sonderfall, ZRNumber& total, ZRString& unit) const;

  ZRNFWertTable m_kosten, m_lvMengen, m_vaMengen, m_deKosten, m_deMengen, m_sfKosten, m_sfMengen;
  std::vector<ZRKasVFAuswItem*> m_kostenartRows;
  std::vector<ZRKasVFAuswItem*> m_sumRows;
  ZRNFFaktorTable* m_faktoren = nullptr;
  ZRKasVFAuswItem* m_lvSumItem = nullptr;
  ZRSmallHash<ZRKostenart*, ZRKasVFAuswItem*>* m_rowMap = nullptr;
  int m_nfAusKS = 0;
};
