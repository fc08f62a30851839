/*
 * Turns a page request into what is sent back: a stored file, its content type and, for HTML, a
 * policy. request_path reduces the address to a path without a leading slash; resolve puts the
 * slash back and tries the candidates. content_type and content_security_policy then work from the
 * file's path, its bytes and the script hashes. is_own_page stands apart and judges a whole
 * address. Nothing here keeps state between calls.
 */
#include "kavrin_desktop/serving.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace kavrin_desktop {
namespace {

// Gives -1 for a character that is no hex digit, which request_path uses to leave a malformed
// escape as it is.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The size test comes first because the subtraction would wrap around for a text shorter than the
// ending.
bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// Changes ASCII letters only, whatever the locale, so UTF-8 bytes in a path pass unchanged.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return out;
}

// Signatures holding a zero byte need the sv suffix. As plain literals they would end at that
// byte, and "\0asm" would become an empty prefix that matches everything.
std::string_view signature_type(std::string_view b) {
  using namespace std::string_view_literals;
  if (starts_with(b, "\0asm"sv)) return "application/wasm";
  if (starts_with(b, "wOF2")) return "font/woff2";
  if (starts_with(b, "wOFF")) return "font/woff";
  if (starts_with(b, "\0\1\0\0"sv)) return "font/ttf";
  if (starts_with(b, "OTTO")) return "font/otf";
  if (starts_with(b, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts_with(b, "\xff\xd8\xff")) return "image/jpeg";
  if (starts_with(b, "GIF87a") || starts_with(b, "GIF89a")) return "image/gif";
  if (starts_with(b, "RIFF") && b.substr(8, 4) == "WEBP") return "image/webp";
  if (starts_with(b, "\0\0\1\0"sv)) return "image/vnd.microsoft.icon";
  if (starts_with(b, "PK\3\4") || starts_with(b, "PK\5\6")) return "application/zip";
  if (starts_with(b, "%PDF-")) return "application/pdf";
  if (starts_with(b, "\x1f\x8b")) return "application/gzip";
  return {};
}

// The order of the entries is free: each ending starts with its only dot, so none is the tail of
// another (".js" does not match "x.mjs").
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kEndings{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".less", "text/css"},
    {".sass", "text/css"},
    {".styl", "text/css"},
    {".json", "application/json"},
    {".jsonld", "application/ld+json"},
    {".csv", "text/csv"},
    {".txt", "text/plain"},
    {".svg", "image/svg+xml"},
    {".ico", "image/vnd.microsoft.icon"},
    {".mp4", "video/mp4"},
    {".rtf", "application/rtf"},
}};

}  // namespace

std::string request_path(std::string_view address) {
  // Cutting first keeps a "://" inside a query from being taken for the end of the scheme.
  address = address.substr(0, address.find_first_of("?#"));
  if (const auto scheme = address.find("://"); scheme != std::string_view::npos) {
    address.remove_prefix(scheme + 3);
    const auto slash = address.find('/');
    address.remove_prefix(slash == std::string_view::npos ? address.size() : slash);
  }
  // Done before decoding, so a final "%2F" survives as a slash.
  if (ends_with(address, "/")) address.remove_suffix(1);
  std::string path;
  for (std::size_t i = 0; i < address.size(); ++i) {
    int high = -1, low = -1;
    // Both digits must exist and be valid, else the "%" is copied. "%65" gives 6 * 16 + 5 = 101,
    // the letter "e". Decoded output is not scanned again, so "%2541" ends as "%41".
    if (address[i] == '%' && i + 2 < address.size() &&
        (high = hex_digit(address[i + 1])) >= 0 && (low = hex_digit(address[i + 2])) >= 0) {
      path += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      path += address[i];
    }
  }
  if (starts_with(path, "/")) path.erase(0, 1);
  return path;
}

const StoredFile* resolve(const EmbeddedFileSet& set, std::string_view path) {
  // Stored paths begin with "/". For "guide" the candidates are "/guide", "/guide.html" and
  // "/guide/index.html", in that order.
  const std::string base = "/" + std::string(path);
  for (const std::string& candidate : {base, base + ".html", base + "/index.html"})
    if (const StoredFile* file = set.find(candidate)) return file;
  // An unknown path gets the start page instead of an error.
  return set.find("/index.html");
}

std::string_view content_type(std::string_view path, std::string_view bytes) {
  const std::string name = lower(path);
  if (!ends_with(name, ".svg"))
    if (auto type = signature_type(bytes); !type.empty()) return type;
  for (const auto& [ending, type] : kEndings)
    if (ends_with(name, ending)) return type;
  // An unknown ending counts as HTML, so a new file type without a signature needs an entry in
  // kEndings.
  return "text/html";
}

std::string content_security_policy(const Configuration& config,
                                    std::span<const std::string_view> script_hashes) {
  const auto unmodified = [&](std::string_view name) {
    return std::find(config.unmodified_directives.begin(), config.unmodified_directives.end(),
                     name) != config.unmodified_directives.end();
  };
  std::string policy;
  for (const Directive& directive : config.policy) {
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    for (std::string_view source : directive.sources) (policy += ' ') += source;
    // Hashes follow the directive's own sources. A policy without script-src gets none, since no
    // directive is added here.
    if (directive.name == "script-src" && !unmodified(directive.name))
      for (std::string_view hash : script_hashes) (policy += ' ') += hash;
  }
  return policy;
}

bool is_own_page(std::string_view address) {
  const auto colon = address.find(':');
  // The scheme alone decides, in upper or lower case; an address without a colon has no scheme and
  // is refused.
  return colon != std::string_view::npos && lower(address.substr(0, colon)) == kPageScheme;
}

}  // namespace kavrin_desktop
