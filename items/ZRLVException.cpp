/*
 * Keeps only the message text itself and leaves the class and method names to the ZRException
 * base.
 */
#include "items/ZRLVException.h"

#include <utility>

ZRLVException::ZRLVException(ZRString text, ZRString className, ZRString method) : ZRException() {
  // Static binding: a derived class's override must not run during construction.
  ZRException::SetClassAndMethod(className, method);
  m_text = std::move(text);
}

ZRLVException::ZRLVException(const ZRLVException& other) : ZRException(other), m_text(other.m_text) {}

ZRLVException& ZRLVException::operator=(const ZRLVException& other) {
  if (this != &other) {
    // Assigns the base part too; without it the target would keep its former class and method.
    ZRException::operator=(other);
    m_text = other.m_text;
  }
  return *this;
}

ZRString ZRLVException::ErrorString() const { return ZRString("Interner Fehler: ") + m_text; }
