// The usage text: one line per command, continuations indented under the first command.

#include "kavrin_cli/help.hpp"

namespace kavrin::help {

// The returned view points into a string literal, so it stays valid for the whole run and nobody
// has to free it. The text has no line feed at its end, unlike the long help texts; whoever prints
// it adds one.
std::string_view usage() {
  // Adjacent literals are joined, so only \n ends an output line: the first two pieces here form
  // one line. A new command starts with seven spaces, the width of "usage: ", which puts "kavrin"
  // under "kavrin"; a continuation starts with sixteen spaces and a bracket. The tests hold the
  // count of 21 lines and address lines by index, so adding or moving a line means changing the
  // count and the indexes there as well.
  return "usage: kavrin compare <A.zip|folder> <B.zip|folder> [--out FILE] [--normalized FILE] "
         "[--decisions FILE] [--tables FILE]\n"
         "                [--profile flat] [--output FOLDER [--formats json,pdf,pdf-letter,xlsx,csv] "
         "[--locale LANGUAGE] [--reference TEXT]]\n"
         "       kavrin report <A.zip|folder> <B.zip|folder> --out FILE "
         "[--format pdf|pdf-letter|xlsx|csv|json|svg|dxf]\n"
         "                [--table NAME] [--position KEY] [--locale en|de|fr|it|es|pl] "
         "[--reference TEXT] [--review FILE]\n"
         "                [--group changed|new|removed|review|same] [--search TEXT] [--open] "
         "[--queries] [--anonymous]\n"
         "                [--result FILE] [--decisions FILE] [--tables FILE]\n"
         "       kavrin save <A> <B> --out FILE.kavrin [--embed] [--into FILE.kavrin] "
         "[--review FILE]\n"
         "                [--reference TEXT] [--decisions FILE] [--tables FILE]\n"
         "       kavrin open FILE.kavrin [<A> <B>] [--out FILE] [--review FILE]\n"
         "       kavrin merge MINE.kavrin THEIRS.kavrin --out FILE.kavrin\n"
         "       kavrin index <folder|zip> --name NAME --out FILE.json\n"
         "       kavrin search INDEX.json [INDEX.json ...] --like DRAWING.dxf [--most N]\n"
         "       kavrin facts DRAWING.dxf [--unit mm|inch|cm|m|ft] "
         "[--layer NAME=cut|etch|ignore ...] [--others cut|etch|ignore] [--out FILE]\n"
         "       kavrin version FILE [--out FILE]\n"
         "       kavrin duplicates <folder|zip> [--tol MM] [--out FILE]\n"
         "       kavrin convert DRAWING.dxf --out FILE.svg|FILE.pdf "
         "[--paper drawing|a4|a3|letter] [--unit ...] [--layer ...] [--others ...]\n"
         "       kavrin inspect FILE [--unit ...] [--layer ...] [--others ...] [--out FILE]\n"
         "       kavrin analyze <folder|zip> [--tables FILE] [--out FILE]\n"
         "       kavrin capabilities\n"
         "       kavrin serve --root FOLDER [--port N] [--queue N] [--job-seconds N]\n"
         "       kavrin --version | --help [--locale en|de|fr|it|es|pl]";
}

}  // namespace kavrin::help
