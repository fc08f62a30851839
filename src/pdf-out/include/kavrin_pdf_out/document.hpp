#pragma once
// Our PDF writer: a document of pages drawn with filled and stroked paths and text runs in
// embedded TrueType faces. Text is set one glyph per character from the face's character map at
// its plain advances (no kerning, no ligatures), each face embedded as a subset of the glyphs
// used with a map back to the characters. Equal calls give equal bytes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/result.hpp"
#include "kavrin_pdf_out/face.hpp"

namespace kavrin_pdf_out {

// A point on the page in points, measured from the top-left corner, y pointing down.
struct Point {
  float x = 0, y = 0;
};

// A colour of three bytes, written as byte / 255 per channel.
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

enum class LineCap : std::uint8_t { Butt, Round, Square };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };

// A fill by the non-zero winding rule, opaque.
struct Fill {
  Rgb colour;
};

// An opaque stroke.
struct Stroke {
  Rgb colour;
  float width = 1;
  float miter_limit = 10;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  std::vector<float> dash;  // on and off lengths; none for a solid line
  float dash_phase = 0;
};

// An outline of figures made of straight and cubic pieces.
class Path {
 public:
  void move_to(Point p);
  void line_to(Point p);
  void curve_to(Point control1, Point control2, Point end);
  void close();
  // Makes room for `count` more moves and straight pieces.
  void reserve(std::size_t count);

  // The number of drawing steps (everything but moves).
  std::size_t steps() const { return steps_; }
  // True when every point is finite.
  bool finite() const { return finite_; }

 private:
  friend class Canvas;
  enum class Op : std::uint8_t { Move, Line, Curve, Close };
  std::vector<Op> ops_;
  std::vector<Point> points_;
  std::size_t steps_ = 0;
  bool finite_ = true;
};

// A date and time in UTC.
struct DateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct Info {
  std::string title, creator, producer;  // UTF-8; an empty one is left out
  std::optional<DateTime> created;
};

using FontId = std::uint32_t;

// Runs job(0) ... job(count - 1) and returns when all are done, maybe several at once on threads
// of its own (the shape of the engine's job runner, so the command line's threads serve both).
// An empty runner runs them one after another on the caller's thread.
using Runner = std::function<void(std::size_t count, const std::function<void(std::size_t)>& job)>;

// The drawing of one page: its content and what it uses. A canvas only reads the document's
// faces, so the canvases of `Document::add_pages` may be drawn on side by side.
class Canvas {
 public:
  Canvas(Canvas&&) noexcept;
  Canvas& operator=(Canvas&&) noexcept;
  ~Canvas();

  // Draws `path` with either or both of a fill and a stroke. A path with a point or a width that
  // is not finite, or without a drawing step, draws nothing.
  void draw_path(const Path& path, const std::optional<Fill>& fill,
                 const std::optional<Stroke>& stroke);

  // Draws the UTF-8 `text` from its baseline start `at` in `font` at `size` points, filled in
  // `colour` and turned by `rotation_deg` degrees counter-clockwise about `at`. Each character
  // is the glyph the face's character map gives it; characters it has no glyph for are left out.
  void draw_text(Point at, FontId font, float size, std::string_view text, Rgb colour,
                 float rotation_deg = 0);

 private:
  friend class Document;
  struct State;
  explicit Canvas(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

class Document {
 public:
  Document();
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;

  // Takes face `index` of a TrueType font (sfnt or WOFF 1.0 bytes); answers its id, the order of
  // registration, or why the font is refused.
  kavrin_model::Result<FontId, FontError> add_font(std::string_view bytes, std::uint32_t index = 0);
  // The face of a registered font.
  const Face& face(FontId font) const;

  void set_info(Info info);

  // Starts a page of `width` × `height` points, which must be positive and finite; the page
  // before it ends.
  kavrin_model::Status<std::string> begin_page(float width, float height);

  // Draws on the page begun last, as `Canvas` does.
  void draw_path(const Path& path, const std::optional<Fill>& fill,
                 const std::optional<Stroke>& stroke);
  void draw_text(Point at, FontId font, float size, std::string_view text, Rgb colour,
                 float rotation_deg = 0);

  // Adds `count` pages of `width` × `height` points (the page before them ends): draw(i, canvas)
  // draws page i, and compressing each page's content is part of its job, which `run` runs.
  // The bytes are those of beginning and drawing the pages one after another, whatever the
  // order the jobs ran in.
  kavrin_model::Status<std::string> add_pages(std::size_t count, float width, float height,
                                              const std::function<void(std::size_t, Canvas&)>& draw,
                                              const Runner& run = {});

  // The whole document, or why it cannot be written. The document is spent afterwards.
  kavrin_model::Result<std::string, std::string> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kavrin_pdf_out
