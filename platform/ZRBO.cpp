/*
 * Implements business objects, the project that keeps them and the categories that describe their
 * classes. References between objects are lists of ids: read from the link table on first use,
 * changed in memory, written by WriteLinks during a save and unmarked by LinksSaved after the
 * commit. A project owns one count on each object it holds, taken in AddBO and given back by
 * RemoveBO or the project's destructor. Categories enter themselves into one shared list, which
 * Find searches along the class hierarchy. Relations between projects and the objects named for a
 * class are kept as text settings in the project database.
 */
#include "platform/ZRBO.h"

#include "platform/ZRStammdatenBO.h"

#include <algorithm>
#include <map>

#include "platform/Host.h"
#include "platform/ZRAngebot.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRNumberCodec.h"
#include "platform/ZRPMSBO.h"

ZR_IMPLEMENT_ABSTRACT(ZRBO, ZRPrjItem, 60004)
ZR_IMPLEMENT_ABSTRACT(ZRBOItem, ZRPrjItem, 60005)
// The offer business object has no code of its own beyond its registration.
ZR_IMPLEMENT_DYNCREATE(ZRAngebot, ZRBO, 60101)
// Nor has the project-management structure.
ZR_IMPLEMENT_DYNCREATE(ZRPMSBO, ZRBO, 60102)

ZRBO::ZRBO() = default;

// The members not named here take their defaults, so the copy has no references loaded and no
// change mark. The fixed state is not carried over either.
ZRBO::ZRBO(const ZRBO& other)
    : ZRPrjItem(other), m_name(other.m_name), m_anlageTimestamp(other.m_anlageTimestamp), m_fixed(0) {}

// Unlike the copy constructor, assignment leaves the target's own references, known errors and
// fixed state as they were.
ZRBO& ZRBO::operator=(const ZRBO& other) {
  if (this != &other) {
    ZRPrjItem::operator=(other);
    m_name = other.m_name;
    m_anlageTimestamp = other.m_anlageTimestamp;
  }
  return *this;
}

ZRBO::~ZRBO() = default;

void ZRBO::InitNewBO() {
  m_anlageTimestamp = ZRTimestamp(ZRTimestamp::SPECIAL_NOW);
}

void ZRBO::DoDataExchange(ZRDataExchange& dx) {
  ZRPrjItem::DoDataExchange(dx);
  korvel::codec::ExchangeChecked(dx, ZR_ALL_TABLES, "BO_CREATED", "m_anlageTimestamp", m_anlageTimestamp, ClassId());
}

ZRProjekt* ZRBO::GetProject() const {
  ZRDatabase* db = GetDatabase();
  return db ? db->GetProject() : nullptr;
}

ZRBOCategory* ZRBO::GetCategory() const { return ZRBOCategory::Find(GetRuntimeClass()); }

void ZRBO::SetName(const ZRString& name) {
  if (name == m_name) return;
  m_name = name;
  SetModified(1);
}

void ZRBO::SetAnlageTimestamp(const ZRTimestamp& ts) {
  // Compares the database values, so a difference that would not reach the column neither replaces
  // the timestamp nor marks the object modified.
  if (ts.GetDbValue() == m_anlageTimestamp.GetDbValue()) return;
  m_anlageTimestamp = ts;
  SetModified(1);
}

void ZRBO::SetAnlageDatum(const ZRDate& date) {
  // Only the day changes, the time of day is kept: 3 May 14:30 set to 7 May becomes 7 May 14:30.
  ZRTimestamp ts(date, static_cast<const ZRTime&>(m_anlageTimestamp));
  SetAnlageTimestamp(ts);
}

// --- references ------------------------------------------------------------------

void ZRBO::LoadReferences() {
  if (m_refsLoaded) return;
  // Set before the read and also when nothing can be read: an object that is not stored yet starts
  // with an empty list and is not asked for again, so references added before the first save are
  // not overwritten later.
  m_refsLoaded = true;
  ZRDatabase* db = GetDatabase();
  if (db && IsStored()) m_refs = db->GetLinks(GetObjId(), "BOREF");
}

int ZRBO::CanReference(ZRBO* bo, unsigned* messageId) {
  if (messageId) *messageId = 0;
  // Refuses null and the object itself. AddReference goes through this virtual check, so a derived
  // class can narrow what may be linked.
  return bo && bo != this ? 1 : 0;
}

