/*
 * Runs the life cycle of an LV object and answers its simplest questions: set-up, teardown, names
 * and stamps, kind, references and quantity field codes. Construction makes the basic data first,
 * then resets the members and registers the actions; a new LV afterwards takes option and
 * master-data defaults, while a re-read one clears its caches and rebuilds its options from their
 * text. The item tree, calculation object, field interface and wrapper are made on first request.
 * Several setters share one pattern: leave on an equal value, ask IsModifyAllowed, store, then
 * mark the LV modified. An active GLD therefore blocks those setters.
 */
#include "lv/ZRLV.h"

#include <new>

#include "calc/ZRLVCalculations.h"
#include "fields/ZRLVInterface.h"
#include "fields/ZRLVNUInterface.h"
#include "items/ZRLVException.h"
#include "items/ZRLVItemTree.h"
#include "lv/IZRLVImpl.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZROptionManager.h"
#include "support/ZRHash.h"

ZR_IMPLEMENT_DYNCREATE(ZRLV, ZRBO, 4664)

namespace {
// The base-data quantity getters of the calculation share this number; every
// LV's Initialize empties it.
ZRNumber g_basisDatenMenge;

}  // namespace

int HashItemAddress(void* const& item) { return GetHashValueOfAddress(item); }

// The function-local static is built on the first call, so it is ready whichever LV asks first.
// Initialize seeds it with mode 0, but only while it is empty, so further LVs add no duplicates.
ZRSColl<unsigned int>& ZRLV::CalculationModesIndex() {
  static ZRSColl<unsigned int> modes;
  return modes;
}

// ---- construction and teardown ---------------------------------------------------

ZRLV::ZRLV() : m_lvGrunddaten(std::make_unique<ZRLVGrunddaten>()) {
  m_aggr = std::make_unique<ZRLVAggregates>(this);
  m_lvGrunddatenPtr = m_lvGrunddaten.get();
  // The basic data must exist by now: Initialize stores a raw pointer to it and calls SetLV on it.
  // Inside this constructor only the base version can run, never an override of a kind.
  ZRLV::Initialize();
  RegisterActions();
  m_lvCalculations = nullptr;
  // The ten slots are appended here and not in Initialize, which may run again for the same object
  // and would then lengthen the list each time.
  for (int i = 0; i < 10; ++i) m_changedFlags.Add(0);
  m_showVorwerte = -1;
  m_inUpdateLV = 0;
  m_calcPositionsOnly = 0;
  // -1 means "not read yet"; 0 could not serve as the marker because it is a possible number of
  // decimals.
  m_decimalsMenge = -1;
  m_specialCalculationMode = 1;
  InitDokumentenAnbindung();
  m_filterWithStructureView = 0;
  m_vorwertCopyReady = 1;
  m_printKASEbene = -1;
  m_allowedToRecalculateComponents = 1;
  // An LV has its OZ structure from the start (the default until one is set).
  m_lvGrunddaten->EnsureOZStrukt();
}

ZRLV::~ZRLV() {
  // The actions go first, so that the pool no longer refers to this LV while its members are being
  // taken apart.
  theActionPool.RemoveAllActionsOf(this);
  m_calculationAllowed = 0;
  DeleteDistributions();
  // The unique_ptr frees only the outer map. The per-task maps it holds are raw pointers and have
  // to be deleted by hand.
  if (m_distributions)
    for (int i = 0; i < m_distributions->GetSize(); ++i) delete m_distributions->GetValueAt(i);
  // In the destructor the qualified call states what happens anyway: the overrides of a kind are
  // out of reach, so a kind must free its own additions in its own destructor.
  ZRLV::ClearAggre();
  ZRLV::RestoreVorwertReferences();
  delete m_lvInterface;
  m_lvInterface = nullptr;
  DelOzItemMap();
  ReleaseImplWrapInstance();
}


