#pragma once
// The filter test of a supplement grid: hands the values of the attributes
// the filter's conditions use to the filter, through the grid's own getters,
// and evaluates it. Texts (4) and texts whole (0x104) and numbers (3, an
// amount when the number getter has none) are handed alike by every grid;
// the other kinds go to `other(kind, id, row)`.

#include <cstdint>
#include <vector>

#include "platform/ZRDataFilter.h"
#include "platform/ZRInterface.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRLVNachtragItem;

template <class Grid, class Other>
int EvaluateNachtragFilter(ZRDataFilter& filter, Grid& grid, ZRLVNachtragItem* supplement, Other other) {
  if (filter.IsEmpty()) return 1;
  const ZRRowId row(supplement, std::uintptr_t{0});
  for (filter.Reset(); !filter.IsDone(); filter.Next()) {
    const unsigned id = filter.GetAttributeId();
    const int kind = filter.GetAttributeType();
    switch (kind) {
      case 4: {
        ZRString text;
        grid.GetFieldValue(row, id, text, false);
        filter.SetValue(text);
        break;
      }
      case 3: {
        ZRNumber number;
        if (grid.GetFieldValue(row, id, number) != 1) {
          filter.SetValue(number.GetRawValue());
        } else {
          ZRCurrencyNumber amount;
          if (grid.GetFieldValue(row, id, amount) != 1) filter.SetValue(amount.GetValue().GetRawValue());
        }
        break;
      }
      case 0x104: {
        ZRString text;
        grid.GetFieldValue(row, id, text, true);
        filter.SetArray(std::vector<ZRString>{text});
        break;
      }
      default:
        other(kind, id, row);
        break;
    }
  }
  if (!filter.IsEvaluatable()) return 0;
  std::vector<int> results;
  return filter.Evaluate(results, 1);
}
