/*
 * Turns what was read from PDF drawings into the findings of one match: diagnostics in quality,
 * changes in the geometry, process and commercial lists, and evidence codes. alone and
 * against_table look at one document by itself and against its parts list, while pair compares two
 * paired pages. pair lays page B into A's frame and then branches: two drawn pages go through text
 * and line_work, a pair with a scan through pictures. Boxes are in millimetres of a page, and
 * those found in A's frame go back through on_b before they are reported for B.
 */
#include "parts.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "fast_float/fast_float.h"
#include "kavrin_engine/findings/code.hpp"
#include "kavrin_geom/numeric.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_sheets/ocr.hpp"
#include "kavrin_sheets/turns.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_engine::sheets {
namespace {

namespace ink = kavrin_sheets::ink;
namespace delta = kavrin_sheets::delta;
namespace title = kavrin_sheets::title;
using kavrin_geom::round_half_away;
using kavrin_model::contract::Severity;
using kavrin_sheets::Page;
using SBox = kavrin_sheets::Box;

constexpr double kBlurred = 0.35;
constexpr double kFormatMm = 1;
constexpr double kScaleNoise = 0.01;
constexpr std::size_t kLeastLinesForText = 3;
constexpr double kLineWorkCell = 0.5;
constexpr double kLeastAgreement = 0.5;
constexpr std::size_t kMostReadings = 12;
// In millimetres, like the next three: the tallest difference worth reading, how far the area read
// reaches past it sideways and up or down, and how far the place itself is grown to catch a line.
constexpr double kMostReadingHeight = 6;
constexpr double kReadingWiden = 14;
constexpr double kReadingTall = 2.5;
constexpr double kReadingTarget = 0.75;
constexpr double kLeastWordConfidence = 0.4;
constexpr double kLetteringMargin = 2.5;

// Rounds to a multiple of the step: 2.37 with step 0.1 gives 23.7, then 24, then 2.4.
double round_to(double v, double step) { return round_half_away(v / step) * step; }

SBox whole(const Page& p) { return {0, 0, p.width, p.height}; }

// Width × height in whole millimetres, ties to even: "210 × 297 mm".
std::string size_text(double w, double h) {
  auto whole_mm = [](double v) {
    const double r = std::nearbyint(v);
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, r, std::chars_format::fixed, 0).ptr;
    return std::string(buffer, end);
  };
  return whole_mm(w) + " \xC3\x97 " + whole_mm(h) + " mm";
}

// The first number a text holds: digits with "," or "." from the first digit on.
std::optional<double> number_in(std::string_view text) {
  // A sign or letters before the first digit are skipped, so "t = 1,5 mm" gives 1.5 and "S235"
  // gives 235.
  const std::size_t first = text.find_first_of("0123456789");
  if (first == std::string_view::npos) return std::nullopt;
  std::string digits;
  for (std::size_t i = first; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') digits += c;
    else if (c == ',' || c == '.') digits += '.';
    else break;
  }
  double value = 0;
  const auto [end, error] = fast_float::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole run of digits and points must parse: "1.234,5" becomes "1.234.5", the parser stops
  // at the second point and no number comes back.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Letters and digits of any script, lower-cased: the key two read texts are compared by.
std::string key_of(std::string_view text) {
  // Spaces and punctuation are dropped, so "M8 x 20" and "m8x20" share the key "m8x20".
  // Lower-casing comes last and runs on the kept text as a whole, since a full mapping can turn
  // one letter into several.
  std::string kept;
  while (!text.empty()) {
    const auto c = kavrin_text::read_utf8(text);
    const bool ascii = (c.code_point >= '0' && c.code_point <= '9') ||
                       (c.code_point >= 'a' && c.code_point <= 'z') ||
                       (c.code_point >= 'A' && c.code_point <= 'Z');
    if (ascii || kavrin_text::is_alphabetic(c.code_point) || kavrin_text::is_numeric(c.code_point))
      kept.append(text.substr(0, c.length));
    text.remove_prefix(c.length);
  }
  std::string out;
  kavrin_text::append_lower_full(out, kept);
  return out;
}

std::string_view trimmed(std::string_view s) { return kavrin_text::trim_white_space(s); }

// The shortest decimal form of a number, without a point for a whole one.
std::string shortest(double v) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return std::string(buffer, end);
}

