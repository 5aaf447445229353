/*
 * Ties one BeginWaitCursor call to one EndWaitCursor call per object.
 */
#include "support/ZRWaitCursor.h"

#include "platform/Host.h"

ZRWaitCursor::ZRWaitCursor(void* window) : m_window(window) { korvel::host::BeginWaitCursor(); }

ZRWaitCursor::~ZRWaitCursor() { korvel::host::EndWaitCursor(); }
