#pragma once
// The sheet step of a run: the PDF drawing sheets of both sides read through the PDF reader,
// paired file by file, checked on their own and against the bill of materials, and compared page
// by page; one match per file or pair.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kavrin_engine/findings/references.hpp"
#include "kavrin_engine/package/package.hpp"
#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_model/contract/match.hpp"
#include "kavrin_model/contract/run_spec.hpp"
#include "kavrin_sheets/model.hpp"
#include "kavrin_sheets/ocr.hpp"
#include "kavrin_sheets/pages.hpp"

namespace kavrin_engine::sheets {

using kavrin_model::contract::Match;
using kavrin_model::contract::MatchBasis;

// What the step reads of the run; borrowed, except the two name lists.
struct Context {
  std::vector<std::string> sheets_a;  // names of role drawing_pdf, in byte order
  std::vector<std::string> sheets_b;
  const RunSpec* spec = nullptr;
  const package::Package* package_a = nullptr;
  const package::Package* package_b = nullptr;
  std::optional<BomTable> bom_a;  // each side's main bill of materials
  std::optional<BomTable> bom_b;
  bool single_side = false;
  bool inventory_complete = true;
};

// One PDF file as the step read it.
struct Read {
  struct Document {
    kavrin_sheets::Document document;
    std::vector<kavrin_sheets::pages::Sheet> sheets;  // one per page
    // While the read waits for its match: the grey rasters of its pictures deflated, in page
    // and picture order, their bytes left empty in `document`.
    std::vector<std::string> packed;
  };
  struct Failed {
    kavrin_sheets::PdfError error;
  };
  struct Unchecked {};  // no PDF reader, and the bytes look like a PDF
  struct Missing {};    // the name is not in the package

  std::variant<Document, Failed, Unchecked, Missing> variant;
  const Document* document() const { return std::get_if<Document>(&variant); }
};

// One match to build: a file of A, of B, or both, and why they pair.
struct Found {
  std::optional<std::size_t> a;
  std::optional<std::size_t> b;
  MatchBasis basis = MatchBasis::None;
  bool operator==(const Found&) const = default;
};

struct SheetStepResult {
  std::vector<Match> matches;
  std::vector<std::string> unreadable_a;  // Failed or Missing, in the order of the names
  std::vector<std::string> unreadable_b;
};

SheetStepResult run(const Context& context, kavrin_sheets::Reader* pdf,
                    kavrin_sheets::ocr::Recogniser* ocr);

// The files of A and B paired: manual matches, then names, bytes, stems and drawing numbers,
// then drawn content; the rest alone, A's before B's.
std::vector<Found> pairing(const Context& context, const std::vector<Read>& a,
                           const std::vector<Read>& b);

// The text a finding quotes: control characters left out, at most 200 characters.
std::string shown(std::string_view text);

// A list holding the one file reference of a file.
std::vector<SourceRef> file_ref(Side side, std::string_view file);

}  // namespace kavrin_engine::sheets

namespace kavrin_engine {

// The sheet step's view of the run.
sheets::Context sheet_context(const RunSpec& spec, const SideData& a, const SideData& b,
                              bool single_side);

}  // namespace kavrin_engine
