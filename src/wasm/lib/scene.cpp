// "model.scene": one or two STEP models read and compared through the page's kernel as the
// run's model step does, every part and every piece of added or removed material triangulated.
// The answer describes parts, placements, facts and pairs; the meshes travel as one output.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "fields.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_solid/compare.hpp"
#include "kavrin_solid/read.hpp"
#include "kavrin_wasm/answer.hpp"
#include "kavrin_wasm/kernel.hpp"
#include "kavrin_wasm/state.hpp"

namespace kavrin_wasm {

namespace json = kavrin_model::json;
namespace kernel = kavrin_solid::kernel;
namespace compare = kavrin_solid::compare;
using kavrin_model::fail;
using kavrin_solid::read::Model;

namespace {

// Goes to the kernel with the chord for each mesh. Unlike the chord, it stays the same whatever
// the size of the model.
constexpr double kAngularDeflection = 0.35;

// The largest box width of any placed part (widths that are no number or negative count as 0).
double model_size(const Model& model) {
  // A model without occurrences keeps this 0, and the clamp in model_scene then gives the smallest
  // chord. A part that is never placed does not count, and placements do not enter, since the box
  // is the part's own.
  double size = 0;
  for (const auto& occurrence : model.occurrences) {
    const auto& box = model.parts[occurrence.part].facts.bounds;
    for (int axis = 0; axis < 3; ++axis) {
      // The box holds three lows and then three highs, so axis 1 is box[4] - box[1].
      const double width = box[axis + 3] - box[axis];
      if (width > size) size = width;  // false for NaN
    }
  }
  return size;
}

void number(std::string& out, double value) { json::write_f64(out, value); }

// Writes null for an absent value, so that a reader can tell "not known" from a measured 0.
void optional_number(std::string& out, const std::optional<double>& value) {
  if (value) number(out, *value);
  else out += "null";
}

template <class List>
void numbers(std::string& out, const List& values) {
  out.push_back('[');
  bool first = true;
  for (const auto value : values) {
    if (!first) out.push_back(',');
    first = false;
    number(out, static_cast<double>(value));
  }
  out.push_back(']');
}

// The counterpart of numbers for unsigned values: they go to the writer as integers and not by way
// of double. An empty list gives [].
template <class List>
void wholes(std::string& out, const List& values) {
  out.push_back('[');
  bool first = true;
  for (const auto value : values) {
    if (!first) out.push_back(',');
    first = false;
    json::write_u64(out, value);
  }
  out.push_back(']');
}

void optional_whole(std::string& out, const std::optional<std::uint32_t>& value) {
  if (value) json::write_u64(out, *value);
  else out += "null";
}

// Several keys differ from the field names: solids become "bodies", open_edges "free_edges", a
// round's start "from" and its hole "hollow". Volume may be null, while area is written as a
// number in every case.
void write_facts(std::string& out, const kavrin_solid::read::Facts& facts) {
  out += R"({"bodies":)";
  json::write_u64(out, facts.solids);
  out += facts.closed ? R"(,"closed":true)" : R"(,"closed":false)";
  out += facts.valid ? R"(,"valid":true)" : R"(,"valid":false)";
  out += R"(,"free_edges":)";
  json::write_u64(out, facts.open_edges);
  out += R"(,"volume":)";
  optional_number(out, facts.volume);
  out += R"(,"area":)";
  number(out, facts.area);
  out += R"(,"centre":)";
  numbers(out, facts.centre);
  out += R"(,"moments":)";
  numbers(out, facts.moments);
  out += R"(,"axes":[)";
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) out.push_back(',');
    numbers(out, facts.axes[i]);
  }
  out += R"(],"bounds":)";
  numbers(out, facts.bounds);
  out += R"(,"faces":{)";
  bool first = true;
  // The fixed list gives each answer the same six keys in the same order, with 0 for a kind the
  // part does not have. A kind in the map but not in this list would not be written.
  for (const char* kind : {"plane", "cylinder", "cone", "sphere", "torus", "other"}) {
    if (!first) out.push_back(',');
    first = false;
    json::write_string(out, kind);
    out.push_back(':');
    const auto found = facts.surfaces.find(kind);
    json::write_u64(out, found == facts.surfaces.end() ? 0 : found->second);
  }
  out += R"(},"rounds":[)";
  for (std::size_t i = 0; i < facts.rounds.size(); ++i) {
    const auto& round = facts.rounds[i];
    if (i > 0) out.push_back(',');
    out += R"({"point":)";
    numbers(out, round.point);
    out += R"(,"axis":)";
    numbers(out, round.axis);
    out += R"(,"radius":)";
    number(out, round.radius);
    out += R"(,"length":)";
    number(out, round.length);
    out += R"(,"from":)";
    number(out, round.start);
    out += R"(,"hollow":)";
    // Three states: null while it is unset, else true or false. The unset case must be tested
    // first, because the second test dereferences the value.
    out += !round.hole ? "null" : *round.hole ? "true" : "false";
    out += R"(,"faces":)";
    wholes(out, round.faces);
    out.push_back('}');
  }
  out += "]}";
}

