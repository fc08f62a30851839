// The long help in German.

#include "texts.hpp"

namespace kavrin::help {

// Supplies the German long help, which long_help() returns when its argument is exactly "de";
// language() makes that code out of values such as "de_AT". The text is one string literal, so the
// returned view stays valid for the whole run and the caller has nothing to free.
// long_help_test.cpp holds the text against the English one: six paragraphs, and in each of them
// the same set of options. An option that is added, dropped or moved to a different paragraph here
// therefore has to change in the English text and the other translations too.
std::string_view help_de() {
  // The raw literal ends only at the sequence )help", so the quotes in {"a": ...} need no escapes.
  // The text starts directly after the opening bracket, because a line break there would become an
  // empty first line. The test reads as an option two hyphens, a small letter and whatever small
  // letters or hyphens follow, so a German compound such as --json-Objekt would count as the
  // option "--json-" and no longer match the English. The first line stands a second time in
  // TRANSLATIONS and has to change there as well.
  return R"help(Für jeden Befehl: --force ersetzt vorhandene Dateien (ohne die Angabe bleiben sie), --json schreibt
Fehlermeldungen als ein einziges JSON-Objekt.
Exit-Status: 0 vollständig, nichts Wesentliches geändert; 1 vollständig, etwas geändert; 2 etwas
wurde nicht geprüft oder braucht einen Menschen; 3 falsche Verwendung, ein Fehler oder ein Abbruch.
Ein Befehl, der nur schreibt, was verlangt wurde, endet mit 0, sobald es geschrieben ist.

Vergleicht Lieferung A (z. B. das Angebot) mit Lieferung B (z. B. der Bestellung). Die gesamte
Verarbeitung geschieht lokal. Ohne --out wird das Ergebnis auf die Standardausgabe geschrieben.
--output legt einen Ordner für den Lauf an, nur für seinen Eigentümer lesbar, mit result.json,
den Berichten von --formats und run.json, das angibt, wie es um den Lauf steht: running, done,
failed oder aborted.
--decisions nennt eine JSON-Liste von Paarungsentscheidungen: {"a": Pfad oder null, "b": Pfad
oder null}. --tables nennt eine JSON-Liste von Tabelleneinstellungen wie in der Laufbeschreibung
(Blatt, Überschriftenzeile, Dezimalzeichen, Spalten, Zusammenzählen gleicher Zeilen).

report schreibt den Vergleich als Datei: das PDF (A4 oder Letter mit pdf-letter), die Arbeitsmappe,
eine Tabelle als CSV (--table Summary|Parts|Changes|Issues|Sources|Decisions|Estimates), JSON oder
eine Position als markierte Zeichnung (svg, dxf mit --position). --review nennt eine JSON-Liste von
Prüfentscheidungen: {"match_id", "change_id" oder null, "report_version", "action", "note"}.
--group, --search, --open und --queries filtern die Positionen; der Export vermerkt das dann.
--anonymous ersetzt Dateinamen, Positionsschlüssel, Texte aus den Dateien und Notizen durch Zahlen.
--result verwendet ein früher aus denselben Eingaben und Einstellungen berechnetes Ergebnis.

save hält den Vergleich in einer Projektdatei fest: die Einstellungen und die Prüfentscheidungen
(--review, eine JSON-Liste, wie ein Projekt sie enthält), mit den beiden Lieferungen darin, wenn
--embed angegeben ist. --into fügt die Berechnung einem vorhandenen Projekt derselben Dateien hinzu.
open berechnet ein Projekt erneut: aus den enthaltenen Lieferungen oder aus A und B, die die
Dateien sein müssen, aus denen das Projekt entstanden ist. Es schreibt das Ergebnis (--out) und die
Entscheidungen (--review). merge führt die Kopie einer anderen Person mit der eigenen zusammen;
einander widersprechende Entscheidungen werden ausgegeben, und der Exit-Status ist 2.
index schreibt die Kennzahlen jeder Zeichnung eines Ordners als Teilebibliothek; search gibt die
Dateien solcher Bibliotheken aus, die einer Zeichnung am ähnlichsten sind.

facts gibt aus, was eine DXF-Zeichnung enthält: Version, Einheit, Größe, Schnittlänge, Fläche, Layer
und Qualitätsbefunde. --unit nennt die Einheit der Zahlen in der Datei, --layer, was ein Layer ist,
--others, was jeder Layer ist, den niemand benannt hat (ohne Angabe wird ein solcher Layer gemeldet
und nicht gemessen). version gibt Format und Version aus, die eine Datei angibt (DXF, DWG, STEP,
PDF). duplicates gibt aus, welche Zeichnungen eines Ordners dasselbe Teil sind. convert schreibt
eine Zeichnung als SVG in Millimetern oder als maßstabsgetreues PDF: auf einer eigenen Seite oder
auf Papier, wo sie nur verkleinert wird, wenn sie nicht passt.

inspect sagt von jeder einzelnen Datei, was sie ist, bei DXF-Zeichnungen mit deren Fakten. analyze
betrachtet eine Lieferung für sich: Teile, Mengen, Befunde und Zeichnungen desselben Teils.
capabilities gibt aus, welche Befehle, Formate und Leseprogramme es auf diesem Rechner gibt.
serve antwortet nur auf diesem Rechner (127.0.0.1) für Programme, die Vergleiche übergeben, mit
Dateien unter --root und einem Token, das es ausgibt, sobald es bereit ist. Siehe sdk/README.md.
)help";
}

}  // namespace kavrin::help