struct StatementKind {
  bool commercial;
  std::string_view confidence;
};
StatementKind kind_of(kavrin_sheets::text::Statement s) {
  // The range depends on the numeric order of the Statement enum: values 6 to 12 count as title
  // block fields, which go to the commercial list. Adding or moving an enumerator before them
  // shifts the range.
  const auto v = static_cast<unsigned>(s);
  const bool title_field = v >= 6 && v <= 12;
  return {title_field, title_field ? "confidence.title_field" : "confidence.text_position"};
}

// What the recogniser read around one place: nothing usable, no text, or a line.
struct Reading {
  // Set when the recogniser gave no answer at all; false with no text means that no line was found
  // or that there was no picture to read.
  bool failed = false;
  std::optional<std::string> text;
  SBox box{};
};

Reading reading(const Page& page, kavrin_sheets::ocr::Recogniser& ocr, const SBox& area,
                const SBox& target) {
  // The first image with grey values and a window over the area decides; later images are tried
  // only while none has been read. A failed read ends the search too.
  for (const kavrin_sheets::Image& image : page.images) {
    if (!image.grey) continue;
    const auto window = kavrin_sheets::ocr::window(*image.grey, image.box, area);
    if (!window) continue;
    const auto words = kavrin_sheets::ocr::read(ocr, *window);
    if (!words) return {true, std::nullopt, {}};
    const SBox grown{target[0] - kReadingTarget, target[1] - kReadingTarget,
                     target[2] + kReadingTarget, target[3] + kReadingTarget};
    const auto line = kavrin_sheets::ocr::line_at(*words, grown, kLeastWordConfidence);
    if (!line) return {};
    std::string text;
    for (const std::string& w : line->line_words) text += (text.empty() ? "" : " ") + w;
    return {false, text, line->line_box};
  }
  return {};
}

}  // namespace

ink::Overlay overlaid(const ink::Grid& a, const ink::Grid& b, const ink::OverlaySettings& settings) {
  return a == b ? ink::Overlay{} : ink::overlay(a, b, settings);
}

kavrin_model::contract::Box rounded(const SBox& box) {
  return {round_to(box[0], 0.01), round_to(box[1], 0.01), round_to(box[2], 0.01),
          round_to(box[3], 0.01)};
}

SourceRef pdf_region(Side side, std::string_view file, std::size_t page_index, const SBox& box) {
  return SourceRef{SourceRef::PdfRegion{side, std::string(file),
                                        static_cast<std::uint32_t>(page_index + 1), rounded(box)}};
}

// maker_ is built from id_ because match_id has already been moved from, which works only while
// id_ is declared before maker_ in the class.
Parts::Parts(std::string match_id, std::optional<std::string> a_file,
             std::optional<std::string> b_file)
    : id_(std::move(match_id)), maker_(id_), a_file_(std::move(a_file)), b_file_(std::move(b_file)) {}

// A diagnostic is compared by its full JSON text, so the same code may be noted again with other
// parameters or regions, while an exact repeat is dropped.
void Parts::note(std::string_view code, const std::vector<Param>& params, std::vector<SourceRef> refs) {
  Diagnostic d = diagnostic(code, params, std::move(refs));
  if (!noted_.insert(kavrin_model::json::to_text(d)).second) return;
  quality.push_back(std::move(d));
}

void Parts::evidence(std::string_view code) {
  if (std::find(evidence_codes.begin(), evidence_codes.end(), code) == evidence_codes.end())
    evidence_codes.emplace_back(code);
}

void Parts::add(std::vector<Change>& list, std::string_view code, Value before, Value after,
                std::vector<SourceRef> refs, std::optional<SBox> bbox_a, std::optional<SBox> bbox_b,
                std::string_view confidence) {
  std::optional<kavrin_model::contract::Box> a, b;
  if (bbox_a) a = rounded(*bbox_a);
  if (bbox_b) b = rounded(*bbox_b);
  list.push_back(maker_.make(code, std::move(before), std::move(after), std::move(refs), a, b,
                             confidence, Severity::Change));
}

