#pragma once
// The transient records of the URS catalogue take-over: catalogue positions
// with their cost-estimate lines, catalogue cost types, and the URS
// reference of an LV position. The application reads the catalogue into
// these records; none of them is persistent.
//
// A URSPosition owns its lines: its copies and SetKostenansaetze take copies
// of the lines, so every line is deleted exactly once.

#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

// A catalogue cost-estimate line.
class URSKostenansatz {
 public:
  const ZRString& GetBedarfsnummer() const { return m_bedarfsnummer; }
  void SetBedarfsnummer(const ZRString& v) { m_bedarfsnummer = v; }
  ZRNumber GetKasMenge() const { return m_kasMenge; }
  void SetKasMenge(const ZRNumber& v) { m_kasMenge = v; }
  // Cost per unit, in the catalogue currency.
  ZRNumber GetKostEinh() const { return m_kostEinh; }
  void SetKostEinh(const ZRNumber& v) { m_kostEinh = v; }
  int GetBedarfsart() const { return m_bedarfsart; }
  void SetBedarfsart(int v) { m_bedarfsart = v; }
  const ZRString& GetEinheit() const { return m_einheit; }
  void SetEinheit(const ZRString& v) { m_einheit = v; }
  const ZRString& GetBezeichnung() const { return m_bezeichnung; }
  void SetBezeichnung(const ZRString& v) { m_bezeichnung = v; }
  int GetKatType() const { return m_katType; }
  void SetKatType(int v) { m_katType = v; }

 private:
  ZRString m_bedarfsnummer;
  ZRNumber m_kasMenge;
  ZRNumber m_kostEinh;
  int m_bedarfsart = 0;
  ZRString m_einheit;
  ZRString m_bezeichnung;
  int m_katType = 0;
};

// A catalogue cost type.
class URSKostenart {
 public:
  URSKostenart() = default;
  explicit URSKostenart(const URSKostenart* other) {
    if (other) *this = *other;
  }
  // 3 makes the created cost type an hour cost type.
  int GetBedarfsart() const { return m_bedarfsart; }
  void SetBedarfsart(int v) { m_bedarfsart = v; }
  // The key of the cost type.
  const ZRString& GetBedarfsnummer() const { return m_bedarfsnummer; }
  void SetBedarfsnummer(const ZRString& v) { m_bedarfsnummer = v; }
  const ZRString& GetNotizen() const { return m_notizen; }
  void SetNotizen(const ZRString& v) { m_notizen = v; }
  const ZRString& GetBezeichnung() const { return m_bezeichnung; }
  void SetBezeichnung(const ZRString& v) { m_bezeichnung = v; }
  const ZRString& GetEinheit() const { return m_einheit; }
  void SetEinheit(const ZRString& v) { m_einheit = v; }
  // Price of one unit, in the catalogue currency.
  ZRNumber GetPreis() const { return m_preis; }
  void SetPreis(const ZRNumber& v) { m_preis = v; }
  int GetKatType() const { return m_katType; }
  void SetKatType(int v) { m_katType = v; }

 private:
  int m_bedarfsart = 0;
  ZRString m_bedarfsnummer;
  ZRString m_notizen;
  ZRString m_bezeichnung;
  ZRString m_einheit;
  ZRNumber m_preis;
  int m_katType = 0;
};

// A catalogue position with its lines (owned).
class URSPosition {
 public:
  URSPosition() = default;
  URSPosition(const URSPosition& other);
  URSPosition& operator=(const URSPosition& other);
  ~URSPosition();

