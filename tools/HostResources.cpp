#include "tools/HostResources.h"

#include "platform/Host.h"

namespace korvel::hostapp {

void InstallResourceStrings() {
  struct Entry {
    unsigned id;
    const char* text;
  };
  static const Entry kEntries[] = {
      // Import text of the basic data: the two markers must not occur in user text.
      {1345, "~#A#~"},
      {1346, "~#B#~"},
      {1342, "Grunddaten"},
      {1343, "Ende"},
      {1210, "Allgemein"},
      {1211, "Projekt"},
      {1212, "Adresse"},
      {1213, "Zusatz"},
      {1214, "Bauherr"},
      {1215, "Planer"},
      {1216, "Termine"},
      {1217, "Angebot"},
      {1218, "Vergabe"},
      {21817, "Import"},
      // Pass-on status of an item.
      {16827, "Nicht weitergegeben"},
      {16828, "Weitergegeben"},
      {16829, "Zurückgegeben"},
      // Names of the quantity types, quoted by the calculation's warnings.
      {2389, "LV-Menge"},
      {2390, "VA-Menge"},
      {2392, "AA-Menge"},
      {2394, "Kalkulationsmenge"},
      {2393, "RE-Menge"},
      {2395, "LE-Menge"},
      {2391, "AV-Menge"},
      {2526, "Menge"},
      // Display texts of the factor types F, L and - of a cost-estimate line.
      {13972, "Faktor"},
      {13973, "Leistung"},
      {13974, "Kostenart"},
      // The progress text of a recalculation.
      {18110, "Berechnung"},
  };
  for (const Entry& e : kEntries) korvel::host::SetResourceString(e.id, e.text);
}

}  // namespace korvel::hostapp
