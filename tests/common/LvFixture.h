#pragma once
// Shared builder of LV tests: a project in a temporary SQLite file and LVs of
// a chosen kind in it. The offer, order, overhead-cost and subcontractor LVs
// are the real classes (ZRLVAngebot, ZRLVAuftrag, ZRLVGemeinkosten,
// ZRLVNachUnternehmer); AddSpyLV gives them with the spy's records and
// switches over their seams (LvSpyOf), AddAnyLV as they are. So is the
// previous-value LV (ZRLVVorwert) and the SF kinds (ZRSFLV, ZRSFLVComp).
// The plain LV of the tests is a small double with the spy's records.
//
// Tests also get a clean option manager (defaults cleared before and after)
// and an item-tree double (LvTestRootItem) that records the status calls.

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZRDatabase.h"

namespace korvel::test {

enum class LvKind { Plain, Angebot, Auftrag, Vorwert, Gemeinkosten, NachUnternehmer, SFLV, SFLVComp };

// A root item that records the status calls it receives.
class LvTestRootItem : public ZRLVLeistungsItem {
 public:
  struct Call {
    char op;  // 'A' add, 'I' insert, 'R' remove
    int index;
    int value;
  };
  std::vector<Call> calls;
  void AddStatus(int value) override { calls.push_back({'A', -1, value}); }
  int InsertStatus(int index, int value) override {
    calls.push_back({'I', index, value});
    return 1;
  }
  int RemoveStatus(int index) override {
    calls.push_back({'R', index, 0});
    return 1;
  }
};

// What a test observes of an LV's seams: the calls they got, and switches
// that keep the LV's own load and calculation out of a test.
class LvSpy {
 public:
  virtual ~LvSpy() = default;
  int createCalculationsCalls = 0;
  int loadTreeCalls = 0;
  // The value of each SetSIVInvalid call and whether the LV was modified then.
  std::vector<int> sivArgs;
  std::vector<bool> modifiedAtSiv;
  // Loading makes no tree when false.
  bool makeTree = true;
  // The calculation facade as a recording spy: the ids MustRecalc got, and
  // the number of UpdateLV and MustRecalcGesamtPreiseForPositions calls.
  std::vector<unsigned> mustRecalcIds;
  int updateLVCalls = 0;
  int recalcGesamtPreiseCalls = 0;
  // With realCalc the LV's own calculation runs after the record.
  bool realCalc = false;
  // Without realLoad loading makes an item tree whose root records the
  // status calls; with it the LV's own load builds the tree from the item
  // aggregate.
  bool realLoad = false;
  LvTestRootItem* GetTestRoot() const { return m_testRoot; }

 protected:
  // Held by the spy (and by the item aggregate once a save put it there):
  // released through its reference count, never deleted directly.
  LvTestRootItem* m_testRoot = nullptr;
};

// An LV of the class `Kind` (the plain LV or a real kind) with the spy's
// records and switches over its seams.
template <class Kind>
class LvSpyOf : public Kind, public LvSpy {
 public:
  ~LvSpyOf() override {
    // The tree goes before its root item.
    LvSpyOf::ClearAggre();
  }
  void MustRecalc(void* source, unsigned id, void* data) override {
    mustRecalcIds.push_back(id);
    if (realCalc) Kind::MustRecalc(source, id, data);
  }
  void UpdateLV() override {
    ++updateLVCalls;
    if (realCalc) Kind::UpdateLV();
  }
  void MustRecalcGesamtPreiseForPositions() override {
    ++recalcGesamtPreiseCalls;
    if (realCalc) Kind::MustRecalcGesamtPreiseForPositions();
  }
  void CreateLVCalculations() override {
    ++createCalculationsCalls;
    Kind::CreateLVCalculations();
  }
  void SetSIVInvalid(int value) override {
    sivArgs.push_back(value);
    modifiedAtSiv.push_back(this->IsModified());
    Kind::SetSIVInvalid(value);
  }
  int LoadLVTree(bool calculate) override {
    ++loadTreeCalls;
    if (realLoad) return Kind::LoadLVTree(calculate);
    if (!makeTree || this->IsItemTreeLoaded()) return 0;
    auto* tree = new ZRLVItemTree(this);
    m_testRoot = new LvTestRootItem;
    m_testRoot->IncrRefCounter();
    tree->SetRoot(m_testRoot);
    this->SetLVItemTree(tree);
    return 1;
  }
  void ClearAggre() override {
    Kind::ClearAggre();
    if (m_testRoot) m_testRoot->Delete();
    m_testRoot = nullptr;
  }
};

// The spy of an LV made by LvProject (null for another LV).
inline LvSpy* Spy(ZRLV* lv) { return dynamic_cast<LvSpy*>(lv); }
template <class T>
LvSpy* Spy(const std::unique_ptr<T>& lv) {
  return Spy(lv.get());
}

// A kind double: a plain LV standing in for a kind that is not built yet. It
// answers its kind predicate, sets the kind's quantity and cost type, makes
// the kind's calculation strategy and keeps the option words of its kind in
// the option map.
class LvKindDouble : public LvSpyOf<ZRLV> {
 public:
  ~LvKindDouble() override;
  void CreateLVCalculations() override;
  // With the SIV record of the spy only (the plain LV keeps no SIV state).
  void SetSIVInvalid(int value) override {
    sivArgs.push_back(value);
    modifiedAtSiv.push_back(IsModified());
  }
  ZRLVCalculations* GetOwnCalculations() const { return m_ownCalc.get(); }

