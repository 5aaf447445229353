// korvel: the command-line host of the library. It stands in for the
// application: it opens a project file through the platform layer, installs
// the host services (messages, resource strings) and drives the model.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KorvelVersion.h"
#include "platform/Host.h"
#include "platform/ZRApp.h"
#include "platform/ZRBO.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMessages.h"
#include "platform/ZROptionManager.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVCalcDump.h"
#include "lv/ZRLVSample.h"
#include "lv/ZRModelMessageBridge.h"
#include "lvkinds/ZRLVAngebot.h"
#include "breakdown/ZRGLD.h"
#include "fields/ZRLVInterface.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "reports/ZRLVCashFlowRPTInt.h"
#include "reports/ZRLVCashFlowVorgaengeRPTInt.h"
#include "reports/ZRLVBasAuswInterface.h"
#include "reports/ZRLVCalcModesInterface.h"
#include "reports/ZRLVErgGrpLvInterface.h"
#include "reports/ZRLVGLDAuswRptIntface.h"
#include "reports/ZRValuePerTimeUnitRPTIFA.h"
#include "evaluation/ZRLVExKAS.h"
#include "order/ZRGenerateAufLv.h"
#include "order/ZRLVAuftrag.h"
#include "reports/ZRLVKASZeitschieneInterface.h"
#include "reports/ZRLVKasAuswInterface.h"
#include "reports/ZRLVKasNFInterface.h"
#include "reports/ZRLVNuRptInterface.h"
#include "reports/ZRLvRptNuNTInterface.h"
#include "items/ZRLVLeistungsItem.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuSample.h"
#include "tools/ReportAdjust.h"
#include "tools/ReportChart.h"
#include "tools/Formatter.h"
#include "tools/OutputFile.h"
#include "tools/OutputText.h"
#include "tools/LvReportLayout.h"
#include "tools/ReportEngine.h"
#include "tools/ReportFields.h"
#include "tools/ReportWriters.h"
#include "tools/TenderPrices.h"

