#pragma once
// Business objects of the master data and the schedules that an LV
// references, as far as the LV looks into them: cost and hour structures
// (hierarchical business objects whose tree is loaded on first request),
// recipe directories with their recipes, and time schedules with their tree of
// schedule items. Each is a business object of the project with its name in a
// table of its own; the content of their trees belongs to the applications
// that edit them and lives in memory here.

#include <memory>
#include <utility>
#include <vector>

#include "platform/ZRBO.h"
#include "platform/ZRDbAssoc.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRPersistentNode.h"
#include "support/ZRDate.h"
#include "support/ZRNumber.h"
#include "support/ZRSmallHash.h"

// A node of a hierarchical business object's tree: a persistent node with a
// key, a short text and, for the master-data trees, the record it stands for.
// Children hang in the node's tree links; a node deletes the children it
// still holds when it goes.
class ZRHierBO;
class ZRHierBOTree;
class ZRCopyPool;

class ZRHierBOItem : public ZRPersistentNode {
 public:
  ZRHierBOItem() = default;
  explicit ZRHierBOItem(const ZRString& key, ZRPersistent* record = nullptr) : m_key(key), m_record(record) {}
  // A copy starts outside any tree with the same key, short text and record.
  ZRHierBOItem(const ZRHierBOItem& other)
      : ZRPersistentNode(other), m_key(other.m_key), m_kurzText(other.m_kurzText), m_record(other.m_record) {}
  ZRHierBOItem& operator=(const ZRHierBOItem& other);
  ZR_DECLARE_DYNCREATE(ZRHierBOItem)
  void DoDataExchange(ZRDataExchange& dx) override;

  const ZRString& GetKey() const { return m_key; }
  // The master-data record the node stands for (an hour type), null for none.
  ZRPersistent* GetRecord() const { return m_record; }
  ZRHierBOItem* GetParent() const override { return dynamic_cast<ZRHierBOItem*>(ZRPersistentNode::GetParent()); }
  // The child at the index, null outside.
  ZRHierBOItem* GetChildAt(int index) const override;
  using ZRPersistentNode::AddChild;
  // Takes the child over; answers it.
  ZRHierBOItem* AddChild(std::unique_ptr<ZRHierBOItem> child);

  // The business object and tree the node belongs to (null for a loose node).
  virtual ZRHierBO* GetBO() const { return nullptr; }
  virtual ZRHierBOTree* GetTree() const { return nullptr; }
  // The root of the node's tree (the node itself without parent).
  ZRHierBOItem* GetRoot();
  virtual int HasKeyValue() const { return 0; }
  virtual ZRString GetKeyValue() const { return m_key; }
  virtual void SetKeyValue(const ZRString& key) { m_key = key; }
  virtual ZRString GetKurzText() const { return m_kurzText; }
  // Stores the short text; a change marks the node modified.
  virtual void SetKurzText(const ZRString& text);
  virtual ZRString GetTreeText() const { return m_kurzText; }
  virtual void Initialize() {}
  virtual void ExchangeStammdatenReferences(ZRCopyPool* /*pool*/) {}

 private:
  ZRString m_key;
  ZRString m_kurzText;
  ZRPersistent* m_record = nullptr;
};

// A business object with a tree of its own. The tree is loaded on the first
// GetRoot, never before.
class ZRHierBO : public ZRBO {
 public:
  ZRHierBO() = default;
  // A copy is a new object whose tree is loaded anew on request.
  ZRHierBO(const ZRHierBO& other) : ZRBO(other) {}
  ZRHierBO& operator=(const ZRHierBO& other);
  ~ZRHierBO() override;
  ZR_DECLARE_DYNCREATE(ZRHierBO)

