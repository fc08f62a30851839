/*
 * Reads each drawing PDF of both sides, pairs the files and turns each pair or lone file into one
 * match. run keeps the reads parallel to the names in the Context, so an index stands for the same
 * file in the names, the reads and the pairing. Grey rasters are packed right after a read and
 * unpacked just before build; pairing runs in between and does not touch them. build gathers
 * findings in a Parts, takes the status from them, and only then moves them into the match.
 * sheet_context makes the Context from the data of both sides.
 */
#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "kavrin_engine/findings/code.hpp"
#include "kavrin_engine/positions/names.hpp"
#include "kavrin_engine/run/assembly.hpp"
#include "kavrin_engine/sheets/sheets.hpp"
#include "kavrin_geom/numeric.hpp"
#include "kavrin_model/result.hpp"
#include "kavrin_sheets/answer.hpp"
#include "kavrin_sheets/text.hpp"
#include "kavrin_text/unicode.hpp"
#include "kavrin_zip/deflate.hpp"
#include "kavrin_zip/inflate.hpp"
#include "parts.hpp"

namespace kavrin_engine::sheets {
namespace {

using kavrin_model::contract::Status;
using kavrin_sheets::PdfError;

constexpr double kLeastContentScore = 0.5;
// Room for the rounding of sums taken in another order.
constexpr double kScoreSlack = 1e-9;
constexpr std::size_t kShownCharacters = 200;

// A name without a file gives Missing. Without a reader the bytes alone decide between Failed and
// Unchecked; with one the result is Failed or a Document.
Read read_one(const package::Package& package, std::string_view name, kavrin_sheets::Reader* pdf) {
  const auto found = package.files().find(name);
  if (found == package.files().end()) return {Read::Missing{}};
  const std::string& bytes = found->second;
  if (!pdf) {
    if (auto refused = kavrin_sheets::answer::check_pdf(bytes)) return {Read::Failed{*refused}};
    return {Read::Unchecked{}};
  }
  auto document = kavrin_sheets::read(*pdf, bytes);
  if (!document.ok()) return {Read::Failed{document.error()}};
  Read::Document read{std::move(document).value(), {}, {}};
  // One sheet for each page in page order: build takes the indices that pages::pair gives for
  // sheets and uses them on document.pages.
  read.sheets.reserve(read.document.pages.size());
  for (const kavrin_sheets::Page& page : read.document.pages)
    read.sheets.push_back(kavrin_sheets::pages::Sheet::of(page));
  return {std::move(read)};
}

// Grey rasters stay deflated while their read waits for its match: a run keeps every read until
// its last match is built.
constexpr int kPackLevel = 1;

// Packed rasters carry no page or image number. Their order is the whole link to the images, so
// unpack has to walk pages and images in the same way and skip the same ones. Reads that are not
// documents are left alone.
void pack(Read& read) {
  auto* d = std::get_if<Read::Document>(&read.variant);
  if (!d) return;
  for (kavrin_sheets::Page& page : d->document.pages) {
    for (kavrin_sheets::Image& image : page.images) {
      if (!image.grey) continue;
      std::vector<std::uint8_t>& bytes = image.grey->bytes;
      d->packed.push_back(kavrin_zip::deflate(
          {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, kPackLevel));
      // Swapping with an empty vector gives the memory back; clear would keep the capacity.
      std::vector<std::uint8_t>().swap(bytes);
    }
  }
}

// The rasters back; each was made from w × h bytes.
void unpack(Read& read) {
  auto* d = std::get_if<Read::Document>(&read.variant);
  if (!d) return;
  // Counts over the whole document, not per page. The packed list is emptied at the end, so a read
  // is unpacked once for each time it was packed.
  std::size_t next = 0;
  for (kavrin_sheets::Page& page : d->document.pages) {
    for (kavrin_sheets::Image& image : page.images) {
      if (!image.grey) continue;
      kavrin_sheets::Grey& grey = *image.grey;
      grey.bytes.reserve(std::size_t{grey.w} * grey.h);
      kavrin_zip::Inflater inflater(d->packed[next++], std::uint64_t{grey.w} * grey.h);
      for (;;) {
        auto piece = inflater.next();
        // The step made this data itself, so a failure means a broken program and not a bad file.
        if (!piece.ok()) kavrin_model::fatal("a grey raster the step deflated does not inflate");
        if (piece.value().empty()) break;
        grey.bytes.insert(grey.bytes.end(), piece.value().begin(), piece.value().end());
      }
    }
  }
  std::vector<std::string>().swap(d->packed);
}

// The document's one drawing number, lower-cased, when every sheet that states one agrees.
std::optional<std::string> drawing_number(const Read& read) {
  const Read::Document* d = read.document();
  if (!d) return std::nullopt;
  std::optional<std::string> number;
  for (const auto& sheet : d->sheets) {
    const auto said = sheet.title.said(kavrin_sheets::title::TitleField::Number);
    // A sheet whose kind is not One is passed over and does not spoil the number of the others.
    // Sheets with DN-7, no number and dn-7 give dn-7, while AB-1 and AB-2 give none.
    if (said.kind != kavrin_sheets::title::Said::Kind::One) continue;
    std::string lower;
    kavrin_text::append_lower_full(lower, said.first->value);
    if (number && *number != lower) return std::nullopt;
    number = std::move(lower);
  }
  return number;
}

// At least the drawn-content score of two documents (the page scores of their pairing summed
// over the larger page count), from bounds of the page scores: each page pairs once at most.
double content_at_most(const std::vector<kavrin_sheets::pages::Sheet>& a,
                       const std::vector<kavrin_sheets::pages::Sheet>& b) {
  // Each page counts with the best it could score on the other side, and both sums are upper
  // bounds, so the smaller one holds. Best values 0.9 and 0.2 on A and 0.9 on B give min(1.1, 0.9)
  // / 2 = 0.45.
  std::vector<double> best_a(a.size(), 0), best_b(b.size(), 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) {
      const double most = kavrin_sheets::pages::alike_at_most(a[i], b[j]);
      best_a[i] = std::max(best_a[i], most);
      best_b[j] = std::max(best_b[j], most);
    }
  }
  const auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
  // The 1 keeps two documents without pages from dividing zero by zero.
  const double n = static_cast<double>(std::max<std::size_t>({a.size(), b.size(), 1}));
  return std::min(sum(best_a), sum(best_b)) / n;
}

// Null for no package or no such file. The pointer leads into the package, and the keys of pairing
// hold views of the same bytes, so the package must stay unchanged meanwhile.
const std::string* bytes_of(const package::Package* package, std::string_view name) {
  if (!package) return nullptr;
  const auto found = package->files().find(name);
  return found == package->files().end() ? nullptr : &found->second;
}

// The per-file finding of a file that is not read.
void file_finding(Parts& parts, const Read& read, Side side, std::string_view name) {
  const auto refs = file_ref(side, name);
  auto add = [&](std::string_view code, std::vector<Param> params = {}) {
    parts.quality.push_back(diagnostic(code, params, refs));
  };
  if (std::holds_alternative<Read::Missing>(read.variant)) return add("file.missing");
  if (std::holds_alternative<Read::Unchecked>(read.variant)) return add("file.pdf_unchecked");
  const auto* failed = std::get_if<Read::Failed>(&read.variant);
  if (!failed) return;
  switch (failed->error) {
    case PdfError::Empty: return add("file.pdf_empty");
    case PdfError::NotPdf: return add("file.pdf_not_pdf");
    case PdfError::Encrypted: return add("file.pdf_encrypted");
    case PdfError::Damaged: return add("file.pdf_damaged");
    case PdfError::TooLarge: return add("file.limit_exceeded", {param("limit", "pdf_pages")});
    case PdfError::ReaderFailed:
    case PdfError::NoAnswer: return add("file.pdf_reader_failed");
  }
}

// The order of the tests is the rule. A severe diagnostic outranks all else, so a pair with
// changes can still end as Review. build passes the quality list of parts itself, which may grow
// here, so this runs before build moves the lists out.
Status status_of(const Parts& parts, const Context& c, const Found& f, bool compared,
                 std::vector<kavrin_model::contract::Diagnostic>& quality) {
  const auto serious = [](const kavrin_model::contract::Diagnostic& d) {
    return d.severity == kavrin_model::contract::Severity::Review ||
           d.severity == kavrin_model::contract::Severity::Error;
  };
  if (std::any_of(quality.begin(), quality.end(), serious)) return Status::Review;
  if (c.single_side) return Status::Same;
  if (!f.a || !f.b) {
    // A lone file counts as removed or added only when the inventory is complete; otherwise its
    // partner may just not have been delivered, which is noted and left for review.
    if (c.inventory_complete) return f.a ? Status::Removed : Status::Added;
    quality.push_back(diagnostic("match.inventory_incomplete", {}, {}));
    return Status::Review;
  }
  if (!compared) return Status::Review;
  if (!parts.geometry.empty() || !parts.process.empty() || !parts.commercial.empty())
    return Status::Modified;
  // Nothing differs, but a file under another name is Equivalent at best, even with identical
  // bytes.
  if (c.sheets_a[*f.a] != c.sheets_b[*f.b]) return Status::Equivalent;
  // An empty list of evidence passes as well, since all_of holds for no elements; one other code
  // is enough for Equivalent.
  const bool identical = std::all_of(parts.evidence_codes.begin(), parts.evidence_codes.end(),
                                     [](const std::string& e) { return e == "evidence.bytes_identical"; });
  return identical ? Status::Same : Status::Equivalent;
}

Match build(const Context& c, const Found& f, const std::vector<Read>& reads_a,
            const std::vector<Read>& reads_b, kavrin_sheets::ocr::Recogniser* ocr) {
  std::optional<std::string> before, after;
  if (f.a) before = c.sheets_a[*f.a];
  if (f.b) after = c.sheets_b[*f.b];
  Match m;
  m.id = run::match_id(std::nullopt, before, after);
  Parts parts(std::string(m.id.text()), before, after);
  for (const auto& [index, reads, side, bom] :
       {std::tuple{f.a, &reads_a, Side::A, &c.bom_a}, std::tuple{f.b, &reads_b, Side::B, &c.bom_b}}) {
    if (!index) continue;
    const Read& read = (*reads)[*index];
    const std::string& name = side == Side::A ? c.sheets_a[*index] : c.sheets_b[*index];
    file_finding(parts, read, side, name);
    if (const Read::Document* d = read.document()) {
      parts.alone(side, name, *d);
      if (*bom) parts.against_table(side, name, *d, **bom);
    }
  }
  bool compared = false;
  const Read::Document* da = f.a ? reads_a[*f.a].document() : nullptr;
  const Read::Document* db = f.b ? reads_b[*f.b].document() : nullptr;
  if (da && db) {
    compared = true;
    // Equal bytes cannot differ in content, so the pages are not compared and no renaming is
    // noted; status_of sees the changed name by itself.
    if (f.basis == MatchBasis::Bytes) {
      parts.evidence("evidence.bytes_identical");
    } else {
      if (*before != *after) parts.evidence("evidence.renamed");
      const auto pairing = kavrin_sheets::pages::pair(da->sheets, db->sheets);
      if (pairing.reordered()) {
        parts.note("sheet.order_changed", {},
                   {kavrin_engine::file_ref(Side::A, *before), kavrin_engine::file_ref(Side::B, *after)});
      }
      for (const auto& p : pairing.pairs) parts.pair(*da, *db, p, ocr);
      for (const std::uint64_t k : pairing.lone_a) {
        const auto i = static_cast<std::size_t>(k);
        const auto& page = da->document.pages[i];
        parts.add(parts.geometry, "sheet.removed", known(static_cast<double>(i + 1)), empty_value(),
                  {pdf_region(Side::A, *before, i, {0, 0, page.width, page.height})}, std::nullopt,
                  std::nullopt, "confidence.sheet_content");
      }
      for (const std::uint64_t k : pairing.lone_b) {
        const auto j = static_cast<std::size_t>(k);
        const auto& page = db->document.pages[j];
        parts.add(parts.geometry, "sheet.added", empty_value(), known(static_cast<double>(j + 1)),
                  {pdf_region(Side::B, *after, j, {0, 0, page.width, page.height})}, std::nullopt,
                  std::nullopt, "confidence.sheet_content");
      }
      // Asked after all pages, so one note stands for the whole match, however many pages changed
      // their text.
      if (!parts.process.empty()) parts.note("sheet.text_only", {}, {});
    }
  }
  m.before = before;
  m.after = after;
  m.status = status_of(parts, c, f, compared, parts.quality);
  m.match_basis = c.single_side || !f.a || !f.b ? MatchBasis::None : f.basis;
  m.geometry = std::move(parts.geometry);
  m.process = std::move(parts.process);
  m.commercial = std::move(parts.commercial);
  m.quality = std::move(parts.quality);
  for (const std::string& e : parts.evidence_codes) m.evidence.push_back(code(e));
  return m;
}

}  // namespace

std::string shown(std::string_view text) {
  return kavrin_sheets::text::without_controls(text, kShownCharacters);
}

std::vector<SourceRef> file_ref(Side side, std::string_view file) {
  return {kavrin_engine::file_ref(side, file)};
}

std::vector<Found> pairing(const Context& c, const std::vector<Read>& a, const std::vector<Read>& b) {
  std::vector<std::size_t> lone_a(c.sheets_a.size()), lone_b(c.sheets_b.size());
  for (std::size_t i = 0; i < lone_a.size(); ++i) lone_a[i] = i;
  for (std::size_t j = 0; j < lone_b.size(); ++j) lone_b[j] = j;
  std::vector<Found> found;
  // Taking a pair removes both files from the lone lists, which is what keeps a file from ending
  // up in two matches.
  const auto take = [&](std::size_t i, std::size_t j, MatchBasis basis) {
    std::erase(lone_a, i);
    std::erase(lone_b, j);
    found.push_back({i, j, basis});
  };
  const auto lone = [](const std::vector<std::size_t>& list, std::size_t k) {
    return std::find(list.begin(), list.end(), k) != list.end();
  };

  if (c.spec) {
    for (const auto& manual : c.spec->manual_matches) {
      if (!manual.a || !manual.b) continue;
      const auto i = std::find(c.sheets_a.begin(), c.sheets_a.end(), *manual.a);
      const auto j = std::find(c.sheets_b.begin(), c.sheets_b.end(), *manual.b);
      if (i == c.sheets_a.end() || j == c.sheets_b.end()) continue;
      const auto ii = static_cast<std::size_t>(i - c.sheets_a.begin());
      const auto jj = static_cast<std::size_t>(j - c.sheets_b.begin());
      // A manual pair wins over every criterion below. If two of them name the same file, the
      // first in the spec holds; a pair with an unknown name is passed over.
      if (lone(lone_a, ii) && lone(lone_b, jj)) take(ii, jj, MatchBasis::Manual);
    }
  }

  // Each criterion as a key of a file (none where it gives none): the name, the bytes, the
  // lower-cased stem, the drawing number. Two files meet the criterion when their keys are equal.
  struct Keys {
    std::vector<std::string> made;  // stems and drawing numbers, reserved so views stay
    std::vector<std::optional<std::string_view>> of;
  };
  const auto keys = [&](int criterion, bool side_a) {
    const auto& names = side_a ? c.sheets_a : c.sheets_b;
    const auto* package = side_a ? c.package_a : c.package_b;
    const auto& reads = side_a ? a : b;
    Keys out;
    // The views point into these strings. A growing vector would move them, and a short string
    // moved takes its characters along; returning Keys hands over the buffer as a whole and leaves
    // the views valid.
    out.made.reserve(names.size());
    out.of.resize(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (criterion == 1) {
        out.of[k] = names[k];
      } else if (criterion == 2) {
        if (const std::string* bytes = bytes_of(package, names[k])) out.of[k] = *bytes;
      } else if (auto made = criterion == 3 ? std::optional(name_stem(names[k])) : drawing_number(reads[k])) {
        out.of[k] = out.made.emplace_back(std::move(*made));
      }
    }
    return out;
  };
  // A key held by exactly one lone file of each side pairs the two. Taking a pair changes the
  // counts of its own key only, so the counts made at the start of a criterion decide it.
  struct Holders {
    std::size_t a = 0, b = 0;
    std::size_t only_b = 0;
  };
  for (int criterion = 1; criterion <= 4; ++criterion) {
    if (lone_a.empty()) continue;
    const Keys keys_a = keys(criterion, true), keys_b = keys(criterion, false);
    const auto& ka = keys_a.of;
    const auto& kb = keys_b.of;
    std::unordered_map<std::string_view, Holders> holders;
    for (std::size_t i : lone_a)
      if (ka[i]) ++holders[*ka[i]].a;
    for (std::size_t j : lone_b) {
      if (!kb[j]) continue;
      const auto held = holders.find(*kb[j]);
      if (held == holders.end()) continue;
      ++held->second.b;
      // Only meaningful while b is 1; with two holders it is the later one, and the count rules
      // the key out.
      held->second.only_b = j;
    }
    // take erases from lone_a, so the loop needs a copy.
    const std::vector<std::size_t> snapshot = lone_a;
    for (std::size_t i : snapshot) {
      if (!ka[i]) continue;
      // find cannot miss: each key of a lone file of A was entered above, and the snapshot holds
      // the same files.
      const Holders& h = holders.find(*ka[i])->second;
      if (h.a != 1 || h.b != 1) continue;
      const std::string* x = bytes_of(c.package_a, c.sheets_a[i]);
      const std::string* y = bytes_of(c.package_b, c.sheets_b[h.only_b]);
      // Whatever the criterion, equal contents make the basis Bytes, and build then skips the page
      // comparison.
      const bool identical = x && y && *x == *y;
      take(i, h.only_b, identical ? MatchBasis::Bytes : MatchBasis::Name);
    }
  }

  struct Candidate {
    double score;
    std::size_t i, j;
  };
  std::vector<Candidate> content;
  for (std::size_t i : lone_a) {
    const Read::Document* da = a[i].document();
    if (!da) continue;
    for (std::size_t j : lone_b) {
      const Read::Document* db = b[j].document();
      // A bound below 0.5 rules the pair out without the full page pairing; the slack keeps a pair
      // at exactly 0.5 from being lost to rounding.
      if (!db || content_at_most(da->sheets, db->sheets) < kLeastContentScore - kScoreSlack) continue;
      double sum = 0;
      for (const auto& p : kavrin_sheets::pages::pair(da->sheets, db->sheets).pairs) sum += p.score;
      const double n = static_cast<double>(std::max<std::size_t>({da->sheets.size(), db->sheets.size(), 1}));
      const double score = sum / n;
      if (score >= kLeastContentScore) content.push_back({score, i, j});
    }
  }
  // Highest score first, then the lower index of A, then of B, so equal scores always pair in the
  // same way.
  std::stable_sort(content.begin(), content.end(), [](const Candidate& p, const Candidate& q) {
    if (kavrin_geom::total_order_less(q.score, p.score)) return true;
    if (kavrin_geom::total_order_less(p.score, q.score)) return false;
    return p.i != q.i ? p.i < q.i : p.j < q.j;
  });
  // Greedy: with A0 and B0 at 0.9, A0 and B1 at 0.8, A1 and B1 at 0.7, the first is taken, the
  // second fails because A0 is gone, and the third is taken.
  for (const Candidate& k : content)
    if (lone(lone_a, k.i) && lone(lone_b, k.j)) take(k.i, k.j, MatchBasis::Geometry);
  for (std::size_t i : lone_a) found.push_back({i, std::nullopt, MatchBasis::None});
  for (std::size_t j : lone_b) found.push_back({std::nullopt, j, MatchBasis::None});
  return found;
}

SheetStepResult run(const Context& c, kavrin_sheets::Reader* pdf, kavrin_sheets::ocr::Recogniser* ocr) {
  SheetStepResult out;
  const package::Package none;
  std::vector<Read> reads_a, reads_b;
  for (const auto& [names, package, reads, unreadable] :
       {std::tuple{&c.sheets_a, c.package_a, &reads_a, &out.unreadable_a},
        std::tuple{&c.sheets_b, c.package_b, &reads_b, &out.unreadable_b}}) {
    for (const std::string& name : *names) {
      reads->push_back(read_one(package ? *package : none, name, pdf));
      pack(reads->back());
      const auto& v = reads->back().variant;
      // Unchecked files are not listed: without a reader nothing was found against them.
      if (std::holds_alternative<Read::Failed>(v) || std::holds_alternative<Read::Missing>(v))
        unreadable->push_back(name);
    }
  }
  std::vector<Found> found = pairing(c, reads_a, reads_b);
  std::stable_sort(found.begin(), found.end(), [&](const Found& p, const Found& q) {
    // Sorted by the name on B, or on A where B has none; entries with equal names keep the order
    // of pairing.
    const auto key = [&](const Found& f) { return natural(f.b ? c.sheets_b[*f.b] : c.sheets_a[*f.a]); };
    return key(p) < key(q);
  });
  for (const Found& f : found) {
    // Each read belongs to one match: its rasters come back for it, and all of it goes after.
    if (f.a) unpack(reads_a[*f.a]);
    if (f.b) unpack(reads_b[*f.b]);
    out.matches.push_back(build(c, f, reads_a, reads_b, ocr));
    // Overwriting the read frees the document, so the rasters of one match at most are unpacked at
    // a time. It relies on found naming each index once.
    if (f.a) reads_a[*f.a] = {Read::Missing{}};
    if (f.b) reads_b[*f.b] = {Read::Missing{}};
  }
  return out;
}

}  // namespace kavrin_engine::sheets

namespace kavrin_engine {

// The Context borrows: spec, packages and bills of materials must outlive it. A side without a
// main bill leaves its table unset, and build then skips that check.
sheets::Context sheet_context(const RunSpec& spec, const SideData& a, const SideData& b, bool single_side) {
  sheets::Context c;
  for (const auto& [names, side] : {std::pair{&c.sheets_a, &a}, std::pair{&c.sheets_b, &b}})
    for (const auto& [name, role] : side->roles())
      if (role == FileRole::DrawingPdf) names->push_back(name);
  c.spec = &spec;
  c.package_a = &a.package();
  c.package_b = &b.package();
  if (a.main_bom()) c.bom_a = BomTable{a.main_bom()->file, &a.main_bom()->bom};
  if (b.main_bom()) c.bom_b = BomTable{b.main_bom()->file, &b.main_bom()->bom};
  c.single_side = single_side;
  // Both must be complete, because a file lone on one side is judged by its absence from the
  // other.
  c.inventory_complete = !a.package().incomplete() && !b.package().incomplete();
  return c;
}

}  // namespace kavrin_engine
