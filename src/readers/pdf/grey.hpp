#pragma once
// Grey rasters of pictures: reduced by whole steps to at most 2,400 pixels on the longer side,
// each pixel the mean of the block it covers.

#include <cstdint>
#include <string>

namespace kavrin_readers::pdf {

inline constexpr std::uint32_t kRasterSide = 2'400;

// The reduction step of a picture of w × h pixels and the raster size it gives.
struct Reduction {
  std::uint32_t step = 1;
  std::uint32_t w = 0, h = 0;  // 0 when the picture gives no raster
};
Reduction reduction(std::uint32_t w, std::uint32_t h);

// Decoded pixels: `channels` bytes a pixel; grey (one channel taken as it is), colour (three
// channels R, G, B, weighted 0.299, 0.587, 0.114) or coverage (one channel, 255 where the picture
// paints, turned into 0). A decoder may give fewer pixels than the picture has (w × h).
struct Samples {
  enum class Kind { Grey, Rgb, Coverage };
  const unsigned char* data = nullptr;
  std::uint32_t w = 0, h = 0;
  std::uint32_t stride = 0, channels = 1;
  Kind kind = Kind::Grey;
};

// The raster of `reduced` from samples covering the whole picture of `picture_w` × `picture_h`
// pixels: each raster pixel is the mean, rounded halves up, of the samples of its step × step
// block of the picture, scaled onto the samples given.
std::string raster(const Samples& samples, std::uint32_t picture_w, std::uint32_t picture_h,
                   const Reduction& reduced);

}  // namespace kavrin_readers::pdf
