#include <algorithm>
#include <atomic>

#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "kavrin_io_dwg/release.hpp"
#include "kavrin_model/result.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_engine {
namespace {

// With `let_go`, the drawing's entities go while its contours are built.
Loaded measured(kavrin_geom::Drawing drawing, const kavrin_inspect::Profile& profile,
                std::uint64_t remarks, bool integrity_unchecked, bool let_go = false) {
  kavrin_inspect::Analysis analysis = let_go ? kavrin_inspect::analyze_letting_go(drawing, profile)
                                             : kavrin_inspect::analyze(drawing, profile);
  return {Loaded::Read{std::move(analysis), std::move(drawing), remarks, integrity_unchecked, {}}};
}

// Lets the entities, contours and issues of a measured drawing go, keeping what the run asks of
// it without its geometry and what reading it again needs: its findings come from reading it
// again. `entities` are those of the drawing whole.
void release(Loaded::Read& read, const kavrin_inspect::Profile& profile, std::size_t entities) {
  auto kept = std::make_shared<Loaded::Released>();
  kept->profile = profile;
  kept->summary = kavrin_pairing::summary(read.analysis);
  kept->contours = read.analysis.contours.size();
  kept->entities = entities;
  // Empty vectors moved in give the storage back (assigning `{}` would keep its capacity).
  read.analysis.contours = std::vector<kavrin_inspect::Contour>();
  read.analysis.issues = std::vector<kavrin_inspect::Issue>();
  read.drawing.entities = std::vector<kavrin_geom::Entity>();
  read.drawing.attributes = kavrin_geom::AttributeTable();
  read.released = std::move(kept);
}

// Releases a DXF drawing held whole of kLargeEntities or more: the entities it let go, else 0.
template <class ProfileOf>
std::size_t release_if_large(Loaded& loaded, bool by_dwg, const ProfileOf& profile_of) {
  Loaded::Read* read = std::get_if<Loaded::Read>(&loaded.variant);
  if (!read || read->released || by_dwg || read->drawing.entities.size() < kLargeEntities) return 0;
  const std::size_t entities = read->drawing.entities.size();
  release(*read, profile_of(), entities);
  return entities;
}

// The most entities measured at once. A run that has held whole every drawing it read keeps each
// measured drawing whole with its analysis beside the next one's measuring, so it measures within
// half of what a run that lets its large drawings go measures, and of kHeldEntities: two drawings
// at the reader's limit are then measured in turn.
std::size_t measured_at_once(std::size_t most, bool all_held_whole) {
  return all_held_whole ? std::min(most, kHeldEntities) / 2 : most;
}

}  // namespace

// The entities of the DXF drawings being measured at this moment, within a budget that the
// drawings held whole so far share.
class SideData::Measuring {
 public:
  Measuring(std::size_t most, std::size_t held_most, const std::atomic<std::size_t>& held,
            const std::atomic<bool>& released)
      : most_(most), held_most_(held_most), held_(held), released_(released) {}
  // Whether a drawing of `entities` may be measured now; if so, counted until `leave`. When not,
  // `keep` tells whether every drawing read so far is held whole, so that this one will be too
  // and may wait read. Each drawing read asks once.
  bool enter(std::size_t entities, bool& keep) {
    const bool all_held_whole =
        read_.fetch_add(entities) + entities <= held_most_ && !released_.load();
    keep = all_held_whole;
    const std::size_t most = measured_at_once(most_, all_held_whole);
    std::size_t now = entities_.load();
    do {
      if (now + held_.load() + entities > most) return false;
    } while (!entities_.compare_exchange_weak(now, now + entities));
    return true;
  }
  void leave(std::size_t entities) { entities_.fetch_sub(entities); }

 private:
  const std::size_t most_, held_most_;
  const std::atomic<std::size_t>& held_;
  const std::atomic<bool>& released_;
  std::atomic<std::size_t> entities_{0};
  std::atomic<std::size_t> read_{0};  // of every drawing that asked
};

