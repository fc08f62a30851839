// Reading a model: the frame and units checks, the kernel's import, and the walk of its label
// tree that measures each distinct body once and records every placed instance.

#include <cmath>
#include <unordered_map>

#include "kavrin_model/utf8.hpp"
#include "kavrin_solid/part21.hpp"
#include "kavrin_solid/read.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_solid::read {

namespace {

using kavrin_model::fail;
using Error = ReadError::Kind;

// Kernel failures of every kind become one error kind here, with the kernel's own text kept.
ReadError kernel_error(KernelError error) { return {Error::Kernel, std::move(error.text)}; }

// A rigid motion: orthonormal rows and determinant 1 within 1e-6, every entry finite.
bool rigid(const Placement& placement) {
  // NaN has to be caught here: the search for the largest term below compares with ">", which is
  // false for NaN, so such a matrix would pass as rigid.
  for (double v : placement.m) {
    if (!std::isfinite(v)) return false;
  }
  const auto& m = placement.m;
  const double a[3] = {m[0], m[1], m[2]}, b[3] = {m[4], m[5], m[6]}, c[3] = {m[8], m[9], m[10]};
  const auto dot = [](const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  // The determinant catches mirrorings. Their rows are orthonormal too, but the determinant is -1,
  // which gives a term of 2.
  const double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                     a[2] * (b[0] * c[1] - b[1] * c[0]);
  const double terms[] = {std::abs(dot(a, a) - 1), std::abs(dot(b, b) - 1), std::abs(dot(c, c) - 1),
                          std::abs(dot(a, b)),     std::abs(dot(a, c)),     std::abs(dot(b, c)),
                          std::abs(det - 1)};
  double largest = 0;
  for (double t : terms) largest = t > largest ? t : largest;
  return largest <= 1e-6;
}

// W × L as 3×4 affine matrices.
Placement compose(const Placement& w, const Placement& l) {
  // The bottom row is taken as 0 0 0 1, so the translation of w enters the last column only. With
  // no rotation, translations (10, 0, 0) and (1, 2, 3) give (11, 2, 3).
  Placement out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      double v = c == 3 ? w.m[static_cast<std::size_t>(4 * r + 3)] : 0;
      for (int k = 0; k < 3; ++k) v += w.m[static_cast<std::size_t>(4 * r + k)] * l.m[static_cast<std::size_t>(4 * k + c)];
      out.m[static_cast<std::size_t>(4 * r + c)] = v;
    }
  }
  return out;
}

