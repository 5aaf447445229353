#pragma once
// ZRLVWeitergabeItem: one target of a hand-over as the application lists it
// (type, computer, database, acquisition, offer and order numbers, project
// designation, business-object names, level, OZ and KAS code), read by field id.

#include "support/ZRString.h"

class ZRLVWeitergabeItem {
 public:
  ZRLVWeitergabeItem() = default;
  virtual ~ZRLVWeitergabeItem() = default;

  void SetTyp(const ZRString& v) { m_values[0] = v; }
  void SetRechner(const ZRString& v) { m_values[1] = v; }
  void SetDatenbank(const ZRString& v) { m_values[2] = v; }
  void SetAkquise(const ZRString& v) { m_values[3] = v; }
  void SetAngebNr(const ZRString& v) { m_values[4] = v; }
  void SetAuftrNr(const ZRString& v) { m_values[5] = v; }
  void SetProjBez(const ZRString& v) { m_values[6] = v; }
  void SetBoNamen(const ZRString& v) { m_values[7] = v; }
  void SetStufe(const ZRString& v) { m_values[8] = v; }
  void SetOZ(const ZRString& v) { m_values[9] = v; }
  void SetKAS(const ZRString& v) { m_values[10] = v; }

  // The value of the field ids 16583 (type) to 16593 (KAS code); empty for any other id.
  ZRString GetValue(int fieldId) const {
    const int i = fieldId - kFirstField;
    return i >= 0 && i < kCount ? m_values[i] : ZRString();
  }
  // Empties everything but the type.
  void Clear() {
    for (int i = 1; i < kCount; ++i) m_values[i] = ZRString();
  }

 private:
  static constexpr int kFirstField = 16583;
  static constexpr int kCount = 11;
  ZRString m_values[kCount];
};