void SideData::load(const RunSpec& spec, kavrin_io_dwg::Reader* dwg,
                    const std::function<void()>& after_each) {
  SideData* const self = this;
  load_all({&self, 1}, spec, dwg, after_each, run_in_turn);
}

void SideData::load_all(std::span<SideData* const> sides, const RunSpec& spec,
                        kavrin_io_dwg::Reader* dwg, const std::function<void()>& after_each,
                        const Runner& runner, std::size_t held_entities,
                        std::size_t measured_entities) {
  struct Job {
    SideData* side;
    std::string_view name;
    bool wanted;  // not loaded yet
    bool by_dwg;
    std::optional<Loaded> loaded;
    std::size_t entities = 0;  // of the DXF drawing, once read
    std::optional<kavrin_geom::Drawing> waiting;  // read, to be measured in the rounds
  };
  std::vector<Job> jobs;
  for (SideData* side : sides) {
    for (std::string_view name : side->drawings()) {
      const bool wanted = !side->loaded_.contains(name);
      jobs.push_back({side, name, wanted, wanted && side->by_dwg(name), {}, 0, {}});
    }
  }
  // The entities of the DXF drawings held whole so far, and whether any was released; the jobs
  // may run at once.
  std::atomic<std::size_t> held{0};
  std::atomic<bool> any_released{false};
  Measuring measuring(measured_entities, held_entities, held, any_released);
  // Without `at_once`, the drawing is measured whatever its size; with `let_go`, its entities go
  // while it is measured.
  const auto load_one = [&](Job& job, Measuring* at_once, bool let_go) {
    const std::optional<LengthUnit> unit = unit_override(spec, job.side->side_, job.name);
    job.loaded = job.side->load_drawing(job.name, spec, unit, dwg, at_once, job.entities,
                                        job.waiting, let_go);
    if (!job.loaded) return;
    Loaded::Read* read = std::get_if<Loaded::Read>(&job.loaded->variant);
    if (!read || job.by_dwg) return;
    const std::size_t entities = job.entities;
    // Once one is released, every large one will be: at once, so that none waits whole.
    bool released = entities >= kLargeEntities && any_released.load();
    if (!released && held.fetch_add(entities) + entities > held_entities) {
      held.fetch_sub(entities);
      released = true;
    }
    if (released) {
      any_released.store(true);
      release(*read, measuring_profile(spec, unit), entities);
    }
  };
  // The large drawings of this batch held whole before the first release.
  const auto release_held_large = [&](std::size_t start, std::size_t end) {
    if (!any_released.load()) return;
    for (std::size_t i = start; i < end; ++i) {
      Job& job = jobs[i];
      if (!job.loaded) continue;
      held.fetch_sub(release_if_large(*job.loaded, job.by_dwg, [&] {
        return measuring_profile(spec, unit_override(spec, job.side->side_, job.name));
      }));
    }
  };
  // Batches keep the progress moving on large deliveries while each batch runs in parallel.
  constexpr std::size_t kBatch = 64;
  std::vector<Job*> parallel;
  for (std::size_t start = 0; start < jobs.size(); start += kBatch) {
    const std::size_t end = std::min(jobs.size(), start + kBatch);
    parallel.clear();
    for (std::size_t i = start; i < end; ++i) {
      if (jobs[i].wanted && !jobs[i].by_dwg) parallel.push_back(&jobs[i]);
    }
    runner(parallel.size(), [&](std::size_t i) { load_one(*parallel[i], &measuring, false); });
    // What found no room beside the others goes in rounds that the budget holds, or alone. One
    // that the drawings held whole leave no room for will be released: so will every large one.
    std::erase_if(parallel, [](const Job* job) { return job->loaded.has_value(); });
    if (std::any_of(parallel.begin(), parallel.end(),
                    [&](const Job* job) { return held.load() + job->entities > held_entities; })) {
      any_released.store(true);
    }
    release_held_large(start, end);
    // While every drawing is held whole, a drawing left that takes more than half of what is
    // measured at once then is measured about alone, at about that budget: the large ones
    // measured already let their drawings go meanwhile, and so does it while it is measured; all
    // of them read their drawings again after the rounds.
    std::vector<Job*> set_aside;
    const std::size_t about_alone = measured_at_once(measured_entities, true) / 2;
    const bool large_left = std::any_of(parallel.begin(), parallel.end(), [&](const Job* job) {
      return job->entities > about_alone;
    });
    for (std::size_t i = start; i < end && large_left && !any_released.load(); ++i) {
      Job& job = jobs[i];
      Loaded::Read* read = job.loaded ? std::get_if<Loaded::Read>(&job.loaded->variant) : nullptr;
      if (!read || job.by_dwg || read->drawing.entities.size() < kLargeEntities) continue;
      read->drawing = kavrin_geom::Drawing();
      set_aside.push_back(&job);
    }
    for (std::size_t round = 0; round < parallel.size();) {
      std::size_t next = round + 1;
      const bool in_turn = !any_released.load();
      const std::size_t most = measured_at_once(measured_entities, in_turn);
      for (std::size_t at_once = parallel[round]->entities;
           next < parallel.size() && at_once + parallel[next]->entities <= most;) {
        at_once += parallel[next++]->entities;
      }
      const auto let_go = [&](const Job& job) { return in_turn && job.entities > about_alone; };
      runner(next - round, [&](std::size_t i) {
        load_one(*parallel[round + i], nullptr, let_go(*parallel[round + i]));
      });
      for (; round < next; ++round) {
        Job& job = *parallel[round];
        const Loaded::Read* read = job.loaded ? job.loaded->read() : nullptr;
        if (let_go(job) && read && !read->released) set_aside.push_back(&job);
      }
    }
    if (!set_aside.empty()) {
      runner(set_aside.size(), [&](std::size_t i) {
        Job& job = *set_aside[i];
        std::get<Loaded::Read>(job.loaded->variant).drawing =
            job.side->read_dxf_again(job.name, job.entities);
      });
    }
    for (std::size_t i = start; i < end; ++i) {
      Job& job = jobs[i];
      if (job.wanted) {
        if (!job.loaded) load_one(job, nullptr, false);  // a DWG drawing
        job.side->loaded_.emplace(std::string(job.name), std::move(*job.loaded));
      }
      if (after_each) after_each();
    }
  }
  release_large_if_any_released(sides, spec);
}

