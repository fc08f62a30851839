#pragma once
// Raw deflate encoding (RFC 1951): LZ77 over a 32 KiB window with hash chains and lazy matching,
// each block written as the smallest of stored, fixed and dynamic Huffman. The output depends
// only on the input bytes and the level, never on how the input was cut into pieces, and the
// memory used does not grow with the input.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kavrin_zip {

// Levels follow zlib's: 0 writes stored blocks only, 1 searches least, 9 most; 6 is the default.
inline constexpr int kDefaultLevel = 6;

class Deflater {
 public:
  // A level outside 0 to 9 is taken as the nearest one.
  explicit Deflater(int level = kDefaultLevel);
  ~Deflater();
  Deflater(Deflater&&) noexcept;
  Deflater& operator=(Deflater&&) noexcept;

  // Compresses `piece`, appending the output that is complete so far to `out`.
  void write(std::string_view piece, std::string& out);
  // Ends the stream with its final block and appends the rest of the output to `out`. A
  // Deflater makes one stream: nothing may be written after it has finished.
  void finish(std::string& out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The zlib stream (RFC 1950) of the pieces written, as `zlib_deflate` gives it for all of them
// at once: a two-byte header, the raw deflate stream and the Adler-32 of the input.
class ZlibDeflater {
 public:
  explicit ZlibDeflater(int level = kDefaultLevel);

  // Compresses `piece`, appending the output that is complete so far (the header first) to `out`.
  void write(std::string_view piece, std::string& out);
  // Ends the stream and appends the rest of it to `out`; nothing may be written afterwards.
  void finish(std::string& out);

 private:
  void header(std::string& out);

  Deflater deflater_;
  int level_;
  std::uint32_t check_ = 1;  // Adler-32 of the input so far
  bool started_ = false;     // the header is out
};

// The raw deflate stream of `input`.
std::string deflate(std::string_view input, int level = kDefaultLevel);

// The zlib stream (RFC 1950) of `input`, as PDF's FlateDecode filter reads it: a two-byte
// header, the raw deflate stream and the Adler-32 of the input, most significant byte first.
std::string zlib_deflate(std::string_view input, int level = kDefaultLevel);

}  // namespace kavrin_zip
