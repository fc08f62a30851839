#pragma once
// The command authority: which page may call which command, resolved at build time.

#include <span>
#include <string_view>

#include "kavrin_desktop/generated.hpp"

namespace kavrin_desktop {

// A window-label pattern: "*" stands for any run of characters, "?" for one; the rest matches
// itself.
bool label_matches(std::string_view pattern, std::string_view label);

class CommandAuthority {
 public:
  CommandAuthority(std::span<const Permission> manifest, std::span<const Grant> granted)
      : manifest_(manifest), granted_(granted) {}

  // Granted when the table holds the command and one of its entries matches the calling window's
  // label and allows the kind of content (local: served from the embedded file set). Remote
  // content is never granted.
  bool allows(std::string_view command, std::string_view window_label, bool local) const;

  std::span<const Permission> manifest() const { return manifest_; }
  std::span<const Grant> granted() const { return granted_; }

 private:
  std::span<const Permission> manifest_;
  std::span<const Grant> granted_;
};

}  // namespace kavrin_desktop
