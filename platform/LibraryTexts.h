#pragma once
// The library's own resource texts: what every id the library loads reads
// when the host has set no text of its own for it. A host or a test that
// sets a text overrides the one here; clearing the host's texts brings these
// back. Only platform/Host.cpp includes this file.

namespace korvel::host::library_texts {

struct Entry {
  unsigned id;
  const char* text;
};

// One entry per id.
inline constexpr Entry kEntries[] = {
    // The markers and labels of the basic data's import text: a stored LV's
    // serialized basic data depends on them, so they never change.
    {1210, "Allgemein"},
    {1211, "Projekt"},
    {1212, "Adresse"},
    {1213, "Zusatz"},
    {1214, "Bauherr"},
    {1215, "Planer"},
    {1216, "Termine"},
    {1217, "Angebot"},
    {1218, "Vergabe"},
    {1342, "Grunddaten"},
    {1343, "Ende"},
    {1345, "~#A#~"},
    {1346, "~#B#~"},
    // The names of the LV kinds (name and short name of each kind).
    {2416, "Nachunternehmer-LV"},
    {2417, "NU-LV"},
    // The quantity types, quoted by the calculation's warnings.
    {2389, "LV-Menge"},
    {2390, "VA-Menge"},
    {2391, "AV-Menge"},
    {2392, "AA-Menge"},
    {2393, "RE-Menge"},
    {2394, "Kalkulationsmenge"},
    {2395, "LE-Menge"},
    {2526, "Menge"},
    // The per-bidder columns and filter attributes of the subcontractor LV.
    {2913, "EP"},
    {2914, "AAF"},
    {2915, "EP mit AAF"},
    {2917, "Abweichung %"},
    {2918, "Abweichung"},
    {2919, "GP"},
    {4683, "Angebots-LV"},
    {4684, "Auftrags-LV"},
    {4685, "Gemeinkosten-LV"},
    {4686, "Vorwert-LV"},
    {4687, "Angebot"},
    {4688, "Auftrag"},
    {4689, "Gemeinkosten"},
    {4690, "Vorwert"},
    {8358, "AE"},  // the short designation of a new LV's first award unit
    {8528, "SF-Komponenten-LV"},
    {8530, "SF"},
    {8531, "SF-LV"},
    {8712, "SF-Komponente"},
    {10106, "GLD-Zuordnung"},
    {12642, "EP Angleichung"},
    {12643, "EP gesamt"},
    {13952, "Vergeben an"},
    // The factor types F, L and - of a cost-estimate line.
    {13972, "Faktor"},
    {13973, "Leistung"},
    {13974, "Kostenart"},
    {16636, "Vergabestatus"},
    // The pass-on status of an item.
    {16827, "Nicht weitergegeben"},
    {16828, "Weitergegeben"},
    {16829, "Zurückgegeben"},
    {16876, "LE-Menge"},
    {16877, "LE-Menge gesamt"},
    {16878, "RE-Menge"},
    {16879, "RE-Menge gesamt"},
    {17312, "Bemerkung Bieter"},
    {17522, "Kennzeichen Bieter"},
    {17730, "Vergabe"},
    {17732, "Vergabe"},
    // The progress texts of a recalculation and of the award units' calculation.
    {18110, "Berechnung"},
    {20045, "Berechnung der Vergabeeinheiten"},
    {20359, "Kennzeichen Position"},
    // The progress texts of loading a subcontractor LV's links and of
    // converting an LV's texts into another format.
    {20406, "Verknüpfungen werden geladen"},
    {21974, "Texte werden umgewandelt"},
    {21632, "EP mit AAF VTW"},
    {21817, "Import"},
    {21867, "EP effektiv"},
    {23057, "Vorgangszuordnung"},
};

}  // namespace korvel::host::library_texts
