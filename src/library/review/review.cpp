/*
 * Finds which review decisions still stand, reports where they disagree, and joins two logs.
 * Entries are grouped by match_id and change_id; within a group, an entry named in an after list
 * no longer counts, and the remaining ones are the heads. heads and conflicts both rest on this
 * rule, and merge reduces the joined logs to one entry per id before it looks for conflicts.
 */
#include "kavrin_library/review.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace kavrin_library::review {

namespace {

// Byte order throughout: std::string compares its characters as unsigned bytes.
bool log_less(const Entry& x, const Entry& y) {
  // id comes last so that entries with equal time and reviewer still have a fixed order.
  return std::tie(x.at_utc, x.reviewer, x.id) < std::tie(y.at_utc, y.reviewer, y.id);
}

// Reviewer first, unlike the log order, so heads are listed by person and not by time.
bool heads_less(const Entry* x, const Entry* y) {
  return std::tie(x->reviewer, x->at_utc, x->id) < std::tie(y->reviewer, y->at_utc, y->id);
}

// An absent change_id sorts before every text.
bool group_less(const Entry& x, const Entry& y) {
  return std::tie(x.match_id, x.change_id) < std::tie(y.match_id, y.change_id);
}

bool same_group(const Entry& x, const Entry& y) {
  return x.match_id == y.match_id && x.change_id == y.change_id;
}

// The heads among the entries of one group, given in log order.
std::vector<const Entry*> heads_of(const std::vector<const Entry*>& group) {
  // Only after lists of this group are collected: an id from another group has no effect, an entry
  // naming itself drops out, and two entries naming each other leave no head.
  std::unordered_set<std::string_view> replaced;
  for (const Entry* entry : group) {
    for (const std::string& id : entry->after) replaced.insert(id);
  }
  std::vector<const Entry*> out;
  for (const Entry* entry : group) {
    if (!replaced.contains(entry->id)) out.push_back(entry);
  }
  std::stable_sort(out.begin(), out.end(), heads_less);
  return out;
}

}  // namespace

kavrin_model::Result<Log, json::Error> read(std::string_view text) {
  return json::from_text<Log>(text);
}

std::string write(const Log& log) { return json::to_text(log); }

// The pointers lead into log, which must outlive them and stay unchanged.
std::vector<const Entry*> heads(const Log& log, std::string_view match_id,
                                const std::optional<std::string>& change_id) {
  std::vector<const Entry*> group;
  for (const Entry& entry : log) {
    if (entry.match_id == match_id && entry.change_id == change_id) group.push_back(&entry);
  }
  return heads_of(group);
}

std::vector<Conflict> conflicts(const Log& log) {
  // One stable sort puts each group together with its entries still in log order.
  std::vector<const Entry*> order(log.size());
  std::transform(log.begin(), log.end(), order.begin(), [](const Entry& e) { return &e; });
  std::stable_sort(order.begin(), order.end(),
                   [](const Entry* x, const Entry* y) { return group_less(*x, *y); });
  std::vector<Conflict> out;
  std::vector<const Entry*> group;
  // order[i] matches itself, so the group is never empty and j moves past i on each round.
  for (std::size_t i = 0; i < order.size();) {
    group.clear();
    std::size_t j = i;
    while (j < order.size() && same_group(*order[i], *order[j])) group.push_back(order[j++]);
    const std::vector<const Entry*> standing = heads_of(group);
    // With no heads, any_of returns false without calling the lambda, so front is not used on an
    // empty vector.
    const bool disagree =
        std::any_of(standing.begin(), standing.end(),
                    [&](const Entry* e) { return e->action != standing.front()->action; });
    if (disagree) {
      Conflict conflict{order[i]->match_id, order[i]->change_id, {}};
      for (const Entry* e : standing) conflict.states.push_back(*e);
      out.push_back(std::move(conflict));
    }
    i = j;
  }
  return out;
}

Merged merge(const Log& first, const Log& second) {
  std::vector<const Entry*> joined;
  joined.reserve(first.size() + second.size());
  for (const Entry& e : first) joined.push_back(&e);
  for (const Entry& e : second) joined.push_back(&e);
  std::unordered_map<std::string_view, std::size_t> last;
  // Later positions overwrite earlier ones, so the second log wins over the first. For b, a, c
  // joined with a new b, last holds 3 for b, and the pass below keeps a, c and the new b.
  for (std::size_t i = 0; i < joined.size(); ++i) last.insert_or_assign(joined[i]->id, i);
  Merged out;
  out.log.reserve(last.size());
  for (std::size_t i = 0; i < joined.size(); ++i) {
    if (last.at(joined[i]->id) == i) out.log.push_back(*joined[i]);
  }
  // Ids are unique by now and log_less ends on id, so no two entries tie and an unstable sort
  // still gives one result.
  std::sort(out.log.begin(), out.log.end(), log_less);
  // Done after joining, so a decision from one log can settle heads of the other.
  out.conflicts = conflicts(out.log);
  return out;
}

json::Value to_value(const Conflict& conflict) {
  json::Array states;
  states.reserve(conflict.states.size());
  for (const Entry& e : conflict.states) states.push_back(json::to_value(e));
  json::Object object;
  // An absent change_id is written as null; the key is not left out.
  object.insert_or_assign("change_id",
                          conflict.change_id ? json::Value(*conflict.change_id) : json::Value());
  object.insert_or_assign("match_id", json::Value(conflict.match_id));
  object.insert_or_assign("states", json::Value(std::move(states)));
  return json::Value(std::move(object));
}

}  // namespace kavrin_library::review
