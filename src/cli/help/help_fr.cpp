// The long help in French.

#include "texts.hpp"

namespace kavrin::help {

// Supplies the French long help for the code "fr", to which language() shortens both "fr_FR.UTF-8"
// and "fr-CH", so regional variants share this one text. The result is a view of a literal:
// nothing is allocated, and the view can be kept as long as the program runs. The paragraphs
// follow the English order (general rules, comparing, report, projects, drawings, remaining
// commands), and the test compares them by position. Swapping two of them would fail even though
// no option is missing from the whole text.
std::string_view help_fr() {
  // The first line is compared byte for byte with TRANSLATIONS, so the space before the colon has
  // to be the same character in both places, and moving a word to the next line counts as a
  // change. The typographic apostrophe takes several bytes in UTF-8, so a column limit counted in
  // bytes differs from one counted in characters. The line break before the closing )help" belongs
  // to the text: the test expects the last character to be a line break, and without it a terminal
  // prompt would follow on the same line.
  return R"help(Pour chaque commande : --force remplace les fichiers présents (sinon ils restent), --json écrit les
messages d’erreur sous la forme d’un seul objet JSON.
Code de sortie : 0 terminé, rien d’important n’a changé ; 1 terminé, quelque chose a changé ;
2 un point n’a pas été vérifié ou demande un regard humain ; 3 mauvais usage, erreur ou abandon.
Une commande qui écrit seulement ce qu’on lui a demandé se termine par 0 une fois l’écriture faite.

Compare la livraison A (p. ex. le devis) avec la livraison B (p. ex. la commande). Tout le
traitement est local. Sans --out, le résultat est écrit sur la sortie standard. --output crée un
dossier pour l’exécution, lisible par son seul propriétaire, avec result.json, les rapports de
--formats et run.json, qui indique où en est l’exécution : running, done, failed ou aborted.
--decisions désigne une liste JSON de décisions d’appariement : {"a": chemin ou null, "b": chemin
ou null}. --tables désigne une liste JSON de réglages de tableaux comme dans la description de
l’exécution (feuille, ligne d’en-tête, séparateur décimal, colonnes, addition des lignes égales).

report écrit la comparaison dans un fichier : le PDF (A4 ou Letter avec pdf-letter), le classeur,
un tableau en CSV (--table Summary|Parts|Changes|Issues|Sources|Decisions|Estimates), JSON ou une
position sous forme de dessin annoté (svg, dxf avec --position). --review désigne une liste JSON de
décisions de revue : {"match_id", "change_id" ou null, "report_version", "action", "note"}.
--group, --search, --open et --queries filtrent les positions ; l’export le signale alors.
--anonymous remplace par des numéros les noms de fichiers, les clés de position, les textes tirés
des fichiers et les notes.
--result reprend un résultat calculé auparavant à partir des mêmes entrées et des mêmes réglages.

save conserve la comparaison dans un fichier de projet : les réglages et les décisions de revue
(--review, une liste JSON telle qu’un projet les contient), avec les deux livraisons à l’intérieur
si --embed est indiqué. --into ajoute le calcul à un projet existant des mêmes fichiers. open
recalcule un projet : à partir des livraisons qu’il contient, ou de A et B, qui doivent être les
fichiers dont le projet est issu. Il écrit le résultat (--out) et les décisions (--review). merge
fusionne la copie d’une autre personne dans la sienne ; les décisions qui se contredisent sont
affichées et le code de sortie est 2.
index écrit les mesures de chaque dessin d’un dossier sous forme de bibliothèque de pièces ; search
affiche les fichiers de ces bibliothèques qui ressemblent le plus à un dessin.

facts affiche ce que contient un dessin DXF : version, unité, taille, longueur de découpe, surface,
calques et constats de qualité. --unit indique l’unité des nombres du fichier, --layer ce qu’est un
calque, --others ce qu’est tout calque que personne n’a nommé (sans indication, un tel calque est
signalé et non mesuré). version affiche le format et la version qu’un fichier déclare (DXF, DWG,
STEP, PDF). duplicates affiche quels dessins d’un dossier sont la même pièce. convert écrit un
dessin en SVG en millimètres ou en PDF à l’échelle : sur sa propre page, ou sur papier, où il n’est
réduit que s’il ne tient pas.

inspect dit ce qu’est un fichier, quel qu’il soit, avec les données d’un dessin DXF. analyze
examine une livraison seule : pièces, quantités, constats et quels dessins sont la même pièce.
capabilities affiche les commandes, formats et lecteurs disponibles sur cette machine.
serve répond sur cette machine seulement (127.0.0.1) aux programmes qui confient des comparaisons,
avec des fichiers sous --root et un jeton qu’il affiche quand il est prêt. Voir sdk/README.md.
)help";
}

}  // namespace kavrin::help