void ZRLV::Initialize() {
  ZRSColl<unsigned int>& modes = CalculationModesIndex();
  if (modes.GetSize() == 0) modes.Add(0u);

  m_aktVWLV = nullptr;
  m_calculationAllowed = 1;
  m_lvItemTree = nullptr;
  m_bezeichnung.Empty();
  m_angebotsKopie = 0;
  m_strukturTiefe = 0;

  g_basisDatenMenge.SetEmpty();

  m_vertragsKalkulationsLV = 0;
  m_arbeitsKalkulationsLV = 0;
  m_gefiltertUmlagekostenartenAnzeigen = 0;
  m_gefiltertZuschlagspositionenAnzeigen = 0;
  m_filtered = 0;
  m_filterWithChildren = 0;
  // Goes back to the embedded basic data even when SetLVGrunddaten had installed others; those
  // stay with their owner.
  m_lvGrunddatenPtr = m_lvGrunddaten.get();
  m_lvGrunddatenPtr->SetLV(this);

  m_updatesSuspended = 0;
  m_activeGLD = nullptr;
  m_previousActiveGLD = nullptr;
  m_calcWithVariantPos = 0;
  m_activeTerminplan = nullptr;
  // The field interface is owned: a re-initialisation must not lose it.
  delete m_lvInterface;
  m_lvInterface = nullptr;
  m_curItem = nullptr;
  m_curNuLv = nullptr;
  m_statusFlags.Empty();
  m_terminOption = 0;
  m_tpNameKtp.Empty();
  m_tpNamePtp.Empty();
  m_doNotDeleteGLDPosItems = 0;

  m_lvStartdate = ZRDate();
  m_lvEnddate = ZRDate();
  for (int& v : m_eval) v = 0;
  // Has to follow the loop, which zeroes this entry too.
  m_eval[2] = 1;  // calculate-evaluation

  m_evalComponents.RemoveAll();
  m_evalBoQCurrency.Empty();
  m_evalCTKCatCurrency.Empty();
  m_calculateValuesForITL = false;
  m_evaluationUpToDate = false;
  m_distributionComplete = true;
  m_ntTabFiltered = 0;
  m_curComponentContainer = nullptr;
}

void ZRLV::InitNewBO() {
  ZRBO::InitNewBO();
  // Options come before UpdateDueToOption and the basic data, so that what follows starts from the
  // defaults and not from an empty option map.
  SetAllOptionsToDefault();
  UpdateDueToOption();

  ZRLVGrunddaten* gd = GetLVGrunddaten();
  // Only an empty rate is filled, so a value already present survives; without a master-data value
  // it stays empty.
  if (gd->GetMehrwertsteuer().IsEmpty()) {
    const ZRNumber ust = theStammdatenManager.GetStammNumberProperty("UST", GetDatabase());
    if (!ust.IsEmpty()) gd->SetMehrwertsteuer(ust);
  }

  if (IsAuftragsLV() && gd->GetProzGeschk().IsEmpty() && theOptMgrPtr) {
    double percent = 0.0;
    short fixedPerMode = 0;
    const ZRBOCategory* category = GetCategory();
    // A failed read counts as 0, whatever the call left in the variable.
    if (!theOptMgrPtr->GetOption(7494, percent, category)) percent = 0.0;
    if (!theOptMgrPtr->GetOption(9166, fixedPerMode, category)) fixedPerMode = 0;
    // The percentage is taken over only when option 9166 is 0. With 7494 at 5.0 and 9166 at 0 the
    // basic data gets 5; with 9166 at 1, or 7494 at 0, the field stays empty.
    if (percent != 0.0 && fixedPerMode == 0) gd->SetProzGeschk(ZRNumber(percent));
  }
}


