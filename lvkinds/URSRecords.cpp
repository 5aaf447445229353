/*
 * Copies catalogue positions together with the cost-estimate lines they own and builds display
 * texts from their numbers and codes. Copy constructor, assignment and SetKostenansaetze clone the
 * lines, so two positions do not share a line pointer through them and each destructor can delete
 * its own list. The text methods branch on the catalogue kind and change nothing in the position.
 */
#include "lvkinds/URSRecords.h"

#include <cstdlib>
#include <string>

URSPosition::URSPosition(const URSPosition& other)
    : m_katType(other.m_katType),
      m_unterscheidungsCode(other.m_unterscheidungsCode),
      m_katCode(other.m_katCode),
      m_katTeilString(other.m_katTeilString),
      m_positionsnummer(other.m_positionsnummer),
      m_tovNummer(other.m_tovNummer),
      m_unit(other.m_unit),
      m_kurztext(other.m_kurztext),
      m_langtext(other.m_langtext),
      m_infotext(other.m_infotext),
      m_bePreis(other.m_bePreis),
      m_grPreis(other.m_grPreis),
      m_selektiert(other.m_selektiert),
      m_ursEp(other.m_ursEp),
      m_ursEkt(other.m_ursEkt),
      m_hersteller(other.m_hersteller) {
  // The new position's list is still empty here, so the clones can be appended without deleting
  // anything first.
  CopyLinesFrom(other.m_kostenansaetze);
}

URSPosition& URSPosition::operator=(const URSPosition& other) {
  if (this == &other) return *this;
  m_katType = other.m_katType;
  m_unterscheidungsCode = other.m_unterscheidungsCode;
  m_katCode = other.m_katCode;
  m_katTeilString = other.m_katTeilString;
  m_positionsnummer = other.m_positionsnummer;
  m_tovNummer = other.m_tovNummer;
  m_unit = other.m_unit;
  m_kurztext = other.m_kurztext;
  m_langtext = other.m_langtext;
  m_infotext = other.m_infotext;
  m_bePreis = other.m_bePreis;
  m_grPreis = other.m_grPreis;
  m_selektiert = other.m_selektiert;
  m_ursEp = other.m_ursEp;
  m_ursEkt = other.m_ursEkt;
  m_hersteller = other.m_hersteller;
  SetKostenansaetze(other.m_kostenansaetze);
  return *this;
}

URSPosition::~URSPosition() {
  for (int i = 0; i < m_kostenansaetze.GetSize(); ++i) delete m_kostenansaetze.GetAt(i);
  m_kostenansaetze.RemoveAll();
}

void URSPosition::CopyLinesFrom(const ZRPtrArray<URSKostenansatz*>& lines) {
  for (int i = 0; i < lines.GetSize(); ++i)
    if (const URSKostenansatz* line = lines.GetAt(i)) m_kostenansaetze.Add(new URSKostenansatz(*line));
}

void URSPosition::SetKostenansaetze(const ZRPtrArray<URSKostenansatz*>& lines) {
  // Handing a position its own list changes nothing, so pointers to its lines stay valid.
  if (&lines == &m_kostenansaetze) return;
  // Copies first: the given list may hold lines of this position.
  ZRPtrArray<URSKostenansatz*> copies;
  for (int i = 0; i < lines.GetSize(); ++i)
    if (const URSKostenansatz* line = lines.GetAt(i)) copies.Add(new URSKostenansatz(*line));
  RemoveAllKostenansaetze();
  // The clones pass to the position; the local list gives up no memory of its own lines, which are
  // deleted by the position later.
  for (int i = 0; i < copies.GetSize(); ++i) m_kostenansaetze.Add(copies.GetAt(i));
}

// The line must come from new and belong to no other position, because this one will delete it.
// Null is ignored.
void URSPosition::AddUrsKostenansatz(URSKostenansatz* line) {
  if (line) m_kostenansaetze.Add(line);
}

void URSPosition::RemoveAllKostenansaetze() {
  for (int i = m_kostenansaetze.GetSize() - 1; i >= 0; --i) delete m_kostenansaetze.GetAt(i);
  m_kostenansaetze.RemoveAll();
}

ZRString URSPosition::GetPositionsnummerStr() const {
  ZRString text(std::to_string(m_positionsnummer).c_str());
  // No separator is added: number 724 with manufacturer "ABC" gives "724ABC".
  if (m_katType == 5) text += m_hersteller;
  return text;
}

ZRString URSPosition::GetKatBez() const {
  unsigned id = 0;
  switch (m_katType) {
    case 1: id = 19633; break;
    case 4: id = 19634; break;
    case 5: id = 21245; break;
    default: return ZRString();
  }
  ZRString text;
  text.LoadOrDefault(id, "");
  return text;
}

ZRString URSPosition::GetURSKatalogInfo() const {
  if (m_katType != 1) return GetKatBez();
  const std::string info = std::to_string(m_unterscheidungsCode) + " - " + std::to_string(m_katCode) + " - ";
  return ZRString(info.c_str()) + m_katTeilString;
}

ZRString URSPosition::GetKlassifizierung() const {
  // Integer division drops the trailing digits: for kind 5, 1234567 / 100000 is 12, which the
  // padding below turns into "012". For the other kinds 1234567 / 1000000 is 1 and gives "001".
  const int divisor = m_katType == 5 ? 100000 : 1000000;
  std::string text = std::to_string(m_positionsnummer / divisor);
  if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
  return ZRString(text.c_str());
}