namespace {

// The sample LV of the host is an offer LV.
ZRLV* NewOfferLV() { return new ZRLVAngebot; }

// Standard output: every write checked, the first failure kept for the exit.
korvel::output::StreamSink& Stdout() {
  static korvel::output::StreamSink sink(stdout, "standard output");
  return sink;
}

// Writes the text to standard output as a terminal shows it safely: valid
// UTF-8, control characters of names and texts as visible escapes.
void Print(const std::string& text) { Stdout().Write(korvel::output::TerminalText(text)); }

const char* Usage() {
  return
      "usage: korvel [--version] [--help] [--project FILE] [COMMAND]\n"
      "\n"
      "Commands:\n"
      "  info     show the business objects the project holds (the default)\n"
      "  prices   recalculate each LV of the project in memory and show its prices:\n"
      "           per position quantity, unit price incl. AAF and total, per group\n"
      "           its total with its factor, discount or fixed total; nothing is saved\n"
      "  demo     create the project file with a sample LV when it does not exist, then\n"
      "           show what it holds, with the item tree and the prices of each LV\n"
      "  calcdump for developers: every value the calculation of each LV computed,\n"
      "           a line per item, mode, quantity type and value with the bits of each\n"
      "           number; two dumps are equal exactly when every value is bit for bit\n"
      "           the same, so a change meant to keep the results is proved by\n"
      "           comparing the dumps before and after it; nothing is saved\n"
      "  report gld --lv NAME --format csv|html [--out FILE [--force]]\n"
      "           the evaluation of the LV NAME along its breakdown structure (GLD):\n"
      "           a row per group with its sum rows and the LV's closing rows, as CSV\n"
      "           (RFC 4180) or as one self-contained HTML page, to stdout or FILE;\n"
      "           the LV's first GLD is activated in memory when none is active and the\n"
      "           LV is recalculated in memory; nothing is saved\n"
      "  report lv --lv NAME --format csv|html [--out FILE [--force]]\n"
      "           the bill of quantities of the LV NAME as a tender: the LV total in the\n"
      "           contract currency (and in the calculation currency, labelled so), the\n"
      "           groups with their totals and factor, discount or fixed total, the\n"
      "           positions with quantity, unit, unit price and total as prices shows\n"
      "           them; the LV is recalculated in memory; nothing is saved\n"
      "  report values-per-time|cashflow|cashflow-activities --lv NAME --format csv|html\n"
      "           [--out FILE [--force]]\n"
      "           the LV's values over its time schedule, by the LV's evaluation unit:\n"
      "           per time bucket (values-per-time), per cost category (cashflow) or per\n"
      "           schedule task (cashflow-activities: a task's buckets from its first\n"
      "           to its last value, the empty ones outside them left out; the sum\n"
      "           line every bucket); the HTML page holds a chart of\n"
      "           them; the LV is recalculated in memory with values over time, a task\n"
      "           without a stored curve spread evenly over its working days; nothing\n"
      "           is saved\n"
      "  report hours|result-groups|calc-modes --lv NAME --format csv|html\n"
      "           [--out FILE [--force]]\n"
      "           the hour types of the LV with their sums and totals, its result per\n"
      "           group and fixed result group with costs and hours per main cost type,\n"
      "           or the LV's calculation modes with the LV total read in each mode;\n"
      "           the LV is recalculated in memory; nothing is saved\n"
      "  report kas|nf|nf-timeline --lv NAME --format csv|html [--out FILE [--force]]\n"
      "           the LV's costs per cost type with their values per time bucket:\n"
      "           construction performance (kas) of the order LV NAME, or of the order\n"
      "           LV made from the offer LV NAME in a scratch copy of the project (with\n"
      "           business-cost percentages), award factors (nf) and award factors\n"
      "           along the time line (nf-timeline) of the LV NAME; the HTML page holds\n"
      "           a chart with one line per row; the LV is recalculated in memory;\n"
      "           nothing is saved to the project\n"
      "  report bidders|nu-supplements --lv NAME --format csv|html\n"
      "           [--out FILE [--force]]\n"
      "           of the subcontractor LV NAME: the bidder ranking, a row per award unit\n"
      "           and bidder with rank, prices and award factor; or the supplements of\n"
      "           its awarded units under the sums of the active unit's supplements,\n"
      "           with their history and claim types where it has them; nothing is saved\n"
      "  sample FILE  create a new project file with a sample offer LV, save it, read\n"
      "               it back over a new connection, print its item tree, recalculate\n"
      "               it and print its prices; then add the order LV 'Rohbau Auftrag'\n"
      "               generated from it and the subcontractor LV 'NU Rohbau' with award\n"
      "               units, bidders, prices and supplements\n"
      "\n"
      "Every option takes its value as --name VALUE or --name=VALUE. A report goes to\n"
      "stdout (also with --out -), or with --out FILE to a new regular file: an\n"
      "existing file is replaced only with --force and only when you may write it\n"
      "(it keeps its mode), the project itself never; a directory, device, FIFO,\n"
      "socket or symbolic link is refused (to write into a pipe or a device, use\n"
      "--out - and the shell's redirection); the file is written whole or\n"
      "not at all. In CSV a text beginning with =, +, -, @, a tab or a carriage\n"
      "return gets a leading apostrophe, so that no spreadsheet runs it as a\n"
      "formula; numbers keep their form. Numbers show the digits of what they are:\n"
      "money its currency's decimals, quantities up to three, hours and percentages\n"
      "two.\n"
      "--project FILE (or --project=FILE) names the project, an SQLite database made\n"
      "by korvel; info, prices, calcdump and demo need it. info, prices and calcdump\n"
      "read it without changing a byte, and so does demo on an existing project that\n"
      "holds business objects (it needs no write access then); demo refuses an\n"
      "existing file that is empty or no project, as info does. Prices are in the\n"
      "contract currency (VTW), unit price times quantity gives the total to the\n"
      "cent; the calculation currency's (KAW) unrounded values follow in brackets\n"
      "where they differ.\n"
      "Exit code: 2 for a wrong command line (an unknown command, report, option or\n"
      "format, a missing or repeated option); 1 for anything that cannot be read,\n"
      "calculated or written: the project, an LV it lacks or of a kind the report\n"
      "does not take, damaged rows or a failed calculation the model reported, an\n"
      "output place that is missing, exists without --force, is no regular file or\n"
      "may not be written, a full disk (each named on stderr with the reason); 0\n"
      "otherwise.\n";
}

// The name of an option given as "--name" or "--name=value".
std::string OptionName(const std::string& arg) { return arg.substr(0, arg.find('=')); }

// A message on stderr, its names and texts shown as a terminal shows them safely.
void Complain(const std::string& text) {
  std::fprintf(stderr, "korvel: %s\n", korvel::output::TerminalText(text).c_str());
}

// A wrong command line: the reason on stderr, then exit code 2.
int CommandLineError(const std::string& text) {
  Complain(text + "\n(korvel --help lists the commands)");
  return 2;
}

// Warnings and errors the model reported (rows a load could not place or
// read, a calculation that failed): the exit code tells of them.
int g_reportedProblems = 0;

// The scratch copy a report works in (its path, the project's path): a
// message names the project's copy, never the internal file.
std::pair<std::string, std::string> g_scratch;

std::string WithoutScratchPath(std::string text) {
  const auto& [scratch, project] = g_scratch;
  if (scratch.empty()) return text;
  const std::string name = "the scratch copy of " + project;
  for (const std::string& quoted : {"'" + scratch + "'", scratch}) {
    for (std::size_t at = 0; (at = text.find(quoted, at)) != std::string::npos; at += name.size())
      text.replace(at, quoted.size(), name);
  }
  return text;
}

// Every message of the model goes to stderr; questions are answered with their default.
int PrintMessage(const ZRUserMessage& m) {
  Complain(WithoutScratchPath((m.sender.empty() ? std::string() : std::string(m.sender) + ": ") +
                              std::string(m.text)));
  if (m.severity == 1 || m.severity == 2) ++g_reportedProblems;
  return korvel::host::IDOK;
}

// The currencies of the application: prices are calculated in EUR and
// tendered in EUR unless an item names another contract currency; cost lines
// may be in CHF, at a fixed rate.
void InstallCurrencies() {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  theCurrencyConversionManager.SetBOKeyVTW("EUR");
  theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(1.25));
  theCurrencyConversionManager.SetDecimals("EUR", 2, 2);
  theCurrencyConversionManager.SetDecimals("CHF", 2, 2);
}