void SideData::release_large_if_any_released(std::span<SideData* const> sides,
                                             const RunSpec& spec) {
  const auto released = [](const auto& named) {
    const Loaded::Read* read = named.second.read();
    return read && read->released;
  };
  if (std::none_of(sides.begin(), sides.end(), [&](const SideData* side) {
        return std::any_of(side->loaded_.begin(), side->loaded_.end(), released);
      })) {
    return;
  }
  for (SideData* side : sides) {
    for (auto& [name, loaded] : side->loaded_) {
      release_if_large(loaded, side->by_dwg(name), [&, &name = name] {
        return measuring_profile(spec, unit_override(spec, side->side_, name));
      });
    }
  }
}

namespace {

// The released read without its summary, under a new identity.
void drop_summary(Loaded::Read& read) {
  read.released = std::make_shared<const Loaded::Released>(Loaded::Released{
      read.released->profile, std::nullopt, read.released->contours, read.released->entities});
}

}  // namespace

void SideData::drop_released_summaries() {
  drop_read_again();
  for (auto& [name, loaded] : loaded_) {
    Loaded::Read* read = std::get_if<Loaded::Read>(&loaded.variant);
    if (read && read->released && read->released->summary) drop_summary(*read);
  }
}

std::optional<kavrin_pairing::Summary> SideData::take_summary(std::string_view name) {
  const auto found = loaded_.find(name);
  Loaded::Read* read =
      found == loaded_.end() ? nullptr : std::get_if<Loaded::Read>(&found->second.variant);
  if (!read) return std::nullopt;
  std::optional<kavrin_pairing::Summary> out = read->summary();
  if (read->released && read->released->summary) {
    drop_read_again();
    drop_summary(*read);
  }
  return out;
}

