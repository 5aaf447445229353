#pragma once
// Cost-estimate lines and roots: the cost-estimate tree that hangs under a
// service item. A line names its kind of cost by a cost type or a recipe, may
// name an hour type, and holds quantity, rate, factor and factor type from
// which the calculation computes its value, beside award data (limit, award,
// expected and sale values, award factor), references to base-data records of
// its position and links to positions of subcontractor and contract LVs. A
// line with children groups lines: a main cost-type line groups the lines of
// its sub cost types. Lines are rows of LVANSATZ; the LV assembles the trees.
//
// Quantity, rate and factor may be left empty and then come from a base-data
// record, the cost type or the recipe; the getters say where a value came
// from by the status of the extended number they answer (2 own, 4 taken from
// elsewhere, 1 none, 16 unmarked default). Setters compare first and mark the
// line (and its LV) modified only on a change; no setter fires an action.
//
// Award values (limit, award value, expected value) and the last computed
// value are kept divided by the ATF (the line's multiplicity) and read
// multiplied by it; an ATF of 0 stores and reads them unchanged.

#include <cmath>
#include <memory>
#include <vector>

#include "items/ZRLVItem.h"
#include "platform/ZRMasterData.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRSparsePart.h"
#include "support/ZRSparseString.h"
#include "support/ZRTime.h"

class ZRKostenart;
class ZRStundenart;
class ZRRezept;
class ZRLVKostenartKey;
class ZRLVBasisdatenIpd;
class ZRLVCalcKostenAnsatzRoot;

// Value and formula of a formula extended number as a formula number.
inline ZRFormulaNumber ToFormulaNumber(const ZRFormulaExtendedNumber& v) {
  ZRFormulaNumber r(static_cast<const ZRNumber&>(v));
  if (v.HasFormula()) r.SetFormulaText(v.GetFormulaText());
  return r;
}

class ZRLVKostenAnsatzItem : public ZRLVItem {
  ZR_DECLARE_DYNCREATE(ZRLVKostenAnsatzItem)

 public:
  // Factor-type codes: the factor multiplies, a performance factor divides the
  // quantity, the cost type decides.
  static constexpr unsigned char FAKTOR_F = 'F';
  static constexpr unsigned char FAKTOR_L = 'L';
  static constexpr unsigned char FAKTOR_NONE = '-';
  // The state set of the factor-type texts.
  static constexpr long FAKTOR_STATE_SET = 4753;

  // Flag bits of the flags word.
  enum : long {
    FLAG_DATANORM_MATERIAL = 0x1,
    FLAG_DATANORM_CU_BASIS = 0x2,
    FLAG_DATANORM_CU_ZAHL = 0x4,
    FLAG_KOSTENRUECKFUEHRUNG = 0x8,
  };

  ZRLVKostenAnsatzItem();
  // The source's values (Copy); references to positions, ATF, marks,
  // base-data numbers, key texts and recipe lines start fresh.
  ZRLVKostenAnsatzItem(const ZRLVKostenAnsatzItem& other);
  // Member-wise, without the recipe lines (each line keeps its own).
  ZRLVKostenAnsatzItem& operator=(const ZRLVKostenAnsatzItem& other);
  ~ZRLVKostenAnsatzItem() override;

  ZRModelObject* Dup() const override { return new ZRLVKostenAnsatzItem(*this); }
  void Initialize() override;
  void ReInitialize() override { ZRLVItem::ReInitialize(); }
  void DoDataExchange(ZRDataExchange& dx) override;
  void AfterLoad() override;
  void BeforeSave() override;
  // A copied line loses its subcontracting note.
  virtual void AfterCopy();
  // Diagnostic text: the object info, the address and KAS and short name.
  ZRString GetObjectInfo() const;

  int IsLVItemKostenAnsatz() const override { return 1; }
  // 0 with a subcontractor reference; else deletable when the children are.
  int IsDeletable() override;
  // 0 with a subcontractor or a contract reference.
  int IsMoveable() override;
  // A line never has quantity-calculation items, so a computed quantity
  // handed to it has no effect.
  void KalkMengen() override {}
  // Only the quantity field (2526) could have quantity-calculation items; a
  // one-byte field id never names it.
  int CanMakeMengenAnsatzItems(unsigned int) override { return 0; }
  // 1 for a leaf line that is not a root.
  virtual int IsMengenermittlung() const;
  // A line of the estimate an order-LV position carries takes no line below
  // it (every line there stands directly under the estimate): these raise
  // ZRLVException naming the line and the position, and change nothing.
  int AddChild(ZRNode* node) override;
  int AddFirstChild(ZRNode* node) override;
  int InsertChildAt(int index, ZRNode* node) override;
  int InsertChildAfter(int index, ZRNode* node) override;
  int SetChildAt(int index, ZRNode* node) override;