int ZRBO::AddReference(ZRBO* bo) {
  if (!CanReference(bo)) return 0;
  LoadReferences();
  // Links are kept by id, so a target without one gets its id now, before its first save. The
  // target's own database is preferred over this object's; with neither, the call fails and the
  // list stays unchanged.
  if (korvel::pid::IsNull(bo->GetObjId())) {
    ZRDatabase* db = bo->GetDatabase() ? bo->GetDatabase() : GetDatabase();
    if (!db) return 0;
    db->GetNewObjectId(bo);
  }
  // A reference that already exists counts as success but leaves the object unmodified.
  for (auto& id : m_refs)
    if (korvel::pid::Equal(id, bo->GetObjId())) return 1;
  m_refs.push_back(bo->GetObjId());
  m_refsModified = true;
  SetModified(1);
  return 1;
}

int ZRBO::RemoveReference(ZRBO* bo) {
  if (!bo) return 0;
  LoadReferences();
  auto it = std::find_if(m_refs.begin(), m_refs.end(),
                         [&](const ZRPObjId& id) { return korvel::pid::Equal(id, bo->GetObjId()); });
  if (it == m_refs.end()) return 0;
  m_refs.erase(it);
  m_refsModified = true;
  SetModified(1);
  return 1;
}

// The answer can be shorter than GetNumReferences, which counts ids: an id that fails to load, or
// loads as something other than a business object, is left out here but stays in the list.
std::vector<ZRBO*> ZRBO::GetReferences(const ZRRuntimeClass* rc) {
  LoadReferences();
  std::vector<ZRBO*> out;
  ZRDatabase* db = GetDatabase();
  if (!db) return out;
  ZRProjekt* prj = db->GetProject();
  for (auto& id : m_refs) {
    ZRPersistent* p = nullptr;
    try {
      p = db->LoadObject(id, rc);
    } catch (const ZRException&) {
      p = nullptr;  // an unloadable reference is left out
    }
    if (auto* bo = dynamic_cast<ZRBO*>(p)) {
      // The project takes its own hold on every object handed out, so the caller gets pointers it
      // need not release.
      prj->AddBO(bo);
      out.push_back(bo);
    }
  }
  return out;
}

int ZRBO::GetNumReferences() {
  LoadReferences();
  return static_cast<int>(m_refs.size());
}

int ZRBO::IsReferenced(ZRBO* bo) {
  if (!bo) return 0;
  LoadReferences();
  for (auto& id : m_refs)
    if (korvel::pid::Equal(id, bo->GetObjId())) return 1;
  return 0;
}

// With `stop` the search ends at the first referring object, so the answer is at most 1 and `text`
// gets at most one line. An `object` that is no business object answers 0.
int ZRBO::HasExternalReferences(ZRPersistent* object, ZRString* text, int stop) {
  ZRProjekt* prj = GetProject();
  auto* bo = dynamic_cast<ZRBO*>(object);
  if (!prj || !bo) return 0;
  std::vector<ZRBO*> refs;
  prj->GetBORefList(bo, refs);
  int n = 0;
  for (ZRBO* r : refs) {
    ++n;
    if (text) *text += r->GetName() + "\n";
    if (stop) break;
  }
  return n;
}

int ZRBO::GetItemRefCount(ZRPersistent*) { return 0; }

ZRBO* ZRBO::CopyBo(ZRPrjContext&) {
  auto* copy = dynamic_cast<ZRBO*>(Dup());
  // Gives the caller its one hold on the new object, to be released with Delete.
  if (copy) copy->IncrRefCounter();
  return copy;
}

std::vector<ZRBO*> CopyObject(const std::vector<ZRBO*>& objects, ZRCopyPool& pool, ZRPrjContext& context) {
  std::vector<ZRBO*> copies;
  copies.reserve(objects.size());
  for (ZRBO* bo : objects) {
    // A null entry, or an object that yields no copy, still takes its place in the result, so
    // copies[i] belongs to objects[i].
    ZRBO* copy = bo ? bo->CopyBo(context) : nullptr;
    if (copy) pool.AddCopy(bo, copy);
    copies.push_back(copy);
  }
  // Needs a second pass, because an object may refer to one later in the list: if A refers to B,
  // B's copy does not exist yet when A is copied. Only now can the pool answer for all of them.
  for (ZRBO* copy : copies)
    if (copy) copy->TakeCopiedReferences(pool);
  return copies;
}

