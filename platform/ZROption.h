#pragma once
// ZROption: one option of the option store, by its id. The option classes of
// the model derive from it and keep their value in their own type; storing
// and reading go through the option manager for a business-object category
// (or the application, for none).

#include "support/ZRString.h"

class ZRBOCategory;

class ZROption {
 public:
  explicit ZROption(unsigned id) : m_id(id) {}
  ZROption(const ZROption&) = default;
  ZROption& operator=(const ZROption&) = default;
  virtual ~ZROption() = default;

  unsigned GetId() const { return m_id; }
  // Reads the option's text for the context; false (nothing changed) when none is stored.
  bool Load(const ZRBOCategory* context = nullptr);
  // Writes the option's text for the context.
  void Save(const ZRBOCategory* context = nullptr) const;

 protected:
  // The value as the store keeps it, and back; false for a text the option cannot read.
  virtual ZRString ToText() const = 0;
  virtual bool FromText(const ZRString& text) = 0;

 private:
  unsigned m_id;
};
