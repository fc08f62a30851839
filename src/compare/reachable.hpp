#pragma once
// What a contour keeps under every rigid placement: its primitive kinds and, kind by kind, its
// line lengths, arc chords, the distances between consecutive points of its chains and its circle
// radii. Two primitive lists can pair one to one within a tolerance only if these agree, so a
// first-side list that agrees with no list of the second side matches under no placement at all
// and need not be laid onto it. The test only ever answers "may match" too often (lists with
// numbers that are not finite always may), never too rarely.

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "kavrin_compare/registration.hpp"

namespace kavrin_compare {

class Reachable {
 public:
  // `slack` covers the rounding of laying a list by a placement (it grows with the coordinates).
  Reachable(PrimLists second, double tolerance, double slack);

  // False only when no list of the second side can match the list under any placement. It works
  // in buffers of the object: one thread at a time.
  bool may_match(const PrimList& list) const;

  // A slack that covers the rounding of every placement between the two sides: the coordinates
  // of a laid point stay within twice the largest coordinate of both.
  static double slack_for(PrimLists first, PrimLists second);

 private:
  // Lines, arcs, circles, chains and the chains' points.
  using Kinds = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint64_t>;
  // The invariants of one list: line lengths, then arc chords, then the chains' point distances,
  // then circle radii, each ascending; wild when a number that is not finite leaves nothing to
  // compare.
  struct Signature {
    Kinds kinds{};
    std::vector<double> values;
    std::uint32_t lines = 0;
    std::uint32_t chords = 0;  // the values before the radii
    bool wild = false;
  };
  // The lists of one kinds: their values side by side (each list's at i·width; lists nearly the
  // same kept once), and each list's smallest value with its place, ascending.
  struct Group {
    bool wild = false;
    std::size_t width = 0;
    std::vector<double> values;
    std::vector<std::pair<double, std::uint32_t>> by_first;
  };

  // The signature of the list, into s (the object's buffers hold the parts while it sorts them).
  void signature(const PrimList& list, Signature& s) const;
  bool agree(const Signature& mine, const double* theirs) const;
  // Keeps one of the group's lists whose values lie within merge_ of each other.
  void merge(Group& group) const;

  double chord_reach_;   // lengths and chords of a matching pair differ by at most this
  double radius_reach_;  // radii likewise
  double merge_;         // how far apart the values of lists kept once may lie
  std::map<Kinds, Group> groups_;
  mutable Signature mine_;
  mutable std::vector<double> arcs_, segments_, circles_;
};

}  // namespace kavrin_compare
