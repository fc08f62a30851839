#pragma once
// The text differences of a page pair: the frame that lays page B onto page A, found from text
// lines both pages carry once, and the lines changed in place, moved, removed and added.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_sheets/model.hpp"
#include "kavrin_sheets/text.hpp"

namespace kavrin_sheets::delta {

// How page B lies on page A: a point p of B, turned by quarter_turns within B's page, lies at
// (p − offset) / scale on A.
struct Frame {
  double offset_x_mm = 0;
  double offset_y_mm = 0;
  double scale = 1;
  std::uint64_t anchors = 0;
  std::uint8_t quarter_turns = 0;

  // A box of B's page (width × height) on A.
  Box to_a(const Box& box, double width, double height) const;
  bool operator==(const Frame&) const = default;
};

enum class DeltaClass : std::uint8_t { Changed = 0, Added = 1, Removed = 2, Moved = 3 };

struct Delta {
  std::optional<Box> box_a;  // on A; absent for an added line
  std::optional<Box> box_b;  // on B's own page; absent for a removed line
  std::optional<std::string> text_a;
  std::optional<std::string> text_b;
  double distance_mm = 0;  // how far a moved text went
  bool cut = false;        // a changed text is the start of the other
  DeltaClass delta_class = DeltaClass::Changed;
  text::Statement statement = text::Statement::Note;
  bool operator==(const Delta&) const = default;
};

// Anchors, scale and the comparison rounds: angles within kAngleDegrees; the scale taken from
// at least kLeastAnchors anchors between kLeastScale and kMostScale, and only when it is off 1
// by more than kScaleNoise; an unchanged line within kSamePlace of its size (at least 1 mm);
// a changed line overlapping by kLeastOverlap of the smaller box.
inline constexpr double kAngleDegrees = 0.5;
inline constexpr std::size_t kLeastAnchors = 3;
inline constexpr double kLeastScale = 0.2;
inline constexpr double kMostScale = 5;
inline constexpr double kScaleNoise = 0.01;
inline constexpr double kSamePlace = 0.6;
inline constexpr double kLeastOverlap = 0.3;
// The most candidates one comparison round may collect; past it the pair is not compared.
inline constexpr std::uint64_t kMostCandidates = 16'777'216;

Frame frame(const std::vector<text::Line>& a, const std::vector<text::Line>& b, double width,
            double height, unsigned quarter_turns);

// Page B turned and laid into A's frame.
Page lay(const Page& b, const Frame& frame);

// The differences, in order of their place on A (topmost first); none when a round would
// collect more than kMostCandidates candidates.
std::optional<std::vector<Delta>> compare(const std::vector<text::Line>& a,
                                          const std::vector<text::Line>& b, double width,
                                          double height, const Frame& frame);

// The lines of a page of width × height turned by q quarter turns.
std::vector<text::Line> turned(const std::vector<text::Line>& lines, unsigned q, double width,
                               double height);

// How far apart two lines are: the least of the distances of their origins, upper right
// corners and centres.
double same_words_apart(const text::Line& a, const text::Line& b);

// The text cut at ";", "|" and "·", each piece trimmed, empty pieces dropped.
std::vector<std::string_view> pieces(std::string_view text);

}  // namespace kavrin_sheets::delta