  // Offer and overhead-cost LVs keep 15494, the offer LV 19935, the order LV 16064.
  long GetKASNFOption() override { return m_kasNF ? GetOption(15494) : 0; }
  void SetKASNFOption(long v) override {
    if (m_kasNF) SetOption(15494, v);
  }
  long GetBerechnungNFOption() override { return m_berechnungNF ? GetOption(19935) : 0; }
  void SetBerechnungNFOption(long v) override {
    if (m_berechnungNF) SetOption(19935, v);
  }
  long GetAuLVOption() override { return m_auLV ? GetOption(16064) : 0; }
  void SetAuLVOption(long v) override {
    if (m_auLV) SetOption(16064, v);
  }
  // The kind's defaults after the LV's own.
  void SetAllOptionsToDefault() override;
  // Award factors per cost type of an offer-like double, plain and
  // cumulative (other kinds answer none, as the plain LV does).
  std::map<ZRKostenart*, ZRNumber> vergabeFaktor, vergabeFaktorKumulativ;
  ZRFormulaNumber GetVergabeFaktor(ZRKostenart* k) override {
    return IsAngebotLV() ? FactorOf(vergabeFaktor, k) : ZRFormulaNumber();
  }
  ZRFormulaNumber GetVergabeFaktorKumulativ(ZRKostenart* k) override {
    return IsAngebotLV() ? FactorOf(vergabeFaktorKumulativ, k) : ZRFormulaNumber();
  }

 protected:
  // Quantity and cost type of the kind, as its Initialize sets them.
  void SetKindTypes(unsigned char mengenTyp, unsigned char kostenTyp) {
    SetMengenTyp(mengenTyp);
    SetKostenTyp(kostenTyp);
  }
  bool m_kasNF = false;
  bool m_berechnungNF = false;
  bool m_auLV = false;

 private:
  static ZRFormulaNumber FactorOf(const std::map<ZRKostenart*, ZRNumber>& m, ZRKostenart* k) {
    auto it = m.find(k);
    return it == m.end() ? ZRFormulaNumber() : ZRFormulaNumber(it->second);
  }
  std::unique_ptr<ZRLVCalculations> m_ownCalc;
};

// The plain LV with the counting seams.
class TestLvPlain : public LvKindDouble {
  ZR_DECLARE_DYNCREATE(TestLvPlain)
};

// Clears the option manager's defaults and the master data around a test.
class OptionScope {
 public:
  OptionScope();
  ~OptionScope();
  OptionScope(const OptionScope&) = delete;
  OptionScope& operator=(const OptionScope&) = delete;
  // A default of the application (context null) or of a category.
  void Set(unsigned id, const ZRString& value, const ZRBOCategory* context = nullptr);
};

// A business object of the named class, kept by the project: the registered
// class when there is one, else a stand-in registered now under `number`.
ZRBO* MakeRefBO(class LvProject& project, const char* className, unsigned short number);

// A project in a temporary file. LVs made by it belong to the project.
class LvProject {
 public:
  LvProject();
  ~LvProject();
  LvProject(const LvProject&) = delete;
  LvProject& operator=(const LvProject&) = delete;

  ZRDatabase* GetDatabase() const { return m_db.get(); }
  ZRProjekt* GetProject() const { return m_db->GetProject(); }
  const std::filesystem::path& GetPath() const { return m_path; }

  // A new kind double, with an object id, kept by the project; kinds that
  // exist for real raise std::logic_error (AddSpyLV, AddAnyLV).
  // initNew: runs InitNewBO as a user's new LV would.
  LvKindDouble* AddLV(LvKind kind, const ZRString& name = "LV", bool initNew = false);
  // Any kind with the spy's records and switches (Spy): the real class under
  // LvSpyOf where the kind exists, else its double.
  ZRLV* AddSpyLV(LvKind kind, const ZRString& name = "LV", bool initNew = false);
  // Takes an LV made by the test (any class) into the project.
  template <class T>
  T* Adopt(T* lv) {
    AdoptBO(lv);
    return lv;
  }
  void AdoptBO(ZRBO* bo);

  // A new, unattached LV of the kind (the caller owns it). Kinds that exist
  // for real have no double: these raise std::logic_error for them.
  static std::unique_ptr<LvKindDouble> MakeLV(LvKind kind);
  // Any kind with the spy's records and switches, unattached.
  static std::unique_ptr<ZRLV> MakeSpyLV(LvKind kind);
  // Any kind: the real class, the plain LV's double for Plain.
  static std::unique_ptr<ZRLV> MakeAnyLV(LvKind kind);
  ZRLV* AddAnyLV(LvKind kind, const ZRString& name = "LV", bool initNew = false);

 private:
  std::filesystem::path m_dir;
  std::filesystem::path m_path;
  std::unique_ptr<ZRDatabase> m_db;
};

}  // namespace korvel::test
