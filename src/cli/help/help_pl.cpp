// The long help in Polish.

#include "texts.hpp"

namespace kavrin::help {

// Supplies the Polish long help for the code "pl", found by language() in an argument such as
// "--locale pl" or in a variable such as LANG=pl_PL.UTF-8. As the text is a literal, the returned
// view needs no owner and never expires during the run. Its wording may be changed freely as long
// as the structure shared with the English text stays: six paragraphs, each with the same options.
// For example, the fourth has to name --review, --embed, --into and --out and no others.
std::string_view help_pl() {
  // Option names have to stand without Polish case endings: an ending written directly after
  // --formats would be read as part of the name and give an option the English paragraph lacks. A
  // comma, a bracket, a space or a line break ends the name cleanly. The name itself may not be
  // split over two lines, since the part after the break would be lost to the comparison. Quotes
  // and backslashes are taken literally in this raw string, so an escape such as \n would appear
  // as two characters.
  return R"help(Dla każdego polecenia: --force zastępuje istniejące pliki (bez niego pozostają), --json zapisuje
komunikaty o błędach jako jeden obiekt JSON.
Kod wyjścia: 0 gotowe, nic istotnego się nie zmieniło; 1 gotowe, coś się zmieniło; 2 czegoś nie
sprawdzono albo coś wymaga decyzji człowieka; 3 błędne użycie, błąd lub przerwanie.
Polecenie, które zapisuje tylko to, o co je poproszono, kończy się kodem 0, gdy tylko to zapisze.

Porównuje dostawę A (np. ofertę) z dostawą B (np. zamówieniem). Całe przetwarzanie odbywa się
lokalnie. Bez --out wynik trafia na standardowe wyjście. --output tworzy folder dla przebiegu,
czytelny tylko dla jego właściciela, z result.json, raportami z --formats oraz run.json, który
mówi, w jakim stanie jest przebieg: running, done, failed lub aborted.
--decisions wskazuje listę JSON decyzji o parowaniu: {"a": ścieżka lub null, "b": ścieżka lub null}.
--tables wskazuje listę JSON ustawień tabel jak w opisie przebiegu (arkusz, wiersz nagłówka,
znak dziesiętny, kolumny, sumowanie jednakowych wierszy).

report zapisuje porównanie jako plik: PDF (A4 albo Letter z pdf-letter), skoroszyt, jedną tabelę
jako CSV (--table Summary|Parts|Changes|Issues|Sources|Decisions|Estimates), JSON albo jedną
pozycję jako rysunek z oznaczeniami (svg, dxf z --position). --review wskazuje listę JSON decyzji
przeglądu: {"match_id", "change_id" lub null, "report_version", "action", "note"}.
--group, --search, --open i --queries filtrują pozycje; eksport informuje wtedy o tym.
--anonymous zastępuje numerami nazwy plików, klucze pozycji, teksty z plików oraz notatki.
--result używa wyniku obliczonego wcześniej z tych samych danych wejściowych i ustawień.

save przechowuje porównanie w pliku projektu: ustawienia i decyzje przeglądu (--review, lista JSON
w takiej postaci, w jakiej trzyma je projekt), a po podaniu --embed także obie dostawy. --into
dodaje obliczenie do istniejącego projektu tych samych plików. open ponownie oblicza projekt:
z zawartych w nim dostaw albo z A i B, które muszą być plikami, z których projekt powstał.
Zapisuje wynik (--out) oraz decyzje (--review). merge włącza kopię innej osoby do własnej; sprzeczne
ze sobą decyzje są wypisywane, a kod wyjścia wynosi 2.
index zapisuje dane liczbowe każdego rysunku folderu jako bibliotekę części; search wypisuje pliki
takich bibliotek najbardziej podobne do danego rysunku.

facts wypisuje, co zawiera jeden rysunek DXF: wersję, jednostkę, rozmiar, długość cięcia,
powierzchnię, warstwy i uwagi o jakości. --unit podaje jednostkę liczb w pliku, --layer, czym
jest warstwa, --others, czym jest każda warstwa, której nikt nie nazwał (bez tego taka warstwa
jest zgłaszana i nie jest mierzona). version wypisuje format i wersję, które podaje plik (DXF,
DWG, STEP, PDF). duplicates wypisuje, które rysunki folderu są tą samą częścią. convert zapisuje
jeden rysunek jako SVG w milimetrach albo jako PDF z zachowaniem skali: na osobnej stronie albo
na papierze, gdzie jest pomniejszany tylko wtedy, gdy się nie mieści.

inspect mówi, czym jest dowolny pojedynczy plik, a dla rysunku DXF podaje jego dane. analyze bada
jedną dostawę osobno: części, ilości, uwagi oraz to, które rysunki są tą samą częścią.
capabilities wypisuje, jakie polecenia, formaty i czytniki są dostępne na tym komputerze.
serve odpowiada tylko na tym komputerze (127.0.0.1) programom, które przekazują porównania,
z plikami poniżej --root i tokenem, który wypisuje, gdy jest gotowy. Zob. sdk/README.md.
)help";
}

}  // namespace kavrin::help
