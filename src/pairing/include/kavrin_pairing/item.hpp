#pragma once
// Pairing over the files of two deliveries as the run engine knows them: name, key and the
// measured facts of the drawing.

#include <optional>
#include <span>
#include <string>

#include "kavrin_inspect/analyze.hpp"
#include "kavrin_pairing/likeness.hpp"
#include "kavrin_pairing/pair.hpp"

namespace kavrin_pairing {

struct Item {
  std::string name;  // relative path within its delivery, "/" or "\" as separators
  std::string key;   // position key from the bill of materials; empty when none
  const kavrin_inspect::Analysis* analysis = nullptr;  // absent for a file not read as drawing
};

// The fingerprint of a measured drawing; nothing without unit or without a cut contour.
std::optional<Summary> summary(const kavrin_inspect::Analysis& analysis);

// The likeness of two files: their names and, where measured, their fingerprints.
Likeness similarity(const Item& a, const Item& b);

// pair over items; the analyses are read, not kept.
Outcome pair(std::span<const Item> a, std::span<const Item> b, std::span<const Decision> decisions,
             const Verify& verify, const PairingSettings& settings);

}  // namespace kavrin_pairing
