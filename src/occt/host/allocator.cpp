// The malloc family, replaced in this program: each call forwards to glibc's own functions and
// counts malloc_usable_size of what it got. A call that would lift the count above the limit
// returns null and tells the notice descriptor with one write, allocating nothing.
// Built with KAVRIN_OCCT_UNCOUNTED (a benchmark's twin of the host) glibc's own functions stay
// and nothing is counted, which measures what the count costs.

#include "allocator.hpp"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <malloc.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* pointer);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace kavrin_occt::host {

namespace {

std::atomic<std::uint64_t> in_use{0};
std::atomic<std::uint64_t> peak{0};
std::atomic<std::uint64_t> limit{UINT64_MAX};
std::atomic<bool> refused{false};
std::atomic<std::uint64_t> refused_current{0};
std::atomic<std::uint64_t> refused_requested{0};

#ifndef KAVRIN_OCCT_UNCOUNTED
std::size_t digits(std::uint64_t value, char* out) {
  char reversed[20];
  std::size_t n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (std::size_t i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}

void tell(std::uint64_t current, std::uint64_t requested) {
  char line[64];
  std::size_t n = digits(current, line);
  line[n++] = ' ';
  n += digits(requested, line + n);
  line[n++] = '\n';
  [[maybe_unused]] const ssize_t written = ::write(NOTICES, line, n);
}

// True when `extra` more bytes stay within the limit; else notes the refusal.
bool admit(std::uint64_t extra) {
  const std::uint64_t current = in_use.load(std::memory_order_relaxed);
  const std::uint64_t wanted = current + extra < current ? UINT64_MAX : current + extra;
  if (wanted <= limit.load(std::memory_order_relaxed)) return true;
  if (!refused.exchange(true)) {
    refused_current = current;
    refused_requested = wanted;
    tell(current, wanted);
  }
  errno = ENOMEM;
  return false;
}

void* counted(void* pointer) {
  if (pointer) {
    const std::uint64_t now = in_use.fetch_add(malloc_usable_size(pointer)) +
                              malloc_usable_size(pointer);
    std::uint64_t high = peak.load(std::memory_order_relaxed);
    while (now > high && !peak.compare_exchange_weak(high, now)) {
    }
  }
  return pointer;
}

void uncount(void* pointer) {
  if (pointer) in_use.fetch_sub(malloc_usable_size(pointer));
}

// After a realloc: the old block's bytes leave the count, the new block's enter it.
void* recounted(std::size_t before, void* moved) {
  in_use.fetch_sub(before);
  return counted(moved);
}
#endif

}  // namespace

void set_memory_limit(std::uint64_t bytes) { limit = bytes; }
std::uint64_t memory_in_use() { return in_use; }
std::uint64_t memory_peak() { return peak; }
void clear_refusal() { refused = false; }
std::optional<Refusal> refusal() {
  if (!refused) return std::nullopt;
  return Refusal{refused_current, refused_requested};
}

}  // namespace kavrin_occt::host

#ifndef KAVRIN_OCCT_UNCOUNTED
using kavrin_occt::host::admit;
using kavrin_occt::host::counted;
using kavrin_occt::host::recounted;
using kavrin_occt::host::uncount;

extern "C" {

void* malloc(std::size_t size) {
  if (!admit(size)) return nullptr;
  return counted(__libc_malloc(size));
}

void free(void* pointer) {
  uncount(pointer);
  __libc_free(pointer);
}

void* calloc(std::size_t count, std::size_t size) {
  std::size_t total;
  if (__builtin_mul_overflow(count, size, &total)) {
    errno = ENOMEM;
    return nullptr;
  }
  if (!admit(total)) return nullptr;
  return counted(__libc_calloc(count, size));
}

void* realloc(void* pointer, std::size_t size) {
  if (!pointer) return malloc(size);
  if (size == 0) {
    free(pointer);
    return nullptr;
  }
  const std::size_t before = malloc_usable_size(pointer);
  if (size > before && !admit(size - before)) return nullptr;
  void* moved = __libc_realloc(pointer, size);
  if (!moved) return nullptr;  // the old block stays, and so does its count
  return recounted(before, moved);
}

void* memalign(std::size_t alignment, std::size_t size) {
  if (!admit(size)) return nullptr;
  return counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* pointer = memalign(alignment, size);
  if (!pointer && size != 0) return ENOMEM;
  *out = pointer;
  return 0;
}

void* valloc(std::size_t size) {
  if (!admit(size)) return nullptr;
  return counted(__libc_valloc(size));
}

void* pvalloc(std::size_t size) {
  if (!admit(size)) return nullptr;
  return counted(__libc_pvalloc(size));
}

}  // extern "C"
#endif
