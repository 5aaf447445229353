#pragma once
// ZRLVNUItem: the interface of subcontracting values that every LV item
// carries beside its tree-node part. Anyone may ask any item for its
// subcontracting values per award unit (AE) and bidder (B), calculation index
// and quantity type; the defaults answer neutrally (no value, 0, false, null,
// nothing) or derive a value from the other operations, so items without
// subcontracting values need no code of their own. The subcontractor group,
// position and text position override what they store or compute.
//
// No data members; copying copies nothing.

#include "support/ZRCurrencyNumber.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRLVCalculations;
class ZRVergabeEinheit;
class ZRVergabeBieter;
class ZRVergabeAnsatz;
class ZRVergabeAnsatzRoot;
class ZRVergabeAnsatzKey;
class ZRLvReferenceDescription;
class ZRPersistent;

// Per bidder key (award unit, bidder) a number; per quantity type such a table;
// per calculation index such tables.
using ZRNuBieterTable = ZRSmallHash<ZRVergabeAnsatzKey, ZRExtendedNumber>;
using ZRNuQtTable = ZRSmallHash<unsigned char, ZRNuBieterTable*>;
using ZRNuIndexTable = ZRSmallHash<int, ZRNuQtTable*>;
// Per quantity type a number; per calculation index such a table.
using ZRNuTotalTable = ZRSmallHash<unsigned char, ZRExtendedNumber>;
using ZRNuIndexTotalTable = ZRSmallHash<int, ZRNuTotalTable*>;
// Per award unit the bidders (each mapped to itself) that lack a price.
using ZRNuBieterSet = ZRSmallHash<ZRVergabeBieter*, ZRVergabeBieter*>;
using ZRNuAeNaNBieterTable = ZRSmallHash<ZRVergabeEinheit*, ZRNuBieterSet*>;

class ZRLVNUItem {
 public:
  ZRLVNUItem() = default;
  ZRLVNUItem(const ZRLVNUItem&) {}
  ZRLVNUItem& operator=(const ZRLVNUItem&) { return *this; }
  virtual ~ZRLVNUItem() = default;

  using AE = ZRVergabeEinheit*;
  using B = ZRVergabeBieter*;
  using Calc = ZRLVCalculations*;
  using QT = unsigned char;

