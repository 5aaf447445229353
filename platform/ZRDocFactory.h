#pragma once
// The document factory of the framework: which business objects are open in
// a document of the application, and the menu command templates it offers.
// The host (or a test) registers a document when it opens one and removes it
// when it closes it, and registers the templates it has.

#include <map>

class ZRBO;

// An open document: the object it shows (the in-memory object the
// application edits, which may differ from the one a caller holds).
class ZRDocument {
 public:
  explicit ZRDocument(ZRBO* object = nullptr) : m_object(object) {}
  ZRBO* GetObject() const { return m_object; }
  // The views of the document show the object anew (the hint tells them
  // what changed, 0: everything); the host counts the calls.
  void UpdateAllViews(long hint) {
    ++m_updates;
    m_lastHint = hint;
  }
  int GetUpdateCount() const { return m_updates; }
  long GetLastHint() const { return m_lastHint; }

 private:
  ZRBO* m_object;
  int m_updates = 0;
  long m_lastHint = 0;
};

class ZRDocFactory {
 public:
  // The open document of the object, null when none.
  ZRDocument* LookupDoc(const ZRBO* object) {
    auto it = m_docs.find(object);
    return it == m_docs.end() ? nullptr : &it->second;
  }
  void OpenDoc(const ZRBO* object, ZRBO* docObject) { m_docs[object] = ZRDocument(docObject); }
  void CloseDoc(const ZRBO* object) { m_docs.erase(object); }
  void CloseAll() { m_docs.clear(); }

  // The menu command template of the id, null when the factory has none.
  const void* GetMenuCmdTemplate(unsigned id) const {
    auto it = m_templates.find(id);
    return it == m_templates.end() ? nullptr : &it->second;
  }
  void SetMenuCmdTemplate(unsigned id, bool offered) {
    if (offered)
      m_templates[id] = id;
    else
      m_templates.erase(id);
  }
  void ClearMenuCmdTemplates() { m_templates.clear(); }

 private:
  std::map<const ZRBO*, ZRDocument> m_docs;
  std::map<unsigned, unsigned> m_templates;
};

inline ZRDocFactory theDocFactory;
