#pragma once
// Points in square cells twice the reach wide, found again through the cells around a query
// point that its reach may touch: 2 × 2 of them in general.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "kavrin_geom/drawing.hpp"
#include "kavrin_geom/cells.hpp"

namespace kavrin_inspect::contours {

class PointGrid {
 public:
  explicit PointGrid(double reach) : cell_(2 * reach) {}

  void reserve(std::size_t n) {
    entries_.reserve(n);
    if (2 * n > slots_.size()) rehash(2 * n);
  }

  void insert(kavrin_geom::Point p, std::size_t id) {
    if (2 * (used_ + 1) > slots_.size()) rehash(2 * (used_ + 1));
    const Cell c = cell_of(p);
    const std::size_t s = locate(c);
    // A new cell's slot is written without being read.
    std::size_t next = none;
    if (tags_[s] == free) {
      tags_[s] = tag_of(hash(c));
      slots_[s].cell = c;
      ++used_;
    } else {
      next = slots_[s].head;
    }
    entries_.push_back({id, next});
    slots_[s].head = entries_.size() - 1;
  }

  // Calls f(id) for every point in the cells around p that hold the points within reach of it
  // (and maybe a few more), each cell's newest first.
  template <class F>
  void visit_near(kavrin_geom::Point p, F&& f) const {
    if (slots_.empty()) return;
    const Cell c = cell_of(p);
    const auto xs = kavrin_geom::reach_offsets(p.x / cell_);
    const auto ys = kavrin_geom::reach_offsets(p.y / cell_);
    for (int dx = xs.first; dx <= xs.last; ++dx) {
      for (int dy = ys.first; dy <= ys.last; ++dy) {
        const Cell near{step(c.x, dx), step(c.y, dy)};
        const std::size_t s = locate(near);
        if (tags_[s] == free) continue;
        for (std::size_t e = slots_[s].head; e != none; e = entries_[e].next) f(entries_[e].id);
      }
    }
  }

 private:
  struct Cell {
    std::int64_t x, y;
    bool operator==(const Cell&) const = default;
  };
  // A cell with the newest of its points; open addressing with linear probing.
  struct Slot {
    Cell cell{};
    std::size_t head = none;
  };
  struct Entry {
    std::size_t id;
    std::size_t next;
  };
  static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
  static constexpr std::uint8_t free = 0;

  // The cell's hash: its low bits pick the first slot of the search, its top seven tag the cell.
  static std::uint64_t hash(const Cell& c) { return kavrin_geom::cell_hash(c.x, c.y); }
  static std::uint8_t tag_of(std::uint64_t hash) { return static_cast<std::uint8_t>(0x80 | (hash >> 57)); }
  // The slot of the cell, or the free slot where it would go; the table is never full. The small
  // tag table answers for most slots of the search, so that a slot is read only where its tag
  // matches.
  std::size_t locate(const Cell& c) const {
    const std::uint64_t h = hash(c);
    const std::uint8_t t = tag_of(h);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask)
      if (tags_[i] == free || (tags_[i] == t && slots_[i].cell == c)) return i;
  }

  void rehash(std::size_t at_least) {
    std::size_t size = 16;
    while (size < at_least) size *= 2;
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
    std::vector<std::uint8_t> old_tags = std::exchange(tags_, std::vector<std::uint8_t>(size, free));
    for (std::size_t k = 0; k < old.size(); ++k)
      if (old_tags[k] != free) {
        const std::size_t s = locate(old[k].cell);
        slots_[s] = old[k];
        tags_[s] = old_tags[k];
      }
  }

  // floor(v / cell) as a signed 64-bit integer, saturating; not-a-number is 0.
  std::int64_t index(double v) const {
    const double q = std::floor(v / cell_);
    if (std::isnan(q)) return 0;
    if (q >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
    if (q < -0x1p63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(q);
  }
  Cell cell_of(kavrin_geom::Point p) const { return {index(p.x), index(p.y)}; }
  static std::int64_t step(std::int64_t v, int d) {
    if (d > 0 && v == std::numeric_limits<std::int64_t>::max()) return v;
    if (d < 0 && v == std::numeric_limits<std::int64_t>::min()) return v;
    return v + d;
  }

  double cell_;
  std::vector<Slot> slots_;
  std::vector<std::uint8_t> tags_;  // of each slot: free, or a tag of the cell it holds
  std::size_t used_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace kavrin_inspect::contours
