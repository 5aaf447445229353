#pragma once
// The exception family of the value types and containers. Every exception knows
// the class and method in which it arose, composes its own error text, can show
// itself in a message box and append itself to the error trace file.
// Exceptions are thrown and caught by value.

#include <exception>

#include "support/ZRString.h"

class ZRException : public std::exception {
 public:
  ZRException() = default;
  ZRException(const ZRString& className, const ZRString& method) : m_class(className), m_method(method) {}
  ~ZRException() override = default;

  virtual void ShowErrorBox() const;
  virtual void SetClassAndMethod(const ZRString& className, const ZRString& method);
  virtual void Trace() const;
  virtual void AppendToTraceFile() const;
  virtual ZRString ErrorString() const;
  virtual ZRString GetCaption() const;

  const ZRString& GetClassText() const { return m_class; }
  const ZRString& GetMethodText() const { return m_method; }
  const char* what() const noexcept override;

 protected:
  ZRString m_class;
  ZRString m_method;

 private:
  mutable ZRString m_what;  // backing store of what()
};

class ZRMathException : public ZRException {
 public:
  using ZRException::ZRException;
};

class ZRArithmeticException : public ZRMathException {
 public:
  using ZRMathException::ZRMathException;
  ZRString ErrorString() const override;
};

class ZRArithDivideException : public ZRArithmeticException {
 public:
  using ZRArithmeticException::ZRArithmeticException;
  ZRString ErrorString() const override;
};

// Arithmetic faults that name the operation and both operands.
class ZRArithOperandException : public ZRArithmeticException {
 public:
  using ZRArithmeticException::ZRArithmeticException;
  void SetDetails(const ZRString& operation, const ZRString& left, const ZRString& right);
  const ZRString& GetOperation() const { return m_operation; }
  const ZRString& GetLeft() const { return m_left; }
  const ZRString& GetRight() const { return m_right; }

 protected:
  ZRString DetailText(const char* prefix) const;
  ZRString m_operation;
  ZRString m_left;
  ZRString m_right;
};

class ZRArithOverflowException : public ZRArithOperandException {
 public:
  using ZRArithOperandException::ZRArithOperandException;
  ZRString ErrorString() const override;
};

class ZRArithUnderflowException : public ZRArithOperandException {
 public:
  using ZRArithOperandException::ZRArithOperandException;
  ZRString ErrorString() const override;
};

class ZRArithDomainException : public ZRArithOperandException {
 public:
  using ZRArithOperandException::ZRArithOperandException;
  ZRString ErrorString() const override;
};

class ZRMemAllocException : public ZRException {
 public:
  ZRMemAllocException() = default;
  explicit ZRMemAllocException(int size) : m_size(size) {}
  ZRString ErrorString() const override;
  int GetSize() const { return m_size; }
  void SetSize(int size) { m_size = size; }

 protected:
  int m_size = 0;
};

class ZRRangeException : public ZRException {
 public:
  ZRRangeException() = default;
  ZRRangeException(int lower, int upper, int index) : m_lower(lower), m_upper(upper), m_index(index) {}
  ZRString ErrorString() const override;
  int GetLower() const { return m_lower; }
  int GetUpper() const { return m_upper; }
  int GetIndex() const { return m_index; }
  void SetRange(int lower, int upper, int index) { m_lower = lower; m_upper = upper; m_index = index; }

 protected:
  int m_lower = 0;
  int m_upper = 0;
  int m_index = 0;
};

class ZRIteratorException : public ZRRangeException {
 public:
  using ZRRangeException::ZRRangeException;
  ZRString ErrorString() const override;
  virtual int GetReason() const { return m_reason; }
  virtual void SetOrderDestroyed() { m_reason = 4; }
  virtual void SetOrderChanged() { m_reason = 3; }
  virtual void SetDestroyed() { m_reason = 8; }
  virtual void SetOverwritten() { m_reason = 7; }
  virtual void SetCleared() { m_reason = 6; }
  virtual void SetCurrentDeleted() { m_reason = 2; }
  virtual void SetCurrentInvalid() { m_reason = 1; }
  virtual void SetReason(int reason) { m_reason = reason; }

 protected:
  int m_reason = 0;
};

class ZRNodeException : public ZRException {
 public:
  ZRNodeException() = default;
  explicit ZRNodeException(int reason) : m_reason(reason) {}
  ZRString ErrorString() const override;
  virtual void SetReason(int reason) { m_reason = reason; }
  int GetReason() const { return m_reason; }

 protected:
  int m_reason = 0;
};

// Date and time setters report their reason; texts belong to the date and time types.
class ZRSetDateException : public ZRException {
 public:
  ZRSetDateException() = default;
  explicit ZRSetDateException(int reason) : m_reason(Known(reason)) {}
  ZRString ErrorString() const override;
  int GetReason() const { return m_reason; }
  void SetReason(int reason) { m_reason = Known(reason); }
  // A reason outside the known codes is kept as "unknown error" (9).
  static int Known(int reason) { return reason >= 0 && reason <= 9 ? reason : 9; }

 protected:
  int m_reason = 0;
};

class ZRSetDateTimeException : public ZRException {
 public:
  ZRSetDateTimeException() = default;
  explicit ZRSetDateTimeException(int reason) : m_reason(Known(reason)) {}
  ZRString ErrorString() const override;
  int GetReason() const { return m_reason; }
  void SetReason(int reason) { m_reason = Known(reason); }
  // A reason outside the known codes is kept as "unknown error" (13).
  static int Known(int reason) { return reason >= 0 && reason <= 13 ? reason : 13; }

 protected:
  int m_reason = 0;
};

class ZRSetTimeException : public ZRException {
 public:
  ZRSetTimeException() = default;
  explicit ZRSetTimeException(int reason) : m_reason(Known(reason)) {}
  ZRString ErrorString() const override;
  int GetReason() const { return m_reason; }
  void SetReason(int reason) { m_reason = Known(reason); }
  // A reason outside the known codes is kept as "unknown error" (8).
  static int Known(int reason) { return reason >= 0 && reason <= 8 ? reason : 8; }

 protected:
  int m_reason = 0;
};

// Raisers with a trace line: set class and method, trace, throw a copy.
[[noreturn]] void ThrowRangeException(int lower, int upper, int index, const ZRString& className,
                                      const ZRString& method);
[[noreturn]] void RaiseRangeError(int lower, int upper, int index, const ZRString& className,
                                  unsigned resourceId);
[[noreturn]] void ThrowMemAllocException(int size, const ZRString& className, const ZRString& method);
[[noreturn]] void ThrowIteratorException(int reason, int lower, int upper, int index,
                                         const ZRString& className, const ZRString& method);

// Raisers without a trace line (string operations, setters of dates and times).
[[noreturn]] void RaiseMemAllocError(int size);
[[noreturn]] void RaiseStringRangeError(int lower, int upper, int index);

// Raises an exception after tracing it: class and method set, Trace(), throw.
template <class E>
[[noreturn]] void TraceAndThrow(E e, const ZRString& className, const ZRString& method) {
  e.SetClassAndMethod(className, method);
  e.Trace();
  throw e;
}
