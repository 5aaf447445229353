#pragma once
// Business objects (ZRBO) and their surroundings: the project, business-object
// categories, the copy parameters and the known-error register.

#include <memory>
#include <utility>
#include <vector>

#include "platform/ZRDataExchange.h"
#include "platform/ZRPersistent.h"
#include "support/ZRPtrArray.h"
#include "support/ZRTime.h"

class ZRProjekt;
class ZRBOCategory;
class ZRDatabase;
class ZRPrjContext;
class ZRCopyPool;
class ZRBOModelPort;

// The items that one known error or hint concerns.
class ZRKnownErrorOrHintInfo {
 public:
  void Add(void* item) { m_items.push_back(item); }
  const std::vector<void*>& GetItems() const { return m_items; }

 private:
  std::vector<void*> m_items;
};

class ZRKnownErrorOrHintMessage {
 public:
  explicit ZRKnownErrorOrHintMessage(unsigned id) : m_id(id) {}
  unsigned GetId() const { return m_id; }
  // The items found for the error or hint.
  void Add(void* item) { m_info.Add(item); }
  const ZRKnownErrorOrHintInfo& GetInfo() const { return m_info; }

 private:
  unsigned m_id;
  ZRKnownErrorOrHintInfo m_info;
};

class ZRBO : public ZRPrjItem {
 public:
  ZRBO();
  // A copy is a new business object: references and known errors start empty.
  ZRBO(const ZRBO& other);
  ZRBO& operator=(const ZRBO& other);
  ~ZRBO() override;
  ZR_DECLARE_DYNCREATE(ZRBO)

  bool IsBusinessObject() const override { return true; }

  // --- lifecycle ---------------------------------------------------------
  virtual void InitBO() {}
  virtual void InitNewBO();
  void ReInitialize() override {}
  void AfterLoad() override {}
  void BeforeSave() override {}
  void AfterSave() override {}
  // Stores the creation timestamp (column BO_CREATED of the main table).
  void DoDataExchange(ZRDataExchange& dx) override;
  virtual void InitDokumentenAnbindung() {}
  // Whether the object may be deleted now; a refusal puts its reason into
  // `message` and answers 0.
  virtual int IsDeleteAllowed(ZRString& /*message*/) { return 1; }
  // Whether an item of the object was carried into the project of the id
  // (a where-to lineage record into it); none here.
  virtual bool HasWohinTo(unsigned long /*projectId*/) { return false; }
  // A new model port of the id over the object (the caller owns it); null
  // for an id the object offers no port for.
  virtual ZRBOModelPort* InstanciateModelPort(unsigned /*id*/) { return nullptr; }

  // --- context -------------------------------------------------------------
  ZRProjekt* GetProject() const;  // null when the object has no project
  // The category registered for the object's class (or a base class), null when none.
  virtual ZRBOCategory* GetCategory() const;
  virtual ZRString GetName() const { return m_name; }
  virtual void SetName(const ZRString& name);
  virtual ZRString GetBearbeiter() const { return ZRString(); }
  virtual void SetBearbeiter(const ZRString&) {}
  // The project's master data as reports print it (empty without project).
  ZRString GetProjektName() const;
  ZRString GetProjektNummer() const;
  ZRString GetAkquisitionNr() const;
  ZRString GetAngebotNr() const;
  ZRString GetAuftragNr() const;
  ZRString GetProjektBemerkung() const;
  ZRString GetProjektHauptniederlassung() const;
  ZRString GetProjektNiederlassung() const;
  virtual ZRTimestamp GetAnlageTimestamp() const { return m_anlageTimestamp; }
  virtual void SetAnlageTimestamp(const ZRTimestamp& ts);
  virtual ZRDate GetAnlageDatum() const { return ZRDate(m_anlageTimestamp); }
  virtual void SetAnlageDatum(const ZRDate& date);

