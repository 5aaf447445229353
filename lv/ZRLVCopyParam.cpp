// The parameters of an LV copy.

#include "lv/ZRLVCopyParam.h"

namespace {

// A null map stays null, so "no replacement wanted" survives the copying. Otherwise the caller
// owns the new map and must delete it.
template <class Map>
Map* CopyOf(const Map* map) {
  return map ? new Map(*map) : nullptr;
}

}  // namespace

// Called from a constructor, the virtual Initialize runs in this class's version, even when a
// derived class overrides it.
ZRLVCopyParam::ZRLVCopyParam(ZRBO* source, ZRBO* target) : ZRCopyBO(source, target) { Initialize(); }

// CopyFrom overwrites the map pointers without freeing them. That loses nothing here, because the
// member initialisers have just set them to null.
ZRLVCopyParam::ZRLVCopyParam(const ZRLVCopyParam& other) : ZRCopyBO(other) { CopyFrom(other); }

// Without the test for self-assignment, ClearMaps would free the very maps that CopyFrom is about
// to copy. For the same reason as in the copy constructor, the old maps must be freed before
// CopyFrom replaces their pointers.
ZRLVCopyParam& ZRLVCopyParam::operator=(const ZRLVCopyParam& other) {
  if (this != &other) {
    ZRCopyBO::operator=(other);
    ClearMaps();
    CopyFrom(other);
  }
  return *this;
}

ZRLVCopyParam::~ZRLVCopyParam() { ClearMaps(); }

// The pointers are set to null after the deletes, so calling this twice, or once before the
// destructor, frees nothing a second time.
void ZRLVCopyParam::ClearMaps() {
  delete m_vorwertDict;
  delete m_kostenartenDict;
  delete m_stundenartenDict;
  delete m_rezeptDict;
  delete m_vorgangDict;
  m_vorwertDict = nullptr;
  m_kostenartenDict = nullptr;
  m_stundenartenDict = nullptr;
  m_rezeptDict = nullptr;
  m_vorgangDict = nullptr;
}

// The values repeat the member initialisers of the class and must be kept equal to them. A new
// member needs an entry here and in CopyFrom.
void ZRLVCopyParam::Initialize() {
  m_datum = ZRDate();
  m_nurImFilter = 0;
  m_schalter1 = 0;
  m_text1 = ZRString();
  m_text2 = ZRString();
  m_schalter2 = 0;
  // For the structure, recipe and previous-value modes, 0 keeps what the source has and 2 leaves
  // it out. Replacement needs a non-zero mode together with the matching map.
  m_kostenstrukturModus = 0;
  m_schalter3 = 1;
  m_schalter4 = 1;
  m_infoTextKopieren = 1;
  m_kostenAnsatzKopieren = 1;
  m_langTextKopieren = 1;
  m_abrechnungsMengenKopieren = 1;
  m_basisdatenKopieren = 1;
  m_schalter5 = 0;
  m_einheitsPreiseFixieren = 0;
  m_kennzeichenZuruecksetzen = 0;
  m_alleZuordnen = 0;
  m_auswahlAktiv = 0;
  m_auswahlUnterhalb = 0;
  m_auswahl = nullptr;
  m_wert1 = -1;
  m_ansatzAuswahlAktiv = 0;
  m_ansatzAuswahlUnterhalb = 0;
  m_ansatzAuswahl = nullptr;
  // CopyItemTree passes this value on with its sign reversed in a takeover, so it is more than an
  // on/off switch.
  m_kostenWerteModus = 1;
  m_stundenstrukturModus = 0;
  m_rezeptModus = 0;
  m_vorwertModus = 0;
  m_schalter6 = 0;
  m_wert2 = 2;
  m_terminplanModus = 0;
  m_schalter7 = 0;
  m_terminVerknuepfungKopieren = 1;
  m_schalter8 = 0;
  m_kostenstruktur = nullptr;
  m_stundenstruktur = nullptr;
  m_rezeptverzeichnis = nullptr;
  m_wert3 = m_wert4 = m_wert5 = 0;
  m_quellProjekt = nullptr;
  m_zielProjekt = nullptr;
  // The maps are forgotten, not freed: whoever owns them now frees them.
  m_vorgangDict = nullptr;
  m_kostenartenDict = nullptr;
  m_stundenartenDict = nullptr;
  m_rezeptDict = nullptr;
  m_vorwertDict = nullptr;
  m_uebernahme = 0;
  m_wert6 = 1;
  m_wert7 = 0;
  m_positionAlsStruktur = 1;
  m_nuLangTextAusInternPos = 0;
}

