#pragma once
// ZRLVNachtragItem: a supplement of an order LV, a row of LVNACHTRAG owned by
// the order LV (column LVREF). The part the items rely on: its status code
// (0x10000 is the settled status under which supplement items count in every
// sum), running number and name. The supplements' own issue adds the rest of
// its columns.

#include <map>

#include "platform/ZRPersistent.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRString.h"

class ZRAnspruchsart;

// Sums of a supplement per claim type (contract currency).
using ZRLVSummenMap = std::map<ZRAnspruchsart*, ZRCurrencyNumber>;

class ZRLVNachtragItem : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLVNachtragItem)
 public:
  enum : int { STATUS_SETTLED = 0x10000 };

  ZRLVNachtragItem() = default;
  ~ZRLVNachtragItem() override = default;
  void DoDataExchange(ZRDataExchange& dx) override;

  virtual int GetStatus() const { return m_status; }
  void SetStatus(int status) { m_status = status; }
  // True when every given bit is set in the supplement's option word.
  virtual bool GetOption(long bits) const { return (m_options & bits) == bits; }
  void SetOptions(long options) { m_options = options; }
  virtual ZRString GetLfdNr() const { return m_lfdNr; }
  void SetLfdNr(const ZRString& text) { m_lfdNr = text; }
  virtual ZRString GetBezeichnung() const { return m_bezeichnung; }
  void SetBezeichnung(const ZRString& text) { m_bezeichnung = text; }
  // Total prices, amounts at invoice unit prices, GdV amounts and GdV
  // amounts of the performance record, per claim type.
  ZRLVSummenMap& GetSummenGPMap() { return m_summenGP; }
  ZRLVSummenMap& GetSummenReEpMap() { return m_summenReEp; }
  ZRLVSummenMap& GetSummenGdVMap() { return m_summenGdV; }
  ZRLVSummenMap& GetSummenLEGdVMap() { return m_summenLEGdV; }

 private:
  ZRPObjId m_lvPtr{};
  int m_status = 16;
  long m_options = 0;
  ZRString m_lfdNr;
  ZRString m_bezeichnung;
  ZRLVSummenMap m_summenGP, m_summenReEp, m_summenGdV, m_summenLEGdV;
};