void ZRLV::ReInitialize() {
  ZRBO::ReInitialize();
  // Must run while m_lvItemTree still points to the tree, since this call deletes it; the pointer
  // is cleared only further down.
  ClearAggre();
  // The row is read again next: its sets let go of their items, and each
  // position deletes its estimate root outright. The roots the tree's hold
  // kept for their positions (all that is left of it) are forgotten now,
  // never reached again.
  if (m_aggr) m_aggr->m_lineHeld.clear();
  m_calculationAllowed = 1;
  m_lvItemTree = nullptr;
  m_lvGrunddatenPtr = m_lvGrunddaten.get();
  InitErsteAK();
  m_activeGLD = nullptr;
  m_previousActiveGLD = nullptr;
  // Rebuilds the option map from the option text, replacing entries left from before the re-read.
  DeSerializeOption();
  UpdateDueToOption();
  m_doNotDeleteGLDPosItems = 0;
  m_curComponentContainer = nullptr;
  m_specialCalculationMode = 1;
}

// ---- objects made on first use -------------------------------------------------------

ZRLVItemTree* ZRLV::GetLVItemTree() {
  if (!m_lvItemTree) LoadLVTree(true);
  return m_lvItemTree;
}

// Never loads the tree, unlike GetLVItemTree; an LV whose tree is not loaded answers null.
ZRLVItem* ZRLV::GetRootForITL() { return IsLVItemTree() ? m_lvItemTree->GetRootItem() : nullptr; }

ZRLVCalculations* ZRLV::GetLVCalculations() {
  // CreateLVCalculations does nothing in the plain LV, so the result stays null there unless
  // SetLVCalculations was called. Callers of a plain LV must check it.
  if (!m_lvCalculations) CreateLVCalculations();
  return m_lvCalculations;
}

ZRLVGrunddaten* ZRLV::GetLVGrunddaten() {
  if (!m_lvGrunddatenPtr) {
    // Reached after SetLVGrunddaten(nullptr). The embedded data is not reused, and assigning here
    // destroys any earlier heap object, so pointers to that one become invalid.
    m_heapGrunddaten = std::make_unique<ZRLVGrunddaten>();
    m_lvGrunddatenPtr = m_heapGrunddaten.get();
  }
  m_lvGrunddatenPtr->SetLV(this);
  return m_lvGrunddatenPtr;
}

void ZRLV::SetLVGrunddaten(ZRLVGrunddaten* data) {
  if (!IsModifyAllowed(1)) return;
  m_lvGrunddatenPtr = data;
  if (data) data->SetLV(this);
  SetModified(1);
}

void ZRLV::MarkGrunddatenModified() { GetLVGrunddaten()->SetModified(); }

void ZRLV::CreateInterfaceObjects() {
  if (m_lvInterface) return;
  // The choice hangs on a virtual predicate, which would still give the base answer during ZRLV's
  // constructor. Making the object on first use lets the finished kind decide.
  if (IsNachUnternehmerLV()) {
    m_lvInterface = new ZRLVNUInterface(this);
  } else {
    m_lvInterface = new ZRLVInterface(this);
  }
}

ZRLVInterface* ZRLV::GetLVInterface() {
  CreateInterfaceObjects();
  return m_lvInterface;
}

void ZRLV::ResetLVInterface() {
  // Pointers handed out by GetLVInterface are invalid after this; the next call builds a new
  // object.
  delete m_lvInterface;
  m_lvInterface = nullptr;
}

IZRLVImpl* ZRLV::CreateImplWrapInstance() {
  if (!m_implWrap) {
    // When memory runs out the caller gets null instead of an exception, and the next call tries
    // again.
    m_implWrap = new (std::nothrow) IZRLVImpl(this);
    if (!m_implWrap) return nullptr;
  }
  // Each call adds a reference that the caller has to release, including the call that made the
  // wrapper.
  m_implWrap->AddRef();
  return m_implWrap;
}

void ZRLV::ReleaseImplWrapInstance() {
  IZRLVImpl* wrap = m_implWrap;
  if (!wrap) return;
  // Cleared before the wrapper is detached or deleted, so a call back into the LV no longer finds
  // it.
  m_implWrap = nullptr;
  wrap->DetachLV();
  // Holders of references keep it; the last Release deletes it.
  if (wrap->GetRefCount() == 0) delete wrap;
}

// ---- state ---------------------------------------------------------------------------

void ZRLV::SetModified(int modified) {
  if (modified == 1) SetSIVInvalid(1);
  ZRBO::SetModified(modified);
}