// Gathers the findings that one document gives without a partner. Page notes are added as the
// pages go by, but resolution is collected over all scans and noted once at the end.
void Parts::alone(Side side, std::string_view file, const Read::Document& read) {
  struct Scan {
    std::size_t page;
    double dpi;
  };
  std::vector<Scan> scans;
  const auto& pages = read.document.pages;
  for (std::size_t n = 0; n < pages.size(); ++n) {
    const Page& page = pages[n];
    const std::vector<SourceRef> whole_page{pdf_region(side, file, n, whole(page))};
    for (const auto& [what, count] : page.skipped)
      note("sheet.content_skipped", {param("what", shown(what)), param("count", static_cast<double>(count))},
           whole_page);
    for (title::TitleField field : {title::TitleField::Number, title::TitleField::Revision,
                                    title::TitleField::Material, title::TitleField::Thickness}) {
      const title::Title& block = read.sheets[n].title;
      if (block.said(field).kind != title::Said::Kind::Ambiguous) continue;
      std::vector<SourceRef> refs;
      for (const title::Candidate& c : block.fields.at(field)) refs.push_back(pdf_region(side, file, n, c.box));
      note("sheet.title_ambiguous", {param("field", title::name_of(field))}, std::move(refs));
    }
    if (page.kind != kavrin_sheets::PageKind::Scan) continue;
    const auto picture = std::find_if(page.images.begin(), page.images.end(),
                                      [](const kavrin_sheets::Image& i) { return i.grey.has_value(); });
    // A scan without grey values still counts as a page, with 0 dpi, which makes 0 the lowest
    // resolution reported for the document.
    if (picture == page.images.end()) {
      scans.push_back({n, 0});
      note("sheet.picture_unread", {}, whole_page);
      continue;
    }
    // A picture placed without width has no resolution to tell.
    const double width_mm = picture->box[2] - picture->box[0];
    // Pixels across divided by inches across: 2480 pixels on 210 mm are 2480 / 8.27, about 300
    // dpi.
    const double dpi = width_mm > 0 ? picture->grey->w / (width_mm / 25.4) : 0;
    scans.push_back({n, dpi});
    const auto sharp = ink::sharpness(*picture->grey);
    if (sharp && *sharp < kBlurred) note("sheet.scan_blurred", {}, whole_page);
  }
  if (scans.empty()) return;
  double least = std::numeric_limits<double>::infinity();
  std::vector<SourceRef> refs;
  for (const Scan& s : scans) {
    // The lowest value is reported, so one coarse page among finer ones sets the figure. A value
    // that is not a number is left out of the minimum.
    if (!std::isnan(s.dpi)) least = std::min(least, s.dpi);
    refs.push_back(pdf_region(side, file, s.page, whole(pages[s.page])));
  }
  note("sheet.scan", {param("dpi", round_half_away(least)), param("pages", static_cast<double>(scans.size()))},
       std::move(refs));
}

