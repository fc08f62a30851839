/*
 * Works out how far a picture must shrink and averages its decoded samples into a grey raster of
 * that size. The averaging follows blocks of the original picture, mapped onto however many
 * samples the decoder gave. raster() needs samples, picture sizes and a reduction that are not
 * zero.
 */
#include "grey.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kavrin_readers::pdf {

Reduction reduction(std::uint32_t w, std::uint32_t h) {
  Reduction r;
  const std::uint32_t longer = std::max(w, h);
  // Divides rounding up: 2,400 gives a step of 1, 2,401 a step of 2 and 5,000 a step of 3.
  r.step = std::max<std::uint32_t>(1, (longer + kRasterSide - 1) / kRasterSide);
  r.w = w / r.step;
  r.h = h / r.step;
  // A picture thinner than one step, such as 5,000 × 2, has no whole block and gives no raster.
  if (r.w == 0 || r.h == 0) r.w = r.h = 0;
  return r;
}

namespace {

// The sample range [first, last) that covers picture pixels [begin, end) when the picture's
// `total` pixels are given as `samples` samples: at least one sample.
void cover(std::uint64_t begin, std::uint64_t end, std::uint32_t total, std::uint32_t samples,
           std::uint32_t& first, std::uint32_t& last) {
  // Rounds the start down and the end up, so samples cut by the block's edge count whole. Pixels 3
  // to 5 of 8, given as 4 samples, take samples 1 and 2.
  first = static_cast<std::uint32_t>(begin * samples / total);
  last = static_cast<std::uint32_t>((end * samples + total - 1) / total);
  first = std::min(first, samples - 1);
  last = std::clamp(last, first + 1, samples);
}

}  // namespace

std::string raster(const Samples& samples, std::uint32_t picture_w, std::uint32_t picture_h,
                   const Reduction& reduced) {
  std::string out(static_cast<std::size_t>(reduced.w) * reduced.h, '\0');
  // The grey level of each sample of one row.
  std::vector<double> row(samples.w);
  std::vector<double> sums(reduced.w);
  std::vector<std::uint32_t> counts(reduced.w);
  std::vector<std::uint32_t> first(reduced.w), last(reduced.w);
  // The column ranges are the same for all rows and are worked out once.
  for (std::uint32_t x = 0; x < reduced.w; ++x) {
    cover(std::uint64_t{x} * reduced.step, std::uint64_t{x + 1} * reduced.step, picture_w,
          samples.w, first[x], last[x]);
  }
  for (std::uint32_t y = 0; y < reduced.h; ++y) {
    std::uint32_t top = 0, bottom = 0;
    cover(std::uint64_t{y} * reduced.step, std::uint64_t{y + 1} * reduced.step, picture_h,
          samples.h, top, bottom);
    std::fill(sums.begin(), sums.end(), 0.0);
    std::fill(counts.begin(), counts.end(), 0u);
    for (std::uint32_t sy = top; sy < bottom; ++sy) {
      const unsigned char* p = samples.data + static_cast<std::size_t>(sy) * samples.stride;
      for (std::uint32_t sx = 0; sx < samples.w; ++sx, p += samples.channels) {
        switch (samples.kind) {
          case Samples::Kind::Grey: row[sx] = p[0]; break;
          case Samples::Kind::Coverage: row[sx] = 255 - p[0]; break;
          case Samples::Kind::Rgb: row[sx] = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; break;
        }
      }
      for (std::uint32_t x = 0; x < reduced.w; ++x) {
        for (std::uint32_t sx = first[x]; sx < last[x]; ++sx) sums[x] += row[sx];
        counts[x] += last[x] - first[x];
      }
    }
    for (std::uint32_t x = 0; x < reduced.w; ++x) {
      // The count is never zero, since cover() gives at least one sample each way.
      const double mean = sums[x] / counts[x];
      out[static_cast<std::size_t>(y) * reduced.w + x] =
          static_cast<char>(static_cast<unsigned char>(std::min(255.0, std::floor(mean + 0.5))));
    }
  }
  return out;
}

}  // namespace kavrin_readers::pdf
