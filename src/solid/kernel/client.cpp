// A kernel that runs apart, seen from the engine: handle book-keeping, requests, and the
// decoding of each answer into the operation's result.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "kavrin_model/json/write.hpp"
#include "kavrin_solid/kernel/wire.hpp"

namespace kavrin_solid::kernel::wire {

namespace json = kavrin_model::json;
using kavrin_model::fail;

namespace {

// Writes one request: the operation's name, then its arguments.
class Request {
 public:
  // Builds a JSON array whose closing bracket is added by done().
  // Request("subs").u(3).s("face").done() gives ["subs",3,"face"]; arguments stand in the order of
  // the calls.
  explicit Request(std::string_view operation) {
    text_ = "[";
    json::write_string(text_, operation);
  }
  Request& u(std::uint64_t n) {
    text_.push_back(',');
    json::write_u64(text_, n);
    return *this;
  }
  Request& f(double x) {  // a number that is not finite goes as null: the kernel refuses it
    text_.push_back(',');
    json::write_f64(text_, x);
    return *this;
  }
  Request& s(std::string_view word) {
    text_.push_back(',');
    json::write_string(text_, word);
    return *this;
  }
  // Adds one nested array as a single argument, as for a point or the twelve numbers of a
  // placement. An element that is not finite goes as null here too.
  template <std::size_t N>
  Request& list(const std::array<double, N>& numbers) {
    text_.append(",[");
    for (std::size_t i = 0; i < N; ++i) {
      if (i > 0) text_.push_back(',');
      json::write_f64(text_, numbers[i]);
    }
    text_.push_back(']');
    return *this;
  }
  // Moves the text out, so a request can be finished only once.
  std::string done() {
    text_.push_back(']');
    return std::move(text_);
  }

