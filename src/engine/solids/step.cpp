// The model step. Pairing by names needs no kernel; after it, each model left alone is read once
// for its summary (counts, areas, volumes, units, open bodies, cross-check) and closed, and each
// file pair is read, compared, cross-checked, closed and released before the next. So the kernel
// never holds more than two models, and only models paired by likeness are read twice.

#include <algorithm>
#include <utility>

#include "kavrin_engine/findings/code.hpp"
#include "kavrin_engine/positions/names.hpp"
#include "kavrin_engine/run/assembly.hpp"
#include "kavrin_engine/solids/solids.hpp"
#include "kavrin_engine/xref/xref.hpp"
#include "kavrin_geom/numeric.hpp"
#include "kavrin_solid/compare.hpp"
#include "parts.hpp"

namespace kavrin_engine::solids {
namespace {

using kavrin_model::contract::Diagnostic;
using kavrin_model::contract::Severity;
using kavrin_model::contract::Status;
using kavrin_solid::kernel::Kernel;
using kavrin_solid::read::Model;
using ReadKind = kavrin_solid::read::ReadError::Kind;

// Floor for the placement limit, so that a compare tolerance of 0 does not turn the smallest
// deviation into a move.
constexpr double LEAST_PLACEMENT_TOL = 1e-6;

// A model file as the step holds it between the pairs: its read (the document closed once the
// file's work is done) and the findings of its cross-check.
struct Held {
  Read read{Read::Unchecked{}};
  std::vector<Diagnostic> xref;
  // Tells a file not read yet from one read without a kernel, as both hold Unchecked.
  bool read_once = false;
};

// One run over one context. run() pairs by name, summarizes the lone files, pairs those by
// likeness, sorts, then builds one match per pair or lone file. held_a_ and held_b_ carry the
// reads between these phases and are indexed like the model lists. The context is held by
// reference and must outlive the step.
class Step {
 public:
  Step(const Context& c, Kernel* kernel) : c_(c), kernel_(kernel) {
    // Sized once and not resized afterwards, so pointers to the models inside stay valid while
    // by_likeness uses them.
    held_a_.resize(c.models_a.size());
    held_b_.resize(c.models_b.size());
  }

  ModelStepResult run() {
    std::optional<std::uint32_t> checkpoint;
    if (kernel_) {
      // A failed mark leaves checkpoint empty and the final release is then skipped; the run
      // itself goes on.
      if (auto m = kernel_->mark(); m.ok()) checkpoint = *m;
    }
    NamePairing named = pair_by_names(c_);
    for (std::size_t i : named.lone_a) summarize(Side::A, i);
    for (std::size_t j : named.lone_b) summarize(Side::B, j);
    // Slots of files already paired by name stay null; by_likeness looks only at lone indices.
    std::vector<const Model*> models_a(held_a_.size()), models_b(held_b_.size());
    for (std::size_t i : named.lone_a) models_a[i] = held_a_[i].read.model();
    for (std::size_t j : named.lone_b) models_b[j] = held_b_[j].read.model();
    std::vector<Found> found = by_likeness(std::move(named), models_a, models_b);

    // Matches are ordered by the B name, or the A name where B has no file. Being stable, the sort
    // keeps the pairing order for equal keys.
    std::stable_sort(found.begin(), found.end(), [&](const Found& p, const Found& q) {
      const auto key = [&](const Found& f) { return natural(f.b ? c_.models_b[*f.b] : c_.models_a[*f.a]); };
      return key(p) < key(q);
    });
    ModelStepResult out;
    for (const Found& f : found) out.matches.push_back(build(f));
    // This must follow the builds, because files paired by name are first read there. Unchecked
    // files are left out: without a kernel nothing is known about their content.
    for (const auto& [held, names, unreadable] :
         {std::tuple{&held_a_, &c_.models_a, &out.unreadable_a}, std::tuple{&held_b_, &c_.models_b, &out.unreadable_b}}) {
      for (std::size_t k = 0; k < held->size(); ++k) {
        const auto& v = (*held)[k].read.variant;
        if (std::holds_alternative<Read::Failed>(v) || std::holds_alternative<Read::Missing>(v))
          unreadable->push_back((*names)[k]);
      }
    }
    if (checkpoint) (void)kernel_->release_since(*checkpoint);
    return out;
  }

 private:
  const std::vector<std::string>& names(Side side) const { return side == Side::A ? c_.models_a : c_.models_b; }
  Held& held(Side side, std::size_t k) { return side == Side::A ? held_a_[k] : held_b_[k]; }

