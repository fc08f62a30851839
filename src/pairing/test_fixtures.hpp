#pragma once
// Measured drawings, fingerprints, items and a recording verification for the pairing tests.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kavrin_pairing/item.hpp"

namespace kavrin_pairing::fixtures {

using kavrin_inspect::Process;

inline kavrin_inspect::Contour contour(double length, double area, std::uint32_t depth = 0,
                                       Process process = Process::Cut, bool closed = true) {
  kavrin_inspect::Contour c;
  c.entities = {0};
  c.length = length;
  c.area = closed ? area : 0.0;
  c.depth = depth;
  c.closed = closed;
  c.process = process;
  return c;
}

inline kavrin_inspect::Analysis measured(std::vector<kavrin_inspect::Contour> contours) {
  kavrin_inspect::Analysis a;
  a.contours = std::move(contours);
  a.unit = kavrin_geom::DrawingUnit::Mm;
  return a;
}

// Closed cut contours of depth 0 and `etch` etch contours of `etch_length` in all.
inline Summary fingerprint(const std::vector<LengthArea>& cut, std::size_t etch = 0,
                           double etch_length = 0) {
  std::vector<kavrin_inspect::Contour> contours;
  for (const LengthArea& c : cut) contours.push_back(contour(c.length, c.area));
  for (std::size_t i = 0; i < etch; ++i) {
    contours.push_back(contour(etch_length / static_cast<double>(etch), 0, 0, Process::Etch));
  }
  return *summary(measured(std::move(contours)));
}

inline Subject subject(std::string_view name, std::optional<Summary> summary = std::nullopt,
                       std::string_view key = {}) {
  return Subject{name, key, std::move(summary)};
}

// Answers from a table of confirmed pairs and a default, recording every call.
struct Verifier {
  std::vector<std::pair<std::size_t, std::size_t>> confirmed;
  Verification otherwise = verification::CannotTell{};
  std::vector<std::pair<std::size_t, std::size_t>> calls;

  Verify callback() {
    return [this](std::size_t a, std::size_t b) -> Verification {
      calls.emplace_back(a, b);
      for (const auto& [ca, cb] : confirmed) {
        if (ca == a && cb == b) return verification::Confirmed{};
      }
      return otherwise;
    };
  }
};

// Distinct texts without digits: "a", "b", …, "z", "ba", "bb", …
inline std::string letters(std::size_t i) {
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('a' + i % 26));
    i /= 26;
  } while (i != 0);
  return s;
}

}  // namespace kavrin_pairing::fixtures