 private:
  std::string text_;
};

// The common text for an answer that is valid JSON but of the wrong type; it names both what was
// expected and what came.
KernelError wrong(std::string_view expected, const json::Value& found) {
  return {"the kernel's answer cannot be read: expected " + std::string(expected) + ", found " +
          json::describe(found)};
}

// A number of an answer; null stands for a number that is not finite.
std::optional<double> number(const json::Value& value) {
  if (value.is_null()) return std::numeric_limits<double>::quiet_NaN();
  if (const auto* n = value.as_number()) return n->as_f64();
  return std::nullopt;
}

// A null answer succeeds with NaN, so callers that need a finite number must test for it. Only a
// value that is neither a number nor null fails.
Result<double> one_number(const json::Value& value) {
  auto n = number(value);
  if (!n) return fail(wrong("a number", value));
  return *n;
}

// A whole number of 0 to 2^32 - 1.
std::optional<std::uint32_t> whole(const json::Value& value) {
  const auto* n = value.as_number();
  if (!n || n->kind != json::Number::Kind::Unsigned || n->u > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(n->u);
}

// Fractions, negative numbers and numbers above 2^32 - 1 fail instead of being rounded or cut to
// 32 bits, which could turn them into another handle.
Result<std::uint32_t> one_whole(const json::Value& value) {
  auto n = whole(value);
  if (!n) return fail(wrong("an unsigned 32-bit number", value));
  return *n;
}

// One bad item fails the whole list, so callers never see part of it.
Result<std::vector<std::uint32_t>> wholes(const json::Value& value) {
  const auto* list = value.as_array();
  if (!list) return fail(wrong("a list of numbers", value));
  std::vector<std::uint32_t> out;
  out.reserve(list->size());
  for (const auto& item : *list) {
    KAVRIN_TRY_ASSIGN(n, one_whole(item));
    out.push_back(n);
  }
  return out;
}

// The first N numbers of a list; a shorter list fails with `too_few`.
template <std::size_t N>
Result<std::array<double, N>> numbers(const json::Value& value, std::string_view too_few) {
  const auto* list = value.as_array();
  if (!list) return fail(wrong("a list of numbers", value));
  // Only a shorter list is refused; numbers after the first N are ignored.
  if (list->size() < N) return fail(KernelError{std::string(too_few)});
  std::array<double, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    auto n = number((*list)[i]);
    if (!n) return fail(wrong("a number", (*list)[i]));
    out[i] = *n;
  }
  return out;
}

constexpr std::string_view FEWER_THAN_THREE = "the kernel answered with fewer than three numbers";

// A point or direction of a geometry answer; too short is a malformed result of that kind.
std::optional<Vec3> point(const json::Value& value) {
  const auto* list = value.as_array();
  if (!list || list->size() < 3) return std::nullopt;
  Vec3 out{};
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = number((*list)[i]);
    if (!n) return std::nullopt;
    out[i] = *n;
  }
  return out;
}

// Used when the kind was recognised but the values that belong to it are missing or unreadable,
// whereas `wrong` is for an answer whose outer form does not fit.
KernelError malformed(std::string_view kind) {
  return {"memory error: malformed " + std::string(kind) + " geometry result"};
}

// The kind word decides how much of the list is read. A plane needs two vectors and a cylinder two
// vectors and a radius; the other kinds ignore whatever follows the word. A kind not named here
// becomes Other instead of an error.
Result<Surface> surface_of(const json::Value& value) {
  const auto* list = value.as_array();
  if (!list || list->empty() || !(*list)[0].as_string()) {
    return fail(wrong("a surface [kind, location, direction, radius]", value));
  }
  const std::string& kind = *(*list)[0].as_string();
  // Checks the index first, so a list that ends early gives none and is reported as malformed, not
  // read past its end.
  const auto at = [&](std::size_t i) -> std::optional<Vec3> {
    return i < list->size() ? point((*list)[i]) : std::nullopt;
  };
  if (kind == "plane") {
    auto location = at(1);
    auto normal = at(2);
    if (!location || !normal) return fail(malformed(kind));
    return Surface{Surface::Plane{*location, *normal}};
  }
  if (kind == "cylinder") {
    auto location = at(1);
    auto axis = at(2);
    std::optional<double> radius;
    // A missing radius stays empty and fails below, but a null one becomes NaN and passes.
    if (list->size() > 3) radius = number((*list)[3]);
    if (!location || !axis || !radius) return fail(malformed(kind));
    return Surface{Surface::Cylinder{*location, *axis, *radius}};
  }
  if (kind == "cone") return Surface{Surface::Cone{}};
  if (kind == "sphere") return Surface{Surface::Sphere{}};
  if (kind == "torus") return Surface{Surface::Torus{}};
  return Surface{Surface::Other{}};
}

// Works like surface_of: lines and unknown kinds need only the word, while a circle needs all five
// entries.
Result<EdgeCurve> curve_of(const json::Value& value) {
  const auto* list = value.as_array();
  if (!list || list->empty() || !(*list)[0].as_string()) {
    return fail(wrong("a curve [kind, centre, axis, x direction, radius]", value));
  }
  const std::string& kind = *(*list)[0].as_string();
  if (kind == "line") return EdgeCurve{EdgeCurve::Line{}};
  if (kind != "circle") return EdgeCurve{EdgeCurve::Other{}};
  // This check must come before the fixed indexes 1 to 4 below, which do not test the length
  // themselves.
  if (list->size() < 5) return fail(malformed(kind));
  auto centre = point((*list)[1]);
  auto axis = point((*list)[2]);
  auto x_direction = point((*list)[3]);
  auto radius = number((*list)[4]);
  if (!centre || !axis || !x_direction || !radius) return fail(malformed(kind));
  return EdgeCurve{EdgeCurve::Circle{*centre, *axis, *x_direction, *radius}};
}

// A label number or shape handle that may be absent: null, 0 or negative is none.
Result<std::optional<std::uint32_t>> optional_whole(const json::Value& value) {
  if (value.is_null()) return std::optional<std::uint32_t>();
  // Number 0 and the signed kind leave here as none. What remains must pass one_whole, so 2.5 or
  // 2^32 is an error and not an absent handle.
  const auto* n = value.as_number();
  if (n && (n->kind == json::Number::Kind::Signed || (n->kind == json::Number::Kind::Unsigned &&
                                                      n->u == 0))) {
    return std::optional<std::uint32_t>();
  }
  KAVRIN_TRY_ASSIGN(handle, one_whole(value));
  return std::optional<std::uint32_t>(handle);
}

// Entries are checked from left to right and the first bad one ends the reading with its own
// message. Nothing is entered in the client's books here; `label` does that once the whole entry
// has been read.
Result<LabelInfo> label_of(const json::Value& value) {
  const auto* list = value.as_array();
  if (!list || list->size() < 5 || !(*list)[0].as_string() || !(*list)[1].as_bool()) {
    return fail(wrong("a label [name, assembly, referred, placement, shape]", value));
  }
  LabelInfo info;
  info.name = *(*list)[0].as_string();
  info.assembly = *(*list)[1].as_bool();
  KAVRIN_TRY_ASSIGN(referred, optional_whole((*list)[2]));
  info.referred = referred;
  // The twelve numbers are taken in the order sent; a null among them arrives as NaN.
  KAVRIN_TRY_ASSIGN(placement, numbers<12>((*list)[3], "a placement with fewer than twelve numbers"));
  info.placement.m = placement;
  KAVRIN_TRY_ASSIGN(shape, optional_whole((*list)[4]));
  info.shape = shape;
  return info;
}

// Turns raw bytes into 32-bit values sent low byte first. T must be four bytes wide, since memcpy
// copies exactly four. One to three bytes left at the end are dropped, but mesh_of passes only
// multiples of twelve.
template <class T>
std::vector<T> block(std::string_view bytes) {
  std::vector<T> out(bytes.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i);
    const std::uint32_t word = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                               std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    // Copies the bit pattern, so a float keeps its exact value; assigning `word` would convert the
    // integer to a float instead.
    std::memcpy(&out[i], &word, 4);
  }
  return out;
}