// Five verdicts are plain strings and three are an object with the reason under "unclear", so a
// reader must accept both forms. A new enumerator needs its own case: leaving the switch without a
// match writes nothing, and the key before it would have no value.
void write_verdict(std::string& out, compare::Verdict verdict) {
  switch (verdict) {
    case compare::Verdict::Same: out += R"("same")"; return;
    case compare::Verdict::WithinTolerance: out += R"("within_tolerance")"; return;
    case compare::Verdict::Changed: out += R"("changed")"; return;
    case compare::Verdict::Added: out += R"("added")"; return;
    case compare::Verdict::Removed: out += R"("removed")"; return;
    case compare::Verdict::NotCompared: out += R"({"unclear":"open"})"; return;
    case compare::Verdict::DifferenceUnclear: out += R"({"unclear":"boolean"})"; return;
    case compare::Verdict::PoseUnclear: out += R"({"unclear":"pose"})"; return;
  }
}

// The views point at string literals, so they stay valid after the call. The return after the
// switch serves a value outside the four enumerators.
std::string_view hole_kind(compare::HoleChangeKind kind) {
  switch (kind) {
    case compare::HoleChangeKind::Diameter: return "diameter";
    case compare::HoleChangeKind::Depth: return "depth";
    case compare::HoleChangeKind::Added: return "added";
    case compare::HoleChangeKind::Removed: return "removed";
  }
  return "removed";
}

// The meshes one after another: positions, normals, then triangles of each, little-endian.
class Meshes {
 public:
  // Holds the kernel by reference, so the kernel must outlive this object. One chord serves all
  // meshes, which lets the answer state it once as chord_mm.
  Meshes(kernel::Kernel& kernel, double chord) : kernel_(kernel), chord_(chord) {}

  // Meshes the shape and writes its `Mesh` object; false when the kernel fails.
  bool append(std::string& out, kernel::Handle shape) {
    // Meshing comes before any writing, so a failure adds nothing to the text or to the bytes.
    auto mesh = kernel_.mesh(shape, chord_, kAngularDeflection);
    if (!mesh) return false;
    out += R"({"at":)";
    // The offset must be read before the three put calls below, which move the end. With 12
    // position values, 12 normal values and 6 indices a mesh takes 30 words of 4 bytes, so after a
    // first mesh at 0 the next one starts at 120.
    json::write_u64(out, bytes_.size());
    out += R"(,"vertices":)";
    json::write_u64(out, mesh->positions.size() / 3);
    out += R"(,"triangles":)";
    json::write_u64(out, mesh->indices.size() / 3);
    out += R"(,"faces":[)";
    for (std::size_t i = 0; i < mesh->groups.size(); ++i) {
      if (i > 0) out.push_back(',');
      wholes(out, mesh->groups[i]);
    }
    out += "]}";
    // The object gives only the start and the counts, so a reader finds each block by this order.
    // Changing it changes the binary format.
    put(mesh->positions);
    put(mesh->normals);
    put(mesh->indices);
    return true;
  }

