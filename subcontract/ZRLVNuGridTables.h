#pragma once
// The grid column tables of the subcontractor LV (rows as
// ZRLV::InitTableDefinition reads them) and the ids of its item-grid variants.

#include "lv/ZRLVTableDef.h"

enum class NuGrid {
  AnfrageStatus,        // inquiry status
  Standard,             // the standard item grid
  Kas,                  // cost estimates
  BieterVergabe,        // item grid for the award of bidders
  BieterPreise,         // bidder prices
  BieterRangfolge,      // bidder ranks
  AuftragsVergabeAnfrage,  // order award in the inquiry phase
  AuftragsVergabeAuftrag,  // order award in the order phase
  QuellMengen,          // item grid with source quantities and shares
};

// Item-grid ids of SetInitTableId.
inline constexpr unsigned NU_TAB_BIETER_VERGABE = 4665;
inline constexpr unsigned NU_TAB_BIETER_PREISE = 4666;
inline constexpr unsigned NU_TAB_BIETER_RANGFOLGE = 4667;
inline constexpr unsigned NU_TAB_KAS = 4694;
inline constexpr unsigned NU_TAB_ANFRAGE_STATUS = 6960;
inline constexpr unsigned NU_TAB_QUELLMENGEN = 16057;

// The most bidders the bidder-award grid numbers (0 to 48): the share
// columns of number 49 would take the ids of the award block's.
inline constexpr int NU_GRID_MAX_BIETER = 49;

// The rows of the table and their number.
const LvTableDef* NuGridTable(NuGrid grid, int& count);