int ZRLV::IsModifyAllowed(int kind) {
  // Reads the raw pointer, not GetActiveGLD, so a GLD that is set blocks changes without being
  // asked about its own state.
  if (m_activeGLD) return 0;
  return ZRBO::IsModifyAllowed(kind);
}

int ZRLV::GetFlagState(int) const { return 2; }

bool ZRLV::IsValidFlagState(int) const { return true; }

long ZRLV::GetLvType() {
  // The first predicate that answers wins, so the order matters for a kind that answers several. 3
  // is the remainder: a plain LV, whose predicates are all 0, gets it, and so does an order LV.
  if (IsAngebotLV()) return 0;
  if (IsVorwertLV()) return 1;
  if (IsGemeinkostenLV()) return 2;
  if (IsNachUnternehmerLV()) return 4;
  return 3;
}

// ---- names and stamps ---------------------------------------------------------------

void ZRLV::SetName(const ZRString& name) {
  // An equal name returns before the permission check and leaves the modified state alone.
  if (name == m_bezeichnung) return;
  if (!IsModifyAllowed(1)) return;
  m_bezeichnung = name;
  SetModified(1);
}

ZRString ZRLV::GetBearbeiter() const {
  // GetLVGrunddaten is not const and may create data, so this getter falls back to the embedded
  // object while the pointer is null.
  const ZRLVGrunddaten* gd = m_lvGrunddatenPtr ? m_lvGrunddatenPtr : m_lvGrunddaten.get();
  return gd->GetBearbeiter();
}

void ZRLV::SetBearbeiter(const ZRString& name) {
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  if (gd->GetBearbeiter() == name) return;
  gd->SetBearbeiter(name);
  SetModified(1);
}

ZRDate ZRLV::GetAnlageDatum() const {
  const ZRLVGrunddaten* gd = m_lvGrunddatenPtr ? m_lvGrunddatenPtr : m_lvGrunddaten.get();
  return gd->GetAnlageDatum();
}

void ZRLV::SetAnlageDatum(const ZRDate& date) {
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  if (gd->GetAnlageDatum() == date) return;
  gd->SetAnlageDatum(date);
  SetModified(1);
}

void ZRLV::SetAnlageTimestamp(const ZRTimestamp& ts) {
  if (ts == GetAnlageTimestamp()) return;
  ZRTimestamp stamp(ts);
  const ZRDate& date = stamp;
  const ZRTime& time = stamp;
  // A date without a valid time is completed to midnight, so that the stored stamp has both parts.
  if (date.IsValid() && !time.IsValid()) stamp = ZRTimestamp(ZRDate(stamp), ZRTime(0, 0, 0, 0));
  ZRBO::SetAnlageTimestamp(stamp);
  // The basic data keeps its own creation date, which GetAnlageDatum reads; both are written here
  // to stay in step.
  GetLVGrunddaten()->SetAnlageDatum(ZRDate(stamp));
  SetModified(1);
}

// ---- errors and operations without effect ----------------------------------------------

void ZRLV::ThrowLVException(const ZRString& operation, const ZRString& text) const {
  throw ZRLVException(text, "ZRLV", operation);
}

void ZRLV::ExportLV_ASCII(const ZRString&) {}
void ZRLV::ExportLV_GAEB(const ZRString&) {}
void ZRLV::ImportLV_ASCII(const ZRString&) {}
void ZRLV::ImportLV_GAEB(const ZRString&) {}

// ---- item tree, status and calculation seams ---------------------------------------------



void ZRLV::AddStatus(int) {
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree) return;
  // The argument is not used: the new entry starts with 0, the same value InsertStatus passes.
  if (ZRLVLeistungsItem* root = tree->GetRootItem()) root->AddStatus(0);
}

void ZRLV::InsertStatus(int index) {
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree) return;
  if (ZRLVLeistungsItem* root = tree->GetRootItem()) root->InsertStatus(index, 0);
}