  // ---- service item and LV ---------------------------------------------------------------
  // The service item of the tree: the root's; null for a line outside a tree.
  virtual ZRLVLeistungsItem* GetPosition() const;
  // The item the line refers to (GetLvPosRef) stays what it was.
  void SetPositionRef(ZRLVLeistungsItem* item);
  // The service item set on this line itself (null: GetPosition asks the tree).
  ZRLVLeistungsItem* GetPositionRef() const { return m_position; }
  ZRLV* GetLv(int cache = 0) const override;

  // ---- references to positions (subcontractor, contract, own) ------------------------------
  virtual ZRLVItem* GetNuPosRef();
  virtual void SetNuPosRef(ZRLVItem* item);
  int IsNuPosRef() override;
  virtual void SetPositionNuState(int = 0);
  virtual void SetLvPosRef(ZRLVLeistungsItem* item);
  virtual ZRLVLeistungsItem* GetLvPosRef() const;
  // The id of the service item as stored (kept when its row is missing).
  const ZRPObjId& GetLvPosRefId() const { return m_lvPosRefId; }
  // The id of the parent line as stored (read before the reference is
  // resolved: a parent whose row is missing leaves it null afterwards).
  const ZRPObjId& GetParentRefId() { return ParentRefAssoc().GetObjId(); }
  virtual ZRLVItem* GetVerPosRef();
  virtual void SetVerPosRef(ZRLVItem* item);
  virtual int IsVertragsPosRef();
  int IsAllowedToReferenceNuPosition() override;
  ZRString GetNuPosRefOrdnungszahl();
  ZRString GetVerPosRefOrdnungszahl();

  // ---- ATF, expected value, quantity reference, rest share -----------------------------------
  virtual ZRNumber GetATF() const;
  virtual void SetATF(const ZRNumber& atf);
  virtual ZRFormulaCurrencyNumber GetErwRest() const;
  virtual void SetErwWert(const ZRFormulaCurrencyNumber& v);
  virtual void SetErwWert(const ZRCurrencyNumber& v);
  virtual int IsMengenBezug() const { return m_extras->m_isMengenBezug; }
  virtual void SetMengenBezug(int on);
  virtual ZRNumber GetRestAnteil();

  // ---- KAS text, recipe, cost type ---------------------------------------------------------
  virtual ZRString GetKAS() const;
  virtual void SetKAS(const ZRString&) {}
  virtual void SetRezept(ZRRezept* rezept);
  void SetRezeptReferenced(int referenced) {
    if (m_extras.Exists() || referenced != 0) m_extras.Edit().m_rezeptReferenced = referenced;
  }
  virtual ZRRezept* GetRezept() const;
  virtual ZRKostenart* GetKostenArt() const;
  // The id of the cost type as stored (kept when its row is missing).
  // Whether the line names by id a cost type that does not resolve. With
  // `toldElsewhere` the caller tells the user of it, and the line does not.
  bool IsKostenArtMissing(bool toldElsewhere = false) const;
  const ZRPObjId& GetKostenArtId() const { return m_kostenartId; }
  virtual void SetKostenArt(ZRKostenart* k, int dropRecipe);
  // Adapts the line's rate and factor after its cost type `former` was
  // replaced (mode 0 refer to the new cost type, 1 keep the former's values,
  // 3 empty them).
  virtual void SetKostenWerte(ZRKostenart* former, int mode);
  // Takes rate, factor and factor type from another line by the mode's rules
  // (a negative mode: mode 1 takes the source's resolved rate).
  virtual void SetKostenWerte(ZRLVKostenAnsatzItem* source, int mode);

