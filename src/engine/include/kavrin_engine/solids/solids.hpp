#pragma once
// The model step of a run: the STEP models of both sides read through the geometry kernel, paired
// file by file, compared body by body and cross-checked against the part drawings of their name;
// one match per model or model pair.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kavrin_engine/findings/diagnostic.hpp"
#include "kavrin_engine/package/package.hpp"
#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_model/contract/match.hpp"
#include "kavrin_model/contract/run_spec.hpp"
#include "kavrin_solid/read.hpp"

namespace kavrin_engine::solids {

using kavrin_model::contract::Match;
using kavrin_model::contract::MatchBasis;
using LoadedDrawings = std::map<std::string, Loaded, std::less<>>;

// What the step reads of the run; borrowed, except the two name lists.
struct Context {
  std::vector<std::string> models_a;  // names of role model_step, in byte order
  std::vector<std::string> models_b;
  const RunSpec* spec = nullptr;
  const package::Package* package_a = nullptr;
  const package::Package* package_b = nullptr;
  const LoadedDrawings* drawings_a = nullptr;  // the part drawings the run loaded
  const LoadedDrawings* drawings_b = nullptr;
  bool single_side = false;
  bool inventory_complete = true;
};

// One model file as the step read it.
struct Read {
  struct Failed {
    kavrin_solid::read::ReadError error;
  };
  struct Unchecked {};  // the run has no kernel
  struct Missing {};    // the name is not in the package
  std::variant<kavrin_solid::read::Model, Failed, Unchecked, Missing> variant;
  const kavrin_solid::read::Model* model() const {
    return std::get_if<kavrin_solid::read::Model>(&variant);
  }
};

struct Found {
  std::optional<std::size_t> a;
  std::optional<std::size_t> b;
  MatchBasis basis = MatchBasis::None;
  bool operator==(const Found&) const = default;
};

struct ModelStepResult {
  std::vector<Match> matches;
  std::vector<std::string> unreadable_a;  // Failed or Missing, in the order of the names
  std::vector<std::string> unreadable_b;
};

// Works one file pair at a time: documents are closed and their shapes released before the next
// pair is read, so the kernel holds at most two models.
ModelStepResult run(const Context& context, kavrin_solid::kernel::Kernel* kernel);

// Manual matches, then equal names, identical bytes and equal stems (each only where it pairs
// exactly one file with exactly one), then likeness of the read models; the rest alone, A's
// before B's. `a` and `b` of `pairing` are the reads of the models, in the order of the names.
struct NamePairing {
  std::vector<Found> found;
  std::vector<std::size_t> lone_a;
  std::vector<std::size_t> lone_b;
};
NamePairing pair_by_names(const Context& context);
// The files left after the names paired by likeness of their models (null where a file is not a
// read model; indexed like the names), then the rest alone: every match found.
std::vector<Found> by_likeness(NamePairing named, const std::vector<const kavrin_solid::read::Model*>& a,
                               const std::vector<const kavrin_solid::read::Model*>& b);
std::vector<Found> pairing(const Context& context, const std::vector<Read>& a,
                           const std::vector<Read>& b);

}  // namespace kavrin_engine::solids

namespace kavrin_engine {

// The model step's view of the run.
solids::Context model_context(const RunSpec& spec, const SideData& a, const SideData& b,
                              bool single_side);

}  // namespace kavrin_engine
