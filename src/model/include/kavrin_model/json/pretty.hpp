#pragma once
// The indented form of the result document.

#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <type_traits>
#include <vector>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/union.hpp"

namespace kavrin_model::json {

// Appends `compact` (text as the compact writers make it: no white space outside strings)
// indented: a line per member or element, two spaces per level, ": " after keys, empty objects
// and arrays as {} and [], no line feed at the end.
void append_pretty(std::string& out, std::string_view compact);

// Appends a line feed and the indent of `depth` levels: inline, as a document's every line
// takes one.
void append_deep_line(std::string& out, std::size_t depth);
inline void append_line(std::string& out, std::size_t depth) {
  static constexpr std::array<char, 257> kIndent = [] {
    std::array<char, 257> line{};
    line.fill(' ');
    line[0] = '\n';
    return line;
  }();
  if (2 * depth + 1 <= kIndent.size()) out.append(kIndent.data(), 2 * depth + 1);
  else append_deep_line(out, depth);
}

// The same indented form written piece by piece, for a document too large to hold as compact
// text too: the pieces given to `append` in turn make the compact text, and each ends between
// two tokens. A document that ends with an open bracket lacks its close and is not whole.
class PrettyWriter {
 public:
  // Text appended to `out` stands `depth` levels in.
  explicit PrettyWriter(std::string& out, std::size_t depth = 0) : out_(out), depth_(depth) {}
  void append(std::string_view compact);

 private:
  void new_line() { append_line(out_, depth_); }

  std::string& out_;
  std::size_t depth_ = 0;
  char open_ = 0;  // a '{' or '[' that ended the last piece, its line not yet begun
};

// The indented text of `value` (what to_pretty_text gives) handed to `sink` in pieces of about
// `piece` bytes, for a document too large to hold whole, in either form: records, unions,
// optionals and sequences are written indented member by member and element by element, anything
// else compact and then indented, a plain number or text as it is.
template <class T>
class PrettyPieces {
 public:
  using Sink = std::function<void(std::string_view)>;

  static void write(const T& value, const Sink& sink, std::size_t piece = std::size_t{1} << 20) {
    RecentNumbers numbers;
    PrettyPieces writer(sink, piece, numbers);
    writer.value(value);
    if (!writer.out_.empty()) sink(writer.out_);
  }

 private:
  PrettyPieces(const Sink& sink, std::size_t piece, RecentNumbers& numbers)
      : sink_(sink), piece_(piece), numbers_(numbers) {}

  template <class V>
  struct is_sequence : std::false_type {};
  template <class E>
  struct is_sequence<std::vector<E>> : std::true_type {};
  template <class E, std::size_t N>
  struct is_sequence<std::array<E, N>> : std::true_type {};
  template <List V>
  struct is_sequence<V> : std::true_type {};
  template <class V>
  struct is_shared_sequence : std::false_type {};
  template <class E>
  struct is_shared_sequence<Shared<std::vector<E>>> : std::true_type {};

  // The texts a record's keys, a union's tag and an enumeration's names are written as, made
  // once for each type.
  template <Record R>
  static const auto& keys() {
    static const auto texts = [] {
      using Info = detail::RecordInfo<R>;
      std::array<std::string, Info::count> out;
      for (std::size_t i = 0; i < Info::count; ++i) out[i] = key(Info::names[i]);
      return out;
    }();
    return texts;
  }
  template <Enumeration E>
  static const auto& names() {
    static const auto texts = [] {
      std::array<std::string, Codec<E>::names.size()> out;
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = quoted(Codec<E>::names[i]);
      return out;
    }();
    return texts;
  }
  static std::string quoted(std::string_view text) {
    std::string out;
    write_string(out, text);
    return out;
  }
  static std::string key(std::string_view name) { return quoted(name) + ": "; }

