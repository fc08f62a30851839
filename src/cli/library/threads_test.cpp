// Drawings loaded on the runner's threads within a budget of entities measured at once load as
// they load one after another, however the threads meet: those a job had no room for are read
// again and measured alone.
#include <gtest/gtest.h>

#include "dxf_plate.hpp"
#include "kavrin_cli/library.hpp"
#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_engine/spec/default_spec.hpp"

namespace kavrin {
namespace {

using kavrin_inspect::testing::plate;

std::string grid(int side) {
  auto p = plate(3.0 * side + 10, 3.0 * side + 10);
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) p.hole(5 + 3.0 * i, 5 + 3.0 * j, 1);
  return p.dxf();
}

TEST(Threads, LoadingWithinTheMeasuredEntities) {
  kavrin_engine::package::Package package;
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(package.add("grid-" + std::to_string(k) + ".dxf", grid(30 + k), {}));
    ASSERT_TRUE(package.add("plate-" + std::to_string(k) + ".dxf",
                            plate(100 + k, 50).hole(20, 20, 5).dxf(), {}));
  }
  const kavrin_engine::RunSpec spec = kavrin_engine::default_spec(nullptr, package);
  kavrin_engine::SideData plain(kavrin_engine::Side::B, package, spec);
  plain.load(spec, nullptr);
  const std::size_t largest = plain.loaded().at("grid-3.dxf").read()->drawing.entities.size();
  const kavrin_engine::Runner threads = [](std::size_t count,
                                           const std::function<void(std::size_t)>& job) {
    library::on_threads_at_most(4, count, job);
  };
  // Room for the largest grid alone, for two, and for none (each measured alone after the jobs).
  for (const std::size_t budget : {largest, 2 * largest, std::size_t{0}}) {
    for (int round = 0; round < 5; ++round) {
      kavrin_engine::SideData side(kavrin_engine::Side::B, package, spec);
      kavrin_engine::SideData* const one = &side;
      int reported = 0;
      kavrin_engine::SideData::load_all({&one, 1}, spec, nullptr, [&] { ++reported; }, threads,
                                        kavrin_engine::kHeldEntities, budget);
      EXPECT_EQ(reported, 8);
      ASSERT_EQ(side.loaded().size(), plain.loaded().size());
      for (const auto& [name, loaded] : plain.loaded()) {
        const kavrin_engine::Loaded::Read* read = side.loaded().at(name).read();
        ASSERT_TRUE(read) << name << " " << budget;
        EXPECT_EQ(read->analysis, loaded.read()->analysis) << name << " " << budget;
        EXPECT_EQ(read->drawing.entities.size(), loaded.read()->drawing.entities.size()) << name;
      }
    }
  }
}

}  // namespace
}  // namespace kavrin
