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
      // Rows of the GLD evaluation and its split rows.
      {2626, "Rest"},
      {2729, "Summe"},
      {2769, "Rest LV"},
      {2800, "Summe LV"},
      {9968, "Zuschlagsfaktor"},
      {9969, "Zuschlag"},
      {9970, "Summe LV inkl. Zuschlag"},
      // Field names of the GLD evaluation report (header line of its CSV).
      {4371, "Projekt"},
      {5817, "Projektnummer"},
      {12548, "Akquisitionsnummer"},
      {5979, "Angebotsnummer"},
      {5980, "Auftragsnummer"},
      {5981, "Projektbemerkung"},
      {5982, "Hauptniederlassung"},
      {5983, "Niederlassung"},
      {7174, "Bearbeiter"},
      {9633, "GLD"},
      {10395, "Kalkulationswaehrung"},
      {11828, "Auftrags-LV"},
      {8716, "Gruppen"},
      {9634, "Ebene"},
      {2667, "Schluessel"},
      {2668, "Bezeichnung"},
      {2669, "Einheit"},
      {2676, "Menge"},
      {2670, "Kosten"},
      {20866, "Kosten mit Zuschlag"},
      {11239, "LE-Kosten"},
      {2671, "Gesamtpreis"},
      {2673, "Mittelwert Kosten"},
      {11240, "Mittelwert LE-Kosten"},
      {2675, "Mittelwert Preis"},
      {11465, "LE-Menge alt"},
      {11466, "LE-Prozent alt"},
      // The LV report: its bands and the fields of its layout.
      {4657, "Leistungsverzeichnis"},
      {4669, "Gruppe"},
      {4670, "Position"},
      {4671, "Unterposition"},
      {4727, "Kostenansatz"},
      {2826, "OZ"},
      {2830, "Kurztext"},
      {2829, "Einheit"},
      {2827, "Menge"},
      {5380, "EP"},
      {5381, "GP"},
      {2856, "KAS"},
      {2808, "Bezeichnung"},
      {4859, "Wert"},
      // Labels of the LV's data interface (filter attributes and switches).
      {21618, "Teil-OZ"},
      {21619, "OZ"},
      {21620, "Index"},
      {16946, "GLD %1"},
      {10441, "Mit Unterpositionen"},
      {18508, "Mit Zuschlagspositionen"},
      {21350, "Mit Katalogpositionen"},
      // The time axis: month names, the week prefix, the total bucket.
      {2017, "Januar"}, {2018, "Februar"}, {2019, "März"}, {2020, "April"}, {2021, "Mai"}, {2022, "Juni"},
      {2023, "Juli"}, {2024, "August"}, {2025, "September"}, {2026, "Oktober"}, {2027, "November"},
      {2028, "Dezember"}, {23055, "KW "}, {15510, "Gesamt"},
      // The time-phased reports: titles, quantity texts, fixed rows and their fields.
      {4026, "LV-Menge"}, {4034, "VA-Menge"}, {4567, "AA-Menge"}, {23685, "Zeitverteilte Menge"},
      {23525, "Kosten"}, {23526, "Gesamtpreis VTW"}, {23527, "Gesamtpreis"}, {23528, "Kostenkategorien"},
      {23676, "Ohne Kategorie"}, {23677, "Summe GKT"}, {23678, "Gesamtpreis"}, {23679, "Gesamtpreis VTW"},
      {23681, "GKT in "}, {23682, "EUR"}, {4801, "Alle Vorgänge"}, {23832, "Fertigstellung nicht möglich"},
      {23375, "LV-Art"}, {23376, "Kategorie"}, {23381, "Beginn"}, {23382, "Einheit"}, {23383, "Ende"},
      {5335, "LV"}, {8997, "Kalkulationswaehrung"}, {9817, "LV-Menge"}, {7707, "Gefiltert"},
      {4506, "Filter"}, {5281, "Filtertext"}, {23088, "Zeitraeume"}, {23051, "Zeitraum"}, {23365, "Art"},
      {23052, "GKT"}, {23091, "GP"}, {23053, "GP VTW"}, {23378, "Waehrungen"}, {23414, "Waehrung"},
      {23260, "GKT in Waehrung"}, {23261, "GKT in KAW"}, {23641, "Zeilen"}, {23642, "Kategorie-Nr"},
      {23643, "Kostenkategorie"}, {23644, "Kosten LV"}, {23645, "Wert Zeitraum"}, {23661, "Zeitraeume"},
      {23662, "Zeitraum"}, {23663, "Wert"}, {23667, "Wert LV"}, {23668, "Wert Kostenart"},
      {23669, "Wert Kategorie"}, {23670, "Wert Vorgang"}, {23671, "Kategoriewaehrung"}, {23672, "LV-Waehrung"},
      {23795, "Titel"}, {23796, "Titel"}, {23686, "Auswertungsmenge"}, {23790, "Vorgaenge"},
      {23831, "Hinweis"}, {23762, "Ebene"}, {23023, "Vorgang"}, {23024, "Vorgangsname"}, {23025, "Beginn"},
      {23026, "Ende"}, {23791, "Kosten"}, {23792, "Gesamtpreis"},
  };
  for (const Entry& e : kEntries) korvel::host::SetResourceString(e.id, e.text);
}

}  // namespace korvel::hostapp