  // Moves the bytes out, so it belongs after the last append.
  std::string take() { return std::move(bytes_); }

 private:
  // T must be a type of exactly 4 bytes, because the copy below reads 4 bytes of each value.
  template <class T>
  void put(const std::vector<T>& values) {
    for (const T value : values) {
      std::uint32_t word;
      std::memcpy(&word, &value, 4);
      // Shifting puts the lowest byte first whatever the byte order of the machine: 0x01020304 is
      // stored as 04 03 02 01. The shift binds tighter than the mask.
      for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>(word >> (8 * i) & 0xff));
    }
  }

  kernel::Kernel& kernel_;
  double chord_;
  std::string bytes_;
};

// The `SideScene` of a model, its parts meshed in order.
bool write_side(std::string& out, const Model& model, Meshes& meshes) {
  out += R"({"units":[)";
  for (std::size_t i = 0; i < model.units.size(); ++i) {
    if (i > 0) out.push_back(',');
    json::write_string(out, model.units[i]);
  }
  out += R"(],"parts":[)";
  for (std::size_t i = 0; i < model.parts.size(); ++i) {
    const auto& part = model.parts[i];
    if (i > 0) out.push_back(',');
    out += R"({"name":)";
    json::write_string(out, part.name);
    out += R"(,"facts":)";
    write_facts(out, part.facts);
    out += R"(,"mesh":)";
    // A failure here leaves the text in the middle of an object, so the caller must drop it and
    // not close it.
    if (!meshes.append(out, part.shape)) return false;
    out.push_back('}');
  }
  out += R"(],"placed":[)";
  for (std::size_t i = 0; i < model.occurrences.size(); ++i) {
    const auto& occurrence = model.occurrences[i];
    if (i > 0) out.push_back(',');
    out += R"({"path":[)";
    for (std::size_t k = 0; k < occurrence.path.size(); ++k) {
      if (k > 0) out.push_back(',');
      json::write_string(out, occurrence.path[k]);
    }
    out += R"(],"part":)";
    // An index into the "parts" array above. A part placed a hundred times is therefore described
    // and meshed once.
    json::write_u64(out, occurrence.part);
    out += R"(,"placement":)";
    numbers(out, occurrence.placement.m);
    out.push_back('}');
  }
  out += "]}";
  return true;
}

// No material is a success written as null; false means that the kernel could not mesh a shape
// that is there.
bool write_material(std::string& out, const std::optional<kernel::Handle>& shape, Meshes& meshes) {
  if (!shape) {
    out += "null";
    return true;
  }
  return meshes.append(out, *shape);
}

