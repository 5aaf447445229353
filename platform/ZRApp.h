#pragma once
// The application object and the host's settings: the user name, status text
// and progress of the main window, the application profile ("Globals" keys)
// and the installation switches (theConfiguration). Everything is settable by
// the host and by tests; switches and profile values default to off (0).

#include <cstdint>
#include <map>
#include <string>

#include "support/ZRString.h"

class ZROrvexApp {
 public:
  ZRString GetUserName() const { return m_userName; }
  void SetUserName(const ZRString& name) { m_userName = name; }

  void SetStatusText(const ZRString& text) { m_statusText = text; }
  const ZRString& GetStatusText() const { return m_statusText; }
  void SetProgress(int percent) { m_progress = percent; }
  int GetProgress() const { return m_progress; }

  // The progress indicator of the main window: text, range, position and
  // finish. Tests observe it through the recorded state or a hook that sees
  // every call ('T' text, 'R' range, 'P' position, 'F' finish).
  struct ProgressState {
    ZRString text;
    int low = 0;
    int high = 0;
    int pos = 0;
    int finishCount = 0;
  };
  using ProgressHook = void (*)(char op, const ZRString& text, int a, int b);
  void SetProgressText(const ZRString& text) {
    m_progressState.text = text;
    if (m_progressHook) m_progressHook('T', text, 0, 0);
  }
  void SetProgressRange(int low, int high) {
    m_progressState.low = low;
    m_progressState.high = high;
    if (m_progressHook) m_progressHook('R', ZRString(), low, high);
  }
  void SetProgressPos(int pos) {
    m_progressState.pos = pos;
    if (m_progressHook) m_progressHook('P', ZRString(), pos, 0);
  }
  void FinishProgress() {
    ++m_progressState.finishCount;
    if (m_progressHook) m_progressHook('F', ZRString(), 0, 0);
  }
  const ProgressState& GetProgressState() const { return m_progressState; }
  void ResetProgressState() { m_progressState = ProgressState(); }
  // Installs a hook and answers the former one.
  ProgressHook SetProgressHook(ProgressHook hook) {
    ProgressHook old = m_progressHook;
    m_progressHook = hook;
    return old;
  }

  // The text display of the main window: a text shown over the work area
  // while a long step runs, and its taking down. Tests read the state.
  void ShowMainWindowText(const ZRString& text) {
    m_mainWindowText = text;
    m_mainWindowTextShown = true;
    ++m_mainWindowTextShows;
  }
  void HideMainWindowText() { m_mainWindowTextShown = false; }
  bool IsMainWindowTextShown() const { return m_mainWindowTextShown; }
  const ZRString& GetMainWindowText() const { return m_mainWindowText; }
  int GetMainWindowTextShows() const { return m_mainWindowTextShows; }
  void ResetMainWindowText() {
    m_mainWindowText = ZRString();
    m_mainWindowTextShown = false;
    m_mainWindowTextShows = 0;
  }

  // Application profile: integer values by section and key.
  int GetProfileInt(const ZRString& section, const ZRString& key, int defaultValue) const;
  void SetProfileInt(const ZRString& section, const ZRString& key, int value);
  void ClearProfile() { m_profile.clear(); }

 private:
  ZRString m_userName;
  ZRString m_statusText;
  int m_progress = 0;
  ProgressState m_progressState;
  ProgressHook m_progressHook = nullptr;
  ZRString m_mainWindowText;
  bool m_mainWindowTextShown = false;
  int m_mainWindowTextShows = 0;
  std::map<std::string, int> m_profile;
};

extern ZROrvexApp* theAppPtr;

// Installation switches (WithZeitschiene, WithMaterialSpecials, ...), off unless set.
class ZRConfiguration {
 public:
  bool IsOn(const ZRString& name) const;
  void Set(const ZRString& name, bool on);
  void Clear() {
    m_switches.clear();
    ++m_stamp;
  }
  // Changes with every Set and Clear: an answer kept with the stamp it was
  // read at holds while the stamp is the same.
  std::uint64_t Stamp() const { return m_stamp; }
  bool WithZeitschiene() const { return IsOn("WithZeitschiene"); }
  bool WithZeitschiene_2() const { return IsOn("WithZeitschiene_2"); }
  bool WithMaterialSpecials() const { return IsOn("WithMaterialSpecials"); }
  bool WithLeMeldgVorgang() const { return IsOn("WithLeMeldgVorgang"); }
  bool WithQuellmarSpecials() const { return IsOn("WithQuellmarSpecials"); }
  bool WithTarvikSpecials() const { return IsOn("WithTarvikSpecials"); }
  bool WithLeistungVergabe() const { return IsOn("WithLeistungVergabe"); }
  bool WithZRSpecials() const { return IsOn("WithZRSpecials"); }
  bool WithDornvaleSpecials() const { return IsOn("WithDornvaleSpecials"); }
  // LE quantities reported on internal positions down to their reporting level.
  bool WithLEMengeIPos() const { return IsOn("WithLEMengeIPos"); }
  // The second status scheme of supplements.
  bool WithNTStatusQRD() const { return IsOn("WithNTStatusQRD"); }
  // The program version of this build, unless the installation names another.
  ZRString GetORVEXVersion() const;
  // An empty text restores the version of the build.
  void SetORVEXVersion(const ZRString& version) { m_version = version; }

 private:
  std::map<std::string, bool> m_switches;
  std::uint64_t m_stamp = 0;
  ZRString m_version;
};

extern ZRConfiguration theConfiguration;

