#pragma once
// The prices of an LV as the korvel host prints them: a tender's price lines,
// written by the host's formatter (tools/Formatter.h).

#include <string>

class ZRLV;
class ZRLVLeistungsItem;

namespace korvel::report {
struct ReportRun;
}

namespace korvel {

// The figures of one group or position as a tender shows them, each written
// by the host's formatter from the item's numbers: quantity and unit, the
// unit price incl. AAF and the total in the contract currency as the library
// rounds them (with their codes), the calculation currency's unrounded ones,
// and a group's own terms: the sum of its children where its factor (shown
// when it is not 1), discount or fixed total makes its total differ from
// it. Empty texts for what the item does not have.
struct TenderFigures {
  bool group = false;
  std::string oz, shortText, quantity, unit;
  std::string unitPrice, total;        // contract currency
  std::string unitPriceKAW, totalKAW;  // calculation currency
  std::string sum, sumKAW, factor, discount, fixedTotal;
};
TenderFigures TenderFiguresOf(ZRLVLeistungsItem& item, unsigned char quantityType);

// The prices of the LV as its calc items hold them, in the LV's quantity
// type, as a tender shows them: a heading line, then in the tree's order and
// indentation each group (OZ, short text, total; where the group has a
// factor, discount or fixed total, the sum of its children and that term
// before the total) and position (OZ, short text, quantity and unit, unit
// price incl. AAF, total), then the line "LV <name> | total <LV total>".
// Unit prices and totals are in the contract currency, as the library rounds
// them (unit price times quantity gives the total to the cent), with their
// currency code; the calculation currency's unrounded values follow in
// brackets, "(KAW: ...)", where their text differs. "-" stands for no value.
// A subcontractor LV shows per award unit its bidders with their totals and
// ranks, the cheapest and the awarded one marked. Reads only; the caller
// calculates first.
std::string FormatLVPrices(ZRLV& lv);

// Recalculates the LV in memory (nothing is saved); false for an LV whose
// kind calculates no prices.
bool RecalculateInMemory(ZRLV& lv);

// The cash flow by schedule task (the run of the LV's activity report) with
// a row of its own after the tasks, "Ohne Vorgang", for the part of the
// LV's costs and total price that no task carries (group factors and
// discounts, items on no task), and the report's sums of costs and total
// prices made the LV's own: both columns, as printed to the cent (picture),
// add up to their sums.
// Nothing without activity rows or without the LV's price.
void AddPriceWithoutTask(ZRLV& lv, report::ReportRun& run, const std::string& picture);

// Recalculates the LV in memory (nothing is saved) and answers
// FormatLVPrices of it; empty for an LV whose kind calculates no prices.
std::string RecalculateAndFormatPrices(ZRLV& lv);

}  // namespace korvel
