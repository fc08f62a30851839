#include "output.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kavrin_report::markup::detail {
namespace {

// The text comes out as the pieces went in while it grows past the room it was made with (by
// half, or at once by more for a long piece), and going back to an earlier size drops what
// followed.
TEST(MarkupOutput, PiecesAcrossGrowthAndTakingBack) {
  Output out;
  std::string want;
  const std::string long_piece(400000, 'x');  // more than the room grows by at that point
  std::size_t mark = 0;
  for (int i = 0; i < 20000; ++i) {
    const double v = i * 0.37;
    out << "<p " << v << "/>";
    want += "<p ";
    kavrin_model::json::write_plain(want, v);
    want += "/>";
    if (i == 9000) {
      mark = out.size();
      EXPECT_EQ(mark, want.size());
    }
    if (i == 9001) out << std::string_view(long_piece);
  }
  EXPECT_FALSE(out.broken);
  out.truncate(mark);
  want.resize(mark);
  out << "end";
  want += "end";
  EXPECT_EQ(out.size(), want.size());
  EXPECT_EQ(std::move(out).text(), want);

  Output broken;
  broken << "a" << std::numeric_limits<double>::infinity() << "b";
  EXPECT_TRUE(broken.broken);
  EXPECT_EQ(std::move(broken).text(), "ab");
}

}  // namespace
}  // namespace kavrin_report::markup::detail
