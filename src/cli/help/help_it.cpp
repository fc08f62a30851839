// The long help in Italian.

#include "texts.hpp"

namespace kavrin::help {

// Supplies the Italian long help for the code "it"; "IT" in LC_ALL leads here too, because
// language() lowers the letters before long_help() compares them. A call only wraps a literal in a
// view, so repeated calls give the same text and the caller owns nothing. The test wants this text
// to differ from the English, to hold six paragraphs and to name the same options in each. Since
// the options are compared as sets, their order and number of mentions within a paragraph may
// follow the Italian sentence.
std::string_view help_it() {
  // Paragraphs are separated by two line breaks in direct succession. A space on the blank line
  // between them would join two paragraphs for the test, which would then count five instead of
  // six; a second blank line would make the next paragraph begin with a line break, which it
  // rejects as well. The mention of sdk/README.md in the last paragraph is required too, with the
  // path left untranslated. The view's length is found by counting up to the first null character,
  // so the text may not contain one.
  return R"help(Per ogni comando: --force sostituisce i file presenti (altrimenti restano), --json scrive i reclami
come un unico oggetto JSON.
Stato di uscita: 0 completato, nulla di rilevante è cambiato; 1 completato, qualcosa è cambiato;
2 qualcosa non è stato verificato o serve una persona; 3 uso errato, un errore o un’interruzione.
Un comando che scrive solo ciò che gli è stato chiesto termina con 0 non appena l’ha scritto.

Confronta la consegna A (p. es. il preventivo) con la consegna B (p. es. l’ordine). L’elaborazione
è tutta locale. Senza --out il risultato viene scritto sullo standard output. --output crea una
cartella per l’esecuzione, leggibile solo dal suo proprietario, con result.json, i report di
--formats e run.json, che dice a che punto è l’esecuzione: running, done, failed o aborted.
--decisions indica un elenco JSON di decisioni di abbinamento: {"a": percorso o null, "b": percorso
o null}. --tables indica un elenco JSON di impostazioni delle tabelle come nella descrizione
dell’esecuzione (foglio, riga d’intestazione, separatore decimale, colonne, somma di righe uguali).

report scrive il confronto in un file: il PDF (A4 o Letter con pdf-letter), la cartella di lavoro,
una tabella in CSV (--table Summary|Parts|Changes|Issues|Sources|Decisions|Estimates), JSON o una
posizione come disegno annotato (svg, dxf con --position). --review indica un elenco JSON di
decisioni di revisione: {"match_id", "change_id" o null, "report_version", "action", "note"}.
--group, --search, --open e --queries filtrano le posizioni; l’esportazione allora lo segnala.
--anonymous sostituisce con numeri nomi dei file, chiavi di posizione, testi dei file e note.
--result usa un risultato calcolato in precedenza dagli stessi input e dalle stesse impostazioni.

save conserva il confronto in un file di progetto: le impostazioni e le decisioni di revisione
(--review, un elenco JSON come lo contiene un progetto), con all’interno le due consegne quando
si indica --embed. --into aggiunge il calcolo a un progetto esistente degli stessi file. open
ricalcola un progetto: dalle consegne contenute, oppure da A e B, che devono essere i file da cui
è nato il progetto. Scrive il risultato (--out) e le decisioni (--review). merge unisce la copia
di un’altra persona alla propria; le decisioni in contraddizione tra loro vengono stampate e lo
stato di uscita è 2.
index scrive le misure di ogni disegno di una cartella come libreria di parti; search stampa i file
di tali librerie più simili a un disegno.

facts stampa ciò che contiene un disegno DXF: versione, unità, dimensioni, lunghezza di taglio,
area, layer e rilievi di qualità. --unit indica l’unità dei numeri del file, --layer che cos’è un
layer, --others che cos’è ogni layer che nessuno ha nominato (se non indicato, tale layer viene
segnalato e non misurato). version stampa il formato e la versione che un file dichiara (DXF, DWG,
STEP, PDF). duplicates stampa quali disegni di una cartella sono la stessa parte. convert scrive
un disegno come SVG in millimetri o come PDF in scala: su una pagina propria, o su carta, dove
viene rimpicciolito solo se non ci sta.

inspect dice che cos’è un qualsiasi singolo file, con i dati di un disegno DXF. analyze esamina una
consegna a sé: parti, quantità, rilievi e quali disegni sono la stessa parte.
capabilities stampa quali comandi, formati e lettori ci sono su questa macchina.
serve risponde solo su questa macchina (127.0.0.1) ai programmi che affidano confronti, con file
sotto --root e un token che stampa quando è pronto. Vedi sdk/README.md.
)help";
}

}  // namespace kavrin::help
