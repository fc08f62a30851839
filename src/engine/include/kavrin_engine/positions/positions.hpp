#pragma once
// The part positions of a run: the rows of both bills of materials under one key, the drawings
// of A paired with those of B, and the drawings left without counterpart; the keys whose
// drawings exchanged their contents; and the findings that belong to a position as such.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_engine/bom/bom.hpp"
#include "kavrin_engine/commercial/commercial.hpp"
#include "kavrin_engine/findings/diagnostic.hpp"
#include "kavrin_engine/jobs.hpp"
#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_model/contract/tolerance.hpp"
#include "kavrin_pairing/pair.hpp"
// run_spec.hpp before match.hpp: see costs.hpp.
#include "kavrin_model/contract/run_spec.hpp"
#include "kavrin_model/contract/match.hpp"

namespace kavrin_engine {

class Comparisons;

using kavrin_model::contract::Alternative;
using kavrin_model::contract::MatchBasis;
using kavrin_model::contract::ToleranceProfile;

struct Position {
  // What the position holds on one side.
  struct Held {
    using State = commercial::Held::State;
    State state = State::Absent;
    std::string file;               // the drawing, for File
    const bom::Row* row = nullptr;  // of the side's main bill of materials; the side data owns it
    commercial::Held held() const { return {state, file}; }
    bool has_file() const { return state == State::File; }
  };

  std::optional<std::string> key;  // of the bill-of-materials rows; none for paired drawings
  // Present, possibly empty, exactly for positions made by pairing.
  std::optional<std::vector<Alternative>> alternatives;
  Held a;
  Held b;
  MatchBasis basis = MatchBasis::None;  // how the pairing joined the drawings
  bool ambiguous = false;               // with alternatives: a person should check the pairing
  bool unlisted_a = false;  // the side has a main bill of materials and no row names the drawing
  bool unlisted_b = false;
  bool duplicate_key = false;  // a second row with the key was met on one side
};

// Key -> the key of the position that holds its swapped-in drawing.
using SwappedKeys = std::map<std::string, std::string, std::less<>>;

struct Positions {
  std::vector<Position> list;
  SwappedKeys swapped;
};

// Drawing file name -> the rows of the side's main bill of materials that stand for it, in row
// order; empty without a main bill of materials.
using RowsByDrawing = std::map<std::string, std::vector<const bom::Row*>, std::less<>>;
RowsByDrawing rows_by_drawing(const SideData& side);

// Whether two candidate drawings show the same part: cannot tell unless both were read and
// measured in a unit; confirmed when they agree, in place or after a change of placement;
// otherwise the share of their geometry that coincides under the comparison's placement.
// With `kept`, the comparison comes from there (built with the same tolerance profile).
kavrin_pairing::Verification verify_pair(const Loaded::Read* a, const Loaded::Read* b,
                                         const ToleranceProfile& tolerance,
                                         Comparisons* kept = nullptr);

// The positions of a run after both sides were loaded: those of the bills of materials when both
// sides have a main one, ordered naturally by key, then those of the pairing of the remaining
// drawings under the specification's manual matches, ordered naturally by drawing name. Side A
// is absent in a single-sided run. Of the specification only manual_matches and
// tolerance_profile are read.
// `kept`, when given, keeps the comparisons of the pairing's verification; `runner` runs the
// verification's comparisons of drawings held whole (see SideData::whole) as its jobs. The
// pairing takes the summaries of the released drawings it pairs (see SideData::take_summary).
Positions positions(SideData* a, SideData& b, const RunSpec& spec,
                    Comparisons* kept = nullptr, const Runner& runner = run_in_turn);

// The keyed positions whose two drawings differ and each stand, with the other side, in another
// keyed position.
SwappedKeys swapped_keys(const std::vector<Position>& list, const package::Package* a,
                         const package::Package& b);

struct PositionFindings {
  std::vector<std::string_view> evidence;  // registry literals, in order
  std::vector<Diagnostic> quality;
  bool read_a = false;  // the drawing of the side was read and can be compared
  bool read_b = false;
};

// The evidence and quality findings of one position, ending with the findings of its drawings.
PositionFindings position_findings(const Position& position, const SwappedKeys& swapped,
                                   const SideData* a, const SideData& b);

}  // namespace kavrin_engine
