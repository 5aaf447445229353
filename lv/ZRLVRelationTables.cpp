// The LV's forwarders to the summation relation tables of its calculation
// object, and the marking of the switchable award-factor sum.

#include "calc/ZRLVCalculations.h"
#include "lv/ZRLV.h"

// Passes summation settings on to the LV's calculation object, which is looked up anew on every
// call; when there is none, the call does nothing and reports nothing. The cost, price and
// quantity tables can each be addressed by a single row, by a mask or by an array of rows. The
// award-factor marking at the end goes through these same forwarders: it first switches its sum
// off by mask, then switches matching rows on one by one.
void ZRLV::SetLVCalculationsRelationTableKosten(const SUMKAT& row, bool on) {
  if (ZRLVCalculations* calc = GetLVCalculations()) calc->SetRelationTableKosten(row, on);
}
void ZRLV::SetLVCalculationsRelationTableKosten(int mask, bool on) {
  if (ZRLVCalculations* calc = GetLVCalculations()) calc->SetRelationTableKosten(static_cast<long>(mask), on);
}
// Only the pointer is handed on, with no row count.
void ZRLV::SetLVCalculationsRelationTableKosten(const SUMKAT* rows) {
  if (ZRLVCalculations* calc = GetLVCalculations()) calc->InitRelationTableKosten(rows);
}
void ZRLV::SetLVCalculationsRelationTablePreise(const SUMKAT& row, bool on) {
  if (ZRLVCalculations* calc = GetLVCalculations()) calc->SetRelationTablePreise(row, on);
}
void ZRLV::SetLVCalculationsRelationTablePreise(int mask, bool on) {
  if (ZRLVCalculations* calc = GetLVCalculations()) calc->SetRelationTablePreise(static_cast<long>(mask), on);
}
void ZRLV::SetLVCalculationsRelationTablePreise(const SUMKAT* rows) {
  if (ZRLVCalculations* calc = GetLVCalculations()) calc->InitRelationTablePreise(rows);
}
void ZRLV::SetLVCalculationsRelationTableMengen(const SUMKAT& row, bool on) {
  if (ZRLVCalculations* calc = GetLVCalculations()) calc->SetRelationTableMengen(row, on);
}
void ZRLV::SetLVCalculationsRelationTableMengen(int mask, bool on) {
  if (ZRLVCalculations* calc = GetLVCalculations()) calc->SetRelationTableMengen(static_cast<long>(mask), on);
}
void ZRLV::SetLVCalculationsRelationTableMengen(const SUMKAT* rows) {
  if (ZRLVCalculations* calc = GetLVCalculations()) calc->InitRelationTableMengen(rows);
}
void ZRLV::ChangeRelationTableKosten(int a, int b, bool on) {
  if (ZRLVCalculations* calc = GetLVCalculations()) calc->ChangeRelationTableKosten(a, b, on);
}
void ZRLV::ChangeRelationTablePreise(int a, int b, bool on, unsigned char qt) {
  if (ZRLVCalculations* calc = GetLVCalculations()) calc->ChangeRelationTablePreise(a, b, on, qt);
}
void ZRLV::ChangeRelationTableMengen(int a, int b, bool on) {
  if (ZRLVCalculations* calc = GetLVCalculations()) calc->ChangeRelationTableMengen(a, b, on);
}

namespace {

constexpr long kAwardFactorSum = 0x400;

// The position-kind codes that take part, with their features: 1 alternative,
// 2 J as fifth character, 4 hourly wage, 8 need position E, 16 need position M.
struct KindCode {
  const char* code;
  // A set of bits added together: AEN_JN_N_N_N has 11, which is 1 + 2 + 8.
  int features;
};
constexpr KindCode kCodes[] = {
    {"ANN_NN_N_N_N", 1},  {"SNN_NN_N_N_N", 4},  {"NMN_NN_N_N_N", 16}, {"GMN_NN_N_N_N", 16},
    {"NEN_NN_N_N_N", 8},  {"GEN_NN_N_N_N", 8},  {"AEN_NN_N_N_N", 9},  {"NNN_JN_N_N_N", 2},
    {"GNN_JN_N_N_N", 2},  {"ANN_JN_N_N_N", 3},  {"NMN_JN_N_N_N", 18}, {"GMN_JN_N_N_N", 18},
    {"NEN_JN_N_N_N", 10}, {"GEN_JN_N_N_N", 10}, {"AEN_JN_N_N_N", 11},
};

}  // namespace

void ZRLV::SetLVCalculationsRelationTableKASNF_SUM(bool on, int type) {
  // Switching off comes before the checks below, so that rows marked for an earlier type do not
  // linger, and a call with on false or a type out of range still leaves the sum unmarked.
  SetLVCalculationsRelationTableKosten(static_cast<int>(kAwardFactorSum), false);
  SetLVCalculationsRelationTableMengen(static_cast<int>(kAwardFactorSum), false);
  // 31 is all five feature bits together; a higher bit would match no code's feature.
  if (!on || type < 1 || type > 31) return;
  // Types 10 to 12 mark the cost table only.
  const bool quantities = type < 10 || type > 12;
  // Type 3, for example, marks the codes with features 1, 2 and 3, four in all, while type 10
  // marks those with 2, 8 and 10.
  for (const KindCode& k : kCodes) {
    // A code counts when every feature it has is switched on.
    if ((k.features & type) != k.features) continue;
    const SUMKAT row{k.code, kAwardFactorSum};
    SetLVCalculationsRelationTableKosten(row, true);
    if (quantities) SetLVCalculationsRelationTableMengen(row, true);
  }
}
