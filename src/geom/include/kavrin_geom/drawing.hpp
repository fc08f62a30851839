#pragma once
// The flat drawing as a reader produces it: entities in the file's own length unit, the records
// the reader kept without a shape, and the problems it met. Plain values, copied whole; an
// entity's names are those of its drawing.
// Angles of arcs and texts are degrees counter-clockwise from the x axis; ellipse parameters are
// radians.

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kavrin_geom {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// One polyline vertex; the bulge belongs to the segment that starts here: 0 for a straight
// segment, otherwise the tangent of a quarter of the sweep, positive counter-clockwise.
struct Vertex {
  double x = 0;
  double y = 0;
  double bulge = 0;
  bool operator==(const Vertex&) const = default;
};

// The order is the unit's index.
enum class DrawingUnit : std::uint8_t { Mm, Inch, Cm, M, Ft };

constexpr double millimetres_per(DrawingUnit unit) {
  constexpr std::array<double, 5> factors{1.0, 25.4, 10.0, 1000.0, 304.8};
  return factors[static_cast<std::size_t>(unit)];
}

constexpr std::string_view unit_name(DrawingUnit unit) {
  constexpr std::array<std::string_view, 5> names{"mm", "inch", "cm", "m", "ft"};
  return names[static_cast<std::size_t>(unit)];
}

// What the drawing states about its unit.
namespace units {
struct Stated {
  DrawingUnit unit = DrawingUnit::Mm;
  bool operator==(const Stated&) const = default;
};
struct Unstated {
  bool operator==(const Unstated&) const = default;
};
// A unit outside the five; the code is the header's value as written.
struct Unsupported {
  std::int32_t code = 0;
  bool operator==(const Unsupported&) const = default;
};
}  // namespace units
using Units = std::variant<units::Stated, units::Unstated, units::Unsupported>;

// A value held on the heap: copied deep, compared by value. A moved-from box is empty and may
// only be assigned to or destroyed.
template <class T>
class Boxed {
 public:
  Boxed() : value_(std::make_unique<T>()) {}
  Boxed(T value) : value_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : value_(std::make_unique<T>(*other.value_)) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    if (this != &other) value_ = std::make_unique<T>(*other.value_);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_.get(); }
  const T* operator->() const { return value_.get(); }
  bool operator==(const Boxed& other) const { return *value_ == *other.value_; }

 private:
  std::unique_ptr<T> value_;
};

// The geometry of one entity. The alternative's index is its tag, on which the segment builder
// dispatches.
namespace shape {
struct Line {
  kavrin_geom::Point a;
  kavrin_geom::Point b;
  bool operator==(const Line&) const = default;
};
struct Circle {
  kavrin_geom::Point centre;
  double radius = 0;
  bool operator==(const Circle&) const = default;
};
// Runs counter-clockwise from start to end (degrees, not reduced), through 0 when end < start.
struct Arc {
  kavrin_geom::Point centre;
  double radius = 0;
  double start = 0;
  double end = 0;
  bool operator==(const Arc&) const = default;
};
struct Polyline {
  std::vector<Vertex> vertices;  // at least one
  bool closed = false;
  bool operator==(const Polyline&) const = default;
};
// The point at parameter t is centre + major·cos t + minor·sin t, t running from start to end;
// the axes need not be perpendicular (they are images of the axes of a transformed shape).
struct Ellipse {
  kavrin_geom::Point centre;
  kavrin_geom::Point major;
  kavrin_geom::Point minor;
  double start = 0;
  double end = 0;
  bool operator==(const Ellipse&) const = default;
};
// knots.size() == control.size() + degree + 1; empty weights means every weight is 1.
struct SplineCurve {
  std::vector<double> knots;
  std::vector<kavrin_geom::Point> control;
  std::vector<double> weights;
  std::uint32_t degree = 0;
  bool closed = false;
  bool operator==(const SplineCurve&) const = default;
};
// A spline is held through a pointer, so that it does not make every shape as large as itself.
using Spline = Boxed<SplineCurve>;
struct Text {
  std::string content;
  kavrin_geom::Point at;
  double height = 0;
  double rotation = 0;  // degrees
  bool operator==(const Text&) const = default;
};
struct Point {
  kavrin_geom::Point at;
  bool operator==(const Point&) const = default;
};
// A dimension (with its own text, when it has one) or a hatch.
struct Annotation {
  std::optional<std::string> text;
  bool hatch = false;
  bool operator==(const Annotation&) const = default;
};
}  // namespace shape
using Shape = std::variant<shape::Line, shape::Circle, shape::Arc, shape::Polyline, shape::Ellipse,
                           shape::Spline, shape::Text, shape::Point, shape::Annotation>;

