/*
 * Builds the answer out of string fragments instead of a document tree. Between begin_page and
 * end_page, texts, paths and images each grow in a list of their own, which end_page joins into
 * one page record. Raster bytes bypass the JSON and collect in a single area for the whole answer,
 * which finish puts behind the framed text. Going over a limit on content does not raise an error:
 * the item is dropped and counted by name in the page's "skipped", while check_size sets a flag
 * that stays set.
 */
#include "recorder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "kavrin_model/json/write.hpp"

namespace kavrin_readers::pdf {
namespace {

using kavrin_model::json::write_f32;
using kavrin_model::json::write_string;
using kavrin_model::json::write_u64;

constexpr double kLongestSide = 20'000;      // mm
constexpr double kTotalArea = 100e6;         // mm²: 100 m²
constexpr double kMillimetresPerPoint = 25.4 / 72;

bool finite(const Matrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.e) && std::isfinite(m.f);
}

void write_matrix(std::string& out, const Matrix& m) {
  out += '[';
  for (float v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
    if (out.back() != '[') out += ',';
    write_f32(out, v);
  }
  out += ']';
}

// Call this before appending an item: an empty list means the item is the first and needs no
// comma.
void separate(std::string& list) {
  if (!list.empty()) list += ',';
}

}  // namespace

// Called after each stored item, so full_ may be set in the middle of a page. The leading 4 is the
// length prefix that finish writes.
void Recorder::check_size() {
  // The page's "skipped" and the framing are allowed a generous 64 bytes a name.
  const std::uint64_t size = 4 + pages_size_ + page_.size() + texts_.size() + paths_.size() + images_.size() +
                             rasters_.size() + 64 * (skipped_.size() + 2);
  if (size > answer_limit_) full_ = true;
}

bool Recorder::begin_page(const float box[4], int rotate, float unit) {
  const double scale = unit * kMillimetresPerPoint;
  const double w = (static_cast<double>(box[2]) - box[0]) * scale;
  const double h = (static_cast<double>(box[3]) - box[1]) * scale;
  // The area is added before the test, so a refused page still counts. The comparisons are negated
  // so that a NaN size is refused too. With a unit of 1, 56,700 points are 56,700 × 25.4 / 72 =
  // 20,002.5 mm, just over the longest side.
  area_ += w * h;
  if (!(std::max(w, h) <= kLongestSide) || !(area_ <= kTotalArea)) return false;
  page_ = pages_.empty() ? "{\"box\":[" : ",{\"box\":[";
  for (int i = 0; i < 4; ++i) {
    if (i) page_ += ',';
    write_f32(page_, box[i]);
  }
  page_ += "],\"rotate\":";
  write_u64(page_, static_cast<std::uint64_t>(rotate));
  page_ += ",\"unit\":";
  write_f32(page_, unit);
  // skipped_ is not cleared here but in end_page, so a name counted between two pages goes to the
  // later one.
  texts_.clear();
  paths_.clear();
  images_.clear();
  page_texts_ = page_images_ = 0;
  page_numbers_ = 0;
  paths_full_ = false;
  return true;
}

void Recorder::end_page() {
  page_.reserve(page_.size() + texts_.size() + paths_.size() + images_.size() + 64);
  // Each name after the first also closes the array before it; the "skipped" part below closes the
  // last one.
  for (const auto& [name, list] : {std::pair{",\"texts\":[", &texts_}, std::pair{"],\"paths\":[", &paths_},
                                   std::pair{"],\"images\":[", &images_}}) {
    page_ += name;
    page_ += *list;
  }
  page_ += "],\"skipped\":{";
  bool first = true;
  for (const auto& [name, count] : skipped_) {
    if (!first) page_ += ',';
    first = false;
    write_string(page_, name);
    page_ += ':';
    write_u64(page_, count);
  }
  page_ += "}}";
  // The size is taken before the record is moved away and includes its leading comma, because
  // finish computes the frame length from this sum.
  pages_size_ += page_.size();
  pages_.push_back(std::move(page_));
  page_.clear();
  texts_.clear();
  paths_.clear();
  images_.clear();
  skipped_.clear();
  check_size();
}