  virtual int IsNU() { return 0; }
  virtual int IsVertragNUKosten() { return 0; }
  virtual int GetNUVergabeEinheitenProItem(ZRPtrArray<ZRVergabeEinheit*>&) { return 0; }
  virtual int HasNUVergabeEinheit(AE) { return 0; }
  virtual void CalcNuLVItem(Calc, QT) {}
  virtual void CalcNuEPmitAAF(Calc, QT, AE, B) {}
  virtual void CalcNuEPmitAAF(Calc) {}
  virtual void SetNuDeltaEP(const ZRNumber&, AE, B) {}
  virtual void CalcNuDeltaEP(Calc) {}
  // Zero with the status of computed values when a delta table exists, else no value.
  virtual ZRExtendedNumber GetNuDeltaEP(AE, B);
  virtual ZRNuBieterTable* GetNuDeltaEP() { return nullptr; }
  virtual void SetNuEP(const ZRCurrencyNumber&, AE, B) {}
  virtual void SetNuEPmitAAF(const ZRNumber&, AE, B) {}
  // Sets the factor of the approach (made when needed) of the award unit and bidder.
  virtual void SetNuAAF(const ZRFormulaNumber& aaf, AE ae, B b);
  virtual void CalcNuEigenKalkulation(Calc, QT) {}
  virtual void SetNuEigenKalkulation(int, QT, ZRExtendedNumber) {}
  virtual void SetNuEigenKalkulation(const ZRFormulaCurrencyNumber&) {}
  virtual ZRFormulaExtendedCurrencyNumber GetNuEigenKalkulation(int, QT) { return {}; }
  virtual ZRFormulaExtendedCurrencyNumber GetNuEigenKalkulation() { return {}; }
  virtual void CalcGesamtNuEigenKalkulation(Calc, QT) {}
  virtual ZRExtendedNumber GetGesamtNuEigenKalkulation(int, QT) { return {}; }
  virtual void CalcNuGdV(Calc, QT) {}
  virtual void SetNuGdV(const ZRCurrencyNumber&, int) {}
  virtual void SetNuGdVEPAG(const ZRCurrencyNumber&) {}
  virtual void SetNuGdVFaktor(const ZRNumber&, int) {}
  virtual void SetMFNuGdVEPAG(ZRCurrencyNumber value) { SetNuGdVEPAG(value); }
  virtual void SetMFNuGdVFaktor(ZRNumber value) { SetNuGdVFaktor(value, 0); }
  virtual ZRExtendedCurrencyNumber GetNuGdV(int, QT) { return {}; }
  virtual ZRExtendedCurrencyNumber GetNuGdV() { return {}; }
  virtual ZRExtendedCurrencyNumber GetNuGdVEPAG() { return {}; }
  virtual ZRNumber GetNuGdVFaktor() { return {}; }
  virtual ZRCurrencyNumber GetMFNuGdVEPAG();
  virtual ZRNumber GetMFNuGdVFaktor() { return GetNuGdVFaktor(); }
  virtual void CalcGesamtNuGdV(Calc, QT) {}
  virtual ZRExtendedNumber GetGesamtNuGdV(int, QT) { return {}; }
  virtual void CalcNuVergabe(Calc, QT) {}
  virtual void SetNuVergabe(const ZRCurrencyNumber&) {}
  virtual ZRExtendedCurrencyNumber GetNuVergabe(int, QT) { return {}; }
  virtual ZRExtendedCurrencyNumber GetNuVergabe() { return {}; }
  virtual void CalcGesamtNuVergabe(Calc, QT) {}
  virtual ZRExtendedNumber GetGesamtNuVergabe(int, QT) { return {}; }
  virtual void CalcNuEP(Calc, QT, AE, B) {}
  virtual ZRExtendedCurrencyNumber GetNuEP(int, QT, AE, B) { return {}; }
  virtual ZRExtendedCurrencyNumber GetNuEP(AE, B, ZRVergabeAnsatz*) { return {}; }
  virtual ZRExtendedCurrencyNumber GetNuEPAAFVTW(int, QT, AE, B) { return {}; }
  virtual ZRExtendedNumber GetNuEPmitAAF(AE, B) { return {}; }
  virtual ZRExtendedNumber GetNuEPmitAAF(int, QT, AE, B) { return {}; }
  virtual ZRNuBieterTable* GetNuEPmitAAF(int, QT) { return nullptr; }
  virtual ZRExtendedNumber GetNuEPeffektiv(AE, B) { return {}; }
  virtual ZRExtendedNumber GetNuEPeffektiv(int, QT, AE, B) { return {}; }
  virtual ZRExtendedCurrencyNumber GetNuEPAngleichung(AE, B) { return {}; }
  virtual void CalcNuEPeffektiv(Calc, QT, AE, B) {}
  // Against the award unit's reference bidder of the quantity type; no value
  // for a null, own-costing or GdV bidder.
  virtual ZRExtendedNumber GetNuDeltaEPmitAAF(int index, QT qt, AE ae, B b);
  // EP with AAF of the first bidder less that of the second; no value when either has none.
  virtual ZRExtendedNumber GetNuDeltaEPmitAAF(int index, QT qt, AE ae, B b, B b2);
  virtual void CalcNuGP(Calc, QT, AE, B) {}
  virtual ZRNuIndexTable* GetNuGP() { return nullptr; }
  virtual ZRNuQtTable* GetNuGP(int) { return nullptr; }
  virtual ZRNuBieterTable* GetNuGP(int, QT) { return nullptr; }
  virtual ZRExtendedNumber GetNuGP(int, QT, AE, B) { return {}; }
  // The factor of the approach, 1 without approach.
  virtual ZRFormulaNumber GetNuAAF(AE ae, B b);
  virtual ZRExtendedNumber GetNuDeltaProzent(AE, B) { return {}; }
  // Against the reference bidder of the quantity type; no value without bidder.
  virtual ZRExtendedNumber GetNuDeltaProzent(int index, QT qt, AE ae, B b);
  // (GP of the first bidder - GP of the second) / GP of the second, in percent.
  virtual ZRExtendedNumber GetNuDeltaProzent(int index, QT qt, AE ae, B b, B b2);
  virtual ZRExtendedNumber GetNuDeltaGP(AE, B) { return {}; }
  // Against the reference bidder of the quantity type; no value without bidder.
  virtual ZRExtendedNumber GetNuDeltaGP(int index, QT qt, AE ae, B b);
  // GP of the first bidder less that of the second; no value when either has
  // none. On the LV root a real bidder's own total stands for its GP.
  virtual ZRExtendedNumber GetNuDeltaGP(int index, QT qt, AE ae, B b, B b2);
  virtual ZRExtendedNumber GetNuBieterRangfolge(int, QT, AE, B) { return {}; }
  virtual void CalcNuBieterRangfolge(QT, AE) {}
  virtual unsigned GetNuBieterWithRang(int, QT, AE, ZRPtrArray<ZRVergabeBieter*>&, unsigned) { return 0; }
  // The difference of the bidder to the first bidder that GetNuBieterWithRang
  // lists for the rank (0: the best-ranked one; r: the first by name of rank
  // r); no value when nobody holds the rank.
  virtual ZRExtendedNumber GetNuDeltaGPToRang(int index, QT qt, AE ae, B b, unsigned rank);
  virtual ZRExtendedNumber GetNuDeltaProzentToRang(int index, QT qt, AE ae, B b, unsigned rank);
  virtual ZRExtendedNumber GetNuParentGesamtAAF(AE, B) { return {}; }
  virtual ZRExtendedNumber GetNuEkt() { return {}; }
  virtual void SetNuEkt(const ZRNumber&) {}
  virtual void SetNuDeltaProzent(const ZRNumber&, AE, B) {}
  virtual void SetNuDeltaGP(const ZRNumber&, AE, B) {}
  virtual ZRVergabeAnsatz* GetVergabeAnsatz(AE, B, ZRVergabeAnsatz*& /*parent*/) { return nullptr; }
  virtual ZRVergabeAnsatz* GetVergabeAnsatz() { return nullptr; }
  virtual void SetVergabeAnsatz(ZRVergabeAnsatzRoot*) {}
  virtual int CreateVergabeAnsatz(AE, B, ZRVergabeAnsatz*& /*out*/) { return 0; }
  virtual void SetMFNuEigenkalkulation(ZRCurrencyNumber value);
  virtual ZRCurrencyNumber GetMFNuEigenkalkulation();
  virtual void SetMFNuGdV(ZRCurrencyNumber value) { SetNuGdV(value, 0); }
  virtual ZRCurrencyNumber GetMFNuGdV();
  virtual void SetMFNuVergabe(ZRCurrencyNumber value) { SetNuVergabe(value); }
  virtual ZRCurrencyNumber GetMFNuVergabe();
  virtual int IsNUKostenAnsatzTree() { return 0; }
  virtual int IsNuPosRef() { return 0; }
  virtual void AddToVergabeEinheitenDict(ZRPtrArray<ZRVergabeEinheit*>&) {}
  virtual void RemoveFromVergabeEinheitenDict(ZRPtrArray<ZRVergabeEinheit*>&) {}
  virtual int RemoveFromVergabeEinheit(AE) { return 0; }
  virtual int IsLVNUItemPosition() { return 0; }
  virtual bool IsLVNUItemGroup() { return false; }
  virtual int IsLVNuItemTextPosition() { return 0; }
  virtual bool IsReLePos() { return false; }
  virtual bool IsReLeGroupForAE(AE) { return false; }
  virtual bool IsAusreisserPosition(AE, B) { return false; }
  virtual bool AddReference(const ZRLvReferenceDescription*) { return false; }
  virtual int GetAllReferences(ZRPtrArray<ZRPersistent*>&, unsigned long) { return 0; }
  virtual int GetReferenceDescriptions(ZRPtrArray<ZRLvReferenceDescription*>&, unsigned long) { return 0; }
  virtual ZRString GetNuBemerkung(AE, B) { return {}; }
  virtual bool HasAndMayEditNuReLePos(AE) { return false; }

 protected:
  // The bidder factor of an award approach (ZRVergabeAnsatz::SetBieterFaktor
  // and GetBieterFaktor).
  virtual void NuSetBieterFaktor(ZRVergabeAnsatz* approach, const ZRFormulaNumber& factor);
  virtual ZRFormulaNumber NuGetBieterFaktor(ZRVergabeAnsatz* approach);

 private:
  // The GP of the bidder as the deltas take it, and the reference bidder of
  // the quantity type (null when the unit names none; an empty list where
  // the unit says it names one raises the range error 2016).
  ZRExtendedNumber DeltaGP(int index, QT qt, AE ae, B b);
  static B ReferenceBidder(AE ae, QT qt);
};
