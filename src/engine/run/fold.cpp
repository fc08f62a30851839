/*
 * Joins the matches of a later step to the positions held back without a drawing. Each step match
 * goes to the first held position whose rows fit its files, or else is appended as a match of its
 * own. A held position takes one step match at most, and those left in `held` are still to be
 * reported by the caller.
 */
#include <algorithm>
#include <utility>

#include "kavrin_engine/findings/references.hpp"
#include "kavrin_engine/run/assembly.hpp"

namespace kavrin_engine::run {
namespace {

using kavrin_model::contract::Status;

// Whether the step's file of one side may belong to the held-back position's row of that side.
bool fits_side(const SideData* side, const bom::Row* row, const std::optional<std::string>& file) {
  // The row is tested before the side, which may be null. No row admits no file; a row also fits a
  // step match that lacks the file.
  if (!row) return !file;
  return !file || side->stands_for(*row, *file);
}

template <class T>
void append(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// The position's match with the step's match folded in.
Match folded(const Match& p, const Match& s, const HeldBack& held) {
  Match f = p;
  f.id = match_id(p.part_key, s.before, s.after);
  f.before = s.before;
  f.after = s.after;
  f.transform = s.transform;
  append(f.alternatives, s.alternatives);
  f.geometry.append(s.geometry);
  f.process.append(s.process);
  f.commercial.append(s.commercial);
  append(f.quality, s.quality);
  const bool no_drawing = held.a && held.b && (s.before.has_value() != s.after.has_value());
  if (no_drawing) {
    f.quality.push_back(
        diagnostic("bom.no_drawing", {},
                   {s.before ? file_ref(Side::A, *s.before) : file_ref(Side::B, *s.after)}));
  }
  for (const auto& c : s.evidence) {
    if (std::find(f.evidence.begin(), f.evidence.end(), c) == f.evidence.end()) {
      f.evidence.push_back(c);
    }
  }
  const bool review = no_drawing || s.status == Status::Review;
  // With rows on both sides, Same and a step's Modified give Modified. With a row in B only, Added
  // and a step's Same stay Added.
  if (p.status == Status::Modified) {
    f.status = review ? Status::Review : Status::Modified;
  } else if (review || p.status == Status::Review) {
    f.status = Status::Review;
  } else {
    f.status = held.a && held.b ? s.status : p.status;
  }
  return f;
}

}  // namespace

void fold(const std::vector<Match>& step, const SideData* a, const SideData& b,
          std::vector<Match>& matches, std::vector<HeldBack>& held,
          const std::function<void(const Match&)>& report) {
  for (const Match& s : step) {
    const auto fit = std::find_if(held.begin(), held.end(), [&](const HeldBack& h) {
      return fits_side(a, h.a, s.before) && fits_side(&b, h.b, s.after);
    });
    if (fit == held.end()) {
      report(s);
      matches.push_back(s);
      continue;
    }
    // Copied first, because the erase invalidates `fit`.
    const HeldBack h = *fit;
    held.erase(fit);
    matches[h.index] = folded(matches[h.index], s, h);
    report(matches[h.index]);
  }
}

}  // namespace kavrin_engine::run