  // --- references to other business objects (kept in the link table) ---------
  virtual int CanReference(ZRBO* bo, unsigned* messageId = nullptr);
  virtual int AddReference(ZRBO* bo);  // 0 on failure
  virtual int RemoveReference(ZRBO* bo);
  // The referenced business objects, of the class (and derived) or all.
  virtual std::vector<ZRBO*> GetReferences(const ZRRuntimeClass* rc = nullptr);
  virtual int GetNumReferences();
  virtual int IsReferenced(ZRBO* bo);
  // Answers a value the object computes for a request record (id names the
  // value and the record's layout); 0 when the object knows no such value.
  virtual int GetValue(long /*id*/, void* /*request*/) { return 0; }
  virtual int IsFixed() const { return m_fixed; }
  virtual void SetFixed(int fixed) { m_fixed = fixed; }
  // Business objects of the project that refer to `object`; one line each is
  // appended to `text`; answers their number.
  virtual int HasExternalReferences(ZRPersistent* object, ZRString* text = nullptr, int stop = 0);
  virtual int GetItemRefCount(ZRPersistent* object);
  // A new copy of the object for the context's owner: no id, no references,
  // held once by the caller (who lets go with Delete).
  virtual ZRBO* CopyBo(ZRPrjContext& context);
  // After a copy of several objects at once (CopyObject): a copy points its
  // references to objects copied with it at their copies.
  virtual void TakeCopiedReferences(const ZRCopyPool& /*pool*/) {}

  // --- known errors and hints -------------------------------------------------
  void RegisterKnownErrorOrHintID(unsigned id);
  int HasRegisteredKnownErrorOrHintID(unsigned id) const;
  std::vector<unsigned> GetRegisteredKnownErrorOrHintIDs() const { return m_knownErrors; }
  // Null when the id is not registered.
  ZRKnownErrorOrHintMessage* GetOrCreateKnownErrorOrHintMessage(unsigned id);
  // The ids of the errors and hints whose messages name the item, in the order
  // their messages were made; false when none does.
  bool GetKnownErrorOrHintIDsOfItem(std::vector<unsigned>& ids, const void* item) const;
  // Runs the object's checks of the id (0: every registered id) in the
  // variant and fills the messages; true when something was found. A
  // business object without checks finds nothing.
  virtual bool CheckForExistingKnownErrorsOrHints(unsigned /*id*/, int /*variant*/) { return false; }

  // Writes the references into the link table (called by the save, inside
  // its transaction) when they changed; true when it wrote them. The change
  // mark is cleared by LinksSaved once the save's transaction is committed.
  bool WriteLinks(ZRDatabase& db);
  void LinksSaved();

 private:
  void LoadReferences();

  ZRString m_name;
  ZRTimestamp m_anlageTimestamp;
  int m_fixed = 0;
  bool m_refsLoaded = false;
  bool m_refsModified = false;
  std::vector<ZRPObjId> m_refs;
  std::vector<unsigned> m_knownErrors;
  std::vector<std::unique_ptr<ZRKnownErrorOrHintMessage>> m_knownErrorMessages;
};

// Items of a business object that are no business object themselves.
class ZRBOItem : public ZRPrjItem {
 public:
  ZRBOItem() = default;
  ZRBOItem(const ZRBOItem&) = default;
  ZRBOItem& operator=(const ZRBOItem&) = default;
  ZR_DECLARE_DYNCREATE(ZRBOItem)
};

// The project: the business objects of one project database.
class ZRProjekt {
 public:
  explicit ZRProjekt(ZRDatabase* db) : m_db(db) {}
  ~ZRProjekt();
  ZRProjekt(const ZRProjekt&) = delete;
  ZRProjekt& operator=(const ZRProjekt&) = delete;

