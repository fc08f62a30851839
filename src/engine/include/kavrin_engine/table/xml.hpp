#pragma once
// A small streaming XML tokenizer for the parts of a workbook. It takes the document in chunks
// of any size and reports start tags, end tags and character data to a handler. It knows no
// DTD and so no external or custom entities: a document type declaration is refused, and only
// the five predefined entities and numeric character references are understood. Well-formedness
// is checked as far as reading needs: tag syntax, matching end tags, one root element.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavrin_engine::table::xml {

// Names are local: a prefix such as "x:" in "x:c" is dropped.
struct Attribute {
  std::string_view name;
  std::string_view value;  // entities and character references replaced
};

// Each call answers whether to go on; false stops the tokenizer.
class Handler {
 public:
  virtual bool start(std::string_view name, std::span<const Attribute> attributes) = 0;
  virtual bool end(std::string_view name) = 0;
  // Character data of the current element, line ends normalised to line feeds; the data of one
  // element may arrive in several pieces.
  virtual bool text(std::string_view data) = 0;

 protected:
  ~Handler() = default;
};

class Tokenizer {
 public:
  explicit Tokenizer(Handler& handler) : handler_(handler) {}

  // Reads the next chunk; false when the document is malformed or the handler stopped.
  bool feed(std::string_view chunk);
  // Ends the document; false unless it was complete.
  bool finish();

 private:
  // Consumes what it can of `data`; the rest waits for the next chunk.
  std::size_t consume(std::string_view data, bool last);
  std::size_t character_data(std::string_view data, bool last);
  std::size_t markup(std::string_view data);
  bool tag(std::string_view inner);
  bool fail();

  Handler& handler_;
  std::string pending_;      // an incomplete token carried to the next chunk
  std::size_t scanned_ = 0;  // bytes of pending_ already searched for the token's end
  char quote_ = 0;           // the quote open at scanned_ within a tag
  std::string names_;        // open elements, each name followed by '\0'
  std::vector<std::size_t> name_starts_;
  std::vector<Attribute> attributes_;
  std::string values_;                                            // decoded attribute values
  std::vector<std::pair<std::size_t, std::size_t>> value_spans_;  // offset, length in values_
  std::string data_;                                              // decoded character data
  bool started_ = false;  // a byte other than a byte-order mark was read
  bool root_seen_ = false;
  bool failed_ = false;
};

}  // namespace kavrin_engine::table::xml
