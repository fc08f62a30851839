/*
 * Builds a PDF file in memory. Drawing calls become content operators on a Canvas, which
 * compresses them as it goes; an ended page goes into the document's state, and finish writes the
 * pages and the fonts they use as numbered objects. Pages are drawn in turn through begin_page, or
 * apart through add_pages, where a runner may draw several at once. Canvases share just the font
 * list, which they read; what a page learns about glyphs and misuse stays on its canvas until add
 * merges it in page order. Fonts must be added before text is drawn in them, and finish comes
 * last.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "font_objects.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_pdf_out/document.hpp"
#include "objects.hpp"
#include "syntax.hpp"

namespace kavrin_pdf_out {

using kavrin_model::fail;
using kavrin_model::Ok;

namespace {

// A font added to the document. Its text_of has one entry per glyph and is filled when pages are
// added, not while they are drawn, so canvases can read the font side by side.
struct Font {
  Face face;
  std::vector<char32_t> text_of;  // per glyph, the character it was drawn for
};

// The graphics state a page's content has set so far, so that each operator is written only
// when its value changes.
struct Graphics {
  // An empty optional means the page has not set the value yet. It compares unequal to any value,
  // so the first use on a page writes its operator; a new page starts empty because PDF resets the
  // graphics state there.
  std::optional<Rgb> fill, stroke;
  std::optional<float> width, miter_limit;
  std::optional<LineCap> cap;
  std::optional<LineJoin> join;
  std::optional<std::vector<float>> dash;
  float dash_phase = 0;
};

// An ended page: its size, its content's FlateDecode form and the fonts it uses.
struct Page {
  float width, height;
  std::string compressed;
  // May be shorter than the document's font list, since it grows to the highest id drawn with, so
  // check its size before indexing.
  std::vector<bool> fonts;  // by font id: used on this page
};

// Writes the three components scaled from 0–255 to 0–1, then the operator, "rg" for fills or "RG"
// for strokes; 29 becomes 0.11372549.
void colour(std::string& out, Rgb c, const char* op) {
  for (std::uint8_t v : {c.r, c.g, c.b}) {
    syntax::number(out, static_cast<float>(v) / 255.0f);
    out.push_back(' ');
  }
  out.append(op);
  out.push_back('\n');
}

// PDF numbers have no form for infinity or NaN, so a stroke holding one cannot be written.
bool finite_stroke(const Stroke& s) {
  bool finite = std::isfinite(s.width) && std::isfinite(s.miter_limit) &&
                std::isfinite(s.dash_phase);
  for (float d : s.dash) finite = finite && std::isfinite(d);
  return finite;
}

}  // namespace

// Content is compressed in chunks of about this many bytes as it is drawn, so that a page never
// holds more than one chunk uncompressed; the stream is the same as from the content whole.
constexpr std::size_t kContentChunk = 32 * 1024;

// What one page collects while it is drawn. Drawing changes nothing outside it, which lets
// add_pages draw several canvases at the same time.
struct Canvas::State {
  // Points into the owning document's state, which must outlive the canvas.
  const std::vector<Font>* fonts;
  float width, height;
  std::string content;  // drawn since the last chunk was compressed
  std::unique_ptr<kavrin_zip::ZlibDeflater> deflater;  // once the first chunk is compressed
  std::string compressed;
  Graphics graphics;
  std::vector<bool> fonts_used;
  // By font, by glyph: the character the glyph was first drawn for on this page.
  std::vector<std::vector<char32_t>> first_text;
  std::string error;  // the first misuse on this page

  // The empty operator leaves the coordinates open, for draw_text to finish the text matrix with
  // Tm.
  void point(Point p) { points(&p, 1, ""); }

  // Appends the `count` points, each as "x y ", then `op`, in one piece.
  void points(const Point* p, int count, std::string_view op) {
    // Holds three points and a two-character operator, so count must not exceed 3 nor op two
    // characters.
    char text[3 * (2 * syntax::kNumberLength + 2) + 2];
    char* at = text;
    for (int i = 0; i < count; ++i) {
      at = syntax::number(at, p[i].x);
      *at++ = ' ';
      // Callers measure y down from the top edge and PDF measures it up from the bottom: on a page
      // 50 high, y 20 is written as 30.
      at = syntax::number(at, height - p[i].y);
      *at++ = ' ';
    }
    at = std::copy(op.begin(), op.end(), at);
    content.append(text, at);
  }

  // Passes the pending content to the page's one deflater, which appends its output to compressed.
  // Cuts between chunks may fall inside a path, as the deflater sees one continuous stream.
  void compress_chunk() {
    if (!deflater) deflater = std::make_unique<kavrin_zip::ZlibDeflater>(objects::kFlateLevel);
    deflater->write(content, compressed);
    content.clear();
  }
  // Called after each path step and each text, so the content passes the limit by little more than
  // one of these.
  void compress_when_full() {
    if (content.size() >= kContentChunk) compress_chunk();
  }

  // The page's content in its FlateDecode form; the canvas keeps no buffer of it.
  std::string end() {
    // Runs even with no content pending, so that a blank page has a deflater to finish and still
    // gets a valid stream.
    compress_chunk();
    deflater->finish(compressed);
    deflater.reset();
    std::string().swap(content);  // assigning an empty string would keep the buffer
    // The page is held until the document is finished, so spare capacity would add up over many
    // pages.
    compressed.shrink_to_fit();
    return std::move(compressed);
  }
};

Canvas::Canvas(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here, where State is complete, because the unique_ptr needs the whole type to destroy
// it.
Canvas::Canvas(Canvas&&) noexcept = default;
Canvas& Canvas::operator=(Canvas&&) noexcept = default;
Canvas::~Canvas() = default;

// Everything a document owns. It sits behind a pointer, so moving the Document leaves the font
// list at the address its canvases hold.
struct Document::State {
  // A FontId is the index into this list, so entries must never be removed or reordered.
  std::vector<Font> fonts;
  std::vector<Page> pages;
  std::optional<Canvas> drawn;  // the page begun last, while it is drawn on
  Info info;
  std::string error;  // the first misuse, reported by finish

  Canvas canvas(float width, float height) {
    auto state = std::make_unique<Canvas::State>();
    state->fonts = &fonts;
    state->width = width;
    state->height = height;
    return Canvas(std::move(state));
  }

  // Adds the page of `canvas`, compressed, as if drawn after every page before it: a glyph's
  // character is the first one drawn for it in the document, and the first misuse is kept.
  void add(Canvas& canvas, std::string compressed) {
    Canvas::State& c = *canvas.state_;
    // Moved from the canvas only while the document has no error, so the earliest page's misuse
    // wins however the pages were scheduled.
    if (error.empty()) error = std::move(c.error);
    // A page's list may cover fewer fonts than the document has, and is empty for a font it did
    // not draw with; both loops then add nothing.
    for (std::size_t f = 0; f < c.first_text.size(); ++f) {
      std::vector<char32_t>& text_of = fonts[f].text_of;
      for (std::size_t g = 0; g < c.first_text[f].size(); ++g)
        if (text_of[g] == objects::kUnused) text_of[g] = c.first_text[f][g];
    }
    pages.push_back({c.width, c.height, std::move(compressed), std::move(c.fonts_used)});
  }

  // Compresses the rest of the current page and files it. Without a current page it does nothing,
  // so begin_page, add_pages and finish can call it freely.
  void end_page() {
    if (!drawn) return;
    add(*drawn, drawn->state_->end());
    drawn.reset();
  }

  // Returns the page being drawn, or null after noting the misuse. The drawing calls return
  // nothing, so the error waits for finish.
  Canvas* page() {
    if (!drawn) {
      if (error.empty()) error = "drawing before the first page";
      return nullptr;
    }
    return &*drawn;
  }
};

Document::Document() : state_(std::make_unique<State>()) {}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

// Ids count up from 0 in the order of adding. A font that cannot be read returns its error and
// takes no id.
kavrin_model::Result<FontId, FontError> Document::add_font(std::string_view bytes,
                                                           std::uint32_t index) {
  auto face = Face::from_bytes(bytes, index);
  if (!face) return fail(std::move(face).error());
  // Read before the face is moved into the list on the next line.
  const std::size_t glyphs = face->glyph_count();
  state_->fonts.push_back({std::move(face).value(), std::vector<char32_t>(glyphs, objects::kUnused)});
  return static_cast<FontId>(state_->fonts.size() - 1);
}

// Throws std::out_of_range for an unknown id. The reference points into a vector, so a later
// add_font can invalidate it.
const Face& Document::face(FontId font) const { return state_->fonts.at(font).face; }

void Document::set_info(Info info) { state_->info = std::move(info); }

namespace {

// The isfinite tests turn away infinity and NaN, the comparisons zero and negative sizes.
bool page_size(float width, float height) {
  return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

}  // namespace

kavrin_model::Status<std::string> Document::begin_page(float width, float height) {
  // Checked before the current page is ended, so after a refused size drawing goes on where it
  // was.
  if (!page_size(width, height)) return fail(std::string("page size"));
  state_->end_page();
  state_->drawn = state_->canvas(width, height);
  return Ok{};
}

void Document::draw_path(const Path& path, const std::optional<Fill>& fill,
                         const std::optional<Stroke>& stroke) {
  if (Canvas* canvas = state_->page()) canvas->draw_path(path, fill, stroke);
}

void Document::draw_text(Point at, FontId font, float size, std::string_view text, Rgb colour,
                         float rotation_deg) {
  if (Canvas* canvas = state_->page()) canvas->draw_text(at, font, size, text, colour, rotation_deg);
}

// Draws count pages of one size, each on its own canvas, and adds them after the page begun so
// far. No page is current afterwards, so drawing on the document needs begin_page again. With a
// runner that works in parallel, draw must cope with simultaneous calls.
kavrin_model::Status<std::string> Document::add_pages(
    std::size_t count, float width, float height,
    const std::function<void(std::size_t, Canvas&)>& draw, const Runner& run) {
  if (!page_size(width, height)) return fail(std::string("page size"));
  State& s = *state_;
  s.end_page();
  std::vector<Canvas> canvases;
  canvases.reserve(count);
  // Made before any job starts, so the vector does not grow while jobs hold references into it.
  for (std::size_t i = 0; i < count; ++i) canvases.push_back(s.canvas(width, height));
  std::vector<std::string> compressed(count);
  // Job i touches just canvases[i] and compressed[i], so jobs need no lock; compression is part of
  // the job and is shared out with it.
  const std::function<void(std::size_t)> job = [&](std::size_t i) {
    draw(i, canvases[i]);
    compressed[i] = canvases[i].state_->end();
  };
  if (run) {
    // The runner must run each index once and return only when the jobs are done, because job
    // refers to local variables here.
    run(count, job);
  } else {
    for (std::size_t i = 0; i < count; ++i) job(i);
  }
  // Added in index order whatever order the jobs ran in, so the finished bytes do not depend on
  // the runner.
  for (std::size_t i = 0; i < count; ++i) s.add(canvases[i], std::move(compressed[i]));
  return Ok{};
}

void Canvas::draw_path(const Path& path, const std::optional<Fill>& fill,
                       const std::optional<Stroke>& stroke) {
  State& page = *state_;
  // Left before anything is written, so a skipped path changes neither the content nor the
  // remembered graphics state.
  if (path.steps_ == 0 || !path.finite_ || (!fill && !stroke) ||
      (stroke && !finite_stroke(*stroke))) {
    return;
  }
  std::string& out = page.content;
  Graphics& g = page.graphics;
  if (fill && g.fill != fill->colour) {
    colour(out, fill->colour, "rg");
    g.fill = fill->colour;
  }
  if (stroke) {
    if (g.stroke != stroke->colour) {
      colour(out, stroke->colour, "RG");
      g.stroke = stroke->colour;
    }
    if (g.width != stroke->width) {
      syntax::number(out, stroke->width);
      out.append(" w\n");
      g.width = stroke->width;
    }
    if (g.miter_limit != stroke->miter_limit) {
      syntax::number(out, stroke->miter_limit);
      out.append(" M\n");
      g.miter_limit = stroke->miter_limit;
    }
    if (g.cap != stroke->cap) {
      // The enumerator's number is the operand itself, so the values of LineCap and of LineJoin
      // below must stay PDF's own codes.
      out.append(std::to_string(static_cast<int>(stroke->cap)) + " J\n");
      g.cap = stroke->cap;
    }
    if (g.join != stroke->join) {
      out.append(std::to_string(static_cast<int>(stroke->join)) + " j\n");
      g.join = stroke->join;
    }
    // Array and phase share one operator, so a change in either writes both: {2.5, 1.5} at phase 0
    // becomes "[2.5 1.5] 0 d", and an empty array gives a solid line.
    if (g.dash != stroke->dash || g.dash_phase != stroke->dash_phase) {
      out.push_back('[');
      for (std::size_t i = 0; i < stroke->dash.size(); ++i) {
        if (i > 0) out.push_back(' ');
        syntax::number(out, stroke->dash[i]);
      }
      out.append("] ");
      syntax::number(out, stroke->dash_phase);
      out.append(" d\n");
      g.dash = stroke->dash;
      g.dash_phase = stroke->dash_phase;
    }
  }
  // Index of the next unused point: a move or line takes one, a curve three, a close none.
  std::size_t p = 0;
  for (Path::Op op : path.ops_) {
    switch (op) {
      case Path::Op::Move:
        page.points(&path.points_[p++], 1, "m\n");
        break;
      case Path::Op::Line:
        page.points(&path.points_[p++], 1, "l\n");
        break;
      case Path::Op::Curve:
        page.points(&path.points_[p], 3, "c\n");
        p += 3;
        break;
      case Path::Op::Close:
        out.append("h\n");
        break;
    }
    page.compress_when_full();
  }
  // B fills and then strokes, f fills, S strokes; the check at the top ensures at least one was
  // asked for.
  out.append(fill && stroke ? "B\n" : fill ? "f\n" : "S\n");
}

void Canvas::draw_text(Point at, FontId font, float size, std::string_view text, Rgb fill,
                       float rotation_deg) {
  State& page = *state_;
  if (font >= page.fonts->size()) {
    // Kept on the canvas instead of the document, since other pages may be drawing at the same
    // moment.
    if (page.error.empty()) page.error = "text in a font that was not added";
    return;
  }
  if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(size) ||
      !std::isfinite(rotation_deg)) {
    return;
  }
  const Font& f = (*page.fonts)[font];
  if (page.first_text.size() <= font) page.first_text.resize(font + 1);
  std::vector<char32_t>& first = page.first_text[font];
  // Sized like text_of, one entry per glyph, so glyph numbers index it directly and add can merge
  // the two entry by entry.
  if (first.empty()) first.assign(f.text_of.size(), objects::kUnused);
  std::string glyphs;
  while (!text.empty()) {
    const auto c = kavrin_model::read_utf8(text);
    text.remove_prefix(c.length);
    const std::uint16_t glyph = f.face.glyph(c.code_point);
    // Glyph 0 is the missing glyph, so a character the font lacks is left out of the text.
    if (glyph == 0) continue;
    // When several characters share a glyph, the first one drawn is what text copied from the page
    // will give.
    if (first[glyph] == objects::kUnused) first[glyph] = c.code_point;
    syntax::hex(glyphs, glyph, 4);
  }
  // Nothing to show, so the font is not marked as used and is not embedded on this text's account.
  if (glyphs.empty()) return;
  if (page.fonts_used.size() <= font) page.fonts_used.resize(font + 1);
  page.fonts_used[font] = true;
  std::string& out = page.content;
  // Text is painted in the same fill colour as paths, so both keep to the one remembered value.
  if (page.graphics.fill != fill) {
    colour(out, fill, "rg");
    page.graphics.fill = fill;
  }
  out.append("BT\n/F" + std::to_string(font) + " ");
  syntax::number(out, size);
  out.append(" Tf\n");
  // The upright case skips the sine and cosine and writes the identity matrix in whole numbers.
  if (rotation_deg == 0) {
    out.append("1 0 0 1 ");
  } else {
    const double turn = static_cast<double>(rotation_deg) * std::numbers::pi / 180.0;
    const float cos = static_cast<float>(std::cos(turn)), sin = static_cast<float>(std::sin(turn));
    // The rotation part of the matrix, cos sin −sin cos, turns counter-clockwise in PDF's y-up
    // space; the start point follows as its last two numbers.
    for (float v : {cos, sin, -sin, cos}) {
      syntax::number(out, v);
      out.push_back(' ');
    }
  }
  page.point(at);
  out.append("Tm\n<" + glyphs + "> Tj\nET\n");
  page.compress_when_full();
}

// Writes the whole file, or returns the first misuse. It releases each page's content as it copies
// it, so it is the last call on a document.
kavrin_model::Result<std::string, std::string> Document::finish() {
  State& s = *state_;
  s.end_page();
  if (!s.error.empty()) return fail(s.error);
  if (s.pages.empty()) return fail(std::string("a document without pages"));

  // Objects: catalog, page tree, information, each page and its content, each font drawn with.
  constexpr std::uint32_t kCatalog = 1, kPages = 2, kInfo = 3, kFirstPage = 4;
  // Each page takes two numbers, itself and its content: two pages are 4 and 6 with contents 5 and
  // 7, and fonts start at 8.
  const std::uint32_t first_font = kFirstPage + 2 * static_cast<std::uint32_t>(s.pages.size());
  // 0 marks a font no page draws with; it gets no objects and is not embedded.
  std::vector<std::uint32_t> font_object(s.fonts.size(), 0);
  std::uint32_t next = first_font;
  for (std::size_t f = 0; f < s.fonts.size(); ++f) {
    for (const Page& page : s.pages) {
      if (page.fonts.size() > f && page.fonts[f]) {
        font_object[f] = next;
        next += objects::kFontObjects;
        // One page is enough, and going on would number the same font again.
        break;
      }
    }
  }

  // Room for all of it at once (a subset with its maps is smaller than the face and 64 KiB),
  // so that the body holding the pages' content is never copied.
  objects::Body body;
  std::size_t room = 4096;
  for (const Page& page : s.pages) room += page.compressed.size() + 256;
  for (std::size_t f = 0; f < s.fonts.size(); ++f) {
    if (font_object[f] == 0) continue;
    room += 65536;
    for (const Face::Table& table : s.fonts[f].face.tables()) room += table.length;
  }
  body.reserve(room);
  std::string& catalog = body.begin(kCatalog);
  catalog.append("<< /Type /Catalog /Pages ");
  objects::reference(catalog, kPages);
  catalog.append(" >>");
  body.end();

  std::string& tree = body.begin(kPages);
  tree.append("<< /Type /Pages /Kids [");
  for (std::size_t i = 0; i < s.pages.size(); ++i) {
    tree.push_back(' ');
    objects::reference(tree, kFirstPage + 2 * static_cast<std::uint32_t>(i));
  }
  tree.append(" ] /Count " + std::to_string(s.pages.size()) + " >>");
  body.end();

  std::string& info = body.begin(kInfo);
  info.append("<<");
  const std::pair<const char*, const std::string*> texts[] = {
      {"Title", &s.info.title}, {"Creator", &s.info.creator}, {"Producer", &s.info.producer}};
  for (const auto& [key, value] : texts) {
    // An empty text leaves its key out altogether.
    if (value->empty()) continue;
    info.append(" /");
    info.append(key);
    info.push_back(' ');
    syntax::text_string(info, *value);
  }
  if (s.info.created) {
    const DateTime& t = *s.info.created;
    std::string date = "D:";
    for (auto [value, digits] : {std::pair{t.year, 4}, {t.month, 2}, {t.day, 2}, {t.hour, 2},
                                 {t.minute, 2}, {t.second, 2}}) {
      const std::string text = std::to_string(value);
      // Pads with zeros on the left, so 31 January 2025, 23:59:59 becomes D:20250131235959; the
      // fixed offset after it states the time as UTC.
      date.append(text.size() < static_cast<std::size_t>(digits) ? digits - text.size() : 0, '0');
      date.append(text);
    }
    info.append(" /CreationDate ");
    syntax::text_string(info, date + "+00'00'");
  }
  info.append(" >>");
  body.end();

  for (std::size_t i = 0; i < s.pages.size(); ++i) {
    Page& page = s.pages[i];
    const std::uint32_t number = kFirstPage + 2 * static_cast<std::uint32_t>(i);
    std::string& out = body.begin(number);
    out.append("<< /Type /Page /Parent ");
    objects::reference(out, kPages);
    // The box starts at 0 0, which the flip of y in Canvas::State::points relies on.
    out.append(" /MediaBox [0 0 ");
    syntax::number(out, page.width);
    out.push_back(' ');
    syntax::number(out, page.height);
    out.append("] /Resources << /Font <<");
    for (std::size_t f = 0; f < page.fonts.size(); ++f) {
      if (!page.fonts[f]) continue;
      out.append(" /F" + std::to_string(f) + " ");
      // Never 0 here, because a font marked on any page was given its number above.
      objects::reference(out, font_object[f]);
    }
    out.append(" >> >> /Contents ");
    objects::reference(out, number + 1);
    out.append(" >>");
    body.end();
    body.flate_stream(number + 1, "", page.compressed);
    std::string().swap(page.compressed);  // the body holds it now
  }

  // Comes after the pages were merged, so text_of covers every character drawn; the numbers used
  // must be the ones the pages already refer to.
  for (std::size_t f = 0; f < s.fonts.size(); ++f) {
    if (font_object[f] == 0) continue;
    objects::embed_font(body, font_object[f], s.fonts[f].face, static_cast<std::uint32_t>(f),
                        s.fonts[f].text_of);
  }
  return std::move(body).finish(kCatalog, kInfo);
}

}  // namespace kavrin_pdf_out
