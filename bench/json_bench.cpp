// Throughput of the JSON core on a ~10 MB document of records: parsing into a generic value,
// reading typed records, and writing compact text back.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "kavrin_model/json/codec.hpp"

namespace {

namespace json = kavrin_model::json;

enum class Kind { Sheet, Tube, Profile };
// A name stands at the position of its enumerator's value, so 1 is Tube and "tube". Reordering or
// extending the enum means changing this array with it.
constexpr auto json_names(Kind) {
  return std::array<std::string_view, 3>{"sheet", "tube", "profile"};
}

struct Owner {
  std::string name;
  std::string site;
  std::uint32_t shift = 0;
  static constexpr std::string_view json_name = "Owner";
  static constexpr auto json_fields() {
    return std::tuple{json::field("name", &Owner::name), json::field("site", &Owner::site),
                      json::field("shift", &Owner::shift)};
  }
};

// The members mix integers, doubles, a bool, an enum, an optional, nested arrays and a nested
// record, so one record exercises many kinds of JSON value.
struct Item {
  std::uint32_t id = 0;
  std::string name;
  std::string file;
  Kind kind = Kind::Sheet;
  double thickness = 0;
  double price = 0;
  bool active = false;
  std::optional<std::string> note;
  std::vector<std::string> tags;
  std::vector<std::vector<double>> outline;
  Owner owner;
  std::uint32_t quantity = 0;
  static constexpr std::string_view json_name = "Item";
  static constexpr auto json_fields() {
    return std::tuple{json::field("id", &Item::id),
                      json::field("name", &Item::name),
                      json::field("file", &Item::file),
                      json::field("kind", &Item::kind),
                      json::field("thickness", &Item::thickness),
                      json::field("price", &Item::price),
                      json::field("active", &Item::active),
                      json::field("note", &Item::note),
                      json::field("tags", &Item::tags),
                      json::field("outline", &Item::outline),
                      json::field("owner", &Item::owner),
                      json::field("quantity", &Item::quantity)};
  }
};

// The text is the JSON of exactly these items, so the reading and the writing benchmarks work on
// the same data.
struct Document {
  std::vector<Item> items;
  std::string text;
};

// Deterministic records until the compact text reaches about 10 MB.
const Document& document() {
  // Built on the first call and shared by later ones. The benchmarks call this before their loops,
  // which keeps the building out of the timing.
  static const Document doc = [] {
    Document d;
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state] {
      // The unsigned product wraps modulo 2^64, and the shift by 33 keeps the upper 31 bits, so
      // each draw is below 2^31. With a fixed start, the records are the same in every run.
      state = state * 6364136223846793005u + 1442695040888963407u;
      return static_cast<std::uint32_t>(state >> 33);
    };
    std::size_t size = 0;
    // The size is tested before each record, so the loop ends after the first one that brings the
    // sum to 10,485,760 bytes or more.
    for (std::uint32_t i = 0; size < 10u << 20; ++i) {
      Item item;
      item.id = i;
      // Every seventh name holds quotes and a backslash, which JSON has to escape.
      item.name = "part-" + std::to_string(i) + (i % 7 == 0 ? " \"rev\" A\\B" : "");
      item.file = "deliveries/2024/batch-" + std::to_string(i % 97) + "/p" + std::to_string(i) +
                  ".dxf";
      item.kind = static_cast<Kind>(i % 3);
      item.thickness = 0.5 + (next() % 200) / 10.0;
      // Dividing by a power of two is exact, so the price keeps up to ten binary places and can
      // need many decimal digits.
      item.price = next() / 1024.0;
      item.active = i % 2 == 0;
      // Two of three records have no note; the others carry a tab, a newline and a non-ASCII
      // letter.
      if (i % 3 == 0) item.note = "cut\tbend\nweld \u00e9tape " + std::to_string(next() % 1000);
      for (std::uint32_t t = 0; t < 1 + i % 4; ++t) {
        item.tags.push_back("tag" + std::to_string(next() % 50));
      }
      // Four to eight points: record 7 gets 4 + 7 % 5 = 6. Braces evaluate left to right, so the
      // two draws of a point keep their order.
      for (std::uint32_t p = 0; p < 4 + i % 5; ++p) {
        item.outline.push_back({next() / 65536.0, next() / 65536.0});
      }
      item.owner = Owner{"owner " + std::to_string(next() % 300), "site-" + std::to_string(i % 5),
                         next() % 3};
      item.quantity = next() % 10000;
      // Measured before the move below empties the item; the extra byte stands for the separator
      // between records.
      size += json::to_text(item).size() + 1;
      d.items.push_back(std::move(item));
    }
    d.text = json::to_text(d.items);
    return d;
  }();
  return doc;
}

// The parsed value dies at the end of each pass, so freeing it is part of the time.
void parse_value(benchmark::State& state) {
  const std::string& text = document().text;
  for (auto _ : state) {
    auto value = json::parse(text);
    if (!value.ok()) state.SkipWithError(value.error().display().c_str());
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void read_records(benchmark::State& state) {
  const std::string& text = document().text;
  for (auto _ : state) {
    auto items = json::from_text<std::vector<Item>>(text);
    if (!items.ok()) state.SkipWithError(items.error().display().c_str());
    benchmark::DoNotOptimize(items);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The rate counts the bytes produced. Each pass starts from a new string, so its allocation is
// timed too.
void write_records(benchmark::State& state) {
  const std::vector<Item>& items = document().items;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = json::to_text(items);
    bytes += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void write_generic_value(benchmark::State& state) {
  // Parsed once ahead of the loop, so only the writing is timed.
  const json::Value value = *json::parse(document().text);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    json::write_value(out, value);
    bytes += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

BENCHMARK(parse_value)->Unit(benchmark::kMillisecond);
BENCHMARK(read_records)->Unit(benchmark::kMillisecond);
BENCHMARK(write_records)->Unit(benchmark::kMillisecond);
BENCHMARK(write_generic_value)->Unit(benchmark::kMillisecond);

}  // namespace