// The JSON part holds only the counts; the numbers themselves are in the tail as four blocks:
// positions, normals, indices, groups. Counts [3,1,0] need 36 + 36 + 12 + 0 = 84 bytes.
Result<Mesh> mesh_of(const json::Value& value, std::string_view tail) {
  const auto* list = value.as_array();
  if (!list || list->size() != 3) return fail(wrong("the counts [V, T, G]", value));
  std::uint64_t counts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    KAVRIN_TRY_ASSIGN(n, one_whole((*list)[i]));
    counts[i] = n;
  }
  // Each entry is three 4-byte values. The counts are 64-bit, so 12 times the largest 32-bit count
  // cannot overflow.
  const std::uint64_t sizes[4] = {12 * counts[0], 12 * counts[0], 12 * counts[1], 12 * counts[2]};
  std::string_view blocks[4];
  for (std::size_t i = 0; i < 4; ++i) {
    // Each block is checked against what is left before it is cut off, so a large announced count
    // fails before memory is reserved for it. Bytes after the last block are ignored.
    if (sizes[i] > tail.size()) {
      return fail(KernelError{"the kernel's answer cannot be read: triangles shorter than announced"});
    }
    blocks[i] = tail.substr(0, static_cast<std::size_t>(sizes[i]));
    tail.remove_prefix(static_cast<std::size_t>(sizes[i]));
  }
  Mesh mesh;
  mesh.positions = block<float>(blocks[0]);
  mesh.normals = block<float>(blocks[1]);
  mesh.indices = block<std::uint32_t>(blocks[2]);
  const auto groups = block<std::uint32_t>(blocks[3]);
  // Each group is three consecutive words, pushed in the order they were sent.
  for (std::size_t i = 0; i + 2 < groups.size(); i += 3) {
    mesh.groups.push_back({groups[i], groups[i + 1], groups[i + 2]});
  }
  return mesh;
}

}  // namespace

KernelError Client::unreadable(const Unreadable& why) {
  return {"the kernel's answer cannot be read: " + why.reason};
}

// The single path for all requests: exchange, take the frame apart, then sort the outcome into the
// kernel's own error, an unreadable answer, or a value. `tail` is written only on success and may
// be null when the caller expects no raw bytes.
Result<json::Value> Client::ask(const std::string& request, std::string_view payload,
                                std::string* tail) {
  KAVRIN_TRY_ASSIGN(bytes, exchange(request, payload));
  auto read = read_answer(bytes);
  if (auto* error = std::get_if<KernelError>(&read.outcome)) return fail(std::move(*error));
  if (auto* why = std::get_if<Unreadable>(&read.outcome)) return fail(unreadable(*why));
  auto& answer = std::get<Answer>(read.outcome);
  // The tail is a view into the local `bytes`, so it has to be copied before this method returns.
  if (tail) *tail = std::string(answer.tail);
  return std::move(answer.value);
}

