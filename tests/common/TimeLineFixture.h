/*
 * Supplies the time-line tests with an LV and a root whose values over time come from tables the
 * test fills by day number. The fixture ties project, LV, item tree, root and time schedule
 * together; a test then fills the root's tables, sets the range and lets the code under test read
 * through the root's virtual getters. The day and range reads of one value share a table, so they
 * agree with each other. Totals asked without a range come from separate fields or, per task, from
 * a very wide range, and nothing keeps the separate fields in step with the tables. The report
 * helpers walk a ZRInterface and return its fields as text to compare.
 */
#pragma once
// Shared builder of the time-line tests: an LV of a chosen kind (no project)
// whose item tree hangs under a root that answers the values over time from
// tables by day number, so a test sees exactly which days a reader asks. A
// range is the sum of its days; a table without the day answers empty.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "costestimate/ZRLVKostenartKey.h"
#include "common/LvFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRInterface.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace korvel::test {

// With None, every kind question of TimeLineLv answers false.
enum class TimeLineKind { None, Angebot, Auftrag, Gemeinkosten, Vorwert, NachUnternehmer, SFLV, SFLVComp };

// An LV that answers the kind it is given.
class TimeLineLv : public ZRLV {
 public:
  // Read anew at each question, so a test may change it after the fixture is built.
  TimeLineKind kind = TimeLineKind::Angebot;
  // At most one of these kind questions is true at a time. SFLVComp, for example, answers true to
  // IsSFCompLV and false to IsSFLV.
  int IsAngebotLV() override { return kind == TimeLineKind::Angebot; }
  int IsAuftragsLV() override { return kind == TimeLineKind::Auftrag; }
  int IsGemeinkostenLV() override { return kind == TimeLineKind::Gemeinkosten; }
  int IsVorwertLV() override { return kind == TimeLineKind::Vorwert; }
  int IsNachUnternehmerLV() override { return kind == TimeLineKind::NachUnternehmer; }
  int IsSFLV() override { return kind == TimeLineKind::SFLV; }
  int IsSFCompLV() override { return kind == TimeLineKind::SFLVComp; }
  long GetAuLVOption() override { return auLVOption; }
  long auLVOption = 0;
};

// Values by day number, read by day or by range.
class DayTable {
 public:
  // A second value for the same day replaces the first; values of one day are not added up.
  void Set(long day, double value) { m_days[day] = value; }
  // Tells whether a day is entered, not whether its value differs from zero. The first entered day
  // from `first` on decides: with days 5 and 9, Has(6, 8) finds 9, which is past 8, and answers
  // false, while Has(6, 9) answers true. Both ends belong to the range.
  bool Has(long first, long last) const {
    auto it = m_days.lower_bound(first);
    return it != m_days.end() && it->first <= last;
  }
  // The sum starts as an empty number and stays so when no day falls in the range, which lets a
  // test tell "no value" from an entered 0. With 5 → 2.0 and 9 → 3.0, Sum(5, 9) is 5 and Sum(6, 8)
  // is empty. A range whose end lies before its start is empty too.
  ZRNumber Sum(long first, long last) const {
    ZRNumber sum;
    for (auto it = m_days.lower_bound(first); it != m_days.end() && it->first <= last; ++it) sum += ZRNumber(it->second);
    return sum;
  }
  ZRNumber Day(long day) const { return Sum(day, day); }
  bool Empty() const { return m_days.empty(); }

 private:
  std::map<long, double> m_days;
};

// A root whose values over time come from day tables.
class TimeLineRoot : public ZRLVRoot {
 public:
  // These three tables are independent of the ones per currency, category and task below. A test
  // that wants the parts to add up to the whole must enter matching values itself.
  DayTable gkt, gp, gpVtw;
  std::map<std::string, DayTable> perCurrency;  // direct costs per currency
  std::map<short, DayTable> perCategory;
  // Looked up by the exact pair. Filling perCurrency and perCategory alone leaves this breakdown
  // empty.
  std::map<std::pair<std::string, short>, DayTable> perCurrencyAndCategory;
  // The task pointer serves only as a key and is not followed here, so two tasks with the same
  // dates still have separate tables.
  std::map<ZRTimeScheduleItem*, DayTable> costsPerTask, gpPerTask, gpVtwPerTask;
  // Labels the sums taken from gpVtw and gpVtwPerTask. Changing it relabels the amounts without
  // converting them.
  ZRString vtwKey = "USD";
  ZRNumber ektSum, gesamtPreis, kostenPerCategory;
  // Returned as it stands by GetGesamtPreisVTW, so it carries its own currency; vtwKey is not
  // applied to it.
  ZRCurrencyNumber gesamtPreisVTW;
  std::map<std::string, double> kostenPerCurrency;
  bool completionPossible = true;
  // Every (category, quantity type) the root was asked with.
  std::vector<std::pair<int, int>> asked;

