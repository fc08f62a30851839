#include "kavrin_geom/drawing.hpp"

#include <algorithm>
#include <functional>

namespace kavrin_geom {
namespace {

// A handle is packed into its number when its text is plain upper-case hexadecimal without
// leading zeros, at most 15 digits: the entity holds the number plus one. Any other text is
// kept among the names and the entity holds its index with the top bit set.
constexpr std::uint64_t named_handle = std::uint64_t{1} << 63;
constexpr std::size_t packed_digits = 15;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Lines and circles, the bulk of a drawing, hold nothing outside the entity, and the entity
// itself is small in the native build (the WebAssembly library lays out its variant otherwise).
static_assert(sizeof(void*) != 8 || sizeof(Entity) <= 96);

namespace {

// The slot number and the tag of a text. Texts that differ only in their last character get
// neighbouring slots: numbered names such as handles come in runs that then share cache lines.
struct NameHash {
  std::uint64_t slot;
  std::uint64_t tag;  // in the top 32 bits
};

NameHash name_hash(std::string_view text) {
  if (text.empty()) return {0, 0};
  const std::uint64_t prefix = std::hash<std::string_view>{}(text.substr(0, text.size() - 1));
  const auto last = static_cast<unsigned char>(text.back());
  return {prefix + last, (prefix ^ (std::uint64_t{last} * 0x9E3779B97F4A7C15u)) & ~std::uint64_t{0xffffffffu}};
}

}  // namespace

NameId Names::intern(std::string_view text) {
  if (last_ < texts_.size() && texts_[last_] == text) return last_;
  const NameHash hash = name_hash(text);
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash.slot & mask;
  if (!slots_.empty()) {
    for (; slots_[slot] != empty_slot; slot = (slot + 1) & mask) {
      const auto id = static_cast<NameId>(slots_[slot]);
      if ((slots_[slot] & ~std::uint64_t{0xffffffffu}) == hash.tag && texts_[id] == text)
        return last_ = id;
    }
  }
  const auto id = static_cast<NameId>(texts_.size());
  texts_.emplace_back(text);
  if (2 * texts_.size() <= slots_.size()) {
    slots_[slot] = hash.tag | id;
    return last_ = id;
  }
  // Rehashed into twice the slots (16 at first), this text with the others.
  slots_.assign(std::max<std::size_t>(16, 2 * slots_.size()), empty_slot);
  const std::size_t wider = slots_.size() - 1;
  for (NameId k = 0; k < texts_.size(); ++k) {
    const NameHash h = name_hash(texts_[k]);
    std::size_t at = h.slot & wider;
    while (slots_[at] != empty_slot) at = (at + 1) & wider;
    slots_[at] = h.tag | k;
  }
  return last_ = id;
}

void Drawing::set_handle(Entity& e, std::optional<std::string_view> handle) {
  if (!handle) {
    e.handle = 0;
    return;
  }
  const std::string_view text = *handle;
  const bool plain = !text.empty() && text.size() <= packed_digits && (text[0] != '0' || text.size() == 1) &&
                     std::all_of(text.begin(), text.end(), [](char c) { return hex_digit(c) >= 0; });
  if (!plain) {
    e.handle = named_handle | names.intern(text);
    return;
  }
  std::uint64_t value = 0;
  for (char c : text) value = value * 16 + static_cast<std::uint64_t>(hex_digit(c));
  e.handle = value + 1;
}

std::optional<std::string> Drawing::handle(const Entity& e) const {
  if (e.handle == 0) return std::nullopt;
  if (e.handle & named_handle) return std::string(names[static_cast<NameId>(e.handle & ~named_handle)]);
  std::uint64_t value = e.handle - 1;
  char digits[packed_digits];
  std::size_t n = 0;
  do {
    digits[n++] = "0123456789ABCDEF"[value % 16];
    value /= 16;
  } while (value != 0);
  std::string out;
  while (n > 0) out += digits[--n];
  return out;
}

std::vector<std::string_view> Drawing::block_path(const Entity& e) const {
  std::vector<std::string_view> out;
  for (const NameId id : block_paths[e.block_path]) out.push_back(names[id]);
  return out;
}

std::uint32_t BlockPaths::intern(std::span<const NameId> blocks) {
  if (blocks.empty()) return 0;
  std::vector<NameId> path(blocks.begin(), blocks.end());
  if (const auto found = ids_.find(path); found != ids_.end()) return found->second;
  const auto id = static_cast<std::uint32_t>(paths_.size());
  paths_.push_back(path);
  ids_.emplace(std::move(path), id);
  return id;
}

Entity Drawing::entity(Shape shape, std::string_view layer, std::optional<std::string_view> handle,
                       std::optional<std::string_view> linetype) {
  Entity e{std::move(shape)};
  set_layer(e, layer);
  set_handle(e, handle);
  set_linetype(e, linetype);
  return e;
}

}  // namespace kavrin_geom
