#pragma once
// The PDF reader's answer "kavrin.pdf/1": the pages of a PDF (texts, painted paths, pictures with
// grey rasters, what was left out) read with MuPDF, framed as a length, the JSON text and the
// raster bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavrin_readers::pdf {

// Larger inputs are answered "too_large" without being read.
inline constexpr std::uint64_t kInputLimit = 1ull << 30;

// The largest answer the caller takes for an input of n bytes: 64 × n + 256 MiB.
std::uint64_t answer_limit(std::uint64_t input_size);

// The whole answer for the PDF bytes; never fails (a failure is an error answer). An answer
// that would pass `limit` bytes is "too_large"; the default is answer_limit of the input.
std::string answer(std::string_view pdf);
std::string answer(std::string_view pdf, std::uint64_t limit);
// The same answer in the pieces it is gathered in, to be written out one after the other without
// joining a large answer first.
std::vector<std::string> answer_pieces(std::string_view pdf, std::uint64_t limit);

// An error answer: "empty", "encrypted", "damaged" or "too_large".
std::string error_answer(std::string_view error);

}  // namespace kavrin_readers::pdf