  // This overload and the one for a single day each add one entry to `asked` per call, in call
  // order and with repeats. The other getters leave that list alone.
  ZRExtendedNumber GetGKTSumsPerEvalIval(int c, MengenTyp qt, long first, long last) override {
    asked.emplace_back(c, qt);
    return ZRExtendedNumber(gkt.Sum(first, last));
  }
  ZRExtendedNumber GetGKTSumsPerEvalIval(int c, MengenTyp qt, long day) override {
    asked.emplace_back(c, qt);
    return ZRExtendedNumber(gkt.Day(day));
  }
  ZRExtendedNumber GetGesamtPreisPerEvalIval(int, MengenTyp, long first, long last) override {
    return ZRExtendedNumber(gp.Sum(first, last));
  }
  ZRExtendedNumber GetGesamtPreisPerEvalIval(int, MengenTyp, long day) override { return ZRExtendedNumber(gp.Day(day)); }
  ZRCurrencyNumber GetGesamtPreisVTWPerEvalIval(int, MengenTyp, long first, long last) override {
    return ZRCurrencyNumber(gpVtw.Sum(first, last), vtwKey);
  }
  ZRCurrencyNumber GetGesamtPreisVTWPerEvalIval(int, MengenTyp, long day) override {
    return ZRCurrencyNumber(gpVtw.Day(day), vtwKey);
  }
  // Reads the same table as GetGKTSumsPerCurrencyPerEvalIval, so a day entered with 0 is reported
  // as present and its sum is 0, while an unknown currency is reported as absent.
  bool HasEKTSumsPerCurrencyPerEvalIval(int, MengenTyp, const ZRString& currency, long first, long last) override {
    auto it = perCurrency.find(currency.c_str());
    return it != perCurrency.end() && it->second.Has(first, last);
  }
  bool HasEKTSumsPerCurrencyPerEvalIval(int, MengenTyp, const ZRString& currency, long day) override {
    // The range overload ignores category and quantity type, so the fixed 1 and 0 do not affect
    // the answer.
    return HasEKTSumsPerCurrencyPerEvalIval(1, 0, currency, day, day);
  }
  ZRCurrencyNumber GetGKTSumsPerCurrencyPerEvalIval(int, MengenTyp, const ZRString& currency, long first,
                                                    long last) override {
    // find is used instead of operator[] so that asking for an unknown currency adds no table. The
    // answer is then an empty number that still carries the currency asked for.
    auto it = perCurrency.find(currency.c_str());
    return ZRCurrencyNumber(it == perCurrency.end() ? ZRNumber() : it->second.Sum(first, last), currency);
  }
  ZRCurrencyNumber GetGKTSumsPerCurrencyPerEvalIval(int c, MengenTyp qt, const ZRString& currency, long day) override {
    return GetGKTSumsPerCurrencyPerEvalIval(c, qt, currency, day, day);
  }
  // The calculation currency's amount: ten times the currency's (a rate of 10).
  ZRCurrencyNumber GetGKTSumsPerCurrencyInKAWPerEvalIval(int c, MengenTyp qt, const ZRString& currency, long first,
                                                         long last) override {
    const ZRNumber v = GetGKTSumsPerCurrencyPerEvalIval(c, qt, currency, first, last).GetValue();
    // An empty amount is passed on without the multiplication, so a currency with no costs in the
    // range stays empty. An amount of 3 USD becomes 30 EUR; the label is always EUR, whatever
    // vtwKey holds.
    return ZRCurrencyNumber(v.IsEmpty() ? v : v * ZRNumber(10), "EUR");
  }
  ZRCurrencyNumber GetGKTSumsPerCurrencyInKAWPerEvalIval(int c, MengenTyp qt, const ZRString& currency,
                                                         long day) override {
    return GetGKTSumsPerCurrencyInKAWPerEvalIval(c, qt, currency, day, day);
  }
  ZRNumber GetPartOfKostenPerCategory(short category, int, MengenTyp, long first, long last) override {
    auto it = perCategory.find(category);
    return it == perCategory.end() ? ZRNumber() : it->second.Sum(first, last);
  }
  ZRNumber GetPartOfKostenPerCategory(short category, int c, MengenTyp qt, long day) override {
    // One day is the range from that day to itself, so the lookup and the answer for an unknown
    // category are written only once.
    return GetPartOfKostenPerCategory(category, c, qt, day, day);
  }
  ZRCurrencyNumber GetPartOfKostenPerCurrencyAndPerCategory(const ZRString& currency, short category, int, MengenTyp,
                                                            long first, long last) override {
    auto it = perCurrencyAndCategory.find({currency.c_str(), category});
    return ZRCurrencyNumber(it == perCurrencyAndCategory.end() ? ZRNumber() : it->second.Sum(first, last), currency);
  }
  ZRCurrencyNumber GetPartOfKostenPerCurrencyAndPerCategory(const ZRString& currency, short category, int c,
                                                            MengenTyp qt, long day) override {
    return GetPartOfKostenPerCurrencyAndPerCategory(currency, category, c, qt, day, day);
  }
  // Answers the same amount for every category; the getter below also gives it for every currency.
  ZRNumber GetKostenPerCategory(short, int, MengenTyp) override { return kostenPerCategory; }
  ZRNumber GetKostenPerCurrencyAndPerCategory(const ZRString&, short, int, MengenTyp) override {
    return kostenPerCategory;
  }
  ZRExtendedNumber GetEKTSum(int, MengenTyp) override { return ZRExtendedNumber(ektSum); }
  ZRExtendedNumber GetGesamtPreis(int, MengenTyp) override { return ZRExtendedNumber(gesamtPreis); }
  ZRCurrencyNumber GetGesamtPreisVTW(int, MengenTyp) override { return gesamtPreisVTW; }
  using ZRLVRoot::GetKosten;
  // The using-declaration above keeps the base class's other GetKosten overloads callable, which
  // this override would otherwise hide. The totals here are entered apart from the day tables in
  // perCurrency.
  ZRNumber GetKosten(const ZRString& currency, int, MengenTyp) override {
    auto it = kostenPerCurrency.find(currency.c_str());
    return it == kostenPerCurrency.end() ? ZRNumber() : ZRNumber(it->second);
  }
  // Per schedule task.
  static ZRNumber TaskSum(const std::map<ZRTimeScheduleItem*, DayTable>& t, ZRTimeScheduleItem* ts, long f, long l) {
    // A task without a table gives an empty number, the same answer as a task whose table has no
    // day in the range.
    auto it = t.find(ts);
    return it == t.end() ? ZRNumber() : it->second.Sum(f, l);
  }
  // Adds up whatever tasks have a table, whether or not they belong to the fixture's schedule.
  static ZRNumber AllTasks(const std::map<ZRTimeScheduleItem*, DayTable>& t, long f, long l) {
    ZRNumber sum;
    for (const auto& [ts, table] : t) sum += table.Sum(f, l);
    return sum;
  }
  ZRExtendedNumber GetPartOfKostenPerTSItem(int, MengenTyp, ZRTimeScheduleItem* ts, long f, long l) override {
    return ZRExtendedNumber(TaskSum(costsPerTask, ts, f, l));
  }
  ZRExtendedNumber GetPartOfKostenPerTSItem(int, MengenTyp, ZRTimeScheduleItem* ts, long d) override {
    return ZRExtendedNumber(TaskSum(costsPerTask, ts, d, d));
  }
  ZRCurrencyNumber GetGesamtPreisVTWPerTSItemPerEvalIval(int, MengenTyp, ZRTimeScheduleItem* ts, long f,
                                                         long l) override {
    return ZRCurrencyNumber(TaskSum(gpVtwPerTask, ts, f, l), vtwKey);
  }
  ZRCurrencyNumber GetGesamtPreisVTWPerTSItemPerEvalIval(int, MengenTyp, ZRTimeScheduleItem* ts, long d) override {
    return ZRCurrencyNumber(TaskSum(gpVtwPerTask, ts, d, d), vtwKey);
  }
  ZRExtendedNumber GetGesamtPreisPerTSItemPerEvalIval(int, MengenTyp, ZRTimeScheduleItem* ts, long f,
                                                      long l) override {
    return ZRExtendedNumber(TaskSum(gpPerTask, ts, f, l));
  }
  ZRExtendedNumber GetGesamtPreisPerTSItemPerEvalIval(int, MengenTyp, ZRTimeScheduleItem* ts, long d) override {
    return ZRExtendedNumber(TaskSum(gpPerTask, ts, d, d));
  }
  ZRNumber GetPartOfKostenForAllTSItems(int, MengenTyp, long f, long l) override { return AllTasks(costsPerTask, f, l); }
  ZRNumber GetPartOfKostenForAllTSItems(int, MengenTyp, long d) override { return AllTasks(costsPerTask, d, d); }
  ZRCurrencyNumber GetGesamtPreisVTWForAllTSItemsPerEvalIval(int, MengenTyp, long f, long l) override {
    return ZRCurrencyNumber(AllTasks(gpVtwPerTask, f, l), vtwKey);
  }
  ZRCurrencyNumber GetGesamtPreisVTWForAllTSItemsPerEvalIval(int, MengenTyp, long d) override {
    return ZRCurrencyNumber(AllTasks(gpVtwPerTask, d, d), vtwKey);
  }
  ZRNumber GetGesamtPreisForAllTSItemsPerEvalIval(int, MengenTyp, long f, long l) override {
    return AllTasks(gpPerTask, f, l);
  }
  ZRNumber GetGesamtPreisForAllTSItemsPerEvalIval(int, MengenTyp, long d) override { return AllTasks(gpPerTask, d, d); }
  ZRNumber GetKostenPerTSItem(int, MengenTyp, ZRTimeScheduleItem* ts) override {
    // A total is the sum over day numbers -100000 to 100000, as in the three getters that follow.
    // A day entered outside that window shows up in reads of that day but not in the totals.
    return TaskSum(costsPerTask, ts, -100000, 100000);
  }
  ZRNumber GetGesamtPreisPerTSItem(int, MengenTyp, ZRTimeScheduleItem* ts) override {
    return TaskSum(gpPerTask, ts, -100000, 100000);
  }
  ZRNumber GetKostenForAllTSItems(int, MengenTyp) override { return AllTasks(costsPerTask, -100000, 100000); }
  ZRNumber GetGesamtPreisForAllTSItems(int, MengenTyp) override { return AllTasks(gpPerTask, -100000, 100000); }
  // One answer for every task and date; a test switches it through completionPossible.
  bool IsTSItemCompletionPossible(ZRTimeScheduleItem*, int, MengenTyp, const ZRDate&) override {
    return completionPossible;
  }
  // What the distributed values use (null: none).
  ZRLVTSItemIntervalTable* tasksForKosten = nullptr;
  ZRLVTSItemIntervalTable* tasksForGpVtw = nullptr;
  ZRLVTSItemIntervalTable* tasksForGp = nullptr;
  ZRLVKostenIntervalTable* costsPerCurrencyKey = nullptr;
  ZRLVCategoryIntervalTable* costsPerCategoryKey = nullptr;
  // The five getters from here on hand out the pointers as the test set them. The root does not
  // delete the tables, so the test must keep them alive for as long as a reader may use them.
  ZRLVTSItemIntervalTable* GetAllTSItemsDistributedForKosten(int, MengenTyp) override { return tasksForKosten; }
  ZRLVTSItemIntervalTable* GetAllTSItemsDistributedForGesamtPreisVTW(int, MengenTyp) override {
    return tasksForGpVtw;
  }
  ZRLVTSItemIntervalTable* GetAllTSItemsDistributedForGesamtPreis(int, MengenTyp) override { return tasksForGp; }
  ZRLVKostenIntervalTable* GetDistributedKostenPerCurrency(int, MengenTyp) override { return costsPerCurrencyKey; }
  ZRLVCategoryIntervalTable* GetDistributedKostenPerCategory(int, MengenTyp) override { return costsPerCategoryKey; }
};

