// korvel: the command-line host of the library. It stands in for the
// application: it opens a project file through the platform layer, installs
// the host services (messages, resource strings) and drives the model.

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "lv/ZRLVSample.h"
#include "lv/ZRModelMessageBridge.h"
#include "tools/HostLvKinds.h"
#include "tools/HostResources.h"

namespace {

void PrintUsage() {
  std::printf(
      "usage: korvel [--version] [--help] [--project FILE] [COMMAND]\n"
      "\n"
      "Commands:\n"
      "  info     show the business objects the project holds (the default)\n"
      "  demo     create the project file (with a sample LV) when missing and show\n"
      "           what it holds, with the item tree of each LV\n"
      "  sample FILE  create a new project file with a sample offer LV, save it, read\n"
      "               it back over a new connection, print its item tree, recalculate\n"
      "               it and print the prices of its positions and groups and its total\n"
      "\n"
      "A project file is an SQLite database made by korvel; 'info' reads it without\n"
      "changing a byte. The exit code is 1 when the project or one of its objects\n"
      "cannot be read (each named on stderr), 2 for a wrong command line.\n");
}

// Every message of the model goes to stderr; questions are answered with their default.
int PrintMessage(const ZRUserMessage& m) {
  std::fprintf(stderr, "korvel: %s%s\n", m.sender.empty() ? "" : (m.sender + ": ").c_str(), m.text.c_str());
  return korvel::host::IDOK;
}

// The currencies of the application: prices are calculated in EUR; cost
// lines may be in CHF, at a fixed rate.
void InstallCurrencies() {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(1.25));
  theCurrencyConversionManager.SetDecimals("EUR", 2, 2);
  theCurrencyConversionManager.SetDecimals("CHF", 2, 2);
}

// A new project gets the sample offer LV of groups and priced positions.
void AddDemoObject(ZRDatabase& db) {
  if (!db.ListBusinessObjects().empty()) return;
  korvel::SaveSampleLV(db, 0, korvel::hostapp::MakeOfferLV);
}

// Lets go of a business object the host held, on every path.
struct HeldBO {
  ZRBO* bo = nullptr;
  ~HeldBO() {
    if (bo) bo->Delete();
  }
};

// Prints what the project holds. 0 when every business object could be
// read; 1 when the project or one of its objects could not (each named on
// stderr with the reason).
int ShowProject(const std::string& path, bool create) {
  int status = 0;
  try {
    auto db = ZRDatabase::Open(path, create ? ZRDatabase::ZRDB_CREATE : ZRDatabase::ZRDB_READONLY);
    theOptMgrPtr->SetDatabase(db.get());
    struct Detach {
      ~Detach() { theOptMgrPtr->SetDatabase(nullptr); }
    } detach;
    if (create) AddDemoObject(*db);
    auto list = db->ListBusinessObjects();
    std::printf("project %s: %zu business object(s)\n", path.c_str(), list.size());
    for (auto& [id, number] : list) {
      const ZRRuntimeClass* rc = theClassManager.GetRuntimeClassByNumber(number);
      const std::string hex = korvel::pid::Hex(id);
      std::string line = hex + "  ";
      if (!rc) {
        line += "(unknown class number " + std::to_string(number) + ")";
        std::fprintf(stderr, "korvel: object %s: unknown class number %u\n", hex.c_str(), number);
        status = 1;
      } else {
        line += rc->m_className;
        try {
          HeldBO held;
          held.bo = dynamic_cast<ZRBO*>(db->LoadObject(id, rc));
          if (!held.bo) throw ZRDbException("LoadObject", "its row is missing");
          held.bo->IncrRefCounter();
          line += "  " + std::string(held.bo->GetName());
          // The demo shows the item tree of each LV as well.
          if (auto* lv = dynamic_cast<ZRLV*>(held.bo); lv && create) {
            std::string tree = korvel::FormatLVTree(*lv);
            tree.erase(0, tree.find('\n') + 1);  // the LV line is the line above
            for (std::size_t at = 0; at < tree.size(); at = tree.find('\n', at) + 1) tree.insert(at, "  ");
            line += "\n" + tree;
            if (!line.empty() && line.back() == '\n') line.pop_back();
          }
        } catch (const ZRException& e) {
          line += "  (unreadable: " + std::string(e.ErrorString()) + ")";
          std::fprintf(stderr, "korvel: object %s (%s) could not be read: %s\n", hex.c_str(), rc->m_className,
                       e.ErrorString().c_str());
          status = 1;
        }
      }
      std::printf("  %s\n", line.c_str());
    }
    return status;
  } catch (const ZRException& e) {
    std::fprintf(stderr, "korvel: %s\n", e.ErrorString().c_str());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  korvel::hostapp::InstallResourceStrings();
  InstallCurrencies();
  std::string project;
  std::string command = "info";
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "--version")) {
      std::printf("korvel %s (%s)\n", KORVEL_VERSION_STRING, KORVEL_GIT_REVISION);
      return 0;
    } else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      PrintUsage();
      return 0;
    } else if (!std::strcmp(arg, "--project")) {
      if (++i >= argc) {
        std::fprintf(stderr, "korvel: --project needs a file name\n");
        return 2;
      }
      project = argv[i];
      if (project.empty()) {
        std::fprintf(stderr, "korvel: --project needs a file name\n");
        return 2;
      }
    } else if (arg[0] == '-') {
      std::fprintf(stderr, "korvel: unknown option '%s'\n", arg);
      PrintUsage();
      return 2;
    } else if (command == "sample" && project.empty()) {
      project = arg;
    } else {
      command = arg;
    }
  }
  if (command == "sample") {
    if (project.empty()) {
      std::fprintf(stderr, "korvel: sample needs a file name\n");
      return 2;
    }
    SetMessageSink(PrintMessage);
    ZRModelMessageBridge messages;
    try {
      std::fputs(korvel::WriteSampleProject(project, 0, korvel::hostapp::MakeOfferLV).c_str(), stdout);
      return 0;
    } catch (const ZRException& e) {
      std::fprintf(stderr, "korvel: %s\n", e.ErrorString().c_str());
      return 1;
    }
  }
  if (command != "info" && command != "demo") {
    std::fprintf(stderr, "korvel: unknown command '%s'\n", command.c_str());
    return 2;
  }
  if (project.empty()) {
    PrintUsage();
    return 0;
  }
  SetMessageSink(PrintMessage);
  if (theAppPtr->GetUserName().empty()) {
    const char* user = std::getenv("USER");
    theAppPtr->SetUserName(user ? user : "korvel");
  }
  return ShowProject(project, command == "demo");
}
