#include "positions/ZRLVMegaRoot.h"

ZRNumber ZRLVMegaRoot::GetKostenPerCategory(short category, int index, MengenTyp qt) {
  ZRLVCalcGroup* c = dynamic_cast<ZRLVCalcGroup*>(GetCalculation(-1));
  return c ? c->GetKostenPerCategory(category, index, qt) : ZRNumber();
}

ZRNumber ZRLVMegaRoot::GetKostenPerCurrencyAndPerCategory(const ZRString& currency, short category, int index,
                                                          MengenTyp qt) {
  ZRLVCalcGroup* c = dynamic_cast<ZRLVCalcGroup*>(GetCalculation(-1));
  return c ? c->GetKostenPerCurrencyAndPerCategory(currency, category, index, qt) : ZRNumber();
}