// `shapes_` holds sorted, separate spans [first, second). upper_bound finds the first span that
// starts after the handle, so only the span before it can contain the handle. With [1,4) and
// [7,9), handle 3 reaches [1,4) and is held; 5 reaches the same span and is not.
bool Client::holds_shape(Handle shape) const {
  auto it = std::upper_bound(shapes_.begin(), shapes_.end(), std::uint64_t{shape},
                             [](std::uint64_t h, const auto& span) { return h < span.first; });
  return it != shapes_.begin() && shape < std::prev(it)->second;
}

// Enters a handle while keeping the spans sorted, disjoint and never touching, which holds_shape
// and release_since rely on. Handles that rise one by one only lengthen the last span; a handle
// already held changes nothing.
Handle Client::keep(Handle shape) {
  const std::uint64_t h = shape;
  // Raised even for a handle already held, so it stays above every handle seen. The sum is 64-bit
  // and cannot wrap at 2^32 - 1.
  next_shape_ = std::max(next_shape_, h + 1);
  if (shapes_.empty() || h > shapes_.back().second) {
    shapes_.emplace_back(h, h + 1);
  } else if (h == shapes_.back().second) {
    ++shapes_.back().second;
  } else if (!holds_shape(shape)) {
    // Fills a gap before the last span. With [1,4) and [5,7), handle 4 goes in as [4,5), joins its
    // right neighbour to [4,7), then its left one to [1,7).
    auto it = std::lower_bound(shapes_.begin(), shapes_.end(), std::pair{h, h + 1});
    it = shapes_.insert(it, {h, h + 1});
    // Joins the neighbours it touches.
    if (std::next(it) != shapes_.end() && std::next(it)->first == it->second) {
      it->second = std::next(it)->second;
      shapes_.erase(std::next(it));
    }
    if (it != shapes_.begin() && std::prev(it)->second == it->first) {
      std::prev(it)->second = it->second;
      shapes_.erase(it);
    }
  }
  return shape;
}

// Empties the books without asking the kernel. `next_shape_` and `next_document_` keep their
// values.
void Client::forget_all() {
  shapes_.clear();
  documents_.clear();
}

// Answers from the local books, so an unknown handle fails without a request being sent.
Status Client::look_up(Handle shape) const {
  if (!holds_shape(shape)) return fail(KernelError{"no shape " + std::to_string(shape)});
  return kavrin_model::Ok{};
}

Status Client::look_up_document(Handle document) const {
  if (!holds_document(document)) return fail(KernelError{"no document " + std::to_string(document)});
  return kavrin_model::Ok{};
}

// Shared by the operations that create a shape. The new handle must be kept before it is returned,
// or the next call that uses it would fail in look_up.
Result<Handle> Client::made(const std::string& request) {
  KAVRIN_TRY_ASSIGN(value, ask(request));
  KAVRIN_TRY_ASSIGN(shape, one_whole(value));
  return keep(shape);
}

// The STEP text travels as the payload beside the request, not inside its JSON. The document is
// entered only once its number has been read.
Result<Handle> Client::open(std::string_view step_text) {
  KAVRIN_TRY_ASSIGN(value, ask(Request("open").done(), step_text));
  KAVRIN_TRY_ASSIGN(document, one_whole(value));
  documents_.insert(document);
  next_document_ = std::max(next_document_, std::uint64_t{document} + 1);
  return document;
}

Status Client::close(Handle document) {
  KAVRIN_TRY(look_up_document(document));
  // Forgotten before the kernel is asked, so the handle is gone even when the request fails, and a
  // second close ends in look_up_document.
  documents_.erase(document);
  KAVRIN_TRY(ask(Request("close").u(document).done()));
  return kavrin_model::Ok{};
}

Result<std::vector<std::uint32_t>> Client::roots(Handle document) {
  KAVRIN_TRY(look_up_document(document));
  KAVRIN_TRY_ASSIGN(value, ask(Request("roots").u(document).done()));
  return wholes(value);
}

