#include "positions/ZRLVMegaRoot.h"

ZRNumber ZRLVMegaRoot::GetKostenPerCategory(short category, int index, MengenTyp qt) {
  ZRLVCalcGroup* c = dynamic_cast<ZRLVCalcGroup*>(GetCalculation(-1));
  // The part of the calculated costs in the category, as any calc item computes it from its costs.
  return c ? c->ZRLVCalcItem::GetKostenPerCategory(category, index, qt) : ZRNumber();
}

ZRNumber ZRLVMegaRoot::GetKostenPerCurrencyAndPerCategory(const ZRString& currency, short category, int index,
                                                          MengenTyp qt) {
  ZRLVCalcGroup* c = dynamic_cast<ZRLVCalcGroup*>(GetCalculation(-1));
  return c ? c->ZRLVCalcItem::GetKostenPerCurrencyAndPerCategory(currency, category, index, qt) : ZRNumber();
}
