#pragma once
// Steps that the item copies of an LV share (the plain copy, the copy along a
// breakdown structure and the copy of previous values).

class ZRLV;
class ZRLVLeistungsItem;

namespace korvel::lvcopy {

// The 16 flags of a position to their defaults.
void ResetPositionFlags(ZRLVLeistungsItem* copy);
// Empties the quantities of the invoicing cycle (RE, LE, confirmed and
// production quantities, new and old, and the two differences).
void EmptyAbrechnungsMengen(ZRLVLeistungsItem* copy);
// Flags 40 to 42 of a group to their defaults.
void ResetGroupFlags(ZRLVLeistungsItem* copy);
// The fixed unit price of the copy: the source's fixed price, else its unit
// price in the calculation currency, rounded as unit prices are; nothing when
// both are empty.
void FixUnitPrice(ZRLVLeistungsItem* source, ZRLVLeistungsItem* copy);
// Whether the LV's basic data has a time schedule with a calendar.
bool HasScheduleWithCalendar(ZRLV* lv);

}  // namespace korvel::lvcopy