// An LV of the kind in a project over a time-line root; the LV's range and
// unit are set by the test (inside the LV's time schedule).
class TimeLineFixture {
 public:
  // The LV and the schedule are handed to the project, while the tree and the root stay with the
  // fixture, whose destructor deletes them. The kind is set only after Adopt, so during adoption
  // the LV still answers as Angebot.
  explicit TimeLineFixture(TimeLineKind kind = TimeLineKind::Angebot) {
    m_lv = m_project.Adopt(new TimeLineLv);
    m_lv->kind = kind;
    m_tree = new ZRLVItemTree(m_lv);
    m_root = new TimeLineRoot;
    m_root->SetLv(m_lv);
    m_tree->SetRoot(m_root);
    m_lv->SetLVItemTree(m_tree);
    m_schedule = new ZRTimeSchedule;
    m_project.AdoptBO(m_schedule);
  }
  ~TimeLineFixture() {
    // The links are cut before anything is deleted: the project, and with it the LV, is a member
    // and outlives this body, so it must not be left with a pointer to the deleted tree. Likewise
    // the tree lets go of the root before both are deleted separately.
    m_lv->SetLVItemTree(nullptr);
    m_tree->SetRoot(nullptr);
    delete m_tree;
    delete m_root;
  }
  TimeLineFixture(const TimeLineFixture&) = delete;
  TimeLineFixture& operator=(const TimeLineFixture&) = delete;

