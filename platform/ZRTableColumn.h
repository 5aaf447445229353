#pragma once
// The grid's description of one column, as the LV kinds hand it to the
// application's table views, and the framework's default description. The
// values are carried as given; their meaning for drawing and editing lies
// with the grid.

#include "support/ZRString.h"

class ZRTableColumnDescription {
 public:
  int fieldId = 0;
  int textId = 0;
  int colType = 0;
  int width = 0;
  int alignment = 0;
  int decimals = 0;
  int flags = 0;
  // Values handed over unchanged by the LV's tables.
  int colAttr2 = 0;
  int colAttr8 = 0;
  int colAttr10 = 0;
  int colAttr11 = 0;
  int colAttr12 = 0;
  // Selection kind of the column (the two values of the default description).
  int selectionType = 0;
  int selectionSubType = 0;
  // Choice columns: the database the choice list comes from and its value.
  int dbIndex = 0;
  int selValue = 0;
  // Columns that share one place of the grid: the place and the part in it
  // (-1: the column has a place of its own).
  int position = -1;
  int subPosition = -1;
  // A header text of its own (set when hasText).
  bool hasText = false;
  ZRString text;
  // Two further values of some columns.
  int extra1 = -1;
  int extra2 = -1;
  // Columns shown under a common group header: the group's number, the
  // column's place within the group, and the header as a resource text id
  // or as a text (a text, when set, wins).
  int groupIndex = 0;
  int subIndex = 0;
  int groupTextId = 0;
  ZRString groupText;
  // A second header line of its own (set when hasSecondText).
  bool hasSecondText = false;
  ZRString secondText;
};

class ZRTableView {
 public:
  // Resets the description to the defaults of a column of the field, type and
  // width with the selection kind.
  static void DefaultZRTableColumnDescription(ZRTableColumnDescription& d, int fieldId, int colType, int width,
                                              int selectionType, int selectionSubType) {
    d = ZRTableColumnDescription();
    d.fieldId = fieldId;
    d.textId = fieldId;
    d.colType = colType;
    d.width = width;
    d.selectionType = selectionType;
    d.selectionSubType = selectionSubType;
  }
};