void Recorder::path(char paint, const std::vector<float>& numbers, float width) {
  if (numbers.empty()) return;
  // JSON has no NaN or infinity, so one such number drops the whole path.
  if (!std::all_of(numbers.begin(), numbers.end(), [](float v) { return std::isfinite(v); }) ||
      !std::isfinite(width)) {
    skip("path_not_understood");
    return;
  }
  // Refused paths count towards the page as well, but numbers_ grows only for paths that are kept.
  page_numbers_ += numbers.size();
  if (paths_full_ || page_numbers_ > kNumbersPerPage ||
      numbers_ + numbers.size() > kNumbersPerAnswer) {
    // Once one path is refused, even a short one that would fit is refused until the next
    // begin_page.
    paths_full_ = true;
    skip("paths_over_limit");
    return;
  }
  numbers_ += numbers.size();
  separate(paths_);
  paths_ += "{\"p\":\"";
  paths_ += paint;
  paths_ += '"';
  if (paint != 'F') {
    paths_ += ",\"w\":";
    write_f32(paths_, width);
  }
  paths_ += ",\"d\":[";
  // Each operation code is followed by its coordinates: 0 and 1 by two, 2 by six, 3 by four.
  std::size_t next_code = 0;
  // For 0, 0, 0, 1, 10, 0, 4 the codes stand at indexes 0, 3 and 6; code 4 has no coordinates. A
  // wrong count here would write coordinates as codes from then on.
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i) paths_ += ',';
    if (i == next_code) {
      const auto code = static_cast<std::uint64_t>(numbers[i]);
      write_u64(paths_, code);
      next_code = i + 1 + (code == 2 ? 6 : code == 3 ? 4 : code == 4 ? 0 : 2);
    } else {
      write_f32(paths_, numbers[i]);
    }
  }
  paths_ += "]}";
  check_size();
}

// The caller asks this first, since text() does not test the count itself. Each refusal adds one
// to the skipped count.
bool Recorder::text_room() {
  if (page_texts_ < kTextsPerPage) return true;
  skip("texts_over_limit");
  return false;
}

void Recorder::text(std::string_view utf8, const Matrix& m, float advance, float height) {
  if (!finite(m) || !std::isfinite(advance) || !std::isfinite(height)) {
    skip("text_not_understood");
    return;
  }
  ++page_texts_;
  separate(texts_);
  texts_ += "{\"s\":";
  write_string(texts_, utf8);
  texts_ += ",\"m\":";
  write_matrix(texts_, m);
  texts_ += ",\"w\":";
  write_f32(texts_, advance);
  texts_ += ",\"h\":";
  write_f32(texts_, height);
  texts_ += '}';
  check_size();
}

bool Recorder::image_room() {
  if (page_images_ < kImagesPerPage) return true;
  skip("images_over_limit");
  return false;
}

bool Recorder::raster_room(std::uint64_t bytes) const {
  // An exact fit is accepted. Nothing is counted as skipped here, and image() appends its raster
  // without asking again.
  return rasters_.size() + bytes <= kRasterBytes;
}

void Recorder::image(const Matrix& m, std::uint32_t w, std::uint32_t h, const std::string* grey,
                     std::uint32_t grey_w, std::uint32_t grey_h) {
  if (!finite(m)) {
    skip("image_not_understood");
    return;
  }
  ++page_images_;
  separate(images_);
  images_ += "{\"m\":";
  write_matrix(images_, m);
  // The size is left out unless both sides are known to be nonzero.
  if (w != 0 && h != 0) {
    images_ += ",\"w\":";
    write_u64(images_, w);
    images_ += ",\"h\":";
    write_u64(images_, h);
  }
  if (grey) {
    images_ += ",\"grey\":{\"w\":";
    write_u64(images_, grey_w);
    images_ += ",\"h\":";
    write_u64(images_, grey_h);
    images_ += ",\"at\":";
    // The offset must be written before the raster is appended. After a first raster of 1754 ×
    // 1240 bytes, the second one gets "at" 2,174,960.
    write_u64(images_, rasters_.size());
    images_ += '}';
    rasters_ += *grey;
  }
  images_ += '}';
  check_size();
}

std::vector<std::string> Recorder::finish(std::string_view reader) {
  std::string head = "{\"format\":\"kavrin.pdf/1\",\"reader\":";
  write_string(head, reader);
  head += ",\"status\":\"ok\",\"pages\":[";
  // The 2 is the closing "]}". Neither the four length bytes nor the rasters are counted.
  const std::uint64_t n = head.size() + pages_size_ + 2;
  if (n > UINT32_MAX) return {};
  std::vector<std::string> pieces;
  pieces.reserve(pages_.size() + 3);
  pieces.emplace_back();
  // Lowest byte first: a length of 300 gives the bytes 44, 1, 0, 0.
  for (int i = 0; i < 4; ++i) pieces.back() += static_cast<char>((n >> (8 * i)) & 0xff);
  pieces.back() += head;
  for (std::string& page : pages_) pieces.push_back(std::move(page));
  pages_.clear();
  pages_size_ = 0;
  pieces.emplace_back("]}");
  pieces.push_back(std::move(rasters_));
  rasters_.clear();
  return pieces;
}

}  // namespace kavrin_readers::pdf
