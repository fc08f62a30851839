#pragma once
// Entity records into the entities of a drawing: grouping of sequences (polyline vertices, insert
// attributes), block expansion, and placement through the insert chain's transform.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_geom/drawing.hpp"
#include "kavrin_io_dxf/fields.hpp"
#include "placement.hpp"

namespace kavrin_io_dxf {

// One entity record ready for emission, with the records that belong to it (the VERTEX records
// of a POLYLINE, the ATTRIB records of an INSERT).
struct Raw {
  std::vector<Fields> children;
  Fields fields;
};

struct Block {
  Point base;
  bool external = false;
  std::vector<Raw> records;
};

// What grouping does with one record of a sequence of entity records.
enum class Grouping : std::uint8_t {
  Alone,  // a record of its own
  Owner,  // a record of its own that opens a sequence of children
  Child,  // belongs to the open sequence's owner
  Close,  // ends the open sequence; dropped
};

// The grouping of the next record; `open` tells whether a sequence is open and is updated.
Read<Grouping> group_step(const Fields& record, bool& open);

// The records of one entity section or block, grouped.
Read<std::vector<Raw>> group(std::span<const Fields> records);

// Where and how a list of records is emitted: the insert chain's transform and what the chain
// passes on.
struct Context {
  Affine map;
  std::span<const std::string> block_path;
  std::uint32_t path = 0;  // the same chain among the reader's block paths
  std::optional<std::string_view> layer;
  bool paper_space = false;
  bool invisible = false;
};

// The entities read so far, kept in blocks that are never moved (each twice as large as the one
// before, up to a bound) and joined into one list of exactly their number at the end.
class EntityList {
 public:
  // Room in the first block for the entities expected, so that as many take no join.
  void reserve(std::size_t entities) {
    if (blocks_.empty() && entities > 0) blocks_.emplace_back().reserve(entities);
  }
  std::size_t size() const { return size_; }
  kavrin_geom::Entity& push_back(kavrin_geom::Entity entity) {
    if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
      const std::size_t wanted = blocks_.empty() ? 64 : std::min(2 * blocks_.back().size(), largest);
      blocks_.emplace_back().reserve(wanted);
    }
    ++size_;
    return blocks_.back().emplace_back(std::move(entity));
  }
  std::vector<kavrin_geom::Entity> take();

 private:
  static constexpr std::size_t largest = 32768;
  std::vector<std::vector<kavrin_geom::Entity>> blocks_;
  std::size_t size_ = 0;
};

// The state of one interpretation.
class Reader {
 public:
  static constexpr std::size_t entity_limit = 2'000'000;

  std::optional<double> plane_elevation;
  EntityList entities;
  // Holds the names and block paths the entities refer to; they become the drawing's.
  kavrin_geom::Drawing tables;
  std::vector<kavrin_geom::Uninterpreted> uninterpreted;
  std::vector<kavrin_geom::Problem> problems;
  std::map<std::string, Block, std::less<>> blocks;

  kavrin_model::Status<ReadError> emit(std::span<const Raw> records, const Context& context);

  // Set once the entity limit or the work budget is reached; nothing is emitted after that.
  bool stopped() const { return stopped_; }

 private:
  struct Common;
  kavrin_model::Status<ReadError> emit_record(const Raw& raw, const Context& context);
  kavrin_model::Status<ReadError> expand(const Raw& raw, const Common& common, const Affine& map,
                                         const Context& context);
  Read<bool> on_plane(const Fields& record, std::int32_t code);
  // Whether the next step (a record, or else a block copy) may go ahead; records also meet the
  // entity limit.
  bool admit(bool record);
  void keep_uninterpreted(const Fields& record, const Common& common);
  void add_problem(kavrin_geom::Problem problem);

  std::vector<kavrin_geom::Shape> placed_;
  std::set<std::string, std::less<>> cycles_;  // blocks already reported in a cycle
  std::size_t work_ = 0;
  bool stopped_ = false;
};

}  // namespace kavrin_io_dxf
