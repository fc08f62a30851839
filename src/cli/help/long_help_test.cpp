/*
 * Pins the English long help line by line and measures the translations against it by structure
 * instead of wording. paragraphs_of() cuts a text at its blank lines and options_in() collects the
 * option names of one piece, so paragraph i of a translation can be compared with paragraph i of
 * the English. A last test checks that codes other than the exact ones of the translations lead to
 * the English text.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "kavrin_cli/help.hpp"
#include "kavrin_model/utf8.hpp"

namespace {

using Paragraphs = std::vector<std::string>;

// Splits at each pair of line breaks, keeping the first of the pair with the paragraph it ends and
// dropping the second. "a\n\nb\n" is found at 1, gives "a\n", continues at 3 and leaves "b\n" as
// the rest. The rest is added in every case, so the result has at least one element, even for an
// empty text.
Paragraphs paragraphs_of(std::string_view text) {
  Paragraphs paragraphs;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\n\n", start)) != std::string_view::npos; start = end + 2) {
    paragraphs.emplace_back(text.substr(start, end - start + 1));
  }
  paragraphs.emplace_back(text.substr(start));
  return paragraphs;
}

// Returns a set, so order and repetition do not count: a paragraph that names --review twice gives
// it once. The match takes as many letters and hyphens as it can, which keeps --table and --tables
// apart.
std::set<std::string> options_in(const std::string& paragraph) {
  // Static, so the pattern is compiled once; it also has to outlive the iterators, which refer to
  // it.
  static const std::regex OPTION("--[a-z][a-z-]*");
  return {std::sregex_token_iterator(paragraph.begin(), paragraph.end(), OPTION),
          std::sregex_token_iterator()};
}

TEST(LongHelp, EnglishIsExact) {
  // One inner list is one paragraph and one string is one line without its line break. Two lines
  // are raw strings because they contain double quotes.
  const std::vector<std::vector<std::string>> expected{
      {"Every command: --force replaces files that are there (without it they stay), --json writes",
       "complaints as one JSON object.",
       "Exit status: 0 complete, nothing changed that matters; 1 complete, something changed; 2 something",
       "was not checked or needs a person; 3 wrong use, an error or an abort.",
       "A command that only writes what it was asked for ends with 0 once it is written."},
      {"Compares delivery A (e.g. the quote) with delivery B (e.g. the order). All processing is local.",
       "Without --out the result is written to standard output. --output makes a folder for the run,",
       "readable by its owner only, with result.json, the reports of --formats and run.json, which says",
       "how the run stands: running, done, failed or aborted.",
       R"(--decisions names a JSON list of pairing decisions: {"a": path or null, "b": path or null}.)",
       "--tables names a JSON list of table settings as in the run specification (sheet, heading row,",
       "decimal sign, columns, adding up equal rows)."},
      {"report writes the comparison as a file: the PDF (A4, or Letter with pdf-letter), the workbook, one",
       "table as CSV (--table Summary|Parts|Changes|Issues|Sources|Decisions|Estimates), JSON, or one",
       "position as a marked-up drawing (svg, dxf with --position). --review names a JSON list of review",
       R"(decisions: {"match_id", "change_id" or null, "report_version", "action", "note"}.)",
       "--group, --search, --open and --queries filter the positions; the export then says so.",
       "--anonymous replaces file names, position keys, texts from the files and notes by numbers.",
       "--result uses a result calculated earlier from the same inputs and settings."},
      {"save keeps the comparison in a project file: the settings and the review decisions (--review, a JSON",
       "list as a project holds them), with the two deliveries inside when --embed is given. --into adds",
       "the calculation to an existing project of the same files. open calculates a project again: from",
       "the deliveries inside, or from A and B, which must be the files the project was made from. It",
       "writes the result (--out) and the decisions (--review). merge joins the copy of another person",
       "into one's own; decisions that contradict each other are printed and the exit status is 2.",
       "index writes the figures of every drawing of a folder as a part library; search prints the files",
       "of such libraries that are most like a drawing."},
      {"facts prints what one DXF drawing holds: version, unit, size, cut length, area, layers and quality",
       "findings. --unit says the unit of the file's numbers, --layer what a layer is, --others what every",
       "layer is that nobody named (unsaid, such a layer is reported and not measured). version prints the",
       "format and version a file states (DXF, DWG, STEP, PDF). duplicates prints which drawings of a",
       "folder are the same part. convert writes one drawing as SVG in millimetres or as a PDF true to",
       "scale: on a page of its own, or on paper, where it is made smaller only if it does not fit."},
      {"inspect says what any single file is, with the facts of a DXF drawing. analyze looks at one",
       "delivery for itself: parts, quantities, findings, and which drawings are the same part.",
       "capabilities prints which commands, formats and readers there are on this machine.",
       "serve answers on this machine only (127.0.0.1) for programs that hand over comparisons, with",
       "files below --root and a token it prints when it is ready. See sdk/README.md."},
  };
  std::string text;
  for (const auto& paragraph : expected) {
    // Each line already ends with a line break, so one more before every paragraph but the first
    // makes the blank line, and the text ends with a single break.
    if (!text.empty()) text += '\n';
    for (const auto& line : paragraph) text += line + '\n';
  }
  EXPECT_EQ(kavrin::help::long_help("en"), text);
}

struct Translation {
  const char* code;
  const char* first_line;
};

// The neighbouring literals join into one string, so each entry is a single line of help.
const Translation TRANSLATIONS[] = {
    {"de", "Für jeden Befehl: --force ersetzt vorhandene Dateien (ohne die Angabe bleiben sie), "
           "--json schreibt"},
    {"fr", "Pour chaque commande : --force remplace les fichiers présents (sinon ils restent), "
           "--json écrit les"},
    {"it", "Per ogni comando: --force sostituisce i file presenti (altrimenti restano), --json "
           "scrive i reclami"},
    {"es", "Para cada comando: --force sustituye los archivos existentes (sin él se conservan), "
           "--json escribe las"},
    {"pl", "Dla każdego polecenia: --force zastępuje istniejące pliki (bez niego pozostają), "
           "--json zapisuje"},
};

// Each translation keeps the English paragraphs and, paragraph by paragraph, the same options.
TEST(LongHelp, TranslationsMatchTheEnglishParagraphs) {
  const Paragraphs english = paragraphs_of(kavrin::help::long_help("en"));
  // Stops the test on a mismatch; together with the same check on the translation it keeps
  // english[i] within range below.
  ASSERT_EQ(english.size(), 6u);
  for (const Translation& translation : TRANSLATIONS) {
    SCOPED_TRACE(translation.code);
    const std::string_view text = kavrin::help::long_help(translation.code);
    // A code missing from the table of long_help() would get the English text, which would pass
    // the paragraph and option checks.
    EXPECT_NE(text, kavrin::help::long_help("en"));
    EXPECT_TRUE(kavrin_model::valid_utf8(text));
    EXPECT_EQ(text.substr(0, text.find('\n')), translation.first_line);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find("sdk/README.md"), std::string_view::npos);
    const Paragraphs paragraphs = paragraphs_of(text);
    ASSERT_EQ(paragraphs.size(), 6u);
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
      // Catches surplus blank lines: one between paragraphs leaves a line break at the front of
      // the next, and one at the end leaves an empty last paragraph.
      EXPECT_FALSE(paragraphs[i].empty() || paragraphs[i].front() == '\n') << "paragraph " << i + 1;
      EXPECT_EQ(options_in(paragraphs[i]), options_in(english[i])) << "paragraph " << i + 1;
    }
  }
}

TEST(LongHelp, OnlyTheExactCodesChooseATranslation) {
  // long_help() neither shortens nor lowers its argument, which is the work of language(). "DE"
  // and "de_DE" therefore give English here, and "fra" shows that a matching beginning is not
  // enough.
  for (const char* code : {"", "en", "C", "POSIX", "xx", "DE", "de_DE", "fra"}) {
    EXPECT_EQ(kavrin::help::long_help(code), kavrin::help::long_help("en")) << code;
  }
}

}  // namespace
