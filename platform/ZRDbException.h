#pragma once
// Faults of the persistence layer: SQL and I/O errors with the database's own
// message, refused saves (locks), malformed rows and foreign project files.

#include "support/ZRException.h"
#include "support/ZRString.h"

class ZRDbException : public ZRException {
 public:
  ZRDbException() = default;
  ZRDbException(const ZRString& method, const ZRString& message, int code = 0)
      : ZRException("ZRDatabase", method), m_message(message), m_code(code) {}
  ZRString ErrorString() const override { return m_message; }
  const ZRString& GetMessage() const { return m_message; }
  // The SQLite result code, 0 when the fault is the layer's own.
  int GetCode() const { return m_code; }

 private:
  ZRString m_message;
  int m_code = 0;
};

// The object may not be changed by this session (another session holds its lock).
class ZRDbLockException : public ZRDbException {
 public:
  using ZRDbException::ZRDbException;
};

// The object's row was changed or deleted by another session since this one
// read it: the save is refused and the edits stay in memory.
class ZRDbConflictException : public ZRDbException {
 public:
  using ZRDbException::ZRDbException;
};