// The cost-type categories of the installation (code and description).
void InstallCostCategories() {
  ZRKostenart::SetCTypeTexts(0, "1", "1 - Lohn");
  ZRKostenart::SetCTypeTexts(1, "2", "2 - Material");
  ZRKostenart::SetCTypeTexts(2, "3", "3 - Geräte");
  ZRKostenart::SetCTypeTexts(3, "4", "4 - Nachunternehmer");
}

// A new project gets the sample offer LV of groups and priced positions.
void AddDemoObject(ZRDatabase& db) {
  if (!db.ListBusinessObjects().empty()) return;
  korvel::SaveSampleLV(db, 0, NewOfferLV);
}

// Lets go of a business object the host held, on every path.
struct HeldBO {
  ZRBO* bo = nullptr;
  ~HeldBO() {
    if (bo) bo->Delete();
  }
};

enum class Command { Info, Prices, Demo };

// Opens the project for the command. info and prices only read; demo makes
// the project with its sample LV when the file does not exist (or holds a
// project without objects) and otherwise only reads it too, so an existing
// project it cannot write is still shown, and a file that is empty or no
// project is refused as info refuses it.
std::unique_ptr<ZRDatabase> OpenProject(const std::string& path, Command command) {
  std::error_code ec;
  const bool exists = std::filesystem::exists(std::filesystem::path(path), ec);
  if (command != Command::Demo || exists) {
    auto db = ZRDatabase::Open(path, ZRDatabase::ZRDB_READONLY);
    if (command != Command::Demo || !db->ListBusinessObjects().empty()) return db;
    db.reset();
    db = ZRDatabase::Open(path, ZRDatabase::ZRDB_OPEN_EXISTING);
    AddDemoObject(*db);
    return db;
  }
  auto db = ZRDatabase::Open(path, ZRDatabase::ZRDB_CREATE);
  AddDemoObject(*db);
  return db;
}

// Indents every line of the text by two blanks.
std::string Indented(std::string text) {
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    text.insert(at, "  ");
    if (text.find('\n', at) == std::string::npos) break;
  }
  return text;
}

// Prints what the project holds: info the list of its business objects,
// demo that list with the item tree of each LV and then each LV's prices,
// prices only the prices. Prices come from a recalculation in memory that is
// never saved. 0 when every business object could be read and calculated;
// 1 when the project or one of its objects could not (each named on stderr
// with the reason).
int ShowProject(const std::string& path, Command command) {
  int status = 0;
  try {
    auto db = OpenProject(path, command);
    theOptMgrPtr->SetDatabase(db.get());
    struct Detach {
      ~Detach() { theOptMgrPtr->SetDatabase(nullptr); }
    } detach;
    auto list = db->ListBusinessObjects();
    if (command != Command::Prices)
      Print("project " + path + ": " + std::to_string(list.size()) + " business object(s)\n");
    std::string prices;
    int lvs = 0;
    for (auto& [id, number] : list) {
      const ZRRuntimeClass* rc = theClassManager.GetRuntimeClassByNumber(number);
      const std::string hex = korvel::pid::Hex(id);
      std::string line = hex + "  ";
      if (!rc) {
        line += "(unknown class number " + std::to_string(number) + ")";
        Complain("object " + hex + ": unknown class number " + std::to_string(number));
        status = 1;
      } else {
        line += rc->m_className;
        try {
          HeldBO held;
          held.bo = dynamic_cast<ZRBO*>(db->LoadObject(id, rc));
          if (!held.bo) throw ZRDbException("LoadObject", "its row is missing");
          held.bo->IncrRefCounter();
          line += "  " + korvel::output::TerminalName(std::string(held.bo->GetName()));
          auto* lv = dynamic_cast<ZRLV*>(held.bo);
          // The demo shows the item tree of each LV as well.
          if (lv && command == Command::Demo) {
            std::string tree = korvel::FormatLVTree(*lv);
            tree.erase(0, tree.find('\n') + 1);  // the LV line is the line above
            if (!tree.empty()) line += "\n" + Indented(std::move(tree));
            if (!line.empty() && line.back() == '\n') line.pop_back();
          }
          if (lv && command != Command::Info) {
            ++lvs;
            const std::string lvPrices = korvel::RecalculateAndFormatPrices(*lv);
            prices += "\n" + line.substr(0, line.find('\n')) + ", recalculated in memory, not saved\n";
            prices += lvPrices.empty() ? std::string("no prices: an LV of this kind calculates none\n") : lvPrices;
          }
        } catch (const ZRException& e) {
          line += "  (unreadable: " + std::string(e.ErrorString()) + ")";
          Complain("object " + hex + " (" + rc->m_className + ") could not be read: " + std::string(e.ErrorString()));
          status = 1;
        }
      }
      if (command != Command::Prices) Print("  " + line + "\n");
    }
    if (command == Command::Prices) {
      Print("project " + path + ": " + std::to_string(lvs) + " LV(s)\n");
    }
    Print(prices);
    return g_reportedProblems > 0 ? 1 : status;
  } catch (const ZRException& e) {
    Complain(e.ErrorString());
    return 1;
  }
}