// Where an entity's names stand: Drawing::names holds each layer, line type and block name once.
using NameId = std::uint32_t;

// The names an entity shares with others: its layer, line type and block path, and its handle
// where the shape leaves no room for it in place (an arc). Drawing::attributes holds each set once.
struct Attributes {
  std::uint64_t handle = 0;      // Drawing::handle gives the text; 0 for none
  NameId layer = 0;              // effective layer
  NameId linetype = 0;           // Drawing::no_name for none
  std::uint32_t block_path = 0;  // Drawing::block_paths: the blocks inserted through
  bool operator==(const Attributes&) const = default;
};

// One entity after block expansion, in 48 bytes: a line, circle, arc, point, polyline or spline
// in place, a larger shape boxed; its handle beside the shape, or among its attributes for an arc;
// its other names an index into its drawing's attributes (the drawing's accessors give the
// texts), so that the copies of an inserted block share theirs.
class Entity {
 public:
  Entity() : Entity(Shape{}) {}
  explicit Entity(Shape shape);
  Entity(const Entity& other) {
    if (other.plain()) {
      take_plain(other);
    } else {
      copy_from(other);
    }
  }
  Entity(Entity&& other) noexcept {
    if (other.plain()) {
      take_plain(other);
    } else {
      move_from(other);
    }
  }
  Entity& operator=(const Entity& other) { return *this = Entity(other); }
  Entity& operator=(Entity&& other) noexcept {
    if (this != &other) {
      destroy();
      if (other.plain()) {
        take_plain(other);
      } else {
        move_from(other);
      }
    }
    return *this;
  }
  ~Entity() { destroy(); }

  // The index of the shape's alternative in Shape.
  std::size_t kind() const { return kind_; }
  template <class T>
  bool holds() const {
    return kind_ == index_of<T>();
  }
  template <class T>
  const T* get_if() const {
    return holds<T>() ? &value<T>() : nullptr;
  }
  template <class T>
  T* get_if() {
    return holds<T>() ? &const_cast<T&>(std::as_const(*this).value<T>()) : nullptr;
  }
  // Calls f with the shape as its own alternative.
  template <class F>
  decltype(auto) visit(F&& f) const;
  // A copy of the shape.
  Shape shape() const;

 private:
  friend struct Drawing;
  template <class T>
  static constexpr bool boxed = sizeof(T) > 32;
  template <class T>
  using Stored = std::conditional_t<boxed<T> && !std::is_same_v<T, shape::Arc>, Boxed<T>, T>;
  static constexpr std::size_t kinds = std::variant_size_v<Shape>;
  static constexpr std::size_t arc = 2;

  template <class T, std::size_t I = 0>
  static constexpr std::size_t index_of() {
    if constexpr (std::is_same_v<T, std::variant_alternative_t<I, Shape>>)
      return I;
    else
      return index_of<T, I + 1>();
  }
  template <class T>
  const T& value() const {
    const auto* stored = std::launder(reinterpret_cast<const Stored<T>*>(bytes_));
    if constexpr (std::is_same_v<Stored<T>, T>)
      return *stored;
    else
      return **stored;
  }
  template <std::size_t I>
  using Alternative = std::variant_alternative_t<I, Shape>;
  // Calls f with std::integral_constant<std::size_t, kind()>.
  template <class F>
  decltype(auto) on_kind(F&& f) const;
  // Runs f(Stored<T>*) on this entity's stored shape.
  template <class F>
  void on_stored(F&& f) {
    on_kind([&](auto kind) { f(stored<Alternative<kind>>()); });
  }
  template <class T>
  Stored<T>* stored() {
    return std::launder(reinterpret_cast<Stored<T>*>(bytes_));
  }
  // Whether the shape is held as plain bytes: a line, circle, arc or point.
  bool plain() const { return (plain_kinds >> kind_) & 1u; }
  static constexpr std::uint32_t plain_kinds =
      []<std::size_t... I>(std::index_sequence<I...>) {
        return ((std::uint32_t{std::is_trivially_copyable_v<Stored<Alternative<I>>>} << I) | ...);
      }(std::make_index_sequence<kinds>{});
  void take_plain(const Entity& other) {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    kind_ = other.kind_;
    attributes_ = other.attributes_;
    line = other.line;
    paper_space = other.paper_space;
    visible = other.visible;
  }
  void copy_from(const Entity& other);
  void move_from(Entity& other);
  // Makes this entity's shape from other's by make(where, stored shape) and takes its fields.
  template <class Make>
  void take(Entity& other, Make make);
  void destroy() {
    if (!plain()) on_stored([](auto* stored) { std::destroy_at(stored); });
  }
  std::uint64_t handle() const {
    std::uint64_t word;
    std::memcpy(&word, bytes_ + 32, sizeof word);
    return word;
  }
  void set_handle(std::uint64_t word) { std::memcpy(bytes_ + 32, &word, sizeof word); }

