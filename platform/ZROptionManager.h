#pragma once
// Numeric and text options of the framework. An option is read for a context:
// a business-object category, or the application. The project database holds
// the options set for the project (table ZR_OPTIONS); the host and tests set
// defaults. A category's option falls back to the application's.
// GetOption answers non-zero only when the option exists.

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/ZROption.h"
#include "support/ZRString.h"

class ZRBOCategory;
class ZRDatabase;
class ZROrvexApp;

class ZROptionManager {
 public:
  // The option of the id for the context (falling back to the application's
  // like GetOption); empty when there is none.
  std::optional<ZROption> FindOption(unsigned id, const ZRBOCategory* context = nullptr) const;
  int GetOption(unsigned id, short& value, const ZRBOCategory* context = nullptr) const;
  int GetOption(unsigned id, int& value, const ZRBOCategory* context = nullptr) const;
  int GetOption(unsigned id, long& value, const ZRBOCategory* context = nullptr) const;
  int GetOption(unsigned id, double& value, const ZRBOCategory* context = nullptr) const;
  int GetOption(unsigned id, ZRString& value, const ZRBOCategory* context = nullptr) const;
  // The application as context.
  template <class V>
  int GetOption(unsigned id, V& value, const ZROrvexApp*) const {
    return GetOption(id, value, static_cast<const ZRBOCategory*>(nullptr));
  }

  // Stores an option in the project database (of SetDatabase).
  void SetOption(unsigned id, const ZRString& value, const ZRBOCategory* context = nullptr);
  // Defaults of the host and of tests.
  void SetDefault(unsigned id, const ZRString& value, const ZRBOCategory* context = nullptr);
  void RemoveDefault(unsigned id, const ZRBOCategory* context = nullptr);
  void ClearDefaults() { m_defaults.clear(); }
  // The project whose options are read (none: defaults only).
  void SetDatabase(ZRDatabase* db);
  ZRDatabase* GetDatabase() const;

 private:
  bool Find(unsigned id, const ZRBOCategory* context, ZRString& text) const;
  std::map<std::pair<unsigned, std::string>, ZRString> m_defaults;
  int m_dbIdx = -1;
};

extern ZROptionManager* theOptMgrPtr;