  // The root of the tree, loading the tree on first request.
  virtual ZRHierBOItem* GetRoot();
  int IsTreeLoaded() const { return m_root != nullptr ? 1 : 0; }
  // The persistent tree of the object, null for the master-data stand-ins
  // whose trees live in memory only.
  virtual ZRHierBOTree* GetHierTree() { return nullptr; }
  // The node of the key through the tree's key dictionary, null when absent.
  virtual ZRHierBOItem* FindItem(const ZRString& key);
  // Structural changes through the tree; each marks the object modified.
  virtual void AddChild(ZRHierBOItem* parent, ZRHierBOItem* item);
  virtual void InsertChildAt(ZRHierBOItem* parent, ZRHierBOItem* item, int index);
  virtual void DeleteItemWithChildren(ZRHierBOItem* item);
  // How often the tree was loaded (once, until the object goes).
  int GetTreeLoadCount() const { return m_treeLoads; }

 protected:
  // Exchanges the name in the object's table.
  void ExchangeName(ZRDataExchange& dx, const char* table);

 private:
  std::unique_ptr<ZRHierBOItem> m_root;
  int m_treeLoads = 0;
};

class ZRKostenstruktur;

// One cost type a cost structure lists, at its place in the structure's
// order: a row of KOSTSTRUKTKA under its structure (STRUKTREF), naming the
// cost type (KOSTARTREF) and its place (SORTNR).
class ZRKostenstrukturEintrag : public ZRPersistent {
  ZR_DECLARE_DYNCREATE(ZRKostenstrukturEintrag)
 public:
  ZRKostenstrukturEintrag() { m_kostenart.SetOwner(this); }
  ZRKostenstrukturEintrag(const ZRKostenstrukturEintrag&) = delete;
  ZRKostenstrukturEintrag& operator=(const ZRKostenstrukturEintrag&) = delete;
  void DoDataExchange(ZRDataExchange& dx) override;
  // The cost type, loaded on request (null when its row is gone).
  ZRKostenart* GetKostenart() { return m_kostenart.Get(); }
  void SetKostenart(ZRKostenart* kostenart);
  long GetSortNr() const { return m_sortNr; }
  void SetSortNr(long sortNr);

 private:
  ZRDbAssoc<ZRKostenstruktur, 1> m_foreignKey{this};
  ZRDbAssoc<ZRKostenart> m_kostenart;
  long m_sortNr = 0;
};