// This is a plain assignment member by member. It expects the target's maps to be null or already
// freed, since their pointers are overwritten.
void ZRLVCopyParam::CopyFrom(const ZRLVCopyParam& o) {
  m_datum = o.m_datum;
  m_nurImFilter = o.m_nurImFilter;
  m_schalter1 = o.m_schalter1;
  m_text1 = o.m_text1;
  m_text2 = o.m_text2;
  m_schalter2 = o.m_schalter2;
  m_kostenstrukturModus = o.m_kostenstrukturModus;
  m_schalter3 = o.m_schalter3;
  m_schalter4 = o.m_schalter4;
  m_infoTextKopieren = o.m_infoTextKopieren;
  m_kostenAnsatzKopieren = o.m_kostenAnsatzKopieren;
  m_langTextKopieren = o.m_langTextKopieren;
  m_abrechnungsMengenKopieren = o.m_abrechnungsMengenKopieren;
  m_basisdatenKopieren = o.m_basisdatenKopieren;
  m_schalter5 = o.m_schalter5;
  m_einheitsPreiseFixieren = o.m_einheitsPreiseFixieren;
  m_kennzeichenZuruecksetzen = o.m_kennzeichenZuruecksetzen;
  m_alleZuordnen = o.m_alleZuordnen;
  m_auswahlAktiv = o.m_auswahlAktiv;
  m_auswahlUnterhalb = o.m_auswahlUnterhalb;
  // Only the pointer is copied, so both parameter objects use the same selection list, which must
  // outlive them both.
  m_auswahl = o.m_auswahl;
  m_wert1 = o.m_wert1;
  m_ansatzAuswahlAktiv = o.m_ansatzAuswahlAktiv;
  m_ansatzAuswahlUnterhalb = o.m_ansatzAuswahlUnterhalb;
  m_ansatzAuswahl = o.m_ansatzAuswahl;
  m_kostenWerteModus = o.m_kostenWerteModus;
  m_stundenstrukturModus = o.m_stundenstrukturModus;
  m_rezeptModus = o.m_rezeptModus;
  m_vorwertModus = o.m_vorwertModus;
  m_schalter6 = o.m_schalter6;
  m_wert2 = o.m_wert2;
  m_terminplanModus = o.m_terminplanModus;
  m_schalter7 = o.m_schalter7;
  m_terminVerknuepfungKopieren = o.m_terminVerknuepfungKopieren;
  m_schalter8 = o.m_schalter8;
  m_kostenstruktur = o.m_kostenstruktur;
  m_stundenstruktur = o.m_stundenstruktur;
  m_rezeptverzeichnis = o.m_rezeptverzeichnis;
  m_wert3 = o.m_wert3;
  m_wert4 = o.m_wert4;
  m_wert5 = o.m_wert5;
  m_quellProjekt = o.m_quellProjekt;
  m_zielProjekt = o.m_zielProjekt;
  // Maps of its own: each parameter object frees only what it owns.
  m_vorgangDict = CopyOf(o.m_vorgangDict);
  m_kostenartenDict = CopyOf(o.m_kostenartenDict);
  m_stundenartenDict = CopyOf(o.m_stundenartenDict);
  m_rezeptDict = CopyOf(o.m_rezeptDict);
  m_vorwertDict = CopyOf(o.m_vorwertDict);
  m_uebernahme = o.m_uebernahme;
  m_wert6 = o.m_wert6;
  m_wert7 = o.m_wert7;
  m_positionAlsStruktur = o.m_positionAlsStruktur;
  m_nuLangTextAusInternPos = o.m_nuLangTextAusInternPos;
}