// Finds the one table row that stands for this drawing, then notes where the title blocks state
// another revision, material or thickness than the row. No row or several rows means no check at
// all.
void Parts::against_table(Side side, std::string_view file, const Read::Document& read,
                          const BomTable& table) {
  const std::string stem = name_stem(file);
  std::optional<std::string> number;
  for (const auto& sheet : read.sheets) {
    const title::Said said = sheet.title.said(title::TitleField::Number);
    if (said.kind != title::Said::Kind::One) continue;
    std::string lower;
    kavrin_text::append_lower_full(lower, said.first->value);
    number = std::move(lower);
    break;
  }
  const auto text_of = [](const bom::Text& t) -> std::optional<std::string_view> {
    if (t.kind != bom::Text::Kind::Text) return std::nullopt;
    return std::string_view(t.value);
  };
  const bom::Row* row = nullptr;
  std::size_t rows = 0;
  for (const bom::Row& r : table.bom->rows) {
    // One flag per row keeps a row that fits by file, part number and key from being counted three
    // times.
    bool names = false;
    for (const auto& t : {text_of(r.file), text_of(r.part_number)})
      if (t && (title::same_but_ascii_case(*t, stem) || name_stem(*t) == stem)) names = true;
    if (title::same_but_ascii_case(r.key, stem)) names = true;
    if (number && (title::same_but_ascii_case(r.key, *number) ||
                   (text_of(r.part_number) && title::same_but_ascii_case(*text_of(r.part_number), *number))))
      names = true;
    if (names) row = &r, ++rows;
  }
  if (rows != 1) return;

  struct Check {
    std::string_view code;
    title::TitleField field;
    bom::Field column;
    std::optional<std::string> value;
  };
  std::vector<Check> checks = {
      {"xref.sheet_revision", title::TitleField::Revision, bom::Field::Revision,
       text_of(row->revision) ? std::optional<std::string>(*text_of(row->revision)) : std::nullopt},
      {"xref.sheet_material", title::TitleField::Material, bom::Field::Material,
       text_of(row->material) ? std::optional<std::string>(*text_of(row->material)) : std::nullopt},
      {"xref.sheet_thickness", title::TitleField::Thickness, bom::Field::Thickness,
       row->thickness.kind == bom::Number::Kind::Number ? std::optional(shortest(row->thickness.value))
                                                        : std::nullopt},
  };
  struct Entry {
    std::string_view code;
    std::string sheet, table;
    std::vector<SourceRef> refs;  // the pages, then the table cell when there is one
    bool cell = false;
  };
  // Sheets that state the same differing value share one entry, so a drawing that names another
  // material on three pages gives one note with three page references.
  std::vector<Entry> entries;
  for (std::size_t n = 0; n < read.sheets.size(); ++n) {
    for (const Check& check : checks) {
      if (!check.value) continue;
      const title::Said said = read.sheets[n].title.said(check.field);
      if (said.kind != title::Said::Kind::One) continue;
      const std::string& stated = said.first->value;
      bool agree;
      if (check.field == title::TitleField::Thickness) {
        // Thickness is compared as a number, so "3,0 mm" agrees with 3. Text without a number on
        // either side counts as a disagreement.
        const auto p = number_in(stated), q = number_in(*check.value);
        agree = p && q && std::fabs(*p - *q) <= 1e-9;
      } else {
        agree = title::same_but_ascii_case(trimmed(stated), trimmed(*check.value));
      }
      if (agree) continue;
      const std::string sheet_value = shown(stated);
      const SourceRef here = pdf_region(side, file, n, said.first->box);
      auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
        return e.code == check.code && e.sheet == sheet_value;
      });
      if (entry == entries.end()) {
        Entry e{check.code, sheet_value, shown(*check.value), {here}};
        if (auto cell = cell_ref(side, table.file, *table.bom, check.column, row->number)) {
          e.refs.push_back(*cell);
          e.cell = true;
        }
        entries.push_back(std::move(e));
      } else {
        // The table cell stays last: with a cell, the references page 1 and cell become page 1,
        // page 3 and cell.
        entry->refs.insert(entry->refs.end() - (entry->cell ? 1 : 0), here);
      }
    }
  }
  for (Entry& e : entries)
    note(e.code, {param("sheet", e.sheet), param("table", e.table)}, std::move(e.refs));
}

// References and views here point into the two documents and the file names held by Parts, so a
// pair must not outlive the call that made it. Only laid is a page of its own: B brought into A's
// frame.
struct Parts::PagePair {
  const Page& a;
  std::size_t ia;
  const Page& b;  // as read
  std::size_t ib;
  const kavrin_sheets::pages::Sheet& sa;
  const kavrin_sheets::pages::Sheet& sb;
  delta::Frame frame;
  Page laid;
  std::string_view file_a, file_b;