// A cost structure: its tree holds the cost types; it knows the master list
// (directory of master LVs) that was built on it. Which cost types it lists,
// in its order, is stored as rows (ZRKostenstrukturEintrag) that a stored
// structure reads on the first question about its cost types.
class ZRKostenstruktur : public ZRHierBO {
  ZR_DECLARE_DYNCREATE(ZRKostenstruktur)
 public:
  ZRKostenstruktur() { m_mlVerz.SetOwner(this); }
  ZRKostenstruktur(const ZRKostenstruktur& other);
  ZRKostenstruktur& operator=(const ZRKostenstruktur& other);
  ZRModelObject* Dup() const override { return new ZRKostenstruktur(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  // The master list of the structure, null when none.
  virtual ZRBO* GetMLVerz() { return m_mlVerz.Get(); }
  void SetMLVerz(ZRBO* list);

  // The cost types of the structure, in its order: a main type is followed by
  // its sub types. Adding holds the cost type and makes `parent` its main type.
  void AddKostenart(ZRKostenart* kostenart, ZRKostenart* parent = nullptr);
  int GetNumKostenarten() const { return static_cast<int>(Kostenarten().size()); }
  ZRKostenart* GetKostenartAt(int index) const;
  ZRKostenart* GetKostenartenAt(int index) const { return GetKostenartAt(index); }
  // The index-th main cost type (one without main type) in the structure's
  // order; null past the end.
  ZRKostenart* GetHauptkostenartenAt(int index) const;
  // How many main cost types the structure has.
  int GetNumHauptkostenarten() const;
  // Fills `out` (emptied first) with the main cost types in the structure's
  // order and answers how many there are.
  int GetHauptkostenarten(std::vector<ZRKostenart*>& out) const;
  // The cost type with the code (KAS), null when none.
  virtual ZRKostenart* GetKostenart(const ZRString& code) const;
  // The parent new cost types take when no better one is known; null when
  // none was named. Not stored: whoever opens the structure names it.
  virtual ZRKostenart* GetKostenart() const { return m_fallbackParent; }
  void SetFallbackKostenart(ZRKostenart* parent) { m_fallbackParent = parent; }
  // A new cost type of the structure's database, not yet placed in it (the
  // caller owns it until SetKostenart places it).
  virtual ZRKostenart* NewKostenart();
  // Places the cost type under the parent (a main type for null).
  void SetKostenart(ZRKostenart* parent, ZRKostenart* kostenart) { AddKostenart(kostenart, parent); }
  // True when a comes after b in the structure's order.
  virtual bool CompareKostenarten(ZRKostenart* a, ZRKostenart* b) const;
  // The place of the cost type in the structure's order (main type, then its
  // sub types); -1 for a cost type the structure does not list.
  int GetPreOrderIndex(const ZRKostenart* kostenart) const;
  // Every cost type of the structure in its order.
  const std::vector<ZRKostenart*>& GetKostenarten() const { return Kostenarten(); }
  // The depth of the cost type in the structure: 1 for a main type, 2 for
  // its sub types, and so on; 0 for none.
  int GetLevelOf(ZRKostenart* kostenart) const;
  // Whether `ancestor` stands above the cost type (not the cost type itself).
  bool IsBelowInStructure(ZRKostenart* kostenart, ZRKostenart* ancestor) const;
  // The cost types directly below the cost type, in the structure's order.
  std::vector<ZRKostenart*> GetChildKostenarten(ZRKostenart* kostenart) const;
  // The cost type and every cost type below it, in pre-order; empty when
  // the structure does not list it.
  std::vector<ZRKostenart*> GetSubtreeKostenarten(ZRKostenart* kostenart) const;
  // Special calculation mode 2 of an LV: the stand-in keeps nothing for it.
  virtual void SetSonderkalkulation() {}
  ~ZRKostenstruktur() override;

 private:
  // The cost types in order, read from the stored rows on first use.
  const std::vector<ZRKostenart*>& Kostenarten() const;
  // Lets go of the cost types (a structure loaded anew reads them again).
  void ReleaseKostenarten() const;
  // The rows' places follow the structure's order.
  void RenumberEintraege();

  ZRDbAssoc<ZRBO> m_mlVerz;
  mutable std::vector<ZRKostenart*> m_kostenarten;
  mutable std::vector<ZRKostenstrukturEintrag*> m_eintragOf;  // the row of each cost type, by index
  mutable ZRDbAggrSet<ZRKostenstrukturEintrag> m_eintraege{this};
  mutable bool m_kostenartenRead = false;
  ZRKostenart* m_fallbackParent = nullptr;
};

class ZRStundenstruktur;

// One hour type an hour structure files, at its place in the structure's
// tree: a row of STDSTRUKTSA under its structure (STRUKTREF), naming the hour
// type (STDARTREF), the hour type it is filed under (PARENTREF, none at the
// root) and its place in the tree's pre-order (SORTNR).
class ZRStundenstrukturEintrag : public ZRPersistent {
  ZR_DECLARE_DYNCREATE(ZRStundenstrukturEintrag)
 public:
  ZRStundenstrukturEintrag() {
    m_stundenart.SetOwner(this);
    m_parent.SetOwner(this);
  }
  ZRStundenstrukturEintrag(const ZRStundenstrukturEintrag&) = delete;
  ZRStundenstrukturEintrag& operator=(const ZRStundenstrukturEintrag&) = delete;
  void DoDataExchange(ZRDataExchange& dx) override;
  // The hour type, loaded on request (null when its row is gone).
  ZRStundenart* GetStundenart() { return m_stundenart.Get(); }
  // The hour type it is filed under, null at the root.
  ZRStundenart* GetParentStundenart() { return m_parent.Get(); }
  void Set(ZRStundenart* stundenart, ZRStundenart* parent);
  long GetSortNr() const { return m_sortNr; }
  void SetSortNr(long sortNr);

 private:
  ZRDbAssoc<ZRStundenstruktur, 1> m_foreignKey{this};
  ZRDbAssoc<ZRStundenart> m_stundenart;
  ZRDbAssoc<ZRStundenart> m_parent;
  long m_sortNr = 0;
};

// An hour structure: its tree holds the hour types. Where they stand in it
// is stored as rows (ZRStundenstrukturEintrag) that a stored structure reads
// when its tree is first asked for.
class ZRStundenart;

class ZRStundenstruktur : public ZRHierBO {
  ZR_DECLARE_DYNCREATE(ZRStundenstruktur)
 public:
  ZRStundenstruktur() = default;
  ZRStundenstruktur(const ZRStundenstruktur& other) : ZRHierBO(other) {}
  // The tree, with the stored hour types filed in it on the first call.
  ZRHierBOItem* GetRoot() override;
  ZRStundenstruktur& operator=(const ZRStundenstruktur& other);
  ~ZRStundenstruktur() override;
  ZRModelObject* Dup() const override { return new ZRStundenstruktur(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  // The tree of hour types (its root is the structure's root node).
  ZRHierBOItem* GetItemTree() { return GetRoot(); }
  // Files an hour type under the node (the root when null), holding it; answers its node.
  ZRHierBOItem* AddStundenart(ZRStundenart* stundenart, ZRHierBOItem* parent = nullptr);
  // The hour type with the key, null when none.
  ZRStundenart* GetStundenart(const ZRString& key);
  // Every hour type filed in the tree, in pre-order.
  std::vector<ZRStundenart*> GetStundenarten();
  // The node that files the hour type, null when the structure does not hold it.
  ZRHierBOItem* GetNodeOf(const ZRStundenart* stundenart);
  // The hour type's depth in the tree (those right below the root at 1); -1
  // when the structure does not hold it.
  int GetLevelOf(const ZRStundenart* stundenart);
  // The hour types filed right below the hour type, in child order.
  std::vector<ZRStundenart*> GetChildStundenarten(const ZRStundenart* stundenart);
  // The hour types below the hour type in pre-order, the hour type itself first.
  std::vector<ZRStundenart*> GetSubtreeStundenarten(const ZRStundenart* stundenart);

 private:
  // Files the stored rows' hour types in the tree (once).
  void ReadEintraege(ZRHierBOItem* root);
  // The rows' places follow the tree's pre-order.
  void RenumberEintraege();

  std::vector<ZRStundenart*> m_held;
  // The row of each hour type filed (by the hour type).
  std::vector<std::pair<ZRStundenart*, ZRStundenstrukturEintrag*>> m_eintragOf;
  ZRDbAggrSet<ZRStundenstrukturEintrag> m_eintraege{this};
  bool m_eintraegeRead = false;
};

// A cost-type entry (component) of a recipe: the cost type (not owned; none
// for an entry that names no cost type), its quantity in the recipe, its
// cost (a plain amount, empty when none) in the currency of its currency
// text (empty: the calculation currency) and its KAS quantity per unit of
// the recipe.
class ZRRezeptKostenart {
 public:
  ZRRezeptKostenart() = default;
  ZRRezeptKostenart(ZRKostenart* kostenart, const ZRNumber& menge, const ZRNumber& kosten = ZRNumber(),
                    const ZRString& trw = ZRString(), const ZRNumber& kasMenge = ZRNumber())
      : m_kostenart(kostenart), m_menge(menge), m_kosten(kosten), m_trw(trw), m_kasMenge(kasMenge) {}
  ZRKostenart* GetKostenart() const { return m_kostenart; }
  const ZRNumber& GetMenge() const { return m_menge; }
  const ZRNumber& GetKosten() const { return m_kosten; }
  const ZRString& GetTRW() const { return m_trw; }
  const ZRNumber& GetKASMenge() const { return m_kasMenge; }

 private:
  ZRKostenart* m_kostenart = nullptr;
  ZRNumber m_menge;
  ZRNumber m_kosten;
  ZRString m_trw;
  ZRNumber m_kasMenge;
};

class ZRRezept;

// One cost-type entry of a recipe as a row of REZEPTKA under its recipe
// (REZREF): the cost type (KOSTARTREF, none for an entry without one), its
// quantity, cost, currency text and KAS quantity, and its place (SORTNR).
class ZRRezeptEintrag : public ZRPersistent {
  ZR_DECLARE_DYNCREATE(ZRRezeptEintrag)
 public:
  ZRRezeptEintrag() { m_kostenart.SetOwner(this); }
  ZRRezeptEintrag(const ZRRezeptEintrag&) = delete;
  ZRRezeptEintrag& operator=(const ZRRezeptEintrag&) = delete;
  void DoDataExchange(ZRDataExchange& dx) override;
  // False for a row that names a cost type whose row is gone.
  bool GetEntry(ZRRezeptKostenart& out);
  void Set(const ZRRezeptKostenart& entry, long sortNr);
  long GetSortNr() const { return m_sortNr; }

 private:
  ZRDbAssoc<ZRRezept, 1> m_foreignKey{this};
  ZRDbAssoc<ZRKostenart> m_kostenart;
  ZRNumber m_menge;
  ZRNumber m_kosten;
  ZRString m_trw;
  ZRNumber m_kasMenge;
  long m_sortNr = 0;
};

// A recipe of a recipe directory: key, the OZ it is filed under, name, unit,
// its cost (a plain amount in the calculation currency) and its cost-type
// entries. Key, OZ, name, unit and cost are stored in ZRREZEPT, the entries
// as rows (ZRRezeptEintrag) that a stored recipe reads when they are first
// asked for.
class ZRRezept : public ZRBOItem {
  ZR_DECLARE_DYNCREATE(ZRRezept)
 public:
  ZRRezept() { m_einh.SetOwner(this); }
  ZRRezept(const ZRString& key, const ZRString& oz) : m_key(key), m_oz(oz) { m_einh.SetOwner(this); }
  ZRRezept(const ZRRezept& other);
  ZRRezept& operator=(const ZRRezept& other);
  ZRModelObject* Dup() const override { return new ZRRezept(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

  const ZRString& GetKey() const { return m_key; }
  const ZRString& GetOz() const { return m_oz; }
  const ZRString& GetBez() const { return m_bez; }
  void SetBez(const ZRString& text);
  ZRUnit* GetEinh();
  void SetEinh(ZRUnit* unit);
  // The recipe's cost into the number.
  void GetKosten(ZRNumber& out) const { out = m_kosten; }
  ZRNumber GetKosten() const { return m_kosten; }
  void SetKosten(const ZRNumber& cost);
  const std::vector<ZRRezeptKostenart>& GetRezeptKostenartenArray() const;
  void AddRezeptKostenart(ZRKostenart* kostenart, const ZRNumber& menge = ZRNumber(),
                          const ZRNumber& kosten = ZRNumber(), const ZRString& trw = ZRString(),
                          const ZRNumber& kasMenge = ZRNumber());

 private:
  ZRString m_key;
  ZRString m_oz;
  ZRString m_bez;
  ZRDbAssoc<ZRUnit> m_einh;
  ZRNumber m_kosten;
  // The entries in order, read from the stored rows on first use.
  mutable std::vector<ZRRezeptKostenart> m_entries;
  mutable ZRDbAggrSet<ZRRezeptEintrag> m_eintraege{this};
  mutable bool m_eintraegeRead = false;
};

class ZRRezeptverzeichnis : public ZRBO {
  ZR_DECLARE_DYNCREATE(ZRRezeptverzeichnis)
 public:
  ZRRezeptverzeichnis() = default;
  // A copy is a new directory whose recipes are loaded anew on request.
  ZRRezeptverzeichnis(const ZRRezeptverzeichnis& other) : ZRBO(other) {}
  ZRRezeptverzeichnis& operator=(const ZRRezeptverzeichnis& other);
  ~ZRRezeptverzeichnis() override;
  ZRModelObject* Dup() const override { return new ZRRezeptverzeichnis(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

  // The recipes, loaded on the first call.
  virtual const std::vector<ZRRezept*>& GetRezeptArray();
  int IsLoaded() const { return m_loaded ? 1 : 0; }
  // Files a new recipe in the directory, which holds it.
  ZRRezept* AddRezept(const ZRString& key, const ZRString& oz);
  // The cost structure the directory's recipes are built on (kept by the
  // application that edits recipes; null when none).
  virtual ZRBO* GetKostenstruktur() const { return m_kostenstruktur; }
  void SetKostenstruktur(ZRBO* structure) { m_kostenstruktur = structure; }

 private:
  ZRBO* m_kostenstruktur = nullptr;
  bool m_loaded = false;
  std::vector<ZRRezept*> m_rezepte;
};

class ZRTimeSchedule;

// A distribution of a task's work over its duration (working days, hours per
// working day, hours per shift and working day): values keyed by day number
// (1 January 2010 is day 1), sorted by day, and their total. Its curve
// belongs to the scheduling application, which (or a test) sets the values;
// the model reads them to spread values and derives cut and condensed copies.
class ZRDistribution {
 public:
  using Pairs = ZRSmallHash<long, ZRNumber>;
  using Pair = Pairs::Pair;
  // The day number that stands for "no day" (no pair).
  static constexpr long kNoDay = static_cast<long>(static_cast<int32_t>(0x80000001u));

  explicit ZRDistribution(int kind = 0) : m_kind(kind) {}
  ZRDistribution(const ZRDistribution& other) : m_kind(other.m_kind) { Assign(other); }
  ZRDistribution& operator=(const ZRDistribution& other) {
    m_kind = other.m_kind;
    Assign(other);
    return *this;
  }
  int GetKind() const { return m_kind; }
  // The value of a day (replacing a former one); the total becomes the sum of all values.
  void SetWeight(long day, const ZRNumber& weight) {
    m_weights.SetAt(day, weight);
    m_total = m_weights.SumValues();
  }
  const Pairs& GetWeights() const { return m_weights; }
  const ZRNumber& GetTotal() const { return m_total; }
  void SetTotal(const ZRNumber& total) { m_total = total; }

  // The day of the first or last pair; kNoDay without pairs.
  long GetFirstDay() const;
  long GetLastDay() const;
  // Empties `out`, then copies the pairs of from..to (both included) into it.
  void CopyDayRange(const long& from, const long& to, Pairs& out) const;
  // A new distribution (the caller's) of the pairs of from..to; its total is
  // the sum of all values with `totalOfWhole`, else of the copied ones.
  ZRDistribution* CreatePartialDistribution(long from, long to, bool totalOfWhole) const;
  // Adds the other's values day by day and its total to this one's.
  void Add(const ZRDistribution& other);
  // Inserts the pair or replaces the value of its day (the total stays).
  void PutPair(const Pair& pair);
  // Takes the other's pairs (without empty values) and total.
  void Assign(const ZRDistribution& other);
  // The pairs of from..to condensed by the period kind (0 days, 1 weeks,
  // 2 months, 3 years, 4 quarters, 5 half-years; 6 months before this year,
  // weeks before and after this month, days in it, months after this year):
  // one pair per period at the first day present, valued with the period's
  // sum. Null for a kind above 6, and for kind 6 when no part applies.
  ZRDistribution* CreatePeriodDistribution(long from, long to, long kind, bool totalOfWhole) const;

 private:
  int m_kind;
  Pairs m_weights{8};
  ZRNumber m_total;
};

// A task of a time schedule, a row of table TSITEM under its schedule (TPREF)
// with its parent task (PARENTREF), its place among its siblings, key and
// dates. A task with children is a summary task whose dates follow its
// children (ActualizeParentData). The schedule holds its tasks; the links of
// the tree are plain pointers among them.
class ZRTimeScheduleItem : public ZRBOItem {
  ZR_DECLARE_DYNCREATE(ZRTimeScheduleItem)
 public:
  ZRTimeScheduleItem() = default;
  ZRTimeScheduleItem(ZRTimeSchedule* schedule, const ZRString& key) : m_schedule(schedule), m_key(key) {}
  ZRTimeScheduleItem(const ZRTimeScheduleItem&) = delete;
  ZRTimeScheduleItem& operator=(const ZRTimeScheduleItem&) = delete;
  ~ZRTimeScheduleItem() override;
  void DoDataExchange(ZRDataExchange& dx) override;

  // The schedule; a task loaded on its own asks the schedule its row names
  // to load its tasks first.
  ZRTimeSchedule* GetTimeSchedule() const;
  const ZRString& GetKey() const { return m_key; }
  ZRString GetKeyValue() const { return m_key; }
  // The task's name.
  const ZRString& GetBez() const { return m_bez; }
  void SetBez(const ZRString& name) { m_bez = name; }
  // The depth in the schedule's tree (the root task 0).
  long GetLevel() const;
  ZRTimeScheduleItem* GetParent() const { return m_parent; }
  int GetNumChilds() const { return static_cast<int>(m_children.size()); }
  ZRTimeScheduleItem* GetChildAt(int index) const;
  // A new task under this one; null when the task belongs to no schedule.
  ZRTimeScheduleItem* AddChild(const ZRString& key);

  const ZRDate& GetStartDate() const { return m_start; }
  const ZRDate& GetEndDate() const { return m_end; }
  void SetDates(const ZRDate& start, const ZRDate& end);
  // The task's length in calendar days (start and end day counted) and in
  // working days (Monday to Friday) of that span, 0 without dates; in
  // working hours 8 per working day.
  long GetLengthCD() const;
  long GetLengthWD() const;
  ZRNumber GetLengthWH() const;
  // The task's own distributions.
  ZRDistribution* GetDistributionWD() { return &m_distributionWD; }
  ZRDistribution* GetDistributionWHWD() { return &m_distributionWHWD; }
  ZRDistribution* GetDistributionWHperShiftWD() { return &m_distributionWHperShiftWD; }
  // Every summary task below and including this one takes the earliest start
  // and the latest end of its children (children without dates count not).
  // The dates follow the children: computing them changes nothing stored.
  virtual void ActualizeParentData();

 private:
  friend class ZRTimeSchedule;
  ZRTimeSchedule* m_schedule = nullptr;
  ZRString m_key;
  ZRString m_bez;
  ZRTimeScheduleItem* m_parent = nullptr;
  std::vector<ZRTimeScheduleItem*> m_children;
  ZRDate m_start;
  ZRDate m_end;
  int m_childNum = 0;
  ZRDbAssoc<ZRTimeSchedule, 1> m_foreignKey{this};
  ZRPObjId m_parentId{};
  ZRDistribution m_distributionWD{1};
  ZRDistribution m_distributionWHWD{2};
  ZRDistribution m_distributionWHperShiftWD{3};
};

// The working calendar of a schedule (its days are kept by the scheduling
// application): a named business object of the project (table KALENDER).
class ZRCalendar : public ZRBO {
  ZR_DECLARE_DYNCREATE(ZRCalendar)
 public:
  ZRCalendar() = default;
  // A copy is a new calendar of the same name.
  ZRCalendar(const ZRCalendar& other) : ZRBO(other) { SetName(other.GetName()); }
  ZRCalendar& operator=(const ZRCalendar&) = delete;
  ZRModelObject* Dup() const override { return new ZRCalendar(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
};

class ZRTimeSchedule : public ZRBO {
  ZR_DECLARE_DYNCREATE(ZRTimeSchedule)
 public:
  ZRTimeSchedule() = default;
  // A copy is a new schedule without tasks.
  ZRTimeSchedule(const ZRTimeSchedule& other) : ZRBO(other) {}
  ZRTimeSchedule& operator=(const ZRTimeSchedule& other);
  ~ZRTimeSchedule() override;
  ZRModelObject* Dup() const override { return new ZRTimeSchedule(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

  // The root task, null when the schedule has none; a stored schedule loads
  // its tasks on the first request.
  virtual ZRTimeScheduleItem* GetRootItem() const;
  // The schedule's span: the dates of its root task (empty without one).
  ZRDate GetStartDate() const {
    ZRTimeScheduleItem* root = GetRootItem();
    return root ? root->GetStartDate() : ZRDate();
  }
  ZRDate GetEndDate() const {
    ZRTimeScheduleItem* root = GetRootItem();
    return root ? root->GetEndDate() : ZRDate();
  }
  // Makes the root task when there is none; answers it.
  ZRTimeScheduleItem* CreateRootItem(const ZRString& key = ZRString());
  // Whether the object (by address) is one of the schedule's tasks.
  bool HasItem(const void* object) const;
  // Whether the tasks were loaded (or made).
  bool AreTasksLoaded() const { return m_tasksLoaded; }
  // Whether the schedule serves the contract calculation or the work
  // calculation (set by the scheduling application).
  virtual int IsVertragsKalkulation() const { return m_vertragsKalkulation; }
  virtual int IsArbeitsKalkulation() const { return m_arbeitsKalkulation; }
  void SetVertragsKalkulation(int on) { m_vertragsKalkulation = on != 0 ? 1 : 0; }
  void SetArbeitsKalkulation(int on) { m_arbeitsKalkulation = on != 0 ? 1 : 0; }
  // The calendar of the schedule, null when none; a stored schedule loads
  // it on the first request. A stored calendar that cannot be loaded answers
  // null, is reported once, and its reference is kept for the next save.
  ZRCalendar* GetCalPtr() const;
  void SetCalPtr(ZRCalendar* calendar);
  // A new schedule of the same name with a copy of the task tree (keys,
  // dates, distributions) and the same calendar; held once by the caller.
  ZRBO* CopyBo(ZRPrjContext& context) override;
  // A calendar copied with the schedule replaces the original.
  void TakeCopiedReferences(const ZRCopyPool& pool) override;
  // Every task but the root, in pre-order.
  void GetProcessArray(std::vector<ZRTimeScheduleItem*>& tasks) const;

 private:
  friend class ZRTimeScheduleItem;
  // Loads the stored tasks once and links them into their tree.
  void EnsureTasks() const;
  // Takes a new task into the schedule's keeping.
  void Adopt(ZRTimeScheduleItem* task);
  // Links a task to the schedule, which holds it while it lives.
  void Link(ZRTimeScheduleItem* task) const;
  // Unlinks and lets go of every task.
  void ReleaseTasks() const;

  mutable ZRDbAggrSet<ZRTimeScheduleItem> m_items{this};
  mutable ZRTimeScheduleItem* m_root = nullptr;
  // Every task linked to this schedule, held by it (they are told when it goes).
  mutable std::vector<ZRTimeScheduleItem*> m_linked;
  mutable bool m_tasksLoaded = false;
  int m_vertragsKalkulation = 0;
  int m_arbeitsKalkulation = 0;
  // The calendar (column KALENDERREF of the schedule's row).
  mutable ZRDbAssoc<ZRCalendar> m_calendar{this};
  mutable bool m_calendarReported = false;
};