// The calculation-modes report as a page of the host shows it: the list of
// modes of the calculation-modes source, and inside each entry the LV total
// (field 5381) read from the LV's own report source in that entry's mode.
// The engine walks both sources: the LV's elements go to the LV's report.
class CalcModesWithLvReport : public ZRInterface {
 public:
  static constexpr unsigned kLvTotal = 5381;

  explicit CalcModesWithLvReport(ZRLV* lv) : m_modes(lv), m_lv(lv ? lv->GetLVInterface() : nullptr) {
    using Item = ZRRefObjectDescriptionItem;
    auto* root = new Item(ZRLVCalcModesInterface::kInterfaceId, 0, Item::eRoot);
    root->AddChild(new Item(ZRLVCalcModesInterface::kCurrentMode, 0, Item::eValue));
    auto* list = new Item(ZRLVCalcModesInterface::kModeList, 0, Item::eList);
    list->AddChild(new Item(ZRLVCalcModesInterface::kModeName, ZRLVCalcModesInterface::kModeList, Item::eValue));
    list->AddChild(new Item(kLvTotal, ZRLVCalcModesInterface::kModeList, Item::eValue));
    root->AddChild(list);
    m_description.SetObjectDescriptionTree(root);
    m_description.SetRefObjectId(ZRLVCalcModesInterface::kInterfaceId);
  }
  ZRRefObjectDescription* GetRefObjectDescription() override { return &m_description; }
  void InitializeForReport() override {
    m_modes.InitializeForReport();
    if (m_lv) m_lv->InitializeForReport();
  }
  void AfterGenerateReport() override {
    m_modes.AfterGenerateReport();
    if (m_lv) m_lv->AfterGenerateReport();
  }
  int GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override {
    m_inLv = id == kLvTotal;
    if (m_inLv) return m_lv ? m_lv->GotoChild(id, parameters) : 0;
    return m_modes.GotoChild(id, parameters);
  }
  void GotoParent(unsigned id) override {
    if (m_inLv && m_lv) m_lv->GotoParent(id);
    m_inLv = false;
    m_modes.GotoParent(id);
  }
  ZRString GetValue(ZRString& text, const ZRString& picture) override {
    if (m_inLv) return m_lv ? m_lv->GetValue(text, picture) : ZRString();
    return m_modes.GetValue(text, picture);
  }
  void Reset() override { m_modes.Reset(); }
  void Next() override { m_modes.Next(); }
  int IsDone() override { return m_modes.IsDone(); }

 private:
  ZRLVCalcModesInterface m_modes;
  ZRLVInterface* m_lv;
  ZRRefObjectDescription m_description;
  bool m_inLv = false;
};

// The options of the report command.
struct ReportOptions {
  std::string name;
  std::string lv;
  std::string format;
  std::string out;
  bool force = false;  // --force: an existing output file is written over
};

// The report goes to standard output: no --out, or --out -.
bool ToStdout(const ReportOptions& options) { return options.out.empty() || options.out == "-"; }

// The LV computes its values over time for the time-phased reports: the
// installation has the time line, the LV groups by cost category and by
// schedule task, its range is its schedule's when it names none, and a task
// without a curve of the scheduling application spreads evenly over its
// working days (Monday to Friday). Everything stays in memory.
void PrepareTimeLine(ZRLV& lv) {
  theConfiguration.Set("WithZeitschiene", true);
  theConfiguration.Set("WithZeitschiene_2", true);
  lv.SetCalculateValuesForITL(true);
  lv.SetEvalCritCTKCat(1);
  lv.SetEvalCritProcess(1);
  auto* schedule = dynamic_cast<ZRTimeSchedule*>(lv.GetLVGrunddaten()->GetTimeSchedulePtr());
  if (!schedule) return;
  if (!lv.GetLVStartDate().IsValid()) lv.SetLVStartDate(schedule->GetStartDate());
  if (!lv.GetLVEndDate().IsValid()) lv.SetLVEndDate(schedule->GetEndDate());
  std::vector<ZRTimeScheduleItem*> tasks;
  schedule->GetProcessArray(tasks);
  for (ZRTimeScheduleItem* task : tasks) {
    ZRDistribution* days = task->GetDistributionWD();
    if (!days->GetWeights().IsEmpty() || !task->GetStartDate().IsValid() || !task->GetEndDate().IsValid()) continue;
    for (ZRDate d = task->GetStartDate(); d <= task->GetEndDate(); d = d + 1)
      if (d.GetDayOfWeek() <= 5) days->SetWeight(d.GetDayNumber(), ZRNumber(1));
  }
}

// ---- the reports per cost type: construction performance, award factors, their time line ----

bool IsCostTypeReport(const std::string& name) { return name == "kas" || name == "nf" || name == "nf-timeline"; }

