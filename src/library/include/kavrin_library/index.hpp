#pragma once
// Part libraries: a delivery of drawings described once, file by file, and searched later by
// the likeness of a drawing to the described ones.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_engine/jobs.hpp"
#include "kavrin_engine/package/package.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_pairing/likeness.hpp"

namespace kavrin_library::index {

namespace json = kavrin_model::json;
using kavrin_engine::package::Package;
using Pair = std::array<double, 2>;

inline constexpr std::string_view kFormat = "kavrin.index";
inline constexpr std::uint32_t kFormatVersion = 1;

// The stored fingerprint of a measured drawing. Read back, it need not hold what a computed
// one guarantees (a cut contour, depths that count them, the outline among them).
struct Shape {
  std::vector<Pair> cut;  // [length, area], length descending, then area descending
  std::vector<std::uint32_t> depths;
  Pair outline{};
  std::uint32_t etch_count = 0;
  double etch_length = 0;

  static Shape of(const kavrin_pairing::Summary& summary);
  kavrin_pairing::Summary summary() const;
  // The same into a summary whose buffers are kept.
  void summarize(kavrin_pairing::Summary& into) const;

  static constexpr std::string_view json_name = "Shape";
  static constexpr auto json_fields() {
    using json::field;
    return std::tuple{field("cut", &Shape::cut), field("depths", &Shape::depths),
                      field("outline", &Shape::outline), field("etch_count", &Shape::etch_count),
                      field("etch_length", &Shape::etch_length)};
  }
  bool operator==(const Shape&) const = default;
};

enum class Problem { NotADrawing, Unreadable, UnitUnknown, NothingCut };
constexpr auto json_names(Problem) {
  return std::array<std::string_view, 4>{"not_a_drawing", "unreadable", "unit_unknown",
                                         "nothing_cut"};
}

// One described file: exactly one of shape (with size_mm) and problem is present.
struct Entry {
  std::string path;
  std::uint64_t bytes = 0;
  std::string content_id;
  std::optional<Shape> shape;
  std::optional<Pair> size_mm;  // width and height of the box round the cut contours
  std::optional<Problem> problem;

  static constexpr std::string_view json_name = "Entry";
  static constexpr auto json_fields() {
    using json::field;
    return std::tuple{field("path", &Entry::path),         field("bytes", &Entry::bytes),
                      field("content_id", &Entry::content_id), field("shape", &Entry::shape),
                      field("size_mm", &Entry::size_mm),   field("problem", &Entry::problem)};
  }
  bool operator==(const Entry&) const = default;
};

struct Index {
  std::string format{kFormat};
  std::uint32_t format_version = kFormatVersion;
  std::string engine_version;
  std::string name;
  std::string content_id;  // of the whole delivery
  std::vector<Entry> entries;  // in name order
  std::vector<std::string> unreadable;  // names without an entry

  static constexpr std::string_view json_name = "Index";
  static constexpr auto json_fields() {
    using json::field;
    return std::tuple{field("format", &Index::format),
                      field("format_version", &Index::format_version),
                      field("engine_version", &Index::engine_version),
                      field("name", &Index::name),
                      field("content_id", &Index::content_id),
                      field("entries", &Index::entries),
                      field("unreadable", &Index::unreadable)};
  }
  bool operator==(const Index&) const = default;
};

using kavrin_engine::Runner;
using kavrin_engine::run_in_turn;

// Never fails: whatever keeps a file from being measured is its problem.
Entry describe(std::string_view name, std::string_view bytes);

// The index of a delivery: its files in name order up to limits.files_per_side described, the
// names set aside and those beyond the count unreadable.
Index build(const Package& package, std::string_view name,
            const kavrin_engine::package::Limits& limits, const Runner& runner = run_in_turn);

// The pretty document with one final line feed.
std::string write(const Index& index);

// The record as the text gives it; format and version are the caller's to check.
kavrin_model::Result<Index, json::Error> read(std::string_view text);

struct Score {
  double total = 0;
  double form = 0;
  double topology = 0;
  double dimension = 0;
  double name = 0;
  double process = 0;
  bool operator==(const Score&) const = default;
};

struct Hit {
  std::string library;
  std::string path;
  std::string content_id;
  std::optional<Pair> size_mm;
  bool identical = false;
  Score score;
  bool operator==(const Hit&) const = default;
};

// The entries of every index like the query, best first, at most `most` of them.
std::vector<Hit> search(const std::vector<const Index*>& indexes, const Entry& query,
                        std::uint64_t most);

// Keys in byte order at every depth.
json::Value to_value(const Hit& hit);
json::Value to_value(const Entry& entry);

}  // namespace kavrin_library::index
