/*
 * Covers how figures, estimates and costs are read and written as JSON, and the separate check on
 * missing inputs. Reading and checking are kept apart: an empty not_calculated list reads without
 * error in the first test and is refused by check_figures in the last. In the refusal tables the
 * first message is for reading from text, with a position, and the second is for reading from a
 * parsed value, where "ok" means that it reads.
 */
#include "kavrin_model/contract/cost_estimate.hpp"

#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_reads_as;
using testing::expect_refusals;
using Missing = std::vector<MissingInput>;

const std::string kNoFigure = "data did not match any variant of untagged enum Figure";

Figure value(double v) { return Figure{Figure::Value{v}}; }
Figure missing(Missing inputs) { return Figure{Figure::NotCalculated{std::move(inputs)}}; }

// The five other figures hold 1 to 5, so a swapped field would show up in the expected JSON; only
// order_cost varies between tests.
Estimate estimate(Figure order_cost) {
  return Estimate{*Currency::from_text("EUR"), value(1), value(2), value(3), value(4), value(5),
                  std::move(order_cost)};
}

// An input may be named as a plain string or as an object with a null under its name; both are
// written back as the plain string.
TEST(CostEstimate, FigureReadsByItsOneKey) {
  expect_reads_as(R"({"value":3})", value(3), R"({"value":3.0})");
  expect_reads_as(R"({"value":-2.5})", value(-2.5), R"({"value":-2.5})");
  expect_reads_as(R"({"not_calculated":["setup",{"feed":null}]})",
                  missing({MissingInput::Setup, MissingInput::Feed}),
                  R"({"not_calculated":["setup","feed"]})");
  expect_reads_as(R"({"not_calculated":[]})", missing({}), R"({"not_calculated":[]})");
  for (const char* text : {R"({"value":1,"not_calculated":["feed"]})", "3", "[3]",
                           R"({"value":null})", "{}", "null", R"("x")", R"({"value":1,"note":2})",
                           R"({"not_calculated":["price"]})", R"({"not_calculated":"feed"})"}) {
    // One message serves all these texts, whatever is wrong with them, because a figure is matched
    // as a whole and not field by field.
    EXPECT_EQ(testing::value_error<Figure>(text), kNoFigure) << text;
  }
  // From text the fault is placed after the figure, and a repeated key is one; a parsed value
  // has kept the last.
  expect_refusals<Figure>({
      {R"( {"value":1,"value":2} )", kNoFigure + " at line 1 column 23", "ok"},
      {R"([{"feed":1}])", kNoFigure + " at line 1 column 12", kNoFigure},
  });
}

TEST(CostEstimate, CostsAndEstimates) {
  const std::string a =
      R"({"currency":"EUR","mass_kg":{"value":1.0},"cut_time_min":{"value":2.0},)"
      R"("material_cost":{"value":3.0},"machine_cost":{"value":4.0},)"
      R"("piece_cost":{"value":5.0},"order_cost":{"not_calculated":["quantity"]}})";
  const Costs only_a{estimate(missing({MissingInput::Quantity})), std::nullopt, std::nullopt};
  // The missing b and delta read as absent and are written as null. The array form below gives the
  // three estimates by position and yields the same Costs.
  expect_reads_as(R"({"a":)" + a + "}", only_a, R"({"a":)" + a + R"(,"b":null,"delta":null})");
  expect_reads_as("[" + a + ",null,null]", only_a, R"({"a":)" + a + R"(,"b":null,"delta":null})");
  expect_reads_as("{}", Costs{}, R"({"a":null,"b":null,"delta":null})");
  // A key fault is placed at the end of the key: the second "a" closes at column 22. A wrong
  // length is placed at the closing bracket, column 11 of [null,null].
  expect_refusals<Costs>({
      {R"({"a":null,"b":null,"a":null})", "duplicate field `a` at line 1 column 22", "ok"},
      {R"({"c":null})", "unknown field `c`, expected one of `a`, `b`, `delta` at line 1 column 4",
       "unknown field `c`, expected one of `a`, `b`, `delta`"},
      {"[null,null]", "invalid length 2, expected struct Costs with 3 elements at line 1 column 11",
       "invalid length 2, expected struct Costs with 3 elements"},
  });
  // Cuts the text before order_cost and closes the object again, which leaves 157 characters; the
  // missing field is reported at that last brace.
  const std::string no_order = a.substr(0, a.find(R"(,"order_cost")")) + "}";
  expect_refusals<Estimate>({
      {no_order, "missing field `order_cost` at line 1 column 157", "missing field `order_cost`"},
      {R"({"currency":"eur"})", R"(not a currency: "eur" at line 1 column 17)",
       R"(not a currency: "eur")"},
  });
}

TEST(CostEstimate, FigureCheckWantsEachMissingInputOnce) {
  using enum MissingInput;
  // A negative value passes, since the check looks only at figures without one. The last case has
  // its repeats apart, which comparing neighbours in the given order would miss.
  struct Case {
    Figure figure;
    bool passes;
  } cases[] = {
      {value(-1), true},
      {missing({Setup, Feed}), true},
      {missing({OutOfRange}), true},
      {missing({}), false},
      {missing({Feed, Feed}), false},
      {missing({Density, Feed, Density}), false},
  };
  const std::string message = "a figure without a value names each missing input once";
  for (const Case& c : cases) {
    EXPECT_EQ(c.figure.names_each_missing_input_once(), c.passes);
    // The figure under test sits in order_cost of delta, the last place check_figures looks, and
    // all figures before it pass. The case is caught only if the walk gets to its end.
    const Costs in_delta{estimate(value(0)), estimate(value(0)), estimate(c.figure)};
    auto checked = check_figures(in_delta);
    EXPECT_EQ(checked.ok() ? "ok" : checked.error(), c.passes ? "ok" : message);
  }
  // With all three estimates absent there is nothing to check, which counts as success.
  EXPECT_TRUE(check_figures(Costs{}).ok());
}

}  // namespace
}  // namespace kavrin_model::contract