  // The model read from its bytes; with `check` also its cross-check. Its document stays open.
  void read(Side side, std::size_t k, bool check) {
    Held& h = held(side, k);
    const package::Package* package = side == Side::A ? c_.package_a : c_.package_b;
    const std::string& name = names(side)[k];
    const std::string* bytes = nullptr;
    if (package) {
      const auto found = package->files().find(name);
      if (found != package->files().end()) bytes = &found->second;
    }
    // Tested before the kernel, so an absent file is Missing even when no kernel is given.
    if (!bytes) {
      h.read = {Read::Missing{}};
    } else if (!kernel_) {
      h.read = {Read::Unchecked{}};
    } else {
      auto model = kavrin_solid::read::read(*bytes, *kernel_);
      if (model.ok()) {
        h.read = {std::move(model).value()};
      } else {
        h.read = {Read::Failed{model.error()}};
      }
    }
    h.read_once = true;
    // The cross-check needs a model and runs while its document is still open. A repeat read
    // passes `check` as false, so the findings of the first read are kept and not made twice.
    if (check && h.read.model()) {
      h.xref = xref::check({side, name, h.read.model(), package,
                            side == Side::A ? c_.drawings_a : c_.drawings_b, c_.spec},
                           kernel_);
    }
  }

  // Closes the kernel's document but keeps the Model, whose parts and facts are still used for
  // likeness and file findings.
  void close(Side side, std::size_t k) {
    if (const Model* m = held(side, k).read.model()) (void)kernel_->close(m->document);
  }

  std::optional<std::uint32_t> mark() {
    if (!kernel_) return std::nullopt;
    auto m = kernel_->mark();
    return m.ok() ? std::optional(*m) : std::nullopt;
  }
  void release(std::optional<std::uint32_t> m) {
    if (m) (void)kernel_->release_since(*m);
  }

  // The mark is taken before the read and released after the close, so kernel state made for one
  // summary does not pile up over many lone files.
  void summarize(Side side, std::size_t k) {
    const auto m = mark();
    read(side, k, true);
    if (kernel_) close(side, k);
    release(m);
  }

  void file_findings(Parts& parts, Side side, std::size_t k, bool one_sided) {
    const std::string& name = names(side)[k];
    const Read& r = held(side, k).read;
    const auto add = [&](std::string_view code, std::vector<Param> params = {}) {
      parts.note(code, params, {file_ref(side, name)});
    };
    if (std::holds_alternative<Read::Missing>(r.variant)) return add("file.missing");
    if (std::holds_alternative<Read::Unchecked>(r.variant)) return add("file.model_unchecked");
    if (const auto* failed = std::get_if<Read::Failed>(&r.variant)) {
      switch (failed->error.kind) {
        case ReadKind::NotStep:
        case ReadKind::Kernel: return add("file.model_unreadable");
        case ReadKind::Truncated: return add("file.model_truncated");
        case ReadKind::Empty: return add("file.model_empty");
        case ReadKind::TooLarge: return add("file.limit_exceeded", {param("limit", "model_structure")});
      }
      return;
    }
    const Model& m = *r.model();
    if (m.units.empty()) add("quality.units_unknown");
    // In a two-sided pair open bodies are left to Parts::pair; noting them here too would repeat
    // them.
    if (!one_sided && !c_.single_side) return;
    for (const auto& o : m.occurrences) {
      const auto& facts = m.parts[o.part].facts;
      if (facts.closed) continue;
      parts.note("quality.open_body", {param("edges", static_cast<double>(facts.open_edges))},
                 {face_ref(side, name, o.path)});
    }
  }

  // Quality is filled in a set order: file findings, then the comparison, then the cross-check.
  Match build(const Found& f) {
    std::optional<std::string> before, after;
    if (f.a) before = c_.models_a[*f.a];
    if (f.b) after = c_.models_b[*f.b];
    Match m;
    m.id = run::match_id(std::nullopt, before, after);
    const double tol = c_.spec ? c_.spec->tolerance_profile.compare_abs_mm : 0;
    Parts parts(std::string(m.id.text()), kavrin_geom::max_skip_nan(tol, LEAST_PLACEMENT_TOL));
    const bool one_sided = !f.a || !f.b;

    // A file pair is read now, unless a side was already read for its summary; a pair found by
    // likeness is read again to be compared.
    const bool both = f.a && f.b;
    const auto pair_mark = both ? mark() : std::nullopt;
    bool reread = false;
    if (both) {
      // Taken before the reads below, since those set read_once too. Files paired by name come
      // here unread; a likeness pair has been read and closed, so its documents must be opened
      // again.
      const bool summaries = held_a_[*f.a].read_once && held_b_[*f.b].read_once;
      reread = summaries && held_a_[*f.a].read.model() && held_b_[*f.b].read.model() && kernel_;
      if (!held_a_[*f.a].read_once) read(Side::A, *f.a, true);
      if (!held_b_[*f.b].read_once) read(Side::B, *f.b, true);
    }
    if (f.a) file_findings(parts, Side::A, *f.a, one_sided);
    if (f.b) file_findings(parts, Side::B, *f.b, one_sided);

    bool compared = false;
    if (both && kernel_ && held_a_[*f.a].read.model() && held_b_[*f.b].read.model()) {
      if (reread) {
        read(Side::A, *f.a, false);
        read(Side::B, *f.b, false);
      }
      compared = compare_pair(parts, f, *before, *after);
    }
    // Runs also when no comparison was made, so a pair with one unreadable side still closes the
    // other.
    if (both && kernel_) {
      close(Side::A, *f.a);
      close(Side::B, *f.b);
    }
    release(pair_mark);
    for (const auto& [index, side] : {std::pair{f.a, Side::A}, std::pair{f.b, Side::B}}) {
      if (!index) continue;
      for (Diagnostic& d : held(side, *index).xref) parts.quality.push_back(std::move(d));
      held(side, *index).xref.clear();
    }

    m.before = before;
    m.after = after;
    // Must come after the last finding and before the lists are moved out: it reads both lists and
    // may add a note.
    m.status = status_of(parts, f, compared);
    m.match_basis = c_.single_side || one_sided ? MatchBasis::None : f.basis;
    m.geometry = std::move(parts.geometry);
    m.quality = std::move(parts.quality);
    for (const std::string& e : parts.evidence_codes) m.evidence.push_back(code(e));
    return m;
  }

