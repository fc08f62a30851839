/*
 * Turns MuPDF's drawing calls for a page into records of paths, texts and pictures. MuPDF calls
 * the functions set in new_recording_device; they share the state in Content and do their
 * recording inside guarded, which turns C++ exceptions into a stop of the page. A fill waits in
 * Content until the next call shows whether a stroke completes it, so a function that records
 * something else must release it first to keep the page's order. Content inside patterns and soft
 * masks is passed over by a depth counter. The device must be closed before it is dropped, or a
 * fill still waiting is lost.
 */
#include "device.hpp"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "grey.hpp"
#include "kavrin_model/utf8.hpp"

namespace kavrin_readers::pdf {

namespace {

// `super` must stay the first member: MuPDF handles the device as an fz_device, and content_of
// casts that pointer back to the whole struct.
struct Device {
  fz_device super;
  Content* content;
};

Content& content_of(fz_device* dev) { return *reinterpret_cast<Device*>(dev)->content; }

// Runs a recording step; an exception stops the page instead of crossing MuPDF's frames.
template <class F>
void guarded(fz_device* dev, F&& step) {
  // `abort` in the cookie asks MuPDF's interpreter to stop. Further calls can still arrive before
  // it does, so the steps must cope with being called after a failure.
  Content& c = content_of(dev);
  try {
    step(c);
  } catch (...) {
    c.failed = true;
    c.cookie.abort = 1;
  }
  // A full recorder stops the page too, but without `failed`: what was recorded until then still
  // counts.
  if (c.recorder.full()) c.cookie.abort = 1;
}

Matrix matrix(fz_matrix m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

// Path walking: points under the current matrix, operation codes as in the answer.
void add(Content& c, float code, std::initializer_list<fz_point> points) {
  // Called from inside fz_walk_path, whose C frames an exception must not cross. The failure is
  // noted here and thrown by walk() once MuPDF has returned.
  try {
    c.numbers.push_back(code);
    for (fz_point p : points) {
      const fz_point q = fz_transform_point(p, c.walk_ctm);
      c.numbers.push_back(q.x);
      c.numbers.push_back(q.y);
    }
  } catch (...) {
    c.walk_failed = true;
  }
}
void move_to(fz_context*, void* arg, float x, float y) {
  add(*static_cast<Content*>(arg), 0, {{x, y}});
}
void line_to(fz_context*, void* arg, float x, float y) {
  add(*static_cast<Content*>(arg), 1, {{x, y}});
}
void curve_to(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
  add(*static_cast<Content*>(arg), 2, {{x1, y1}, {x2, y2}, {x3, y3}});
}
void close_path(fz_context*, void* arg) { add(*static_cast<Content*>(arg), 4, {}); }
void quad_to(fz_context*, void* arg, float x1, float y1, float x2, float y2) {
  add(*static_cast<Content*>(arg), 3, {{x1, y1}, {x2, y2}});
}

// The last three entries are optional. Without them MuPDF reports the short curve forms as full
// curves, and a rectangle as a move, three lines and a close, so the answer needs no codes for
// them.
const fz_path_walker kWalker = {move_to, line_to, curve_to, close_path, quad_to,
                                nullptr, nullptr, nullptr};

// Leaves the path in c.numbers in page space. The matrix must be set before the walk, as add()
// applies it to each point. Throws when a point could not be stored, so it may be called just
// inside guarded.
void walk(fz_context* ctx, Content& c, const fz_path* path, fz_matrix ctm) {
  c.numbers.clear();
  c.walk_ctm = ctm;
  c.walk_failed = false;
  fz_walk_path(ctx, path, &kWalker, &c);
  if (c.walk_failed) throw std::bad_alloc();
}

// Compares bits, so 0 and −0 differ. The cost of such a mismatch is a separate fill and stroke in
// place of one "B" path.
bool same(fz_matrix a, fz_matrix b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The square root of the area scale gives one width factor for matrices that stretch unevenly:
// scales of 2 and 3 give √6, about 2.45. A rotation gives 1.
float expansion(fz_matrix m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

void fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm,
               fz_colorspace*, const float*, float, fz_color_params) {
  guarded(dev, [&](Content& c) {
    c.release();
    if (c.ignored) return;
    walk(ctx, c, path, ctm);
    // Set after the walk, so that a walk that throws leaves no half-made fill behind.
    c.held = true;
    // Kept for comparison alone and never dereferenced, since the path may be gone by the next
    // call.
    c.held_path = path;
    c.held_ctm = ctm;
    c.held_numbers.swap(c.numbers);
  });
}

void stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                 const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace*, const float*,
                 float, fz_color_params) {
  guarded(dev, [&](Content& c) {
    if (c.ignored) return c.release();
    walk(ctx, c, path, ctm);
    const float width = (stroke ? stroke->linewidth : 1.0f) * expansion(ctm);
    // The address alone does not prove that it is the same path, as a freed path's address can be
    // used again. The matrix and the walked numbers must match too.
    const bool both = c.held && c.held_path == path && same(c.held_ctm, ctm) &&
                      c.held_numbers == c.numbers;
    if (both) {
      // Drops the waiting fill without recording it, because the "B" path stands for both.
      c.held = false;
      c.recorder.path('B', c.numbers, width);
      return;
    }
    c.release();
    c.recorder.path('S', c.numbers, width);
  });
}

// Surrogates, negative values and values above 0x10FFFF have no UTF-8 form and become U+FFFD:
// 0xD800 is replaced, 0xE000 is kept.
void append_char(std::string& out, int ucs) {
  const bool scalar = ucs >= 0 && ucs <= 0x10ffff && !(ucs >= 0xd800 && ucs <= 0xdfff);
  kavrin_model::append_utf8(out, scalar ? static_cast<char32_t>(ucs) : U'\uFFFD');
}

// The text record being gathered: glyphs whose origins follow the pen position.
struct Run {
  bool open = false;
  std::string text;
  fz_matrix trm{};
  int wmode = 0;
  // Both points are in the text object's space, before the page matrix. `pen` is where the next
  // glyph starts if nothing moves it.
  fz_point start{}, pen{};
};

void finish(Content& c, Run& run, fz_matrix ctm) {
  if (!run.open) return;
  // Closed before the room check, so that a text that finds no room does not run on into the next
  // glyphs.
  run.open = false;
  if (!c.recorder.text_room()) return;
  // The glyph matrix gives scale and direction; its offset is replaced by the origin of the first
  // glyph.
  fz_matrix local = run.trm;
  local.e = run.start.x;
  local.f = run.start.y;
  const fz_matrix m = fz_concat(local, ctm);
  const fz_point a = fz_transform_point(run.start, ctm), b = fz_transform_point(run.pen, ctm);
  const float length = std::hypot(m.a, m.b);
  // The way from start to pen, measured along the text's own direction on the page. For a matrix
  // of 12, 0, 0, 12 and a pen 27.336 to the right it is 27.336 × 12 / 12 = 27.336. A matrix
  // without a direction gives 0 and avoids the division.
  const float advance = length > 0 ? ((b.x - a.x) * m.a + (b.y - a.y) * m.b) / length : 0;
  c.recorder.text(run.text, matrix(m), advance, std::hypot(m.c, m.d));
}

// A span's glyphs go into records, a new one where a glyph's origin leaves the pen position of
// the glyph before it by more than a tenth of the font size. A record goes on into the next span
// (another font of the same size, as writers make for characters of another subset) when the
// glyph matrix is the same and the pen position is kept.
void record_span(fz_context* ctx, Content& c, const fz_text_span* span, fz_matrix ctm, Run& run) {
  const fz_matrix trm = span->trm;
  const float size = std::hypot(trm.c, trm.d);
  // Vertical text advances against the glyph's up axis, horizontal text along its baseline.
  const fz_point direction = span->wmode ? fz_point{-trm.c, -trm.d} : fz_point{trm.a, trm.b};
  // The offsets e and f are left out, as each glyph brings its own origin.
  const bool same_scale = run.trm.a == trm.a && run.trm.b == trm.b && run.trm.c == trm.c &&
                          run.trm.d == trm.d && run.wmode == static_cast<int>(span->wmode);
  if (!same_scale) finish(c, run, ctm);
  for (int i = 0; i < span->len; ++i) {
    const fz_text_item& item = span->items[i];
    if (item.gid < 0) {  // a further character of the glyph before
      // Such an entry comes from a glyph that stands for several characters, as a ligature does.
      // It has no advance, so the pen stays.
      if (run.open) append_char(run.text, item.ucs);
      continue;
    }
    const fz_point origin{item.x, item.y};
    // At size 12 a jump of more than 1.2 cuts the record. The distance has no sign, so a step back
    // or off the baseline cuts as well.
    if (run.open && std::hypot(origin.x - run.pen.x, origin.y - run.pen.y) > 0.1f * size) {
      finish(c, run, ctm);
    }
    if (!run.open) {
      run.open = true;
      run.text.clear();
      run.trm = trm;
      run.wmode = static_cast<int>(span->wmode);
      run.start = origin;
    }
    // A glyph without a known character adds no text but still moves the pen, so the glyphs after
    // it are not cut off.
    if (item.ucs >= 0) append_char(run.text, item.ucs);
    const float advance = glyph_advance(ctx, span->font, item.gid, span->wmode);
    run.pen = {origin.x + advance * direction.x, origin.y + advance * direction.y};
  }
}

void show_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  guarded(dev, [&](Content& c) {
    c.release();
    if (c.ignored) return;
    // One text object is recorded once, however many painting calls show it (fill and stroke
    // for the fill-and-stroke mode). The device keeps the object shown last, so that its address
    // cannot be taken by the next one.
    if (text == c.last_text) return;
    fz_drop_text(ctx, c.last_text);
    c.last_text = fz_keep_text(ctx, text);
    // The run lives for one text object, so two objects are not joined even where the second
    // starts at the pen position of the first.
    Run run;
    for (const fz_text_span* span = text->head; span; span = span->next) {
      record_span(ctx, c, span, ctm, run);
    }
    finish(c, run, ctm);
  });
}

void fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
               fz_colorspace*, const float*, float, fz_color_params) {
  show_text(ctx, dev, text, ctm);
}
void stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*,
                 fz_matrix ctm, fz_colorspace*, const float*, float, fz_color_params) {
  show_text(ctx, dev, text, ctm);
}
void clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
  show_text(ctx, dev, text, ctm);
}
void clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text,
                      const fz_stroke_state*, fz_matrix ctm, fz_rect) {
  show_text(ctx, dev, text, ctm);
}
// MuPDF sends invisible text here. It is recorded like painted text.
void ignore_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  show_text(ctx, dev, text, ctm);
}