  // ---- merging, copying, write-back ------------------------------------------------------------
  // Merges the other line (of the same cost type) into this one so that the
  // value is the sum of both; the other line stays as it is. Every result is
  // computed before anything is written.
  ZRLVKostenAnsatzItem& operator+=(ZRLVKostenAnsatzItem& other);
  // The member copy of the line's values from another line (no marks).
  void Copy(ZRLVKostenAnsatzItem& other);
  // A copy that keeps this line's LV context: the rate only where this line's
  // cost type has none, the hour type only between LVs of one hour structure.
  void CopyRestricted(ZRLVKostenAnsatzItem& other);
  // Writes the line's own rate, factor and factor type into the cost type p
  // and lets the line refer to it; the Update form writes the rate alone. A
  // cost type the session may not change stays as it is (false).
  virtual bool WriteBackRefValues(ZRPersistent* p);
  virtual bool WriteBackRefValuesUpdate(ZRPersistent* p);
  // Copies what the line takes from its cost type p into its own members.
  virtual bool CopyRefValues(ZRPersistent* p);
  virtual bool HasUnreferencedValues(ZRPersistent* p);
  virtual bool HasReferencedValues(ZRPersistent* p);

  // ---- keys, names, hour type, unit ----------------------------------------------------------
  virtual ZRString GetBASKey() const { return m_extras->m_basKey; }
  virtual void SetBASKey(const ZRString& key) {
    if (m_extras.Exists() || !key.IsEmpty()) m_extras.Edit().m_basKey = key;
  }
  virtual int HasBAS() const;
  virtual ZRString GetKostenartKey() const { return m_extras->m_kostenartKey; }
  virtual void SetKostenartKey(const ZRString& key) {
    if (m_extras.Exists() || !key.IsEmpty()) m_extras.Edit().m_kostenartKey = key;
  }
  virtual int HasKostenart() const;
  virtual ZRString GetBezeichnung() const;
  virtual ZRString GetKurzBez() const;
  ZRString GetInfo() const;
  ZRString GetMatNr() const;
  virtual ZRStundenart* GetBAS() const;
  virtual void SetBAS(ZRStundenart* h);
  virtual ZRUnit* GetEinheit() const;

  // ---- need per unit --------------------------------------------------------------------------
  virtual ZRFormulaExtendedNumber GetBedarfProEinheit() const;
  virtual void SetBedarfProEinheit(const ZRFormulaNumber& b);
  void SetBedarfProEinheit(const ZRFormulaExtendedNumber& b) { SetBedarfProEinheit(ToFormulaNumber(b)); }
  void SetBedarfProEinheit(const ZRNumber& b) { SetBedarfProEinheit(ZRFormulaNumber(b)); }

  // ---- quantity --------------------------------------------------------------------------------
  virtual ZRFormulaExtendedNumber GetMenge() const;
  void SetIstKosten(const ZRNumber& v);
  const ZRNumber& GetIstKosten() const { return m_extras->m_istKosten; }
  virtual void SetMenge(const ZRFormulaNumber& q, int markModified);
  void SetMenge(const ZRFormulaExtendedNumber& q, int markModified) { SetMenge(ToFormulaNumber(q), markModified); }
  void SetMenge(const ZRNumber& q, int markModified) { SetMenge(ZRFormulaNumber(q), markModified); }

  // ---- rate ------------------------------------------------------------------------------------
  virtual ZRFormulaExtendedCurrencyNumber GetAnsatz() const;
  virtual ZRExtendedCurrencyNumber GetAnsatzKAW() const;
  virtual void SetAnsatz(const ZRFormulaCurrencyNumber& r, int asWage);
  void SetAnsatz(const ZRFormulaExtendedCurrencyNumber& r, int asWage) {
    SetAnsatz(ZRFormulaCurrencyNumber(r), asWage);
  }
  void SetAnsatz(const ZRCurrencyNumber& r, int asWage) { SetAnsatz(ZRFormulaCurrencyNumber(r), asWage); }
  virtual void SetLohnToAnsatz(const ZRCurrencyNumber& wage);
  // True when the value of KOSTEN is empty (the rate comes from elsewhere).
  virtual bool IsAnsatzReferenced() const { return m_ansatz.IsEmpty(); }

