#include "subcontract/ZRLvNuEpAnteil.h"

// The share is registered with its row by the share records of the
// subcontractor LV; until then it lives in memory only (class id 0).
ZRModelObject* ZRLvNuEpAnteil::CreateObject() { return new (std::nothrow) ZRLvNuEpAnteil; }
ZR_IMPLEMENT_RUNTIME(ZRLvNuEpAnteil, ZRPrjItem, &ZRLvNuEpAnteil::CreateObject)
unsigned short ZRLvNuEpAnteil::m_classId = 0;