// Also true for an empty text.
bool digits_only(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Depth-first walk of the label tree. Each occurrence refers to its part by index, so ten
// placements of one body give one part, measured once, and ten occurrences. The limits on depth,
// visits, occurrences and path bytes hold for the whole walk, over all roots.
struct Walk {
  Kernel& kernel;
  Handle document;
  std::vector<Part> parts;
  std::vector<Occurrence> occurrences;
  std::unordered_map<std::uint32_t, std::uint32_t> part_of;  // prototype label → part
  std::size_t visits = 0;
  std::size_t path_bytes = 0;

  kavrin_model::Status<ReadError> visit(std::uint32_t label, const std::vector<std::string>& parent,
                                        const Placement& placed, std::uint32_t depth) {
    // Every visit counts, recorded or not: shared empty sub-assemblies cannot fan out unbounded.
    if (depth > MAX_DEPTH || occurrences.size() >= MAX_OCCURRENCES || ++visits > MAX_VISITS) {
      // The depth limit also ends the walk when an assembly contains itself.
      return fail(ReadError{Error::TooLarge, {}});
    }
    auto info = kernel.label(document, label);
    if (!info.ok()) return fail(kernel_error(std::move(info).error()));
    // A label that refers to nothing is its own prototype, and then serves as the key as well.
    kernel::LabelInfo prototype = *info;
    std::uint32_t key = label;
    Placement world = placed;
    if (info->referred) {
      // Parts are measured once, unplaced, and a scale or shear would make those measurements
      // wrong for the instance.
      if (!rigid(info->placement)) {
        return fail(ReadError{Error::Kernel, "an instance is placed with a scale or a shear"});
      }
      auto referred = kernel.label(document, *info->referred);
      if (!referred.ok()) return fail(kernel_error(std::move(referred).error()));
      prototype = std::move(referred).value();
      key = *info->referred;
      // The parent's placement goes on the left, since the instance is placed in the coordinates
      // of its parent.
      world = compose(placed, info->placement);
    }
    const std::string prototype_name(kavrin_text::trim_white_space(prototype.name));
    std::string level(kavrin_text::trim_white_space(info->name));
    // An instance without a name, or with a mere number, takes the name of its prototype: "12"
    // placed from "Bolt" appears as "Bolt" in the path.
    if (level.empty() || digits_only(level)) level = prototype_name;
    std::vector<std::string> path = parent;
    path.push_back(std::move(level));

    if (prototype.assembly) {
      // The children hang on the prototype, so they are asked of key, not of label, and a shared
      // assembly is walked anew for each placement.
      auto children = kernel.children(document, key);
      if (!children.ok()) return fail(kernel_error(std::move(children).error()));
      for (std::uint32_t child : *children) KAVRIN_TRY(visit(child, path, world, depth + 1));
      return kavrin_model::Ok{};
    }
    if (!prototype.shape) return kavrin_model::Ok{};
    std::uint32_t part = 0;
    if (auto known = part_of.find(key); known != part_of.end()) {
      part = known->second;
    } else {
      auto faces = kernel.subs(*prototype.shape, kernel::ShapeKind::Face);
      if (!faces.ok()) return fail(kernel_error(std::move(faces).error()));
      // A shape without faces is neither a part nor an occurrence.
      if (faces->empty()) return kavrin_model::Ok{};
      auto measured = facts(kernel, *prototype.shape);
      if (!measured.ok()) return fail(kernel_error(std::move(measured).error()));
      part = static_cast<std::uint32_t>(parts.size());
      parts.push_back(Part{std::move(measured).value(), prototype_name, *prototype.shape});
      // Entered only after the measurement has succeeded, so the index refers to an existing part.
      part_of.emplace(key, part);
    }
    // Every occurrence stores its full path, so the total can grow much faster than the number of
    // labels. It is checked before the occurrence is stored.
    for (const auto& name : path) path_bytes += name.size();
    if (path_bytes > MAX_PATH_BYTES) return fail(ReadError{Error::TooLarge, {}});
    occurrences.push_back(Occurrence{std::move(path), part, world});
    return kavrin_model::Ok{};
  }
};

}  // namespace

// Checks the framing on the raw bytes, before any work in the kernel, then walks every root. It
// returns a model with at least one occurrence, or an error.
kavrin_model::Result<Model, ReadError> read(std::string_view bytes, Kernel& kernel) {
  switch (part21::framing(bytes)) {
    case part21::Framing::NotStep: return fail(ReadError{Error::NotStep, {}});
    case part21::Framing::Truncated: return fail(ReadError{Error::Truncated, {}});
    case part21::Framing::Framed: break;
  }
  // The unit scan and the kernel both get this repaired text, so they see the same statements.
  const std::string text = kavrin_model::lossy_utf8(bytes);
  Model model;
  model.units = part21::length_units(text);

  // Only this read makes shapes from here on: a failed read gives them back, with its document.
  auto mark = kernel.mark();
  if (!mark.ok()) return fail(kernel_error(std::move(mark).error()));
  auto document = kernel.open(text);
  if (!document.ok()) return fail(kernel_error(std::move(document).error()));
  // Used for failures after the document was opened. The results of closing and releasing are
  // dropped so that the caller gets the error that ended the read.
  const auto given_back = [&](ReadError error) {
    (void)kernel.close(*document);
    (void)kernel.release_since(*mark);
    return error;
  };
  auto roots = kernel.roots(*document);
  if (!roots.ok()) return fail(given_back(kernel_error(std::move(roots).error())));
  // One walk serves all roots, so a body shared between them is still measured once.
  Walk walk{kernel, *document, {}, {}, {}, 0, 0};
  for (std::uint32_t root : *roots) {
    auto visited = walk.visit(root, {}, Placement{}, 0);
    if (!visited.ok()) return fail(given_back(std::move(visited).error()));
  }
  // Reached when no label led to a shape with faces.
  if (walk.occurrences.empty()) return fail(given_back(ReadError{Error::Empty, {}}));
  model.parts = std::move(walk.parts);
  model.occurrences = std::move(walk.occurrences);
  // On success the document is left open and its handle goes out with the model, whose parts still
  // hold shape handles.
  model.document = *document;
  return model;
}

}  // namespace kavrin_solid::read