// The construction-performance report reads an order LV, which the host
// makes from the offer LV on the order-generation road. That road stores
// what it makes, so it runs in a scratch copy of the project (with its
// write-ahead log), removed afterwards: the project itself is only read.
class ScratchProjectCopy {
 public:
  ScratchProjectCopy(const std::string& path, bool active) : m_path(path) {
    if (!active) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw ZRDbException("report", "no scratch directory for the order LV");
    m_dir = pattern;
    m_path = (m_dir / "project.kor").string();
    std::error_code error;
    std::filesystem::copy_file(path, m_path, error);
    if (!error && std::filesystem::exists(path + "-wal")) std::filesystem::copy_file(path + "-wal", m_path + "-wal", error);
    if (error) throw ZRDbException("report", "cannot read " + path + ": " + error.message());
    // The copy is written to, whatever mode the project has: a project that
    // can only be read is reported all the same.
    for (const std::string& file : {m_path, m_path + "-wal"}) {
      if (!std::filesystem::exists(file, error)) continue;
      std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, error);
      if (error) throw ZRDbException("report", "no writable scratch copy of " + path + ": " + error.message());
    }
    g_scratch = {m_path, path};
  }
  ~ScratchProjectCopy() {
    // g_scratch stays: the message of a failure is printed after the copy is gone.
    std::error_code ignored;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ignored);
  }
  ScratchProjectCopy(const ScratchProjectCopy&) = delete;
  ScratchProjectCopy& operator=(const ScratchProjectCopy&) = delete;
  const std::string& Path() const { return m_path; }
  bool Writable() const { return !m_dir.empty(); }

 private:
  std::filesystem::path m_dir;
  std::string m_path;
};

// The order LV generated from the offer LV, with a business-cost percentage
// per main cost type (8 %, 10 %, ... in the structure's order).
ZRLVAuftrag* OrderLvFromOffer(ZRDatabase& db, ZRLV& offer, HeldBO& held) {
  auto* order = new ZRLVAuftrag;
  db.GetNewObjectId(order);
  if (ZRProjekt* project = offer.GetProject()) project->AddBO(order);
  order->IncrRefCounter();
  held.bo = order;
  order->SetName(offer.GetName());
  order->GetLVGrunddaten()->SetKostenstruktur(offer.GetLVGrunddaten()->GetKostenstrukturPtr());
  ZRPtrArray<ZRLV*> sources;
  sources.Add(&offer);
  ZRGenerateAufLv param;
  param.m_quellLVs = &sources;
  param.m_kostenstrukturUebernehmen = 1;
  param.m_terminplanName = "Terminplan";
  if (order->GenerateAuftragsLvFromAngebot(&param, order->GetTextFormat(), nullptr) != 1)
    throw ZRDbException("report", "no order LV could be made from the LV '" + std::string(offer.GetName()) + "'");
  if (ZRKostenstruktur* structure = kas_eval::StructureOf(order)) {
    int percent = 8;
    for (ZRKostenart* k : structure->GetKostenarten())
      if (k->IsHauptkostenart()) {
        order->SetGskProzent(k, ZRNumber(percent));
        percent += 2;
      }
  }
  return order;
}

// ---- reports of a subcontractor LV ------------------------------------------------------------

bool IsSubcontractorReport(const std::string& name) { return name == "bidders" || name == "nu-supplements"; }

// The source of a subcontractor report over the LV with its page title; null
// (with the reason on stderr) when the LV is no subcontractor LV.
std::unique_ptr<ZRInterface> NewSubcontractorReport(ZRLV* lv, const std::string& name, std::string& title) {
  auto* nu = dynamic_cast<ZRLVNachUnternehmer*>(lv);
  if (!nu) {
    Complain("the LV '" + std::string(lv->GetName()) + "' is no subcontractor LV");
    return nullptr;
  }
  if (!nu->IsLoadedVergabeTrees()) nu->LoadVergabeTrees();
  // Ranks, totals and computed bidders are values of a calculation run, not
  // stored ones: the LV is calculated in memory first.
  korvel::RecalculateInMemory(*nu);
  if (name == "bidders") {
    title = "Bieterrangfolge " + std::string(lv->GetName());
    return std::make_unique<ZRLVNuRptInterface>(nu);
  }
  title = "Nachträge Nachunternehmer " + std::string(lv->GetName());
  return std::make_unique<ZRLvRptNuNTInterface>(nullptr, nu);
}

// ---- which LV kinds a report reads ------------------------------------------------------------

enum LvKind : unsigned { kOfferLv = 1, kOrderLv = 2, kSubcontractorLv = 4, kOtherLv = 8 };

LvKind KindOf(ZRLV& lv) {
  if (lv.IsNachUnternehmerLV() || dynamic_cast<ZRLVNachUnternehmer*>(&lv)) return kSubcontractorLv;
  if (lv.IsAuftragsLV()) return kOrderLv;
  if (lv.IsAngebotLV()) return kOfferLv;
  return kOtherLv;
}

