#pragma once
// ZRLVExBoZuordnung: the record that an item's previous value comes from a
// business object of another project database, named by database, project
// and business object. An item owns at most one; nothing of it is stored.

#include "support/ZRString.h"

class CWnd;
class ZRLV;
class ZRProjekt;

class ZRLVExBoZuordnung {
 public:
  ZRLVExBoZuordnung(ZRString dbName, ZRString projName, ZRString boName, ZRProjekt* project)
      : m_extDBName(std::move(dbName)),
        m_extProjName(std::move(projName)),
        m_extBOName(std::move(boName)),
        m_extProj(project) {}
  ZRLVExBoZuordnung(const ZRLVExBoZuordnung&) = default;
  ZRLVExBoZuordnung& operator=(const ZRLVExBoZuordnung&) = default;

  ZRString GetExtDBName() const { return m_extDBName; }
  ZRString GetExtProjName() const { return m_extProjName; }
  ZRString GetExtBOName() const { return m_extBOName; }
  ZRProjekt* GetExtProj() const { return m_extProj; }
  void SetExtProj(ZRProjekt* project) { m_extProj = project; }
  // The previous-value LV last chosen for the record (not owned); null until then.
  ZRLV* GetCurrentVWLV() const { return m_aktVWLV; }
  // Lets the user choose the current previous-value LV of the external
  // project through the host's selection and keeps it; null (and the current
  // LV reset) when a name is empty, the object cannot be offered or no LV was
  // chosen. The names take what the selection leaves in them.
  ZRLV* GetAktVWLV(CWnd* parent);

 private:
  ZRString m_extDBName;
  ZRString m_extProjName;
  ZRString m_extBOName;
  ZRLV* m_aktVWLV = nullptr;
  ZRProjekt* m_extProj = nullptr;
};
