// The long help in Spanish.

#include "texts.hpp"

namespace kavrin::help {

// Supplies the Spanish long help for the code "es", which language() also yields for "ES.UTF-8" by
// cutting at the dot and lowering the letters. long_help() reaches it through a function pointer
// in its table, so the signature has to stay without parameters and with a std::string_view
// result. The view refers to a literal with static storage and outlives every caller. The blank
// lines carry meaning for the test, which splits the text at them and compares the options of the
// first paragraph with those of the first English one, and so on through the sixth.
std::string_view help_es() {
  // Line breaks inside a paragraph are free except for the first, since the test compares
  // everything up to the first line break with TRANSLATIONS. Words that stand for literal values
  // or keys, such as running, Summary or "match_id", stay in English; the test compares only what
  // begins with two hyphens, so a translated key would pass unnoticed. Accented letters have to be
  // stored as UTF-8, which the test checks with valid_utf8().
  return R"help(Para cada comando: --force sustituye los archivos existentes (sin él se conservan), --json escribe las
reclamaciones como un único objeto JSON.
Código de salida: 0 completo, no cambió nada importante; 1 completo, algo cambió; 2 algo no se
comprobó o necesita a una persona; 3 uso incorrecto, un error o una interrupción.
Un comando que solo escribe lo que se le pidió termina con 0 en cuanto lo ha escrito.

Compara la entrega A (p. ej., la oferta) con la entrega B (p. ej., el pedido). Todo el proceso es
local. Sin --out, el resultado se escribe en la salida estándar. --output crea una carpeta para la
ejecución, legible solo por su propietario, con result.json, los informes de --formats y run.json,
que indica cómo está la ejecución: running, done, failed o aborted.
--decisions indica una lista JSON de decisiones de emparejamiento: {"a": ruta o null, "b": ruta o
null}. --tables indica una lista JSON de ajustes de tablas como en la descripción de la ejecución
(hoja, fila de encabezado, signo decimal, columnas, suma de filas iguales).

report escribe la comparación como archivo: el PDF (A4 o Letter con pdf-letter), el libro de
trabajo, una tabla en CSV (--table Summary|Parts|Changes|Issues|Sources|Decisions|Estimates), JSON
o una posición como plano marcado (svg, dxf con --position). --review indica una lista JSON de
decisiones de revisión: {"match_id", "change_id" o null, "report_version", "action", "note"}.
--group, --search, --open y --queries filtran las posiciones; la exportación lo indica entonces.
--anonymous sustituye por números los nombres de archivo, las claves de posición, los textos de los
archivos y las notas.
--result usa un resultado calculado antes a partir de las mismas entradas y ajustes.

save guarda la comparación en un archivo de proyecto: los ajustes y las decisiones de revisión
(--review, una lista JSON tal como las tiene un proyecto), con las dos entregas dentro si se indica
--embed. --into añade el cálculo a un proyecto existente de los mismos archivos. open vuelve a
calcular un proyecto: a partir de las entregas que contiene, o de A y B, que deben ser los archivos
con los que se hizo el proyecto. Escribe el resultado (--out) y las decisiones (--review). merge
incorpora la copia de otra persona a la propia; las decisiones que se contradicen se muestran y el
código de salida es 2.
index escribe las cifras de cada plano de una carpeta como biblioteca de piezas; search muestra los
archivos de esas bibliotecas que más se parecen a un plano.

facts muestra lo que contiene un plano DXF: versión, unidad, tamaño, longitud de corte, área, capas
y hallazgos de calidad. --unit indica la unidad de los números del archivo, --layer qué es una capa,
--others qué es cada capa que nadie ha nombrado (si no se dice, esa capa se señala y no se mide).
version muestra el formato y la versión que declara un archivo (DXF, DWG, STEP, PDF). duplicates
muestra qué planos de una carpeta son la misma pieza. convert escribe un plano como SVG en
milímetros o como PDF a escala: en una página propia, o en papel, donde solo se reduce si no cabe.

inspect dice qué es cualquier archivo suelto, con los datos de un plano DXF. analyze examina una
entrega por sí sola: piezas, cantidades, hallazgos y qué planos son la misma pieza.
capabilities muestra qué comandos, formatos y lectores hay en esta máquina.
serve responde solo en esta máquina (127.0.0.1) a los programas que le encargan comparaciones, con
archivos bajo --root y un token que muestra cuando está listo. Véase sdk/README.md.
)help";
}

}  // namespace kavrin::help
