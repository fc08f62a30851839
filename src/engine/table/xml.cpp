/*
 * Turns XML that arrives in chunks of any size into start, end and text calls on a handler. feed
 * passes the input to consume, which takes one token after another off the front through
 * character_data or markup, and markup hands tags on to tag. A token whose end has not arrived
 * waits in pending_ for the next chunk, and finish refuses what is still open. A token length of 0
 * means that more input is needed, unless failed_ is set, which is final. Views given to the
 * handler point into buffers that are reused, so it must copy what it keeps.
 */
#include "kavrin_engine/table/xml.hpp"

#include <algorithm>
#include <cstdint>

#include "byte_set.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_engine::table::xml {

namespace {

constexpr std::size_t max_depth = 256;
constexpr std::size_t max_entity = 12;  // "&#x10FFFF;" and a little room

constexpr ByteSet is_space(" \t\r\n");
constexpr ByteSet ends_name(" \t\r\n>/=\"'<&");
constexpr ByteSet text_special("&\r");
constexpr ByteSet attribute_special("&<\t\r\n");
constexpr ByteSet tag_special(">\"'");

bool is_name_char(char c) { return !ends_name(c); }

constexpr std::size_t raw_value = std::size_t(-1);  // an attribute value used as it stands

std::string_view local(std::string_view name) {
  std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Appends the character an entity or character reference stands for; `entity` is the text
// between '&' and ';'. False for anything else.
bool append_entity(std::string& out, std::string_view entity) {
  static constexpr std::pair<std::string_view, char> predefined[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (auto [name, c] : predefined) {
    if (entity == name) {
      out += c;
      return true;
    }
  }
  if (entity.size() < 2 || entity[0] != '#') return false;
  bool hex = entity[1] == 'x';
  std::string_view digits = entity.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  std::uint32_t code = 0;
  for (char c : digits) {
    int digit = c >= '0' && c <= '9'          ? c - '0'
                : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                              : -1;
    if (digit < 0) return false;
    // The range test after each digit also prevents wrapping, since 0x10FFFF * 16 + 15 still fits
    // 32 bits. "#x42" goes from 4 to 4 * 16 + 2 = 66, which is 'B'.
    code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    if (code > 0x10FFFF) return false;
  }
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
  kavrin_text::append_utf8(out, static_cast<char32_t>(code));
  return true;
}

// Decodes character data or an attribute value whose entities are all complete. Attribute
// values turn tab, carriage return and line feed into spaces; character data turns each line
// end into one line feed.
bool decode(std::string& out, std::string_view raw, bool attribute) {
  for (std::size_t i = 0; i < raw.size();) {
    std::size_t special = (attribute ? attribute_special : text_special).find(raw, i);
    out.append(raw, i, special - i);
    i = special;
    if (i == raw.size()) break;
    char c = raw[i];
    if (c == '&') {
      std::size_t semicolon = raw.find(';', i);
      if (semicolon == std::string_view::npos ||
          !append_entity(out, raw.substr(i + 1, semicolon - i - 1)))
        return false;
      // The decoded character is not scanned again, so "&amp;lt;" gives the text "&lt;", and
      // "&#10;" in an attribute stays a line feed.
      i = semicolon + 1;
    } else if (c == '<') {
      return false;
    } else if (attribute) {
      out += ' ';
      ++i;
    } else {
      out += '\n';
      i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
    }
  }
  return true;
}

}  // namespace

bool Tokenizer::fail() {
  failed_ = true;
  return false;
}

bool Tokenizer::feed(std::string_view chunk) {
  // A token left incomplete by the last chunk is completed from the front of this one, one tag's
  // worth at a time, so that the rest of the chunk is read in place rather than copied.
  while (!pending_.empty() && !chunk.empty()) {
    // Without a '>' the whole chunk is taken; chunk is not empty here, so size() - 1 cannot wrap.
    // If the '>' lies inside a quoted value, the token is still incomplete and the loop goes round
    // again.
    std::size_t take = std::min(chunk.find('>'), chunk.size() - 1) + 1;
    pending_.append(chunk.substr(0, take));
    chunk.remove_prefix(take);
    std::size_t used = consume(pending_, false);
    if (failed_) return false;
    pending_.erase(0, used);
  }
  if (pending_.empty()) {
    std::size_t used = consume(chunk, false);
    if (failed_) return false;
    pending_.assign(chunk.substr(used));
  }
  return true;
}

bool Tokenizer::finish() {
  if (failed_) return false;
  std::size_t used = consume(pending_, true);
  // With last set, text is no longer held back, so bytes left over belong to unfinished markup.
  if (failed_ || used != pending_.size() || !root_seen_ || !name_starts_.empty()) return fail();
  pending_.clear();
  return true;
}

std::size_t Tokenizer::consume(std::string_view data, bool last) {
  std::size_t used = 0;
  if (!started_) {
    // One or two bytes that may begin a byte order mark decide nothing yet; taken now, a lone 0xEF
    // would be refused as text before the root.
    if (data.size() < 3 && !last && std::string_view("\xEF\xBB\xBF").starts_with(data)) return 0;
    started_ = true;
    if (data.starts_with("\xEF\xBB\xBF")) used = 3;
  }
  while (used < data.size() && !failed_) {
    std::string_view rest = data.substr(used);
    std::size_t n = rest[0] == '<' ? markup(rest) : character_data(rest, last);
    if (n == 0) break;
    used += n;
    // scanned_ counts from the first byte of the current token and holds only while that token
    // waits for more input.
    scanned_ = 0;
  }
  return used;
}

std::size_t Tokenizer::character_data(std::string_view data, bool last) {
  std::size_t end = std::min(data.find('<'), data.size());
  std::string_view raw = data.substr(0, end);
  if (end == data.size() && !last) {
    // Hold back an entity that may still be completed and a carriage return whose line feed may
    // follow.
    std::size_t amp = raw.rfind('&');
    // "ab&am" passes "ab" on and holds back "&am". The length limit keeps a stray '&' from holding
    // back text without end.
    if (amp != std::string_view::npos && raw.find(';', amp) == std::string_view::npos) {
      if (raw.size() - amp > max_entity) return fail(), 0;
      raw = raw.substr(0, amp);
    } else if (raw.ends_with('\r')) {
      raw.remove_suffix(1);
    }
    if (raw.empty()) return 0;
  }
  if (name_starts_.empty()) {
    if (!std::all_of(raw.begin(), raw.end(), is_space)) return fail(), 0;
    return raw.size();
  }
  std::string_view text = raw;
  // Text with nothing to decode goes to the handler as a view of the input, without a copy. One
  // run of text may take several calls, depending on the chunks.
  if (text_special.find(raw) != raw.size()) {
    data_.clear();
    if (!decode(data_, raw, false)) return fail(), 0;
    text = data_;
  }
  if (!handler_.text(text)) return fail(), 0;
  return raw.size();
}

std::size_t Tokenizer::markup(std::string_view data) {
  auto until = [&](std::string_view close, std::size_t from) -> std::size_t {
    // Goes on where the last search stopped, less close.size() - 1 bytes in case the terminator
    // was split: for "-->" and scanned_ at 20 it starts at 18. The lower limit keeps an opening
    // from serving as its own end, as in "<!-->".
    std::size_t resume = std::max(from, scanned_ >= close.size() ? scanned_ - close.size() + 1 : 0);
    std::size_t at = data.find(close, resume);
    if (at == std::string_view::npos) {
      scanned_ = data.size();
      return 0;
    }
    return at + close.size();
  };
  constexpr std::string_view comment = "<!--";
  constexpr std::string_view cdata = "<![CDATA[";
  auto may_become = [&](std::string_view s) {
    return data.size() < s.size() && s.starts_with(data);
  };
  // "<!-" may still become a comment, so it waits; "<!D" can become neither opening and is refused
  // below.
  if (data.size() < 2 || may_become(comment) || may_become(cdata)) return 0;
  if (data[1] == '?') return until("?>", 2);
  if (data[1] == '!') {
    // Anything else, a document type declaration first of all, is refused.
    if (data.starts_with(comment)) return until("-->", comment.size());
    if (!data.starts_with(cdata) || name_starts_.empty()) return fail(), 0;
    std::size_t n = until("]]>", cdata.size());
    if (n == 0) return 0;
    // No references are decoded here. For "<![CDATA[ab]]>" n is 14, and the content has 14 - 9 - 3
    // = 2 bytes.
    std::string_view content = data.substr(cdata.size(), n - cdata.size() - 3);
    if (!handler_.text(content)) return fail(), 0;
    return n;
  }
  // A tag: find its '>' outside quoted attribute values.
  char quote = 0;
  std::size_t i = std::max<std::size_t>(1, scanned_);
  // The quote that was open at scanned_ must come back with it, or a '>' inside a value split
  // between chunks would end the tag.
  if (scanned_ > 0) quote = quote_;
  for (; (i = tag_special.find(data, i)) < data.size(); ++i) {
    char c = data[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c != '>') {
      quote = c;
    } else {
      break;
    }
  }
  if (i == data.size()) {
    scanned_ = data.size();
    quote_ = quote;
    return 0;
  }
  return tag(data.substr(1, i - 1)) ? i + 1 : (fail(), 0);
}

bool Tokenizer::tag(std::string_view inner) {
  if (inner.starts_with('/')) {
    std::string_view name = inner.substr(1);
    while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
    if (name_starts_.empty()) return false;
    // names_ holds the full names of the open elements, each ended by a zero byte: inside <a><x:b>
    // it has 6 bytes and the starts are {0, 2}. The prefix is compared too, though the handler
    // gets the local name only.
    std::size_t top = name_starts_.back();
    if (std::string_view(names_).substr(top, names_.size() - top - 1) != name) return false;
    name_starts_.pop_back();
    names_.resize(top);
    return handler_.end(local(name));
  }
  std::size_t i = 0;
  while (i < inner.size() && is_name_char(inner[i])) ++i;
  std::string_view name = inner.substr(0, i);
  if (name.empty() || (name_starts_.empty() && root_seen_)) return false;
  // Values with entities are decoded into values_ first and viewed afterwards, since values_ may
  // move; the others are views of the tag itself.
  attributes_.clear();
  value_spans_.clear();
  values_.clear();
  bool closed = false;
  while (true) {
    std::size_t before = i;
    while (i < inner.size() && is_space(inner[i])) ++i;
    if (i == inner.size()) break;
    // Tested before the check for space, since the slash may directly follow the name or a value,
    // as in <a/>.
    if (inner[i] == '/' && i + 1 == inner.size()) {
      closed = true;
      break;
    }
    if (i == before) return false;
    std::size_t name_start = i;
    while (i < inner.size() && is_name_char(inner[i])) ++i;
    std::string_view attribute = inner.substr(name_start, i - name_start);
    while (i < inner.size() && is_space(inner[i])) ++i;
    if (attribute.empty() || i == inner.size() || inner[i] != '=') return false;
    ++i;
    while (i < inner.size() && is_space(inner[i])) ++i;
    if (i == inner.size() || (inner[i] != '"' && inner[i] != '\'')) return false;
    std::size_t close = inner.find(inner[i], i + 1);
    if (close == std::string_view::npos) return false;
    std::string_view raw = inner.substr(i + 1, close - i - 1);
    if (attribute_special.find(raw) == raw.size()) {
      // value_spans_ grows in step with attributes_, so that the loop below can pair them by
      // position.
      value_spans_.emplace_back(raw_value, 0);
      attributes_.push_back({local(attribute), raw});
    } else {
      std::size_t start = values_.size();
      if (!decode(values_, raw, true)) return false;
      value_spans_.emplace_back(start, values_.size() - start);
      attributes_.push_back({local(attribute), {}});
    }
    i = close + 1;
  }
  for (std::size_t a = 0; a < attributes_.size(); ++a) {
    auto [start, size] = value_spans_[a];
    if (start != raw_value) attributes_[a].value = std::string_view(values_).substr(start, size);
  }
  // Counts the open ancestors, so an element at level 257 is refused even if it closes itself.
  if (name_starts_.size() >= max_depth) return false;
  root_seen_ = true;
  if (!handler_.start(local(name), attributes_)) return false;
  // A self-closed element is never put on the stack; its end follows at once.
  if (closed) return handler_.end(local(name));
  name_starts_.push_back(names_.size());
  names_.append(name);
  names_ += '\0';
  return true;
}

}  // namespace kavrin_engine::table::xml