bool ZRBO::WriteLinks(ZRDatabase& db) {
  // AddReference and RemoveReference load the stored list before they set this mark, so the list
  // written below holds the earlier links along with the changes.
  if (!m_refsModified) return false;
  db.SetLinks(GetObjId(), "BOREF", m_refs);
  // The mark stays until the save is in the file: a save that fails after
  // this step is rolled back, and its retry writes the links again.
  return true;
}

void ZRBO::LinksSaved() { m_refsModified = false; }

// --- known errors --------------------------------------------------------------------

void ZRBO::RegisterKnownErrorOrHintID(unsigned id) {
  if (!HasRegisteredKnownErrorOrHintID(id)) m_knownErrors.push_back(id);
}

int ZRBO::HasRegisteredKnownErrorOrHintID(unsigned id) const {
  return std::find(m_knownErrors.begin(), m_knownErrors.end(), id) != m_knownErrors.end() ? 1 : 0;
}

// An id must be registered first, otherwise the answer is null. Messages are held by unique_ptr,
// so a pointer handed out stays valid when later messages make the vector grow.
ZRKnownErrorOrHintMessage* ZRBO::GetOrCreateKnownErrorOrHintMessage(unsigned id) {
  if (!HasRegisteredKnownErrorOrHintID(id)) return nullptr;
  for (auto& m : m_knownErrorMessages)
    if (m->GetId() == id) return m.get();
  m_knownErrorMessages.push_back(std::make_unique<ZRKnownErrorOrHintMessage>(id));
  return m_knownErrorMessages.back().get();
}

bool ZRBO::GetKnownErrorOrHintIDsOfItem(std::vector<unsigned>& ids, const void* item) const {
  ids.clear();
  for (const auto& m : m_knownErrorMessages)
    for (const void* named : m->GetInfo().GetItems())
      if (named == item) {
        ids.push_back(m->GetId());
        // One hit is enough for a message, so an item added twice to it does not put the id into
        // the list twice.
        break;
      }
  return !ids.empty();
}

// --- ZRProjekt ---------------------------------------------------------------------

namespace {
ZRString BOProjectInfo(const ZRBO* bo, ZRProjekt::InfoField field) {
  ZRProjekt* project = bo->GetProject();
  return project ? project->GetInfo(field) : ZRString();
}
}  // namespace

ZRString ZRBO::GetProjektName() const { return BOProjectInfo(this, ZRProjekt::eName); }
ZRString ZRBO::GetProjektNummer() const { return BOProjectInfo(this, ZRProjekt::eNummer); }
ZRString ZRBO::GetAkquisitionNr() const { return BOProjectInfo(this, ZRProjekt::eAkquisitionNr); }
ZRString ZRBO::GetAngebotNr() const { return BOProjectInfo(this, ZRProjekt::eAngebotNr); }
ZRString ZRBO::GetAuftragNr() const { return BOProjectInfo(this, ZRProjekt::eAuftragNr); }
ZRString ZRBO::GetProjektBemerkung() const { return BOProjectInfo(this, ZRProjekt::eBemerkung); }
ZRString ZRBO::GetProjektHauptniederlassung() const { return BOProjectInfo(this, ZRProjekt::eHauptniederlassung); }
ZRString ZRBO::GetProjektNiederlassung() const { return BOProjectInfo(this, ZRProjekt::eNiederlassung); }

ZRProjekt::~ZRProjekt() {
  std::vector<ZRBO*> held;
  // The list is emptied before the objects are released, so anything that Delete sets off finds no
  // held objects instead of a vector that is being walked.
  held.swap(m_held);
  for (ZRBO* bo : held) bo->Delete();
}

int ZRProjekt::GetTypeFlag() const { return m_db ? m_db->GetTypeFlag() : 0; }

unsigned long ZRProjekt::GetProjektId() const { return m_db ? m_db->GetProjectNo() : 0; }

