#pragma once
// The two halves of the position list, made apart.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "kavrin_compare/compare.hpp"
#include "kavrin_engine/jobs.hpp"
#include "kavrin_engine/positions/positions.hpp"

namespace kavrin_engine::positions_detail {

// One position per row key of both main bills of materials, in natural order of the keys.
std::vector<Position> from_boms(const SideData& a, const SideData& b);

// The positions of the pairing of the drawings that no bill-of-materials position holds, in
// natural order of their A drawing, else their B drawing.
std::vector<Position> from_pairing(SideData* a, SideData& b,
                                   const RowsByDrawing* rows_a, const RowsByDrawing& rows_b,
                                   const RunSpec& spec, Comparisons* kept, const Runner& runner);

// Whether both drawings were read and measured in a unit, so that comparing them can tell.
bool comparable(const Loaded::Read* a, const Loaded::Read* b);
// The verification's answer for two comparable drawings, from what their comparison tells of its
// verdict and placement; with `whole`, their full comparison is made and left there as well. The
// coincidence of large drawings is measured in parts on `runner`, when given.
kavrin_pairing::Verification answer(const Loaded::Read& a, const Loaded::Read& b,
                                    const ToleranceProfile& tolerance,
                                    std::optional<kavrin_compare::Comparison>* whole = nullptr,
                                    const Runner& runner = {});

// A pair the pairing verifies, (A item, B item), and the answers it gets.
using Asked = std::pair<std::size_t, std::size_t>;
using Answers = std::map<Asked, kavrin_pairing::Verification>;

// One side's items as the verification sees them: each one's read (none when not read) and the
// read whole (none unless comparable; see SideData::read_again, safe side by side). With `again`,
// a released item's reading again for the caller alone, with the analysis an earlier reading gave
// standing for measuring it (SideData::read_released): the pairing then keeps analyses.
struct VerifiedSide {
  std::span<const Loaded::Read* const> reads;
  std::function<std::shared_ptr<const Loaded::Read>(std::size_t)> whole;
  std::function<std::unique_ptr<Loaded::Read>(std::size_t, std::optional<kavrin_inspect::Analysis>)>
      again = {};
};

// Whether both sides hold a drawing whose comparisons take long enough to answer them ahead.
bool worth_answering_ahead(std::span<const Loaded::Read* const> a,
                           std::span<const Loaded::Read* const> b);

// The answers to the comparable pairs of `asked`, in the pairing's order, before the pairing asks.
// Pairs of two drawings held whole are compared as jobs of `runner`, as many at once as fit
// kComparedContours; the rest one after another, each drawing read again as seldom as the sides'
// last readings allow and, on the runner, while the pair before is compared.
// A comparison that `kept` makes room for is kept there.
Answers answer_ahead(std::span<const Asked> asked, const VerifiedSide& a, const VerifiedSide& b,
                     const ToleranceProfile& tolerance, Comparisons* kept, const Runner& runner);

// Stable sort by the natural key of the text each position gives.
void sort_naturally(std::vector<Position>& list,
                    const std::function<std::string_view(const Position&)>& text);

}  // namespace kavrin_engine::positions_detail
