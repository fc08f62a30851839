/*
 * Finds the inline scripts in a page's HTML and turns script bytes into quoted SHA-256 sources for
 * a content security policy. The search scans text without building a document tree, and its
 * results are views into the caller's HTML, which must outlive them. Hashing covers the exact
 * bytes, so a changed space inside a script gives another hash.
 */
#include "kavrin_desktop/script_hashes.hpp"

#include <algorithm>
#include <cctype>

#include "kavrin_model/sha256.hpp"

namespace kavrin_desktop {
namespace {

// A 32-byte digest makes ten full groups and leaves two bytes, giving 44 characters with one "="
// at the end.
std::string base64(const kavrin_model::Sha256Digest& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form 24 bits, read as four 6-bit indexes: 4d 61 6e gives 19, 22, 5, 46, or
    // "TWFu".
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 63];
  }
  if (bytes.size() - i == 2) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  } else if (bytes.size() - i == 1) {
    const unsigned v = bytes[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  }
  return out;
}

// Position of `needle` in `text` from `from` on, letters compared without case.
std::size_t find_folded(std::string_view text, std::string_view needle, std::size_t from) {
  // Clamping the start keeps the iterator within the text when `from` lies past its end.
  auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                        text.end(), needle.begin(), needle.end(), [](char a, char b) {
                          // tolower is undefined for negative values, which a plain char may hold
                          // for bytes above 7f.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                        });
  return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

// Whether a start tag's attribute text names a "src" attribute.
bool has_src(std::string_view attributes) {
  // Goes on after a false match: "data-src=" fails the check before the name, "srcset=" the check
  // after it, while "src = x" passes.
  for (std::size_t at = find_folded(attributes, "src", 0); at != std::string_view::npos;
       at = find_folded(attributes, "src", at + 3)) {
    const bool starts = at == 0 || std::isspace(static_cast<unsigned char>(attributes[at - 1]));
    std::size_t after = at + 3;
    while (after < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[after])))
      ++after;
    if (starts && after < attributes.size() && attributes[after] == '=') return true;
  }
  return false;
}

}  // namespace

std::string script_hash(std::string_view bytes) {
  return "'sha256-" + base64(kavrin_model::sha256(bytes)) + "'";
}

std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  std::size_t at = 0;
  while ((at = find_folded(html, "<script", at)) != std::string_view::npos) {
    const std::size_t name_end = at + 7;
    if (name_end < html.size() && std::isalnum(static_cast<unsigned char>(html[name_end]))) {
      at = name_end;  // another element, such as <scripts>
      continue;
    }
    const std::size_t tag_end = html.find('>', name_end);
    // A tag that never closes has no body, so the scan ends here.
    if (tag_end == std::string_view::npos) break;
    const std::string_view attributes = html.substr(name_end, tag_end - name_end);
    const std::size_t close = find_folded(html, "</script", tag_end + 1);
    // An unclosed script runs to the end of the page.
    const std::size_t body_end = close == std::string_view::npos ? html.size() : close;
    // For "<script>a</script>", tag_end is 7 and close is 9, so the body is one byte at 8.
    if (!has_src(attributes)) scripts.push_back(html.substr(tag_end + 1, body_end - tag_end - 1));
    // Resuming behind the body keeps a "<script" written inside it from counting as another
    // element.
    at = body_end;
  }
  return scripts;
}

}  // namespace kavrin_desktop
