// The chunked transfer coding (RFC 9112 section 7.1): size lines of at most kChunkLineLimit bytes
// with their extensions ignored, the data, and a trailer section that is read and dropped.

#include <algorithm>

#include "kavrin_cli/http.hpp"
#include "kavrin_model/hex.hpp"

namespace kavrin::http {
namespace {

using kavrin_model::hex_digit;

// The size of a chunk-size line (without its line end), or nothing.
std::optional<std::uint64_t> chunk_size(std::string_view line) {
  std::uint64_t size = 0;
  std::size_t at = 0;
  for (; at < line.size(); ++at) {
    const int digit = hex_digit(line[at]);
    if (digit < 0) break;
    if (size > (UINT64_MAX >> 4)) return std::nullopt;
    size = size << 4 | static_cast<std::uint64_t>(digit);
  }
  if (at == 0) return std::nullopt;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (at < line.size() && line[at] != ';') return std::nullopt;
  return size;
}

// Takes bytes of one line into `line` until its line feed; true once it is whole.
bool take_line(std::string_view& in, std::string& line) {
  const std::size_t feed = in.find('\n');
  const std::size_t take = feed == std::string_view::npos ? in.size() : feed + 1;
  line.append(in.substr(0, take));
  in.remove_prefix(take);
  return feed != std::string_view::npos;
}

// The line without its end; nothing for a bare CR inside it.
std::optional<std::string_view> line_text(std::string_view line) {
  line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find('\r') != std::string_view::npos) return std::nullopt;
  return line;
}

}  // namespace

Chunked::State Chunked::feed(std::string_view& in, std::string& out, std::size_t limit) {
  while (!in.empty() || step_ == Step::Done) {
    switch (step_) {
      case Step::Size: {
        const bool whole = take_line(in, line_);
        if (line_.size() > kChunkLineLimit + 2) return State::Bad;
        if (!whole) return State::More;
        const auto text = line_text(line_);
        const auto size = text ? chunk_size(*text) : std::nullopt;
        line_.clear();
        if (!size) return State::Bad;
        left_ = *size;
        step_ = left_ == 0 ? Step::Trailer : Step::Data;
        break;
      }
      case Step::Data: {
        if (left_ > limit - std::min(limit, out.size())) {
          // Keep exactly limit + 1 bytes at most: the caller only needs to see it is too much.
          const std::size_t take = std::min(limit + 1 - out.size(), in.size());
          out.append(in.substr(0, take));
          in.remove_prefix(take);
          if (out.size() > limit) return State::Full;
          left_ -= take;
          return State::More;
        }
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left_, in.size()));
        out.append(in.substr(0, take));
        in.remove_prefix(take);
        left_ -= take;
        if (left_ == 0) step_ = Step::DataEnd;
        break;
      }
      case Step::DataEnd: {
        const bool whole = take_line(in, line_);
        if (line_.size() > 2) return State::Bad;
        if (!whole) return State::More;
        const auto text = line_text(line_);
        line_.clear();
        if (!text || !text->empty()) return State::Bad;
        step_ = Step::Size;
        break;
      }
      case Step::Trailer: {
        const bool whole = take_line(in, line_);
        trailer_ += line_.size();
        if (trailer_ > kTrailerLimit) return State::Bad;
        if (!whole) {
          trailer_ -= line_.size();
          return State::More;
        }
        const auto text = line_text(line_);
        line_.clear();
        if (!text) return State::Bad;
        if (text->empty()) step_ = Step::Done;
        break;
      }
      case Step::Done:
        return State::Done;
    }
  }
  return State::More;
}

}  // namespace kavrin::http