  ZRDatabase* GetDatabase() const { return m_db; }
  int GetTypeFlag() const;
  // The project's name as the host gives it (empty until set).
  const ZRString& GetName() const { return m_name; }
  void SetName(const ZRString& name) { m_name = name; }
  // The project's number (ZRDatabase::GetProjectNo), 0 without one; the ids
  // made in the project carry it.
  unsigned long GetProjektId() const;
  // The project's acquisition, offer and order numbers and its designation
  // (project settings; empty when not set).
  ZRString GetAkquisitionNr() const { return Setting("AKQNR"); }
  ZRString GetAngebotNr() const { return Setting("ANGNR"); }
  ZRString GetAuftragNr() const { return Setting("AUFNR"); }
  ZRString GetBezeichnung() const { return Setting("BEZ"); }
  void SetAkquisitionNr(const ZRString& text) { SetSetting("AKQNR", text); }
  void SetAngebotNr(const ZRString& text) { SetSetting("ANGNR", text); }
  void SetAuftragNr(const ZRString& text) { SetSetting("AUFNR", text); }
  void SetBezeichnung(const ZRString& text) { SetSetting("BEZ", text); }
  // Related projects: a project names its parent projects by number (a
  // project setting); its child projects are the open projects that name it
  // as a parent. Projects that are not open are left out.
  void GetParentProjects(std::vector<ZRProjekt*>& out) const;
  void GetChildProjects(std::vector<ZRProjekt*>& out) const;
  void SetParentProjects(const std::vector<unsigned>& numbers);
  // Whether the project works with sub-numbers (a project setting).
  bool IsProjektUnterNummern() const { return Setting("UNTERNUMMERN") == "1"; }
  void SetProjektUnterNummern(bool on) { SetSetting("UNTERNUMMERN", ZRString(on ? "1" : "0")); }
  // The business object of this project that stands for `bo` (of the same
  // class) under the project's sub-number: the one the project names for the
  // class, else `bo` itself when it belongs to this project, else null. It is
  // found by its stored id only.
  ZRBO* GetBoForPUNR(ZRBO* bo);
  // The category of the class in this project: the class's category while
  // the project holds a business object of the class, or always with
  // `create`; else null.
  ZRBOCategory* GetBOCategory(const ZRRuntimeClass* rc, bool create);
  // The project's current business object of the category: the one the
  // application chose when it belongs to this project, else the project's
  // first of the category's class; null when none (`create` makes none here).
  ZRBO* GetActiveBO(ZRBOCategory* category, bool create);
  // Names the object for its class (null forgets the name for `cls`).
  void SetBoForPUNR(const ZRRuntimeClass* cls, ZRBO* bo);
  // Whether the project names `bo` for its class.
  bool IsNamedForPUNR(const ZRBO* bo) const;
  // The project's business objects of the class (and derived), loaded on demand;
  // the project keeps them.
  std::vector<ZRBO*> GetBOArr(const ZRRuntimeClass* rc);
  // Business objects of the project that refer to `bo`.
  void GetBORefList(ZRBO* bo, std::vector<ZRBO*>& out);
  // Keeps a business object with the project (a new one, before or after its first save).
  void AddBO(ZRBO* bo);
  // Lets go of a business object the project keeps (nothing when it keeps
  // none such); the project's hold is released.
  void RemoveBO(ZRBO* bo);
  // The business objects the project keeps, in the order they were added.
  const std::vector<ZRBO*>& GetHeldBOs() const { return m_held; }
  // The active currency among the business objects the project keeps, null when none.
  class ZRWaehrung* GetActiveWaehrung() const;

  // The project's master data (name, number, acquisition, offer and order
  // number, remark, main branch, branch). The name is the one GetName
  // answers; the acquisition, offer and order numbers are stored as project
  // settings when the project has a database; the others are kept for the
  // session only (the application's own project data holds them elsewhere).
  enum InfoField { eName, eNummer, eAkquisitionNr, eAngebotNr, eAuftragNr, eBemerkung, eHauptniederlassung,
                   eNiederlassung, eInfoFieldCount };
  ZRString GetInfo(InfoField field) const {
    if (field == eName) return m_name;
    if (const char* key = SettingKey(field); key && m_db) return Setting(key);
    return field < eInfoFieldCount ? m_info[field] : ZRString();
  }
  void SetInfo(InfoField field, const ZRString& text) {
    if (field == eName) m_name = text;
    else if (const char* key = SettingKey(field); key && m_db) SetSetting(key, text);
    else if (field < eInfoFieldCount) m_info[field] = text;
  }
  static const char* SettingKey(InfoField field) {
    switch (field) {
      case eAkquisitionNr: return "AKQNR";
      case eAngebotNr: return "ANGNR";
      case eAuftragNr: return "AUFNR";
      default: return nullptr;
    }
  }