  std::vector<SourceRef> pages() const {
    return {pdf_region(Side::A, file_a, ia, whole(a)), pdf_region(Side::B, file_b, ib, whole(b))};
  }
  // A region of A's frame on page b as read: scaled and shifted by the frame, then turned back.
  SBox on_b(const SBox& r) const {
    // The frame gives a place on B as it is after turning: with scale 1 and an offset of 5, x = 10
    // becomes 15.
    const SBox mapped{r[0] * frame.scale + frame.offset_x_mm, r[1] * frame.scale + frame.offset_y_mm,
                      r[2] * frame.scale + frame.offset_x_mm, r[3] * frame.scale + frame.offset_y_mm};
    const unsigned t = frame.quarter_turns % 4;
    // After an odd number of quarter turns width and height are swapped, so the mapped region lies
    // on a page of b.height by b.width. One turn is undone by three more, (4 - 1) % 4.
    const bool odd = t % 2 == 1;
    return kavrin_sheets::turn_region(mapped, odd ? b.height : b.width, odd ? b.width : b.height,
                                      (4 - t) % 4);
  }
};

void Parts::pair(const Read::Document& da, const Read::Document& db,
                 const kavrin_sheets::pages::Pair& p, kavrin_sheets::ocr::Recogniser* ocr) {
  const auto ia = static_cast<std::size_t>(p.a), ib = static_cast<std::size_t>(p.b);
  const Page& a = da.document.pages[ia];
  const Page& b = db.document.pages[ib];
  const auto& sa = da.sheets[ia];
  const auto& sb = db.sheets[ib];
  const delta::Frame frame = delta::frame(sa.lines, sb.lines, b.width, b.height, p.quarter_turns);
  const PagePair pp{a, ia, b, ib, sa, sb, frame, delta::lay(b, frame), *a_file_, *b_file_};
  const auto refs = pp.pages();
  if (p.ambiguous) note("sheet.match_ambiguous", {}, refs);
  if (p.by_place) note("sheet.match_by_place", {}, refs);
  if (p.quarter_turns != 0) note("sheet.turned", {param("degrees", 90.0 * p.quarter_turns)}, refs);
  // The laid page is compared, so a page that was only turned is not taken for a new format. The
  // note shows B's size as read.
  if (std::fabs(pp.laid.width - a.width) > kFormatMm || std::fabs(pp.laid.height - a.height) > kFormatMm ||
      std::fabs(frame.scale - 1) > kScaleNoise)
    note("sheet.format_changed",
         {param("a", size_text(a.width, a.height)), param("b", size_text(b.width, b.height)),
          param("scale", round_to(frame.scale, 0.001))},
         refs);

  const bool picture_a = a.kind == kavrin_sheets::PageKind::Scan;
  const bool picture_b = b.kind == kavrin_sheets::PageKind::Scan;
  if (picture_a != picture_b) {
    evidence("evidence.sheet_picture");
    note("sheet.kinds_differ", {}, refs);
    // Only the drawn page has lettering as text, so its boxes, brought into A's frame, tell
    // pictures which differences to leave out. Nothing is recognised in this case.
    std::vector<SBox> boxes;
    if (picture_a) {
      for (const auto& l : sb.lines) boxes.push_back(frame.to_a(l.box, b.width, b.height));
    } else {
      for (const auto& l : sa.lines) boxes.push_back(l.box);
    }
    pictures(pp, &boxes, nullptr);
    return;
  }
  if (picture_a) {
    evidence("evidence.sheet_picture");
    pictures(pp, nullptr, ocr);
    return;
  }
  evidence("evidence.sheet_text");
  const std::size_t na = sa.lines.size(), nb = sb.lines.size();
  // 40 lines against none is taken as lettering that cannot be read on one side, not as lettering
  // removed. Two lines against none stay below 3 and are compared as ordinary changes.
  const bool readable = (na > 0) == (nb > 0) || std::max(na, nb) < kLeastLinesForText;
  std::optional<std::vector<delta::Delta>> deltas;
  if (readable) deltas = delta::compare(sa.lines, sb.lines, b.width, b.height, frame);
  if (deltas) text(pp, *deltas);
  else note("sheet.text_unreadable", {}, refs);  // one side without lettering, or too much alike
  line_work(pp);
}

