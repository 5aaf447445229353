/*
 * Looks an option up in the project database first and then in the defaults held in memory; for a
 * category without an entry in either, it repeats both steps for the application. The typed reads
 * all get their text through Find and convert it, leaving the caller's value alone on failure.
 * SetOption writes to the database only, SetDefault to memory only.
 */
#include "platform/ZROptionManager.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/ZRBO.h"
#include "platform/ZRDatabase.h"

namespace {

const char* kApplication = "APP";

std::string ContextName(const ZRBOCategory* context) {
  return context ? std::string(context->GetContextName()) : std::string(kApplication);
}

// The empty text is refused first, since strtoll would read it as 0 with nothing left over. errno
// is cleared because strtoll sets it on overflow but never resets it. "12x" fails at the leftover
// x.
bool ParseLong(const ZRString& text, long long lo, long long hi, long long& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || !end || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

// The limits of T are checked before the cast, so "40000" read into a 16-bit short answers 0
// instead of wrapping.
template <class T>
int GetInteger(const ZROptionManager& mgr, unsigned id, T& value, const ZRBOCategory* ctx) {
  ZRString text;
  if (!mgr.GetOption(id, text, ctx)) return 0;
  long long v;
  if (!ParseLong(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v)) return 0;
  value = static_cast<T>(v);
  return 1;
}

}  // namespace

namespace {
ZROptionManager g_optionManager;
}  // namespace
// A constant initialisation: the pointer is valid before any dynamic initialiser runs.
ZROptionManager* theOptMgrPtr = &g_optionManager;

bool ZROptionManager::Find(unsigned id, const ZRBOCategory* context, ZRString& text) const {
  std::string ctx = ContextName(context);
  if (ZRDatabase* db = GetDatabase()) {
    try {
      if (db->ReadOption(id, ctx, text)) return true;
    } catch (const ZRException&) {
      // An unreadable option table answers from the defaults.
    }
  }
  auto it = m_defaults.find({id, ctx});
  if (it != m_defaults.end()) {
    text = it->second;
    return true;
  }
  // Recurses once at most, as the second call has no context. A category's default therefore wins
  // over an application value stored in the database.
  return context ? Find(id, nullptr, text) : false;
}

// Converts the digits, not the character: "1" gives the value 1, not '1'.
int ZROption::GetValue(char& value) const {
  long long v;
  if (!ParseLong(m_text, std::numeric_limits<char>::min(), std::numeric_limits<char>::max(), v)) return 0;
  value = static_cast<char>(v);
  return 1;
}

std::optional<ZROption> ZROptionManager::FindOption(unsigned id, const ZRBOCategory* context) const {
  ZRString text;
  if (!Find(id, context, text)) return std::nullopt;
  return ZROption(id, text);
}

int ZROptionManager::GetOption(unsigned id, ZRString& value, const ZRBOCategory* context) const {
  ZRString text;
  if (!Find(id, context, text)) return 0;
  value = text;
  return 1;
}

int ZROptionManager::GetOption(unsigned id, short& value, const ZRBOCategory* context) const {
  return GetInteger(*this, id, value, context);
}
int ZROptionManager::GetOption(unsigned id, int& value, const ZRBOCategory* context) const {
  return GetInteger(*this, id, value, context);
}
int ZROptionManager::GetOption(unsigned id, long& value, const ZRBOCategory* context) const {
  return GetInteger(*this, id, value, context);
}

// strtod follows the numeric locale, so "1.5" is refused where the decimal point is a comma.
int ZROptionManager::GetOption(unsigned id, double& value, const ZRBOCategory* context) const {
  ZRString text;
  if (!Find(id, context, text) || text.empty()) return 0;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || !end || *end != '\0') return 0;
  value = v;
  return 1;
}

void ZROptionManager::SetOption(unsigned id, const ZRString& value, const ZRBOCategory* context) {
  ZRDatabase* db = GetDatabase();
  if (!db) throw ZRDbException("SetOption", "no project database for options");
  db->WriteOption(id, ContextName(context), value);
}

void ZROptionManager::SetDefault(unsigned id, const ZRString& value, const ZRBOCategory* context) {
  m_defaults[{id, ContextName(context)}] = value;
}

void ZROptionManager::RemoveDefault(unsigned id, const ZRBOCategory* context) {
  m_defaults.erase({id, ContextName(context)});
}

// Keeps the index, not the pointer; GetDatabase looks it up anew on each call.
void ZROptionManager::SetDatabase(ZRDatabase* db) { m_dbIdx = db ? db->GetDbIdx() : -1; }

ZRDatabase* ZROptionManager::GetDatabase() const { return theDatabaseManager.SafeGetDatabase(m_dbIdx); }
