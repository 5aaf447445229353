#pragma once
// One row of an LV kind's grid table: thirteen integers that describe a grid
// column (see ZRLV::InitTableDefinition), and the decimals markers that stand
// for the LV's own decimals.

inline constexpr int NK_PREIS = 2;
inline constexpr int NK_MENGE = 3;
inline constexpr int NK_KASMENGE = 4;
inline constexpr int NK_STUNDEN = 3;
inline constexpr int NK_KOSTEN = 2;
inline constexpr int NK_FAKTOREN = 8;
inline constexpr int NK_AAF = 6;
inline constexpr int NK_VARMENGE = -12345;
inline constexpr int NK_VARKASMENGE = -12346;
inline constexpr int NK_VARKOSTEN = -12347;

struct LvTableDef {
  int fieldId;
  int textId;
  int colAttr2;
  int colType;
  int decimals;
  int alignment;
  int width;
  int flags;
  int colAttr8;
  int selValue;
  int colAttr10;
  int colAttr11;
  int colAttr12;
};
