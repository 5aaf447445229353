#pragma once
// A unit-price share definition: one named component of a unit price that an
// award unit asks its bidders to price separately (wages, material, ...).
// The award unit owns its definitions (rows of NUEPANTDEF keyed on the unit);
// the grids show one column per definition and the bidders' shares refer to
// it.

#include "platform/ZRDbAssoc.h"
#include "platform/ZRPersistent.h"
#include "support/ZRString.h"

class ZRBO;
class ZRVergabeEinheit;

class ZRLvNuEpAnteilDefinition : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLvNuEpAnteilDefinition)
 public:
  // Empty key and designation, belonging to `unit` in memory.
  explicit ZRLvNuEpAnteilDefinition(ZRVergabeEinheit* unit = nullptr);
  // Takes key, designation and award unit; the copy is a new record.
  ZRLvNuEpAnteilDefinition(const ZRLvNuEpAnteilDefinition& other);
  // Takes key and designation through their setters (marked when they
  // change); the award unit stays.
  ZRLvNuEpAnteilDefinition& operator=(const ZRLvNuEpAnteilDefinition& other);
  ~ZRLvNuEpAnteilDefinition() override;
  // Equal keys and designations, letter case counting.
  bool operator==(const ZRLvNuEpAnteilDefinition& other) const;
  ZRModelObject* Dup() const override { return new ZRLvNuEpAnteilDefinition(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

  // Store the text and mark the record, only when it differs.
  void SetKey(const ZRString& key);
  void SetBez(const ZRString& bez);
  ZRString GetKey() const { return m_key; }
  ZRString GetBez() const { return m_bez; }
  void SetAeRef(ZRVergabeEinheit* unit) { m_aeRef = unit; }
  ZRVergabeEinheit* GetAeRef() const { return m_aeRef; }
  // The LV of the award unit; null without unit (a project item names no
  // business object of its own).
  virtual ZRBO* GetBo();

 protected:
  ZRDbAssoc<ZRVergabeEinheit, 1> m_foreignKey;

 private:
  ZRString m_key;
  ZRString m_bez;
  ZRVergabeEinheit* m_aeRef = nullptr;
};