  // ---- plain values for the calculation ---------------------------------------------------------
  // The numbers GetMenge, GetAnsatz and GetFaktor answer, as plain values:
  // where they are the line's own they are read in place, without copying a
  // formula (the calculation reads them for every line). hasFormula tells
  // whether the factor GetFaktor answers has a formula.
  ZRNumber GetMengeValue() const;
  ZRCurrencyNumber GetAnsatzValue() const;
  ZRNumber GetFaktorValue(bool& hasFormula) const;
  // The stored rate where GetAnsatzValue answers it (the line's own, with a
  // formula, or of a line with children), so that its currency is read in
  // place; null where the rate comes from elsewhere. Its value still turns
  // from infinite to empty as GetAnsatzValue's does.
  const ZRFormulaCurrencyNumber* GetOwnAnsatz() const {
    return !m_ansatz.IsEmpty() || m_ansatz.HasFormula() || HasChilds() ? &m_ansatz : nullptr;
  }
  // What the calculation reads of a line the caller knows to have no
  // children, as GetMengeValue, GetOwnAnsatz, GetFaktorValue, GetFaktorType
  // and GetKostenArt answer it, read in place in one step: answered only
  // where quantity, rate and factor are the line's own finite numbers, its
  // cost type is known and the line has no rare part (so no recipe and the
  // ATF 1) and its rate has a currency code, else false with nothing read. A line with an empty or infinite
  // number is valued by the full road (it is rare, and an empty quantity or
  // rate ends there at once), so the numbers answered need no empty case.
  // Every member is set where the answer is true, and read only then.
  struct LeafValues {
    ZRNumber quantity;
    ZRNumber rate;
    const ZRString* currency;
    ZRNumber faktor;
    unsigned char faktorType;
    ZRKostenart* kostenart;
  };
  [[gnu::always_inline]] bool GetLeafValues(LeafValues& out) const {
    if (!m_kostenart || m_extras.Exists()) return false;
    const ZRNumber& rate = m_ansatz.GetValue();
    // The difference of a number with itself is 0 when it is finite, not a
    // number when it is infinite or empty: one test for the three.
    const double none = (m_menge.GetRawValue() - m_menge.GetRawValue()) +
                        (rate.GetRawValue() - rate.GetRawValue()) +
                        (m_faktor.GetRawValue() - m_faktor.GetRawValue());
    if (none != 0.0) return false;
    // A rate without code (in the calculation currency) takes the full road too.
    if (m_ansatz.GetCurrency().IsEmpty()) return false;
    out.quantity = m_menge;
    out.rate = rate;
    out.currency = &m_ansatz.GetCurrency();
    out.faktor = m_faktor;
    out.faktorType = m_faktorType != FAKTOR_NONE ? m_faktorType : m_kostenart->IsFaktor() ? FAKTOR_F : FAKTOR_L;
    out.kostenart = m_kostenart;
    return true;
  }

  // ---- factor ----------------------------------------------------------------------------------
  virtual ZRFormulaExtendedNumber GetFaktor() const;
  virtual void SetFaktor(const ZRFormulaNumber& f);
  void SetFaktor(const ZRFormulaExtendedNumber& f) { SetFaktor(ToFormulaNumber(f)); }
  void SetFaktor(const ZRNumber& f) { SetFaktor(ZRFormulaNumber(f)); }
  virtual unsigned char GetFaktorType() const;
  virtual void SetFaktorType(unsigned char code);
  int IsFaktorReferenced() const;
  // The factor comes from a base-data record or the cost type.
  bool IsFaktorFromElsewhere() const;
  virtual ZRNumber GetKF();

  // ---- award ----------------------------------------------------------------------------------
  virtual void SetVergabeFaktor(const ZRFormulaNumber& f);
  void SetVergabeFaktor(const ZRNumber& f) { SetVergabeFaktor(ZRFormulaNumber(f)); }
  const ZRFormulaNumber& GetNachlassFaktor() const { return m_extras->m_nachlassFaktor; }
  virtual ZRFormulaNumber GetVergabeFaktorAngebot();
  int CheckVergabeFaktor(const ZRFormulaNumber&) const { return IsRezeptReferenced() ? 0 : 1; }
  int CheckVergabeFaktor(const ZRNumber&) const { return IsRezeptReferenced() ? 0 : 1; }
  virtual ZRFormulaCurrencyNumber GetGrenzwertDerVergabe() const;
  virtual ZRFormulaCurrencyNumber GetVergabe() const;
  virtual ZRCurrencyNumber GetVergabeKAW() const;
  virtual void SetGrenzwertDerVergabe(const ZRFormulaCurrencyNumber& v, int mark, bool force);
  void SetGrenzwertDerVergabe(const ZRCurrencyNumber& v, int mark, bool force) {
    SetGrenzwertDerVergabe(ZRFormulaCurrencyNumber(v), mark, force);
  }
  virtual void SetVergabe(const ZRFormulaCurrencyNumber& v);
  void SetVergabe(const ZRCurrencyNumber& v) { SetVergabe(ZRFormulaCurrencyNumber(v)); }
  virtual ZRNumber GetVergabeFaktorAuftrag() const;

