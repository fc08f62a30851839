/*
 * Builds report models by hand, runs the layout on them and reads the result back as plain lists.
 * A test starts from report(), fills in sheets, parts or findings, passes the model with an input
 * to laid(), and then compares texts, rectangles or positions. Tests address the sheets by index,
 * so their order here matters to them, while the layout looks them up by name.
 */
#pragma once
// Small report models for the PDF layout's tests: the seven tables, positions and drawings
// made in a line each, and reading the laid-out items back.

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "kavrin_report/pdf/report.hpp"
#include "../model/test_fixtures.hpp"

namespace kavrin_report::pdf::testing {

inline model::Sheet sheet(std::string name, std::vector<std::string> header,
                          std::vector<std::vector<model::Cell>> rows = {}) {
  return model::Sheet{std::move(header), std::move(rows), std::move(name)};
}

// A report with the seven tables (a one-row summary, nothing else) and `parts`.
inline model::Report report(std::vector<model::Part> parts = {}, std::string locale = "en") {
  model::Report made;
  made.locale = std::move(locale);
  made.title = "Comparison report";
  made.scope = "All 2 positions are shown.";
  made.result = model::testing::result(model::testing::spec(), {});
  // Tests write to index 2, 3 and 4 for Changes, Issues and Sources, so a new sheet belongs at the
  // end. The one estimate row has a single cell, which the layout shows as a sentence without a
  // table head.
  made.sheets = {sheet("Summary", {"Item", "Value"}, {{model::Cell::from("Positions"), model::Cell::of_number(2)}}),
                 sheet("Parts", {"Position"}),
                 sheet("Changes", {"Position", "Category", "Finding", "Before", "After", "Unit",
                                   "Difference", "Sources in A", "Sources in B", "Weight", "Id",
                                   "Decision", "Note"}),
                 sheet("Issues", {"Position", "Finding", "Weight", "Source"}),
                 sheet("Sources", {"Side", "File", "Category", "Reading"}),
                 sheet("Decisions", {"Position"}),
                 sheet("Estimates", {"Position", "Side", "Currency", "Mass", "Cut time",
                                     "Material", "Machine", "Piece", "Order"},
                       {{model::Cell::from("No cost profile was set. Nothing was estimated.")}})};
  made.parts = std::move(parts);
  return made;
}

inline model::Part part(std::string key, model::Group group, std::optional<std::string> before,
                        std::optional<std::string> after) {
  model::Part made;
  made.key = std::move(key);
  made.status_text = "changed";
  made.group = group;
  made.before = std::move(before);
  made.after = std::move(after);
  return made;
}

// Boxes, delta and unit stay unset, so a finding has no place or measured change until the test
// adds one.
inline model::FindingLine line(std::string text, std::string category = "geometry") {
  model::FindingLine made;
  made.text = std::move(text);
  made.category = std::move(category);
  return made;
}

// A view of one w × h rectangle at the origin, in millimetres.
inline drawing::View plate(double w, double h) {
  drawing::View view;
  view.unit = "mm";
  view.bbox_mm = drawing::Box{0, 0, w, h};
  drawing::Contour outline;
  outline.process = "cut";
  outline.closed = true;
  // The first corner is repeated at the end, so four segments between neighbours close the
  // outline: for 100 × 50 the last one runs from (0, 50) back to (0, 0).
  const drawing::Point corners[] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    outline.segments.push_back(drawing::segment::Line{corners[i], corners[i + 1]});
  }
  view.paths.push_back(outline);
  return view;
}

inline Pages laid(const model::Input& input, const model::Report& made, Paper paper = Paper::A4) {
  auto pages = layout(input, made, paper);
  EXPECT_TRUE(pages.ok()) << (pages.ok() ? "" : pages.error().display());
  if (!pages.ok()) return {};
  return std::move(pages).value();
}

template <class T>
std::vector<T> all(const Page& page) {
  // Items keep their order on the page, and those of another kind are skipped, so an index here is
  // not an index into the page.
  std::vector<T> out;
  for (const Item& item : page) {
    if (const auto* kind = std::get_if<T>(&item)) out.push_back(*kind);
  }
  return out;
}

inline std::vector<std::string> texts(const Page& page) {
  std::vector<std::string> out;
  for (const Text& text : all<Text>(page)) out.push_back(text.text);
  return out;
}

// The first Text of the page with exactly `text`, or null.
inline const Text* find(const Page& page, std::string_view text) {
  // The result points into the page passed in and is valid only as long as that page lives
  // unchanged.
  for (const Item& item : page) {
    const auto* found = std::get_if<Text>(&item);
    if (found && found->text == text) return found;
  }
  return nullptr;
}

}  // namespace kavrin_report::pdf::testing
