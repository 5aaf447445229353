#pragma once
// ZRAuftragsLvUpdateHelper: the update of an order LV from the results of an
// award unit. Prepare collects what is to be transferred, the check helper
// reports the items the update cannot take, DoUpdate transfers. The award
// fills in Prepare and DoUpdate; here the helper has nothing to transfer
// (Prepare answers false).

#include "order/ZRAufLVUpdateCheckHelper.h"

class ZRVergabeEinheit;

class ZRAuftragsLvUpdateHelper {
 public:
  explicit ZRAuftragsLvUpdateHelper(ZRVergabeEinheit* unit) : m_unit(unit) {}
  ZRAuftragsLvUpdateHelper(const ZRAuftragsLvUpdateHelper&) = delete;
  ZRAuftragsLvUpdateHelper& operator=(const ZRAuftragsLvUpdateHelper&) = delete;
  virtual ~ZRAuftragsLvUpdateHelper() = default;

  ZRVergabeEinheit* GetVergabeEinheit() const { return m_unit; }
  // True when there is something to transfer.
  virtual bool Prepare() { return false; }
  // The item check of the update, owned by the helper.
  ZRAufLVUpdateCheckHelper* GetCheckHelper() { return &m_check; }
  virtual void DoUpdate(int /*withQuantities*/, int /*flags*/) {}

 private:
  ZRVergabeEinheit* m_unit;
  ZRAufLVUpdateCheckHelper m_check;
};
