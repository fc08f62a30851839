// Formats random message texts with random parameters: the parser must answer a text or an
// error, never crash, read out of bounds or recurse without limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kavrin_report/text/message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // First byte: the language and the parameter kinds; the rest: "text\0name\0value...".
  static constexpr std::string_view locales[] = {"en", "de", "fr", "it", "es", "pl"};
  const unsigned control = static_cast<unsigned char>(input[0]);
  std::string_view rest = input.substr(1);
  const std::size_t text_end = rest.find('\0');
  const std::string_view text = rest.substr(0, text_end);
  rest = text_end == std::string_view::npos ? std::string_view() : rest.substr(text_end + 1);
  kavrin_report::text::Params params;
  for (unsigned i = 0; !rest.empty() && i < 8; ++i) {
    const std::size_t name_end = rest.find('\0');
    const std::string_view name = rest.substr(0, name_end);
    rest = name_end == std::string_view::npos ? std::string_view() : rest.substr(name_end + 1);
    const std::size_t value_end = rest.find('\0');
    const std::string_view value = rest.substr(0, value_end);
    rest = value_end == std::string_view::npos ? std::string_view() : rest.substr(value_end + 1);
    if ((control >> (i % 8)) & 1) {
      double number = 0;
      for (const char c : value) number = number * 7.5 + static_cast<unsigned char>(c) - 100;
      params.push_back({std::string(name), number});
    } else {
      params.push_back({std::string(name), value});
    }
  }
  kavrin_report::text::Parser parser(locales[control % 6], params);
  auto formatted = parser.run(text);
  if (formatted.ok()) {
    (void)formatted->text.size();
  } else {
    (void)formatted.error().display();
  }
  auto looked_up = kavrin_report::text::message(locales[control % 6], text, params);
  (void)looked_up.ok();
  return 0;
}