// Values of the two sides travel as two-element arrays, a first, with null for a side that has
// none. Returns false as soon as one of the two material meshes fails, with the text left
// unfinished.
bool write_pair(std::string& out, const compare::Pair& pair, Meshes& meshes) {
  out += R"({"a":)";
  optional_whole(out, pair.occurrence_a);
  out += R"(,"b":)";
  optional_whole(out, pair.occurrence_b);
  out += R"(,"verdict":)";
  write_verdict(out, pair.verdict);
  out += R"(,"moved":)";
  if (pair.motion) {
    out += R"({"shift_mm":)";
    number(out, pair.motion->distance);
    out += R"(,"angle_rad":)";
    number(out, pair.motion->angle);
    out.push_back('}');
  } else {
    out += "null";
  }
  out += pair.mirror ? R"(,"mirrored":true)" : R"(,"mirrored":false)";
  out += R"(,"volume":[)";
  optional_number(out, pair.volume_a);
  out.push_back(',');
  optional_number(out, pair.volume_b);
  out += R"(],"area":[)";
  optional_number(out, pair.area_a);
  out.push_back(',');
  optional_number(out, pair.area_b);
  out += R"(],"bodies":[)";
  optional_whole(out, pair.solids_a);
  out.push_back(',');
  optional_whole(out, pair.solids_b);
  out += R"(],"removed_mm3":)";
  number(out, pair.removed_volume);
  out += R"(,"added_mm3":)";
  number(out, pair.added_volume);
  out += R"(,"holes":[)";
  for (std::size_t i = 0; i < pair.holes.size(); ++i) {
    const auto& hole = pair.holes[i];
    if (i > 0) out.push_back(',');
    out += R"({"kind":")";
    out += hole_kind(hole.kind);
    out += R"(","before":)";
    optional_number(out, hole.value_a);
    out += R"(,"after":)";
    optional_number(out, hole.value_b);
    out += R"(,"faces_a":)";
    wholes(out, hole.faces_a);
    out += R"(,"faces_b":)";
    wholes(out, hole.faces_b);
    out += R"(,"at":)";
    numbers(out, hole.position);
    out.push_back('}');
  }
  out += R"(],"extents":[)";
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (axis > 0) out.push_back(',');
    out.push_back('[');
    // The sizes lie in twos per axis, so axis 1 uses entries 2 and 3. Without sizes the array
    // still has three entries, each [null,null].
    optional_number(out, pair.sizes ? std::optional((*pair.sizes)[2 * axis]) : std::nullopt);
    out.push_back(',');
    optional_number(out, pair.sizes ? std::optional((*pair.sizes)[2 * axis + 1]) : std::nullopt);
    out.push_back(']');
  }
  out += R"(],"align":)";
  // The alignment relates two occurrences, so it is written only when the pair has both.
  if (pair.occurrence_a && pair.occurrence_b) numbers(out, pair.alignment.m);
  else out += "null";
  out += R"(,"removed":)";
  if (!write_material(out, pair.removed_shape, meshes)) return false;
  out += R"(,"added":)";
  if (!write_material(out, pair.added_shape, meshes)) return false;
  out.push_back('}');
  return true;
}

// An optional text field of the operation (null is left out); anything else is refused.
kavrin_model::Result<std::optional<std::string>, std::string> file_field(
    const json::Object& op, std::string_view name) {
  const json::Value* value = op.find(name);
  // A missing field and an explicit null both give an empty optional, which the caller takes as no
  // file on that side.
  if (!value || value->is_null()) return std::optional<std::string>();
  const std::string* text = value->as_string();
  if (!text) return fail(answer::invalid(std::string(name) + ": expected a text"));
  return std::optional<std::string>(*text);
}

// Closes the documents read and releases every shape made since the mark, on every way out.
class Opened {
 public:
  Opened(kernel::Kernel& kernel, std::uint32_t mark) : kernel_(kernel), mark_(mark) {}
  // The body runs before the members are destroyed, so the models are still whole while their
  // documents are closed. Shapes go after the documents, including those of a read that failed and
  // left no model. Results are dropped because a destructor has no way to report them.
  ~Opened() {
    for (const auto& model : models) {
      if (model) (void)kernel_.close(model->document);
    }
    (void)kernel_.release_since(mark_);
  }
  // A copy would close the same documents and release the same shapes a second time.
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;

  std::optional<Model> models[2];

 private:
  kernel::Kernel& kernel_;
  std::uint32_t mark_;
};

}  // namespace