  // The comparison of an open pair; false when it could not be made.
  bool compare_pair(Parts& parts, const Found& f, const std::string& a_name, const std::string& b_name) {
    const Model& a = *held_a_[*f.a].read.model();
    const Model& b = *held_b_[*f.b].read.model();
    // Evidence is more than a label: for an unchanged pair with equal names, a code besides
    // bytes_identical turns Same into Equivalent in status_of.
    if (f.basis == MatchBasis::Bytes) parts.evidence("evidence.bytes_identical");
    if (a_name != b_name) parts.evidence("evidence.renamed");
    if (f.basis == MatchBasis::Geometry) parts.evidence("evidence.shape_similar");
    if (!a.units.empty() && !b.units.empty() && a.units != b.units) parts.evidence("evidence.unit_converted");
    const double tol = c_.spec ? c_.spec->tolerance_profile.compare_abs_mm : 0;
    // The plain tolerance goes to the comparison, without the 1e-6 floor that Parts works with.
    const auto comparison = kavrin_solid::compare::compare(*kernel_, a, b, tol, f.basis == MatchBasis::Bytes);
    if (!comparison.ok()) {
      parts.note("quality.difference_unclear", {}, {file_ref(Side::B, b_name)});
      return false;
    }
    parts.pairs(*comparison, a, a_name, b, b_name);
    return true;
  }

  // The order of the tests is the precedence. A serious diagnostic wins over the rest, so a
  // changed pair with an open question is Review, not Modified. Then come single-side runs, lone
  // files, failed comparisons and changes.
  Status status_of(Parts& parts, const Found& f, bool compared) const {
    const auto serious = [](const Diagnostic& d) {
      return d.severity == Severity::Review || d.severity == Severity::Error;
    };
    if (std::any_of(parts.quality.begin(), parts.quality.end(), serious)) return Status::Review;
    if (c_.single_side) return Status::Same;
    if (!f.a || !f.b) {
      if (c_.inventory_complete) return f.a ? Status::Removed : Status::Added;
      // The note is added after the severity scan, so Review is returned directly.
      parts.note("match.inventory_incomplete", {}, {});
      return Status::Review;
    }
    if (!compared) return Status::Review;
    if (!parts.geometry.empty()) return Status::Modified;
    // No change under different names gives Equivalent. With equal names, empty evidence passes
    // all_of and gives Same, as does bytes_identical alone, while within_tolerance gives
    // Equivalent.
    if (c_.models_a[*f.a] != c_.models_b[*f.b]) return Status::Equivalent;
    const bool identical = std::all_of(parts.evidence_codes.begin(), parts.evidence_codes.end(),
                                       [](const std::string& e) { return e == "evidence.bytes_identical"; });
    return identical ? Status::Same : Status::Equivalent;
  }

  const Context& c_;
  Kernel* kernel_;
  std::vector<Held> held_a_, held_b_;
};

}  // namespace

ModelStepResult run(const Context& context, Kernel* kernel) { return Step(context, kernel).run(); }

}  // namespace kavrin_engine::solids

namespace kavrin_engine {

// The context borrows the spec, packages and drawings, so spec, a and b must outlive it; the model
// names are copied. One incomplete package on either side clears inventory_complete, which in a
// two-sided run keeps lone files from being called Added or Removed.
solids::Context model_context(const RunSpec& spec, const SideData& a, const SideData& b, bool single_side) {
  solids::Context c;
  for (const auto& [names, side] : {std::pair{&c.models_a, &a}, std::pair{&c.models_b, &b}})
    for (const auto& [name, role] : side->roles())
      if (role == FileRole::ModelStep) names->push_back(name);
  c.spec = &spec;
  c.package_a = &a.package();
  c.package_b = &b.package();
  c.drawings_a = &a.loaded();
  c.drawings_b = &b.loaded();
  c.single_side = single_side;
  c.inventory_complete = !a.package().incomplete() && !b.package().incomplete();
  return c;
}

}  // namespace kavrin_engine