namespace {

// The project numbers of a setting text "n,m,...": numbers 1 to 65535, each
// once; anything else in the text is passed over.
std::vector<unsigned> ProjectNumbersOfText(const ZRString& text) {
  std::vector<unsigned> numbers;
  const std::string s(text.c_str());
  std::size_t pos = 0;
  // The bound includes the end of the text, so a last part without a comma is handled too; pos
  // then becomes size + 1 and the loop ends. "12,x,70000,12,7" gives 12 and 7: x is no number,
  // 70000 is above 65535 and the second 12 is a repeat.
  while (pos <= s.size()) {
    std::size_t end = s.find(',', pos);
    if (end == std::string::npos) end = s.size();
    const std::string part = s.substr(pos, end - pos);
    char* stop = nullptr;
    const long n = part.empty() ? 0 : std::strtol(part.c_str(), &stop, 10);
    // The part must be a number to its last character, so "12a" is dropped and not read as 12.
    if (n > 0 && n <= 0xFFFF && stop && *stop == '\0' &&
        std::find(numbers.begin(), numbers.end(), static_cast<unsigned>(n)) == numbers.end())
      numbers.push_back(static_cast<unsigned>(n));
    pos = end + 1;
  }
  return numbers;
}

ZRProjekt* OpenProject(unsigned number) {
  ZRDatabase* db = theDatabaseManager.FindProjectDatabase(number);
  return db ? db->GetProject() : nullptr;
}

// The setting key of a class, for example "PUNR.ZRAngebot". Reading and writing the named object
// both build it here, so they cannot drift apart.
std::string PunrKey(const ZRRuntimeClass* cls) {
  return std::string("PUNR.") + (cls && cls->m_className ? cls->m_className : "");
}

}  // namespace

// Appends to `out` without clearing it, in the order of the setting. The project's own number is
// skipped, so a project never becomes its own parent.
void ZRProjekt::GetParentProjects(std::vector<ZRProjekt*>& out) const {
  const unsigned own = static_cast<unsigned>(GetProjektId());
  for (unsigned number : ProjectNumbersOfText(Setting("PARENTPROJECTS")))
    if (number != own)
      if (ZRProjekt* p = OpenProject(number)) out.push_back(p);
}

void ZRProjekt::GetChildProjects(std::vector<ZRProjekt*>& out) const {
  const unsigned own = static_cast<unsigned>(GetProjektId());
  // Parent lists never contain 0, so a project without a number cannot have children.
  if (own == 0) return;
  for (unsigned number : theDatabaseManager.GetOpenProjectNumbers()) {
    ZRProjekt* p = number != own ? OpenProject(number) : nullptr;
    if (!p) continue;
    // The relation is stored only on the child's side, so each open project's setting has to be
    // read to find the children.
    const std::vector<unsigned> parents = ProjectNumbersOfText(p->Setting("PARENTPROJECTS"));
    if (std::find(parents.begin(), parents.end(), own) != parents.end()) out.push_back(p);
  }
}

void ZRProjekt::SetParentProjects(const std::vector<unsigned>& numbers) {
  std::string text;
  for (unsigned n : numbers) {
    if (!text.empty()) text += ',';
    text += std::to_string(n);
  }
  SetSetting("PARENTPROJECTS", ZRString(text));
}

ZRBOCategory* ZRProjekt::GetBOCategory(const ZRRuntimeClass* rc, bool create) {
  if (!rc) return nullptr;
  // This test loads the project's objects of the class and makes the project hold them, so asking
  // without `create` can cost database reads.
  if (!create && GetBOArr(rc).empty()) return nullptr;
  return ZRBOCategory::Find(rc);
}

ZRBO* ZRProjekt::GetActiveBO(ZRBOCategory* category, bool /*create*/) {
  if (!category) return nullptr;
  ZRBO* current = category->GetCurrentBO();
  // A category is shared by all projects, so its current object may belong to another one. In that
  // case the project's first object of the class is taken.
  if (current && current->GetProject() == this) return current;
  const std::vector<ZRBO*> all = GetBOArr(category->GetRuntimeClass());
  return all.empty() ? nullptr : all.front();
}