ModuleState::Answer ModuleState::model_scene(const Call& call) {
  KAVRIN_TRY_ASSIGN(spec_text, fields::text(call.op, "spec"));
  auto spec = kavrin_model::contract::RunSpec::from_json(spec_text);
  if (!spec) return fail(answer::invalid(spec.error().display()));
  KAVRIN_TRY_ASSIGN(file_a, file_field(call.op, "file_a"));
  KAVRIN_TRY_ASSIGN(file_b, file_field(call.op, "file_b"));
  const std::optional<std::string>* files[2] = {&file_a, &file_b};
  Delivery* deliveries[2] = {nullptr, nullptr};
  const std::uint32_t handles[2] = {call.a, call.b};
  for (int side = 0; side < 2; ++side) {
    // The handle is looked up only for a side that names a file, so a one-sided call may pass any
    // number for the other side. Where no file is named the pointer stays null, and the loops
    // below skip that side.
    if (*files[side] && !(deliveries[side] = find(handles[side]))) {
      return fail(answer::stale("no such delivery"));
    }
  }
  if (!file_a && !file_b) return fail(answer::invalid("no file"));

  HostKernel kernel(host_);
  if (!kernel.ready()) return answer::none("kernel");
  // Taken before anything is read, so that the release in Opened covers every shape made from here
  // on.
  auto mark = kernel.mark();
  if (!mark) return answer::none("unreadable");
  // Declared after the kernel and so destroyed before it, as its destructor still calls the
  // kernel.
  Opened opened(kernel, *mark);
  // Both names are checked before either model is read: a missing file_b is reported without first
  // spending time on file_a.
  for (int side = 0; side < 2; ++side) {
    if (!*files[side]) continue;
    const auto& package_files = deliveries[side]->package.files();
    const auto found = package_files.find(**files[side]);
    if (found == package_files.end()) return answer::none("missing");
  }
  for (int side = 0; side < 2; ++side) {
    if (!*files[side]) continue;
    const std::string& bytes = deliveries[side]->package.files().find(**files[side])->second;
    auto model = kavrin_solid::read::read(bytes, kernel);
    // If side b fails here, Opened still closes the document of side a.
    if (!model) return answer::none("unreadable");
    opened.models[side] = std::move(model).value();
  }
  const auto& [model_a, model_b] = opened.models;
  std::optional<compare::Comparison> comparison;
  if (model_a && model_b) {
    // Compares the contents and not the names or handles, so equal files in two different
    // deliveries count as the same.
    const bool same_bytes = deliveries[0]->package.files().find(*file_a)->second ==
                            deliveries[1]->package.files().find(*file_b)->second;
    auto compared = compare::compare(kernel, *model_a, *model_b,
                                     spec->tolerance_profile.compare_abs_mm, same_bytes);
    if (!compared) return answer::none("unreadable");
    comparison = std::move(compared).value();
  }

  // The larger of the two sides decides, with 0 for an absent one, so both models and the compared
  // material are meshed with the same chord.
  const double size = std::max(model_a ? model_size(*model_a) : 0.0,
                               model_b ? model_size(*model_b) : 0.0);
  // A thousandth of the size within fixed limits: 500 gives 0.5, 10 would give 0.01 and is raised
  // to 0.02, and 5000 would give 5 and is cut to 2.
  const double chord = std::clamp(size * 0.001, 0.02, 2.0);
  Meshes meshes(kernel, chord);
  std::string out = R"({"scene":{"a":)";
  for (int side = 0; side < 2; ++side) {
    if (side == 1) out += R"(,"b":)";
    if (!opened.models[side]) {
      out += "null";
    } else if (!write_side(out, *opened.models[side], meshes)) {
      return answer::none("unreadable");
    }
  }
  out += R"(,"pairs":[)";
  // With a single model there is no comparison, and "pairs" stays an empty array.
  if (comparison) {
    for (std::size_t i = 0; i < comparison->pairs.size(); ++i) {
      if (i > 0) out.push_back(',');
      if (!write_pair(out, comparison->pairs[i], meshes)) return answer::none("unreadable");
    }
  }
  out += R"(],"chord_mm":)";
  number(out, chord);
  out += "}}";
  // Must follow the last pair, since pairs append meshes too and each "at" counts from the start
  // of these bytes. The early returns above come before this line, so they never place half a set
  // of meshes in the output.
  output_ = meshes.take();
  return out;
}

}  // namespace kavrin_wasm
