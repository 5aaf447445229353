/*
 * Creates temporary projects and fills them with LVs, either real classes, real classes under a
 * spy, or the plain double. Each Add method makes an unattached LV, releases it to the project
 * through AdoptBO, optionally initialises it, then names it and clears its modified mark. The
 * database owns the project and its LVs, so pointers handed to tests die with the LvProject. The
 * option manager and the class manager are shared by the whole process, which is why options are
 * cleared around a test and class records are kept for good.
 */
#include "common/LvFixture.h"

#include <atomic>
#include <deque>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

#include "lv/ZRLVGemeinkosten.h"
#include "lvkinds/ZRLVAngebot.h"
#include "lvkinds/ZRLVVorwert.h"
#include "lvkinds/ZRSFLV.h"
#include "order/ZRLVAuftrag.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "platform/ZRBO.h"
#include "platform/ZROptionManager.h"

// A kind double carries the class name of the kind it stands in for; it is
// registered only while the real kind is not.
#define KORVEL_IMPLEMENT_LV_DOUBLE(cls, name, number)                                  \
  ZRModelObject* cls::CreateObject() { return new (std::nothrow) cls; }               \
  const ZRRuntimeClass* cls::GetThisClass() {                                          \
    static const ZRRuntimeClass rc{name, "ZRLV", &cls::CreateObject};                  \
    return &rc;                                                                        \
  }                                                                                    \
  unsigned short cls::m_classId = [] {                                                 \
    if (!theClassManager.GetRuntimeClass(name))                                        \
      theClassManager.RegisterClass(cls::GetThisClass(), "ZRLV", number);              \
    return theClassManager.GetClassId(name);                                           \
  }();

