#pragma once
// ZRLVException: the exception of the bill-of-quantities model for structural
// faults (an operation that needs the item tree of an LV finds none, an edit of
// the item tree cannot be carried out, a walk meets a null item). It carries
// the class and the operation that raised it and a short German message; the
// texts are fixed literals, so the message reads the same everywhere.
// It belongs to the ZRException family: a handler that catches ZRException&
// receives it with its own ErrorString.

#include "support/ZRException.h"
#include "support/ZRString.h"

class ZRLVException : public ZRException {
 public:
  // The text, the class name, the operation name. Building it neither traces
  // nor shows anything.
  ZRLVException(ZRString text, ZRString className, ZRString method);
  ZRLVException(const ZRLVException& other);
  ZRLVException& operator=(const ZRLVException& other);
  ~ZRLVException() override = default;

  // "Interner Fehler: " directly followed by the text.
  ZRString ErrorString() const override;
  // The caption of the family: "Exception ausgeloest, Klasse: <class>, Methode: <method>".
  ZRString CaptionString() const { return GetCaption(); }

  const ZRString& GetText() const { return m_text; }

 private:
  ZRString m_text;
};