// Only the document is checked here; the label number goes to the kernel as given.
Result<std::vector<std::uint32_t>> Client::children(Handle document, std::uint32_t label) {
  KAVRIN_TRY(look_up_document(document));
  KAVRIN_TRY_ASSIGN(value, ask(Request("children").u(document).u(label).done()));
  return wholes(value);
}

Result<LabelInfo> Client::label(Handle document, std::uint32_t label) {
  KAVRIN_TRY(look_up_document(document));
  KAVRIN_TRY_ASSIGN(value, ask(Request("label").u(document).u(label).done()));
  KAVRIN_TRY_ASSIGN(info, label_of(value));
  // A label can bring a shape handle the client has not met, and it must be entered before `subs`,
  // `volume` and the like will accept it.
  if (info.shape) keep(*info.shape);
  return info;
}

Result<std::vector<Handle>> Client::subs(Handle shape, ShapeKind kind) {
  KAVRIN_TRY(look_up(shape));
  KAVRIN_TRY_ASSIGN(value, ask(Request("subs").u(shape).s(kind_name(kind)).done()));
  KAVRIN_TRY_ASSIGN(handles, wholes(value));
  // The list is read completely before the first handle is kept, so a bad answer enters none of
  // them.
  for (Handle h : handles) keep(h);
  return handles;
}

Result<std::vector<std::uint32_t>> Client::edges_of(Handle shape, Handle face) {
  KAVRIN_TRY(look_up(shape));
  KAVRIN_TRY(look_up(face));
  KAVRIN_TRY_ASSIGN(value, ask(Request("edges_of").u(shape).u(face).done()));
  // Looks for a signed number first, because `wholes` would report it as an answer that cannot be
  // read. Here it means that the face has an edge the shape lacks. An answer that is no list falls
  // through to `wholes`, which names the fault.
  if (const auto* list = value.as_array()) {
    for (const auto& item : *list) {
      const auto* n = item.as_number();
      if (n && n->kind == json::Number::Kind::Signed) {
        return fail(KernelError{"an edge of the face is not an edge of the shape"});
      }
    }
  }
  return wholes(value);
}

Result<bool> Client::valid(Handle shape) {
  KAVRIN_TRY(look_up(shape));
  KAVRIN_TRY_ASSIGN(value, ask(Request("valid").u(shape).done()));
  if (const bool* b = value.as_bool()) return *b;
  return fail(wrong("a boolean", value));
}

// The result can be NaN, since null is read as a number that is not finite.
Result<double> Client::volume(Handle shape) {
  KAVRIN_TRY(look_up(shape));
  KAVRIN_TRY_ASSIGN(value, ask(Request("volume").u(shape).done()));
  return one_number(value);
}

Result<double> Client::area(Handle shape) {
  KAVRIN_TRY(look_up(shape));
  KAVRIN_TRY_ASSIGN(value, ask(Request("area").u(shape).done()));
  return one_number(value);
}

Result<Vec3> Client::centre(Handle shape) {
  KAVRIN_TRY(look_up(shape));
  KAVRIN_TRY_ASSIGN(value, ask(Request("centre").u(shape).done()));
  return numbers<3>(value, FEWER_THAN_THREE);
}

Result<std::array<double, 9>> Client::inertia(Handle shape) {
  KAVRIN_TRY(look_up(shape));
  KAVRIN_TRY_ASSIGN(value, ask(Request("inertia").u(shape).done()));
  return numbers<9>(value, "an inertia matrix with fewer than nine numbers");
}

Result<std::array<double, 6>> Client::bounds(Handle shape) {
  KAVRIN_TRY(look_up(shape));
  KAVRIN_TRY_ASSIGN(value, ask(Request("bounds").u(shape).done()));
  return numbers<6>(value, "a bounding box with fewer than six numbers");
}

Result<Surface> Client::surface(Handle face) {
  KAVRIN_TRY(look_up(face));
  KAVRIN_TRY_ASSIGN(value, ask(Request("surface").u(face).done()));
  return surface_of(value);
}

Result<std::array<double, 4>> Client::uv(Handle face) {
  KAVRIN_TRY(look_up(face));
  KAVRIN_TRY_ASSIGN(value, ask(Request("uv").u(face).done()));
  return numbers<4>(value, "parameter bounds with fewer than four numbers");
}

