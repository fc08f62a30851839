/*
 * Gives MuPDF an allocator that counts memory against a Budget, and wraps the calls that may throw
 * so that callers get a plain value. The allocator functions refuse a block by returning null,
 * which MuPDF turns into an error of its own. While a picture is decoded or converted, a second
 * limit counts for that picture alone.
 */
#include "mupdf.hpp"

#include <cstdlib>
#include <cstring>

namespace kavrin_readers::pdf {
namespace {

// Each block carries its size in front, so that frees and reallocations can be counted.
constexpr std::size_t kHeader = 16;

// Both limits are tested before anything is counted, so a refusal leaves the sums as they were and
// just sets a flag.
bool take(Budget& b, std::size_t size) {
  if (b.used + size > b.limit) {
    b.exhausted = true;
    return false;
  }
  if (b.decoding) {
    if (b.picture_used + static_cast<std::int64_t>(size) > b.picture_limit) {
      b.picture_exhausted = true;
      return false;
    }
    b.picture_used += static_cast<std::int64_t>(size);
  }
  b.used += size;
  return true;
}

void give(Budget& b, std::size_t size) {
  b.used -= size;
  // The picture's sum is signed because a block from before the decoding can be freed during it,
  // which may take the sum below zero.
  if (b.decoding) b.picture_used -= static_cast<std::int64_t>(size);
}

void* counted_malloc(void* user, std::size_t size) {
  Budget& b = *static_cast<Budget*>(user);
  // The size test comes first, so that adding the header cannot wrap round.
  if (size > SIZE_MAX - kHeader || !take(b, size)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) {
    give(b, size);
    return nullptr;
  }
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

void counted_free(void* user, void* pointer) {
  if (!pointer) return;
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  give(*static_cast<Budget*>(user), size);
  std::free(block);
}

void* counted_realloc(void* user, void* pointer, std::size_t size) {
  if (!pointer) return counted_malloc(user, size);
  if (size == 0) {
    counted_free(user, pointer);
    return nullptr;
  }
  Budget& b = *static_cast<Budget*>(user);
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  std::size_t old = 0;
  std::memcpy(&old, block, sizeof old);
  if (size > SIZE_MAX - kHeader) return nullptr;
  // Growth is counted before the block moves: from 100 to 250 bytes takes 150. On refusal the old
  // block and its stored size stay valid, as realloc requires.
  if (size > old && !take(b, size - old)) return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  if (!grown) {
    if (size > old) give(b, size - old);
    return nullptr;
  }
  if (size < old) give(b, old - size);
  std::memcpy(grown, &size, sizeof size);
  return grown + kHeader;
}

void quiet(void*, const char*) {}

}  // namespace

fz_context* new_context(Budget& budget) {
  static fz_alloc_context allocator;
  allocator = {&budget, counted_malloc, counted_realloc, counted_free};
  // The budget must outlive the context, whose last frees still count against it. Without locks
  // the context serves a single thread.
  fz_context* ctx = fz_new_context(&allocator, nullptr, FZ_STORE_DEFAULT);
  if (!ctx) return nullptr;
  fz_set_warning_callback(ctx, quiet, nullptr);
  fz_set_error_callback(ctx, quiet, nullptr);
  return ctx;
}

float glyph_advance(fz_context* ctx, fz_font* font, int glyph, int wmode) {
  float advance = 0;
  fz_var(advance);
  fz_try(ctx) advance = fz_advance_glyph(ctx, font, glyph, wmode);
  // A failed glyph advances by 0, so the pen stays at its origin.
  fz_catch(ctx) advance = 0;
  return advance;
}

fz_pixmap* decode_image(fz_context* ctx, Budget& budget, fz_image* image, int w, int h) {
  fz_pixmap* pixmap = nullptr;
  fz_var(pixmap);
  // The matrix tells MuPDF the size wanted, which lets it decode fewer pixels. The pixmap may
  // still have another size.
  fz_matrix size = fz_scale(static_cast<float>(w), static_cast<float>(h));
  budget.decoding = true;
  budget.picture_used = 0;
  budget.picture_exhausted = false;
  fz_try(ctx) pixmap = fz_get_pixmap_from_image(ctx, image, nullptr, &size, nullptr, nullptr);
  fz_catch(ctx) pixmap = nullptr;
  // Reached after an error too, since fz_catch does not throw again. Otherwise later allocations
  // would count towards this picture.
  budget.decoding = false;
  return pixmap;
}

fz_pixmap* to_rgb(fz_context* ctx, Budget& budget, fz_pixmap* pixmap) {
  fz_pixmap* rgb = nullptr;
  fz_var(rgb);
  budget.decoding = true;
  // The conversion starts with the full picture limit again.
  budget.picture_used = 0;
  fz_try(ctx) rgb = fz_convert_pixmap(ctx, pixmap, fz_device_rgb(ctx), nullptr, nullptr,
                                      fz_default_color_params, 0);
  fz_catch(ctx) rgb = nullptr;
  budget.decoding = false;
  return rgb;
}

}  // namespace kavrin_readers::pdf
