#include "breakdown/ZRGLD.h"

ZR_IMPLEMENT_DYNCREATE(ZRGLD, ZRBO, 7134)

ZRGLD::ZRGLD() { m_lvPtr.SetOwner(this); }

ZRGLD::ZRGLD(const ZRGLD& other) : ZRBO(other), m_sourceBO(other.m_sourceBO) { m_lvPtr.SetOwner(this); }

ZRGLD& ZRGLD::operator=(const ZRGLD& other) {
  if (this == &other) return *this;
  ZRBO::operator=(other);
  m_sourceBO = other.m_sourceBO;
  return *this;
}

void ZRGLD::DoDataExchange(ZRDataExchange& dx) {
  ZRBO::DoDataExchange(dx);
  // The main table comes first, so that the creation stamp of the business
  // object lands in GLDSYS as well.
  m_lvPtr.HandleKeytabThis(dx, "GLDSYS", "LVREF", "ZRLV", "m_lvPtr", nullptr, this, ClassId());
}

void ZRGLD::SetActive(int active) {
  m_active = active != 0 ? 1 : 0;
  SetActiveItems(m_active);
}

void ZRGLD::SetLV(ZRLV* lv) {
  if (m_lvPtr.Get() == lv) return;
  m_lvPtr = lv;
  SetModified(1);
}

ZRBO* ZRGLD::CopyBo(ZRPrjContext& context) {
  auto* copy = dynamic_cast<ZRGLD*>(ZRBO::CopyBo(context));
  if (copy) copy->SetSourceBO(m_sourceBO ? m_sourceBO : this);
  return copy;
}
