// Within one pass of the pairing, which pairs it verifies depends on the likeness alone, never on
// the answers: a pass that only notes them names them all, and they are answered here first, in
// the order that costs least.

#include <algorithm>
#include <optional>
#include <set>

#include "kavrin_engine/drawing_changes/comparisons.hpp"
#include "steps.hpp"

namespace kavrin_engine::positions_detail {
namespace {

// The most contours of the pairs compared at once: about one pair of drawings at the reader's
// entity limit, whose comparison takes a gigabyte or more.
constexpr std::size_t kComparedContours = 4'000'000;

std::size_t contours(const VerifiedSide& a, const VerifiedSide& b, const Asked& pair) {
  return a.reads[pair.first]->contours() + b.reads[pair.second]->contours();
}

// One pair compared and answered. Its comparison goes to `kept` if room was made for it there,
// else it is let go at once.
struct Job {
  Asked pair;
  std::shared_ptr<const Loaded::Read> x, y;
  bool keep = false;
  kavrin_pairing::Verification answer;
  std::optional<kavrin_compare::Comparison> comparison;  // while on its way to `kept`

  Job(const Asked& asked, const VerifiedSide& a, const VerifiedSide& b, Comparisons* kept)
      : pair(asked), x(a.whole(asked.first)), y(b.whole(asked.second)),
        keep(kept && kept->make_room(*x, *y)) {}
  void run(const ToleranceProfile& tolerance) {
    answer = positions_detail::answer(*x, *y, tolerance, keep ? &comparison : nullptr);
  }
  void hand_over(Comparisons* kept, Answers& answers) {
    answers.emplace(pair, answer);
    if (keep) kept->keep(*x, *y, std::move(*comparison));
  }
};

// Pairs of drawings held whole, on the runner, a group within the budget at a time.
void answer_together(std::span<const Asked> pairs, const VerifiedSide& a, const VerifiedSide& b,
                     const ToleranceProfile& tolerance, Comparisons* kept, const Runner& runner,
                     Answers& answers) {
  std::vector<Job> jobs;
  for (std::size_t start = 0; start < pairs.size();) {
    jobs.clear();
    std::size_t at_once = 0;
    for (; start < pairs.size(); ++start) {
      const std::size_t size = contours(a, b, pairs[start]);
      if (!jobs.empty() && at_once + size > kComparedContours) break;
      at_once += size;
      jobs.emplace_back(pairs[start], a, b, kept);
    }
    runner(jobs.size(), [&](std::size_t k) { jobs[k].run(tolerance); });
    for (Job& job : jobs) job.hand_over(kept, answers);
  }
}

// Pairs with a drawing that is read again, one at a time: next the one that reads again neither of
// its drawings, else one of them, else the first left. Only the drawings last read again and the
// kept comparisons stay from one pair to the next.
void answer_alone(std::span<const Asked> pairs, const VerifiedSide& a, const VerifiedSide& b,
                  const ToleranceProfile& tolerance, Comparisons* kept, Answers& answers) {
  std::vector<char> done(pairs.size(), 0);
  std::optional<std::size_t> last_a, last_b;  // the items each side read again last
  for (std::size_t left = pairs.size(); left > 0; --left) {
    std::size_t next = pairs.size();
    int best = -1;
    for (std::size_t k = 0; k < pairs.size() && best < 2; ++k) {
      if (done[k]) continue;
      const int reused = (a.reads[pairs[k].first]->released == nullptr ||
                          last_a == pairs[k].first) +
                         (b.reads[pairs[k].second]->released == nullptr ||
                          last_b == pairs[k].second);
      if (reused > best) best = reused, next = k;
    }
    done[next] = 1;
    const Asked& pair = pairs[next];
    if (a.reads[pair.first]->released) last_a = pair.first;
    if (b.reads[pair.second]->released) last_b = pair.second;
    Job job(pair, a, b, kept);
    job.run(tolerance);
    job.hand_over(kept, answers);
  }
}

}  // namespace

bool worth_answering_ahead(std::span<const Loaded::Read* const> a,
                           std::span<const Loaded::Read* const> b) {
  const auto large = [](const Loaded::Read* read) {
    return read && read->contours() >= Comparisons::worth_keeping;
  };
  return std::any_of(a.begin(), a.end(), large) && std::any_of(b.begin(), b.end(), large);
}

Answers answer_ahead(std::span<const Asked> asked, const VerifiedSide& a, const VerifiedSide& b,
                     const ToleranceProfile& tolerance, Comparisons* kept, const Runner& runner) {
  std::vector<Asked> together, alone;
  std::set<Asked> seen;
  for (const Asked& pair : asked) {
    const Loaded::Read* x = a.reads[pair.first];
    const Loaded::Read* y = b.reads[pair.second];
    if (!comparable(x, y) || !seen.insert(pair).second) continue;
    (x->released || y->released ? alone : together).push_back(pair);
  }
  Answers answers;
  answer_together(together, a, b, tolerance, kept, runner, answers);
  answer_alone(alone, a, b, tolerance, kept, answers);
  return answers;
}

}  // namespace kavrin_engine::positions_detail
