#pragma once
// ZRLVCopyParam: what a copy of an LV (or of a part of it) copies, keeps,
// resets or leaves out, and the maps old -> new through which the copied
// references are replaced afterwards. The application fills it; the LV's copy
// operations (CopyLv, CopyItemTree and their relatives) read it.
//
// The five maps are owned by the parameters and freed with them. A copy of the
// parameters owns copies of the maps, so two parameter objects never free one
// map twice. The selection lists are not owned.

#include "lv/ZRLV.h"
#include "platform/ZRBO.h"
#include "support/ZRDate.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRKostenstruktur;
class ZRStundenstruktur;
class ZRRezeptverzeichnis;
class ZRLVItem;
class ZRLVLeistungsItem;
class ZRLVKostenAnsatzItem;

class ZRLVCopyParam : public ZRCopyBO {
 public:
  // The selected cost-estimate lines per service item.
  using AnsatzAuswahl = ZRSmallHash<ZRLVLeistungsItem*, ZRPtrArray<ZRLVKostenAnsatzItem*>*>;

  explicit ZRLVCopyParam(ZRBO* source = nullptr, ZRBO* target = nullptr);
  ZRLVCopyParam(const ZRLVCopyParam& other);
  ZRLVCopyParam& operator=(const ZRLVCopyParam& other);
  ~ZRLVCopyParam() override;

  // Every member to its initial value; the maps are not freed (a caller that
  // wants them gone frees them first, see ClearMaps).
  virtual void Initialize();
  // Frees the owned maps and forgets them.
  void ClearMaps();
  // Non-zero when source and target project differ.
  int IsForeignProjekt() const { return m_quellProjekt != m_zielProjekt ? 1 : 0; }

  // Members the copy operations do not read, kept for the application.
  ZRDate m_datum;
  int m_nurImFilter = 0;
  int m_schalter1 = 0;
  ZRString m_text1;
  ZRString m_text2;
  int m_schalter2 = 0;
  int m_kostenstrukturModus = 0;
  int m_schalter3 = 1;
  int m_schalter4 = 1;
  int m_infoTextKopieren = 1;
  int m_kostenAnsatzKopieren = 1;
  int m_langTextKopieren = 1;
  int m_abrechnungsMengenKopieren = 1;
  int m_basisdatenKopieren = 1;
  int m_schalter5 = 0;
  int m_einheitsPreiseFixieren = 0;
  int m_kennzeichenZuruecksetzen = 0;
  unsigned char m_alleZuordnen = 0;
  unsigned char m_auswahlAktiv = 0;
  unsigned char m_auswahlUnterhalb = 0;
  // The selected items in pre-order of their tree (not owned).
  ZRPtrArray<ZRLVItem*>* m_auswahl = nullptr;
  int m_wert1 = -1;
  unsigned char m_ansatzAuswahlAktiv = 0;
  unsigned char m_ansatzAuswahlUnterhalb = 0;
  AnsatzAuswahl* m_ansatzAuswahl = nullptr;
  int m_kostenWerteModus = 1;
  int m_stundenstrukturModus = 0;
  int m_rezeptModus = 0;
  int m_vorwertModus = 0;
  int m_schalter6 = 0;
  int m_wert2 = 2;
  int m_terminplanModus = 0;
  int m_schalter7 = 0;
  int m_terminVerknuepfungKopieren = 1;
  int m_schalter8 = 0;
  ZRKostenstruktur* m_kostenstruktur = nullptr;
  ZRStundenstruktur* m_stundenstruktur = nullptr;
  ZRRezeptverzeichnis* m_rezeptverzeichnis = nullptr;
  int m_wert3 = 0;
  int m_wert4 = 0;
  int m_wert5 = 0;
  // Compared by identity only.
  const void* m_quellProjekt = nullptr;
  const void* m_zielProjekt = nullptr;
  // Owned maps (null until a builder made one).
  ZRLV::TaskMap* m_vorgangDict = nullptr;
  ZRLV::KostenartMap* m_kostenartenDict = nullptr;
  ZRLV::KostenartMap* m_stundenartenDict = nullptr;
  ZRLV::RezeptMap* m_rezeptDict = nullptr;
  ZRLV::VorwertMap* m_vorwertDict = nullptr;
  int m_uebernahme = 0;
  int m_wert6 = 1;
  int m_wert7 = 0;
  // Copies into a subcontractor LV: a position with sub-items is copied as
  // a structure (its sub-items become the positions), and the long text of
  // a linked position is built from its internal positions.
  int m_positionAlsStruktur = 1;
  int m_nuLangTextAusInternPos = 0;

 private:
  void CopyFrom(const ZRLVCopyParam& other);
};
