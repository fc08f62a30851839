#include "kavrin_sheets/answer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "json_record.hpp"
#include "kavrin_geom/angle.hpp"
#include "kavrin_model/json/quick_number.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_text/unicode.hpp"
#include "kavrin_model/fit.hpp"

namespace kavrin_sheets {
namespace answer {
namespace {

using json_record::Field;
using json_record::read_list;
using json_record::read_numbers;
using json_record::read_record;
using json_record::TextReader;
using kavrin_model::fail;
using kavrin_model::Ok;
using kavrin_model::Result;
using Step = kavrin_model::Status<PdfError>;

constexpr PdfError kFailed = PdfError::ReaderFailed;
constexpr std::string_view kFormat = "kavrin.pdf/1";

bool white_or_control(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || kavrin_text::is_white_space(c);
}

// `text` (valid UTF-8) without white space and control characters at both ends.
std::string_view trimmed(std::string_view text) {
  while (!text.empty()) {
    const auto c = kavrin_text::read_utf8(text);
    if (!white_or_control(c.code_point)) break;
    text.remove_prefix(c.length);
  }
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const auto c = kavrin_text::read_utf8(text.substr(start));
    if (!white_or_control(c.code_point)) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}


// The Bernstein weights of the 12 chords' ends at t = k/12, k = 1..12, each product rounded in
// the order s·s·s, 3·s·s·t, 3·s·t·t, t·t·t (cubic) and s·s, 2·t·s, t·t (quadratic).
struct Weights {
  double cubic[4];
  double quadratic[3];
};
constexpr std::array<Weights, 12> kCurveWeights = [] {
  std::array<Weights, 12> weights{};
  for (int k = 1; k <= 12; ++k) {
    const double t = k / 12.0;
    const double s = 1 - t;
    weights[k - 1] = {{s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t}, {s * s, 2 * t * s, t * t}};
  }
  return weights;
}();

// Walks an operation list, giving each segment to `emit`, which answers false to stop the walk
// (then the walk answers true: the list was well formed as far as it went).
template <class Emit>
bool walk(const PageFrame& frame, std::span<const double> d, Emit&& emit) {
  std::optional<Point> current;
  std::optional<Point> start;
  const std::size_t n = d.size();
  auto segment = [&](Point a, Point b) { return a == b || emit(a, b); };
  for (std::size_t i = 0; i < n;) {
    const double code = d[i];
    const std::size_t count = code == 0 || code == 1 ? 2 : code == 2 ? 6 : code == 3 ? 4 : 0;
    if (code != 0 && code != 1 && code != 2 && code != 3 && code != 4) return false;
    if (n - i - 1 < count) return false;
    if (code != 0 && !current) return false;
    const double* c = d.data() + i + 1;
    i += 1 + count;
    if (code == 0) {
      current = start = frame.map(c[0], c[1]);
    } else if (code == 1) {
      const Point p = frame.map(c[0], c[1]);
      if (!segment(*current, p)) return true;
      current = p;
    } else if (code == 4) {
      if (!segment(*current, *start)) return true;
      current = start;
    } else {
      const Point p0 = *current;
      const Point p1 = frame.map(c[0], c[1]);
      const Point p2 = frame.map(c[2], c[3]);
      const Point p3 = code == 2 ? frame.map(c[4], c[5]) : Point{};
      Point previous = p0;
      for (const Weights& k : kCurveWeights) {
        Point b;
        if (code == 2) {
          b = {k.cubic[0] * p0.x + k.cubic[1] * p1.x + k.cubic[2] * p2.x + k.cubic[3] * p3.x,
               k.cubic[0] * p0.y + k.cubic[1] * p1.y + k.cubic[2] * p2.y + k.cubic[3] * p3.y};
        } else {
          b = {k.quadratic[0] * p0.x + k.quadratic[1] * p1.x + k.quadratic[2] * p2.x,
               k.quadratic[0] * p0.y + k.quadratic[1] * p1.y + k.quadratic[2] * p2.y};
        }
        if (!segment(previous, b)) return true;
        previous = b;
      }
      current = previous;
    }
  }
  return true;
}

// The running totals of one answer against its budget.
struct Tally {
  std::size_t pages = 0;
  double area = 0;
  std::uint64_t strokes = 0;
  std::uint64_t grey = 0;
};

// One path record as read: its "p" and the end of its "d" in the page's list of path numbers.
struct PathRead {
  std::string p;
  std::size_t end = 0;
};

// Reads the page records: built into pages, or (under status "error") only checked for form.
struct Pages {
  const Budget& budget;
  std::string_view raster;
  bool build;
  Tally tally;
  std::vector<double> numbers;  // one text's "m", reused
  std::string text;             // one text's "s", reused
  // One page's paths as read, reused: their "d" lists one after the other, and where each ends.
  // The page's strokes are then made in one allocation of (about) their size, not in the
  // growing steps of the whole page's list.
  std::vector<double> path_numbers;
  std::vector<PathRead> paths;
  std::vector<Page> out;
};

struct PageCtx {
  PageCtx(Pages& p, std::string_view t) : pages(p), text(t) {}
  Pages& pages;
  std::string_view text;  // what the page's reader reads
  Box box{};
  std::int64_t rotate = 0;
  double unit = 0;
  bool has_box = false, has_rotate = false, has_unit = false;
  std::optional<PageFrame> frame;
  Page page;
  std::size_t text_records = 0;
  // Lists met before the frame was known, read once it is.
  std::string_view texts, paths, images;