  // ---- value, sale value, note, own share ------------------------------------------------------------
  virtual ZRExtendedNumber GetWert() const;
  virtual ZRExtendedNumber GetVkWert() const;
  virtual ZRCurrencyNumber GetVkWertKAW() const { return m_extras->m_vkWert; }
  virtual void SetVkWert(const ZRCurrencyNumber& v);
  void SetVkWert(const ZRNumber& v);
  virtual ZRString GetNuInfo() const { return m_extras->m_nuInfo; }
  virtual void SetNuInfo(const ZRString& text);
  virtual ZRExtendedNumber GetEigenanteil();
  ZRExtendedNumber GetEigenanteilMenge();
  virtual void SetWert(const ZRExtendedNumber& v);
  // SetWert of a line without rare part, in place: with the ATF 1 the
  // quotient SetWert keeps is the value itself, bit for bit (an empty value
  // stays empty). A line with a rare part keeps nothing and answers false.
  bool SetWertWithoutRarePart(const ZRNumber& v) {
    if (m_extras.Exists()) return false;
    m_calcWert = v.IsEmpty() ? ZRNumber() : v;
    return true;
  }

  // ---- shares through internal positions ----------------------------------------------------------
  ZRNumber GetAnteiligeMenge(unsigned char qt, int mode);
  ZRNumber GetAnteiligeMengeNU(unsigned char qt, int mode);
  ZRNumber GetAnteiligeVergabe();
  ZRNumber GetAnteiligenGrenzwertDerVergabe();
  ZRNumber GetAnteiligenErwWert();

  // ---- calculation hooks ------------------------------------------------------------------------------
  // The weighted quantity of the given line (independent of this line).
  virtual ZRNumber CalcGewichteteMenge(ZRLVKostenAnsatzItem* line);
  // The line's value for quantity type qt; the strategy fills the maps.
  virtual ZRExtendedNumber CalcWert(ZRLVCalculations* calc, unsigned char qt,
                                    ZRSmallHash<ZRLVKostenartKey, ZRExtendedNumber>& sums,
                                    ZRSmallHash<ZRLVKostenartKey, ZRSmallHash<long, ZRNumber>*>* periodSums,
                                    int perCurrency);
  using ZRLVItem::CalcKosten;
  virtual void CalcKASMenge() {}
  // The quantity of a group line: the weighted quantities of its children.
  virtual void CalcMenge(ZRLVCalculations* calc);
  virtual void CalcKostenKASItem() {}

  // ---- base-data references ---------------------------------------------------------------------------
  virtual void SetBasisdatenMengenReferenz(const ZRNumber& n);
  virtual ZRNumber GetBasisdatenMengenReferenz() const { return m_extras->m_basisdatenMengenReferenz; }
  virtual void SetBasisdatenKostenEinhReferenz(const ZRNumber& n);
  virtual ZRNumber GetBasisdatenKostenEinhReferenz() const { return m_extras->m_basisdatenKostenEinhReferenz; }
  virtual void SetBasisdatenKLFReferenz(const ZRNumber& n);
  virtual ZRNumber GetBasisdatenKLFReferenz() const { return m_extras->m_basisdatenKLFReferenz; }
  virtual void SetBasisdatenToValues(ZRLVKostenAnsatzItem& source);
  virtual void RemoveBDReference();
  ZRLVBasisdatenIpd* GetBasisdatenReferenz(const ZRNumber& n) override;
  ZRNumber GetBasisdatenMenge(const ZRNumber& n) override;
  ZRNumber GetParamValue(const ZRString& name) override;
  ZRNumber GetAbsVAMenge() override;

  // ---- cost-type tests ------------------------------------------------------------------------------------
  virtual int IsHauptkostenart() const;
  virtual int IsStundenkostenart() const;
  virtual int IsEigenleistung() const;
  virtual int IsGeldkostenart() const;
  virtual int IsRezeptReferenced() const;

  // ---- recipe lines -------------------------------------------------------------------------------------------
  virtual void CreateRezeptKostenAnsatzArray();
  virtual void ResetRezeptKostenAnsatzArray();
  virtual ZRPtrArray<ZRLVKostenAnsatzItem*>* GetRezeptKostenAnsatzArray() const {
    return m_extras->m_rezeptLines.lines;
  }
  ZRLVKostenAnsatzItem* GetRezeptKostenAnsatzItem(ZRKostenart* k) const;

  // ---- texts -----------------------------------------------------------------------------------------------------
  virtual ZRString GetKRString() const;
  virtual ZRString GetBASString() const;
  virtual ZRString GetBezeichnungBASString() const;
  virtual ZRString GetFLString() const;

