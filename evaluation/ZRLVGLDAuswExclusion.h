#pragma once
// The evaluation of an LV along its active breakdown structure (GLD): a row
// per GLD group with its quantity, costs, costs with surcharge, total price,
// performance quantity and costs and the mean values per unit; a sum row
// after every group with subgroups and after every top-level group; five
// closing rows (rest outside the groups, LV total, the LV's surcharge
// factor, the surcharge amount, the total including surcharge).
//
// The values come from the LV groups the LV made for the GLD's groups when
// the GLD was activated, so the evaluation needs the GLD to be the LV's
// active one. It reads and never changes the LV. The rows are not deleted by
// the extraction: whoever built it decides when they go.
//
// The evaluation parameter (the GLD's GSAUSWERTUNG text) is read character by
// character, 1 switching its item on: 0 total price, 1 quantity, 2 costs,
// 3 mean costs, 4 mean price, 5 rows also for groups without a share of the
// LV, 6 the deepest row level printed. A character the text does not reach
// reads as off (the level as 0): a new GLD's empty parameter is a valid one.

#include "evaluation/ZRLVExtraction.h"
#include "platform/ZRModelObject.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRGLD;
class ZRGLDGroupItem;
class ZRGLDItem;
class ZRHierBOItem;
class ZRLV;

class ZRGLDAuswertungItem : public ZRModelObject {
  ZR_DECLARE_DYNCREATE(ZRGLDAuswertungItem)

 public:
  enum eItemTyp : int {
    eLVSumme = 0,
    eGruppenSumme = 1,
    eRest = 2,
    eLVAufschlagFaktor = 3,
    eLVAufschlagBetrag = 4,
    eLVSummeInclAufschlag = 5,
    eGruppe = 6,
  };

  // An empty row (closing and sum rows).
  explicit ZRGLDAuswertungItem(bool unused = false);
  // A group row, filled from the group's LV group.
  ZRGLDAuswertungItem(ZRGLDGroupItem* group, ZRLV* lv, bool unused = false);

  void InitItem(ZRLV* lv);

  ZRGLDGroupItem* GetGroup() const { return m_group; }
  ZRNumber GetMenge() const { return OrZero(m_menge); }
  ZRNumber GetMengeLE() const { return OrZero(m_mengeLE); }
  ZRNumber GetKosten() const { return OrZero(m_kosten); }
  // Empty for an order LV whose cost kind is 3.
  ZRNumber GetKostenPlusZ() const;
  ZRNumber GetKostenLE() const { return OrZero(m_kostenLE); }
  ZRNumber GetGP() const { return OrZero(m_gp); }
  ZRNumber GetMWKosten() const { return OrZero(m_mwKosten); }
  ZRNumber GetMWPreise() const { return OrZero(m_mwPreise); }
  // Performance costs / performance quantity, kept and answered (0 when empty).
  ZRNumber GetMWKostenLE();
  // These store 0 for an empty value.
  void SetMenge(const ZRNumber& v) { m_menge = OrZero(v); }
  void SetMengeLE(const ZRNumber& v) { m_mengeLE = OrZero(v); }
  void SetKosten(const ZRNumber& v) { m_kosten = OrZero(v); }
  void SetKostenPlusZ(const ZRNumber& v) { m_kostenPlusZ = OrZero(v); }
  void SetKostenLE(const ZRNumber& v) { m_kostenLE = OrZero(v); }
  void SetGP(const ZRNumber& v) { m_gp = OrZero(v); }
  // These keep the value as given, empty included.
  void SetMWKosten(const ZRNumber& v) { m_mwKosten = v; }
  void SetMWPreise(const ZRNumber& v) { m_mwPreise = v; }
  void SetMWKostenLE(const ZRNumber& v) { m_mwKostenLE = v; }

  // The group's key, or the key text of a row without group.
  ZRString GetKey() const;
  void SetKey(const ZRString& key) { m_key = key; }
  ZRString GetBezeichnung() const;
  ZRString GetEinheit() const;
  int GetLevel() const { return m_level; }
  void SetLevel(int level) { m_level = level; }
  eItemTyp GetItemTyp() const { return m_typ; }
  void SetSumItem(eItemTyp typ) { m_typ = typ; }
  bool IsSumItem(eItemTyp typ) const { return m_typ == typ; }
  // 0 when both costs and total price are empty.
  int HatEigenLVAnteil() const;
  ZRNumber GetMaxLEMengeAbs() const;
  ZRNumber GetLEMengeOldProz() const;
  ZRNumber GetLEMengeOldAbs() const;

  // The performance quantity and costs of the leaves below the item, added
  // to the arguments.
  void CalcLEAnteile(ZRGLDItem* item, ZRNumber& quantity, ZRNumber& costs) const;
  // Takes the shares of the direct subgroups off the row's values.
  void CalcEigenSumAnteil();
  // The quantity of the group's LV group, fetched again.
  ZRNumber CalcEigenMengeAnteil(ZRGLDItem* item) const;

 private:
  static ZRNumber OrZero(const ZRNumber& v) { return v.IsEmpty() ? ZRNumber(0) : v; }
  void RecomputeMeans();

  ZRGLDGroupItem* m_group = nullptr;
  ZRLV* m_lv = nullptr;
  ZRNumber m_menge{0};
  ZRNumber m_mengeLE{0};
  ZRNumber m_kosten{0};
  ZRNumber m_kostenPlusZ{0};
  ZRNumber m_kostenLE{0};
  ZRNumber m_gp{0};
  ZRNumber m_mwKosten;
  ZRNumber m_mwKostenLE;
  ZRNumber m_mwPreise;
  ZRString m_key;
  int m_level = 0;
  eItemTyp m_typ = eGruppe;
};

class ZRLVGLDAuswExclusion : public ZRLVExtraction {
 public:
  ZRLVGLDAuswExclusion(ZRLV* lv, ZRGLD* gld);
  // Empties the row array; the rows stay with whoever built the extraction.
  ~ZRLVGLDAuswExclusion() override;

  void CreateAuswertungsItemArray() override;
  ZRGLD* GetGLD() const { return m_gld; }

  // The switch at the index of an evaluation parameter: a character 1 is on,
  // any other or a missing one off. Never raises.
  static bool ParameterSwitch(const ZRString& parameter, int index);
  // The deepest level of a parameter: the value of its character 6, 0 when missing.
  static int ParameterLevel(const ZRString& parameter);

 protected:
  ZRHierBOItem* GetNextGroup(ZRHierBOItem* item);
  void CreateSummItem(ZRGLDAuswertungItem* groupRow, int topLevel);
  void InsertSummItemRest();
  void InsertSummItemTotal();
  void InsertSummItemLVAufschlag();
  void InsertSummItemLVSummAufschlag();
  void InsertSummItemLVSumInclAufschlag();

 private:
  void Append(ZRGLDAuswertungItem* row);
  ZRNumber SurchargeFactor() const;
  ZRNumber LVTotalPrice() const;
  ZRNumber OtherInvoices() const;

  ZRGLD* m_gld;
  // Sums over the top-level groups.
  ZRNumber m_sumMenge{0};
  ZRNumber m_sumGP{0};
  ZRNumber m_sumKosten{0};
  ZRNumber m_sumKostenPlusZ{0};
  ZRNumber m_sumKostenLE{0};
  // The LV's totals, set by the rest row.
  ZRNumber m_lvMenge;
  ZRNumber m_lvGP;
  ZRNumber m_lvKosten;
  ZRNumber m_lvKostenPlusZ;
  ZRNumber m_sumMengeLE{0};
  bool m_allGroups = false;
};