// The grey raster of a decoded picture; false when it could not be made.
bool grey_of(fz_context* ctx, Content& c, fz_image* image, const Reduction& reduced,
             std::string& grey) {
  fz_pixmap* pixmap = decode_image(ctx, c.budget, image, static_cast<int>(reduced.w),
                                   static_cast<int>(reduced.h));
  if (!pixmap) return false;
  fz_colorspace* space = fz_pixmap_colorspace(ctx, pixmap);
  fz_pixmap* rgb = nullptr;
  Samples samples;
  // A pixmap without a colour space holds coverage alone, as a stencil mask does.
  if (!space || fz_colorspace_is_gray(ctx, space)) {
    samples.kind = space ? Samples::Kind::Grey : Samples::Kind::Coverage;
  } else {
    rgb = to_rgb(ctx, c.budget, pixmap);
    if (!rgb) {
      fz_drop_pixmap(ctx, pixmap);
      return false;
    }
    samples.kind = Samples::Kind::Rgb;
  }
  fz_pixmap* used = rgb ? rgb : pixmap;
  samples.data = fz_pixmap_samples(ctx, used);
  samples.w = static_cast<std::uint32_t>(fz_pixmap_width(ctx, used));
  samples.h = static_cast<std::uint32_t>(fz_pixmap_height(ctx, used));
  samples.stride = static_cast<std::uint32_t>(fz_pixmap_stride(ctx, used));
  // The component count includes alpha where there is some. raster() uses it as the distance
  // between pixels and reads just the first one or three bytes.
  samples.channels = static_cast<std::uint32_t>(fz_pixmap_components(ctx, used));
  bool made = samples.w > 0 && samples.h > 0;
  if (made) {
    // Exceptions end here so that both pixmaps are dropped below.
    try {
      grey = raster(samples, static_cast<std::uint32_t>(image->w),
                    static_cast<std::uint32_t>(image->h), reduced);
    } catch (...) {
      made = false;
    }
  }
  fz_drop_pixmap(ctx, rgb);
  fz_drop_pixmap(ctx, pixmap);
  return made;
}

