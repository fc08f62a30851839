/*
 * Turns grouped entity records into placed drawing entities. emit walks a list of records;
 * emit_record settles layer, space, visibility and mirroring, then either reads a shape and places
 * it or passes an insert to expand, which calls emit again on the block's records with a composed
 * map. The work counter and the stop flag are shared by the whole recursion, so once admit refuses
 * a step, the outer levels unwind without emitting more. The blocks map must be filled before an
 * insert that names one of them is emitted.
 */
#include "reader.hpp"

#include <algorithm>
#include <iterator>

#include "kinds.hpp"
#include "kavrin_model/fit.hpp"

namespace kavrin_io_dxf {
namespace {

using kavrin_geom::Entity;
using kavrin_geom::Shape;
namespace problem = kavrin_geom::problem;

// A path that already holds 64 names is refused in expand just as a cycle is, which also bounds
// the recursion depth.
constexpr std::size_t deepest_chain = 64;
// Line numbers beyond what an entity holds stand as this.
constexpr std::uint32_t max_line = (1u << 30) - 1;

// One budget bounds everything an expansion does, in roughly the bytes it produces: a step (a
// record visited or a copy of a block made) costs a little even when it produces nothing, and an
// entity costs the texts and lists it holds beyond its fixed size (which the entity limit bounds).
constexpr std::size_t work_budget = std::size_t{256} << 20;
// At this price steps alone spend the budget after about 8.4 million of them, so nested arrays of
// empty blocks still come to an end.
constexpr std::size_t step_work = 32;
constexpr std::size_t text_work = sizeof(std::string);

// The bytes a shape holds outside itself.
struct HeapWork {
  std::size_t operator()(const kavrin_geom::shape::Polyline& s) const {
    return s.vertices.size() * sizeof(kavrin_geom::Vertex);
  }
  // Counts the three lists only, not the fixed-size spline that s refers to.
  std::size_t operator()(const kavrin_geom::shape::Spline& s) const {
    return (s->knots.size() + s->weights.size()) * sizeof(double) +
           s->control.size() * sizeof(kavrin_geom::Point);
  }
  std::size_t operator()(const kavrin_geom::shape::Text& s) const { return s.content.size(); }
  std::size_t operator()(const kavrin_geom::shape::Annotation& s) const {
    return s.text ? s.text->size() : 0;
  }
  // Takes the shapes without an overload above; a new shape that holds a list or a text needs its
  // own overload or it is counted as free.
  template <class Other>
  std::size_t operator()(const Other&) const {
    return 0;
  }
};

// Makes an owned string, because the view points into tag storage that may be reused once the
// record is emitted.
std::optional<std::string> copy(std::optional<std::string_view> text) {
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

}  // namespace

// The groups that every record has.
struct Reader::Common {
  // The texts are views into the record's tags or the context, so a Common must not outlive the
  // emit_record call that fills it.
  std::optional<std::string_view> handle;
  std::string_view layer;
  std::optional<std::string_view> linetype;
  bool paper_space;
  bool visible;

