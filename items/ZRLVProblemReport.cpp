/*
 * Turns the diagnostic state left by a calculation into a text file and tells the user about it in
 * message boxes. WriteLVProblemReport finds the directory, announces the report, assembles the
 * text and then has it written through a temporary file and a rename. The same message text goes
 * into the first box and into the file. Failures of these steps meet in one handler, and the state
 * is reset on the way out.
 */
#include "items/ZRLVProblemReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "calc/ZRLVCalcDiagnostics.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "lv/ZRLV.h"
#include "lv/ZRScopeExit.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRCurrencyKAW.h"
#include "support/ZRFileVersionInfo.h"
#include "support/ZRRegistry.h"
#include "support/ZRTimestamp.h"
#include "support/ZRTrace.h"

namespace korvel {

namespace {

const char* const kSeparator = "\r\n-----------------------------------------------------------";

// The name passed in brings the opening bracket and the closing one is added here: "X [" with
// versions 1.2 and 7 gives "X [1.2 - Build 7]".
ZRString Versions(const char* name, const ZRString& path) {
  ZRFileVersionInfo info;
  info.Load(path.c_str());  // without version information both texts stay empty
  return ZRString(name) + info.GetFileVersion() + " - Build " + info.GetProductVersion() + "]";
}

// The directory of a file path, with its closing '/'; empty without one.
ZRString DirectoryOf(const ZRString& path) {
  // Keeping the slash lets the caller append a file name directly: "/a/b/c.so" gives "/a/b/",
  // while "c.so" gives an empty text.
  const std::string p(path);
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? ZRString() : ZRString(p.substr(0, slash + 1));
}

ZRString KeyOrUnknown(const ZRString& key) { return key.IsEmpty() ? ZRString("???") : key; }

// Writes the text to a new file in the directory, created exclusively (mode
// 0600, never through a link), then renamed to the report's name.
bool WriteReportFile(const ZRString& dir, const std::string& content) {
  // mkstemp replaces the six X in place, so the name needs a writable buffer. The file lies in the
  // target directory so that the rename stays within one file system and replaces an older report
  // in one step.
  std::string temp = std::string(dir) + kProblemReportFileName + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0600) == 0;
  std::size_t done = 0;
  while (ok && done < content.size()) {
    // write may take fewer bytes than asked: if 4096 of 10000 are accepted, the next round starts
    // at offset 4096 and asks for 5904.
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  // A delayed write error can surface at close, so it counts as a failure: the rename is skipped
  // and an earlier report stays as it was.
  if (close(fd) != 0) ok = false;
  if (ok) ok = std::rename(temp.c_str(), (std::string(dir) + kProblemReportFileName).c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

ZRString GetSupportContact() {
  ZRRegistry registry(ZRRegistry::kVendorUser, "Korvel");
  ZRString contact;
  if (registry.GetValue("SupportContact", contact) && !contact.IsEmpty()) return contact;
  return "(kein Support-Kontakt eingerichtet)";
}

bool WriteLVProblemReport(ZRLV* lv) {
  calcdiag::State& state = calcdiag::Get();
  if (!state.problem) return false;
  // Runs on every later exit, exceptions included. The state is held by reference, so its texts
  // must be used before then.
  ScopeExit reset([] { calcdiag::Reset(); });
  ZRString second;
  bool written = false;
  try {
    const ZRString contact = GetSupportContact();
    ZRTimestamp stamp(ZRDate(ZRDate::SPECIAL_TODAY), ZRTime(0));
    const TraceDirectory dir = FindTraceDirectory(1);
    // Thrown before the first box, so without a directory the user sees only the error box of the
    // handler.
    if (dir.path.IsEmpty() || dir.error != 0) throw std::runtime_error("no trace directory");
    const ZRString path = dir.path + kProblemReportFileName;
    const ZRString library = ZRFileVersionInfo::GetLibraryPath();
    ZRString message = state.headline + "\r\n" + stamp.Format(ZRString()) + "\r\n\r\n" +
                       Versions("Korvel.dll:  [", library) + "\r\n" +
                       Versions("Moneta.dll: [", DirectoryOf(library) + "Moneta.dll") + "\r\n\r\n" +
                       "Protokoll der internen Rechenwerte wird nach Betätigung von <OK> erstellt und in der Datei\r\n";
    ZRString line;
    line.Format("%s gespeichert.\r\n", path.c_str());
    message += line;
    message += "Weiterhin wird diese Datei in einem Notepad-Fenster zur Ansicht gebracht.\r\n";
    if (state.overflow == 0) {
      message += "Bitte die Datei umgehend sichern (kopieren) und dann unbedingt per Mail senden an\r\n\r\n";
      message += contact + "\r\n\r\n";
      message += "Bitte ggf. Daten speichern, dann ORVEX beenden und neu starten.\r\n\r\n";
    }
    host::ShowMessageBox(message);

    ZRString project = ZRString(kSeparator) + "\r\nProjekt: " + ZRString("??????") +
                       "\r\nKalkulationswährung KAW:  [" + KeyOrUnknown(theCurrencyConversionManager.GetBOKeyKAW()) +
                       "]" + "\r\nVertragswährung VTW:      [" + KeyOrUnknown(currency::GetBOKeyVTW()) + "]";
    ZRString lvBlock;
    // Both formats take the same single argument, padded on the right to 40 characters: a name of
    // 12 gets 28 blanks. A null LV gives an empty name and the second format.
    lvBlock.Format(lv && lv->IsAngebotsKopie() ? "\r\nLV-Name: %-40s  \r\nLV-Typ: Angebotskopie-LV"
                                               : "\r\nLV-Name: %-40s  \r\nLV-Typ: EKT-LV",
                   lv ? lv->GetName().c_str() : "");
    lvBlock = ZRString(kSeparator) + lvBlock + "\r\nMengentyp: " + state.mengenTypText + kSeparator +
              "\r\nHier beginnt die Darstellung der LV-Rechenwerte";
    const ZRString keyBlock = ZRString("\r\nTRWs in ZRLVKostenartKey: ") + ZRLVKostenartKey::GetStringToHashTraceInfo();
    const std::string content = std::string("\r\nZEPH 133390 -- TRACE ANFANG\r\n") + std::string(message) +
                                std::string(project) + std::string(lvBlock) + std::string(keyBlock) +
                                std::string(state.trace) + "\r\nZEPH 133390 -- TRACE ENDE\r\n";
    if (!WriteReportFile(dir.path, content)) throw std::runtime_error("the report cannot be written");
    // Set before the viewer and the second box, so a standard exception from either still answers
    // true and shows no error box.
    written = true;
    host::ShowFileToUser(std::string(path));
    if (state.overflow == 0) {
      second.Format("ZEPH 133390 -- Bitte die Datei %s umgehend\r\n", path.c_str());
      second += "sichern (kopieren) und dann unbedingt per Mail senden an\r\n\r\n";
      second += contact + "\r\n\r\n";
      second += "Vielen Dank!\r\n";
      host::ShowMessageBox(std::string(second));
    }
  } catch (const std::exception&) {
    if (!written) {
      second += "ZEPH 133390 -- Fehler beim Erzeugen der Datei ORVEX_LVProblem5.TXT !\r\n\r\n";
      host::ShowMessageBox(std::string(second));
    }
  }
  return written;
}

}  // namespace korvel
