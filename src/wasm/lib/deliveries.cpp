// Deliveries of a module instance: slots, files, archives and their description.

#include <limits>

#include "kavrin_model/json/write.hpp"
#include "kavrin_wasm/answer.hpp"
#include "kavrin_wasm/state.hpp"

namespace kavrin_wasm {

using kavrin_engine::package::Limits;
using kavrin_engine::package::Package;

// Computed at the first request and kept until add() drops it.
const std::string& Delivery::id() {
  if (!content_id) content_id = package.content_id().text();
  return *content_id;
}

// A handle is the slot's index plus one, so handle 1 is slots_[0] and 0 never names a delivery. A
// closed slot gives null just like a handle out of range.
Delivery* ModuleState::find(std::uint32_t handle) {
  if (handle == 0 || handle > slots_.size()) return nullptr;
  auto& slot = slots_[handle - 1];
  return slot ? &*slot : nullptr;
}

// The lowest closed slot is used again before the list grows: with three deliveries open, closing
// 2 makes the next one 2. A handle therefore stands for its delivery only until it is closed.
std::uint32_t ModuleState::store(Package package) {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i]) {
      slots_[i] = Delivery{std::move(package), std::nullopt};
      return static_cast<std::uint32_t>(i + 1);
    }
  }
  slots_.push_back(Delivery{std::move(package), std::nullopt});
  return static_cast<std::uint32_t>(slots_.size());
}

std::uint32_t ModuleState::open() { return store(Package{}); }

bool ModuleState::add(std::uint32_t handle, std::string name, std::string bytes) {
  Delivery* delivery = find(handle);
  if (!delivery) return false;
  // The id depends on the content, so the kept one is dropped before the package can change.
  delivery->content_id.reset();
  return delivery->package.add(std::move(name), std::move(bytes), kLimits);
}

void ModuleState::mark_incomplete(std::uint32_t handle) {
  if (Delivery* delivery = find(handle)) delivery->package.mark_damaged();
}

std::uint32_t ModuleState::unzip(std::string_view zip) {
  return store(Package::from_zip(zip, kLimits));
}

std::uint32_t ModuleState::unzip_under(std::string_view zip, std::string_view folder) {
  // A project file holds both sides: the whole archive is read under the limits of two.
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  Limits both = kLimits;
  // Doubling a value above half the maximum would wrap round to a small limit, so it stops at the
  // maximum instead.
  both.side_bytes = kLimits.side_bytes > most / 2 ? most : kLimits.side_bytes * 2;
  both.files_per_side = kLimits.files_per_side * 2 + 1;
  Package whole = Package::from_zip(zip, both);

  const std::string prefix = std::string(folder) + "/";
  // For folder "a", "a/p.dxf" belongs and is stored as "p.dxf"; "ab/p.dxf" does not, nor does the
  // bare entry "a/".
  const auto under = [&](std::string_view name) {
    return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix;
  };
  Package part;
  for (const auto& [name, bytes] : whole.files()) {
    if (!under(name)) continue;
    // Each file is now counted against the limits of one side; one that is refused leaves the part
    // marked as damaged.
    if (!part.add(name.substr(prefix.size()), bytes, kLimits)) part.mark_damaged();
  }
  for (const std::string& name : whole.set_aside()) {
    if (under(name)) part.set_aside(name.substr(prefix.size()));
  }
  // Limits reached and damage found in the whole archive pass to the part, so that it does not
  // look complete when the reading was not.
  for (const auto limit : whole.limits_reached()) part.limit_reached(limit);
  if (whole.damaged()) part.mark_damaged();
  return store(std::move(part));
}

std::string ModuleState::info(std::uint32_t handle) {
  Delivery* delivery = find(handle);
  if (!delivery) return answer::stale("no such delivery");
  namespace json = kavrin_model::json;
  std::string out = R"({"content_id":)";
  json::write_string(out, delivery->id());
  out += R"(,"damaged":)";
  // The "damaged" member reports incomplete(), not damaged().
  out += delivery->package.incomplete() ? "true" : "false";
  out += R"(,"files":[)";
  bool first = true;
  for (const auto& [name, bytes] : delivery->package.files()) {
    if (!first) out += ',';
    first = false;
    out += R"({"bytes":)";
    json::write_u64(out, bytes.size());
    out += R"(,"name":)";
    json::write_string(out, name);
    out += '}';
  }
  out += R"(],"unreadable":[)";
  first = true;
  for (const std::string& name : delivery->package.set_aside()) {
    if (!first) out += ',';
    first = false;
    json::write_string(out, name);
  }
  out += "]}";
  return out;
}

// The slot is emptied and not erased, because erasing would shift the later ones and change their
// handles. An unknown or already closed handle does nothing.
void ModuleState::close(std::uint32_t handle) {
  if (find(handle)) slots_[handle - 1].reset();
}

}  // namespace kavrin_wasm