  // ---- formulas --------------------------------------------------------------------------------------------------
  void RecalcFormulas() override;
  void SetParamToValue() override;
  virtual void RecalcMenge();
  virtual void RecalcKLF();
  virtual void RecalcAnsatz();
  virtual void EliminateForWertFixKLF() {}

  // ---- multi-edit ---------------------------------------------------------------------------------------------------
  void SetMFMenge(const ZRNumber& q);
  void SetMFFaktor(const ZRNumber& f);
  void SetMFBedarfProEinheit(const ZRFormulaExtendedNumber& b);
  void SetMFBedarfProEinheit(const ZRNumber& b);
  void SetMFBAS(ZRModelObject* h);
  void SetMFAnsatz(const ZRCurrencyNumber& r);
  void SetMFGrenzwertDerVergabe(const ZRFormulaCurrencyNumber& v);
  void SetMFGrenzwertDerVergabe(const ZRCurrencyNumber& v);
  void SetMFVergabe(const ZRFormulaCurrencyNumber& v);
  void SetMFVergabe(const ZRCurrencyNumber& v);
  void SetMFErwWert(const ZRFormulaCurrencyNumber& v);
  void SetMFErwWert(const ZRCurrencyNumber& v);
  void SetMFFaktorType(short index);
  ZRNumber GetMFMenge() const;
  ZRNumber GetMFFaktor() const;
  int CheckMFFaktor(const ZRNumber&) const { return HasChilds() ? 0 : 1; }
  ZRCurrencyNumber GetMFAnsatz() const;
  ZRNumber GetMFWert() const;
  ZRNumber GetMFVkWert() const;
  ZRFormulaCurrencyNumber GetMFEPinTRW();
  ZRCurrencyNumber GetMFEPinclAAFVTW();
  short GetMFFaktorTypeIndex(const ZRString& text) const;

  // ---- simple accessors ----------------------------------------------------------------------------------------------
  long GetExcludeCalculation() const { return m_extras->m_excludeCalculation; }
  void SetExcludeCalculation(long v);
  ZRString GetBemerkung() const { return m_extras->m_bemerkung; }
  void SetBemerkung(const ZRString& text);
  ZRString GetEkId() const { return m_extras->m_ekId; }
  void SetEkId(const ZRString& text);
  long GetKostenansatzFlags() const { return m_extras->m_kostenansatzFlags; }
  // ORs the bits into the word; never resets a bit.
  void SetKostenansatzFlags(long bits);
  void SetDatanormMaterialFlag(bool on) { SetFlagBit(FLAG_DATANORM_MATERIAL, on); }
  bool GetDatanormMaterialFlag() const { return (GetKostenansatzFlags() & FLAG_DATANORM_MATERIAL) != 0; }
  void SetDatanormCuBasisFlag(bool on) { SetFlagBit(FLAG_DATANORM_CU_BASIS, on); }
  bool GetDatanormCuBasisFlag() const { return (GetKostenansatzFlags() & FLAG_DATANORM_CU_BASIS) != 0; }
  void SetDatanormCuZahlFlag(bool on) { SetFlagBit(FLAG_DATANORM_CU_ZAHL, on); }
  bool GetDatanormCuZahlFlag() const { return (GetKostenansatzFlags() & FLAG_DATANORM_CU_ZAHL) != 0; }
  void SetKostenrueckfuehrungFlag(bool on) { SetFlagBit(FLAG_KOSTENRUECKFUEHRUNG, on); }
  bool GetKostenrueckfuehrungFlag() const { return (GetKostenansatzFlags() & FLAG_KOSTENRUECKFUEHRUNG) != 0; }

  // The display text of a factor-type code (empty for any other code).
  static ZRString GetFaktorTypeText(unsigned char code);
  // Loads the factor-type texts and registers their state set, once.
  static void RegisterFaktorTypeTexts();

 protected:
  using ZRLVItem::Copy;
  // The key a multi-edit write needs: permission and lock of the service item.
  bool IsMultiEditAllowed();
  // The stored values as they are (without the ATF).
  const ZRNumber& GetCalcWertStored() const { return m_calcWert; }

 private:
  void SetFlagBit(long bit, bool on) {
    const long flags = on ? GetKostenansatzFlags() | bit : GetKostenansatzFlags() & ~bit;
    if (m_extras.Exists() || flags != 0) m_extras.Edit().m_kostenansatzFlags = flags;
  }
  void InstallResolvers();
  // v stored under the ATF rule (v / ATF, unchanged for an ATF of 0).
  ZRFormulaCurrencyNumber StoredUnderATF(const ZRFormulaCurrencyNumber& v) const;
  ZRFormulaCurrencyNumber ReadUnderATF(const ZRFormulaCurrencyNumber& member) const;
  // The record's quantity in the record's currency (KAW for one the manager does not know).
  static ZRCurrencyNumber RecordAmount(ZRLVBasisdatenIpd* record);