  // Catalogue kinds: 1 POP/TOV, 4 SPCM, 5 MTZ 724C (0 none).
  int GetKatType() const { return m_katType; }
  void SetKatType(int v) { m_katType = v; }
  int GetUnterscheidungsCode() const { return m_unterscheidungsCode; }
  void SetUnterscheidungsCode(int v) { m_unterscheidungsCode = v; }
  int GetKatCode() const { return m_katCode; }
  void SetKatCode(int v) { m_katCode = v; }
  ZRString GetKatTeilString() const { return m_katTeilString; }
  void SetKatTeilString(const ZRString& v) { m_katTeilString = v; }
  int GetPositionsnummer() const { return m_positionsnummer; }
  void SetPositionsnummer(int v) { m_positionsnummer = v; }
  int GetTOVNummer() const { return m_tovNummer; }
  void SetTOVNummer(int v) { m_tovNummer = v; }
  ZRString GetUnit() const { return m_unit; }
  void SetUnit(const ZRString& v) { m_unit = v; }
  ZRString GetKurztext() const { return m_kurztext; }
  void SetKurztext(const ZRString& v) { m_kurztext = v; }
  ZRString GetLangtext() const { return m_langtext; }
  void SetLangtext(const ZRString& v) { m_langtext = v; }
  ZRString GetInfotext() const { return m_infotext; }
  void SetInfotext(const ZRString& v) { m_infotext = v; }
  ZRNumber GetBePreisForSPCMAndMTZ724C() const { return m_bePreis; }
  void SetBePreisForSPCMAndMTZ724C(const ZRNumber& v) { m_bePreis = v; }
  ZRNumber GetGrPreisForSPCMAndMTZ724C() const { return m_grPreis; }
  void SetGrPreisForSPCMAndMTZ724C(const ZRNumber& v) { m_grPreis = v; }
  // The lines in catalogue order; the position keeps owning them.
  ZRPtrArray<URSKostenansatz*>* GetKostenansaetze() { return &m_kostenansaetze; }
  // The position's lines become copies of the given ones (its former lines go).
  void SetKostenansaetze(const ZRPtrArray<URSKostenansatz*>& lines);
  // The position owns the line from now on.
  void AddUrsKostenansatz(URSKostenansatz* line);
  int GetNumKostenansaetze() const { return m_kostenansaetze.GetSize(); }
  // Deletes the lines from the last to the first.
  void RemoveAllKostenansaetze();
  int IsSelektiert() const { return m_selektiert; }
  void SetSelektiert(int v) { m_selektiert = v; }
  ZRNumber GetUrsEp() const { return m_ursEp; }
  void SetUrsEp(const ZRNumber& v) { m_ursEp = v; }
  ZRNumber GetUrsEkt() const { return m_ursEkt; }
  void SetUrsEkt(const ZRNumber& v) { m_ursEkt = v; }
  ZRString GetHersteller() const { return m_hersteller; }
  void SetHersteller(const ZRString& v) { m_hersteller = v; }

  // The number as decimal text, the manufacturer appended for kind 5.
  ZRString GetPositionsnummerStr() const;
  // The resource text of the kind (19633, 19634, 21245); empty otherwise.
  ZRString GetKatBez() const;
  // Kind 1: "<code> - <catalogue code> - <part>", else GetKatBez.
  ZRString GetURSKatalogInfo() const;
  // The number over 100000 (kind 5) or 1000000, at least three digits.
  ZRString GetKlassifizierung() const;
  bool IsPOPTOV() const { return m_katType == 1; }
  bool IsSPCM() const { return m_katType == 4; }
  bool IsMTZ724C() const { return m_katType == 5; }

 private:
  void CopyLinesFrom(const ZRPtrArray<URSKostenansatz*>& lines);

  int m_katType = 0;
  int m_unterscheidungsCode = 0;
  int m_katCode = 0;
  ZRString m_katTeilString;
  int m_positionsnummer = 0;
  int m_tovNummer = 0;
  ZRString m_unit;
  ZRString m_kurztext;
  ZRString m_langtext;
  ZRString m_infotext;
  ZRNumber m_bePreis;
  ZRNumber m_grPreis;
  ZRPtrArray<URSKostenansatz*> m_kostenansaetze;
  int m_selektiert = 0;
  ZRNumber m_ursEp;
  ZRNumber m_ursEkt;
  ZRString m_hersteller;
};

// The URS reference of one LV position.
struct URSTOVVarianten {
  int katType = 0;
  int ursNummer = 0;
  ZRString hersteller;
  int tovNummer = 0;
};