// A parameter that is not finite is still sent, as null, and the kernel's refusal comes back as
// the error.
Result<Vec3> Client::point_on(Handle face, double u, double v) {
  KAVRIN_TRY(look_up(face));
  KAVRIN_TRY_ASSIGN(value, ask(Request("point_on").u(face).f(u).f(v).done()));
  return numbers<3>(value, FEWER_THAN_THREE);
}

Result<EdgeCurve> Client::curve(Handle edge) {
  KAVRIN_TRY(look_up(edge));
  KAVRIN_TRY_ASSIGN(value, ask(Request("curve").u(edge).done()));
  return curve_of(value);
}

Result<std::array<double, 2>> Client::range(Handle edge) {
  KAVRIN_TRY(look_up(edge));
  KAVRIN_TRY_ASSIGN(value, ask(Request("range").u(edge).done()));
  return numbers<2>(value, "a parameter range with fewer than two numbers");
}

Result<Vec3> Client::point_at(Handle edge, double parameter) {
  KAVRIN_TRY(look_up(edge));
  KAVRIN_TRY_ASSIGN(value, ask(Request("point_at").u(edge).f(parameter).done()));
  return numbers<3>(value, FEWER_THAN_THREE);
}

Result<double> Client::length(Handle edge) {
  KAVRIN_TRY(look_up(edge));
  KAVRIN_TRY_ASSIGN(value, ask(Request("length").u(edge).done()));
  return one_number(value);
}

Result<bool> Client::contains(Handle shape, const Vec3& point) {
  KAVRIN_TRY(look_up(shape));
  KAVRIN_TRY_ASSIGN(value, ask(Request("contains").u(shape).list(point).done()));
  if (const bool* b = value.as_bool()) return *b;
  return fail(wrong("a boolean", value));
}

Result<Handle> Client::moved(Handle shape, const Placement& placement) {
  KAVRIN_TRY(look_up(shape));
  return made(Request("moved").u(shape).list(placement.m).done());
}

Result<Handle> Client::mirrored(Handle shape, const Vec3& point, const Vec3& normal) {
  KAVRIN_TRY(look_up(shape));
  return made(Request("mirrored").u(shape).list(point).list(normal).done());
}

// The operands are looked up in order, so with both unknown the error names `a`. The result is a
// new handle, and both operands stay in the books.
Result<Handle> Client::cut(Handle a, Handle b) {
  KAVRIN_TRY(look_up(a));
  KAVRIN_TRY(look_up(b));
  return made(Request("cut").u(a).u(b).done());
}

Result<Handle> Client::common(Handle a, Handle b) {
  KAVRIN_TRY(look_up(a));
  KAVRIN_TRY(look_up(b));
  return made(Request("common").u(a).u(b).done());
}

Result<Mesh> Client::mesh(Handle shape, double linear, double angular) {
  KAVRIN_TRY(look_up(shape));
  std::string tail;
  // The only request that asks for the tail, because the triangles come as raw bytes after the
  // JSON counts.
  KAVRIN_TRY_ASSIGN(value, ask(Request("mesh").u(shape).f(linear).f(angular).done(), {}, &tail));
  return mesh_of(value, tail);
}

// The number returned is a bound on shape handles: release_since(mark) drops those equal to it or
// above and keeps those below.
Result<std::uint32_t> Client::mark() {
  KAVRIN_TRY_ASSIGN(value, ask(Request("mark").done()));
  return one_whole(value);
}

// Drops spans from the back while they reach past the mark. With [1,4) and [6,9) and mark 3, [6,9)
// goes and [1,4) becomes [1,3), which ends the loop. Documents are untouched and `next_shape_` is
// not lowered.
Status Client::release_since(std::uint32_t mark) {
  while (!shapes_.empty() && shapes_.back().second > mark) {
    if (shapes_.back().first >= mark) {
      shapes_.pop_back();
    } else {
      shapes_.back().second = mark;
    }
  }
  // Asked after the local books are trimmed, so the handles stay forgotten even if the request
  // fails.
  KAVRIN_TRY(ask(Request("release_since").u(mark).done()));
  return kavrin_model::Ok{};
}

}  // namespace kavrin_solid::kernel::wire
