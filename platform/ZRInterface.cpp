/*
 * Gives the typed reads and writes of the data interface their neutral answers: no value for a
 * read, nothing changed for a write. Parameters stay unnamed because no row, field id or value is
 * looked at, so a caller has to check the status before using its output.
 */
#include "platform/ZRInterface.h"

int ZRInterface::GetFieldValue(const ZRRowId&, unsigned, ZRModelObject*&) { return 1; }
int ZRInterface::GetFieldValue(const ZRRowId&, unsigned, ZRFormulaCurrencyNumber&) { return 1; }
int ZRInterface::GetFieldValue(const ZRRowId&, unsigned, ZRCurrencyNumber&) { return 1; }
int ZRInterface::GetFieldValue(const ZRRowId&, unsigned, ZRDate&) { return 1; }
int ZRInterface::GetFieldValue(const ZRRowId&, unsigned, ZRFormulaNumber&) { return 1; }
int ZRInterface::GetFieldValue(const ZRRowId&, unsigned, ZRNumber&) { return 1; }
int ZRInterface::GetFieldValue(const ZRRowId&, unsigned, ZRString&) { return 1; }

CheckDataType ZRInterface::SetFieldValue(const ZRRowId&, unsigned, ZRModelObject*) { return 0; }
CheckDataType ZRInterface::SetFieldValue(const ZRRowId&, unsigned, ZRFormulaCurrencyNumber) { return 0; }
CheckDataType ZRInterface::SetFieldValue(const ZRRowId&, unsigned, ZRCurrencyNumber) { return 0; }
CheckDataType ZRInterface::SetFieldValue(const ZRRowId&, unsigned, ZRDate) { return 0; }
CheckDataType ZRInterface::SetFieldValue(const ZRRowId&, unsigned, ZRFormulaNumber) { return 0; }
CheckDataType ZRInterface::SetFieldValue(const ZRRowId&, unsigned, ZRNumber) { return 0; }
// Here non-zero means go on, the reverse of the other writes, where 0 is acceptance. The member
// starts at 1, so a derived text write that asks the base first proceeds until a test sets 0.
CheckDataType ZRInterface::SetFieldValue(const ZRRowId&, unsigned, ZRString) { return m_baseTextWriteAnswer; }
