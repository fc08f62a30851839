// Fuzz target for the deflate encoder: any bytes, at the level the first byte picks and fed in
// two pieces cut where the second byte says, must inflate back exactly with our inflater and
// with zlib's, and give the same stream as the whole-buffer call.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kavrin_model/result.hpp"
#include "kavrin_zip/deflate.hpp"
#include "kavrin_zip/inflate.hpp"

namespace {

std::string zlib_inflate(std::string_view data, std::size_t size) {
  std::string out(size + 1, '\0');
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) kavrin_model::fatal("inflateInit2 failed");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  if (status != Z_STREAM_END) kavrin_model::fatal("zlib refuses our deflate stream");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int level = data[0] % 10;
  const std::size_t cut = data[1];
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);

  const std::string whole = kavrin_zip::deflate(input, level);
  kavrin_zip::Deflater deflater(level);
  std::string pieces;
  deflater.write(input.substr(0, cut), pieces);
  deflater.write(input.substr(std::min(cut, input.size())), pieces);
  deflater.finish(pieces);
  if (pieces != whole) kavrin_model::fatal("deflate depends on how the input was cut");

  auto ours = kavrin_zip::inflate(whole, input.size() + 1);
  if (!ours.ok() || *ours != input) kavrin_model::fatal("our inflater disagrees with deflate");
  if (zlib_inflate(whole, input.size()) != input) kavrin_model::fatal("zlib disagrees with deflate");
  return 0;
}