 private:
  ZRString m_info[eInfoFieldCount];
  ZRBO* Hold(ZRPersistent* p);
  ZRString Setting(const char* key) const;
  void SetSetting(const char* key, const ZRString& text);
  ZRDatabase* m_db;
  ZRString m_name;
  std::vector<ZRBO*> m_held;
};

class ZRBOCategory {
 public:
  // The runtime class, five numbers (name and short-name resource ids, icon id,
  // sort key, flags) and two zero-terminated id lists (menu commands, option ids).
  ZRBOCategory(const ZRRuntimeClass* rc, unsigned nameId, unsigned shortNameId, unsigned iconId, unsigned sortKey,
               unsigned flags, const unsigned* commandIds = nullptr, const unsigned* optionIds = nullptr);
  ~ZRBOCategory();
  ZRBOCategory(const ZRBOCategory&) = delete;
  ZRBOCategory& operator=(const ZRBOCategory&) = delete;

  const ZRRuntimeClass* GetRuntimeClass() const { return m_rc; }
  unsigned GetNameId() const { return m_nameId; }
  unsigned GetShortNameId() const { return m_shortNameId; }
  unsigned GetIconId() const { return m_iconId; }
  unsigned GetSortKey() const { return m_sortKey; }
  unsigned GetFlags() const { return m_flags; }
  // The resource text of the short name, else the class name.
  ZRString GetShortName() const;
  // The resource text of the name, else the class name.
  ZRString GetName() const;
  // The text by which options of this category are kept.
  ZRString GetContextName() const;
  // `name` when no business object of the project has it, else "name (2)", "name (3)", ...
  ZRString CreateUniqueBOName(const ZRString& name, ZRProjekt* project = nullptr) const;
  const std::vector<unsigned>& GetCommandIds() const { return m_commands; }
  const std::vector<unsigned>& GetOptionIds() const { return m_options; }

  // The category of the class or of its nearest base class that has one.
  static ZRBOCategory* Find(const ZRRuntimeClass* rc);
  // The business object the application has chosen as the category's
  // current one (null when none); the host and tests set it.
  ZRBO* GetCurrentBO() const { return m_currentBO; }
  void SetCurrentBO(ZRBO* bo) { m_currentBO = bo; }

 private:
  const ZRRuntimeClass* m_rc;
  unsigned m_nameId, m_shortNameId, m_iconId, m_sortKey, m_flags;
  std::vector<unsigned> m_commands;
  std::vector<unsigned> m_options;
  ZRBO* m_currentBO = nullptr;
};

// The parameters of a copy from one business object into another.
// The objects of one copy or drop, handed to the business objects that take
// part in it.
class ZRCopyPool {
 public:
  virtual ~ZRCopyPool() = default;
  // The copy made of an object in this copy, null when none.
  ZRBO* FindCopy(const ZRBO* original) const {
    for (const auto& [from, to] : m_copies)
      if (from == original) return to;
    return nullptr;
  }
  void AddCopy(const ZRBO* original, ZRBO* copy) { m_copies.emplace_back(original, copy); }

 private:
  std::vector<std::pair<const ZRBO*, ZRBO*>> m_copies;
};

class ZRCopyBO {
 public:
  ZRCopyBO(ZRBO* source = nullptr, ZRBO* target = nullptr) : m_source(source), m_target(target) {}
  virtual ~ZRCopyBO() = default;
  ZRBO* GetSource() const { return m_source; }
  ZRBO* GetTarget() const { return m_target; }
  void SetSource(ZRBO* bo) { m_source = bo; }
  void SetTarget(ZRBO* bo) { m_target = bo; }

 private:
  ZRBO* m_source;
  ZRBO* m_target;
};

