// Within one pass of the pairing, which pairs it verifies depends on the likeness alone, never on
// the answers: a pass that only notes them names them all, and they are answered here first, in
// the order that costs least.

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <set>

#include "kavrin_engine/drawing_changes/comparisons.hpp"
#include "kept_analyses.hpp"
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

  Job(const Asked& asked, std::shared_ptr<const Loaded::Read> read_a,
      std::shared_ptr<const Loaded::Read> read_b, Comparisons* kept)
      : pair(asked), x(std::move(read_a)), y(std::move(read_b)),
        keep(kept && kept->make_room(*x, *y)) {}
  void run(const ToleranceProfile& tolerance, const Runner& runner) {
    answer = positions_detail::answer(*x, *y, tolerance, keep ? &comparison : nullptr, runner);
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
      jobs.emplace_back(pairs[start], a.whole(pairs[start].first), b.whole(pairs[start].second),
                        kept);
    }
    runner(jobs.size(), [&](std::size_t k) { jobs[k].run(tolerance, runner); });
    for (Job& job : jobs) job.hand_over(kept, answers);
  }
}

// The pairs in the order that reads drawings again least: next the one whose drawings cost least
// to have, each that a side read again last nothing, each whose analysis is kept a parse, each
// other a measuring as well; the first of those that cost as little.
std::vector<Asked> in_reading_order(std::span<const Asked> pairs, const VerifiedSide& a,
                                    const VerifiedSide& b, std::size_t kept_entities) {
  const VerifiedSide* const sides[2] = {&a, &b};
  KeptAnalyses kept(pairs, kept_entities);  // which analyses are kept, none held
  std::vector<char> done(pairs.size(), 0);
  std::vector<Asked> order;
  std::optional<std::size_t> last[2];  // the items each side read again last
  const auto cost = [&](std::size_t s, std::size_t item) {
    if (!sides[s]->reads[item]->released || last[s] == item) return 0;
    return kept.holds(s, item) ? 1 : 4;  // parsing takes about a quarter of reading and measuring
  };
  for (std::size_t left = pairs.size(); left > 0; --left) {
    std::size_t next = pairs.size();
    int least = std::numeric_limits<int>::max();
    for (std::size_t k = 0; k < pairs.size() && least > 0; ++k) {
      if (done[k]) continue;
      const int costs = cost(0, pairs[k].first) + cost(1, pairs[k].second);
      if (costs < least) least = costs, next = k;
    }
    done[next] = 1;
    order.push_back(pairs[next]);
    const std::size_t want[2] = {pairs[next].first, pairs[next].second};
    for (std::size_t s = 0; s < 2; ++s) {
      if (!sides[s]->reads[want[s]]->released || last[s] == want[s]) continue;
      kept.take(s, want[s]);
      if (last[s]) kept.let_go(s, *last[s], sides[s]->reads[*last[s]]->entities(), std::nullopt);
      last[s] = want[s];
    }
    kept.verified(pairs[next]);
  }
  return order;
}

// One side's drawing of a pair, once read: a reading of a released drawing owned here, with the
// analysis it is read with until then.
struct Drawing {
  std::optional<std::size_t> item;
  std::shared_ptr<const Loaded::Read> read;
  std::unique_ptr<Loaded::Read> own;
  std::optional<kavrin_inspect::Analysis> measured;
};

