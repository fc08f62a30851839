// Ink rasters, their overlay, page pairing and the text delta on sheets of drawing sizes.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "kavrin_sheets/delta.hpp"
#include "kavrin_sheets/ink.hpp"
#include "kavrin_sheets/pages.hpp"

namespace {

using namespace kavrin_sheets;

Page a0_strokes(std::size_t n) {
  Page p;
  p.width = 1189;
  p.height = 841;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, 1189), y(0, 841), d(-5, 5);
  for (std::size_t k = 0; k < n; ++k) {
    const double x0 = x(random), y0 = y(random);
    p.strokes.push_back({x0, y0, x0 + d(random), y0 + d(random)});
  }
  return p;
}

void BM_OfStrokes(benchmark::State& state) {
  const Page p = a0_strokes(200'000);
  for (auto _ : state) benchmark::DoNotOptimize(ink::Grid::of_strokes(p, 0.5));
}
BENCHMARK(BM_OfStrokes)->Unit(benchmark::kMillisecond);

void BM_OfPicture(benchmark::State& state) {
  Image image;
  image.grey = Grey{2400, 3400, std::vector<std::uint8_t>(2400u * 3400u)};
  std::mt19937 random(3);
  for (auto& v : image.grey->bytes) v = random() % 16 == 0 ? 0 : 255;
  image.box = {0, 0, 210, 297};
  image.upright = true;
  for (auto _ : state) benchmark::DoNotOptimize(ink::Grid::of_picture(image, image.box, 210, 297, 0.25));
}
BENCHMARK(BM_OfPicture)->Unit(benchmark::kMillisecond);

void BM_OverlayLineWork(benchmark::State& state) {
  const ink::Grid a = ink::Grid::of_strokes(a0_strokes(20'000), 0.5);
  Page shifted = a0_strokes(20'000);
  for (auto& s : shifted.strokes) s.x1 += 0.4, s.x2 += 0.4;
  const ink::Grid b = ink::Grid::of_strokes(shifted, 0.5);
  for (auto _ : state) benchmark::DoNotOptimize(ink::overlay(a, b, ink::kLineWork));
}
BENCHMARK(BM_OverlayLineWork)->Unit(benchmark::kMillisecond);

void BM_OverlaySearch(benchmark::State& state) {
  Page a3 = a0_strokes(0);
  a3.width = 420;
  a3.height = 297;
  std::mt19937 random(5);
  std::uniform_real_distribution<double> x(20, 400), y(20, 280), d(-8, 8);
  for (int k = 0; k < 4000; ++k) {
    const double x0 = x(random), y0 = y(random);
    a3.strokes.push_back({x0, y0, x0 + d(random), y0 + d(random)});
  }
  Page moved = a3;
  for (auto& s : moved.strokes) s.x1 += 3, s.x2 += 3, s.y1 -= 2, s.y2 -= 2;
  const ink::Grid a = ink::Grid::despeckled(ink::Grid::of_strokes(a3, 0.25));
  const ink::Grid b = ink::Grid::despeckled(ink::Grid::of_strokes(moved, 0.25));
  for (auto _ : state) benchmark::DoNotOptimize(ink::overlay(a, b, ink::kPictures));
}
BENCHMARK(BM_OverlaySearch)->Unit(benchmark::kMillisecond);

std::vector<text::Line> parts_list(std::size_t n, std::size_t changed_every) {
  std::vector<text::Line> out;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t row = k / 5, column = k % 5;
    std::string text = std::to_string(row * 5 + column + (changed_every && k % changed_every == 0 ? 1 : 0));
    const double x = 20 + static_cast<double>(column) * 40, y = 1100 - static_cast<double>(row);
    out.push_back({text, x, y, 0.8, 0, {x, y, x + 5, y + 0.8}});
  }
  return out;
}

void BM_DeltaCompare(benchmark::State& state) {
  const auto a = parts_list(5000, 0), b = parts_list(5000, 50);
  for (auto _ : state) benchmark::DoNotOptimize(delta::compare(a, b, 210, 1200, delta::Frame{}));
}
BENCHMARK(BM_DeltaCompare)->Unit(benchmark::kMillisecond);

void BM_PagesPair(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<pages::Sheet> a, b;
  for (std::size_t k = 0; k < n; ++k) {
    Page p;
    p.width = 210;
    p.height = 297;
    for (int l = 0; l < 20; ++l)
      p.texts.push_back({"Pos " + std::to_string(k) + "." + std::to_string(l), 20, 280 - l * 10.0, 3, 30, 0});
    const double at = 10 + static_cast<double>(k % 50) * 5;
    p.strokes = {{10, at, 200, at}, {10, 10, 10, 287}};
    a.push_back(pages::Sheet::of(p));
    b.push_back(pages::Sheet::of(p));
  }
  for (auto _ : state) benchmark::DoNotOptimize(pages::pair(a, b));
}
BENCHMARK(BM_PagesPair)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
