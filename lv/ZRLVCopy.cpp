// Copying an LV: settings, options and basic data; never the objects it owns.

#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"

// Copying an LV runs through one function: the copy constructor first default-constructs the
// object and then calls CopySettingsFrom, and assignment calls the same function on an existing
// object. Both therefore carry over the same members. Dup uses the copy constructor to put the
// copy on the heap, and its caller has to take ownership of the returned pointer.
ZRLV::ZRLV(const ZRLV& other) : ZRLV() { CopySettingsFrom(other); }

ZRLV& ZRLV::operator=(const ZRLV& other) {
  if (this != &other) CopySettingsFrom(other);
  return *this;
}

ZRModelObject* ZRLV::Dup() const { return new ZRLV(*this); }

// The members are listed by hand. One that is missing here keeps its default in a constructed copy
// and its old value in an assigned one, so a new setting has to be added to the list. A source
// without basic data leaves this LV's basic data as it is.
void ZRLV::CopySettingsFrom(const ZRLV& other) {
  ZRBO::operator=(other);

  // The basic data: a copy of the source's, owned by this LV.
  if (other.m_lvGrunddatenPtr) {
    auto basic = std::make_unique<ZRLVGrunddaten>(*other.m_lvGrunddatenPtr);
    basic->SetLV(this);
    // The raw pointer m_lvGrunddatenPtr owns nothing. It is set last because both owners,
    // m_lvGrunddaten and m_heapGrunddaten, have just given up the object it may have pointed to.
    m_lvGrunddaten = std::move(basic);
    m_heapGrunddaten.reset();
    m_lvGrunddatenPtr = m_lvGrunddaten.get();
  }

  m_itemTabKeyFieldId = other.m_itemTabKeyFieldId;
  m_angebotsKopie = other.m_angebotsKopie;
  m_vorwertCopyReady = other.m_vorwertCopyReady;
  m_changedFlags = other.m_changedFlags;
  m_curNuLv = other.m_curNuLv;
  m_bezeichnung = other.m_bezeichnung;
  m_filterWithStructureView = other.m_filterWithStructureView;
  m_strukturTiefe = other.m_strukturTiefe;
  m_calcWithVariantPos = other.m_calcWithVariantPos;
  m_mengenTyp = other.m_mengenTyp;
  m_kostenTyp = other.m_kostenTyp;
  m_calculationAllowed = other.m_calculationAllowed;
  m_gefiltertUmlagekostenartenAnzeigen = other.m_gefiltertUmlagekostenartenAnzeigen;
  m_gefiltertZuschlagspositionenAnzeigen = other.m_gefiltertZuschlagspositionenAnzeigen;
  m_filtered = other.m_filtered;
  m_ntTabFiltered = other.m_ntTabFiltered;
  m_filterWithChildren = other.m_filterWithChildren;
  m_vertragsKalkulationsLV = other.m_vertragsKalkulationsLV;
  m_arbeitsKalkulationsLV = other.m_arbeitsKalkulationsLV;
  m_endblatt = other.m_endblatt;
  m_angebot = other.m_angebot;
  m_ersteAK = other.m_ersteAK;
  m_showVorwerte = other.m_showVorwerte;
  m_aktVWLV = other.m_aktVWLV;
  m_optionMap = other.m_optionMap;
  m_lvOptionStr = other.m_lvOptionStr;
  m_decimalsMenge = other.m_decimalsMenge;
  m_calcPositionsOnly = other.m_calcPositionsOnly;
  m_statusFlags = other.m_statusFlags;
  m_terminOption = other.m_terminOption;
  m_tpNameKtp = other.m_tpNameKtp;
  m_tpNamePtp = other.m_tpNamePtp;
  m_doNotDeleteGLDPosItems = other.m_doNotDeleteGLDPosItems;
  m_specialCalculationMode = other.m_specialCalculationMode;
  m_lvStartdate = other.m_lvStartdate;
  m_lvEnddate = other.m_lvEnddate;
  // The bound 14 has to match the length of m_eval.
  for (int i = 0; i < 14; ++i) m_eval[i] = other.m_eval[i];
  m_evalBoQCurrency = other.m_evalBoQCurrency;
  m_evalCTKCatCurrency = other.m_evalCTKCatCurrency;
  m_evalComponents = other.m_evalComponents;
  m_printKASEbene = other.m_printKASEbene;
  m_calculateValuesForITL = other.m_calculateValuesForITL;
  m_evaluationUpToDate = other.m_evaluationUpToDate;
  m_distributionComplete = other.m_distributionComplete;
  m_allowedToRecalculateComponents = other.m_allowedToRecalculateComponents;
  m_calculationMode = other.m_calculationMode;
  // The current item, the active GLDs and the component container belong to the
  // source's own tree and aggregates: the copy starts without them.
}
