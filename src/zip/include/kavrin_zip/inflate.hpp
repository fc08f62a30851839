#pragma once
// Raw deflate decoding (stored, fixed and dynamic Huffman blocks), strict about damaged streams,
// with the output handed out in pieces and capped.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kavrin_model/result.hpp"

namespace kavrin_zip {

enum class InflateError : std::uint8_t {
  Truncated,        // the input ends before the final block does
  BadBlockType,     // a block of the reserved type 3
  BadStoredLength,  // a stored block whose length and its complement disagree
  BadCodeLengths,   // a code that is over-subscribed, incomplete or lacks the end-of-block code,
                    // too many symbols, or a repeat with nothing to repeat or past the end
  BadSymbol,        // literal/length code 286 or 287, a distance code not in the block's code
  DistanceTooFar,   // a match reaching back before the first byte of output
  OverLimit,        // the output passes the caller's limit
};

std::string_view describe(InflateError error);

// Decodes one raw deflate stream held whole in memory. Pieces of output come out one call at a
// time, so the whole output need never be held; it uses under 200 KiB whatever the stream.
class Inflater {
 public:
  // `input` must outlive the Inflater. More than `limit` bytes of output is OverLimit.
  Inflater(std::string_view input, std::uint64_t limit);
  ~Inflater();
  Inflater(Inflater&&) noexcept;
  Inflater& operator=(Inflater&&) noexcept;

  // The next piece of output (at most 128 KiB), valid until the next call; an empty piece once
  // the final block has ended. After an error every call gives the same error.
  kavrin_model::Result<std::string_view, InflateError> next();

  // Bytes handed out so far.
  std::uint64_t produced() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The whole output of a raw deflate stream, at most `limit` bytes.
kavrin_model::Result<std::string, InflateError> inflate(std::string_view input,
                                                        std::uint64_t limit);

// Appends `piece` to `out`, which is growing towards `expected` bytes. The capacity grows to at
// most twice the bytes held and, while they fit, not past `expected`: an output of the expected
// size ends in one exact allocation, and a false expectation costs no more than doubling.
void append_output(std::string& out, std::string_view piece, std::uint64_t expected);

}  // namespace kavrin_zip