void Parts::text(const PagePair& pp, const std::vector<delta::Delta>& deltas) {
  for (const delta::Delta& d : deltas) {
    std::vector<SourceRef> refs;
    if (d.box_a) refs.push_back(pdf_region(Side::A, pp.file_a, pp.ia, *d.box_a));
    if (d.box_b) refs.push_back(pdf_region(Side::B, pp.file_b, pp.ib, *d.box_b));
    if (d.delta_class == delta::DeltaClass::Moved) {
      note("sheet.text_moved", {param("text", shown(d.text_a.value_or(""))), param("mm", round_to(d.distance_mm, 0.1))},
           std::move(refs));
      continue;
    }
    if (d.cut) note("sheet.text_cut", {param("text", shown(d.text_b.value_or("")))}, refs);
    const StatementKind kind = kind_of(d.statement);
    add(kind.commercial ? commercial : process, kavrin_sheets::text::code_of(d.statement),
        d.text_a ? known(shown(*d.text_a)) : empty_value(), d.text_b ? known(shown(*d.text_b)) : empty_value(),
        std::move(refs), d.box_a, d.box_b, kind.confidence);
  }
}

void Parts::line_work(const PagePair& pp) {
  if (pp.a == pp.laid) return;  // equal rasters
  const auto ga = ink::Grid::of_page(pp.a, kLineWorkCell);
  const auto gb = ink::Grid::of_page(pp.laid, kLineWorkCell);
  if (!ga || !gb) return;
  for (const ink::Difference& d : overlaid(*ga, *gb, ink::kLineWork).differences) {
    const SBox in_a{d.left, d.bottom, d.right, d.top};
    const SBox in_b = pp.on_b(in_a);
    // Scaled by the cell edge, not its area, as lines count by length: 20 cells only in A give 10
    // mm.
    add(geometry, "sheet.line_work", known(d.only_a * kLineWorkCell), known(d.only_b * kLineWorkCell),
        {pdf_region(Side::A, pp.file_a, pp.ia, in_a), pdf_region(Side::B, pp.file_b, pp.ib, in_b)}, in_a,
        in_b, "confidence.visual_comparison");
  }
}