// The project context of a copy: the business object the copy is made for.
class ZRPrjContext {
 public:
  void Init(ZRBO* owner) { m_owner = owner; }
  ZRBO* GetOwner() const { return m_owner; }
  // The target of a copy into a project: the objects of the database index
  // go to `project` (which the context then answers).
  void GenBoContext(int dbIdx, ZRProjekt* project) {
    m_dbIdxs.push_back(dbIdx);
    m_project = project;
  }
  const std::vector<int>& GetDbIdxs() const { return m_dbIdxs; }
  ZRProjekt* GetProject() const { return m_project ? m_project : m_owner ? m_owner->GetProject() : nullptr; }

 private:
  ZRBO* m_owner = nullptr;
  ZRProjekt* m_project = nullptr;
  std::vector<int> m_dbIdxs;
};

// Copies the objects for the context, all at once, in their order: each by
// its CopyBo (every copy held once by the caller, who lets go with Delete),
// recorded in the pool; then each copy takes the copies of the objects it
// refers to (TakeCopiedReferences).
std::vector<ZRBO*> CopyObject(const std::vector<ZRBO*>& objects, ZRCopyPool& pool, ZRPrjContext& context);

// What the assignment dialog reports when the user removes a link: 0 nothing
// to object, 1 the removal is refused, 2 the link is in use.
enum RemoveRefState : int { REMOVEREF_NONE = 0, REMOVEREF_REFUSED = 1, REMOVEREF_IN_USE = 2 };

class ZRBOZuordnung;
using ZRBOZuordnungArray = ZRPtrArray<ZRBOZuordnung*>;

// One kind of link of a business object as the assignment dialog edits it:
// the candidates (the project's objects of the link's class), the selection,
// whether several may be chosen, the check of a choice and of a removal
// (message ids, 0 accepted) and the kind id (also the caption's text id).
// The owner makes the records and frees them with their two arrays.
class ZRBOZuordnung {
 public:
  using CheckFn = unsigned (*)(ZRBO* owner, ZRBO* chosen, const ZRBOZuordnungArray& list);
  using RemoveCheckFn = unsigned (*)(ZRBO* owner, ZRBO* object, const ZRBOZuordnungArray& list,
                                     RemoveRefState& state);

  ZRBOZuordnung(int kind, int multiple, CheckFn check, RemoveCheckFn removeCheck)
      : m_kind(kind), m_multiple(multiple), m_check(check), m_removeCheck(removeCheck) {}
  ZRBOZuordnung(const ZRBOZuordnung&) = delete;
  ZRBOZuordnung& operator=(const ZRBOZuordnung&) = delete;

  int GetKind() const { return m_kind; }
  int IsMultiple() const { return m_multiple; }
  ZRPtrArray<ZRBO*>* GetCandidates() const { return m_candidates; }
  ZRPtrArray<ZRBO*>* GetSelection() const { return m_selection; }
  void SetArrays(ZRPtrArray<ZRBO*>* candidates, ZRPtrArray<ZRBO*>* selection) {
    m_candidates = candidates;
    m_selection = selection;
  }
  // The first selected object, null when none.
  ZRBO* GetFirstSelected() const {
    return m_selection && m_selection->GetSize() > 0 ? m_selection->GetAt(0) : nullptr;
  }
  // The checks as the dialog calls them; 0 (and state 0) without a check.
  unsigned Check(ZRBO* owner, ZRBO* chosen, const ZRBOZuordnungArray& list) const {
    return m_check ? m_check(owner, chosen, list) : 0;
  }
  unsigned CheckRemove(ZRBO* owner, ZRBO* object, const ZRBOZuordnungArray& list, RemoveRefState& state) const {
    state = REMOVEREF_NONE;
    return m_removeCheck ? m_removeCheck(owner, object, list, state) : 0;
  }

 private:
  int m_kind;
  int m_multiple;
  CheckFn m_check;
  RemoveCheckFn m_removeCheck;
  ZRPtrArray<ZRBO*>* m_candidates = nullptr;
  ZRPtrArray<ZRBO*>* m_selection = nullptr;
};
