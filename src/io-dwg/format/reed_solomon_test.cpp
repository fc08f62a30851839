#include "kavrin_io_dwg/format/reed_solomon.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kavrin_io_dwg::format {
namespace {

std::string data_of(std::size_t n) {
  std::string data(n, '\0');
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<char>(i * 31 + 7);
  return data;
}

// The coded file header of the real 2007 drawing decodes and codes again to the same bytes:
// the field, the roots, the order of data and parity and the interleaving are the file's.
TEST(ReedSolomon, TheRealFileHeaderCodesAsWritten) {
  std::ifstream in(std::string(KAVRIN_CAD_SAMPLES) + "/sample_AC1021.dwg", std::ios::binary);
  if (!in) GTEST_SKIP() << "no sample drawings";
  std::stringstream s;
  s << in.rdbuf();
  const std::string coded = s.str().substr(0x80, 3 * 255);
  const auto data = rs_decode(coded, 3, kSystemCode);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->size(), 3 * 239u);
  EXPECT_EQ(rs_encode(*data, 3, kSystemCode), coded);
}

TEST(ReedSolomon, EveryChangedByteIsFound) {
  for (const RsCode code : {kSystemCode, kDataCode}) {
    for (const std::size_t blocks : {1, 4}) {
      SCOPED_TRACE(std::to_string(code.parity) + " parity bytes, " + std::to_string(blocks));
      const std::string data = data_of(blocks * code.data_bytes() - 3);  // padded with zeros
      const std::string coded = rs_encode(data, blocks, code);
      ASSERT_EQ(coded.size(), blocks * 255);
      const auto decoded = rs_decode(coded, blocks, code);
      ASSERT_TRUE(decoded);
      EXPECT_EQ(decoded->substr(0, data.size()), data);
      EXPECT_EQ(decoded->substr(data.size()), std::string(3, '\0'));
      for (std::size_t at = 0; at < coded.size(); ++at) {
        std::string changed = coded;
        changed[at] = static_cast<char>(changed[at] ^ (1 + at % 255));
        EXPECT_FALSE(rs_decode(changed, blocks, code)) << at;
      }
      EXPECT_FALSE(rs_decode(coded.substr(0, coded.size() - 1), blocks, code));
      EXPECT_FALSE(rs_decode(coded, 0, code));
    }
  }
}

}  // namespace
}  // namespace kavrin_io_dwg::format