// Compares two pages as rasters. text_boxes is set when just one page is a scan, and null when
// both are; ocr may be null, and then no text is read.
void Parts::pictures(const PagePair& pp, const std::vector<SBox>* text_boxes,
                     kavrin_sheets::ocr::Recogniser* ocr) {
  const auto refs = pp.pages();
  double cell = kLineWorkCell;
  if (!text_boxes) {
    // k is the lowest number of pixels per millimetre on either page; a width below 1 mm counts as
    // 1 mm, which avoids dividing by zero.
    double k = std::numeric_limits<double>::infinity();
    for (const Page* page : {&pp.a, &pp.laid})
      for (const auto& image : page->images)
        if (image.grey) k = std::min(k, image.grey->w / std::max(image.box[2] - image.box[0], 1.0));
    // The finest cell that still spans 1.9 pixels is taken: 300 dpi is 11.8 pixels per mm and
    // gives 0.25, 150 dpi is 5.9 and gives 0.5, 72 dpi is 2.8 and gives 1.0.
    cell = k * 0.25 >= 1.9 ? 0.25 : k * 0.5 >= 1.9 ? 0.5 : 1.0;
  }
  auto raster = [&](const Page& page) -> std::optional<ink::Grid> {
    auto g = ink::Grid::of_page(page, cell);
    if (g && page.kind == kavrin_sheets::PageKind::Scan) g = ink::Grid::despeckled(*g);
    return g;
  };
  const bool same = pp.a == pp.laid;
  const auto ga = raster(pp.a);
  const auto gb = same ? ga : raster(pp.laid);
  if (!ga || !gb) {
    note("sheet.picture_unread", {}, refs);
    return;
  }
  const ink::Overlay o = overlaid(*ga, *gb, ink::kPictures);
  note("sheet.scan_registered",
       {param("dx", round_to(o.shift_x_mm, 0.1)), param("dy", round_to(o.shift_y_mm, 0.1)),
        param("local", round_to(o.displacement_mm, 0.1)), param("agreement", round_half_away(o.agreement * 100)),
        param("cell", cell)},
       refs);
  // Below half agreement two scans do not lie on each other, and their differences would say
  // little. With a drawn page on one side the comparison goes on.
  if (!text_boxes && o.agreement < kLeastAgreement) {
    note("sheet.scan_not_aligned", {}, refs);
    return;
  }
  // The reach around lettering grows with how far the pages were moved: 2.5 plus a shift of 3 and
  // 4, which is 5, plus 1 of local displacement makes 8.5 mm.
  const double margin = kLetteringMargin + std::hypot(o.shift_x_mm, o.shift_y_mm) + o.displacement_mm;
  std::size_t read = 0;
  bool reading_on = ocr != nullptr;
  for (const ink::Difference& d : o.differences) {
    const SBox region{d.left, d.bottom, d.right, d.top};
    if (text_boxes && !text_boxes->empty()) {
      const double cx = kavrin_geom::midpoint(region[0], region[2]);
      const double cy = kavrin_geom::midpoint(region[1], region[3]);
      // The centre decides, so a large difference that only brushes a line of text is kept.
      const bool lettering = std::any_of(text_boxes->begin(), text_boxes->end(), [&](const SBox& t) {
        return cx >= t[0] - margin && cx <= t[2] + margin && cy >= t[1] - margin && cy <= t[3] + margin;
      });
      if (lettering) continue;
    }
    const auto shifted = [&](const SBox& r) {
      return SBox{r[0] + o.shift_x_mm, r[1] + o.shift_y_mm, r[2] + o.shift_x_mm, r[3] + o.shift_y_mm};
    };
    const SBox in_b = pp.on_b(shifted(region));
    // Pictures count by area: at a cell of 0.25, 160 cells are 160 × 0.0625 = 10 square
    // millimetres.
    const double area = cell * cell;
    add(geometry, "sheet.picture", known(d.only_a * area), known(d.only_b * area),
        {pdf_region(Side::A, pp.file_a, pp.ia, region), pdf_region(Side::B, pp.file_b, pp.ib, in_b)}, region,
        in_b, "confidence.visual_comparison");
    // The change above is recorded in any case; reading is an extra for low regions, at most 12
    // times a pair of pages.
    if (!reading_on || read >= kMostReadings || region[3] - region[1] > kMostReadingHeight) continue;
    const SBox area_a{region[0] - kReadingWiden, region[1] - kReadingTall, region[2] + kReadingWiden,
                      region[3] + kReadingTall};
    const Reading on_a = reading(pp.a, *ocr, area_a, region);
    // B is read from the laid page, where its text stands the same way up as A's, and not at all
    // once A has failed.
    const Reading on_b = on_a.failed ? Reading{true, {}, {}} : reading(pp.laid, *ocr, shifted(area_a), shifted(region));
    ++read;
    if (on_a.failed || on_b.failed) {
      note("sheet.recognition_failed", {}, {pdf_region(Side::A, pp.file_a, pp.ia, region)});
      // One failure ends recognition for this pair of pages, while the remaining differences are
      // still recorded.
      reading_on = false;
      continue;
    }
    if (key_of(on_a.text.value_or("")) == key_of(on_b.text.value_or(""))) continue;
    evidence("evidence.sheet_recognition");
    const SBox box_a = on_a.text ? on_a.box : region;
    const SBox box_b = pp.on_b(on_b.text ? on_b.box : shifted(region));
    add(process, "sheet.read_text", on_a.text ? known(shown(*on_a.text)) : empty_value(),
        on_b.text ? known(shown(*on_b.text)) : empty_value(),
        {pdf_region(Side::A, pp.file_a, pp.ia, box_a), pdf_region(Side::B, pp.file_b, pp.ib, box_b)}, std::nullopt,
        std::nullopt, "confidence.character_recognition");
  }
}

}  // namespace kavrin_engine::sheets