std::string KindName(ZRLV& lv) {
  if (lv.IsVorwertLV()) return "a previous-value LV";
  if (lv.IsGemeinkostenLV()) return "an overhead-cost LV";
  if (lv.IsSFLV() || lv.IsSFCompLV()) return "an SF LV";
  switch (KindOf(lv)) {
    case kOfferLv: return "an offer LV";
    case kOrderLv: return "an order LV";
    case kSubcontractorLv: return "a subcontractor LV";
    default: return "an LV of another kind";
  }
}

// The LV kinds the report reads, and the words naming them.
std::pair<unsigned, std::string> KindsTakenBy(const std::string& report) {
  if (report == "bidders" || report == "nu-supplements") return {kSubcontractorLv, "a subcontractor LV"};
  // An offer LV sums no hours: the hour types are an order LV's.
  if (report == "hours") return {kOrderLv, "an order LV"};
  // The other reports read costs and prices of the LV's own calculation,
  // which a subcontractor LV does not have (its prices are its bidders').
  return {kOfferLv | kOrderLv, "an offer or an order LV"};
}

// Why the report does not read the LV, empty when it does.
std::string KindProblem(const std::string& report, ZRLV& lv) {
  const auto [kinds, words] = KindsTakenBy(report);
  if (KindOf(lv) & kinds) return {};
  std::string text = "report " + report + " takes " + words + "; the LV '" + std::string(lv.GetName()) + "' is " +
                     KindName(lv);
  if (KindOf(lv) == kSubcontractorLv && report != "hours")
    text += " (its prices are its bidders': report bidders, report nu-supplements or prices show them)";
  else if (report == "hours" && KindOf(lv) == kOfferLv)
    text += ", which sums no hours";
  return text;
}

