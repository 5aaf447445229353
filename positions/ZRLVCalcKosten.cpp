// The steps of the run on the items: a priced item hands them to its calc
// item (a group's steps are its calc group's, calc/ZRLVCalcGroupDrivers.cpp).


#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcPosItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLV.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRFastCast.h"

namespace {

// A position's calc items are of the kind its factory makes.
ZRLVCalcPosItem* PosCalc(ZRLVCalcItem* calc) {
  // The result can be null, so each caller tests it before handing the step on.
  return korvel::ExactOrCast<ZRLVCalcPosition, ZRLVCalcPosItem>(calc);
}

}  // namespace

// Without a calc item of the fitting kind the step does nothing and reports nothing; the same
// holds for the steps below.
void ZRLVPosItem::CalcKosten(ZRLVCalculations* calc, MengenTyp qt, int kind, int flag, ZRGLDItem* gld) {
  if (auto* item = PosCalc(GetCalculation(-1))) item->CalcKosten(calc, qt, kind, flag, gld);
}

// Four steps share this signature. The name serves both as the method defined here and as the one
// called on the calc item, so both classes must spell it alike.
#define KORVEL_POSITEM_STEP(name)                                                               \
  void ZRLVPosItem::name(ZRLVCalculations* calc, MengenTyp qt, int first, ZRGLDItem* gld) {     \
    if (auto* item = PosCalc(GetCalculation(-1))) item->name(calc, qt, first, gld); \
  }
// These lines only define the methods; their order says nothing about the order in which a run
// calls them.
KORVEL_POSITEM_STEP(CalcKASMengen)
KORVEL_POSITEM_STEP(CalcKASStunden)
KORVEL_POSITEM_STEP(CalcBASMengen)
KORVEL_POSITEM_STEP(CalcBASStunden)
#undef KORVEL_POSITEM_STEP

void ZRLVPosItem::CalcEinheitsPreise(ZRLVCalculations* calc, MengenTyp qt, ZRGLDItem* gld) {
  // Written out because it takes no `first`, which the macro's signature demands.
  if (auto* item = PosCalc(GetCalculation(-1))) item->CalcEinheitsPreise(calc, qt, gld);
}

void ZRLVPosItem::CalcGesamtPreise(ZRLVCalculations* calc, MengenTyp qt, ZRGLDItem* gld) {
  if (auto* item = PosCalc(GetCalculation(-1))) item->CalcGesamtPreise(calc, qt, gld);
}

void ZRLVPosItem::CalcGKTDiffSums(ZRLVCalculations* calc, MengenTyp qt) {
  if (auto* item = PosCalc(GetCalculation(-1))) item->CalcGKTDiffSums(calc, qt);
}

void ZRLVPosItem::CalcEKTDiffVAMSums(ZRLVCalculations* calc, MengenTyp qt) {
  if (auto* item = PosCalc(GetCalculation(-1))) item->CalcEKTDiffVAMSums(calc, qt);
}

// Casts to ZRLVCalcPosition itself, not to the wider kind PosCalc answers; a calc item that fails
// the cast is passed over.
void ZRLVPosition::CalcEinheitsPreiseVTW(ZRLVCalculations* calc, MengenTyp qt, ZRGLDItem* gld) {
  if (auto* item = korvel::FastCast<ZRLVCalcPosition*>(GetCalculation(-1))) item->CalcEinheitsPreiseVTW(calc, qt, gld);
}

// This step receives no ZRGLDItem from its caller, so the calc item is given null for it.
void ZRLVPosition::CalcGesamtPreiseOnlyAAF(ZRLVCalculations* calc, MengenTyp qt) {
  if (auto* item = korvel::FastCast<ZRLVCalcPosition*>(GetCalculation(-1))) item->CalcGesamtPreiseOnlyAAF(calc, qt, nullptr);
}