// Once the project names an id for the class, only that object counts: if it cannot be loaded the
// answer is null, with no return to `bo`. The fallback to `bo` applies only when the setting
// yields no id.
ZRBO* ZRProjekt::GetBoForPUNR(ZRBO* bo) {
  if (!bo || !m_db) return nullptr;
  ZRPObjId id;
  if (korvel::pid::FromHex(Setting(PunrKey(bo->GetRuntimeClass()).c_str()).c_str(), id)) {
    ZRPersistent* p = nullptr;
    try {
      p = m_db->LoadObject(id, bo->GetRuntimeClass());
    } catch (const ZRException&) {
      p = nullptr;
    }
    return Hold(p);
  }
  return bo->GetDatabase() == m_db ? bo : nullptr;
}

void ZRProjekt::SetBoForPUNR(const ZRRuntimeClass* cls, ZRBO* bo) {
  SetSetting(PunrKey(cls).c_str(), ZRString(bo ? korvel::pid::Hex(bo->GetObjId()) : std::string()));
}

// Compares ids only and loads nothing, so it can be asked without making the project hold the
// object.
bool ZRProjekt::IsNamedForPUNR(const ZRBO* bo) const {
  ZRPObjId id;
  return bo && korvel::pid::FromHex(Setting(PunrKey(bo->GetRuntimeClass()).c_str()).c_str(), id) &&
         korvel::pid::Equal(id, bo->GetObjId());
}

ZRString ZRProjekt::Setting(const char* key) const {
  ZRString value;
  if (m_db) m_db->ReadSetting(key, value);
  return value;
}

void ZRProjekt::SetSetting(const char* key, const ZRString& text) {
  if (m_db) m_db->WriteSetting(key, text);
}

ZRBO* ZRProjekt::Hold(ZRPersistent* p) {
  auto* bo = dynamic_cast<ZRBO*>(p);
  if (bo) AddBO(bo);
  return bo;
}

void ZRProjekt::AddBO(ZRBO* bo) {
  // An object is held once however often it is added, which keeps the single Delete on removal in
  // balance with the single count taken here.
  if (!bo || std::find(m_held.begin(), m_held.end(), bo) != m_held.end()) return;
  bo->IncrRefCounter();
  m_held.push_back(bo);
}

void ZRProjekt::RemoveBO(ZRBO* bo) {
  auto it = std::find(m_held.begin(), m_held.end(), bo);
  if (it == m_held.end()) return;
  // The entry goes first, because Delete may end the object's life and the list must not keep a
  // pointer to it.
  m_held.erase(it);
  bo->Delete();
}

std::vector<ZRBO*> ZRProjekt::GetBOArr(const ZRRuntimeClass* rc) {
  std::vector<ZRBO*> out;
  if (!m_db) return out;
  for (auto& [id, number] : m_db->ListBusinessObjects()) {
    const ZRRuntimeClass* cls = theClassManager.GetRuntimeClassByNumber(number);
    // The class number from the listing is enough to decide, so objects of unknown or unwanted
    // classes are passed over without being loaded.
    if (!cls || (rc && !cls->IsDerivedFrom(rc))) continue;
    if (ZRBO* bo = Hold(m_db->LoadObject(id, rc))) out.push_back(bo);
  }
  return out;
}

void ZRProjekt::GetBORefList(ZRBO* bo, std::vector<ZRBO*>& out) {
  // An object without an id cannot be the target of a stored link. Results are appended to `out`,
  // and references that are only in memory do not show up until they are saved.
  if (!m_db || !bo || korvel::pid::IsNull(bo->GetObjId())) return;
  for (auto& id : m_db->GetLinkSources(bo->GetObjId())) {
    ZRPersistent* p = nullptr;
    try {
      p = m_db->LoadObject(id);
    } catch (const ZRException&) {
      p = nullptr;
    }
    if (ZRBO* r = Hold(p)) out.push_back(r);
  }
}

// --- ZRBOCategory ------------------------------------------------------------------------

namespace {
std::vector<ZRBOCategory*>& Categories() {
  // Created on first use, so a category that is a global object in another source file can
  // register during static initialisation, whatever the order.
  static std::vector<ZRBOCategory*> v;
  return v;
}
}  // namespace