  // Values most lines never get: award and subcontractor values, the award
  // factor of an order LV, notes, the links to subcontractor and contract
  // positions, the names of cost and hour types not resolved yet, the recipe,
  // the lines made for a recipe, the mark that keeps a line out of the
  // compression, the quantity reference, the flags word and an ATF other than
  // 1 (only merged lines have one). They live in a part of their own, made on
  // the first write of a value other than its default; a line without it
  // reads the defaults.
  struct Extras {
    // The two ints fill the holes behind the ids.
    ZRLVItem* m_nuPosRef = nullptr;
    ZRPObjId m_nuPosRefId{};
    int m_rezeptReferenced = 0;
    ZRLVItem* m_verPos = nullptr;
    ZRPObjId m_verPosId{};
    int m_isMengenBezug = 0;
    ZRFormulaCurrencyNumber m_kalkIst;
    ZRCurrencyNumber m_vkWert;
    ZRString m_nuInfo;
    ZRFormulaCurrencyNumber m_grenzwertVergabe;
    ZRFormulaCurrencyNumber m_vergabe;
    ZRString m_bemerkung;
    ZRString m_ekId;
    ZRNumber m_istKosten;
    // References into the base data (IPD records) for quantity, rate and factor.
    ZRNumber m_basisdatenMengenReferenz;
    ZRNumber m_basisdatenKostenEinhReferenz;
    ZRNumber m_basisdatenKLFReferenz;
    ZRFormulaNumber m_nachlassFaktor;
    ZRSparseString m_kostenartKey;
    ZRSparseString m_basKey;
    // The lines made for the recipe (owned by the line: a copy of the part
    // starts without them, an assignment keeps its own).
    struct RecipeLines {
      ZRPtrArray<ZRLVKostenAnsatzItem*>* lines = nullptr;
      RecipeLines() = default;
      RecipeLines(const RecipeLines&) {}
      RecipeLines& operator=(const RecipeLines&) { return *this; }
    } m_rezeptLines;
    long m_excludeCalculation = 0;
    long m_kostenansatzFlags = 0;
    // The line's multiplicity; a new line has 1.
    ZRNumber m_ATF{1};
    // The recipe: the object once known, and its id as stored.
    ZRRezept* m_rezept = nullptr;
    ZRPObjId m_rezeptId{};
    // The service item the line refers to, where that is not its position.
    ZRLVLeistungsItem* m_lvPosRef = nullptr;
    // Every value as a new part holds it.
    bool IsNew() const;
  };

  // The hour type (the object once known, and its id as stored) and the need
  // per unit that goes with it: only the lines of wage cost types have them,
  // so they too live in a part made on the first write of a value other than
  // its default.
  struct HourType {
    ZRStundenart* m_bas = nullptr;
    ZRPObjId m_basId{};
    ZRFormulaNumber m_bedarfProEinheit;
    // Every value as a new part holds it.
    bool IsNew() const;
  };

  // The service item the line refers to as an object (null: none known):
  // its m_position where the item base's kind flag says so, else the part's.
  ZRLVLeistungsItem* LvPosRefObject() const { return m_kindFlag ? m_position : m_extras->m_lvPosRef; }
  void SetLvPosRefObject(ZRLVLeistungsItem* item);

  // A tree holds several of these per position and a calculation run reads
  // every one of them, so the members the run reads lie first, right after
  // the item's own: references, the parts, ids, the small numbers and the
  // value, then the quantity, rate and factor. The three ids and the two
  // codes fill 32 bytes, so that no padding falls anywhere.
  // The service item of a tree whose root knows it (set by the LV and the
  // root). Nearly always also the item the line refers to, whose object is
  // therefore kept in the part only when it differs.
  ZRLVLeistungsItem* m_position = nullptr;
  // The cost type: the object once known, and its id as stored.
  ZRKostenart* m_kostenart = nullptr;
  // No part until a value other than the default is written (copies get their own).
  ZRSparsePart<Extras> m_extras;
  ZRSparsePart<HourType> m_hour;
  ZRPObjId m_kostenartId{};
  unsigned char m_faktorType = FAKTOR_NONE;
  // The factor-type code as last saved or loaded (KENNZ, a text of this one
  // character, empty for 0): a load takes the code from it.
  unsigned char m_faktorTypeStored = 0;
  // The id of the service item the line refers to, as stored.
  ZRPObjId m_lvPosRefId{};
  // The owning LV's id, as stored.
  ZRPObjId m_foreignKey{};
  ZRNumber m_calcWert;
  ZRFormulaNumber m_menge;
  ZRFormulaCurrencyNumber m_ansatz;
  ZRFormulaNumber m_faktor;
};

