/*
 * Derives identifiers from SHA-256 digests: a prefix, an underscore and the digest's first 130
 * bits as base32. Content ids hash the bytes as they are, stable ids a text built from the kind
 * and its parts, so equal input gives equal ids.
 */
#include "kavrin_model/ids.hpp"

#include <cstdint>

#include "kavrin_model/json/write.hpp"

namespace kavrin_model::ids {
namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz234567";
constexpr std::size_t kPrefixLength = 26;

bool is_base32_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '2' && c <= '7'); }

template <class Parts>
std::string stable_id_over(std::string_view kind, const Parts& parts) {
  std::string hashed = "kavrin:v1\n";
  hashed += kind;
  for (const auto& part : parts) {
    hashed += '\n';
    // Quoting escapes a newline inside a part, so the bare newline between parts stays an
    // unambiguous separator.
    json::write_string(hashed, part);
  }
  std::string id(kind);
  id += '_';
  id += base32_prefix(sha256(hashed));
  return id;
}

}  // namespace

std::string base32_prefix(const Sha256Digest& digest) {
  std::string out;
  out.reserve(kPrefixLength);
  std::uint32_t bits = 0;
  int pending = 0;
  // Ends within the 17th byte: 16 bytes give 25 characters and leave 3 bits, and the last
  // character takes 2 more.
  for (std::size_t i = 0; out.size() < kPrefixLength; ++i) {
    bits = ((bits << 8) | digest[i]) & 0xfff;  // up to 4 pending bits and the new byte
    pending += 8;
    for (; pending >= 5 && out.size() < kPrefixLength; pending -= 5)
      out += kAlphabet[(bits >> (pending - 5)) & 31];
  }
  return out;
}

std::string content_id(std::string_view bytes) { return "c_" + base32_prefix(sha256(bytes)); }

std::string stable_id(std::string_view kind, std::span<const std::string> parts) {
  return stable_id_over(kind, parts);
}

std::string stable_id(std::string_view kind, std::initializer_list<std::string_view> parts) {
  return stable_id_over(kind, parts);
}

bool is_id(std::string_view text, char letter) {
  // The length is compared first, so that indexing is valid for an empty text.
  if (text.size() != 2 + kPrefixLength || text[0] != letter || text[1] != '_') return false;
  for (char c : text.substr(2))
    if (!is_base32_char(c)) return false;
  return true;
}

}  // namespace kavrin_model::ids