// Pairs with a drawing that is read again, one at a time in reading order. While a pair is
// compared, the runner reads again beside it what the next pair needs, as long as the drawings
// held then stay within kReadBesideVerifying and one of them at most is measured; what that leaves
// is read before its pair, side by side within kMeasuredEntities. Only these drawings, the
// analyses kept within kKeptAnalysesEntities and the kept comparisons stay from one pair to the
// next.
void answer_alone(std::span<const Asked> pairs, const VerifiedSide& a, const VerifiedSide& b,
                  const ToleranceProfile& tolerance, Comparisons* kept, const Runner& runner,
                  Answers& answers) {
  const std::size_t kept_entities = a.again && b.again ? kKeptAnalysesEntities : 0;
  const std::vector<Asked> order = in_reading_order(pairs, a, b, kept_entities);
  const VerifiedSide* const sides[2] = {&a, &b};
  KeptAnalyses analyses(order, kept_entities);
  Drawing now[2], ahead[2];
  const auto let_go = [&](std::size_t s, Drawing& drawing) {
    if (drawing.own) {
      analyses.let_go(s, *drawing.item, sides[s]->reads[*drawing.item]->entities(),
                      std::move(drawing.own->analysis));
    }
    drawing = {};
  };
  // The drawings of `pair` that neither `now` nor `into` holds, within `most` entities held with
  // those of `now` and `measurings` drawings measured (those whose analyses are kept are only
  // parsed), marked in `into` for reading with their analyses if kept.
  const auto to_read = [&](const Asked& pair, Drawing* into, std::size_t most,
                           std::size_t measurings) {
    std::vector<std::size_t> out;
    std::size_t held = 0;
    for (std::size_t s = 0; s < 2; ++s) {
      if (now[s].item) held += sides[s]->reads[*now[s].item]->entities();
    }
    const std::size_t want[2] = {pair.first, pair.second};
    for (std::size_t s = 0; s < 2; ++s) {
      if (now[s].item == want[s] || into[s].item == want[s]) continue;
      const std::size_t more = sides[s]->reads[want[s]]->entities();
      const bool measured = sides[s]->reads[want[s]]->released && !into[s].measured &&
                            !analyses.holds(s, want[s]);
      if (held + more > most || (measured && measurings == 0)) continue;
      held += more;
      measurings -= measured;
      into[s].item = want[s];
      if (!into[s].measured) into[s].measured = analyses.take(s, want[s]);
      out.push_back(s);
    }
    return out;
  };
  // Runs `first`, if any, and reads the drawings `which` of `into`: side by side on the runner
  // when more than one of them takes long, a drawing of fewer than kLargeEntities in turn.
  std::vector<std::function<void()>> jobs;
  const auto run = [&](const std::function<void()>& first, Drawing* into,
                       const std::vector<std::size_t>& which) {
    jobs.clear();
    if (first) jobs.push_back(first);
    for (const std::size_t s : which) {
      const auto read = [&into, &sides, s] {
        Drawing& drawing = into[s];
        const VerifiedSide& side = *sides[s];
        if (!side.again || !side.reads[*drawing.item]->released) {
          drawing.read = side.whole(*drawing.item);
          return;
        }
        drawing.own = side.again(*drawing.item, std::move(drawing.measured));
        drawing.read = {std::shared_ptr<const void>(), drawing.own.get()};
      };
      if (sides[s]->reads[*into[s].item]->entities() < kLargeEntities) read();
      else jobs.push_back(read);
    }
    if (jobs.size() == 1) jobs.front()();
    if (jobs.size() > 1) runner(jobs.size(), [&](std::size_t j) { jobs[j](); });
  };
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t want[2] = {order[k].first, order[k].second};
    for (std::size_t s = 0; s < 2; ++s) {
      if (ahead[s].item == want[s]) {
        let_go(s, now[s]);
        now[s] = std::move(ahead[s]);
      }
      if (now[s].item != want[s]) {
        // Taken before the drawing it replaces is let go, whose analysis may take its room.
        std::optional<kavrin_inspect::Analysis> measured = analyses.take(s, want[s]);
        let_go(s, now[s]);
        now[s].measured = std::move(measured);
      }
      let_go(s, ahead[s]);
    }
    // Before its pair is compared, what is left to read is read side by side as far as the
    // drawings held and measured then stay within what a run measures at once, the rest after.
    constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();
    run({}, now, to_read(order[k], now, kMeasuredEntities, kAny));
    run({}, now, to_read(order[k], now, kAny, kAny));
    {
      Job job(order[k], now[0].read, now[1].read, kept);
      run([&] { job.run(tolerance, runner); }, ahead,
          k + 1 < order.size() ? to_read(order[k + 1], ahead, kReadBesideVerifying, 1)
                               : std::vector<std::size_t>());
      job.hand_over(kept, answers);
    }
    analyses.verified(order[k]);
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
  answer_alone(alone, a, b, tolerance, kept, runner, answers);
  return answers;
}

}  // namespace kavrin_engine::positions_detail
