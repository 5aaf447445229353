// Grid column tables of the LV kinds turned into the grid's column
// descriptions, and the level short cuts.

#include <algorithm>

#include "lv/ZRLV.h"
#include "lv/ZRLVDecimalsOption.h"
#include "platform/ZRApp.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDocFactory.h"
#include "support/ZRSColl.h"

// Only the three negative markers are replaced, and in the caller's own rows: a row with NK_MENGE
// keeps its 3, while one with -12345 takes GetDecimalsMenge(). Rows that have been through here
// hold plain numbers and no longer follow the option.
void ZRLV::SetDecimals(LvTableDef* rows, int count) {
  if (!rows) return;
  ZRLVDecimalsOption decimals;
  decimals.Read();
  for (int i = 0; i < count; ++i) {
    int& d = rows[i].decimals;
    if (d == NK_VARMENGE)
      d = decimals.GetDecimalsMenge();
    else if (d == NK_VARKASMENGE)
      d = decimals.GetDecimalsKASMenge();
    else if (d == NK_VARKOSTEN)
      d = decimals.GetDecimalsKosten();
  }
}

void ZRLV::DefaultZRTableColumnDescription(ZRTableColumnDescription& d, int fieldId, int colType, int width) {
  ZRTableView::DefaultZRTableColumnDescription(d, fieldId, colType, width, 0, 0);
  // The field id serves as text id, and column type 3 gets alignment 2. InitTableDefinition
  // overwrites both with the row's values, so it must call this before it copies the row.
  d.textId = fieldId;
  d.alignment = colType == 3 ? 2 : 0;
}

namespace {

bool Offered(ZRLV& lv, int fieldId) {
  if (!theConfiguration.WithMaterialSpecials() &&
      (fieldId == 11302 || fieldId == 11303 || fieldId == 13468 || fieldId == 19541 ||
       (fieldId >= 19265 && fieldId <= 19273)))
    return false;
  // These four columns need the Quellmar specials switched on and the ZR specials switched off.
  if ((!theConfiguration.WithQuellmarSpecials() || theConfiguration.WithZRSpecials()) && fieldId >= 21924 &&
      fieldId <= 21927)
    return false;
  // Only an order LV can lose this column: it needs a project whose type flag is not 0. The other
  // kinds go on to the checks below.
  if (fieldId == 16820 && lv.IsAuftragsLV()) {
    ZRProjekt* project = lv.GetProject();
    if (!project || project->GetTypeFlag() == 0) return false;
  }
  const int menuColumns[] = {19637, 19638, 19639, 20455, 20456, 21294};
  if (std::find(std::begin(menuColumns), std::end(menuColumns), fieldId) != std::end(menuColumns) &&
      !theDocFactory.GetMenuCmdTemplate(34107))
    return false;
  return true;
}

}  // namespace

// Columns are appended to out, which is not emptied first; a null table or a count below 1 leaves
// it as it was.
void ZRLV::InitTableDefinition(const LvTableDef* rows, int count, ZRArray<ZRTableColumnDescription>& out) {
  if (!rows || count <= 0) return;
  // The kinds' tables are shared by every LV: the LV's decimals go into a copy,
  // so each LV's grid shows its own decimals.
  std::vector<LvTableDef> table(rows, rows + count);
  SetDecimals(table.data(), count);
  ZRTableColumnDescription d;
  int position = 0;
  for (const LvTableDef& row : table) {
    if (!Offered(*this, row.fieldId)) continue;
    DefaultZRTableColumnDescription(d, row.fieldId, row.colType, row.width);
    d.position = position;
    // The OZ column and its two companions share one place of the grid.
    if (row.fieldId == 2826) {
      d.hasText = true;
      d.text.Empty();
      d.subPosition = 0;
      d.position = position;
    } else if (row.fieldId == 21619 || row.fieldId == 21620) {
      d.hasText = true;
      d.text.Empty();
      d.subPosition = row.fieldId == 21619 ? 1 : 2;
      // Steps back to the place just used. With OZ at position 0 the counter stands at 1; 21619
      // takes it back to 0 with subPosition 1, 21620 does the same with subPosition 2, and the
      // next column gets 1. The companions must therefore directly follow the OZ row.
      d.position = --position;
    }
    d.textId = row.textId;
    d.colAttr2 = row.colAttr2;
    d.decimals = row.decimals;
    d.alignment = row.alignment;
    d.colAttr8 = row.colAttr8;
    d.colAttr10 = row.colAttr10;
    d.colAttr11 = row.colAttr11;
    d.colAttr12 = row.colAttr12;
    if (row.fieldId == 19273) d.extra1 = d.extra2 = 0;
    if (row.colType == 10) {
      // The LV's own database index counts from 1 up; below that the project's database is asked,
      // and without one the index is 0.
      int index = GetDbIdx();
      if (index < 1) {
        ZRProjekt* project = GetProject();
        index = project && project->GetDatabase() ? project->GetDatabase()->GetDbIdx() : 0;
      }
      d.dbIndex = index;
      d.selValue = row.selValue;
    }
    // A row with flags 0 keeps what the default description set.
    if (row.flags != 0) d.flags = row.flags;
    out.Add(d);
    ++position;
  }
}

void ZRLV::InitItemTabDef(ZRArray<ZRTableColumnDescription>& out) { out.RemoveAll(); }

void ZRLV::InitKasTabDef(ZRArray<ZRTableColumnDescription>& out) { out.RemoveAll(); }

// ---- level short cuts ------------------------------------------------------------------------

namespace {
ZRString g_levelShortCuts[5] = {"G", "P", "I", "T", "?"};
}

void ZRLV::LoadLevelShortCut() {
  const char* const defaults[5] = {"G", "P", "I", "T", "?"};
  // The defaults go in first, so a text with fewer than five parts leaves the rest valid: "A@B"
  // gives A, B, I, T, ?. Parts after the fifth are ignored.
  for (int i = 0; i < 5; ++i) g_levelShortCuts[i] = defaults[i];
  ZRString text;
  text.LoadOrDefault(13493, "G@P@I@T@?");
  ZRSColl<ZRString> parts;
  const int n = ZRString::Split(text, parts, "@", true);
  for (int i = 0; i < std::min(n, 5); ++i) g_levelShortCuts[i] = parts.GetAt(i);
}

ZRString ZRLV::GetLevelShortCut(const ZRString& letter) {
  LoadLevelShortCut();
  if (letter == "G") return g_levelShortCuts[0];
  if (letter == "P") return g_levelShortCuts[1];
  if (letter == "I") return g_levelShortCuts[2];
  if (letter == "T") return g_levelShortCuts[3];
  return g_levelShortCuts[4];
}
