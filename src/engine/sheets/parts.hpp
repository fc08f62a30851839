#pragma once
// The findings of one sheet match as they are gathered: the document checks of one side, the
// title block against the bill of materials, and the comparison of two paired pages.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "kavrin_engine/findings/change_maker.hpp"
#include "kavrin_engine/findings/diagnostic.hpp"
#include "kavrin_engine/sheets/sheets.hpp"
#include "kavrin_sheets/delta.hpp"
#include "kavrin_sheets/ink.hpp"

namespace kavrin_engine::sheets {

using kavrin_model::contract::Change;

// A page box as references and changes give it: each coordinate rounded to 0.01 mm.
kavrin_model::contract::Box rounded(const kavrin_sheets::Box& box);
SourceRef pdf_region(Side side, std::string_view file, std::size_t page_index,
                     const kavrin_sheets::Box& box);

// The overlay of two rasters; equal ones overlay without a search, as they come out of it: no
// difference, no shift, full agreement.
kavrin_sheets::ink::Overlay overlaid(const kavrin_sheets::ink::Grid& a, const kavrin_sheets::ink::Grid& b,
                                     const kavrin_sheets::ink::OverlaySettings& settings);

class Parts {
 public:
  Parts(std::string match_id, std::optional<std::string> a_file, std::optional<std::string> b_file);
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;

  // A diagnostic, kept once per match.
  void note(std::string_view code, const std::vector<Param>& params, std::vector<SourceRef> refs);
  void evidence(std::string_view code);
  void add(std::vector<Change>& list, std::string_view code, Value before, Value after,
           std::vector<SourceRef> refs, std::optional<kavrin_sheets::Box> bbox_a,
           std::optional<kavrin_sheets::Box> bbox_b, std::string_view confidence);

  // The page checks of one read document of one side.
  void alone(Side side, std::string_view file, const Read::Document& read);
  // Its title block against the side's main bill of materials.
  void against_table(Side side, std::string_view file, const Read::Document& read,
                     const BomTable& table);
  // Two paired pages (indices into the documents) with the pairing's flags.
  void pair(const Read::Document& a, const Read::Document& b, const kavrin_sheets::pages::Pair& p,
            kavrin_sheets::ocr::Recogniser* ocr);

  std::vector<Change> geometry, process, commercial;
  std::vector<kavrin_model::contract::Diagnostic> quality;
  std::vector<std::string> evidence_codes;

 private:
  struct PagePair;
  void text(const PagePair& pp, const std::vector<kavrin_sheets::delta::Delta>& deltas);
  void line_work(const PagePair& pp);
  void pictures(const PagePair& pp, const std::vector<kavrin_sheets::Box>* text_boxes,
                kavrin_sheets::ocr::Recogniser* ocr);

  std::string id_;
  ChangeMaker maker_;
  std::optional<std::string> a_file_, b_file_;
  std::unordered_set<std::string> noted_;
};

}  // namespace kavrin_engine::sheets
