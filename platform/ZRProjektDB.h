#pragma once
// The project database of a project (a business object of the site-book
// library, standing in here): the participants of the project, of which the
// reports read the builder-owner and the client, each naming the firm (a
// company address of the master data) that takes the part. One row of table
// PROJEKTDB per object, the firms by reference.
//
// A project knows the project-database category only while it holds such an
// object (ZRProjekt::GetBOCategory).

#include "platform/ZRBO.h"
#include "platform/ZRDbAssoc.h"
#include "platform/ZRMasterData.h"

class ZRProjektDBBO;

// A participant of the project: the firm that takes the part (null when none).
class ZRProjektDBBeteiligteItem {
 public:
  explicit ZRProjektDBBeteiligteItem(ZRDbAssoc<ZRFirmenAdresse>& firm) : m_firm(firm) {}
  ZRPersistent* GetFirma() const { return m_firm.Get(); }
  // The participant's name: that of its firm (the empty text without one).
  ZRString GetName() const;

 private:
  ZRDbAssoc<ZRFirmenAdresse>& m_firm;
};

class ZRProjektDBBO : public ZRBO {
  ZR_DECLARE_DYNCREATE(ZRProjektDBBO)
 public:
  ZRProjektDBBO();
  ZRProjektDBBO(const ZRProjektDBBO& other);
  ZRProjektDBBO& operator=(const ZRProjektDBBO&) = delete;
  ZRModelObject* Dup() const override { return new ZRProjektDBBO(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  // The business-object category of the project databases.
  static ZRBOCategory& Category();

  // The participants; null while no firm takes the part.
  ZRProjektDBBeteiligteItem* GetBauherr() { return m_bauherr.Get() ? &m_bauherrPart : nullptr; }
  ZRProjektDBBeteiligteItem* GetAuftraggeber() { return m_auftraggeber.Get() ? &m_auftraggeberPart : nullptr; }
  // Refused (0) when the object may not be changed.
  int SetBauherrFirma(ZRFirmenAdresse* firm);
  int SetAuftraggeberFirma(ZRFirmenAdresse* firm);

 private:
  ZRDbAssoc<ZRFirmenAdresse> m_bauherr;
  ZRDbAssoc<ZRFirmenAdresse> m_auftraggeber;
  ZRProjektDBBeteiligteItem m_bauherrPart{m_bauherr};
  ZRProjektDBBeteiligteItem m_auftraggeberPart{m_auftraggeber};
};
