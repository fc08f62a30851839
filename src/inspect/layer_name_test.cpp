// A layer name keeps its text through copies, moves and assignments, compares and converts like the
// text, and the contours of one layer share a single text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "kavrin_inspect/layer_name.hpp"
#include "test_support.hpp"

namespace kavrin_inspect {
namespace {

TEST(LayerName, KeepsItsTextThroughCopiesMovesAndAssignments) {
  const std::string long_name(100, 'L');
  const std::string with_nul("A\0B", 3);
  for (const std::string& text : {std::string(), std::string("0"), std::string("CUT"), long_name, with_nul}) {
    SCOPED_TRACE(text);
    LayerName name(text);
    EXPECT_EQ(name.view(), text);
    EXPECT_EQ(name.empty(), text.empty());

    LayerName copy = name;
    EXPECT_EQ(copy, name);
    EXPECT_TRUE(copy.shares(name));  // shared, not copied
    LayerName moved = std::move(copy);
    EXPECT_EQ(moved, text);
    EXPECT_TRUE(copy.empty());

    LayerName other("ETCH");
    other = name;  // over a text of its own
    EXPECT_EQ(other, text);
    other = other;
    EXPECT_EQ(other, text);
    other = LayerName("ETCH");
    EXPECT_EQ(other, "ETCH");
    EXPECT_EQ(name, text);  // untouched by what its copies went through

    const std::string_view as_view = name;
    const std::string as_string = name;
    EXPECT_EQ(as_view, text);
    EXPECT_EQ(as_string, text);
  }
  EXPECT_NE(LayerName("CUT"), LayerName("CUTS"));
  EXPECT_EQ(LayerName("CUT"), LayerName("CUT"));  // equal texts held apart
  EXPECT_LT(LayerName("CUT"), LayerName("ETCH"));
}

TEST(LayerName, ContoursOfOneLayerShareItsText) {
  using namespace test;
  const Analysis a = analyze(drawing(joined({rectangle(0, 0, 1, 1), rectangle(5, 0, 1, 1, "ETCH"),
                                             rectangle(10, 0, 1, 1), rectangle(15, 0, 1, 1, "ETCH")})),
                             Profile::cut_etch());
  ASSERT_EQ(a.contours.size(), 4u);
  for (const Contour& c : a.contours) {
    const Contour& first = c.process == a.contours.front().process ? a.contours.front() : a.contours.back();
    EXPECT_EQ(c.layer, c.process == Process::Cut ? "CUT" : "ETCH");
    EXPECT_TRUE(c.layer.shares(first.layer));
  }
}

}  // namespace
}  // namespace kavrin_inspect
