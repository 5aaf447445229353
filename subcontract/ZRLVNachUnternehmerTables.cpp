// The grid column tables of the subcontractor LV: the item grid in its
// variants (with the column groups and, for the award of bidders, a block of
// columns per bidder of the active award unit), the cost-estimate grid and
// the grids of bidder prices, bidder ranks, order award and inquiry status.

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRMessages.h"
#include "platform/ZRTableColumn.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuGridTables.h"
#include "subcontract/ZRLvNuEpAnteilDefinition.h"
#include "support/ZRArray.h"
#include "support/ZRDate.h"
#include "support/ZRPtrArray.h"
#include "support/ZRStringUtil.h"

namespace nu_grid_tables {

// Rows: field id, header, value 3, type, decimals, alignment, width, flags,
// then the five values handed on (0, 0, 0, 8, 0 unless a column needs others).

const LvTableDef kAnfrageStatus[] = {
    {7686, 7686, 1, 1, 0, 0, 50, 0, 0, 0, 0, 8, 0},
    {7687, 7687, 1, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {7688, 7688, 1, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {7689, 7689, 0, 4, 0, 0, 80, 0, 0, 0, 0, 8, 0},
    {7690, 7690, 0, 4, 0, 0, 80, 0, 0, 0, 0, 8, 0},
    {7691, 7691, 0, 4, 0, 0, 80, 0, 0, 0, 0, 8, 0},
    {7692, 7692, 0, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {7693, 7693, 0, 1, 0, 0, 100, 0, 0, 0, 0, 8, 0},
    {7694, 7694, 0, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
};
// The row count is pinned here and after each table below, so a row lost or added by accident
// stops the build. Change the number together with the table.
static_assert(std::size(kAnfrageStatus) == 9);

// Row order matters. GroupColumns walks the rows in sequence and ends a group only at its closing
// column, so 2907, 9214 and 5217 must stay together in this order, as must 21924 to 5222, 16636 to
// 13952 and 17730 to 17731. A row put between them would be numbered into the open group and, if
// it closes, split it.
const LvTableDef kStandard[] = {
    {4722, 4722, 0, 7, 0, 0, 40, 0, 1, 0, 0, 8, 0},
    {2824, 2824, 0, 7, 0, 0, 40, 1, 1, 0, 0, 8, 0},
    {2825, 2825, 0, 7, 0, 0, 40, 1, 1, 0, 0, 8, 0},
    {2826, 2826, 0, 1, 0, 0, 80, 0, 1, 0, 0, 8, 0},
    {21619, 21619, 3, 1, 0, 0, -50, 0, 1, 0, 0, 8, 0},
    {21620, 21620, 3, 1, 0, 0, -20, 0, 1, 0, 0, 8, 0},
    {2827, 2827, 0, 3, NK_VARMENGE, 2, 60, 2048, 0, 0, 0, NK_MENGE, 0},
    {2829, 2829, 0, 10, 0, 0, 60, 0, 0, 7, 0, 8, 0},
    {2828, 2828, 0, 3, NK_VARMENGE, 2, 60, 2048, 0, 0, 0, 8, 0},
    {2830, 2830, 0, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19265, 19265, 3, 1, 0, 0, 75, 0, 0, 0, 0, 8, 0},
    {19266, 19266, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19267, 19267, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19268, 19268, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19269, 19269, 3, 1, 0, 0, 50, 0, 0, 0, 0, 8, 0},
    {19270, 19270, 3, 1, 0, 0, 75, 0, 0, 0, 0, 8, 0},
    {19271, 19271, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19272, 19272, 3, 1, 0, 0, 90, 0, 0, 0, 0, 8, 0},
    {19273, 19273, 3, 9, 0, 0, 40, 0, 0, 0, 0, 8, 0},
    {19541, 19541, 3, 4, 0, 0, 65, 0, 0, 0, 0, 8, 0},
    {9170, 9170, 0, 1, 0, 2, 100, 0, 0, 0, 0, 8, 0},
    {17661, 17661, 0, 1, 0, 2, 100, 0, 0, 0, 0, 8, 0},
    {10654, 10654, 0, 1, 0, 2, 100, 0, 0, 0, 0, 8, 0},
    {2907, 16769, 0, 11, NK_PREIS, 2, 80, 2048, 0, 0, 0, 8, 0},
    {9214, 9214, 3, 3, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {5217, 5217, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {21924, 21924, 0, 11, NK_PREIS, 2, 60, 0, 0, 0, 0, 8, 0},
    {21925, 21925, 0, 11, NK_PREIS, 2, 40, 0, 0, 0, 0, 8, 0},
    {2908, 16770, 0, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {9216, 9216, 3, 3, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {5222, 5222, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {16636, 16636, 3, 1, 0, 0, 80, 0, 0, 0, 0, 8, 0},
    {16637, 16637, 3, 1, 0, 0, 80, 0, 0, 0, 0, 8, 0},
    {13952, 13952, 3, 1, 0, 0, 80, 0, 0, 0, 0, 8, 0},
    {17730, 17730, 3, 1, 0, 0, 80, 0, 0, 0, 0, 8, 0},
    {20082, 20082, 3, 1, 0, 2, 80, 0, 0, 0, 0, 8, 0},
    {17731, 17731, 3, 1, 0, 0, 80, 0, 0, 0, 0, 8, 0},
    {5297, 5297, 3, 1, 0, 0, 100, 0, 0, 0, 0, 8, 0},
    {14297, 14297, 0, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {18005, 18005, 0, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {18498, 18498, 0, 11, NK_PREIS, 2, -70, 0, 0, 0, 0, 2, 1},
    {18499, 18499, 0, 11, NK_PREIS, 2, -70, 0, 0, 0, 0, 2, 1},
    {18500, 18500, 0, 11, NK_PREIS, 2, -70, 0, 0, 0, 0, 2, 1},
    {23799, 23799, 0, 1, 0, 0, -60, 0, 0, 0, 0, 8, 0},
    {23800, 23800, 0, 3, NK_VARKOSTEN, 2, -60, 2048, 0, 0, 0, 8, 0},
    {23801, 23801, 0, 11, NK_PREIS, 2, -60, 2048, 0, 0, 0, 8, 1},
};
static_assert(std::size(kStandard) == 46);

// None of these field ids belongs to a named group in GroupOf, so each column becomes a group of
// its own when the table goes through InitItemTabDef. InitKasTabDef hands out the same rows
// without any grouping.
const LvTableDef kKas[] = {
    {4730, 4730, 0, 7, 0, 0, 40, 1, 1, 0, 0, 8, 0},
    {4728, 4728, 0, 1, 0, 0, 60, 0, 1, 0, 0, 8, 0},
    {3266, 3266, 1, 1, 0, 0, 100, 0, 0, 0, 0, 8, 0},
    {4729, 4729, 0, 3, NK_KASMENGE, 2, 60, 2048, 0, 0, 0, 8, 0},
    {4784, 4784, 1, 1, 0, 0, 60, 0, 0, 0, 0, 8, 0},
    {4732, 4732, 0, 3, NK_KOSTEN, 0, 60, 2048, 0, 0, 0, 8, 0},
    {5040, 5040, 0, 7, 0, 0, 40, 1, 0, 0, 0, 8, 0},
    {5547, 5547, 0, 3, NK_AAF, 2, 60, 2048, 0, 0, 0, 8, 0},
    {4857, 5538, 1, 3, NK_PREIS, 2, 60, 0, 0, 0, 0, 8, 0},
    {4859, 4859, 1, 3, NK_KOSTEN, 2, 60, 0, 0, 0, 0, 8, 0},
};
static_assert(std::size(kKas) == 10);

// The price columns have field ids of their own but borrow the headers of the standard grid: 5225
// shows text 16769 just as 2907 does, and 5241 shows 16770 like 2908. GroupOf lists both ids of
// such a pair side by side, so a new price column needs an entry there for each table. The bidder
// blocks are appended behind these rows.
const LvTableDef kBieterVergabe[] = {
    {4722, 4722, 0, 7, 0, 0, 40, 0, 1, 0, 0, 8, 0},
    {2824, 2824, 0, 7, 0, 0, 40, 1, 1, 0, 0, 8, 0},
    {2825, 2825, 0, 7, 0, 0, 40, 1, 1, 0, 0, 8, 0},
    {2826, 2826, 0, 1, 0, 0, 80, 0, 1, 0, 0, 8, 0},
    {12641, 12641, 0, 7, 0, 0, 40, 0, 1, 0, 0, 8, 0},
    {2827, 2827, 0, 3, NK_VARMENGE, 2, 60, 0, 0, 0, 0, NK_MENGE, 0},
    {2829, 2829, 0, 10, 0, 0, 60, 0, 0, 7, 0, 8, 0},
    {2828, 2828, 0, 3, NK_VARMENGE, 2, 60, 0, 0, 0, 0, 8, 0},
    {2830, 2830, 0, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19265, 19265, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19266, 19266, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19267, 19267, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19268, 19268, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19269, 19269, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19270, 19270, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19271, 19271, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19272, 19272, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19273, 19273, 3, 9, 0, 0, 40, 0, 0, 0, 0, 8, 0},
    {19541, 19541, 3, 4, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {9170, 9170, 0, 1, 0, 2, 100, 0, 0, 0, 0, 8, 0},
    {17661, 17661, 0, 1, 0, 2, 100, 0, 0, 0, 0, 8, 0},
    {10654, 10654, 0, 1, 0, 2, 100, 0, 0, 0, 0, 8, 0},
    {5225, 16769, 0, 11, NK_PREIS, 2, 80, 2048, 0, 0, 0, 8, 0},
    {9217, 9214, 3, 3, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {5226, 5217, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {21926, 21924, 0, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {21927, 21925, 0, 11, NK_PREIS, 2, 40, 0, 0, 0, 0, 8, 0},
    {5241, 16770, 0, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {9218, 9216, 3, 3, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {5242, 5222, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
};
static_assert(std::size(kBieterVergabe) == 30);

// Where the second number differs from the first, the column shows another header than its own id,
// for example 21632 under text 21864. The bidder blocks reuse many of these header ids, such as
// 2913, 2914 and 2919, so a changed text shows up in both places.
const LvTableDef kBieterPreise[] = {
    {3053, 3053, 3, 1, 0, 0, 100, 0, 1, 0, 0, 8, 0},
    {3055, 3055, 3, 1, 0, 0, 80, 0, 1, 0, 0, 8, 0},
    {3056, 3056, 3, 1, 0, 0, 100, 0, 1, 0, 0, 8, 0},
    {12670, 12670, 0, 1, 0, 0, 90, 0, 1, 0, 0, 8, 0},
    {17521, 20359, 0, 7, 0, 0, 60, 0, 1, 0, 0, 8, 0},
    {17522, 20360, 0, 7, 0, 0, 60, 0, 0, 0, 0, 8, 0},
    {2913, 2913, 0, 11, NK_PREIS, 2, 60, 0, 0, 0, 0, NK_PREIS, 0},
    {9220, 9220, 3, 3, NK_PREIS, 2, -60, 0, 0, 0, 0, 8, 0},
    {14195, 14195, 0, 3, 0, 2, 60, 0, 0, 0, 0, 0, 0},
    {2914, 2914, 0, 3, NK_AAF, 2, 80, 0, 0, 0, 1, NK_AAF, 0},
    {2915, 2915, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {21632, 21864, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {21633, 21865, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {21867, 21867, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {12642, 12642, 0, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {12643, 12643, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {2919, 2919, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {12671, 12671, 0, 1, 0, 0, 80, 0, 0, 0, 0, 8, 0},
    {4349, 4349, 3, 1, 0, 1, 80, 0, 0, 0, 0, 8, 0},
};
static_assert(std::size(kBieterPreise) == 19);

// Field 3169 is headed by text 21865 here, while the two order award tables show it under its own
// text 3169.
const LvTableDef kBieterRangfolge[] = {
    {4571, 4571, 1, 1, 0, 0, 100, 0, 1, 0, 0, 8, 0},
    {4572, 4572, 1, 1, 0, 0, 80, 0, 1, 0, 0, 8, 0},
    {3144, 3144, 1, 1, 0, 2, 40, 0, 0, 0, 0, 8, 0},
    {3167, 3167, 1, 1, 0, 0, 100, 0, 0, 0, 0, 8, 0},
    {3169, 21865, 1, 11, NK_PREIS, 2, 100, 0, 0, 0, 0, 8, 0},
    {15951, 2919, 1, 11, NK_PREIS, 2, 100, 0, 0, 0, 0, 8, 0},
    {15952, 15952, 1, 11, NK_PREIS, 2, 100, 0, 0, 0, 0, 8, 0},
    {15953, 15953, 1, 3, NK_PREIS, 2, 100, 0, 0, 0, 1, 8, 0},
};
static_assert(std::size(kBieterRangfolge) == 8);

// The variant outside the order phase. The order variant below differs in three places: it adds
// 16631, and it has 16634 and 16635 where this one has 16632 and 16633. A change to the shared
// columns has to be made in both.
const LvTableDef kAuftragsVergabeAnfrage[] = {
    {3210, 3210, 1, 1, 0, 0, 100, 0, 1, 0, 0, 8, 0},
    {5822, 5822, 1, 1, 0, 0, 100, 0, 1, 0, 0, 8, 0},
    {3211, 3211, 1, 1, 0, 0, 100, 0, 1, 0, 0, 8, 0},
    {16630, 16630, 1, 1, 0, 0, 90, 0, 1, 0, 0, 8, 0},
    {12670, 12670, 1, 1, 0, 0, 100, 0, 1, 0, 0, 8, 0},
    {16632, 16632, 1, 4, 0, 0, 110, 0, 0, 0, 0, 8, 0},
    {16633, 16633, 1, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {6367, 6367, 1, 11, NK_PREIS, 2, 120, 0, 0, 0, 0, 8, 0},
    {3169, 3169, 1, 11, NK_PREIS, 2, 120, 0, 0, 0, 0, 8, 0},
    {15591, 15591, 1, 11, NK_PREIS, 2, 120, 0, 0, 0, 0, 8, 0},
};
static_assert(std::size(kAuftragsVergabeAnfrage) == 10);

const LvTableDef kAuftragsVergabeAuftrag[] = {
    {3210, 3210, 1, 1, 0, 0, 100, 0, 1, 0, 0, 8, 0},
    {5822, 5822, 1, 1, 0, 0, 100, 0, 1, 0, 0, 8, 0},
    {3211, 3211, 1, 1, 0, 0, 100, 0, 1, 0, 0, 8, 0},
    {16630, 16630, 1, 1, 0, 0, 90, 0, 1, 0, 0, 8, 0},
    {12670, 12670, 1, 1, 0, 0, 100, 0, 1, 0, 0, 8, 0},
    {16631, 16631, 1, 1, 0, 0, 100, 0, 1, 0, 0, 8, 0},
    {16634, 16634, 1, 4, 0, 0, 90, 0, 0, 0, 0, 8, 0},
    {16635, 16635, 1, 1, 0, 0, 110, 0, 0, 0, 0, 8, 0},
    {6367, 6367, 1, 11, NK_PREIS, 2, 120, 0, 0, 0, 0, 8, 0},
    {3169, 3169, 1, 11, NK_PREIS, 2, 120, 0, 0, 0, 0, 8, 0},
    {15591, 15591, 1, 11, NK_PREIS, 2, 120, 0, 0, 0, 0, 8, 0},
};
static_assert(std::size(kAuftragsVergabeAuftrag) == 11);

// These rows are never grouped, because InitItemTabDef returns before GroupColumns for this grid.
// Columns 3642, 4454, 16886 and 16887 are taken out again when the active unit draws on two or
// more source LVs.
const LvTableDef kQuellMengen[] = {
    {4722, 4722, 0, 7, 0, 0, 40, 0, 1, 0, 0, 8, 0},
    {2824, 2824, 0, 7, 0, 0, 40, 1, 1, 0, 0, 8, 0},
    {2825, 2825, 0, 7, 0, 0, 40, 1, 1, 0, 0, 8, 0},
    {2826, 2826, 0, 1, 0, 0, 80, 0, 1, 0, 0, 8, 0},
    {12641, 20359, 0, 7, 0, 0, 40, 0, 1, 0, 0, 8, 0},
    {2827, 2827, 0, 3, NK_VARMENGE, 2, 80, 0, 0, 0, 0, 8, 1},
    {2829, 2829, 0, 10, 0, 0, 60, 0, 0, 7, 0, 8, 0},
    {2828, 2828, 0, 3, NK_VARMENGE, 2, 80, 0, 0, 0, 0, 8, 1},
    {7147, 7147, 0, 3, NK_VARMENGE, 2, 80, 0, 0, 0, 0, 8, 1},
    {2830, 2830, 0, 1, 0, 0, 100, 0, 0, 0, 0, 8, 0},
    {19265, 19265, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19266, 19266, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19267, 19267, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19268, 19268, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19269, 19269, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19270, 19270, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19271, 19271, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19272, 19272, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {19273, 19273, 3, 9, 0, 0, 40, 0, 0, 0, 0, 8, 0},
    {19541, 19541, 3, 4, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {17522, 20360, 0, 7, 0, 0, 40, 0, 1, 0, 0, 8, 0},
    {17258, 4779, 0, 11, NK_KOSTEN, 2, 80, 0, 0, 0, 0, 8, 0},
    {17259, 2914, 0, 3, NK_AAF, 2, 80, 0, 0, 0, 1, NK_AAF, 0},
    {17260, 2915, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {21524, 21864, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {21525, 21865, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {21867, 21867, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {19587, 12642, 0, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {19588, 12643, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {17261, 2919, 3, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {16770, 16770, 0, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {17263, 9216, 1, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {17264, 5222, 1, 11, NK_PREIS, 2, 80, 0, 0, 0, 0, 8, 0},
    {5297, 5297, 3, 1, 0, 0, 80, 0, 0, 0, 0, 8, 0},
    {9228, 9228, 0, 1, 0, 0, 60, 0, 0, 0, 0, 8, 0},
    {3642, 16876, 0, 3, NK_VARMENGE, 2, 80, 0, 0, 0, 0, 8, 0},
    {4454, 16877, 3, 3, NK_VARMENGE, 2, 80, 0, 0, 0, 0, 8, 0},
    {3643, 16878, 0, 3, NK_VARMENGE, 2, 80, 0, 0, 0, 0, 3, 1},
    {5167, 16879, 3, 3, NK_VARMENGE, 2, 80, 0, 0, 0, 0, 8, 0},
    {10645, 10645, 3, 3, NK_VARMENGE, 2, 80, 0, 0, 0, 0, 8, 0},
    {16800, 16800, 0, 7, NK_PREIS, 0, 60, 0, 0, 0, 0, 8, 0},
    {14142, 16905, 0, 7, NK_KOSTEN, 0, 50, 0, 0, 0, 0, 8, 0},
    {16880, 16880, 1, 3, NK_KOSTEN, 2, 45, 0, 0, 0, 0, 8, 0},
    {16882, 16882, 1, 3, NK_KOSTEN, 2, 45, 0, 0, 0, 0, 8, 0},
    {16906, 16906, 1, 3, NK_KOSTEN, 2, 60, 0, 0, 0, 0, 8, 0},
    {20103, 20103, 1, 3, NK_KOSTEN, 2, 60, 0, 0, 0, 0, 8, 0},
    {16884, 16884, 1, 3, NK_KOSTEN, 2, 45, 0, 0, 0, 0, 8, 0},
    {16885, 16885, 1, 3, NK_KOSTEN, 2, 45, 0, 0, 0, 0, 8, 0},
    {16887, 16887, 1, 3, NK_KOSTEN, 2, 60, 0, 0, 0, 0, 8, 0},
    {16886, 16886, 1, 3, NK_KOSTEN, 2, 45, 0, 0, 0, 0, 8, 0},
};
static_assert(std::size(kQuellMengen) == 50);

// The array is taken by reference so that N is deduced from it. The count therefore cannot
// disagree with the table, which a separately passed number could.
template <std::size_t N>
const LvTableDef* Rows(const LvTableDef (&rows)[N], int& count) {
  count = static_cast<int>(N);
  return rows;
}

// Adds the rows of one grid to out through the LV's own table set-up. InitItemTabDef depends on
// them landing behind the columns already there, since it takes the old size as the start of its
// own range.
void AppendGrid(ZRLV& lv, NuGrid grid, ZRArray<ZRTableColumnDescription>& out) {
  int count = 0;
  const LvTableDef* rows = NuGridTable(grid, count);
  lv.InitTableDefinition(rows, count, out);
}

// One group of the grouping pass: the group header's text id, the column's
// place in the group and whether the column closes it.
struct ColumnGroup {
  // Stays 0 for the columns that belong to no named group.
  int textId;
  // Not unique within a group: 2908, 21924 and 21925 all have place 0 under header 8348.
  int subIndex;
  // The next column starts a new group number after this one. A group without a closing column
  // would run on into whatever follows it.
  bool closes;
};

// Maps a field id to its group without looking at the neighbours, so the grouping is right only if
// the table lists the members next to each other with the closing one last. The ids of the
// standard and the bidder award grid share their cases.
ColumnGroup GroupOf(int fieldId) {
  switch (fieldId) {
    case 2907: case 5225: return {8347, 0, false};
    case 9214: case 9217: return {8347, 1, false};
    case 5217: case 5226: return {8347, 2, true};
    case 2908: case 5241: case 21924: case 21925: case 21926: case 21927: return {8348, 0, false};
    case 9216: case 9218: return {8348, 1, false};
    case 5222: case 5242: return {8348, 2, true};
    // The group takes the text of its first column, 16636, as its header.
    case 16636: return {16636, 0, false};
    case 16637: return {16636, 1, false};
    case 13952: return {16636, 2, true};
    // All three columns have place 0, and only 17731 ends the group, so it has to come after 17730
    // and 20082.
    case 17730: case 20082: return {17732, 0, false};
    case 17731: return {17732, 0, true};
    case 8110: case 8111: return {8349, 0, true};
    // Each of these three is a group by itself, yet they carry the places 3, 4 and 5 instead of 0.
    case 18498: return {0, 3, true};
    case 18499: return {0, 4, true};
    case 18500: return {0, 5, true};
    // An id not listed above opens and closes its own group, so a new plain column needs no entry
    // here.
    default: return {0, 0, true};
  }
}

// The award columns the inquiry phase does not show.
bool IsOrderPhaseColumn(int fieldId) {
  // These are exactly the ids GroupOf puts under header 8348. Because the opening and the closing
  // columns go together, no half group is left behind to swallow the columns after it. An id added
  // to that group must be added here too.
  switch (fieldId) {
    case 2908: case 5222: case 5241: case 5242: case 9216: case 9218:
    case 21924: case 21925: case 21926: case 21927:
      return true;
    default:
      return false;
  }
}

// Groups the columns under their headers; answers the next group number.
int GroupColumns(ZRArray<ZRTableColumnDescription>& columns, int from, bool inquiryPhase) {
  // Numbering starts at 0 for the column at from, whatever groups the columns before it have. With
  // all 30 rows of the bidder award table, the first 22 columns take 0 to 21, the three columns
  // from 5225 on share 22 and the five from 21926 on share 23, so the result is 24. In the inquiry
  // phase those five are removed and the result is 23.
  int group = 0;
  for (int i = from; i < columns.GetSize();) {
    ZRTableColumnDescription& c = columns[i];
    c.groupIndex = group;
    c.subIndex = 0;
    if (inquiryPhase) {
      if (IsOrderPhaseColumn(c.fieldId)) {
        // The next column moves into position i, so the loop goes on without advancing i. The
        // group number also stays, as the removed column has closed nothing. The reference c must
        // not be used after this call.
        columns.RemoveAt(i);
        continue;
      }
      // Outside the order phase the quantity column 2828 appears under another header. The field
      // id is left alone, so the data behind the column does not change.
      if (c.textId == 2828) c.textId = 7529;
    }
    const ColumnGroup g = GroupOf(c.fieldId);
    c.groupTextId = g.textId;
    c.subIndex = g.subIndex;
    if (g.closes) ++group;
    ++i;
  }
  // This number is free for the caller only because the last column has closed its group.
  // AppendBieterColumns gives it to the first bidder block.
  return group;
}

// The source-quantity columns that mean nothing when the unit's positions
// come from more than one order LV.
bool IsSingleSourceColumn(int fieldId) {
  // The test is on the field id, not on the header shown: 3642, for instance, appears under text
  // 16876.
  return fieldId == 3642 || fieldId == 4454 || fieldId == 7593 || fieldId == 16886 || fieldId == 16887;
}

// Whether the grid shows the bidder's offer: a unit that shows only complete
// (or completely priced) offers leaves the others out.
bool IsBieterOfferShown(ZRVergabeEinheit& unit, ZRVergabeBieter& bidder) {
  // The two restrictions are independent. A unit with both switched on shows an offer only if it
  // passes both checks, and a unit with neither shows every offer.
  if (unit.IsNurVollstaendigeAngebote() && !unit.IsBieterAngebotVollstaendig(&bidder)) return false;
  if (unit.IsNurVollstaendigVerpreisteAngebote() && !unit.IsBieterAngebotVollstaendigVerpreist(&bidder)) return false;
  return true;
}

// The columns of one bidder's block.
enum class BlockFor { RealAndAward, All, AllButAward };

// One column of a bidder block as a template, turned into a real column by BidderBlock::Add. A
// value of -1 means that the default stays, whereas 0 is a value that gets written.
struct BidderColumn {
  // The bidder's number is added to this to form the field id: base 77000 gives 77003 for bidder 3
  // and 77099 for the award block. The bases lie at least 100 apart, so numbers up to 99 do not
  // run into the next column.
  int base;
  int type;
  int width;       // 0: the width of the bidder's value columns (60, -60 for computed bidders)
  int headerId;
  int value3;
  int alignment;   // -1: the default's
  // Written in every case, unlike alignment, so 0 here replaces the default number of decimals.
  int decimals;
  int value11;     // -1: the default's
  int value12;     // -1: the default's
  // Joined to the flags the default description has set; it cannot clear any of them.
  int extraFlags;
  // Fictitious bidders get only the columns marked All or AllButAward, the award block only those
  // marked All or RealAndAward.
  BlockFor forWhom;
};

// Kept apart from the tail because the share columns, whose number depends on the unit, are placed
// between the two.
const BidderColumn kBidderColumnsHead[] = {
    {77700, 7, 40, 17522, 0, -1, 0, -1, -1, 0, BlockFor::RealAndAward},
};
// After the share columns; 76900 only with free quantities.
const BidderColumn kBidderColumnsTail[] = {
    {77000, 11, 60, 2913, 0, 2, NK_PREIS, -1, NK_PREIS, 0, BlockFor::RealAndAward},
    {76900, 3, 60, 14195, 0, 2, 0, -1, -1, 0, BlockFor::RealAndAward},
    {77100, 3, 40, 2914, 0, -1, NK_AAF, 1, 12, 0x800, BlockFor::RealAndAward},
    {77200, 11, -65, 2915, 0, 2, NK_PREIS, 0, NK_AAF, 0, BlockFor::RealAndAward},
    {78600, 11, 80, 21864, 3, 2, NK_PREIS, 0, NK_AAF, 0, BlockFor::RealAndAward},
    {78700, 11, 80, 21865, 3, 2, 0, -1, -1, 0, BlockFor::RealAndAward},
    {78500, 11, 65, 21867, 3, 2, 0, -1, -1, 0, BlockFor::RealAndAward},
    {77800, 11, 60, 12642, 0, 2, 0, -1, -1, 0, BlockFor::RealAndAward},
    {77900, 11, 0, 12643, 3, 2, 0, -1, -1, 0, BlockFor::All},
    {77300, 11, 0, 2919, 3, 2, 0, -1, -1, 0, BlockFor::All},
    {77400, 3, 0, 2917, 3, -1, 0, -1, -1, 0, BlockFor::AllButAward},
    {77500, 3, 0, 2918, 3, -1, 0, -1, -1, 0, BlockFor::AllButAward},
    {75200, 1, 60, 17312, 0, -1, 0, -1, -1, 0, BlockFor::RealAndAward},
};

// Appends the columns of one bidder block.
class BidderBlock {
 public:
  // Holds references to the LV and the output array, so it must not outlive either. One object
  // serves one block, as the running place in the group starts at 0 with it.
  BidderBlock(ZRLV& lv, ZRArray<ZRTableColumnDescription>& out, int number, int group, const ZRString& header)
      : m_lv(lv), m_out(out), m_number(number), m_group(group), m_header(header) {}

  // The default description is filled in first and the template's values are laid over it. In the
  // other order the defaults would wipe them out.
  void Add(const BidderColumn& col, int valueWidth) {
    ZRTableColumnDescription d;
    const int width = col.width != 0 ? col.width : valueWidth;
    m_lv.DefaultZRTableColumnDescription(d, col.base + m_number, col.type, width);
    d.textId = col.headerId;
    d.colAttr2 = col.value3;
    // Only a negative value means not given. The column with base 77200 has value11 set to 0, and
    // that 0 has to reach colAttr10, so a test for non-zero would be wrong here.
    if (col.alignment >= 0) d.alignment = col.alignment;
    d.decimals = col.decimals;
    if (col.value11 >= 0) d.colAttr10 = col.value11;
    if (col.value12 >= 0) d.colAttr11 = col.value12;
    // Every column of a bidder block carries 0x100. The column with base 77100 adds 0x800, so at
    // least 0x900 is set for it.
    d.flags |= 0x100 | col.extraFlags;
    Finish(d);
  }

  // Adds the column of one unit price share, with its designation as header text instead of a text
  // id.
  void AddShare(int share, const ZRString& designation) {
    ZRTableColumnDescription d;
    // Each share takes a step of 50 within the range from 76600: bidder 3 with share 2 gets 76600
    // + 3 + 100 = 76703. The last id in use is that of the award with share 4, 76600 + 99 + 200 =
    // 76899, just below the base 76900.
    m_lv.DefaultZRTableColumnDescription(d, 76600 + m_number + 50 * share, 11, 60);
    d.textId = 0;
    d.hasSecondText = true;
    // A blank stands in for an empty designation, so the second text is never empty although
    // hasSecondText is set.
    d.secondText = designation.IsEmpty() ? ZRString(" ") : designation;
    d.alignment = 2;
    d.decimals = NK_PREIS;
    d.colAttr11 = NK_PREIS;
    d.flags |= 0x100;
    Finish(d);
  }

 private:
  // Numbers the places as columns are really added, so those left out leave no gap. A fictitious
  // bidder has four columns, 77900, 77300, 77400 and 77500, with the places 0 to 3.
  void Finish(ZRTableColumnDescription& d) {
    d.groupIndex = m_group;
    d.subIndex = m_subIndex++;
    d.groupText = m_header;
    m_out.Add(d);
  }

  ZRLV& m_lv;
  ZRArray<ZRTableColumnDescription>& m_out;
  int m_number;
  int m_group;
  ZRString m_header;
  int m_subIndex = 0;
};

// The text above the award block: the kind of award, its date and the
// awarded bidder; empty when the unit is not awarded.
ZRString AwardText(ZRVergabeEinheit& unit, bool orderPhase, ZRVergabeBieter*& awarded) {
  // Cleared first, so each early return leaves the caller with null, which means no award block.
  awarded = nullptr;
  ZRString text;
  ZRVergabeBieter* root = unit.GetVergabeBieter();
  if (!root || root->IsActive() == 0) return text;
  ZRVergabeBieter* found = nullptr;
  // A complete award is looked for before a partial one. Both the answer and the bidder count: an
  // answer of yes without a bidder is treated as no award.
  if (unit.IsVergabeDone(&found) && found) {
    text = LoadResourceString(orderPhase ? 12471 : 15151);
  } else {
    // The first query may have left a bidder behind although its answer did not count. Without the
    // reset, that bidder could pass for the awarded one further down.
    found = nullptr;
    if (unit.IsTeilVergabe(&found) && found) text = LoadResourceString(orderPhase ? 12470 : 15151);
  }
  if (!found) return ZRString();
  // Set before the text is checked, so a missing resource text costs only the header and not the
  // award block itself.
  awarded = found;
  if (text.IsEmpty()) return text;
  const ZRDate date = unit.GetVergabeDatum();
  const ZRString dateText = date.Format(ZRDefaultDatePicture());
  // The resource text, the date and the bidder follow one another with no blank added before the
  // date, so any space there must come from the text. Without a date the colon follows the text
  // directly.
  if (!dateText.IsEmpty()) text += dateText;
  text += ": ";
  text += found->GetFullBez(true, true);
  return text;
}

}  // namespace nu_grid_tables

const LvTableDef* NuGridTable(NuGrid grid, int& count) {
  using namespace nu_grid_tables;
  // There is no default case, so compilers that check enum switches can report a grid without a
  // table. Each case sets count through Rows.
  switch (grid) {
    case NuGrid::AnfrageStatus: return Rows(kAnfrageStatus, count);
    case NuGrid::Standard: return Rows(kStandard, count);
    case NuGrid::Kas: return Rows(kKas, count);
    case NuGrid::BieterVergabe: return Rows(kBieterVergabe, count);
    case NuGrid::BieterPreise: return Rows(kBieterPreise, count);
    case NuGrid::BieterRangfolge: return Rows(kBieterRangfolge, count);
    case NuGrid::AuftragsVergabeAnfrage: return Rows(kAuftragsVergabeAnfrage, count);
    case NuGrid::AuftragsVergabeAuftrag: return Rows(kAuftragsVergabeAuftrag, count);
    case NuGrid::QuellMengen: return Rows(kQuellMengen, count);
  }
  // Reached only with a value outside the listed grids. The null pointer goes with a count of 0,
  // so a caller that loops by count reads nothing.
  count = 0;
  return nullptr;
}

void ZRLVNachUnternehmer::InitKasTabDef(ZRArray<ZRTableColumnDescription>& out) {
  nu_grid_tables::AppendGrid(*this, NuGrid::Kas, out);
}

void ZRLVNachUnternehmer::InitBieterPreiseTabDef(ZRArray<ZRTableColumnDescription>& out) {
  nu_grid_tables::AppendGrid(*this, NuGrid::BieterPreise, out);
}

void ZRLVNachUnternehmer::InitBieterRangfolgeTabDef(ZRArray<ZRTableColumnDescription>& out) {
  nu_grid_tables::AppendGrid(*this, NuGrid::BieterRangfolge, out);
}

void ZRLVNachUnternehmer::InitNuAnfrageStatusTabDef(ZRArray<ZRTableColumnDescription>& out) {
  nu_grid_tables::AppendGrid(*this, NuGrid::AnfrageStatus, out);
}

void ZRLVNachUnternehmer::InitNuAuftragsVergabeTabDef(ZRArray<ZRTableColumnDescription>& out) {
  // Only the phase decides between the two tables; the initial table id plays no part here.
  nu_grid_tables::AppendGrid(*this, IsAuftragsPhase() ? NuGrid::AuftragsVergabeAuftrag : NuGrid::AuftragsVergabeAnfrage,
                             out);
}

// Picks the table by m_initTableId, appends it and then reworks only the columns it has added
// itself. The source quantity grid ends early, the others are grouped, and the bidder award grid
// gets its bidder blocks last, since they continue the group numbers.
void ZRLVNachUnternehmer::InitItemTabDef(ZRArray<ZRTableColumnDescription>& out) {
  using namespace nu_grid_tables;
  ZRVergabeEinheit* unit = GetActiveVergabeEinheit();
  // Without an active award unit no columns are added and out stays as it came.
  if (!unit) return;
  NuGrid grid = NuGrid::Standard;
  // An id without a case of its own falls back to the standard grid.
  switch (m_initTableId) {
    case NU_TAB_BIETER_VERGABE: grid = NuGrid::BieterVergabe; break;
    case NU_TAB_BIETER_PREISE: grid = NuGrid::BieterPreise; break;
    case NU_TAB_BIETER_RANGFOLGE: grid = NuGrid::BieterRangfolge; break;
    case NU_TAB_KAS: grid = NuGrid::Kas; break;
    case NU_TAB_ANFRAGE_STATUS: grid = NuGrid::AnfrageStatus; break;
    case NU_TAB_QUELLMENGEN: grid = NuGrid::QuellMengen; break;
    default: break;
  }
  // Columns already in the array stay as the caller gave them.
  const int first = out.GetSize();
  AppendGrid(*this, grid, out);
  // Column 2830 exists in both of these grids. The other grids leave the key field as it was, even
  // the source quantity grid, which has that column too.
  if (grid == NuGrid::BieterVergabe || grid == NuGrid::Standard) SetItemTabKeyFieldId(2830);

  if (grid == NuGrid::QuellMengen) {
    ZRPtrArray<ZRLV*> sources;
    unit->GetSourceAuftragLVs(sources);
    // The loop runs from the back so that a removal does not shift the columns still to be
    // checked, and it stops at first to spare the caller's own columns. With no source or just
    // one, all columns stay.
    if (sources.GetSize() >= 2)
      for (int i = out.GetSize() - 1; i >= first; --i)
        if (IsSingleSourceColumn(out[i].fieldId)) out.RemoveAt(i);
    return;
  }
  // The result goes on as the number of the first bidder block, so grouping has to be finished
  // before any block is appended.
  int group = GroupColumns(out, first, IsAuftragsPhase() == 0);
  if (grid == NuGrid::BieterVergabe) AppendBieterColumns(unit, out, group);
}

// Builds one block per bidder, with the award block in front. The parameter group is advanced for
// the caller as well and ends up as the next free number.
void ZRLVNachUnternehmer::AppendBieterColumns(ZRVergabeEinheit* unit, ZRArray<ZRTableColumnDescription>& out,
                                              int& group) {
  using namespace nu_grid_tables;
  const bool freeQuantities = CheckFreieMengen(unit) != 0;
  // The award trees are loaded before the bidders, the award and the shares are read from the
  // unit.
  if (!IsLoadedVergabeTrees()) LoadVergabeTrees();

  ZRPtrArray<ZRVergabeBieter*> list;
  unit->GetBieter(list, NuBieterAll, 1, NuSortDefault, nullptr);

  ZRVergabeBieter* awarded = nullptr;
  const ZRString awardText = AwardText(*unit, IsAuftragsPhase() != 0, awarded);
  ZRVergabeBieter* awardBlock = nullptr;
  // The award has a bidder entry of its own, of type TYPE_VERGABE. The awarded bidder only decides
  // whether that entry is looked up; it still appears in its own block if the list holds it.
  if (awarded) unit->GetBieter(awardBlock, ZRVergabeBieter::TYPE_VERGABE);

  ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
  unit->GetEpAnteilDefs(defs);
  // Five is the most the field ids allow. A sixth share would give the award block 76600 + 99 +
  // 250 = 76949, which lies in the range of base 76900. Further definitions are left out without a
  // message.
  const int shares = std::min(defs.GetSize(), 5);

  auto appendBlock = [&](ZRVergabeBieter& bidder, int number) {
    // The number 99 is reserved for the award block, so an ordinary bidder must never be passed
    // with it.
    const bool award = number == 99;
    // The award entry counts as real whatever IsReal says, so it gets the full offer columns and
    // is also subject to the completeness check below.
    const bool real = award || bidder.IsReal() != 0;
    if (real && !IsBieterOfferShown(*unit, bidder)) return;
    BidderBlock block(*this, out, number, group, award ? awardText : bidder.GetFullBez(true, false));
    // Affects only the templates with width 0, which are 77900, 77300, 77400 and 77500. The others
    // keep their fixed width.
    const int valueWidth = !award && bidder.IsFiktiv() != 0 ? -60 : 60;
    if (real) {
      for (const BidderColumn& col : kBidderColumnsHead) block.Add(col, valueWidth);
      for (int k = 0; k < shares; ++k)
        if (ZRLvNuEpAnteilDefinition* def = defs[k]) block.AddShare(k, def->GetBez());
    }
    for (const BidderColumn& col : kBidderColumnsTail) {
      if (col.forWhom == BlockFor::RealAndAward && !real) continue;
      if (col.forWhom == BlockFor::AllButAward && award) continue;
      // The column for base 76900 makes sense only while the unit has free quantities, which was
      // determined once before the first block.
      if (col.base == 76900 && !freeQuantities) continue;
      block.Add(col, valueWidth);
    }
    // Reached only by blocks that were appended. A bidder left out above uses up no group number.
    ++group;
  };

  // Comes first, so the award block stands directly behind the item columns.
  if (awardBlock) appendBlock(*awardBlock, 99);
  // A bidder's number is the position in the list, not the count of blocks shown. If the offer of
  // bidder 1 is left out, bidder 2 still has the field id 77002.
  const int shown = std::min(list.GetSize(), NU_GRID_MAX_BIETER);
  for (int i = 0; i < shown; ++i)
    if (ZRVergabeBieter* bidder = list[i]) appendBlock(*bidder, i);
  // The user is told about the cut-off list once for this LV object; later calls shorten it
  // without a message.
  if (list.GetSize() > NU_GRID_MAX_BIETER && !m_bieterLimitTold) {
    m_bieterLimitTold = true;
    ZRErrorMessage(0, 4, 24650).NotifyUser();
  }
}
