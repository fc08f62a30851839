#pragma once
// Reading one STEP model through the kernel: its declared units, its distinct bodies with their
// measured facts, and every placed instance with its world placement.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kavrin_solid/kernel.hpp"

namespace kavrin_solid::read {

using kernel::Handle;
using kernel::Kernel;
using kernel::KernelError;
using kernel::Placement;
using kernel::Vec3;

// A full cylinder of a body: a bore or a pin.
struct Round {
  std::vector<std::uint32_t> faces;  // positions in the body's face list
  Vec3 point;                        // a point of the axis
  Vec3 axis;                         // unit direction
  double radius = 0;
  double length = 0;  // extent of the faces along the axis
  double start = 0;   // lowest axial position, from `point` along `axis`
  std::optional<bool> hole;  // absent when the body is not closed and valid
};

// The measured facts of one body in its own coordinates.
struct Facts {
  std::optional<double> volume;  // only when closed
  std::vector<Round> rounds;
  double area = 0;
  Vec3 centre{};
  std::array<double, 3> moments{};
  std::array<Vec3, 3> axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<double, 6> bounds{};
  std::map<std::string, std::uint32_t> surfaces;
  std::uint32_t solids = 0;
  std::uint32_t open_edges = 0;
  bool closed = false;
  bool valid = false;
};

kernel::Result<Facts> facts(Kernel& kernel, Handle shape);

// The full cylinders among the faces; `hole` is tested only when `closed_and_valid`.
kernel::Result<std::vector<Round>> rounds(Kernel& kernel, Handle body,
                                          const std::vector<Handle>& faces,
                                          const std::vector<kernel::Surface>& surfaces,
                                          double diagonal, bool closed_and_valid);

struct Part {
  Facts facts;
  std::string name;  // the prototype's name, trimmed
  Handle shape = 0;
};

struct Occurrence {
  std::vector<std::string> path;  // one name per level from the root
  std::uint32_t part = 0;
  Placement placement;  // world placement
};

struct Model {
  std::vector<std::string> units;
  std::vector<Part> parts;
  std::vector<Occurrence> occurrences;  // never empty
  Handle document = 0;                  // still open: the holder closes it
};

struct ReadError {
  enum class Kind { NotStep, Truncated, Kernel, Empty, TooLarge };
  Kind kind;
  std::string text;  // the kernel's text for Kernel
  bool operator==(const ReadError&) const = default;
};

// Limits of one walk.
constexpr std::uint32_t MAX_DEPTH = 64;
constexpr std::size_t MAX_OCCURRENCES = 200'000;
constexpr std::size_t MAX_VISITS = 1'000'000;
constexpr std::size_t MAX_PATH_BYTES = 64u << 20;

// Reads the STEP bytes. On failure after the kernel opened the file, the document is closed and
// every shape made by this read is released.
kavrin_model::Result<Model, ReadError> read(std::string_view bytes, Kernel& kernel);

}  // namespace kavrin_solid::read
