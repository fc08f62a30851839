#pragma once
// Every fixed numerical bound of the drawing comparison, named once. Lengths in millimetres.
// The compare and notice tolerances themselves come from the run and are passed on.

#include <cstddef>

namespace kavrin_compare::tolerances {

// A placement whose |sin| is at most this (and whose cos is not negative) does not turn.
inline constexpr double turn_noise = 1e-12;
// A shift of at most this magnitude is no shift.
inline constexpr double shift_noise = 1e-9;
// Two candidate placements closer than these in cos and sin, and in both shifts, are one.
inline constexpr double duplicate_turn = 1e-12;
inline constexpr double duplicate_shift = 1e-9;
// Candidate placements of one registration, the identity included.
inline constexpr std::size_t max_candidates = 20'000;
// The longest segments of A's anchor contour that propose placements.
inline constexpr std::size_t anchor_segments = 4;
// The numeric noise bound of a comparison: this share of the largest coordinate, at least the
// floor.
inline constexpr double noise_share = 0x1p-42;
inline constexpr double noise_floor = 1e-9;
// A scale ratio this close to 1 is no scaling.
inline constexpr double unit_ratio = 1e-9;

}  // namespace kavrin_compare::tolerances