ZRBOCategory::ZRBOCategory(const ZRRuntimeClass* rc, unsigned nameId, unsigned shortNameId, unsigned iconId,
                           unsigned sortKey, unsigned flags, const unsigned* commandIds, const unsigned* optionIds)
    : m_rc(rc), m_nameId(nameId), m_shortNameId(shortNameId), m_iconId(iconId), m_sortKey(sortKey), m_flags(flags) {
  // Both lists end at the first 0, and a null pointer counts as an empty list.
  for (const unsigned* p = commandIds; p && *p; ++p) m_commands.push_back(*p);
  for (const unsigned* p = optionIds; p && *p; ++p) m_options.push_back(*p);
  Categories().push_back(this);
}

ZRBOCategory::~ZRBOCategory() {
  auto& v = Categories();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

ZRString ZRBOCategory::GetShortName() const {
  std::string text;
  if (m_shortNameId && korvel::host::FindResourceString(m_shortNameId, text)) return ZRString(text);
  return ZRString(m_rc ? m_rc->m_className : "");
}

ZRString ZRBOCategory::GetName() const {
  std::string text;
  if (m_nameId && korvel::host::FindResourceString(m_nameId, text)) return ZRString(text);
  return ZRString(m_rc ? m_rc->m_className : "");
}

ZRString ZRBOCategory::GetContextName() const { return ZRString(m_rc ? m_rc->m_className : ""); }

// Without a project there is nothing to compare with and the name comes back unchanged. With "LV"
// and "LV (2)" taken, "LV" gives "LV (3)"; asking for "LV (2)" gives "LV (2) (2)", since an
// existing suffix is not parsed.
ZRString ZRBOCategory::CreateUniqueBOName(const ZRString& name, ZRProjekt* project) const {
  if (!project) return name;
  std::vector<ZRString> names;
  for (ZRBO* bo : project->GetBOArr(m_rc)) names.push_back(bo->GetName());
  auto taken = [&](const ZRString& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  if (!taken(name)) return name;
  for (int i = 2;; ++i) {
    ZRString candidate = name + " (" + ZRString(std::to_string(i)) + ")";
    if (!taken(candidate)) return candidate;
  }
}

ZRBOCategory* ZRBOCategory::Find(const ZRRuntimeClass* rc) {
  // Goes from the class towards its bases, so the nearest class with a category wins: a class
  // without its own gets that of its parent. Among categories of the same class the one registered
  // first is answered.
  for (const ZRRuntimeClass* c = rc; c; c = c->GetBaseClass()) {
    for (ZRBOCategory* cat : Categories())
      if (IsSameRuntimeClass(cat->m_rc, c)) return cat;
    if (!c->m_baseClassName) break;
  }
  return nullptr;
}

// Looks only at objects already held and loads none, so a currency that is stored but not yet
// loaded is not found. With several active ones, the first added wins.
ZRWaehrung* ZRProjekt::GetActiveWaehrung() const {
  for (ZRBO* bo : m_held)
    if (auto* currency = dynamic_cast<ZRWaehrung*>(bo); currency && currency->IsActive()) return currency;
  return nullptr;
}

ZRStammdatenBO* ZRStammdatenBO::GetStammdatenBO(const ZRRuntimeClass* recordClass, ZRDatabase* db) {
  ZRProjekt* project = db ? db->GetProject() : nullptr;
  if (!project || !recordClass) return nullptr;
  for (ZRBO* bo : project->GetHeldBOs()) {
    auto* stamm = dynamic_cast<ZRStammdatenBO*>(bo);
    // The record class must match exactly; a master-data object for a base class of `recordClass`
    // is not accepted. As only held objects are searched, it must have been loaded or added
    // before.
    if (stamm && stamm->GetStammdatenClass() == recordClass) return stamm;
  }
  return nullptr;
}

void ZRStammdatenBO::GetStammdaten(std::vector<ZRStammdatum*>& out, int) const {
  out.clear();
  out = m_records;
}

// Each record is kept once and counted once; null and repeats are ignored. Only a `modify` of
// exactly 1 marks the object modified, so other values let records be added without causing a
// save.
void ZRStammdatenBO::AddStammdatum(ZRStammdatum* record, int modify) {
  if (!record || std::find(m_records.begin(), m_records.end(), record) != m_records.end()) return;
  record->IncrRefCounter();
  m_records.push_back(record);
  if (modify == 1) SetModified(1);
}
