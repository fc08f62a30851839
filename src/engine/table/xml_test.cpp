/*
 * Checks the tokenizer by writing its events out as text and comparing them with an expected
 * string. The helper events feeds a document to a Tokenizer with a Recorder as its handler and
 * gives back the record, or "error" when feed or finish refuses. The tests cover equal results for
 * several chunk sizes, a handler that stops the parse, and the limit on depth.
 */
#include "kavrin_engine/table/xml.hpp"

#include <gtest/gtest.h>

namespace kavrin_engine::table::xml {
namespace {

// Writes every event as text: <name a=v>, </name>, and the character data joined per element.
class Recorder final : public Handler {
 public:
  bool start(std::string_view name, std::span<const Attribute> attributes) override {
    flush();
    out += "<" + std::string(name);
    for (const Attribute& a : attributes) {
      out += " " + std::string(a.name) + "=" + std::string(a.value);
    }
    out += ">";
    // An element named stop makes the handler refuse, which the tokenizer must pass on as a
    // failure.
    return name != "stop";
  }
  bool end(std::string_view name) override {
    flush();
    out += "</" + std::string(name) + ">";
    return true;
  }
  bool text(std::string_view data) override {
    // Where text is split depends on the chunk size, so the pieces are joined here and written at
    // the next tag; otherwise the record would differ from size to size.
    data_ += data;
    return true;
  }
  void flush() {
    if (!data_.empty()) out += "[" + data_ + "]";
    data_.clear();
  }
  std::string out;

 private:
  std::string data_;
};

// The events of `document` fed in chunks of `chunk` bytes; "error" when it is refused.
std::string events(std::string_view document, std::size_t chunk) {
  Recorder recorder;
  Tokenizer tokenizer(recorder);
  for (std::size_t at = 0; at < document.size(); at += chunk) {
    if (!tokenizer.feed(document.substr(at, chunk))) return "error";
  }
  if (!tokenizer.finish()) return "error";
  recorder.flush();
  return recorder.out;
}

TEST(Xml, EventsWhateverTheChunks) {
  struct Case {
    std::string document, events;
  } cases[] = {
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c -->\n<x:a x:b='1' c=\"&lt;&#65;&#x42;\t\"/>",
       "<a b=1 c=<AB ></a>"},
      {"<a>x &amp; y&apos;&quot;&gt;</a>", "<a>[x & y'\">]</a>"},
      {"<a>one\r\ntwo\rthree</a>", "<a>[one\ntwo\nthree]</a>"},
      {"<a><![CDATA[<b>&amp;]]></a>", "<a>[<b>&amp;]</a>"},
      {"<a attr=\"x>y\"><b/><?pi stuff?><!-- <c> --></a  >", "<a attr=x>y><b></b></a>"},
      {"<t>&#x10FFFF;&#252;</t>", "<t>[\xF4\x8F\xBF\xBF\xC3\xBC]</t>"},
      {"<a/>\n \n", "<a></a>"},
      {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "error"},
      {"<a>&e;</a>", "error"},
      {"<a>&#0;</a>", "error"},
      {"<a>&#xD800;</a>", "error"},
      {"<a>&amp</a>", "error"},
      {"<a><b></a></b>", "error"},
      {"<a></a><b/>", "error"},
      {"text<a/>", "error"},
      {"<a>", "error"},
      {"", "error"},
      {"<a b=\"1\"c=\"2\"/>", "error"},
      {"<a b=1/>", "error"},
      {"<a b=\"<\"/>", "error"},
      {"<a><!-- open", "error"},
  };
  for (const Case& c : cases) {
    // Chunks of one byte split tokens, entities and line ends at each possible place, and the last
    // size feeds the document whole. For the empty document that size is 0, but the loop in events
    // then never runs.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{7}, c.document.size()}) {
      EXPECT_EQ(events(c.document, chunk), c.events) << c.document << " in chunks of " << chunk;
    }
  }
}

TEST(Xml, HandlerStopsTheTokenizer) {
  EXPECT_EQ(events("<a><stop/><b/></a>", 4), "error");
}

TEST(Xml, NestingIsBounded) {
  auto nested = [](int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) open += "<a>", close += "</a>";
    return open + close;
  };
  // 256 levels are the most allowed. Even the deeper document has only 257 * 7 = 1799 bytes, so
  // each goes in as one chunk.
  EXPECT_NE(events(nested(256), 4096), "error");
  EXPECT_EQ(events(nested(257), 4096), "error");
}

}  // namespace
}  // namespace kavrin_engine::table::xml
