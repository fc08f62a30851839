/*
 * Stores primitives in one of three forms, with form_ telling how the storage is to be read.
 * assign picks the form: a lone circle is held in place, a list with any curve is held as whole
 * Prim objects, and everything else is packed into 64-bit words behind a table of entries. release
 * frees what is held and leaves an empty packed list, the state from which a new form is set up;
 * take hands the storage from one list to another.
 */
#include "kavrin_inspect/prim_list.hpp"

#include <algorithm>
#include <memory>
#include <variant>

#include "kavrin_model/result.hpp"

namespace kavrin_inspect {
namespace {

// Rounds up to whole 8-byte words: 8 bytes take 1, 9 take 2.
constexpr std::size_t words_of(std::size_t bytes) { return (bytes + 7) / 8; }

// The words a packed list's table of entries takes in its block.
constexpr std::size_t table_words(std::size_t n, std::size_t near) { return n <= near ? 0 : words_of(n * sizeof(std::uint32_t)); }

// The words a packed primitive takes, by its tag.
constexpr std::size_t kind_words[] = {words_of(sizeof(Prim::Line)), words_of(sizeof(Prim::Arc)),
                                      words_of(sizeof(Prim::Circle))};

}  // namespace

static_assert(sizeof(PrimList) == 32);

// Starts from an empty list because the assignment reads form_ and block_ before it writes them.
PrimList::PrimList(const PrimList& other) : PrimList() { *this = other; }

PrimList& PrimList::operator=(const PrimList& other) {
  if (this == &other) return *this;
  if (other.form_ == Form::Packed && form_ == Form::Packed && other.block_.size > 0) {
    const std::size_t n = other.block_.size;
    const std::uint32_t last = other.entries()[n - 1];
    // Primitives lie in order behind the table, so the last one's offset plus its length is the
    // number of words in use. The capacity may be larger and is not copied.
    const std::size_t used = (last & offset_mask) + kind_words[last >> kind_shift];
    if (used > block_.capacity) {
      release();
      block_.words = std::allocator<std::uint64_t>().allocate(used);
      block_.capacity = static_cast<std::uint32_t>(used);
    }
    std::copy(other.block_.words, other.block_.words + used, block_.words);
    // A short list has its entries here and not in the block, so the words alone would not be
    // enough.
    std::copy(std::begin(other.block_.near), std::end(other.block_.near), block_.near);
    block_.size = other.block_.size;
    return *this;
  }
  std::vector<Prim> prims;
  prims.reserve(other.size());
  for (const Prim& p : other) prims.push_back(p);
  assign(prims);
  return *this;
}

// The primitives must not lie in this list's own storage, which may be freed or overwritten before
// they are read.
void PrimList::assign(std::span<const Prim> prims) {
  const std::size_t n = prims.size();
  if (n == 1 && std::holds_alternative<Prim::Circle>(prims.front().variant)) {
    // Must come before circle_ is set: release goes by the old form_ and block_ to free what was
    // held.
    release();
    form_ = Form::Circle;
    circle_ = std::get<Prim::Circle>(prims.front().variant);
    return;
  }
  if (std::any_of(prims.begin(), prims.end(),
                  [](const Prim& p) { return std::holds_alternative<Prim::Curve>(p.variant); })) {
    release();
    if (n > std::uint32_t(-1)) kavrin_model::fatal("PrimList: more than 2^32 - 1 primitives");
    Prim* held = std::allocator<Prim>().allocate(n);
    std::uninitialized_copy(prims.begin(), prims.end(), held);
    form_ = Form::Whole;
    block_.prims = held;
    block_.capacity = static_cast<std::uint32_t>(n);
    block_.size = static_cast<std::uint32_t>(n);
    return;
  }
  const std::size_t table = table_words(n, near_entries);
  std::size_t used = table;
  for (const Prim& p : prims) used += kind_words[p.variant.index()];
  // An entry holds the tag from kind_shift up and the offset below it, so an offset beyond
  // offset_mask would run into the tag.
  if (used > offset_mask) kavrin_model::fatal("PrimList: more than 2^30 words of primitives");
  // A packed block that is large enough is used again. An empty list needs no words and so never
  // allocates.
  if (form_ != Form::Packed || used > block_.capacity) {
    release();
    if (used > 0) {
      block_.words = std::allocator<std::uint64_t>().allocate(used);
      block_.capacity = static_cast<std::uint32_t>(used);
    }
  }
  std::uint32_t* entries = n <= near_entries ? block_.near : reinterpret_cast<std::uint32_t*>(block_.words);
  // Offsets count from the start of the block, table included. For a line of 4 words and an arc of
  // 9 with their entries in place, the offsets are 0 and 4, and 13 words are used.
  std::size_t at = table;
  if (n % 2 == 1) entries[n] = 0;  // the table's last word filled whole
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t kind = prims[i].variant.index();
    entries[i] = static_cast<std::uint32_t>(kind << kind_shift | at);
    std::visit([&](const auto& v) { std::memcpy(block_.words + at, &v, sizeof(v)); }, prims[i].variant);
    at += kind_words[kind];
  }
  block_.size = static_cast<std::uint32_t>(n);
}

// Compares values, not stored words, so that 0.0 equals -0.0; x and y are room for read to unpack
// into.
bool operator==(const PrimList& a, const PrimList& b) {
  if (a.size() != b.size()) return false;
  Prim x, y;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a.read(i, x) == b.read(i, y))) return false;
  return true;
}

void PrimList::release() {
  if (form_ == Form::Whole) {
    // Whole primitives need their destructors run before the memory goes; packed ones are plain
    // words, and a lone circle has nothing to free.
    std::destroy_n(block_.prims, block_.size);
    std::allocator<Prim>().deallocate(block_.prims, block_.capacity);
  } else if (form_ == Form::Packed && block_.words) {
    std::allocator<std::uint64_t>().deallocate(block_.words, block_.capacity);
  }
  block_ = {{nullptr}, 0, 0, {}};
  form_ = Form::Packed;
}

// Overwrites this list without freeing anything, so it must own no block when this is called.
// Emptying other leaves the block with a single owner.
void PrimList::take(PrimList& other) {
  if (other.form_ == Form::Circle) {
    circle_ = other.circle_;
  } else {
    block_ = other.block_;
  }
  form_ = other.form_;
  other.block_ = {{nullptr}, 0, 0, {}};
  other.form_ = Form::Packed;
}

}  // namespace kavrin_inspect