// MuPDF places a picture's first row at v = 0; the answer's unit square has it at v = 1, as in
// PDF.
void show_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm) {
  guarded(dev, [&](Content& c) {
    c.release();
    if (c.ignored || !c.recorder.image_room()) return;
    const auto w = static_cast<std::uint32_t>(std::max(0, image->w));
    const auto h = static_cast<std::uint32_t>(std::max(0, image->h));
    const Reduction reduced = reduction(w, h);
    std::string grey;
    bool made = false;
    if (reduced.w != 0) {
      // Asked before decoding, so that no work goes into a raster that could not be kept.
      if (!c.recorder.raster_room(std::uint64_t{reduced.w} * reduced.h)) {
        c.recorder.skip("pixels_over_limit");
      } else if (!(made = grey_of(ctx, c, image, reduced, grey))) {
        c.recorder.skip(c.budget.picture_exhausted ? "pixels_over_limit" : "picture_unreadable");
      }
    }
    // Maps v to 1 − v before placing. A matrix of 100, 0, 0, −50, 10, 70 becomes 100, 0, 0, 50,
    // 10, 20.
    const fz_matrix placed = fz_concat(fz_make_matrix(1, 0, 0, -1, 0, 1), ctm);
    // The picture is recorded even without a raster, so its place and size are kept.
    c.recorder.image(matrix(placed), w, h, made ? &grey : nullptr, reduced.w, reduced.h);
  });
}