  alignas(8) unsigned char bytes_[40];
  std::uint32_t kind_ : 4 = 0;
  std::uint32_t attributes_ : 28 = 0;  // Drawing::attributes

 public:
  std::uint32_t line : 30 = 0;  // where the record's type group stands in the file
  bool paper_space : 1 = false;
  bool visible : 1 = true;
};

template <class F>
decltype(auto) Entity::on_kind(F&& f) const {
  static_assert(kinds == 9);
  using std::integral_constant;
  switch (kind_) {
    case 0: return f(integral_constant<std::size_t, 0>{});
    case 1: return f(integral_constant<std::size_t, 1>{});
    case 2: return f(integral_constant<std::size_t, 2>{});
    case 3: return f(integral_constant<std::size_t, 3>{});
    case 4: return f(integral_constant<std::size_t, 4>{});
    case 5: return f(integral_constant<std::size_t, 5>{});
    case 6: return f(integral_constant<std::size_t, 6>{});
    case 7: return f(integral_constant<std::size_t, 7>{});
    default: return f(integral_constant<std::size_t, 8>{});
  }
}

template <class F>
decltype(auto) Entity::visit(F&& f) const {
  return on_kind([&](auto kind) -> decltype(auto) { return f(value<Alternative<kind>>()); });
}

inline Shape Entity::shape() const {
  return visit([](const auto& s) { return Shape{s}; });
}

// The texts a drawing's entities share, each kept once.
class Names {
 public:
  NameId intern(std::string_view text);
  std::string_view operator[](NameId id) const { return texts_[id]; }
  std::size_t size() const { return texts_.size(); }

 private:
  // Open addressing by the hash of the texts: a power-of-two number of slots, at most half of
  // them taken, each holding an id below 32 bits of its text's hash (so that most texts are
  // told apart without being read), an empty one holding empty_slot.
  static constexpr std::uint64_t empty_slot = ~std::uint64_t{0};
  std::vector<std::string> texts_;
  std::vector<std::uint64_t> slots_;
  NameId last_ = 0;  // the latest name asked for: consecutive records mostly share theirs
};

// The chains of block names that entities were inserted through, each kept once; index 0 is the
// empty chain of an entity drawn directly.
class BlockPaths {
 public:
  BlockPaths() : paths_(1) {}
  std::uint32_t intern(std::span<const NameId> blocks);
  std::span<const NameId> operator[](std::uint32_t id) const { return paths_[id]; }
  std::size_t size() const { return paths_.size(); }

 private:
  std::vector<std::vector<NameId>> paths_;
  std::map<std::vector<NameId>, std::uint32_t> ids_;
};

// The attributes of a drawing's entities, each set kept once; index 0 is the default set.
class AttributeTable {
 public:
  AttributeTable() : sets_(1) {}
  std::uint32_t intern(const Attributes& set);
  // Adds the set without looking for an equal one, for a set that no other entity shares.
  std::uint32_t add(const Attributes& set) {
    sets_.push_back(set);
    return static_cast<std::uint32_t>(sets_.size() - 1);
  }
  const Attributes& operator[](std::uint32_t id) const { return sets_[id]; }
  std::size_t size() const { return sets_.size(); }

 private:
  std::uint32_t find_or_add(const Attributes& set);

  // Open addressing as in Names: each slot an id plus one, 0 for an empty slot.
  std::vector<Attributes> sets_;
  std::vector<std::uint32_t> slots_;
  // The latest two sets asked for: the copies of a block often take turns between two.
  std::uint32_t recent_[2] = {0, 0};
};

