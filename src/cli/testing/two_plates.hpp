#pragma once
// Test support: a quote and an order as folders of two plates, one the same on both sides, one
// with a larger hole in the order.

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "dxf_plate.hpp"
#include "scratch.hpp"

namespace kavrin::testing {

struct Deliveries {
  Scratch scratch;
  std::string a = scratch / "a";
  std::string b = scratch / "b";
  Deliveries() {
    ::mkdir(a.c_str(), 0755);
    ::mkdir(b.c_str(), 0755);
    using kavrin_inspect::testing::plate;
    put(a + "/same.dxf", plate(100, 50).hole(20, 20, 8).dxf());
    put(b + "/same.dxf", plate(100, 50).hole(20, 20, 8).dxf());
    put(a + "/hole.dxf", plate(200, 80).hole(50, 40, 10).dxf());
    put(b + "/hole.dxf", plate(200, 80).hole(50, 40, 10.5).dxf());
  }
  std::string file(std::string_view name, std::string_view text) const {
    return scratch.file(name, text);
  }
};

}  // namespace kavrin::testing