// The root of a cost-estimate tree: it heads the tree of one service item,
// holds no cost type of its own and is the only node of the tree with calc
// items (one ZRLVCalcKostenAnsatzRoot per calculation mode, made on first
// demand). Its values are always those of the LV's current calculation mode.
class ZRLVKostenAnsatzRoot : public ZRLVKostenAnsatzItem {
  ZR_DECLARE_DYNCREATE(ZRLVKostenAnsatzRoot)

 public:
  ZRLVKostenAnsatzRoot();
  // The line's copy; the position is the other's, the calc items are not.
  ZRLVKostenAnsatzRoot(const ZRLVKostenAnsatzRoot& other);
  // Unhooks the root from its position while it is still the position's tree.
  ~ZRLVKostenAnsatzRoot() override;
  ZRModelObject* Dup() const override { return new ZRLVKostenAnsatzRoot(*this); }
  void ReInitialize() override;
  void Initialize() override;
  int IsLVItemKostenAnsatzRoot() const override { return 1; }
  ZRLVLeistungsItem* GetPosition() const override;
  // Links the tree to its item (null unlinks).
  virtual void SetPosition(ZRLVLeistungsItem* item) {
    SetPositionRef(item);
    if (item) SetLvPosRef(item);
  }
  ZRLV* GetLv(int cache = 0) const override;

  // The calc item of a mode (-1: the LV's current mode; none then without LV).
  ZRLVCalcItem* GetCalculation(int mode = -1) override;
  // Replaces the holder of the calc items (the old one is released, the new one retained).
  void SetCalcArraySmartPtr(ZRLVCalcValuesOfLVItem* holder) override;
  // Copies the other root's calc items (0 when other is this root).
  virtual int CopyCalcValues(ZRLVItem& other);

  // The maps of the current mode's calc item; both arguments are ignored.
  using ZRLVKostenAnsatzItem::GetKosten;
  using ZRLVKostenAnsatzItem::GetKASStunden;
  using ZRLVKostenAnsatzItem::GetBASStunden;
  ZRLVKostenTable* GetKosten(int category, MengenTyp qt) override;
  ZRLVKostenTable* GetKostenProCurrency(int category, MengenTyp qt) override;
  ZRLVKostenTable* GetKASMengen(int category, MengenTyp qt) override;
  ZRLVKostenTable* GetKASStunden(int category, MengenTyp qt) override;
  ZRLVStundenartTable* GetBASMengen(int category, MengenTyp qt) override;
  ZRLVStundenartTable* GetBASStunden(int category, MengenTyp qt) override;

  // The calculation over the tree by the current mode's calc item (nothing
  // without LV or calc item).
  using ZRLVKostenAnsatzItem::CalcKosten;
  virtual void CalcKosten(ZRLVCalculations* calcs, MengenTyp qt, int kind);
  void CalcKASMengen(ZRLVCalculations* calcs, MengenTyp qt) override;
  void CalcKASStunden(ZRLVCalculations* calcs, MengenTyp qt) override;
  void CalcBASMengen(ZRLVCalculations* calcs, MengenTyp qt) override;
  void CalcBASStunden(ZRLVCalculations* calcs, MengenTyp qt) override;

  // The award limits of the main lines in KAW (a line without limit counts
  // with its value); empty when nothing counts.
  virtual ZRNumber GetSummeGrenzwert(bool onlyInFilter);
  // Merges the other root's lines into this tree by cost type: 0 when merged,
  // 9849 (a main line's value differs from its own share) or 9848 (main and
  // sub lines do not match) when refused; a refusal changes neither tree.
  virtual int Merge(ZRLVKostenAnsatzRoot* other);
  // Takes the other's position.
  virtual void Copy(ZRLVKostenAnsatzRoot& other);
  using ZRLVKostenAnsatzItem::Copy;

  // The calc item of the LV's current mode (null without LV or calc item).
  ZRLVCalcKostenAnsatzRoot* CurrentCalc();
};