namespace korvel::test {

// The macro registers the class while static objects are initialised, so the name can be looked up
// before a test starts.
KORVEL_IMPLEMENT_LV_DOUBLE(TestLvPlain, "TestLvPlain", 62001)

// ---- the doubles -------------------------------------------------------------------

LvKindDouble::~LvKindDouble() {
  // The tree and its root item go while the double's strategy still exists.
  LvKindDouble::ClearAggre();
}

// Picks the strategy by the kind predicates, so a double that overrides one of them gets the
// matching calculations without further code.
void LvKindDouble::CreateLVCalculations() {
  ++createCalculationsCalls;
  // The plain LV has no strategy; the other doubles make their kind's.
  if (IsAngebotLV()) {
    m_ownCalc = std::make_unique<ZRAngebotLVCalculations>();
  } else if (IsAuftragsLV()) {
    m_ownCalc = std::make_unique<ZRAuftragsLVCalculations>();
  } else if (IsGemeinkostenLV()) {
    m_ownCalc = std::make_unique<ZRGemeinkostenLVCalculations>();
  } else {
    // Returns before SetLVCalculations, so the plain LV is given no strategy here.
    return;
  }
  // The LV gets a bare pointer while m_ownCalc keeps the ownership. A repeated call destroys the
  // earlier strategy on assignment, so the new one has to be handed over here.
  SetLVCalculations(m_ownCalc.get());
}

// The base defaults come first; then each flag adds the option its kind keeps, so a double with no
// flag set ends with the LV's own defaults.
void LvKindDouble::SetAllOptionsToDefault() {
  ZRLV::SetAllOptionsToDefault();
  if (m_kasNF) SetDefaultOption(15494);
  if (m_berechnungNF) SetDefaultOption(19935);
  if (m_auLV) SetDefaultOption(16064);
}

// ---- options -------------------------------------------------------------------------

OptionScope::OptionScope() { theOptMgrPtr->ClearDefaults(); }
// Clearing again on the way out keeps defaults set through Set from reaching the next test.
OptionScope::~OptionScope() { theOptMgrPtr->ClearDefaults(); }

void OptionScope::Set(unsigned id, const ZRString& value, const ZRBOCategory* context) {
  theOptMgrPtr->SetDefault(id, value, context);
}

// ---- the project ----------------------------------------------------------------------

namespace {
// Tells apart the projects of one process; the process id does the same for test programs running
// side by side.
std::atomic<int> g_projectCounter{0};
}

LvProject::LvProject() {
  // The second project of process 4711 gets the directory "korvel-lv-4711-2".
  const std::string unique = "korvel-lv-" + std::to_string(::getpid()) + "-" + std::to_string(++g_projectCounter);
  m_dir = std::filesystem::temp_directory_path() / unique;
  std::filesystem::create_directories(m_dir);
  m_path = m_dir / "project.kvp";
  m_db = ZRDatabase::Open(m_path.string(), ZRDatabase::ZRDB_CREATE);
}

LvProject::~LvProject() {
  // The project (and with it every LV it keeps) goes with the database.
  m_db.reset();
  // With an error code remove_all reports a failed deletion there instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_dir, ec);
}

std::unique_ptr<LvKindDouble> LvProject::MakeLV(LvKind kind) {
  switch (kind) {
    case LvKind::Plain: return std::make_unique<TestLvPlain>();
    case LvKind::Angebot: throw std::logic_error("the offer LV is real: MakeSpyLV or MakeAnyLV");
    case LvKind::Auftrag: throw std::logic_error("the order LV is real: MakeSpyLV or MakeAnyLV");
    case LvKind::Vorwert: throw std::logic_error("the previous-value LV is real: MakeSpyLV or MakeAnyLV");
    case LvKind::Gemeinkosten: throw std::logic_error("the overhead-cost LV is real: MakeAnyLV");
    case LvKind::NachUnternehmer: throw std::logic_error("the subcontractor LV is real: MakeAnyLV");
    case LvKind::SFLV: throw std::logic_error("the SF LV is real: MakeSpyLV or MakeAnyLV");
    case LvKind::SFLVComp: throw std::logic_error("the SF component LV is real: MakeSpyLV or MakeAnyLV");
  }
  return nullptr;
}

// The object gets its id from the database before the project takes it in. The project keeps it
// from then on, so the caller must not delete it.
void LvProject::AdoptBO(ZRBO* bo) {
  m_db->GetNewObjectId(bo);
  GetProject()->AddBO(bo);
}

std::unique_ptr<ZRLV> LvProject::MakeAnyLV(LvKind kind) {
  switch (kind) {
    case LvKind::Gemeinkosten: return std::make_unique<ZRLVGemeinkosten>();
    case LvKind::NachUnternehmer: return std::make_unique<ZRLVNachUnternehmer>();
    case LvKind::Angebot: return std::make_unique<ZRLVAngebot>();
    case LvKind::Auftrag: return std::make_unique<ZRLVAuftrag>();
    case LvKind::Vorwert: return std::make_unique<ZRLVVorwert>();
    case LvKind::SFLV: return std::make_unique<ZRSFLV>();
    case LvKind::SFLVComp: return std::make_unique<ZRSFLVComp>();
    // Only Plain gets here, so the throwing cases of MakeLV are not reached.
    default: return MakeLV(kind);
  }
}

std::unique_ptr<ZRLV> LvProject::MakeSpyLV(LvKind kind) {
  switch (kind) {
    case LvKind::Gemeinkosten: return std::make_unique<LvSpyOf<ZRLVGemeinkosten>>();
    case LvKind::NachUnternehmer: return std::make_unique<LvSpyOf<ZRLVNachUnternehmer>>();
    case LvKind::Angebot: return std::make_unique<LvSpyOf<ZRLVAngebot>>();
    case LvKind::Auftrag: return std::make_unique<LvSpyOf<ZRLVAuftrag>>();
    case LvKind::Vorwert: return std::make_unique<LvSpyOf<ZRLVVorwert>>();
    case LvKind::SFLV: return std::make_unique<LvSpyOf<ZRSFLV>>();
    case LvKind::SFLVComp: return std::make_unique<LvSpyOf<ZRSFLVComp>>();
    default: return MakeLV(kind);
  }
}

ZRLV* LvProject::AddSpyLV(LvKind kind, const ZRString& name, bool initNew) {
  ZRLV* lv = MakeSpyLV(kind).release();
  // The id comes before InitNewBO, so initialisation already runs on an LV that belongs to a
  // project.
  AdoptBO(lv);
  if (initNew) lv->InitNewBO();
  lv->SetName(name);
  lv->SetModified(0);
  LvSpy* spy = Spy(lv);
  // Drops the SetSIVInvalid calls caused by the setup itself, so a test sees only its own. The
  // counters of the spy, such as createCalculationsCalls, are not reset and may include setup
  // calls.
  spy->sivArgs.clear();
  spy->modifiedAtSiv.clear();
  return lv;
}

ZRLV* LvProject::AddAnyLV(LvKind kind, const ZRString& name, bool initNew) {
  // Plain goes through AddLV, which also clears the records of the double.
  if (kind == LvKind::Plain) return AddLV(kind, name, initNew);
  ZRLV* lv = MakeAnyLV(kind).release();
  AdoptBO(lv);
  if (initNew) lv->InitNewBO();
  lv->SetName(name);
  lv->SetModified(0);
  return lv;
}

LvKindDouble* LvProject::AddLV(LvKind kind, const ZRString& name, bool initNew) {
  LvKindDouble* lv = MakeLV(kind).release();
  AdoptBO(lv);
  if (initNew) lv->InitNewBO();
  lv->SetName(name);
  lv->SetModified(0);
  lv->sivArgs.clear();
  lv->modifiedAtSiv.clear();
  return lv;
}

namespace {
// Reports whatever runtime class it was given, so one C++ class can stand in for many named
// classes.
class RefBOStandIn : public ZRBO {
 public:
  explicit RefBOStandIn(const ZRRuntimeClass* rc) : m_rc(rc) {}
  const ZRRuntimeClass* GetRuntimeClass() const override { return m_rc; }

 private:
  const ZRRuntimeClass* m_rc;
};
}  // namespace

// A known class name keeps its registration, and `number` is then ignored. The project keeps the
// object returned.
ZRBO* MakeRefBO(LvProject& project, const char* className, unsigned short number) {
  const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass(className);
  if (!rc) {
    // A deque does not move its elements on push_back, so the registered addresses stay valid as
    // more classes are added; a vector could reallocate and leave them dangling.
    static std::deque<ZRRuntimeClass> records;  // the class manager keeps pointers to them
    records.push_back(ZRRuntimeClass{className, "ZRBO", nullptr});
    theClassManager.RegisterClass(&records.back(), "ZRBO", number);
    rc = &records.back();
  }
  ZRBO* bo = nullptr;
  if (rc->m_pfnCreateObject) bo = dynamic_cast<ZRBO*>(rc->CreateObject());
  if (!bo) bo = new RefBOStandIn(rc);
  project.AdoptBO(bo);
  return bo;
}

}  // namespace korvel::test
