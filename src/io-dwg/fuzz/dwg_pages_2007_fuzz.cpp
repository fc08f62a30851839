// Fuzz target for the page coding of the 2007 container: the second LZ77 variant on any bytes
// must stay within its declared size or refuse; a stream of the test writer must expand to its
// data; any bytes given a valid code must decode to themselves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kavrin_io_dwg/format/expand_2007.hpp"
#include "kavrin_io_dwg/format/reed_solomon.hpp"
#include "kavrin_model/result.hpp"
#include "testing/dwg_writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavrin_io_dwg;
  if (size < 2) return 0;
  const std::size_t declared = data[0] | std::size_t{data[1]} << 8;
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  const auto out = format::expand_2007(input, declared);
  if (out && out->size() != declared) kavrin_model::fatal("an expansion missed its size");
  if (!input.empty()) {
    const auto again = format::expand_2007(testing::literal_stream_2007(input), input.size());
    if (!again || *again != input) kavrin_model::fatal("a literal stream did not expand to its data");
  }
  const format::RsCode code = data[0] & 1 ? format::kSystemCode : format::kDataCode;
  const std::size_t blocks = input.size() / code.data_bytes() + 1;
  const auto decoded = format::rs_decode(format::rs_encode(input, blocks, code), blocks, code);
  if (!decoded || decoded->substr(0, input.size()) != input)
    kavrin_model::fatal("a coded page did not decode to its data");
  return 0;
}
