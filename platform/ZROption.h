#pragma once
// ZROption: one option of the option store, by its id, with the text it was
// found with. The option classes of the model derive from it and keep their
// value in their own type (ToText/FromText); storing and reading go through
// the option manager for a business-object category (or the application, for
// none).

#include <utility>

#include "support/ZRString.h"

class ZRBOCategory;

class ZROption {
 public:
  explicit ZROption(unsigned id, ZRString text = {}) : m_id(id), m_text(std::move(text)) {}
  ZROption(const ZROption&) = default;
  ZROption& operator=(const ZROption&) = default;
  virtual ~ZROption() = default;

  unsigned GetId() const { return m_id; }
  // The text as the store holds it (as last read).
  const ZRString& GetText() const { return m_text; }
  // The value as a small number (the on/off switches): 1 when the text is a
  // whole number in the range of a char, else 0 and the value stays as it is.
  int GetValue(char& value) const;

  // Reads the option's text for the context; false (nothing changed) when none
  // is stored or the option cannot read it.
  bool Load(const ZRBOCategory* context = nullptr);
  // Writes the option's text for the context.
  void Save(const ZRBOCategory* context = nullptr) const;

 protected:
  // The value as the store keeps it, and back; false for a text the option cannot read.
  virtual ZRString ToText() const { return m_text; }
  virtual bool FromText(const ZRString&) { return true; }

 private:
  unsigned m_id;
  ZRString m_text;
};
