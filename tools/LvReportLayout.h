#pragma once
// The layout of the korvel host's LV report: a header of the LV's own fields
// (name, kind, calculation currency, total price, total costs), then the bill of quantities
// row by row. Band 4669 lists the groups (OZ, short text); under each, band 4670
// its positions (OZ, short text, unit, quantity, unit price, total price)
// with their cost-estimate lines (band 4727: KAS, designation, value) and
// their sub-rows (band 4671: internal and text positions, as the positions).

#include <memory>

#include "tools/ReportEngine.h"

class ZRRefObjectDescriptionItem;

namespace korvel::report {

// The layout's root element (4657) with its lists and values.
std::unique_ptr<ZRRefObjectDescriptionItem> NewLVReportLayout();
// The pictures of the layout's numbers.
EngineOptions LVReportOptions();

}  // namespace korvel::report