// Renders a report of an LV of the project. 0 on success, 1 when the project
// or the LV cannot be read or the file cannot be written.
int RunReportCommand(const std::string& path, const ReportOptions& options) {
  try {
    ScratchProjectCopy scratch(path, options.name == "kas");
    auto db = ZRDatabase::Open(scratch.Path(),
                               scratch.Writable() ? ZRDatabase::ZRDB_OPEN_EXISTING : ZRDatabase::ZRDB_READONLY);
    theOptMgrPtr->SetDatabase(db.get());
    struct Detach {
      ~Detach() { theOptMgrPtr->SetDatabase(nullptr); }
    } detach;
    HeldBO held;
    for (auto& [id, number] : db->ListBusinessObjects()) {
      const ZRRuntimeClass* rc = theClassManager.GetRuntimeClassByNumber(number);
      if (!rc || !rc->IsDerivedFrom("ZRLV")) continue;
      auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(id, rc));
      if (!lv || std::string(lv->GetName()) != options.lv) continue;
      held.bo = lv;
      lv->IncrRefCounter();
      break;
    }
    auto* lv = dynamic_cast<ZRLV*>(held.bo);
    if (!lv) {
      Complain("the project has no LV named '" + options.lv + "'");
      return 1;
    }
    if (const std::string problem = KindProblem(options.name, *lv); !problem.empty()) {
      Complain(problem);
      return 1;
    }
    HeldBO heldOrder;  // released before the offer LV it was made from
    std::unique_ptr<ZRInterface> source;
    const korvel::report::EngineOptions reportOptions = korvel::report::ReportOptionsFor(options.name);
    std::string title;
    if (IsSubcontractorReport(options.name)) {
      source = NewSubcontractorReport(lv, options.name, title);
      if (!source) return 1;
    } else if (options.name == "gld") {
      if (!lv->GetActiveGLD()) {
        ZRPtrArray<ZRGLD*> glds;
        lv->GetGLDSYSArray(glds);
        if (glds.GetSize() > 0) lv->SetActiveGLD(glds.GetAt(0), 1);
      }
      if (!lv->GetActiveGLD()) {
        Complain("the LV '" + std::string(lv->GetName()) + "' has no breakdown structure (GLD) to evaluate");
        return 1;
      }
      korvel::RecalculateInMemory(*lv);
      source = std::make_unique<ZRLVGLDAuswRptIntface>(lv);
      title = "GLD-Auswertung " + std::string(lv->GetName());
    } else if (options.name == "lv") {
      korvel::RecalculateInMemory(*lv);
      // The rows of the LV's report source as it stands now, with the figures of a tender.
      source = std::make_unique<korvel::report::TenderReportSource>(lv);
      title = "Leistungsverzeichnis " + std::string(lv->GetName());
    } else if (options.name == "hours" || options.name == "result-groups" || options.name == "calc-modes") {
      korvel::RecalculateInMemory(*lv);
      if (options.name == "hours") {
        source = std::make_unique<ZRLVBasAuswInterface>(lv);
        title = "Stundenarten " + std::string(lv->GetName());
      } else if (options.name == "result-groups") {
        source = std::make_unique<ZRLVErgGrpLvInterface>(lv);
        title = "Ergebnisgruppen " + std::string(lv->GetName());
      } else {
        source = std::make_unique<CalcModesWithLvReport>(lv);
        title = "Kalkulationsarten " + std::string(lv->GetName());
      }
    } else if (IsCostTypeReport(options.name)) {
      // An order LV is read as it is; an offer LV gives the order LV made from it.
      if (options.name == "kas" && !lv->IsAuftragsLV()) lv = OrderLvFromOffer(*db, *lv, heldOrder);
      PrepareTimeLine(*lv);
      korvel::RecalculateInMemory(*lv);
      if (options.name == "kas") {
        source = std::make_unique<ZRLVKasAuswInterface>(lv);
        title = "Bauleistung je Kostenart " + std::string(lv->GetName());
      } else if (options.name == "nf") {
        source = std::make_unique<ZRLVKasNFInterface>(lv);
        title = "Vergabefaktoren " + std::string(lv->GetName());
      } else {
        source = std::make_unique<ZRLVKASZeitschieneInterface>(lv);
        title = "Vergabefaktoren je Zeitraum " + std::string(lv->GetName());
      }
    } else {
      PrepareTimeLine(*lv);
      korvel::RecalculateInMemory(*lv);
      if (options.name == "values-per-time") {
        source = std::make_unique<ZRValuePerTimeUnitRPTIFA>(lv);
        title = "Werte je Zeiteinheit " + std::string(lv->GetName());
      } else if (options.name == "cashflow") {
        source = std::make_unique<ZRLVCashFlowRPTInt>(lv);
        title = "Cashflow nach Kostenkategorien " + std::string(lv->GetName());
      } else {
        source = std::make_unique<ZRLVCashFlowVorgaengeRPTInt>(lv);
        title = "Cashflow nach Vorgängen " + std::string(lv->GetName());
      }
    }
    korvel::report::ReportRun run = korvel::report::RunReport(*source, reportOptions);
    run.names = korvel::report::ReportNamesFor(options.name);
    if (options.name == "cashflow-activities") {
      // The picture of the tasks' total prices (field 23792).
      const auto picture = reportOptions.pictures.find(23792);
      korvel::AddPriceWithoutTask(*lv, run, picture == reportOptions.pictures.end() ? "" : picture->second);
    }
    korvel::report::PrepareFigures(run, options.name, *lv);
    korvel::report::ChartData chartData;
    // Only the HTML page holds a chart.
    if (options.format != "html") {
    } else if (options.name == "values-per-time") {
      chartData = korvel::report::ValuesPerTimeChart(run, lv->GetEvaluationUnit());
    } else if (options.name == "cashflow") {
      chartData = korvel::report::CashFlowChart(run);
    } else if (options.name == "cashflow-activities") {
      chartData = korvel::report::ActivityCashFlowChart(run);
    } else if (IsCostTypeReport(options.name)) {
      chartData = korvel::report::CostTypeChart(run, options.name == "nf-timeline");
    }
    // Every series of the charts is an amount in the calculation currency
    // (another currency's converted into it).
    chartData.unit = korvel::format::CurrencyCode(ZRString());
    const std::string chart = korvel::report::TimeChartSvg(chartData);
    korvel::report::ShowCodesAsWords(run, *lv);
    // The report is written as it is made, to stdout or into the output file.
    auto write = [&](korvel::report::TextSink& sink) {
      if (options.format == "csv") {
        korvel::report::WriteCsv(run, sink);
      } else {
        korvel::report::WriteHtml(run, title, chart, sink);
      }
    };
    if (ToStdout(options)) {
      write(Stdout());  // a failure is told when standard output is closed
    } else {
      korvel::output::OutputFile file(options.out, options.force);
      if (const std::string problem = file.Open(); !problem.empty()) {
        Complain(problem);
        return 1;
      }
      write(file.Sink());
      const korvel::output::OutputResult result = file.Commit(path);
      if (!result.problem.empty()) {
        Complain(result.problem);
        return 1;
      }
    }
    return g_reportedProblems > 0 ? 1 : 0;
  } catch (const ZRException& e) {
    Complain(WithoutScratchPath(std::string(e.ErrorString())));
    return 1;
  }
}

}  // namespace

