// The request head: finding its end, the request line and the fields (RFC 9112 sections 2 to 5),
// strictly: anything a server could read two ways is refused.

#include <array>

#include "kavrin_cli/http.hpp"

namespace kavrin::http {
namespace {

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// tchar of RFC 9110 section 5.6.2, as a table over the byte.
constexpr std::array<bool, 256> kTokenBytes = [] {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = table[c - 32] = true;
  for (const char c : std::string_view("!#$%&'*+-.^_`|~")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();
bool token_byte(unsigned char c) { return kTokenBytes[c]; }

bool token(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!token_byte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// One line without its end. A bare CR left inside it is refused by the request line's and the
// field line's byte checks.
bool next_line(std::string_view& rest, std::string_view& line) {
  const std::size_t feed = rest.find('\n');
  if (feed == std::string_view::npos) return false;
  line = rest.substr(0, feed);
  rest.remove_prefix(feed + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool request_line(std::string_view line, Head& head) {
  if (line.size() > kRequestLineLimit) return false;
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos) return false;
  head.method = line.substr(0, first);
  head.target = line.substr(first + 1, second - first - 1);
  const std::string_view version = line.substr(second + 1);
  if (!token(head.method) || head.target.empty()) return false;
  for (const char c : head.target) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  if (version == "HTTP/1.1") {
    head.minor = 1;
  } else if (version == "HTTP/1.0") {
    head.minor = 0;
  } else {
    return false;
  }
  return true;
}

bool field_line(std::string_view line, Head& head) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view name = line.substr(0, colon);
  if (!token(name)) return false;  // blanks before the colon, a folded line, an empty name
  const std::string_view value = trimmed(line.substr(colon + 1));
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
  }
  if (head.fields.size() == kFieldLimit) return false;
  head.fields.push_back({name, value});
  return true;
}

}  // namespace

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

const Field* Head::first(std::string_view name) const {
  for (const Field& field : fields) {
    if (same_word(field.name, name)) return &field;
  }
  return nullptr;
}

std::size_t empty_lines(std::string_view buffer) {
  std::size_t at = 0;
  for (;;) {
    if (buffer.substr(at, 1) == "\n") {
      at += 1;
    } else if (buffer.substr(at, 2) == "\r\n") {
      at += 2;
    } else {
      return at;
    }
  }
}

std::optional<std::size_t> head_end(std::string_view buffer, std::size_t& scanned) {
  // The head ends at a line feed followed by a line feed or by CR LF.
  std::size_t from = scanned;
  for (;;) {
    const std::size_t feed = buffer.find('\n', from);
    if (feed == std::string_view::npos) {
      scanned = buffer.size() < 2 ? 0 : buffer.size() - 2;
      return std::nullopt;
    }
    if (buffer.substr(feed + 1, 1) == "\n") return feed + 2;
    if (buffer.substr(feed + 1, 2) == "\r\n") return feed + 3;
    if (feed + 2 >= buffer.size()) {
      scanned = feed;
      return std::nullopt;
    }
    from = feed + 1;
  }
}

bool parse_head(Head& head) {
  head.fields.clear();
  if (head.bytes.size() > kHeaderLimit) return false;
  std::string_view rest = head.bytes;
  std::string_view line;
  if (!next_line(rest, line) || !request_line(line, head)) return false;
  for (;;) {
    if (!next_line(rest, line)) return false;
    if (line.empty()) return rest.empty();
    if (!field_line(line, head)) return false;
  }
}

}  // namespace kavrin::http