  template <class V>
  void value(const V& v) {
    if constexpr (Record<V>) {
      out_ += '{';
      ++depth_;
      bool first = true;
      members(v, first);
      close('}', first);
    } else if constexpr (TaggedUnion<V>) {
      // The tag first, then the alternative's members, as the union's codec writes them.
      static const std::string tag = key(V::json_tag);
      out_ += '{';
      ++depth_;
      new_line();
      out_ += tag;
      std::visit(
          [&](const auto& alternative) {
            using A = std::decay_t<decltype(alternative)>;
            static const std::string name = quoted(A::json_tag_value);
            out_ += name;
            if constexpr (Record<A>) {
              bool first = false;
              members(alternative, first);
            }
          },
          v.variant);
      close('}', false);
    } else if constexpr (std::is_same_v<V, double>) {
      numbers_.write(out_, v);
    } else if constexpr (Enumeration<V>) {
      out_ += names<V>()[static_cast<std::size_t>(v)];
    } else if constexpr (StandIn<V>) {
      value(v.json_form());
    } else if constexpr (UntaggedUnion<V>) {
      std::visit([&](const auto& alternative) { value(alternative); }, v.variant);
    } else if constexpr (detail::is_optional<V>::value) {
      if (v) value(*v);
      else out_ += "null";
    } else if constexpr (is_sequence<V>::value) {
      sequence(v);
    } else if constexpr (is_shared_sequence<V>::value) {
      // Findings that share a list share its text: the list written last is copied again.
      if (v.empty()) {
        sequence(v.get());
      } else {
        if (v.data() != shared_items_ || depth_ != shared_depth_) {
          PrettyPieces inner(sink_, std::numeric_limits<std::size_t>::max(), numbers_);
          inner.depth_ = depth_;
          inner.sequence(v.get());
          shared_text_ = std::move(inner.out_);
          shared_items_ = v.data();
          shared_depth_ = depth_;
        }
        out_ += shared_text_;
      }
    } else {
      const std::size_t start = out_.size();
      Codec<V>::write(out_, v);
      // An object or array is indented; a number, text or literal holds nothing to indent.
      if (out_.size() > start && (out_[start] == '{' || out_[start] == '[')) {
        compact_.assign(out_, start);
        out_.resize(start);
        PrettyWriter(out_, depth_).append(compact_);
      }
    }
    if (out_.size() >= piece_) {
      sink_(out_);
      out_.clear();
    }
  }

  template <class S>
  void sequence(const S& v) {
    out_ += '[';
    ++depth_;
    bool first = true;
    for (const auto& item : v) {
      if (!first) out_ += ',';
      first = false;
      new_line();
      value(item);
    }
    close(']', first);
  }

  template <class R>
  void members(const R& record, bool& first) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (member(record, std::get<I>(detail::RecordInfo<R>::fields), keys<R>()[I], first), ...);
    }(std::make_index_sequence<detail::RecordInfo<R>::count>());
  }

  template <class R, class F>
  void member(const R& record, const F& f, const std::string& key, bool& first) {
    if (f.omittable && detail::is_absent(record.*(f.member))) return;
    if (!first) out_ += ',';
    first = false;
    new_line();
    out_ += key;
    value(record.*(f.member));
  }

  // The end of a record or sequence: on a line of its own unless it is empty.
  void close(char bracket, bool empty) {
    --depth_;
    if (!empty) new_line();
    out_ += bracket;
  }

  void new_line() { append_line(out_, depth_); }

  const Sink& sink_;
  std::size_t piece_;
  RecentNumbers& numbers_;
  std::size_t depth_ = 0;
  std::string compact_;  // an object or array written by its codec, to be indented
  std::string out_;
  // The items of the shared list written last, its depth and its text.
  const void* shared_items_ = nullptr;
  std::size_t shared_depth_ = 0;
  std::string shared_text_;
};

template <class T>
std::string to_pretty_text(const T& value) {
  std::string out;
  append_pretty(out, to_text(value));
  return out;
}

}  // namespace kavrin_model::json