  bool ready() const { return !pages.build || frame.has_value(); }
  Step make_frame();
};

Step PageCtx::make_frame() {
  if (!pages.build || !has_box || !has_rotate || !has_unit) return Ok{};
  if (rotate != 0 && rotate != 90 && rotate != 180 && rotate != 270) return fail(kFailed);
  for (double v : box)
    if (!std::isfinite(v)) return fail(kFailed);
  if (!std::isfinite(unit)) return fail(kFailed);
  const double w = box[2] - box[0];
  const double h = box[3] - box[1];
  if (!(w > 0) || !(h > 0) || !(unit > 0)) return fail(kFailed);
  const double s = unit * 25.4 / 72;
  if (!(std::max(w, h) * s <= kLongestSideMm)) return fail(kFailed);
  frame = PageFrame{box[0], box[1], w, h, s, static_cast<std::uint16_t>(rotate)};
  const bool sideways = rotate == 90 || rotate == 270;
  page.width = (sideways ? h : w) * s;
  page.height = (sideways ? w : h) * s;
  page.turn = static_cast<std::uint16_t>(rotate);
  pages.tally.area += page.width * page.height;
  if (pages.tally.area > pages.budget.page_area_mm2) return fail(PdfError::TooLarge);
  return Ok{};
}

// --- Text records. ---

struct TextRec {
  std::vector<double>& numbers;  // the list of "m" as read, reused
  std::string& s;                // "s" as read, reused
  std::array<double, 6> m{};
  double w = 0, h = 0;
};

const std::array<Field<PdfError, TextRec>, 4> kTextFields = {{
    {"s", [](TextReader& r, TextRec& t) { return json_record::read_string_into(r, t.s, kFailed); },
     true},
    {"m", [](TextReader& r, TextRec& t) -> Step {
       t.numbers.clear();
       KAVRIN_TRY(read_numbers(r, t.numbers, kFailed));
       if (t.numbers.size() != t.m.size()) return fail(kFailed);
       std::copy(t.numbers.begin(), t.numbers.end(), t.m.begin());
       return Ok{};
     }, true},
    {"w", [](TextReader& r, TextRec& t) -> Step {
       KAVRIN_TRY_ASSIGN(v, json_record::read_number(r, kFailed));
       t.w = v;
       return Ok{};
     }, true},
    {"h", [](TextReader& r, TextRec& t) -> Step {
       KAVRIN_TRY_ASSIGN(v, json_record::read_number(r, kFailed));
       t.h = v;
       return Ok{};
     }, true},
}};

// A text record in the form the system's readers write it, {"s":"…","m":[a,b,c,d,e,f],"w":w,
// "h":h}, its string free of escapes and its numbers plain decimals: read here in one go, not
// key by key, with `used` its length. Any other form (another key order, white space around
// the keys, escapes, exponents…) answers false, with `t` untouched, and is read the general
// way, which gives the same record or the refusal.
bool quick_text(std::string_view rest, TextRec& t, std::size_t& used) {
  namespace quick = kavrin_model::json::quick;
  const char* p = rest.data();
  const char* const end = p + rest.size();
  auto literal = [&](std::string_view word) {
    if (static_cast<std::size_t>(end - p) < word.size() || std::memcmp(p, word.data(), word.size()) != 0)
      return false;
    p += word.size();
    return true;
  };
  if (!literal(R"({"s":")")) return false;
  const char* const s = p;
  while (p != end && *p != '"') {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\\' || c < 0x20) return false;
    if (c < 0x80) {
      ++p;
      continue;
    }
    const auto character = kavrin_model::read_utf8(std::string_view(p, static_cast<std::size_t>(end - p)));
    if (!character.valid) return false;
    p += character.length;
  }
  if (p == end) return false;
  const std::string_view text(s, static_cast<std::size_t>(p - s));
  ++p;
  std::array<double, 6> m;
  double w = 0, h = 0;
  if (!literal(R"(,"m":[)")) return false;
  for (std::size_t k = 0; k < m.size(); ++k)
    if (!quick::f64(p, end, k == 0, m[k])) return false;
  if (!literal(R"(],"w":)") || !quick::f64(p, end, true, w) || !literal(R"(,"h":)") ||
      !quick::f64(p, end, true, h) || !literal("}"))
    return false;
  t.s.assign(text);
  t.m = m;
  t.w = w;
  t.h = h;
  used = static_cast<std::size_t>(p - rest.data());
  return true;
}

Step add_text(PageCtx& ctx, const TextRec& t) {
  const PageFrame& f = *ctx.frame;
  const std::string_view text = trimmed(t.s);
  const double a = t.m[0], b = t.m[1], e = t.m[4], ff = t.m[5];
  if (text.empty() || (a == 0 && b == 0)) return Ok{};
  const Point origin = f.map(e, ff);
  const double angle = kavrin_geom::reduce_degrees(std::atan2(b, a) * kavrin_geom::degrees_per_radian - f.rotate);
  ctx.page.texts.push_back(Text{std::string(text), origin.x, origin.y, std::hypot(a, b) * f.scale,
                                std::fabs(t.w) * f.scale, angle});
  return Ok{};
}

Step read_texts(TextReader& reader, PageCtx& ctx) {
  return read_list(reader, kFailed, [&](TextReader& r) -> Step {
    TextRec t{ctx.pages.numbers, ctx.pages.text, {}, 0, 0};
    if (std::size_t used = 0; quick_text(r.rest(), t, used)) r.advance(used);
    else KAVRIN_TRY(read_record(r, kTextFields, t, kFailed));
    if (!ctx.pages.build) return Ok{};
    if (++ctx.text_records > ctx.pages.budget.texts_per_page) return fail(PdfError::TooLarge);
    for (double v : t.m)
      if (!std::isfinite(v)) return fail(kFailed);
    if (!std::isfinite(t.w) || !std::isfinite(t.h)) return fail(kFailed);
    return add_text(ctx, t);
  });
}

// --- Path records. ---

struct PathRec {
  Pages& pages;
  std::string p;
};

const std::array<Field<PdfError, PathRec>, 2> kPathFields = {{
    {"p", [](TextReader& r, PathRec& t) -> Step {
       KAVRIN_TRY_ASSIGN(s, json_record::read_string(r, kFailed));
       t.p = std::move(s);
       return Ok{};
     }, true},
    {"d", [](TextReader& r, PathRec& t) -> Step {
       return json_record::read_numbers(r, t.pages.path_numbers, kFailed);
     }, true},
}};

// The most strokes an operation list can make (zero-length segments are dropped later).
std::uint64_t most_strokes(std::span<const double> d) {
  std::uint64_t most = 0;
  for (std::size_t i = 0; i < d.size();) {
    const double code = d[i];
    if (code == 0) i += 3;
    else if (code == 1) most += 1, i += 3;
    else if (code == 2) most += 12, i += 7;
    else if (code == 3) most += 12, i += 5;
    else if (code == 4) most += 1, i += 1;
    else break;
  }
  return most;
}

// The page's paths are read first and then made into strokes, path by path in their order, so
// that a refusal is the one a path-by-path reading meets first: a fault in a path's strokes
// before a fault in the form of a later path.
Step read_paths(TextReader& reader, PageCtx& ctx) {
  Pages& pages = ctx.pages;
  pages.path_numbers.clear();
  pages.paths.clear();
  const Step listed = read_list(reader, kFailed, [&](TextReader& r) -> Step {
    PathRec path{pages, {}};
    KAVRIN_TRY(read_record(r, kPathFields, path, kFailed));
    pages.paths.push_back(PathRead{std::move(path.p), pages.path_numbers.size()});
    return Ok{};
  });
  if (!pages.build) return listed;

  const std::span<const double> all(pages.path_numbers);
  std::uint64_t most = 0;
  for (std::size_t k = 0, start = 0; k < pages.paths.size(); start = pages.paths[k++].end)
    most += most_strokes(all.subspan(start, pages.paths[k].end - start));
  std::vector<Stroke>& out = ctx.page.strokes;
  out.reserve(static_cast<std::size_t>(std::min(most, pages.budget.strokes - pages.tally.strokes)));
  for (std::size_t k = 0, start = 0; k < pages.paths.size(); start = pages.paths[k++].end) {
    const PathRead& path = pages.paths[k];
    const std::span<const double> d = all.subspan(start, path.end - start);
    if (path.p != "S" && path.p != "F" && path.p != "B") return fail(kFailed);
    for (double v : d)
      if (!std::isfinite(v)) return fail(kFailed);
    if (path.p != "S") ++ctx.page.fills;
    bool over = false;
    const bool formed = walk(*ctx.frame, d, [&](Point a, Point b) {
      if (pages.tally.strokes == pages.budget.strokes) {
        over = true;
        return false;
      }
      ++pages.tally.strokes;
      // Filled in place: a temporary Stroke copied in would be read back before its stores land.
      Stroke& s = out.emplace_back();
      s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y;
      return true;
    });
    if (!formed) return fail(kFailed);
    if (over) return fail(PdfError::TooLarge);
  }
  if (!listed.ok()) return listed;
  // Zero-length segments left out: give back the room when they were many.
  if (out.capacity() - out.size() > out.size() / 8) kavrin_model::fit(out);
  return Ok{};
}

// --- Picture records. ---

struct GreyRec {
  std::uint64_t w = 0, h = 0, at = 0;
};

template <std::uint64_t GreyRec::*member>
Step read_grey_size(TextReader& r, GreyRec& g) {
  KAVRIN_TRY_ASSIGN(v, json_record::read_unsigned(r, kFailed));
  g.*member = v;
  return Ok{};
}

const std::array<Field<PdfError, GreyRec>, 3> kGreyFields = {{
    {"w", read_grey_size<&GreyRec::w>, true},
    {"h", read_grey_size<&GreyRec::h>, true},
    {"at", read_grey_size<&GreyRec::at>, true},
}};

struct ImageRec {
  std::array<double, 6> m{};
  std::uint32_t w = 0, h = 0;
  std::optional<GreyRec> grey;
};

// An unsigned 32-bit integer or null (left at 0).
template <std::uint32_t ImageRec::*member>
Step read_pixels(TextReader& r, ImageRec& t) {
  KAVRIN_TRY_ASSIGN(null, json_record::take_null(r, kFailed));
  if (null) return Ok{};
  KAVRIN_TRY_ASSIGN(v, json_record::read_unsigned(r, kFailed));
  if (v > UINT32_MAX) return fail(kFailed);
  t.*member = static_cast<std::uint32_t>(v);
  return Ok{};
}

const std::array<Field<PdfError, ImageRec>, 4> kImageFields = {{
    {"m", [](TextReader& r, ImageRec& t) { return read_numbers(r, t.m, kFailed); }, true},
    {"w", read_pixels<&ImageRec::w>, false},
    {"h", read_pixels<&ImageRec::h>, false},
    {"grey", [](TextReader& r, ImageRec& t) -> Step {
       KAVRIN_TRY_ASSIGN(null, json_record::take_null(r, kFailed));
       if (null) return Ok{};
       GreyRec g;
       KAVRIN_TRY(read_record(r, kGreyFields, g, kFailed));
       t.grey = g;
       return Ok{};
     }, false},
}};

// The unit square's corners (u, v) that the displayed page shows at its top left and bottom
// right when the picture is placed unturned in page space, by page rotation.
struct Corners {
  int top_left_u, top_left_v, bottom_right_u, bottom_right_v;
};
Corners display_corners(std::uint16_t rotate) {
  switch (rotate) {
    case 90: return {0, 0, 1, 1};
    case 180: return {1, 0, 0, 1};
    case 270: return {1, 1, 0, 0};
    default: return {0, 1, 1, 0};
  }
}

Step add_image(PageCtx& ctx, const ImageRec& t) {
  Pages& pages = ctx.pages;
  const PageFrame& f = *ctx.frame;
  const double a = t.m[0], b = t.m[1], c = t.m[2], d = t.m[3], e = t.m[4], ff = t.m[5];
  auto corner = [&](int u, int v) { return f.map(a * u + c * v + e, b * u + d * v + ff); };
  Image image;
  const Point all[4] = {corner(0, 1), corner(0, 0), corner(1, 0), corner(1, 1)};
  image.box = {all[0].x, all[0].y, all[0].x, all[0].y};
  for (const Point& p : all) {
    image.box[0] = std::min(image.box[0], p.x);
    image.box[1] = std::min(image.box[1], p.y);
    image.box[2] = std::max(image.box[2], p.x);
    image.box[3] = std::max(image.box[3], p.y);
  }
  const double tol = 0.02 * std::max(image.box[2] - image.box[0], image.box[3] - image.box[1]);
  const Corners k = display_corners(f.rotate);
  const Point tl = corner(k.top_left_u, k.top_left_v);
  const Point br = corner(k.bottom_right_u, k.bottom_right_v);
  image.upright = std::fabs(tl.x - image.box[0]) <= tol && std::fabs(tl.y - image.box[3]) <= tol &&
                  std::fabs(br.x - image.box[2]) <= tol && std::fabs(br.y - image.box[1]) <= tol;
  const bool sideways = f.rotate == 90 || f.rotate == 270;
  image.w = sideways ? t.h : t.w;
  image.h = sideways ? t.w : t.h;
  if (t.grey) {
    const GreyRec& g = *t.grey;
    std::uint64_t size = 0, end = 0;
    if (__builtin_mul_overflow(g.w, g.h, &size) || size == 0 ||
        __builtin_add_overflow(g.at, size, &end) || end > pages.raster.size())
      return fail(kFailed);
    if (size > pages.budget.grey_bytes - pages.tally.grey) return fail(PdfError::TooLarge);
    pages.tally.grey += size;
    Grey grey;
    grey.w = static_cast<std::uint32_t>(g.w);  // both fit: w × h is within the raster area
    grey.h = static_cast<std::uint32_t>(g.h);
    const auto* from = reinterpret_cast<const std::uint8_t*>(pages.raster.data()) + g.at;
    grey.bytes.assign(from, from + size);
    // The raster's rows run from the top of the picture in page space; show it as displayed.
    image.grey = f.rotate == 0 ? std::move(grey) : grey.turned((4 - f.rotate / 90) % 4);
  }
  ctx.page.images.push_back(std::move(image));
  return Ok{};
}

Step read_images(TextReader& reader, PageCtx& ctx) {
  std::size_t count = 0;
  return read_list(reader, kFailed, [&](TextReader& r) -> Step {
    ImageRec t;
    KAVRIN_TRY(read_record(r, kImageFields, t, kFailed));
    if (!ctx.pages.build) return Ok{};
    if (++count > ctx.pages.budget.pictures_per_page) return fail(PdfError::TooLarge);
    for (double v : t.m)
      if (!std::isfinite(v)) return fail(kFailed);
    return add_image(ctx, t);
  });
}

Step read_skipped(TextReader& reader, PageCtx& ctx) {
  if (reader.shape() != json_record::Shape::Object) return fail(kFailed);
  if (!reader.enter_object().ok()) return fail(kFailed);
  auto& skipped = ctx.page.skipped;
  for (bool first = true;; first = false) {
    KAVRIN_TRY_ASSIGN(key, json_record::refused_on(reader.next_key(first), kFailed));
    if (!key) return Ok{};
    auto [place, fresh] = skipped.try_emplace(std::string(*key), 0);
    if (!fresh) return fail(kFailed);
    if (!reader.colon().ok()) return fail(kFailed);
    KAVRIN_TRY_ASSIGN(count, json_record::read_unsigned(reader, kFailed));
    place->second = count;
    if (ctx.pages.build && skipped.size() > ctx.pages.budget.skipped_per_page)
      return fail(PdfError::TooLarge);
  }
}

// A list field read at once when the frame is known, else checked and kept for later.
template <std::string_view PageCtx::*span, Step (*read)(TextReader&, PageCtx&)>
Step list_field(TextReader& r, PageCtx& ctx) {
  if (ctx.ready()) return read(r, ctx);
  r.shape();  // past the white space
  const std::size_t start = r.index();
  if (!r.skip_value().ok()) return fail(kFailed);
  ctx.*span = ctx.text.substr(start, r.index() - start);
  return Ok{};
}

Step read_deferred(std::string_view span, Step (*read)(TextReader&, PageCtx&), PageCtx& ctx) {
  if (span.empty()) return Ok{};
  TextReader sub(span);
  return read(sub, ctx);
}

const std::array<Field<PdfError, PageCtx>, 7> kPageFields = {{
    {"box", [](TextReader& r, PageCtx& c) -> Step {
       KAVRIN_TRY(read_numbers(r, c.box, kFailed));
       c.has_box = true;
       return c.make_frame();
     }, true},
    {"rotate", [](TextReader& r, PageCtx& c) -> Step {
       KAVRIN_TRY_ASSIGN(v, json_record::read_integer(r, kFailed));
       c.rotate = v;
       c.has_rotate = true;
       return c.make_frame();
     }, true},
    {"unit", [](TextReader& r, PageCtx& c) -> Step {
       KAVRIN_TRY_ASSIGN(v, json_record::read_number(r, kFailed));
       c.unit = v;
       c.has_unit = true;
       return c.make_frame();
     }, true},
    {"texts", list_field<&PageCtx::texts, read_texts>, true},
    {"paths", list_field<&PageCtx::paths, read_paths>, true},
    {"images", list_field<&PageCtx::images, read_images>, true},
    {"skipped", read_skipped, false},
}};

Step read_page(TextReader& reader, std::string_view text, Pages& pages) {
  PageCtx ctx{pages, text};
  if (pages.build && ++pages.tally.pages > pages.budget.pages) return fail(PdfError::TooLarge);
  KAVRIN_TRY(read_record(reader, kPageFields, ctx, kFailed));
  if (!pages.build) return Ok{};
  KAVRIN_TRY(read_deferred(ctx.texts, read_texts, ctx));
  KAVRIN_TRY(read_deferred(ctx.paths, read_paths, ctx));
  KAVRIN_TRY(read_deferred(ctx.images, read_images, ctx));
  ctx.page.kind = kind(ctx.page);
  pages.out.push_back(std::move(ctx.page));
  return Ok{};
}

// --- The head. ---

struct Head {
  std::string format, status, reader;
  std::optional<std::string> error;
  std::string_view text;   // the JSON text
  std::string_view pages;  // the text of the page list, checked as JSON
  // With "format" and "status" ahead of "pages" (as the system's readers write them), the pages
  // are built as they are met: `built`. A failure there reads the head again the slow way, so
  // that every key order gives the same answer.
  const Budget* budget = nullptr;
  std::string_view raster;
  bool direct = true;
  bool direct_failed = false;
  std::optional<std::vector<Page>> built;
};

template <std::string Head::*member>
Step read_head_string(TextReader& r, Head& h) {
  KAVRIN_TRY_ASSIGN(v, json_record::read_string(r, kFailed));
  h.*member = std::move(v);
  return Ok{};
}

const std::array<Field<PdfError, Head>, 5> kHeadFields = {{
    {"format", read_head_string<&Head::format>, true},
    {"status", read_head_string<&Head::status>, true},
    {"reader", read_head_string<&Head::reader>, true},
    {"error", [](TextReader& r, Head& h) -> Step {
       KAVRIN_TRY_ASSIGN(null, json_record::take_null(r, kFailed));
       if (null) return Ok{};
       KAVRIN_TRY_ASSIGN(v, json_record::read_string(r, kFailed));
       h.error = std::move(v);
       return Ok{};
     }, false},
    {"pages", [](TextReader& r, Head& h) -> Step {
       if (r.shape() != json_record::Shape::Array) return fail(kFailed);
       const std::size_t start = r.index();
       if (h.direct && h.format == kFormat && h.status == "ok") {
         Pages pages{*h.budget, h.raster, true, {}, {}, {}, {}, {}, {}};
         auto read = read_list(r, kFailed, [&](TextReader& e) { return read_page(e, h.text, pages); });
         if (!read.ok()) {
           h.direct_failed = true;
           return fail(kFailed);
         }
         h.pages = h.text.substr(start, r.index() - start);
         h.built = std::move(pages.out);
         return Ok{};
       }
       if (!r.skip_value().ok()) return fail(kFailed);
       h.pages = h.text.substr(start, r.index() - start);
       return Ok{};
     }, false},
}};

// Reads the page list built or, under status "error", only checked for form.
Result<std::vector<Page>, PdfError> read_pages(const Head& head, std::string_view raster,
                                               const Budget& budget, bool build) {
  Pages pages{budget, raster, build, {}, {}, {}, {}, {}, {}};
  if (head.pages.empty()) return std::move(pages.out);
  TextReader reader(head.pages);
  KAVRIN_TRY(read_list(reader, kFailed,
                       [&](TextReader& r) { return read_page(r, head.pages, pages); }));
  return std::move(pages.out);
}

}  // namespace

Point PageFrame::map(double px, double py) const {
  const double dx = px - x0;
  const double dy = py - y0;
  switch (rotate) {
    case 90: return {dy * scale, (w - dx) * scale};
    case 180: return {(w - dx) * scale, (h - dy) * scale};
    case 270: return {(h - dy) * scale, dx * scale};
    default: return {dx * scale, dy * scale};
  }
}

std::optional<PdfError> check_pdf(std::string_view pdf) {
  if (pdf.empty()) return PdfError::Empty;
  if (pdf.size() < 5) return PdfError::NotPdf;
  const std::string_view head = pdf.substr(0, std::min<std::size_t>(pdf.size(), 1024));
  if (head.find("%PDF-") == std::string_view::npos) return PdfError::NotPdf;
  return std::nullopt;
}

Result<Document, PdfError> interpret(std::string_view pdf, std::string_view answer,
                                     const Budget& budget) {
  if (auto refused = check_pdf(pdf)) return fail(*refused);
  if (answer.size() < 4) return fail(kFailed);
  std::uint64_t n = 0;
  for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(answer[i]);
  if (answer.size() < n + 4) return fail(kFailed);
  const auto length = static_cast<std::size_t>(n);  // within the answer's size
  const std::string_view text = answer.substr(4, length);
  const std::string_view raster = answer.substr(4 + length);

  Head head;
  const auto read_head = [&](bool direct) -> kavrin_model::Status<PdfError> {
    head = Head{};
    head.text = text;
    head.budget = &budget;
    head.raster = raster;
    head.direct = direct;
    TextReader reader(text);
    KAVRIN_TRY(read_record(reader, kHeadFields, head, kFailed));
    if (!reader.finish().ok()) return fail(kFailed);
    return Ok{};
  };
  if (!read_head(true).ok()) {
    if (!head.direct_failed) return fail(kFailed);
    KAVRIN_TRY(read_head(false));
  }
  if (head.format != kFormat) return fail(kFailed);
  if (head.status == "error") {
    KAVRIN_TRY(read_pages(head, raster, budget, false));
    if (head.error == "encrypted") return fail(PdfError::Encrypted);
    if (head.error == "damaged") return fail(PdfError::Damaged);
    if (head.error == "too_large") return fail(PdfError::TooLarge);
    return fail(kFailed);
  }
  if (head.status != "ok" || head.error || head.pages.empty()) return fail(kFailed);
  std::vector<Page> pages;
  if (head.built) {
    pages = std::move(*head.built);
  } else {
    KAVRIN_TRY_ASSIGN(read, read_pages(head, raster, budget, true));
    pages = std::move(read);
  }
  if (pages.empty()) return fail(kFailed);
  return Document{std::move(head.reader), std::move(pages)};
}

bool strokes(const PageFrame& frame, std::span<const double> numbers, std::vector<Stroke>& out) {
  return walk(frame, numbers, [&](Point a, Point b) {
    out.push_back(Stroke{a.x, a.y, b.x, b.y});
    return true;
  });
}

PageKind kind(const Page& page) {
  double largest = 0;
  for (const Image& image : page.images) {
    const double w = std::max(std::min(image.box[2], page.width) - std::max(image.box[0], 0.0), 0.0);
    const double h = std::max(std::min(image.box[3], page.height) - std::max(image.box[1], 0.0), 0.0);
    largest = std::max(largest, w * h);
  }
  if (largest >= 0.7 * page.width * page.height) return PageKind::Scan;
  if (!page.texts.empty()) return PageKind::Drawn;
  if (page.images.empty() && page.strokes.empty()) return PageKind::Blank;
  return PageKind::Drawn;
}

}  // namespace answer

kavrin_model::Result<Document, PdfError> read(Reader& reader, std::string_view pdf) {
  if (auto refused = answer::check_pdf(pdf)) return kavrin_model::fail(*refused);
  std::optional<std::string> bytes = reader.read(pdf);
  if (!bytes) return kavrin_model::fail(PdfError::NoAnswer);
  return answer::interpret(pdf, *bytes);
}

}  // namespace kavrin_sheets