  TimeLineLv& Lv() { return *m_lv; }
  TimeLineRoot& Root() { return *m_root; }
  LvProject& Project() { return m_project; }
  // The LV's range lies inside its time schedule, whose root task spans it.
  bool SetRange(const ZRDate& start, const ZRDate& end, int unit) {
    // The root task is created on the first call and reused later, so a test may call SetRange
    // again to move the range.
    ZRTimeScheduleItem* top = m_schedule->GetRootItem() ? m_schedule->GetRootItem() : m_schedule->CreateRootItem("TOP");
    // The task gets its dates before the LV does, so the LV's new range already lies inside the
    // schedule when it is set.
    top->SetDates(start, end);
    // The schedule is attached only once. If the LV's base data refuses it, the result is false
    // and the LV's dates and unit stay untouched, although the root task has already moved.
    if (!m_lv->GetLVGrunddaten()->GetTimeSchedulePtr() && !m_lv->GetLVGrunddaten()->SetTimeSchedule(m_schedule))
      return false;
    m_lv->SetLVStartDate(start);
    m_lv->SetLVEndDate(end);
    m_lv->SetEvaluationUnit(unit);
    // Reading the dates back shows whether the LV took them as given, so a test should assert the
    // result. The unit is not part of this check.
    return m_lv->GetLVStartDate() == start && m_lv->GetLVEndDate() == end;
  }
  ZRTimeSchedule& Schedule() { return *m_schedule; }

