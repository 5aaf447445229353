#pragma once
// The item and cost-estimate grid tables of the offer, order,
// previous-value, SF and SF component LVs (rows as ZRLV::InitTableDefinition
// reads them; decimals markers stand for the LV's own decimals).

#include "lv/ZRLVTableDef.h"

enum class LvKindGrid { AngebotItem, AngebotKas, AuftragItem, AuftragKas, VorwertItem, VorwertKas, SFItem, SFKas,
                        SFCompItem, SFCompKas };

// The rows of the grid and their number.
const LvTableDef* LvKindGridTable(LvKindGrid grid, int& count);

class ZRLV;
class ZRTableColumnDescription;
template <class T>
class ZRArray;

// Appends the columns of the grid that the LV offers (ZRLV::InitTableDefinition).
void InitLvKindGrid(ZRLV& lv, LvKindGrid grid, ZRArray<ZRTableColumnDescription>& out);