void fill_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float,
                fz_color_params) {
  show_image(ctx, dev, image, ctm);
}
void fill_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                     fz_colorspace*, const float*, float, fz_color_params) {
  show_image(ctx, dev, image, ctm);
}
void clip_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect) {
  show_image(ctx, dev, image, ctm);
}

void fill_shade(fz_context*, fz_device* dev, fz_shade*, fz_matrix, float, fz_color_params) {
  guarded(dev, [](Content& c) {
    c.release();
    if (!c.ignored) c.recorder.skip("shading");
  });
}

int begin_tile(fz_context*, fz_device* dev, fz_rect, fz_rect, float, float, fz_matrix, int) {
  guarded(dev, [](Content& c) {
    c.release();
    // Counted before the depth goes up, so a pattern inside a pattern is not counted again.
    if (!c.ignored) c.recorder.skip("pattern");
    ++c.ignored;
  });
  // Zero says that no cached tile exists. MuPDF then runs the tile's content and calls end_tile,
  // which takes the depth back.
  return 0;
}
void end_tile(fz_context*, fz_device* dev) {
  guarded(dev, [](Content& c) { --c.ignored; });
}
void begin_mask(fz_context*, fz_device* dev, fz_rect, int, fz_colorspace*, const float*,
                fz_color_params) {
  // What is drawn up to end_mask shapes the mask. The content the mask applies to comes after it
  // and is recorded.
  guarded(dev, [](Content& c) {
    c.release();
    ++c.ignored;
  });
}
void end_mask(fz_context*, fz_device* dev) {
  guarded(dev, [](Content& c) { --c.ignored; });
}

void close_device(fz_context*, fz_device* dev) {
  // The last fill of a page has no later call to release it.
  guarded(dev, [](Content& c) { c.release(); });
}

void drop_device(fz_context* ctx, fz_device* dev) {
  Content& c = content_of(dev);
  fz_drop_text(ctx, c.last_text);
  c.last_text = nullptr;
}

}  // namespace

fz_device* new_recording_device(fz_context* ctx, Content& content) {
  Device* device = nullptr;
  // Needed because the variable is set inside fz_try and an error leaves it by longjmp.
  fz_var(device);
  fz_try(ctx) device = fz_new_derived_device(ctx, Device);
  fz_catch(ctx) return nullptr;
  device->content = &content;
  // MuPDF skips functions left null. Clip paths are among them, so content is recorded whole even
  // where a clip would hide part of it.
  fz_device& d = device->super;
  d.close_device = close_device;
  d.drop_device = drop_device;
  d.fill_path = fill_path;
  d.stroke_path = stroke_path;
  d.fill_text = fill_text;
  d.stroke_text = stroke_text;
  d.clip_text = clip_text;
  d.clip_stroke_text = clip_stroke_text;
  d.ignore_text = ignore_text;
  d.fill_shade = fill_shade;
  d.fill_image = fill_image;
  d.fill_image_mask = fill_image_mask;
  d.clip_image_mask = clip_image_mask;
  d.begin_mask = begin_mask;
  d.end_mask = end_mask;
  d.begin_tile = begin_tile;
  d.end_tile = end_tile;
  return &d;
}

}  // namespace kavrin_readers::pdf
