#pragma once
// ZRLVBasisdatenIpd: a numbered line of reference data attached to a
// position: description, a quantity that may be a formula, unit, currency,
// origin, basis of delivery, remark, mark, date, running index and number of
// devices. Cost-estimate lines of the position take their quantity, cost per
// unit or factor from a record by its number. A record's quantity formula may
// use the quantities of the position's records with lower numbers (">2"), so
// resolving never recurses. Rows of LVBASISDATEN.

#include "platform/ZRDbAssoc.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRPersistent.h"
#include "platform/ZRVarText.h"
#include "support/ZRDate.h"
#include "support/ZRFormula.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRLVLeistungsItem;

class ZRLVBasisdatenIpd : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLVBasisdatenIpd)

 public:
  ZRLVBasisdatenIpd();
  // Every field but the position (the copy has none until its new owner sets
  // one) and the foreign key (that of a new item).
  ZRLVBasisdatenIpd(const ZRLVBasisdatenIpd& other);
  // The evaluation rows that point at the record let go of it.
  ~ZRLVBasisdatenIpd() override;
  ZRLVBasisdatenIpd& operator=(const ZRLVBasisdatenIpd&) = delete;
  ZRModelObject* Dup() const override { return new ZRLVBasisdatenIpd(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  void AfterLoad() override { InstallResolver(); }
  // Marks the record and its position modified.
  void SetModified(int modified) override;
  // The business object of the position, else none.
  virtual ZRBO* GetBo();

  // The whole part of the number (0 when never set).
  virtual ZRNumber GetOz() const;
  // Stores the whole part when it differs from the stored one's.
  virtual void SetOz(const ZRNumber& oz);
  // The LV the record belongs to (the save writes its owner's id anyway).
  void SetForeignKey(const ZRPObjId& lvId) { m_foreignKey = lvId; }
  const ZRPObjId& GetForeignKey() const { return m_foreignKey; }
  virtual ZRLVLeistungsItem* GetPosRef();
  virtual void SetPosRef(ZRLVLeistungsItem* item);
  virtual ZRString GetBeschreibung() const { return m_beschreibung; }
  virtual void SetBeschreibung(const ZRString& text);
  virtual ZRFormulaNumber GetMenge() const { return m_menge; }
  virtual void SetWaehrung(ZRCurrency* currency);
  virtual ZRCurrency* GetWaehrung();
  // The currency's code, empty without currency.
  virtual ZRString GetWaehrungStr();
  virtual void SetMenge(const ZRFormulaNumber& menge);
  virtual void SetMenge(const ZRNumber& menge) { SetMenge(ZRFormulaNumber(menge)); }
  // Evaluates the quantity formula again; marks the record when the value changed.
  virtual void RecalcMenge();
  virtual void SetEinheit(ZRUnit* unit);
  virtual ZRUnit* GetEinheit();
  ZRString GetEinheitStr();
  virtual ZRString GetHerkunft() const { return m_herkunft; }
  virtual void SetHerkunft(const ZRString& text);
  virtual ZRIncoTerm* GetBasis();
  virtual void SetBasis(ZRIncoTerm* basis);
  virtual ZRString GetBasisStr();
  virtual void SetBemerkung(const ZRString& text);
  virtual ZRString GetBemerkung() const { return m_hasBemerkung ? m_bemerkung.GetText() : ZRString(); }
  bool HasBemerkungText() const { return m_hasBemerkung; }
  virtual void SetKennzeichen(const ZRString& text);
  virtual ZRString GetKennzeichen() const { return m_kennzeichen; }
  virtual void SetDatum(const ZRDate& date);
  virtual ZRDate GetDatum() const { return m_datum; }
  virtual void SetIndex(const ZRNumber& index);
  virtual ZRNumber GetIndex() const { return m_index; }
  virtual ZRNumber GetAnzahlGeraete() const { return m_anzahlGeraete; }
  virtual void SetAnzahlGeraete(const ZRNumber& n);

  // The resolver of the quantity formula; the context is the record.
  static bool EvalSymbol(ZRFormulaSymbol& symbol, void* context, ZRString& message);

 private:
  void InstallResolver() { m_menge.SetSymbolResolver(&ZRLVBasisdatenIpd::EvalSymbol, this); }

  ZRPObjId m_foreignKey{};
  // Not a hold: the record and its position both belong to the LV.
  ZRDbAssoc<ZRLVLeistungsItem, 1> m_posRef;
  ZRNumber m_oz;
  ZRString m_beschreibung;
  ZRFormulaNumber m_menge;
  ZRDbAssoc<ZRCurrency> m_currencyPtr;
  ZRDbAssoc<ZRUnit> m_einheitPtr;
  ZRString m_herkunft;
  ZRDbAssoc<ZRIncoTerm> m_incoTermPtr;
  ZRVarTextPtr m_bemerkung;
  bool m_hasBemerkung = false;
  ZRString m_kennzeichen;
  ZRDate m_datum;
  ZRNumber m_index;
  ZRNumber m_anzahlGeraete;
};
