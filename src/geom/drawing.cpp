#include "kavrin_geom/drawing.hpp"

#include <algorithm>
#include <functional>
#include <new>
#include <utility>

#include "kavrin_model/result.hpp"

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

// Lines, circles and arcs, the bulk of a drawing, hold nothing outside the entity; every shape
// but an arc leaves the entity's last eight bytes of shape to its handle.
static_assert(sizeof(void*) != 8 || sizeof(Entity) == 48);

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

std::uint64_t Drawing::handle_id_of(std::optional<std::string_view> handle) {
  if (!handle) return 0;
  const std::string_view text = *handle;
  const bool plain = !text.empty() && text.size() <= packed_digits && (text[0] != '0' || text.size() == 1) &&
                     std::all_of(text.begin(), text.end(), [](char c) { return hex_digit(c) >= 0; });
  if (!plain) return named_handle | names.intern(text);
  std::uint64_t value = 0;
  for (char c : text) value = value * 16 + static_cast<std::uint64_t>(hex_digit(c));
  return value + 1;
}

std::optional<std::string> Drawing::handle(const Entity& e) const {
  const std::uint64_t id = handle_id(e);
  if (id == 0) return std::nullopt;
  if (id & named_handle) return std::string(names[static_cast<NameId>(id & ~named_handle)]);
  std::uint64_t value = id - 1;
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
  for (const NameId id : block_paths[attributes[e.attributes_].block_path]) out.push_back(names[id]);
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

void Drawing::set_attributes(Entity& e, Attributes set) {
  if (e.kind_ != Entity::arc) {
    e.set_handle(set.handle);
    set.handle = 0;
  }
  // An arc drawn directly has a handle of its own, which no set met before holds.
  const bool own = e.kind_ == Entity::arc && set.block_path == 0 && set.handle != 0;
  const std::uint32_t id = own ? attributes.add(set) : attributes.intern(set);
  if (id >= (std::uint32_t{1} << 28)) kavrin_model::fatal("drawing: more sets of entity names than an entity numbers");
  e.attributes_ = id & ((std::uint32_t{1} << 28) - 1);
}

Entity Drawing::entity(Shape shape, std::string_view layer, std::optional<std::string_view> handle,
                       std::optional<std::string_view> linetype) {
  Entity e{std::move(shape)};
  set_attributes(e, Attributes{handle_id_of(handle), names.intern(layer),
                               linetype ? names.intern(*linetype) : no_name, 0});
  return e;
}

Entity::Entity(Shape shape) {
  static_assert(sizeof(Stored<shape::Arc>) <= sizeof(bytes_) && index_of<shape::Arc>() == arc);
  static_assert([]<std::size_t... I>(std::index_sequence<I...>) {
    return ((I == arc || sizeof(Stored<Alternative<I>>) <= 32) && ...);
  }(std::make_index_sequence<kinds>{}));
  kind_ = static_cast<std::uint32_t>(shape.index()) & 0xfu;
  std::visit(
      [&](auto& s) {
        using T = std::remove_cvref_t<decltype(s)>;
        ::new (static_cast<void*>(bytes_)) Stored<T>(std::move(s));
      },
      shape);
  if (kind_ != arc) set_handle(0);
}

template <class Make>
void Entity::take(Entity& other, Make make) {
  kind_ = other.kind_;
  attributes_ = other.attributes_;
  line = other.line;
  paper_space = other.paper_space;
  visible = other.visible;
  other.on_stored([&](auto* stored) { make(static_cast<void*>(bytes_), *stored); });
  if (kind_ != arc) set_handle(other.handle());
}

void Entity::copy_from(const Entity& other) {
  take(const_cast<Entity&>(other),
       [](void* at, const auto& shape) { ::new (at) std::remove_cvref_t<decltype(shape)>(shape); });
}

void Entity::move_from(Entity& other) {
  take(other, [](void* at, auto& shape) { ::new (at) std::remove_cvref_t<decltype(shape)>(std::move(shape)); });
}

namespace {

std::uint64_t attributes_hash(const Attributes& set) {
  std::uint64_t h = set.handle * 0x9E3779B97F4A7C15u;
  h ^= (std::uint64_t{set.layer} << 32 | set.linetype) * 0xC2B2AE3D27D4EB4Fu;
  h ^= std::uint64_t{set.block_path} * 0x165667B19E3779F9u;
  return h ^ (h >> 29);
}

}  // namespace

std::uint32_t AttributeTable::intern(const Attributes& set) {
  if (sets_[recent_[0]] == set) return recent_[0];
  if (sets_[recent_[1]] == set) {
    std::swap(recent_[0], recent_[1]);
    return recent_[0];
  }
  const std::uint32_t id = find_or_add(set);
  recent_[1] = recent_[0];
  recent_[0] = id;
  return id;
}

std::uint32_t AttributeTable::find_or_add(const Attributes& set) {
  const std::uint64_t hash = attributes_hash(set);
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  if (!slots_.empty()) {
    for (; slots_[slot] != 0; slot = (slot + 1) & mask)
      if (sets_[slots_[slot] - 1] == set) return slots_[slot] - 1;
  }
  const auto id = static_cast<std::uint32_t>(sets_.size());
  sets_.push_back(set);
  if (2 * sets_.size() <= slots_.size()) {
    slots_[slot] = id + 1;
    return id;
  }
  // Rehashed into at least twice the slots (16 at first), this set with the others: enough that
  // at most half are taken, the sets added without a slot counted.
  std::size_t wanted = std::max<std::size_t>(16, 2 * slots_.size());
  while (wanted < 2 * sets_.size()) wanted *= 2;
  slots_.assign(wanted, 0);
  const std::size_t wider = slots_.size() - 1;
  for (std::uint32_t k = 0; k < sets_.size(); ++k) {
    std::size_t at = attributes_hash(sets_[k]) & wider;
    while (slots_[at] != 0) at = (at + 1) & wider;
    slots_[at] = k + 1;
  }
  return id;
}

}  // namespace kavrin_geom