namespace {

int RunCommandLine(int argc, char** argv) {
  InstallCurrencies();
  korvel::format::InstallCurrencyDecimals();
  InstallCostCategories();
  std::string project;
  bool projectGiven = false;
  std::string command;
  ReportOptions report;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--version") {
      Print(std::string("korvel ") + KORVEL_VERSION_STRING + " (" + KORVEL_GIT_REVISION + ")\n");
      return 0;
    } else if (arg == "--help" || arg == "-h") {
      Print(Usage());
      return 0;
    } else if (arg == "--project" || arg.rfind("--project=", 0) == 0) {
      if (projectGiven) return CommandLineError("--project is given twice");
      if (arg == "--project") {
        if (++i >= argc) return CommandLineError("--project needs a file name");
        project = argv[i];
      } else {
        project = arg.substr(std::strlen("--project="));
      }
      if (project.empty()) return CommandLineError("--project needs a file name");
      projectGiven = true;
    } else if (command == "report" && arg == "--force") {
      if (report.force) return CommandLineError("--force is given twice");
      report.force = true;
    } else if (command == "report" && (OptionName(arg) == "--lv" || OptionName(arg) == "--format" ||
                                       OptionName(arg) == "--out")) {
      // --name value or --name=value
      const std::string name = OptionName(arg);
      std::string given;
      if (name == arg) {
        if (++i >= argc) return CommandLineError(name + " needs a value");
        given = argv[i];
      } else {
        given = arg.substr(name.size() + 1);
      }
      if (given.empty()) return CommandLineError(name + " needs a value");
      std::string& value = name == "--lv" ? report.lv : name == "--format" ? report.format : report.out;
      if (!value.empty()) return CommandLineError(name + " is given twice");
      value = given;
    } else if (!arg.empty() && arg[0] == '-') {
      return CommandLineError("unknown option '" + arg + "'");
    } else if (command == "report" && report.name.empty()) {
      report.name = arg;
    } else if (command.empty()) {
      command = arg;
    } else if (command == "sample" && !projectGiven) {
      project = arg;
      projectGiven = true;
    } else {
      return CommandLineError("unexpected argument '" + arg + "' after the command " + command);
    }
  }
  if (command.empty()) command = "info";
  if (command == "sample") {
    if (project.empty()) return CommandLineError("sample needs a file name (korvel sample FILE)");
    SetMessageSink(PrintMessage);
    ZRModelMessageBridge messages;
    try {
      Print(korvel::WriteSampleProject(project, 0, NewOfferLV, korvel::RecalculateAndFormatPrices));
      // The LVs of the other kinds, so that every report has data: the order
      // LV generated from the offer LV and a subcontractor LV in the order
      // phase with its award units, bidders, prices and supplements.
      korvel::AddSampleOrderLV(project, "Rohbau");
      korvel::AddSampleSubcontractorLV(project);
      Print(std::string("\nLV ") + korvel::kSampleOrderLVName +
            ": order LV generated from the offer LV Rohbau\n"
            "LV NU Rohbau: subcontractor LV in the order phase, award units AE1 (three bidders with "
            "prices, awarded, two supplements) and AE2 (one bidder, no award)\n");
      return g_reportedProblems > 0 ? 1 : 0;
    } catch (const ZRException& e) {
      Complain(e.ErrorString());
      return 1;
    }
  }
  if (command == "report") {
    if (report.name != "gld" && report.name != "lv" && report.name != "values-per-time" &&
        report.name != "cashflow" && report.name != "cashflow-activities" && report.name != "hours" &&
        report.name != "result-groups" && report.name != "calc-modes" && !IsCostTypeReport(report.name) &&
        !IsSubcontractorReport(report.name)) {
      return CommandLineError(report.name.empty()
                                  ? std::string("report needs a report name (gld, lv, values-per-time, cashflow, "
                                                "cashflow-activities, hours, result-groups, calc-modes, kas, nf, nf-timeline, "
                                                "bidders, nu-supplements)")
                                  : "unknown report '" + report.name + "'");
    }
    if (report.lv.empty()) return CommandLineError("report needs the LV: --lv NAME");
    if (report.format != "csv" && report.format != "html") return CommandLineError("report needs --format csv or html");
    if (project.empty()) return CommandLineError(command + " needs a project: --project FILE");
    if (report.force && report.out.empty()) return CommandLineError("--force needs --out FILE");
    if (report.force && ToStdout(report)) return CommandLineError("--force needs --out FILE: --out - writes to standard output");
    if (!ToStdout(report)) {
      // A place that cannot be written is no fault of the command line.
      const std::string problem = korvel::output::OutputPathProblem(report.out, project, report.force);
      if (!problem.empty()) {
        Complain(problem);
        return 1;
      }
    }
    SetMessageSink(PrintMessage);
    ZRModelMessageBridge messages;
    return RunReportCommand(project, report);
  }
  if (command == "calcdump") {
    if (project.empty()) return CommandLineError(command + " needs a project: --project FILE");
    SetMessageSink(PrintMessage);
    ZRModelMessageBridge messages;
    try {
      Print(korvel::CalcDumpOfProject(project));
      return g_reportedProblems > 0 ? 1 : 0;
    } catch (const ZRException& e) {
      Complain(e.ErrorString());
      return 1;
    }
  }
  Command what;
  if (command == "info") {
    what = Command::Info;
  } else if (command == "prices") {
    what = Command::Prices;
  } else if (command == "demo") {
    what = Command::Demo;
  } else {
    return CommandLineError("unknown command '" + command + "'");
  }
  if (project.empty()) return CommandLineError(command + " needs a project: --project FILE");
  SetMessageSink(PrintMessage);
  ZRModelMessageBridge messages;
  if (theAppPtr->GetUserName().empty()) {
    const char* user = std::getenv("USER");
    theAppPtr->SetUserName(user ? user : "korvel");
  }
  return ShowProject(project, what);
}

}  // namespace

int main(int argc, char** argv) {
  int status = RunCommandLine(argc, argv);
  // Output lost on the way (a full disk, a closed pipe) is a failure: it is
  // told with its reason, and the run does not end as a success. stdout is
  // closed here so that an error only the close reports is seen too.
  if (Stdout().Flush() && ::close(STDOUT_FILENO) != 0 && errno != EBADF) Stdout().Fail(errno);
  if (const std::string problem = Stdout().Problem(); !problem.empty()) {
    Complain(problem);
    if (status == 0) status = 1;
  }
  return status;
}
