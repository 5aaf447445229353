#pragma once
// What a group's cost walk and price walk write down of the walk itself:
// whose walk it was, in which run, LV and calculation mode, of which
// quantity type, and whether it still holds. A later quantity type takes a
// walk's sums only from a walk of the same run, LV and mode.

#include "calc/ZRLVCalculations.h"
#include "lv/ZRLV.h"

class ZRLVCalcGroup;

namespace korvel::calcgroup {

struct WalkOf {
  const ZRLVCalcGroup* group = nullptr;
  const ZRLVCalculations::RunScope* run = nullptr;
  const ZRLV* lv = nullptr;
  int mode = 0;
  unsigned char qt = 0;
  bool valid = false;

  // Notes the walk of qt the group just made over the LV's open run.
  void Note(const ZRLVCalcGroup* walker, ZRLV& in, unsigned char type) {
    group = walker;
    run = ZRLVCalculations::RunScope::Of(&in);
    lv = &in;
    mode = in.GetCalculationMode();
    qt = type;
    valid = true;
  }
  // Whether the walk was made in the run given (the LV's open one), the LV
  // and its current mode.
  bool SameRun(const ZRLVCalculations::RunScope* open, ZRLV& in) const {
    return run == open && lv == &in && mode == in.GetCalculationMode();
  }
};

}  // namespace korvel::calcgroup