bool SideData::by_dwg(std::string_view name) const {
  const auto file = package_->files().find(name);
  if (file == package_->files().end()) return false;
  std::string lower;
  kavrin_text::append_lower_full(lower, name);
  return lower.ends_with(".dwg") || kavrin_io_dwg::looks_like_dwg(file->second);
}

std::optional<Loaded> SideData::load_drawing(std::string_view name, const RunSpec& spec,
                                             const std::optional<LengthUnit>& unit,
                                             kavrin_io_dwg::Reader* dwg, Measuring* measuring,
                                             std::size_t& entities,
                                             std::optional<kavrin_geom::Drawing>& waiting,
                                             bool let_go) const {
  const auto file = package_->files().find(name);
  if (file == package_->files().end()) return Loaded{Loaded::Missing{}};
  const std::string& bytes = file->second;
  const kavrin_inspect::Profile profile = measuring_profile(spec, unit);

  if (by_dwg(name)) {
    if (auto release = kavrin_io_dwg::version(bytes); !release) {
      return Loaded{Loaded::Failed{release.error()}};
    }
    if (!dwg) return Loaded{Loaded::Unchecked{}};
    auto reading = kavrin_io_dwg::read(*dwg, bytes);
    if (!reading) return Loaded{Loaded::Failed{reading.error()}};
    return measured(std::move(reading->drawing), profile, reading->remarks,
                    reading->integrity == kavrin_io_dwg::Integrity::NotVerifiable);
  }
  if (!waiting) {
    auto drawing = kavrin_io_dxf::read(bytes);
    if (!drawing) return Loaded{Loaded::Unparsed{drawing.error().line}};
    waiting = std::move(drawing).value();
  }
  entities = waiting->entities.size();
  bool keep = false;
  if (measuring && !measuring->enter(entities, keep)) {
    if (!keep) waiting.reset();
    return std::nullopt;
  }
  Loaded loaded = measured(std::move(*waiting), profile, 0, false, let_go);
  waiting.reset();
  if (measuring) measuring->leave(entities);
  return loaded;
}

kavrin_geom::Drawing SideData::read_dxf_again(std::string_view name, std::size_t entities) const {
  const auto bytes = package_->files().find(name);
  if (bytes == package_->files().end()) kavrin_model::fatal("a drawing read again keeps its bytes");
  auto drawing = kavrin_io_dxf::read(bytes->second, entities);
  if (!drawing) kavrin_model::fatal("a drawing reads again as it read before");
  return std::move(drawing).value();
}

std::shared_ptr<const Loaded::Read> SideData::read_again(std::string_view name) const {
  const auto found = loaded_.find(name);
  const Loaded::Read* read = found == loaded_.end() ? nullptr : found->second.read();
  if (!read) return nullptr;
  if (!read->released) return {std::shared_ptr<const void>(), read};  // held whole by the side
  return read_released(name);
}

std::unique_ptr<Loaded::Read> SideData::read_released(
    std::string_view name, std::optional<kavrin_inspect::Analysis> measured) const {
  const auto found = loaded_.find(name);
  const Loaded::Read* read = found == loaded_.end() ? nullptr : found->second.read();
  if (!read || !read->released) return nullptr;
  kavrin_geom::Drawing drawing = read_dxf_again(name, read->released->entities);
  auto again = std::make_unique<Loaded::Read>();
  again->analysis = measured ? std::move(*measured)
                             : kavrin_inspect::analyze(drawing, read->released->profile);
  again->drawing = std::move(drawing);
  again->remarks = read->remarks;
  again->integrity_unchecked = read->integrity_unchecked;
  again->released = read->released;
  return again;
}

std::shared_ptr<const Loaded::Read> SideData::whole(std::string_view name) const {
  if (holds_again(name)) return again_;
  const auto found = loaded_.find(name);
  const Loaded::Read* read = found == loaded_.end() ? nullptr : found->second.read();
  if (!read || !read->released) return read_again(name);
  again_.reset();
  hold(name, read_again(name));
  return again_;
}

}  // namespace kavrin_engine
