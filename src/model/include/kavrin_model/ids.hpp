#pragma once
// Identifier texts: a kind letter, "_", and 26 base32 characters drawn from a SHA-256 digest.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "kavrin_model/sha256.hpp"

namespace kavrin_model::ids {

// The first 130 bits of the digest in lower-case RFC 4648 base32, no padding: 26 characters.
std::string base32_prefix(const Sha256Digest& digest);

// "c_" and the prefix of the SHA-256 of the bytes exactly as given.
std::string content_id(std::string_view bytes);

// kind, "_" and the prefix of the SHA-256 of "kavrin:v1\n", kind, then for each part a line feed
// and the part as a JSON string literal.
std::string stable_id(std::string_view kind, std::span<const std::string> parts);
std::string stable_id(std::string_view kind, std::initializer_list<std::string_view> parts);

// True when `text` is `letter`, "_" and 26 characters of a-z or 2-7.
bool is_id(std::string_view text, char letter);

}  // namespace kavrin_model::ids
