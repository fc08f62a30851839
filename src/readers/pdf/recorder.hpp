#pragma once
// The answer as it is gathered: page records in JSON, the raster area, the limits of one page
// and one answer, and the names of what was left out. Knows nothing of MuPDF.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kavrin_readers::pdf {

struct Matrix {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

inline constexpr std::size_t kPageLimit = 400;
inline constexpr std::size_t kTextsPerPage = 60'000;
inline constexpr std::uint64_t kNumbersPerPage = 4'000'000;
inline constexpr std::uint64_t kNumbersPerAnswer = 16'000'000;
inline constexpr std::size_t kImagesPerPage = 400;
inline constexpr std::uint64_t kRasterBytes = 192ull << 20;

class Recorder {
 public:
  explicit Recorder(std::uint64_t answer_limit) : answer_limit_(answer_limit) {}

  // False (the answer is "too_large") when the page passes 20,000 mm or the pages together pass
  // 100 m². `rotate` is 0, 90, 180 or 270.
  bool begin_page(const float box[4], int rotate, float unit);
  void end_page();

  // A painted path: 'S', 'F' or 'B'; `numbers` are operation codes and coordinates as
  // described by the answer format; `width` is the line width of a stroked path.
  void path(char paint, const std::vector<float>& numbers, float width);
  // A text item: its text, matrix, advance width and height.
  bool text_room();
  void text(std::string_view utf8, const Matrix& m, float advance, float height);
  // A picture; `grey` is empty when it has no raster.
  bool image_room();
  void image(const Matrix& m, std::uint32_t w, std::uint32_t h, const std::string* grey,
             std::uint32_t grey_w, std::uint32_t grey_h);
  // Whether a raster of this many bytes still fits the answer.
  bool raster_room(std::uint64_t bytes) const;

  void skip(const char* name, std::uint64_t count = 1) { skipped_[name] += count; }

  // The answer passed its size limit: no more content is taken.
  bool full() const { return full_; }
  // The framed answer in pieces (the length and the head, the page records, the end and the
  // rasters), taking the records; nothing when the JSON text is too long to frame.
  std::vector<std::string> finish(std::string_view reader);

 private:
  void check_size();

  std::uint64_t answer_limit_;
  std::vector<std::string> pages_;  // the page records so far, each but the first led by a comma
  std::uint64_t pages_size_ = 0;
  std::string rasters_;
  double area_ = 0;     // mm² of the pages so far
  std::uint64_t numbers_ = 0;  // path numbers of the answer
  bool full_ = false;

  // The page being read.
  std::string page_, texts_, paths_, images_;
  std::map<std::string, std::uint64_t> skipped_;
  std::size_t page_texts_ = 0, page_images_ = 0;
  std::uint64_t page_numbers_ = 0;
  bool paths_full_ = false;
};

}  // namespace kavrin_readers::pdf
