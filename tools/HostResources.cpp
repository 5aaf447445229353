/*
 * Fills the host's resource string store with German display texts, each under a numeric id. Both
 * functions walk a constant local table and pass its pairs to the platform layer; they return
 * nothing and keep no other state, so their whole effect lies in that store. They differ in how
 * they treat an id that already has a text: the first sets its entries without looking, the second
 * looks each id up and adds only what is absent. The general table therefore takes precedence over
 * the subcontractor table where both hold the same id.
 */
#include "tools/HostResources.h"

#include <string>

#include "platform/Host.h"

namespace korvel::hostapp {

// Does not spare a text that was set earlier under one of these ids, because no lookup comes
// before the set. A caller that wants its own wording for such an id has to set it after this
// call. Calling the function again passes the same pairs once more.
void InstallResourceStrings() {
  struct Entry {
    // The id is the only key, so the position of an entry in the table carries no meaning and the
    // groups need not be sorted. Changing an id moves the text away from whatever asks for it by
    // the old number, and the compiler cannot notice that.
    unsigned id;
    // Points to a string literal, which lives as long as the program, so the pointer stays valid
    // after the function has returned. Umlauts are stored as the bytes of the compiler's narrow
    // character set, and whoever shows the text has to expect that same encoding.
    const char* text;
  };
  // The same wording often stands under several ids, such as "Herstellkosten" under 4140, 5404 and
  // 7887. These are separate keys, so merging them would leave some ids without a text. Blanks and
  // control characters belong to the texts: "KW " ends in a blank so that a week number can follow
  // directly, "GKT in " and "LV-Menge: " do the same, and 4921 holds a tab between its two parts.
  // The "%1" in 16946 is stored as it stands and not filled in here, while the percent sign ending
  // 10405 is simply part of the label.
  static const Entry kEntries[] = {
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
      {10395, "Kalkulationswährung"},
      {11828, "Auftrags-LV"},
      {8716, "Gruppen"},
      {9634, "Ebene"},
      {2667, "Schlüssel"},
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
      // The LV report's header fields (besides names given above).
      {7903, "LV-Summe"},
      // The LV report as a tender: contract-currency prices and a group's own terms.
      {9869, "Vertragswährung"},
      {9639, "Einheitspreis"},
      {9640, "Gesamtpreis"},
      {10855, "Faktor"},
      {23076, "Nachlass"},
      {23087, "Festpreis"},
      // The bands under a position: costs per cost type, GLD systems and leaves.
      {5317, "Kosten je Kostenart"},
      {9023, "GLD"},
      {9083, "GLD-Gruppe"},
      {9150, "GLD-Name"},
      {9024, "GLD-Gruppe"},
      {9764, "Gruppentext"},
      {9026, "Anteilmenge"},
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
      {23681, "GKT in "}, {23682, "EUR"}, {23832, "Fertigstellung nicht möglich"},
      {23375, "LV-Art"}, {23376, "Kategorie"}, {23381, "Beginn"}, {23382, "Einheit"}, {23383, "Ende"},
      {5335, "LV"}, {8997, "Kalkulationswährung"}, {9817, "LV-Menge"}, {7707, "Gefiltert"},
      {4506, "Filter"}, {5281, "Filtertext"}, {23088, "Zeiträume"}, {23051, "Zeitraum"}, {23365, "Art"},
      {23052, "GKT"}, {23091, "GP"}, {23053, "GP VTW"}, {23378, "Währungen"}, {23414, "Währung"},
      {23260, "GKT in Währung"}, {23261, "GKT in KAW"}, {23641, "Zeilen"}, {23642, "Kategorie-Nr"},
      {23643, "Kostenkategorie"}, {23644, "Kosten LV"}, {23645, "Wert Zeitraum"}, {23661, "Zeiträume"},
      {23662, "Zeitraum"}, {23663, "Wert"}, {23667, "Wert LV"}, {23668, "Wert Kostenart"},
      {23669, "Wert Kategorie"}, {23670, "Wert Vorgang"}, {23671, "Kategoriewährung"}, {23672, "LV-Währung"},
      {23795, "Titel"}, {23796, "Titel"}, {23686, "Auswertungsmenge"}, {23790, "Vorgänge"},
      // The LV report: cost-type kinds, OZ level headings, calculation kinds,
      // currency rows and the quantity labels of the LV comparison.
      {3028, "Hauptkostenart"}, {3029, "Unterkostenart"}, {3030, "Kostenart"}, {3031, "Kostenarten"},
      {3032, "Eigenleistung"}, {3033, "Fremdleistung"}, {3368, "Stundenkostenart"}, {3369, "Geldkostenart"},
      {4907, "Los"}, {4908, "Position"}, {8310, "Vertragskalkulation"}, {17147, "Arbeitskalkulation"},
      {17148, "Arbeitskalkulation Auftrag"}, {5395, "Summe"}, {13755, "Fremdwährung"}, {13756, "Zweitwährung"},
      {22312, "LV-Menge: "}, {22313, "SF-Menge: "}, {22314, "VA-Menge: "}, {22315, "AA-Menge: "},
      {22316, "LE-Menge: "}, {22317, "RE-Menge: "}, {22318, "Menge: "},
      {23831, "Hinweis"}, {23762, "Ebene"}, {23023, "Vorgang"}, {23024, "Vorgangsname"}, {23025, "Beginn"},
      {23026, "Ende"}, {23791, "Kosten"}, {23792, "Gesamtpreis"},
      // The hour-type report: designations of its rows and totals, its fields.
      {4801, "Summe"},
      {4921, "Gesamt\tLV gesamt"},
      {5875, "Nachrichtliche Stunden"},
      {5876, "Zulagen"},
      {5877, "Nur Gesamtstunden"},
      {5878, "Nur Gesamtmenge"},
      {7437, "Stichtag"},
      {7348, "Stundenarten"},
      {4861, "BAS"},
      {7438, "Ebene 1"},
      {2828, "VA-Menge"},
      {3642, "LE-Menge"},
      {5211, "VA-Stunden"},
      {5212, "LE-Stunden"},
      {5510, "Reststunden"},
      {5872, "VA-Stunden je Einheit"},
      {5873, "LE-Stunden je Einheit"},
      {5874, "Kennzeichen"},
      // The result-group report.
      {7431, "Gesamt-LV"},
      {8312, "NE"},
      {8313, "Bedarfspositionen ohne GP"},
      {8314, "Bedarfspositionen mit GP"},
      {8315, "Stundenlohnarbeiten"},
      {8316, "Zuschlagsfreie Positionen"},
      {8224, "Bedarfspositionen ohne GP"},
      {8225, "Bedarfspositionen mit GP"},
      {8226, "Stundenlohnarbeiten"},
      {8227, "Zuschlagsfreie Positionen"},
      {13471, "BoG"},
      {13472, "BmG"},
      {13473, "StL"},
      {8228, "Gruppen"},
      {7281, "Stufe"},
      {7342, "Art"},
      {7120, "Kosten gesamt"},
      {10724, "Preis VTW"},
      {3408, "Differenz Varianten LV"},
      {3407, "GP mit Varianten VA"},
      {3412, "GP VA"},
      {3411, "Differenz Varianten VA"},
      {10405, "Differenz Varianten LV %"},
      {10404, "Differenz Varianten VA %"},
      {21492, "Klammer GKT"},
      {21586, "Klammer GP"},
      {2857, "Kostenart"},
      {7826, "Kostenartart"},
      {7828, "Geld"},
      {7829, "Stunden"},
      {5011, "Stunden"},
      {5373, "Reserve"},
      {6902, "Kosten"},
      // The calculation-modes report.
      {21556, "Kalkulationsarten"},
      {21557, "Kalkulationsart"},
      {21560, "Aktuelle Kalkulationsart"},
      {21562, "Kalkulation"},
      {21563, "Kalkulation"},
      {21564, "Arbeitskalkulation"},
      {21565, "Auftragskalkulation"},
      // The reports per cost type: construction performance, award factors, their time line.
      {7347, "Bauleistung"}, {8221, "Vergabefaktoren"}, {22352, "Ebene"}, {21575, "Projekttyp"},
      {8000, "Kostenkalkulation"}, {22351, "KAS-Ebene"}, {22601, "KAS-Ebene"}, {22378, "Druckebene"},
      {23793, "Tiefste KAS-Ebene"}, {23794, "Titel"}, {4140, "Herstellkosten"}, {7350, "Geschäftskosten"},
      {4142, "Selbstkosten"}, {4143, "ErSoll"}, {4797, "Auftragswert"}, {7344, "Sonstige Rechnungen"},
      {5404, "Herstellkosten"}, {7887, "Herstellkosten"}, {5405, "Geschäftskosten"}, {5407, "Selbstkosten"},
      {5408, "ErSoll"}, {23724, "Auftragswert"}, {23529, "Kostenarten"}, {23530, "Kostenarten nach Vergabe"},
      {5375, "Prozent"}, {4730, "KAS"}, {7792, "KAS"}, {23788, "Gedruckt"}, {21574, "Mit Unterkosten"},
      {7381, "Hauptkostenart"}, {4728, "Kostenart"}, {3266, "KAS-Bezeichnung"}, {9710, "Materialnummer"},
      {4784, "Einheit KAS"}, {4732, "Kostenansatz je Einheit"}, {21928, "Positionen"}, {4045, "Einheit Position"},
      {4745, "Langtext"}, {5355, "KAS-Menge"}, {4799, "VA-Kosten"}, {4798, "Kosten"}, {5509, "Restauftrag"},
      {23900, "Anzahl Zeiträume"}, {23664, "Menge Zeitraum"}, {23665, "Personalbedarf"}, {19929, "KAS-Stufe"},
      {7697, "Baumebene"}, {4904, "Kurzbezeichnung"}, {5232, "Kostenartbezeichnung"}, {4729, "Menge KAS"},
      {7147, "DE-Menge"}, {15425, "Menge Sonderfall"}, {15426, "Menge gesamt"}, {4782, "Kosten je Einheit"},
      {23826, "Kosten je Einheit NF"}, {20870, "DE-Kosten"}, {15427, "Kosten Sonderfall"},
      {15428, "Kosten gesamt"}, {5538, "Resultierender Vergabefaktor"}, {5388, "Kosten nach Vergabefaktor"},
      {5054, "Vergabegewinn"}, {2793, "Summe Ebene 1"}, {9426, "Notiz"}, {23089, "KAS-Menge Zeitraum"},
      {23090, "Personalbedarf Zeitraum"},
  };
  // Entries are set in table order, so if an id were listed twice, the lower entry would be set
  // last. An id already used further up should therefore not be added again with a different text
  // for another report.
  for (const Entry& e : kEntries) korvel::host::SetResourceString(e.id, e.text);
}

// Adds the texts of the bidder and supplement reports without disturbing those already in the
// store. Run after InstallResourceStrings, it leaves that function's wording in place for a shared
// id; run before it, its own text is set first and the general one is then set over the same id. A
// second run finds its own entries and sets nothing new.
void InstallSubcontractorReportStrings() {
  // Local to this function, like the type of the same name in InstallResourceStrings. The two are
  // distinct types, so a field added to one does not reach the other.
  struct Entry {
    unsigned id;
    const char* text;
  };
  // An entry here is only a default: it takes effect when its id has no text yet, so editing the
  // wording of an id that is already filled elsewhere changes nothing on the page. The limit of 49
  // in the first text is written out as words, not inserted from a constant, so it has to be
  // edited by hand whenever the grid's limit changes. Entries such as "Auftrag: " keep their final
  // blank because a bidder's name follows.
  static const Entry kEntries[] = {
      // The bidder-award grid shows at most 49 bidders of a unit.
      {24650, "Die Tabelle zeigt höchstens 49 Bieter der Vergabeeinheit; weitere Bieter werden nicht angezeigt."},
      // Before the name of a unit's award bidder; the answers of a bidder without rank and of a claim.
      {12470, "Teilauftrag: "}, {12471, "Auftrag: "}, {15151, "Vergabe: "}, {14461, "ohne Rang"},
      {14138, "ja"}, {14139, "nein"},
      // The bidder ranking.
      {3398, "Bieterrangfolge"}, {3053, "Aktive AE"}, {3144, "Rang"}, {3167, "Bieter"}, {6367, "EP"},
      {3169, "EP mit AAF"}, {3179, "AAF"}, {21633, "GP Alternativen"}, {21868, "GP"}, {15952, "Angleichung"},
      {15953, "Angeglichene Positionen"}, {3204, "Abweichung zu Rang 1 %"}, {3209, "Abweichung zu Rang 1"},
      {4571, "AE"}, {4572, "Vergabeeinheit"}, {9817, "LV-Mengen"},
      // The supplements of the awarded units.
      {18496, "Vergabeeinheiten"}, {12678, "AE"}, {3634, "Bezeichnung"}, {20056, "Aktiv"},
      {19797, "Nachträge"}, {16800, "Nr."}, {16802, "Nachtrag"}, {16803, "Beginn"}, {16804, "Ende"},
      {16805, "Status"}, {14256, "Datum"}, {14141, "Option"}, {13963, "Summe"}, {20097, "Summe KAW"},
      {13964, "Worst Case"}, {20098, "Worst Case KAW"}, {13965, "Best Case"}, {20099, "Best Case KAW"},
      {14251, "Real Case"}, {20100, "Real Case KAW"}, {14568, "Real Case %"}, {14252, "GdV"},
      {20433, "Abgrenzung"}, {14254, "Abgrenzung %"}, {14258, "Rechnung"}, {20101, "Rechnung KAW"},
      {14259, "Zahlung"}, {20102, "Zahlung KAW"}, {16816, "Nachtrag Auftrags-LV"}, {16817, "Anspruch AG"},
      {15233, "Bemerkung"}, {16819, "Faktor"}, {19805, "Historie"}, {14257, "Text"}, {14255, "Status"},
      {19841, "Anspruchsarten des Nachtrags"}, {14142, "Anspruchsart"}, {19817, "Anspruchsarten"},
      {19375, "Summe aktive AE"}, {19842, "Statussummen"}, {19844, "Nachtragssumme"}, {19852, "Worst Case"},
      {19853, "Best Case"}, {19854, "Real Case"}, {19855, "GdV"}, {19856, "Leer"}, {20434, "Abgrenzung"},
      {19857, "Rechnung"}, {19858, "Zahlung"},
  };
  // Receives the text that a lookup finds. Its content is never read, since only the result of the
  // lookup decides, and one string serves the whole loop.
  std::string existing;
  // Id 9817 shows the effect: the general table gives it "LV-Menge", this one "LV-Mengen". With
  // the general texts installed first, the lookup succeeds, the set is skipped and "LV-Menge"
  // stays; in a store without that id the lookup fails and "LV-Mengen" is set. Dropping the test
  // would change the heading for the reports that share the id.
  for (const Entry& e : kEntries)
    if (!korvel::host::FindResourceString(e.id, existing)) korvel::host::SetResourceString(e.id, e.text);
}

}  // namespace korvel::hostapp
