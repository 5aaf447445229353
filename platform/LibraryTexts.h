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
    // Errors of the tree nodes.
    {2251, "Der Knoten gehört zu keinem Baum."},
    {2252, "Der Knoten hat keine untergeordneten Knoten."},
    // The business-object category of the breakdown structure.
    {4413, "Gliederung"},
    {7135, "GLD"},
    // The short types of the LV kinds.
    {18097, "AN"},
    {18098, "AU"},
    {18099, "GK"},
    {18100, "VW"},
    {18101, "NU"},
    // The level letters of group, position, internal and text position.
    {13493, "G@P@I@T@?"},
    // The kinds of bidder.
    {8344, "Idealbieter"},
    {8345, "Mittelwert"},
    {8346, "Maximum"},
    {8347, "Eigenkalkulation"},
    {8348, "GdV"},
    {8349, "Vergabe"},
    {8318, "(ohne)"},  // a bidder without a mark
    // The award state of a subcontractor position per award unit.
    {16638, "beauftragt"},
    {16639, "vergeben"},
    {16640, "vergeben"},
    {16641, "teilweise beauftragt"},
    {16642, "teilweise vergeben"},
    {21870, "EP umgelegt"},
    // The kind of a subcontractor link's source.
    {16451, "Vorwert"},
    {16572, "Kostenansatzzeile"},
    {18874, "Kostenart"},
    // The kind texts of cost-type and recipe lines, separated by a tab.
    {23410, "K\tR"},
    {10944, "NU"},  // the mark of a subcontracted position
    // The catalogue kinds of imported catalogue positions.
    {19633, "POPTOV"},
    {19634, "SPCM"},
    {21245, "MTZ 724C"},
    // Rows and labels of the LVs, their evaluations and dialogs.
    {2751, "Kostenansatz"},
    {3538, "Gruppe "},
    {15813, "Kostenansatz übernommen"},
    {16538, "Summe LV"},
    {16569, "Position"},
    {16570, "Interne Position"},
    {16720, "Gemeinkosten"},
    {19537, "Faktor Vorwert"},
    {22283, "Langtexte werden geprüft"},
    {22488, "%1 Verweis(e) ohne Position: %2"},
    {16973, "Die Summe der Grenzwerte ist zu hoch."},
    {17221, "Die Summe der Grenzwerte ist zu niedrig."},
    {19707, "Der Basisdatensatz hat eine Währung; sein Wert wird ohne Währung verwendet."},
    // Refusals and notes handed to the user.
    {1978, "Der Schlüssel darf weder leer noch \"?\" sein."},
    {1979, "Der Schlüssel ist bereits vergeben."},
    {13456, "Die OZ %s ist mehrfach vorhanden (%d von %d)."},
    {16458, "Die Kostenansatzzeile, aus der die Position entstanden ist, kann nicht gelöscht werden."},
    {18562, "Auftrags-LV %s: Vergabevolumen %s %s, davon Nachträge %s, Grenzwerte gesamt %s %s."},
    {18563, " Die Kostenart %s wird angelegt."},
    {18703, "Die Position unterliegt nicht der Leistungsmeldung."},
    {18705, "Auftrags-LV erzeugen"},
    {18796, "Auf Elemente dieses LVs kann nicht verwiesen werden."},
    {18864, "Das NU-LV kann nicht gelöscht werden: eine Vergabeeinheit enthält NU-RE/LE-Mengen."},
    {18876, " Die Kostenstruktur ist geöffnet; bitte schließen Sie sie vor der Übernahme."},
    {19706, "Das NU-LV %s wird in das aktuelle Format umgewandelt."},
    {20279, "Zuschlags-, Erlös- und NU-Verweispositionen können nicht auf eine NU-Position verweisen."},
    {20982, "Eine Position ist mit mehreren Positionen dieses NU-LVs verknüpft und wurde übersprungen."},
    {20984, "Eine Kostenansatzzeile ist mit mehreren Zeilen dieses NU-LVs verknüpft und wurde übersprungen."},
    {21436, "Beim Verknüpfen wurden Parameterwerte ergänzt."},
    {21814, "Das LV hat die OZ-Struktur der eingefügten Elemente übernommen."},
    {22132, "Das Textformat des Angebots-LVs weicht vom gewünschten ab. Soll das neue LV das gewünschte Textformat erhalten?"},
    {22396, "Die Position oder eine ihrer internen Positionen verweist bereits auf eine NU-Position."},
    {22491, "Projekt %1, Kostenart %2, Position %3: der Grenzwert der Vergabe wurde von %4 auf %5 geändert (NU-Position %6)."},
    {23805, "%1 nicht mehr gültige Verknüpfungen wurden entfernt."},
    // The model's messages and questions.
    {1092, "Der Nachtrag kann nicht entfernt werden: Positionen verweisen noch auf ihn."},
    {2455, "Die GLD kann nicht entfernt werden: sie ist die Quelle der aktiven GLD des LVs."},
    {5935, "Die Position hat Unterpositionen und kann keinen Vorwert erhalten."},
    {6704, "Im Vorwert-LV gibt es keine Position mit dieser OZ."},
    {7380, "%1 %2 (%3) hat einen eigenen Kostenansatz. Soll er erhalten bleiben?"},
    {7525, "Die Daten konnten nicht in die Zwischenablage übergeben werden."},
    {7526, "Der Text der Zwischenablage kann nicht eingefügt werden."},
    {7585, "Die OZ-Struktur des LVs hat zu wenige Ebenen für interne Positionen."},
    {7637, "Der Faktor einer Gruppe wurde angepasst."},
    {7643, "Das Objekt kann nicht gesperrt werden; es wird von einem anderen Benutzer bearbeitet."},
    {7745, "Die Position verweist auf einen Vorwert. Soll der Verweis aufgehoben werden?"},
    {7804, "Beide Positionen haben einen eigenen Kostenansatz. Trotzdem fortfahren?"},
    {7814, "Die interne Position verweist auf einen Vorwert. Soll der Verweis aufgehoben werden?"},
    {8182, "Ein Kostenansatz hängt an einem Element, das keine Position ist, und bleibt unberücksichtigt."},
    {10020, "Die Position verweist auf eine SF-Komponente. Soll der Verweis aufgehoben werden?"},
    {10021, "Die interne Position verweist auf eine SF-Komponente. Soll der Verweis aufgehoben werden?"},
    {11344, "Der Vorwert hat Unterpositionen; der eigene Kostenansatz der Position wird gelöscht. Fortfahren?"},
    {11345, "Die Kostenansätze lassen sich nicht zusammenführen; der eigene Kostenansatz wird ersetzt. Fortfahren?"},
    {14525, "Offene Nachträge ohne Betrag im Echtfall:%1"},
    {16469, "Positionen, deren Herkunft gelöscht wurde, wurden entfernt: %1"},
    {17867, "Das Auftrags-LV wurde aktualisiert und gespeichert."},
    {18586, "Die OZ ist im LV bereits vorhanden."},
    {18702, "Im SF-LV gibt es keine Position mit dieser OZ."},
    {20273, "Die Zuschlagsfaktoren wurden aus der Kostenstruktur übernommen."},
};

}  // namespace korvel::host::library_texts