  std::size_t work() const {
    return layer.size() + (handle ? handle->size() : 0) + (linetype ? linetype->size() : 0);
  }
};

// A sole block is moved out whole; several are joined in order into a vector reserved to size_.
// The list is left empty and can be filled again.
std::vector<Entity> EntityList::take() {
  std::vector<Entity> all;
  if (blocks_.size() == 1) {
    all = std::move(blocks_.front());
    kavrin_model::fit(all);
  } else {
    all.reserve(size_);
    for (std::vector<Entity>& block : blocks_) {
      std::move(block.begin(), block.end(), std::back_inserter(all));
      // Swapping with an empty vector frees the block's storage at once, which clear() would not,
      // so the old blocks shrink away while the joined list fills.
      std::vector<Entity>().swap(block);
    }
  }
  blocks_.clear();
  size_ = 0;
  return all;
}

bool Reader::admit(bool record) {
  if (stopped_) return false;
  // The check comes before the step is charged, so the last record admitted may overrun either
  // bound. With 1,999,999 entities a record still passes, and if it places three shapes the list
  // ends at 2,000,002.
  if ((record && entities.size() >= entity_limit) || work_ > work_budget) {
    stopped_ = true;
    problems.emplace_back(std::in_place_type<problem::LimitExceeded>);
    return false;
  }
  work_ += step_work;
  return true;
}

// Lists the record in place of drawing it, so that reading can go on. The cost is charged because
// a block copied many times lists its records anew each time.
void Reader::keep_uninterpreted(const Fields& record, const Common& common) {
  uninterpreted.push_back({std::string(record.head->value), copy(common.handle),
                           std::string(common.layer), record.head->line});
  work_ += sizeof(kavrin_geom::Uninterpreted) + record.head->value.size() + common.work();
}

void Reader::add_problem(kavrin_geom::Problem found) {
  problems.push_back(std::move(found));
  work_ += sizeof(kavrin_geom::Problem) + text_work;
}

// A refused step ends the loop with Ok, since a limit is reported as a problem and not as an
// error; a ReadError is passed up at once.
kavrin_model::Status<ReadError> Reader::emit(std::span<const Raw> records, const Context& context) {
  for (const Raw& raw : records) {
    if (!admit(true)) break;
    KAVRIN_TRY(emit_record(raw, context));
  }
  return kavrin_model::Ok{};
}

kavrin_model::Status<ReadError> Reader::emit_record(const Raw& raw, const Context& context) {
  const Fields& r = raw.fields;
  const std::string_view type = r.head->value;
  // These two leave no trace in the drawing, not even as uninterpreted records, though their step
  // has been charged.
  if (type == "ATTDEF" || type == "VIEWPORT") return kavrin_model::Ok{};

  Common common;
  if (const tags::Tag* handle = r.find(5)) common.handle = handle->value;
  const tags::Tag* layer = r.find(8);
  common.layer = layer ? layer->value : "0";
  // Layer "0" inside a block gives way to the insert's layer, which was itself settled this way.
  // With an outer insert on "WALLS", a nested insert and its line both on "0" end up on "WALLS".
  if (context.layer && common.layer == "0") common.layer = *context.layer;
  if (const tags::Tag* linetype = r.find(6)) common.linetype = linetype->value;
  bool own_paper_space = false;
  if (const tags::Tag* space = r.find(67)) {
    KAVRIN_TRY_ASSIGN(value, integer(*space));
    own_paper_space = value == 1;
  }
  common.paper_space = context.paper_space || own_paper_space;
  common.visible = !context.invisible;
  // Group 60 is read only when the context is visible: nothing inside an invisible insert can
  // become visible again, and a malformed value there is no error.
  if (common.visible) {
    if (const tags::Tag* hidden = r.find(60)) {
      KAVRIN_TRY_ASSIGN(value, integer(*hidden));
      common.visible = value == 0;
    }
  }

  // Extrusion: only the drawing plane, seen from above or from below, is read.
  double extrusion[3] = {0, 0, 1};
  bool has_z = false;
  for (std::int32_t k = 0; k < 3; ++k) {
    if (const tags::Tag* tag = r.find(210 + 10 * k)) {
      KAVRIN_TRY_ASSIGN(value, real(*tag));
      extrusion[k] = value;
      if (k == 2) has_z = true;
    }
  }
  // The comparison is exact, so even an x of 1e-12 makes the record uninterpreted; for an insert,
  // nothing of its block is expanded.
  if (extrusion[0] != 0 || extrusion[1] != 0) {
    keep_uninterpreted(r, common);
    return kavrin_model::Ok{};
  }
  const bool mirrored = has_z && extrusion[2] <= 0;

  const Kind* kind = kind_of(type);
  if (kind == nullptr) {
    keep_uninterpreted(r, common);
    return kavrin_model::Ok{};
  }
  // Object coordinates seen from below are mirrored in x before the context's map applies.
  const Affine map = mirrored && kind->object_coordinates
                         ? context.map.after(Affine{-1, 0, 0, 1, 0, 0})
                         : context.map;
  // A kind without a reader is a block insert. It gets the map with the mirroring already in it,
  // so its contents flip too: the point (3, 2) becomes (-3, 2) before the context's map.
  if (kind->read == nullptr) return expand(raw, common, map, context);

  Plane plane(plane_elevation);
  KAVRIN_TRY_ASSIGN(shape, kind->read(raw, plane, mirrored));
  if (!shape) {
    keep_uninterpreted(r, common);
    return kavrin_model::Ok{};
  }
  // Reusing the member keeps its storage from record to record. No call to emit may come between
  // here and the end of the loop below, or it would overwrite the shapes.
  placed_.clear();
  place(std::move(*shape), map, placed_);
  // Each entity stores only the path's number but is charged for all of its names, so deep chains
  // spend the budget sooner.
  std::size_t path_work = 0;
  for (const std::string& name : context.block_path) path_work += text_work + name.size();
  kavrin_geom::Attributes names{0, tables.names.intern(common.layer),
                                common.linetype ? tables.names.intern(*common.linetype) : kavrin_geom::Drawing::no_name,
                                context.path};
  // A handle is registered only when at least one shape was placed; all shapes of one record share
  // it.
  if (!placed_.empty()) names.handle = tables.handle_id_of(common.handle);
  for (Shape& s : placed_) {
    work_ += common.work() + path_work + std::visit(HeapWork{}, s);
    Entity& e = entities.push_back(Entity{std::move(s)});
    tables.set_attributes(e, names);
    e.line = std::min<std::uint32_t>(r.head->line, max_line) & max_line;
    e.paper_space = common.paper_space;
    e.visible = common.visible;
  }
  return kavrin_model::Ok{};
}

// Emits the block named by group 2 once for each column and row, then the insert's attributes
// once. A cyclic, missing or external block is a problem and the insert is passed over, attributes
// included; an absent name or an unreadable number is an error.
kavrin_model::Status<ReadError> Reader::expand(const Raw& raw, const Common& common,
                                               const Affine& map, const Context& context) {
  const Fields& r = raw.fields;
  const tags::Tag* name_tag = r.find(2);
  if (name_tag == nullptr)
    return kavrin_model::fail(ReadError{r.head->line, ReadErrorKind::MissingGroup});
  const std::string_view name = name_tag->value;
  const auto& path = context.block_path;
  // This test must come before the lookup: a block under expansion has been taken out of the map
  // and would be reported as missing.
  if (std::find(path.begin(), path.end(), name) != path.end() || path.size() >= deepest_chain) {
    if (cycles_.emplace(name).second) add_problem(problem::BlockCycle{std::string(name)});
    return kavrin_model::Ok{};
  }
  const auto found = blocks.find(name);
  if (found == blocks.end()) {
    add_problem(problem::MissingBlock{std::string(name)});
    return kavrin_model::Ok{};
  }
  if (found->second.external) {
    add_problem(problem::ExternalReference{std::string(name)});
    return kavrin_model::Ok{};
  }
  Plane plane(plane_elevation);
  KAVRIN_TRY_ASSIGN(on_plane, plane.holds(r, 30));
  if (!on_plane) {
    keep_uninterpreted(r, common);
    return kavrin_model::Ok{};
  }
  KAVRIN_TRY_ASSIGN(at, r.point(10, 20));
  KAVRIN_TRY_ASSIGN(x_scale, r.optional(41, 1));
  KAVRIN_TRY_ASSIGN(y_scale, r.optional(42, 1));
  KAVRIN_TRY_ASSIGN(rotation, r.optional(50, 0));
  std::int32_t counts[2] = {1, 1};  // columns, rows
  for (std::int32_t k = 0; k < 2; ++k) {
    if (const tags::Tag* tag = r.find(70 + k)) {
      KAVRIN_TRY_ASSIGN(count, integer(*tag));
      // A count of zero or less stands for 1.
      counts[k] = std::max(count, 1);
    }
  }
  KAVRIN_TRY_ASSIGN(column_spacing, r.optional(44, 0));
  KAVRIN_TRY_ASSIGN(row_spacing, r.optional(45, 0));

  std::vector<std::string> inner_path(path.begin(), path.end());
  inner_path.emplace_back(name);
  std::vector<kavrin_geom::NameId> inner_ids;
  for (const std::string& block : inner_path) inner_ids.push_back(tables.names.intern(block));
  const std::uint32_t inner_path_id = tables.block_paths.intern(inner_ids);
  // The block is lent out of the map while its copies are made.
  auto lent = blocks.extract(found);
  const Block& block = lent.mapped();
  const Point turn = direction(rotation);
  // Block point q goes to at + R·S·(q − base) + R·(column offset, row offset).
  const Affine placed{
      turn.x * x_scale, turn.y * x_scale, -turn.y * y_scale, turn.x * y_scale, 0, 0};
  // The base is turned and scaled once for all copies. With scale 2, no rotation, base (1, 0) and
  // insertion point (10, 5), it becomes (2, 0) and the translation (8, 5), so block point (1, 0)
  // lands on (10, 5).
  const Point base = placed.map_vector(block.base);
  Context inner{map, inner_path, inner_path_id, common.layer, common.paper_space, !common.visible};
  // A fault is held here instead of returned, since the block must go back into the map first.
  kavrin_model::Status<ReadError> copied = kavrin_model::Ok{};
  for (std::int32_t row = 0; row < counts[1] && copied.ok(); ++row) {
    for (std::int32_t column = 0; column < counts[0] && copied.ok(); ++column) {
      if (!admit(false)) break;
      const double along = column * column_spacing;
      const double across = row * row_spacing;
      // Spacing is turned but not scaled. At 90 degrees and spacing 10, column 2 has along = 20
      // and an offset of (0, 20).
      const Point offset{turn.x * along - turn.y * across, turn.y * along + turn.x * across};
      Affine copy_map = placed;
      copy_map.e = at.x - base.x + offset.x;
      copy_map.f = at.y - base.y + offset.y;
      inner.map = map.after(copy_map);
      copied = emit(block.records, inner);
    }
    // The break above leaves only the row; without this one, each remaining row would still be
    // tried.
    if (stopped_) break;
  }
  blocks.insert(std::move(lent));
  KAVRIN_TRY(copied);

  // The attributes follow the insert once, placed in the insert's own context.
  const Context attributes{context.map, inner_path, inner_path_id, common.layer,
                           common.paper_space, !common.visible};
  // Attributes go through emit like other records, so they too pay steps and stop at the limits.
  for (const Fields& child : raw.children) {
    const Raw attribute{{}, child};
    KAVRIN_TRY(emit({&attribute, 1}, attributes));
  }
  return kavrin_model::Ok{};
}

}  // namespace kavrin_io_dxf