 private:
  LvProject m_project;
  TimeLineLv* m_lv = nullptr;
  ZRLVItemTree* m_tree = nullptr;
  TimeLineRoot* m_root = nullptr;
  ZRTimeSchedule* m_schedule = nullptr;
};

// The report protocol as the engine drives it: the value of one field of the
// current element, and the rows of a list with the given fields (each read
// by GotoChild, GetValue and GotoParent back to the list); `inner` is called
// on every row, before Next, for nested lists.
inline std::string ReportField(ZRInterface& source, unsigned field, unsigned back, const char* picture = "") {
  source.GotoChild(field, nullptr);
  ZRString text;
  // The text is copied into a std::string before the source moves, so the result does not depend
  // on the source's position afterwards.
  const std::string value = source.GetValue(text, picture).c_str();
  source.GotoParent(back);
  return value;
}

// The source is left on the list after the last row; the caller goes back to the parent itself. An
// `inner` that reads a nested list must likewise return to this list, because Next is called on
// the same source straight after it.
template <class Inner>
std::vector<std::vector<std::string>> ReportRows(ZRInterface& source, unsigned list, std::vector<unsigned> fields,
                                                 Inner inner, const char* picture = "") {
  std::vector<std::vector<std::string>> rows;
  source.GotoChild(list, nullptr);
  source.Reset();
  // The guard ends the loop after 10000 rows, so a source that never reports its end makes a test
  // fail on its rows instead of hanging.
  for (int guard = 0; !source.IsDone() && guard < 10000; ++guard) {
    std::vector<std::string> row;
    for (unsigned field : fields) row.push_back(ReportField(source, field, list, picture));
    // The row is passed by reference and stored only afterwards, so `inner` may append nested
    // values to it.
    inner(row);
    rows.push_back(row);
    source.Next();
  }
  return rows;
}

// A text as fourth argument would also fit the template's Inner, but on an equal match the plain
// function wins, so it is taken as the picture.
inline std::vector<std::vector<std::string>> ReportRows(ZRInterface& source, unsigned list, std::vector<unsigned> fields,
                                                        const char* picture = "") {
  return ReportRows(source, list, std::move(fields), [](std::vector<std::string>&) {}, picture);
}

// A number as the report sources write it by the picture.
inline std::string ReportNumber(double value, const char* picture = "") {
  return ZRNumber(value).GetTextWithFormat(picture).c_str();
}

// The calculation currency EUR and further currencies for one test.
class ScopedCurrencies {
 public:
  explicit ScopedCurrencies(std::initializer_list<const char*> others) {
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    for (const char* code : others) theCurrencyConversionManager.SetCurrency(code, ZRNumber(2));
  }
  // The manager is reset, not restored: currencies set before this scope are not put back, so two
  // such scopes must not be nested.
  ~ScopedCurrencies() { theCurrencyConversionManager.Reset(); }
  ScopedCurrencies(const ScopedCurrencies&) = delete;
  ScopedCurrencies& operator=(const ScopedCurrencies&) = delete;
};

}  // namespace korvel::test
