#pragma once
// A DWG file opened for reading, of any release from R14 to 2018: its header variables, classes
// and object map read and checked, and the common data of any object decoded on demand. R14
// and 2000 hold these in the file itself, the 2004 family in the sections of its container.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../bits/reader.hpp"
#include "kavrin_dwg/model.hpp"
#include "kavrin_dwg/read.hpp"
#include "../reading.hpp"
#include "kavrin_text/encoding.hpp"
#include "../r2004/sections.hpp"

namespace kavrin_dwg::r2000 {

// The releases in order; their objects differ in the fields each one added.
enum class Release { R14, R2000, R2004, R2007, R2010, R2013, R2018 };

// What the walk needs of the header variables.
struct HeaderVars {
  std::int16_t insertion_units = 0;  // R14 has none: 0
  std::uint64_t block_control = 0;
  std::uint64_t layer_control = 0;
  std::uint64_t style_control = 0;
  std::uint64_t line_type_control = 0;
  std::uint64_t view_control = 0;
  std::uint64_t ucs_control = 0;
  std::uint64_t viewport_control = 0;
  std::uint64_t application_control = 0;
  std::uint64_t dimension_style_control = 0;
  std::uint64_t viewport_entity_control = 0;
  std::uint64_t group_dictionary = 0;
  std::uint64_t multi_line_style_dictionary = 0;
  std::uint64_t named_objects_dictionary = 0;
  std::uint64_t paper_space = 0;
  std::uint64_t model_space = 0;
};

struct Class {
  std::uint16_t number = 0;  // from 500
  std::uint16_t proxy_flags = 0;
  std::string application;
  std::string cpp_name;
  std::string dxf_name;
  bool was_zombie = false;
  std::uint16_t item_class_id = 0;  // 0x1F2 entity, 0x1F3 object
};

// The common data of one object, with both streams positioned after it.
struct Object {
  std::uint16_t type = 0;
  std::uint64_t handle = 0;
  bool entity = false;
  std::string_view dxf_name;  // of a class-defined object, else empty
  // Entities only.
  std::uint8_t mode = 2;  // 0 owner handle follows, 1 paper space, 2 model space
  bool links = false;     // previous and next entity handles follow
  std::uint16_t color = 0;
  std::uint16_t invisibility = 0;
  std::optional<std::uint64_t> owner;  // always for objects; for entities of mode 0
  std::optional<std::uint64_t> layer;
  std::optional<std::uint64_t> line_type;  // none: by layer, by block or continuous
  std::uint8_t line_type_flags = 0;        // 2000: 0 by layer, 1 by block, 2 continuous, 3 handle
  std::optional<std::uint64_t> previous;
  std::optional<std::uint64_t> next;
  bool color_book = false;                 // 2004: a colour book reference follows
  bits::Reader data;
  bits::Reader strings;  // from 2007 on the texts; before, they stand in `data`
  bits::Reader handles;
};

class File {
 public:
  // Reads and checks the frame, the header variables, the classes and the object map.
  static Read<File> open(std::string_view bytes, NoteSink& notes);

  Release release() const { return release_; }
  bool r14() const { return release_ == Release::R14; }
  // Whether the file is of `release` or later.
  bool from(Release release) const { return release_ >= release; }
  const HeaderVars& header() const { return header_; }
  const std::vector<Class>& classes() const { return classes_; }
  std::size_t object_count() const { return map_.size(); }
  bool has(std::uint64_t handle) const { return index_of(handle).has_value(); }
  // The place of `handle` in the map (0 to object_count() - 1), none when it is not listed.
  std::optional<std::size_t> index_of(std::uint64_t handle) const;
  // The common data of the object of `handle`, whose record's size and CRC are checked.
  Read<Object> object(std::uint64_t handle) const;
  // The handles of the map in handle order.
  std::vector<std::uint64_t> handles() const;
  // The next text as UTF-8: a TV of the drawing's code page in `data` up to 2004, a TU in
  // `strings` from 2007 on.
  std::string text(bits::Reader& data, bits::Reader& strings) const;
  std::string text(Object& o) const { return text(o.data, o.strings); }

 private:
  struct Entry {
    std::uint64_t handle;
    std::uint64_t location;
  };
  const Class* class_of(std::uint16_t type) const;

  std::string_view bytes_;
  std::string_view objects_;  // where the map's locations point
  std::shared_ptr<const r2004::Sections> sections_;
  Release release_ = Release::R2000;
  kavrin_text::Encoding encoding_ = kavrin_text::Encoding::Windows1252;
  HeaderVars header_;
  std::vector<Class> classes_;
  std::vector<Entry> map_;  // sorted by handle
  // The place of the handle looked up last: walks mostly ask for it or for the next one.
  mutable std::size_t last_index_ = 0;
};

// The three streams of the header variables; before 2007 all three are one.
struct HeaderStreams {
  bits::Reader& data;
  bits::Reader& strings;
  bits::Reader& handles;
};

// Reads the header variables from their bit data.
Read<HeaderVars> read_header_vars(HeaderStreams in, const File& file);

}  // namespace kavrin_dwg::r2000

namespace kavrin_dwg::r2000 {

// The layers, the block records and the headers of the entities they own.
Read<model::Document> read_document(std::string_view bytes, NoteSink& notes);

}  // namespace kavrin_dwg::r2000
