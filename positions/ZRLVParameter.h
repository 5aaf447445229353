#pragma once
// ZRLVParameter: one formula parameter of a position, a row of LVFORMELPARM.
// A row is either a definition (the parameter a previous value offers) or a
// value (flag 1, what the position's formulas use); its mark is the name the
// formulas write between ampersands ("2*&L&"). The LV holds every row in its
// aggregate; position items file them by mark without holding them.
//
// The substitution functions write the values of an item's parameters into a
// formula text, keeping each name as a comment in front of its value
// ("2*&L&" becomes "2* #L=#3,5").

#include "platform/ZRDbAssoc.h"
#include "platform/ZRPersistent.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRBO;
class ZRLVItem;

class ZRLVParameter : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLVParameter)

 public:
  ZRLVParameter();
  // Description, mark, value and flag of the source; no position, index 0.
  ZRLVParameter(const ZRLVParameter& other);
  ZRLVParameter& operator=(const ZRLVParameter&) = delete;
  ZRModelObject* Dup() const override { return new ZRLVParameter(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  void AfterLoad() override {}

  // Takes description, mark, value and flag (in this order) through the setters.
  void Copy(const ZRLVParameter& source);

  // The owner's ordinal of the row: never stored, never a change.
  virtual int GetIndex() const { return m_index; }
  virtual void SetIndex(int index) { m_index = index; }
  virtual ZRNumber GetWert() const { return m_wert; }
  // A changed value marks the row and the LV of its position modified.
  virtual void SetWert(const ZRNumber& value);
  virtual ZRLVItem* GetPosRef();
  virtual void SetPosRef(ZRLVItem* item);
  virtual ZRString GetBezeichnung() const { return m_bezeichnung; }
  virtual void SetBezeichnung(const ZRString& text);
  virtual void SetKennzeichen(const ZRString& text);
  virtual ZRString GetKennzeichen() const { return m_kennzeichen; }
  virtual int GetFlag() const { return m_flag; }
  // Stored without a mark.
  virtual void SetFlag(int flag) { m_flag = flag; }
  // A value parameter (flag 1); any other flag is a definition.
  bool IsWert() const { return m_flag == 1; }

  // The row always counts as modified (the argument is not looked at) and
  // marks its position modified too.
  void SetModified(int modified) override;
  // The business object of the position, else none.
  virtual ZRBO* GetBo();

  const ZRPObjId& GetForeignKey() const { return m_foreignKey; }

 private:
  ZRPObjId m_foreignKey{};
  // Not a hold: the row and its position both belong to the LV.
  ZRDbAssoc<ZRLVItem, 1> m_posRef;
  ZRString m_bezeichnung;
  ZRString m_kennzeichen;
  ZRNumber m_wert;
  int m_flag = 0;
  int m_index = 0;
};

// Replaces every "&name&" of the text by " #name=#" and the text of the
// item's value of that parameter (GetParamValue). An "&" without a closing
// one, or "&&", ends the substitution there. True when a name was replaced.
bool SubstituteParameterValues(ZRString& text, ZRLVItem* item);
// Writes the item's parameter values into the number's formula (parsed again).
// False, and nothing changes, without formula, with an empty value or when no
// parameter was named. A text beyond 220 characters gives way to "##" and the
// number's own text.
bool FormulaSetParamToValue(ZRFormulaNumber& number, ZRLVItem* item);
bool FormulaSetParamToValue(ZRFormulaCurrencyNumber& number, ZRLVItem* item);
