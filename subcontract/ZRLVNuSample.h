#pragma once
// The order and subcontractor LVs of the host's sample project, added to the
// project that holds the sample offer LV.
//
// The order LV "Rohbau Auftrag" is generated from the offer LV on the
// order-generation road (copies of its items, cost-estimate lines, schedule
// and breakdown structure), with a business-cost percentage per main cost
// type of the offer's cost structure (8 %, 10 %, 12 %, ... in the
// structure's order).
//
// The subcontractor LV: "NU Rohbau" in the
// order phase with two award units, the active one (AE1) awarded to the
// first of its three bidders and keeping the subcontractor's RE/LE
// quantities, the other (AE2) without award; two supplements of AE1; a group
// "01" of three positions of AE1 priced by its three bidders (ranked Schmidt
// GmbH, Bau Maier, Huber Hochbau once the LV is calculated).

#include "platform/ZRObjIdUtil.h"
#include "support/ZRString.h"

namespace korvel {

// The name the sample gives its order LV.
inline constexpr const char* kSampleOrderLVName = "Rohbau Auftrag";

// Generates the order LV from the offer LV named `offerName` of the existing
// project file and saves it; answers its id. Raises the database's exception
// when the file cannot be written, the project holds no offer LV of that
// name or the generation is refused.
ZRPObjId AddSampleOrderLV(const ZRString& path, const ZRString& offerName);

// Adds the LV to the existing project file and saves it; answers its id.
// Raises the database's exception when the file cannot be written.
ZRPObjId AddSampleSubcontractorLV(const ZRString& path);

}  // namespace korvel
