// Heap use while hostile archives are read, measured by a counting replacement of the global
// allocator (it serves this whole test program; counting changes nothing else).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "kavrin_engine/package/package.hpp"
#include "zip_builder.hpp"

namespace {

std::atomic<std::size_t> heap_now{0};
std::atomic<std::size_t> heap_peak{0};
constexpr std::size_t kHeader = 16;  // keeps the blocks 16-byte aligned

void* counted(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const std::size_t now = heap_now += size;
  std::size_t peak = heap_peak.load();
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void uncounted(void* p) {
  if (p == nullptr) return;
  char* block = static_cast<char*>(p) - kHeader;
  heap_now -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

// Peak heap growth while `run` runs.
template <class F>
std::size_t peak_growth(F&& run) {
  const std::size_t before = heap_now.load();
  heap_peak = before;
  run();
  return heap_peak.load() - before;
}

}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }
// The library's buffers (std::stable_sort's, for one) come from the forms that do not throw; a
// runtime that brings its own of these would hand out blocks without the count in front.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { uncounted(p); }

namespace kavrin_engine::package {
namespace {

using kavrin_zip::testing::ZipBuilder;

constexpr std::uint64_t kMiB = 1u << 20;

TEST(PackageBomb, PeakHeapStaysNearTheSideLimit) {
  // 64 entries of 64 MiB of zeros, 4 MB of archive. The side limit is cut from 4 GiB to 256 MiB
  // to keep the test light: four entries fill it and the fifth stops the reading.
  std::string archive;
  {
    const std::string zeros(64 * kMiB, '\0');
    const std::string deflated = kavrin_zip::testing::deflate_raw(zeros, 9);
    const std::uint32_t crc = kavrin_zip::testing::zlib_crc32(zeros);
    ZipBuilder zip;
    for (int i = 0; i < 64; ++i)
      zip.add_deflated("zeros" + std::to_string(i) + ".bin", deflated, zeros.size(), crc);
    archive = zip.build();
  }
  ASSERT_LT(archive.size(), 8 * kMiB);
  const Limits limits{5000, 64 * kMiB, 256 * kMiB};
  Package package;
  const std::size_t peak = peak_growth([&] { package = Package::from_zip(archive, limits); });
  EXPECT_EQ(package.files().size(), 4u);
  EXPECT_TRUE(package.set_aside().empty());
  EXPECT_TRUE(package.incomplete());
  // What it keeps, plus the last entry's final doubling, plus the inflater's buffers.
  EXPECT_GE(peak, limits.side_bytes);
  EXPECT_LE(peak, limits.side_bytes + limits.file_bytes / 2 + kMiB);
}

TEST(PackageBomb, DeclaredSizesAllocateNothing) {
  // 1000 entries that declare 64 MiB each and hold 10 bytes.
  ZipBuilder zip;
  for (int i = 0; i < 1000; ++i) {
    zip.add("d" + std::to_string(i), "0123456789").declare_size(64 * kMiB);
    zip.add_stored("s" + std::to_string(i), "0123456789").declare_size(64 * kMiB);
  }
  const std::string archive = zip.build();
  Package package;
  const std::size_t peak = peak_growth([&] { package = Package::from_zip(archive, Limits{}); });
  EXPECT_TRUE(package.files().empty());
  EXPECT_EQ(package.set_aside().size(), 2000u);
  EXPECT_LE(peak, 2 * kMiB);
}

}  // namespace
}  // namespace kavrin_engine::package
