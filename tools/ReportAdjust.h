#pragma once
// What the korvel host does to a report run before it is written, so that
// the printed figures read as an estimator reads them: printed buckets add up
// to their printed total, the rows of the GLD evaluation to their sum rows,
// each block of a report per cost type says which series it holds, and a
// figure that has no meaning for the row is left empty instead of 0.

#include <map>
#include <string>

#include "tools/Formatter.h"
#include "tools/ReportEngine.h"

class ZRLV;

namespace korvel::report {

// Everything below that the report `name` over the LV needs before its
// figures are charted and written (the run read with ReportOptionsFor(name)):
// its unrounded figures rounded, its sections named or left out, its
// bidders marked, every figure written by its kind.
void PrepareFigures(ReportRun& run, const std::string& name, ZRLV& lv);

// The figures read unrounded (`raw`: field id to kind) are rounded: in every
// list of time buckets (23661, 23088) the buckets of one kind of date get
// their total bucket's rounding difference by largest remainder, so that the
// printed buckets add up to the printed total to the last decimal; every
// other unrounded figure is rounded alone.
void RoundRawFigures(ReportRun& run, const std::map<unsigned, format::FieldKind>& raw);

// The bucket count (23900) counts the time buckets, not the total bucket.
void CountTimeBuckets(ReportRun& run);

// The GLD evaluation of the LV (rows read with the money columns unrounded,
// `raw`): a group's quantity only where its positions have one unit (else
// empty, with the reason), money rounded so that each sum row is its
// group's own share plus its direct children and the LV total the top-level
// groups plus the rest; the surcharge rows only with their own figure, and
// empty where the LV has no surcharge factor.
void AdjustGldEvaluation(ReportRun& run, ZRLV& lv, const std::map<unsigned, format::FieldKind>& raw);

// The top-level lists of the report that hold nothing are left out: a list
// without rows, and a list read under an object (a block of the report) whose
// rows hold no figure (`kinds`: the report's figures), with the object's own
// fields when they hold no figure either. Every other list read under an
// object is named after it ("Herstellkosten je Zeitraum") and its rows carry
// a column naming the block.
void NameAndDropSections(ReportRun& run, const std::map<unsigned, format::FieldKind>& kinds);

// The bidder ranking: the rows that name no bidder, and the pseudo bidders'
// rows (own calculation, award limit) that hold no price, are left out; the
// bidder each award unit is awarded to is marked.
void MarkAwardedBidders(ReportRun& run, ZRLV& lv, const std::map<unsigned, format::FieldKind>& kinds);

// The LV surcharge factor in the price column of its GLD closing row (a
// factor, not an amount: written after the amounts got their currency).
void ShowGldSurchargeFactor(ReportRun& run, ZRLV& lv);

// Every figure written by its kind: a quantity as prices shows it (without
// trailing zeros), an amount with its currency's code.
void ShowFiguresByKind(ReportRun& run, const std::map<unsigned, format::FieldKind>& kinds);

// Header fields that are codes shown as words: the LV's kind (one word for
// one LV in every report), the evaluation unit and the kind of date of a
// bucket, and yes/no for the switches.
void ShowCodesAsWords(ReportRun& run, ZRLV& lv);

// Host ids of the columns the host adds (outside the library's ids).
inline constexpr unsigned kBlockField = 0xF0000010u;  // the block a bucket row belongs to
inline constexpr unsigned kNoteField = 0xF0000011u;   // why a figure of the row is empty
inline constexpr unsigned kAwardField = 0xF0000012u;  // the award of a bidder
inline constexpr unsigned kFirstBlockList = 0xF0000100u;  // + the block's index

}  // namespace korvel::report