// An entity record that the reader kept but did not turn into a shape.
struct Uninterpreted {
  std::string kind;  // the entity type as written
  std::optional<std::string> handle;
  std::optional<std::string> layer;
  std::uint32_t line = 0;
};

// Something the reader did not carry out, kept instead of failing.
namespace problem {
// An insert met its block again on the insert chain, or the chain was already 64 deep.
struct BlockCycle {
  std::string block;
  bool operator==(const BlockCycle&) const = default;
};
struct MissingBlock {
  std::string block;
  bool operator==(const MissingBlock&) const = default;
};
struct ExternalReference {
  std::string block;
  bool operator==(const ExternalReference&) const = default;
};
// Reading of entities stopped at the entity limit.
struct LimitExceeded {
  bool operator==(const LimitExceeded&) const = default;
};
// The character set was not established and a fallback was used; the code page is the header's
// value as found, or empty when the header names none.
struct EncodingUnknown {
  std::string code_page;
  bool operator==(const EncodingUnknown&) const = default;
};
}  // namespace problem
using Problem = std::variant<problem::BlockCycle, problem::MissingBlock, problem::ExternalReference,
                             problem::LimitExceeded, problem::EncodingUnknown>;

struct Drawing {
  static constexpr NameId no_name = 0xffffffffu;

  std::vector<std::string> layers;  // every layer-table entry, in table order
  std::vector<Entity> entities;     // in reading order, inserted blocks where the insert stood
  std::vector<Uninterpreted> uninterpreted;
  std::vector<Problem> problems;           // in the order met
  std::vector<std::string> hidden_layers;  // frozen or switched off, in table order
  std::optional<std::string> version;      // the release text as written, e.g. "AC1015"
  Units units = units::Unstated{};
  Names names;  // of the entities' layers, line types, blocks and odd handles
  BlockPaths block_paths;
  AttributeTable attributes;

  std::string_view layer(const Entity& e) const { return names[layer_id(e)]; }
  NameId layer_id(const Entity& e) const { return attributes[e.attributes_].layer; }
  std::optional<std::string_view> linetype(const Entity& e) const {
    const NameId id = attributes[e.attributes_].linetype;
    if (id == no_name) return std::nullopt;
    return names[id];
  }
  std::optional<std::string> handle(const Entity& e) const;
  // The handle as one number: equal numbers for equal handles, 0 for none.
  std::uint64_t handle_id(const Entity& e) const {
    return e.kind_ == Entity::arc ? attributes[e.attributes_].handle : e.handle();
  }
  // The names of the blocks the entity was inserted through, outermost first.
  std::vector<std::string_view> block_path(const Entity& e) const;
  // The entity's names, its handle among them.
  Attributes attributes_of(const Entity& e) const {
    Attributes set = attributes[e.attributes_];
    set.handle = handle_id(e);
    return set;
  }

  // Sets the entity's names, keeping each text once.
  void set_layer(Entity& e, std::string_view layer) {
    change_attributes(e, [&](Attributes& set) { set.layer = names.intern(layer); });
  }
  void set_linetype(Entity& e, std::optional<std::string_view> linetype) {
    change_attributes(e, [&](Attributes& set) { set.linetype = linetype ? names.intern(*linetype) : no_name; });
  }
  void set_handle(Entity& e, std::optional<std::string_view> handle) {
    change_attributes(e, [&](Attributes& set) { set.handle = handle_id_of(handle); });
  }
  void set_block_path(Entity& e, std::uint32_t block_path) {
    change_attributes(e, [&](Attributes& set) { set.block_path = block_path; });
  }
  // Sets the entity's names as `change` leaves them.
  template <class F>
  void change_attributes(Entity& e, F change) {
    Attributes set = attributes_of(e);
    change(set);
    set_attributes(e, set);
  }
  // Sets all of the entity's names at once; the handle is a handle_id of this drawing.
  void set_attributes(Entity& e, Attributes set);
  // The number a handle is held as, its text kept among the names when it is not plain.
  std::uint64_t handle_id_of(std::optional<std::string_view> handle);
  // An entity of this drawing with its names.
  Entity entity(Shape shape, std::string_view layer, std::optional<std::string_view> handle = {},
                std::optional<std::string_view> linetype = {});
};

}  // namespace kavrin_geom