void ZRLV::RemoveStatus(int index) {
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree) return;
  if (ZRLVLeistungsItem* root = tree->GetRootItem()) root->RemoveStatus(index);
}

void ZRLV::InitErsteAK() {
  // Cleared first, so that each early return below leaves null and not the result of an earlier
  // search.
  m_ersteAK = nullptr;
  ZRProjekt* project = GetProject();
  if (!project) return;
  const ZRRuntimeClass* rc = GetRuntimeClass();
  std::vector<ZRBO*> candidates;
  try {
    candidates = project->GetBOArr(rc);
  } catch (const ZRException&) {
    // An unreadable row of another LV leaves this LV without first work calculation.
    return;
  }
  for (ZRBO* bo : candidates) {
    auto* lv = dynamic_cast<ZRLV*>(bo);
    if (!lv || lv == this) continue;
    // dynamic_cast also lets derived kinds through; this keeps only LVs of exactly the same
    // runtime class.
    if (!IsSameRuntimeClass(lv->GetRuntimeClass(), rc)) continue;
    // The last such LV in the project's order wins.
    if (lv->IsArbeitsKalkulationsLV() && lv->GetSourceLV() == this) m_ersteAK = lv;
  }
}

// ---- references --------------------------------------------------------------------------

ZRBO* ZRLV::GetReference(const ZRRuntimeClass* rc, int index) {
  if (!rc || index < 0) return nullptr;
  // The list is built anew on each call, so a loop over indexes repeats that work every time. With
  // two references, index 2 gives null.
  const std::vector<ZRBO*> refs = GetReferences(rc);
  return index < static_cast<int>(refs.size()) ? refs[static_cast<size_t>(index)] : nullptr;
}

int ZRLV::GetNumReferences(const ZRRuntimeClass* rc) {
  if (!rc) return 0;
  return static_cast<int>(GetReferences(rc).size());
}

void ZRLV::SetEndblatt(ZRBO* bo) {
  if (bo == m_endblatt || !IsModifyAllowed(1)) return;
  m_endblatt = bo;
  SetModified(1);
}

void ZRLV::SetAngebot(ZRBO* bo) {
  if (bo == m_angebot || !IsModifyAllowed(1)) return;
  m_angebot = bo;
  SetModified(1);
}

// ---- previous-value LVs -------------------------------------------------------------------

void ZRLV::GetVorwertArray(ZRLV* lv, ZRPtrArray<ZRLV*>& array, int recursive) {
  if (!lv) return;
  ZRLVGrunddaten* gd = lv->GetLVGrunddaten();
  const int n = gd->GetAnzVorwert();
  for (int i = 0; i < n; ++i) {
    ZRLV* vw = gd->GetVorwertPtr(i);
    // This check also ends cycles, which works because an LV is added before its own previous
    // values are followed. If A refers to B and C, and B to D and A, a recursive call for A gives
    // B, D, A, C: the start itself can appear. An LV already in the array on entry is not followed
    // either.
    if (!vw || array.Find(vw) >= 0) continue;
    array.Add(vw);
    if (recursive) GetVorwertArray(vw, array, recursive);
  }
}

// ---- field codes of the quantity types ---------------------------------------------------

unsigned int ZRLV::GetCodeForMengenFeld(unsigned char type) {
  // The codes do not rise with the type (4 gives 2393, 3 gives 2394, 6 gives 2391), so they cannot
  // be computed by an offset.
  switch (type) {
    case 0: return 2389;
    case 1: return 2390;
    case 2: return 2392;
    case 3: return 2394;
    case 4: return 2393;
    case 5: return 2395;
    case 6: return 2391;
    default: return 2526;
  }
}

unsigned char ZRLV::GetMengenTypForFeldCode(unsigned int code) {
  // Inverts the switch by trying types 0 to 6: 2394 gives 3. The default code 2526 belongs to no
  // single type and therefore ends in 0xff, like any unknown code.
  for (unsigned char t = 0; t <= 6; ++t)
    if (GetCodeForMengenFeld(t) == code) return t;
  return 0xff;
}
