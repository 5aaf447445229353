#pragma once
// The subcontractor LV of the host's sample project: "NU Rohbau" in the
// order phase with two award units, the active one (AE1) awarded to the
// first of its three bidders and keeping the subcontractor's RE/LE
// quantities, the other (AE2) without award; two supplements of AE1; a group
// "01" of three positions of AE1 priced by its three bidders (ranked Schmidt
// GmbH, Bau Maier, Huber Hochbau once the LV is calculated).

#include "platform/ZRObjIdUtil.h"
#include "support/ZRString.h"

namespace korvel {

// Adds the LV to the existing project file and saves it; answers its id.
// Raises the database's exception when the file cannot be written.
ZRPObjId AddSampleSubcontractorLV(const ZRString& path);

}  // namespace korvel
