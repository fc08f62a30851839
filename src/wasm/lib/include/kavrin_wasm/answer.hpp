#pragma once
// The answer forms of the modules: every answer is one JSON object text.

#include <string>
#include <string_view>

namespace kavrin_wasm::answer {

// {"refused":{"reason":"invalid","detail":…}}: the request itself is wrong.
std::string invalid(std::string_view detail);
// {"refused":{"reason":"stale","detail":…}}: it names deliveries or results that are not the
// ones it must name.
std::string stale(std::string_view detail);
// {"none":…}: nothing to give, and why.
std::string none(std::string_view reason);
// {"<key>":<json>} around a JSON text already written.
std::string wrap(std::string_view key, std::string_view json);

}  // namespace kavrin_wasm::answer
