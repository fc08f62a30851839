#pragma once
// Writes small DWG files for the integrity check's and the DWG reader's tests: every structure
// and checksum that they read, with knobs that damage one of them. The drawing content is
// arbitrary bytes, or the sections a test gives.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_io_dwg/format/checksums.hpp"
#include "kavrin_io_dwg/format/expand_2007.hpp"
#include "kavrin_io_dwg/format/reed_solomon.hpp"

namespace kavrin_io_dwg::testing {

// A byte range [begin, end) of a written file.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

inline void put_le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

inline void put_be16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

inline std::string modular_char(std::uint64_t value) {
  std::string out;
  for (; value >= 0x80; value >>= 7) out += static_cast<char>(0x80 | (value & 0x7F));
  return out + static_cast<char>(value);
}

inline std::string signed_modular_char(std::int64_t value) {
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
  std::string out;
  for (; magnitude >= 0x40; magnitude >>= 7) out += static_cast<char>(0x80 | (magnitude & 0x7F));
  return out + static_cast<char>(magnitude | (value < 0 ? 0x40 : 0));
}

inline std::string modular_short(std::uint64_t value) {
  std::string out;
  for (; value >= 0x8000; value >>= 15) put_le(out, 0x8000 | (value & 0x7FFF), 2);
  put_le(out, value, 2);
  return out;
}

// ---- R13 to 2000 -------------------------------------------------------------------------

// An object as the file stores it: its size, its data, and the CRC of both.
inline std::string object_record(std::string_view data) {
  std::string out = modular_short(data.size());
  out += data;
  put_le(out, format::crc16(0xC0C1, out), 2);
  return out;
}

// From 2010 on the record also gives the size of the handle stream, at the end of the data.
inline std::string object_record(std::string_view data, std::uint64_t handle_bits) {
  std::string out = modular_short(data.size()) + modular_char(handle_bits);
  out += data;
  put_le(out, format::crc16(0xC0C1, out), 2);
  return out;
}

struct MapEntry {
  std::size_t object = 0;  // index into R2000Layout::objects
  std::size_t shift = 0;   // bytes into the object's record
  std::uint64_t handle_step = 1;
};

// The sentinels of the header variables and of the classes.
inline constexpr std::string_view kHeaderSentinel =
    "\xCF\x7B\x1F\x23\xFD\xDE\x38\xA9\x5F\x7C\x68\xB8\x4E\x6D\x33\x5F";
inline constexpr std::string_view kClassesSentinel =
    "\x8D\xA1\xC4\xB8\xC4\xA9\xF8\xC5\xC0\xDC\xF4\x5F\xE7\xCF\xB6\x8A";

struct R2000Layout {
  std::string release = "AC1015";
  // Each section starts with its sentinel and ends with the sentinel's bytes inverted.
  std::string header_sentinel = std::string(16, '\x5A');
  std::string classes_sentinel = std::string(16, '\x5A');
  std::uint16_t code_page = 30;  // ANSI_1252
  std::uint32_t locators = 6;  // records 0, 1, 2 (as many as fit), then empty ones from 3 up
  std::string header_vars = "header variables of the drawing";
  std::string classes = "classes";
  std::vector<std::string> objects = {"first object", "second", "the third object"};
  std::vector<MapEntry> listing;  // the map's entries in order; empty: each object once
  std::size_t pairs_per_section = 2;
  bool final_section = true;
  std::size_t map_slack = 0;  // bytes that record 2 claims beyond the map
};

// The object map: sections of at most `pairs_per_section` pairs of (handle, location) in
// order, each pair by its differences from the one before, the first of a section whole; an
// empty section ends the map when `final_section`.
inline std::string object_map(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& entries,
                              std::size_t pairs_per_section, bool final_section = true) {
  std::string out, body;
  auto close_section = [&] {
    std::string section;
    put_be16(section, static_cast<std::uint16_t>(body.size() + 2));
    section += body;
    out += section;
    put_be16(out, format::crc16(0xC0C1, section));
    body.clear();
  };
  std::size_t pairs = 0;
  std::uint64_t last_handle = 0;
  std::int64_t last_location = 0;
  for (const auto& [handle, at] : entries) {
    const auto location = static_cast<std::int64_t>(at);
    std::string pair =
        modular_char(handle - last_handle) + signed_modular_char(location - last_location);
    if (pairs == pairs_per_section || body.size() + pair.size() > 2038) {
      close_section();
      pairs = 0;
      pair = modular_char(handle) + signed_modular_char(location);
    }
    body += pair;
    ++pairs;
    last_handle = handle;
    last_location = location;
  }
  if (!body.empty()) close_section();
  if (final_section) close_section();
  return out;
}

// The header variables' or the classes' section: `start`, the size (from 2010 on with its 32
// high bits after it), the data, the CRC of size and data, and `start` with every byte inverted.
inline std::string sized_section(std::string_view data, std::string_view start,
                                 bool high_size = false) {
  std::string covered;
  put_le(covered, data.size(), high_size ? 8 : 4);
  covered += data;
  std::string out = std::string(start) + covered;
  put_le(out, format::crc16(0xC0C1, covered), 2);
  for (char c : start) out += static_cast<char>(~c);
  return out;
}

struct R2000File {
  std::string bytes;
  Span header_sentinel;  // the 16 bytes before the header variables' size
  Span header_data;      // the header variables themselves
  Span objects;          // every object record
};

inline R2000File write_r2000(const R2000Layout& layout) {
  constexpr std::uint16_t locator_masks[] = {0xA598, 0x8101, 0x3CC4, 0x8461};
  const std::string sentinel(16, '\x5A');  // after the locators and after the map
  R2000File file;
  std::string& out = file.bytes;
  out = layout.release;
  out.resize(0x13, '\0');
  put_le(out, layout.code_page, 2);
  put_le(out, layout.locators, 4);
  const std::size_t records_at = out.size();
  out.resize(records_at + 9 * layout.locators + 2);
  out += sentinel;

  auto sized_section = [&](const std::string& data, const std::string& start) {
    const std::size_t at = out.size();
    out += testing::sized_section(data, start);
    return Span{at, out.size()};
  };
  std::vector<Span> sections = {sized_section(layout.header_vars, layout.header_sentinel),
                                sized_section(layout.classes, layout.classes_sentinel)};
  file.header_sentinel = {sections[0].begin, sections[0].begin + 16};
  file.header_data = {sections[0].begin + 20, sections[0].begin + 20 + layout.header_vars.size()};

  std::vector<std::size_t> object_at;
  file.objects.begin = out.size();
  for (const std::string& data : layout.objects) {
    object_at.push_back(out.size());
    out += object_record(data);
  }
  file.objects.end = out.size();

  std::vector<MapEntry> listing = layout.listing;
  if (listing.empty())
    for (std::size_t i = 0; i < layout.objects.size(); ++i) listing.push_back({i});
  const std::size_t map_at = out.size();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;
  std::uint64_t handle = 0;
  for (const MapEntry& entry : listing) {
    handle += entry.handle_step;
    entries.emplace_back(handle, object_at[entry.object] + entry.shift);
  }
  out += object_map(entries, layout.pairs_per_section, layout.final_section);
  sections.push_back({map_at, out.size() + layout.map_slack});
  out.resize(out.size() + layout.map_slack, '\0');
  out += sentinel;

  std::string records;
  for (std::uint32_t number = 0; number < layout.locators; ++number) {
    const Span span = number < sections.size() ? sections[number] : Span{};
    records += static_cast<char>(number);
    put_le(records, span.begin, 4);
    put_le(records, span.end - span.begin, 4);
  }
  out.replace(records_at, records.size(), records);
  const std::size_t crc_at = records_at + records.size();
  const std::uint16_t mask =
      layout.locators >= 3 && layout.locators <= 6 ? locator_masks[layout.locators - 3] : 0;
  std::string crc;
  put_le(crc, format::crc16(0, std::string_view(out).substr(0, crc_at)) ^ mask, 2);
  out.replace(crc_at, 2, crc);
  return file;
}

// ---- R2000 drawings, bit by bit -----------------------------------------------------------

// The object encodings of the releases, in order: 2004 adds the owned-object lists and the
// missing-dictionary bit, 2007 the string stream, 2010 the object frame with the handle
// stream's size, 2013 the binary-data bit.
enum class Form { R2000, R2004, R2007, R2010, R2013, R2018 };

// Writes values of any bit length, most significant bit first, as the DWG bit stream holds them.
// Texts (T) go where `form` keeps them: in the data up to 2004, in `strings` from 2007 on.
class BitWriter {
 public:
  explicit BitWriter(Form form = Form::R2000, BitWriter* strings = nullptr)
      : form_(form), strings_(strings) {}
  Form form() const { return form_; }
  bool from(Form form) const { return form_ >= form; }
  void bits(std::uint64_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) {
      if (size_ % 8 == 0) bytes_ += '\0';
      if ((value >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> (size_ % 8)));
      ++size_;
    }
  }
  void B(bool value) { bits(value, 1); }
  void BB(unsigned value) { bits(value, 2); }
  void RC(std::uint8_t value) { bits(value, 8); }
  void RS(std::uint16_t value) {
    RC(static_cast<std::uint8_t>(value));
    RC(static_cast<std::uint8_t>(value >> 8));
  }
  void RL(std::uint32_t value) {
    RS(static_cast<std::uint16_t>(value));
    RS(static_cast<std::uint16_t>(value >> 16));
  }
  void RD(double value) {
    std::uint64_t raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    for (int i = 0; i < 8; ++i) RC(static_cast<std::uint8_t>(raw >> (8 * i)));
  }
  void BS(std::uint16_t value) {
    if (value == 0) return BB(2);
    if (value == 256) return BB(3);
    if (value < 256) return BB(1), RC(static_cast<std::uint8_t>(value));
    BB(0), RS(value);
  }
  void BL(std::uint32_t value) {
    if (value == 0) return BB(2);
    if (value < 256) return BB(1), RC(static_cast<std::uint8_t>(value));
    BB(0), RL(value);
  }
  void BD(double value) {
    if (value == 0 && !std::signbit(value)) return BB(2);
    if (value == 1) return BB(1);
    BB(0), RD(value);
  }
  void DD(double value) { BB(3), RD(value); }  // never by its default: the whole double
  void BD3(double x, double y, double z) { BD(x), BD(y), BD(z); }
  void H(std::uint8_t code, std::uint64_t value) {
    unsigned count = 0;
    while (count < 8 && (value >> (8 * count)) != 0) ++count;
    bits(code, 4);
    bits(count, 4);
    for (unsigned i = count; i-- > 0;) RC(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void TV(std::string_view text) {
    BS(static_cast<std::uint16_t>(text.size()));
    for (char c : text) RC(static_cast<std::uint8_t>(c));
  }
  // UTF-16 units of the text's characters, which are ASCII.
  void TU(std::string_view text) {
    BS(static_cast<std::uint16_t>(text.size()));
    for (char c : text) RS(static_cast<std::uint8_t>(c));
  }
  void T(std::string_view text) { strings_ ? strings_->TU(text) : TV(text); }
  void BLL(std::uint64_t value) {
    unsigned count = 0;
    while (count < 7 && (value >> (8 * count)) != 0) ++count;
    bits(count, 3);
    for (unsigned i = 0; i < count; ++i) RC(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void OT(std::uint16_t type) {
    if (type < 256) return BB(0), RC(static_cast<std::uint8_t>(type));
    if (type >= 0x1F0 && type < 0x2F0) return BB(1), RC(static_cast<std::uint8_t>(type - 0x1F0));
    BB(2), RS(type);
  }
  void append(const BitWriter& other) {
    for (std::uint64_t i = 0; i < other.size_; ++i)
      B((other.bytes_[static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1);
  }
  // From 2007 on: the strings written to `strings`, their size in bits and the flag that says
  // whether there are any, which ends the data.
  void close_strings(const BitWriter& strings, std::optional<std::uint16_t> stated = {}) {
    if (strings.size() == 0 && !stated) return B(false);
    append(strings);
    if (stated) {
      RS(*stated);
    } else if (strings.size() >= 0x8000) {
      RS(static_cast<std::uint16_t>(strings.size() >> 15));
      RS(static_cast<std::uint16_t>(0x8000 | (strings.size() & 0x7FFF)));
    } else {
      RS(static_cast<std::uint16_t>(strings.size()));
    }
    B(true);
  }
  std::uint64_t size() const { return size_; }
  // Replaces the 32 bits at `at` (an RL written before) with `value`.
  void patch_rl(std::uint64_t at, std::uint32_t value) {
    for (unsigned i = 0; i < 32; ++i) {
      const std::uint64_t bit = at + i;
      const unsigned byte_bit = (i / 8) * 8 + (7 - i % 8);  // bytes low first, bits high first
      const bool on = (value >> byte_bit) & 1;
      char& c = bytes_[static_cast<std::size_t>(bit / 8)];
      const auto mask = static_cast<char>(0x80 >> (bit % 8));
      c = static_cast<char>(on ? (c | mask) : (c & ~mask));
    }
  }
  const std::string& bytes() const { return bytes_; }

 private:
  Form form_;
  BitWriter* strings_;
  std::string bytes_;
  std::uint64_t size_ = 0;
};

// An entity of a drawing to write; `layer` indexes R2000Drawing::layers.
struct DwgEntity {
  // Custom: an entity of a class, with its common data alone.
  enum class Kind { Line, Arc, Circle, Polyline, Text, Insert, Custom } kind = Kind::Line;
  std::uint16_t class_number = 0;  // custom: the number of its class (from 500)
  std::size_t layer = 0;
  std::vector<std::array<double, 3>> points;  // line: its ends; polyline: x, y and bulge
  double radius = 0, start_angle = 0, end_angle = 0, height = 0;  // arc, circle, text
  bool closed = false;
  std::string text;
  // Insert: the block (an index into R2000Drawing::blocks), its scale and its rotation.
  std::size_t block = 0;
  std::array<double, 3> scale = {1, 1, 1};
  double rotation = 0;
  // From 2007 on: the size in bits that its string stream states, in place of the true one.
  std::optional<std::uint16_t> stated_strings_size;
};

// A block definition: its record, its BLOCK and ENDBLK entities and the entities between.
struct DwgBlock {
  std::string name;
  std::array<double, 3> base = {0, 0, 0};
  std::vector<DwgEntity> entities;
};

// A class of the classes section.
struct DwgClass {
  std::uint16_t number = 500;
  std::string dxf_name;
  std::string cpp_name;
  bool entity = true;  // item class 0x1F2, else an object's 0x1F3
};

struct R2000Drawing {
  std::int16_t insertion_units = 4;
  std::vector<std::string> layers = {"0"};
  std::vector<DwgClass> classes;
  std::vector<DwgEntity> entities;  // in model space
  std::vector<DwgBlock> blocks;
};

namespace drawing_detail {

// The handles: 1 the block table, 2 the layer table, then the layers, the model and the paper
// space records, the blocks' records, the entities of the model space in order, and for each
// block its BLOCK entity, its entities and its ENDBLK (without links, so the reader steps by one).
struct Handles {
  explicit Handles(const R2000Drawing& d)
      : layers(d.layers.size()), blocks(d.blocks.size()), entities(d.entities.size()) {
    std::uint64_t next = entity(entities);
    for (const DwgBlock& b : d.blocks) {
      block_begin.push_back(next);
      next += b.entities.size() + 2;
    }
  }
  std::uint64_t layer(std::size_t i) const { return 3 + i; }
  std::uint64_t model_space() const { return 3 + layers; }
  std::uint64_t paper_space() const { return 4 + layers; }
  std::uint64_t record(std::size_t b) const { return 5 + layers + b; }
  std::uint64_t entity(std::size_t i) const { return 5 + layers + blocks + i; }
  // A block's BLOCK entity; its entities follow, then its ENDBLK.
  std::uint64_t block(std::size_t b) const { return block_begin[b]; }
  std::size_t layers = 0, blocks = 0, entities = 0;
  std::vector<std::uint64_t> block_begin;
};

// An object's bits: its type, its data size in bits (up to 2007), its handle and no extended
// data; `data` writes the rest of the data, `refs` the handle stream. From 2007 on the texts
// stand in a string stream at the data's end, and from 2010 on the record's frame gives the
// handle stream's size instead.
struct ObjectBits {
  std::uint64_t handle = 0;
  std::string bytes;
  std::uint64_t handle_bits = 0;
};

template <class Data, class Refs>
ObjectBits object_bits(Form form, std::uint16_t type, std::uint64_t handle, Data&& data,
                       Refs&& refs, std::optional<std::uint16_t> stated_strings_size = {}) {
  BitWriter strings(form);
  BitWriter w(form, form >= Form::R2007 ? &strings : nullptr);
  if (w.from(Form::R2010)) w.OT(type);
  else w.BS(type);
  const std::uint64_t size_at = w.size();
  if (!w.from(Form::R2010)) w.RL(0);
  w.H(0, handle);
  w.BS(0);
  data(w);
  if (w.from(Form::R2007)) w.close_strings(strings, stated_strings_size);
  const std::uint64_t data_bits = w.size();
  if (!w.from(Form::R2010)) w.patch_rl(size_at, static_cast<std::uint32_t>(data_bits));
  BitWriter handles(form);
  refs(handles);
  w.append(handles);
  return {handle, w.bytes(), w.bytes().size() * 8 - data_bits};
}

template <class Data, class Refs>
std::string object_data(std::uint16_t type, std::uint64_t handle, Data&& data, Refs&& refs) {
  return object_bits(Form::R2000, type, handle, data, refs).bytes;
}

// The common data of an object that is no entity: no reactors, no extended dictionary.
inline void object_common(BitWriter& w) {
  w.BL(0);
  if (w.from(Form::R2004)) w.B(true);    // no extended dictionary
  if (w.from(Form::R2013)) w.B(false);   // no binary data
}

// The owner and, up to 2000, the null extended dictionary: the handles every object begins with.
inline void owner_refs(BitWriter& w, std::uint64_t owner) {
  w.H(4, owner);
  if (!w.from(Form::R2004)) w.H(3, 0);
}

// `owned`: in a block, whose record's handle then leads the handle stream.
inline void entity_common(BitWriter& w, bool owned = false) {
  w.B(false);           // no graphic image
  w.BB(owned ? 0 : 2);  // in a block or the model space
  w.BL(0);              // reactors
  if (w.from(Form::R2004)) w.B(true);   // no extended dictionary
  if (w.from(Form::R2013)) w.B(false);  // no binary data
  if (!w.from(Form::R2004)) w.B(true);  // no links
  w.BS(256);  // colour by layer
  w.BD(1);    // line type scale
  w.BB(0);    // line type by layer
  w.BB(0);    // plot style by layer
  if (w.from(Form::R2007)) w.BB(0), w.RC(0);  // material by layer, shadows
  if (w.from(Form::R2010)) w.B(false), w.B(false), w.B(false);  // no visual styles
  w.BS(0);    // visible
  w.RC(29);   // line weight by layer
}

inline void table_entry(BitWriter& w, std::string_view name) {
  object_common(w);
  w.T(name);
  w.B(false);
  if (!w.from(Form::R2007)) w.BS(0);  // the external reference's index
  w.B(false);
}

// The header variables of `form`, in the order they are read, with the block and layer tables,
// the units and the model and paper space records. From 2007 on: a size in bits, the data with
// its string stream, then the handles.
inline std::string header_variables(const R2000Drawing& d, Form form = Form::R2000) {
  const bool streams = form >= Form::R2007;
  BitWriter strings(form);
  BitWriter w(form, streams ? &strings : nullptr), handle_stream(form);
  BitWriter& hw = streams ? handle_stream : w;
  const bool r2004 = form >= Form::R2004, r2007 = form >= Form::R2007,
             r2010 = form >= Form::R2010, r2013 = form >= Form::R2013;
  const auto n = [&](auto write, int count) {
    for (int i = 0; i < count; ++i) write();
  };
  const auto bit = [&] { w.B(false); };
  const auto bs = [&] { w.BS(0); };
  const auto bl = [&] { w.BL(0); };
  const auto bd = [&] { w.BD(0); };
  const auto tv = [&] { w.T(""); };
  const auto h = [&] { hw.H(5, 0); };
  const auto point = [&] { w.BD3(0, 0, 0); };
  const auto color = [&] {
    w.BS(0);
    if (r2004) w.BL(0), w.RC(0);
  };
  const auto space = [&] {
    n(point, 3);
    w.RD(0), w.RD(0), w.RD(0), w.RD(0);
    bd();
    n(point, 3);
    h(), h(), bs(), h();
    n(point, 6);
  };
  if (r2013) w.BLL(0);  // REQUIREDVERSIONS
  n(bd, 4), n(tv, 4), bl(), bl();
  if (!r2004) h();
  n(bit, r2004 ? 21 : 20), n(bs, 8);
  if (r2004) n(bl, 3);
  n(bs, 19), n(bd, 21), tv(), n(bl, 4);
  if (r2004) n(bl, 3);
  n(bl, 4), color();
  w.H(5, 0);  // HANDSEED, in the data
  n(h, r2007 ? 6 : 5), bd(), space(), space(), tv(), tv();
  n(bd, 9);
  if (r2007) n(bd, 2), bs(), color();
  n(bit, 6), n(bs, 3);
  if (r2007) bs();
  n(bd, 8), bd(), bit(), bs(), n(bit, 4), n(color, 3);
  n(bs, 11), n(bit, 2), n(bs, 4), bit(), bs();
  if (r2007) bit();
  if (r2010) bit(), bd(), tv(), bd(), tv();
  n(h, r2007 ? 8 : 5), n(bs, 2);
  hw.H(3, 1), hw.H(3, 2);  // the block and layer tables
  n(h, r2004 ? 7 : 8);     // the other tables
  n(h, 3);                 // the dictionaries
  n(bs, 2), tv(), tv(), n(h, 3);
  if (r2004) n(h, 2);
  if (r2007) h();
  if (r2013) h();
  bl();
  w.BS(static_cast<std::uint16_t>(d.insertion_units));
  bs(), tv(), tv();
  if (r2004) {
    for (int i = 0; i < 6; ++i) w.RC(0);
    n(bs, 2), w.RC(0), w.RC(0), tv();
  }
  const Handles handles(d);
  hw.H(5, handles.paper_space()), hw.H(5, handles.model_space());
  n(h, 3);
  if (!r2004) n(bs, 4);
  if (!streams) return w.bytes();
  BitWriter out(form);
  out.RL(0);
  out.append(w);
  out.close_strings(strings);
  const std::uint64_t size = out.size();
  out.patch_rl(0, static_cast<std::uint32_t>(size));
  out.append(handle_stream);
  return out.bytes();
}

// `owner`: the block record of an entity in a block, 0 in the model space; `block`: the record
// an insert references.
inline ObjectBits entity_bits(Form form, const DwgEntity& e, std::uint64_t handle,
                              std::uint64_t layer, std::uint64_t owner = 0,
                              std::uint64_t block = 0) {
  using Kind = DwgEntity::Kind;
  static constexpr std::uint16_t types[] = {19, 17, 18, 77, 1, 7};
  return object_bits(
      form, e.kind == Kind::Custom ? e.class_number : types[static_cast<int>(e.kind)], handle,
      [&](BitWriter& w) {
        entity_common(w, owner != 0);
        const auto& p = e.points;
        switch (e.kind) {
          case Kind::Line:
            w.B(true);
            w.RD(p[0][0]), w.DD(p[1][0]), w.RD(p[0][1]), w.DD(p[1][1]);
            w.B(true), w.B(true);  // no thickness, normal up
            break;
          case Kind::Arc:
          case Kind::Circle:
            w.BD3(p[0][0], p[0][1], 0);
            w.BD(e.radius);
            w.B(true), w.B(true);
            if (e.kind == Kind::Arc) w.BD(e.start_angle), w.BD(e.end_angle);
            break;
          case Kind::Polyline: {
            bool bulged = false;
            for (const auto& v : p) bulged = bulged || v[2] != 0;
            w.BS(static_cast<std::uint16_t>((e.closed ? 512 : 0) | (bulged ? 16 : 0)));
            w.BL(static_cast<std::uint32_t>(p.size()));
            if (bulged) w.BL(static_cast<std::uint32_t>(p.size()));
            for (std::size_t i = 0; i < p.size(); ++i) {
              if (i == 0) w.RD(p[i][0]), w.RD(p[i][1]);
              else w.DD(p[i][0]), w.DD(p[i][1]);
            }
            if (bulged)
              for (const auto& v : p) w.BD(v[2]);
            break;
          }
          case Kind::Text:
            w.RC(0xFF);  // only the insertion point, the height and the value
            w.RD(p[0][0]), w.RD(p[0][1]);
            w.B(true), w.B(true);
            w.RD(e.height);
            w.T(e.text);
            break;
          case Kind::Insert: {
            w.BD3(p[0][0], p[0][1], p[0][2]);
            const auto& [x, y, z] = e.scale;
            if (x == 1 && y == 1 && z == 1) {
              w.BB(3);
            } else if (x == y && y == z) {
              w.BB(2), w.RD(x);
            } else {
              w.BB(0), w.RD(x), w.DD(y), w.DD(z);
            }
            w.BD(e.rotation);
            w.BD3(0, 0, 1);
            w.B(false);  // no attributes
            break;
          }
          case Kind::Custom:
            break;
        }
      },
      [&](BitWriter& w) {
        if (owner != 0) w.H(4, owner);
        if (!w.from(Form::R2004)) w.H(3, 0);  // no extended dictionary
        w.H(5, layer);
        if (e.kind == Kind::Insert) w.H(5, block);
      },
      e.stated_strings_size);
}

inline std::string entity_data(const DwgEntity& e, std::uint64_t handle, std::uint64_t layer,
                               std::uint64_t owner = 0, std::uint64_t block = 0) {
  return entity_bits(Form::R2000, e, handle, layer, owner, block).bytes;
}

// The BLOCK (type 4, with the block's name) or ENDBLK (type 5) entity of a block, on `layer`.
inline ObjectBits block_bracket(Form form, std::uint16_t type, std::string_view name,
                                std::uint64_t handle, std::uint64_t owner, std::uint64_t layer) {
  return object_bits(
      form, type, handle,
      [&](BitWriter& w) {
        entity_common(w, true);
        if (type == 4) w.T(name);
      },
      [&](BitWriter& w) {
        owner_refs(w, owner);
        w.H(5, layer);
      });
}

// The classes section's data: each class with its number, proxy flags, application, C++ and
// DXF names, zombie bit and item class; from 2004 on after the highest number, with counts and
// versions; from 2007 on with the size in bits first and the names in a string stream.
inline std::string classes_data(const std::vector<DwgClass>& classes, Form form = Form::R2000) {
  BitWriter strings(form);
  BitWriter w(form, form >= Form::R2007 ? &strings : nullptr);
  if (w.from(Form::R2004)) {
    w.BS(classes.empty() ? 499 : classes.back().number);
    w.RC(0), w.RC(0), w.B(true);
  }
  for (const DwgClass& c : classes) {
    w.BS(c.number);
    w.BS(0);
    w.T("ObjectDBX Classes");
    w.T(c.cpp_name);
    w.T(c.dxf_name);
    w.B(false);
    w.BS(c.entity ? 0x1F2 : 0x1F3);
    if (w.from(Form::R2004))
      for (int i = 0; i < 5; ++i) w.BL(0);
  }
  if (!w.from(Form::R2007)) return w.bytes();
  BitWriter out(form);
  out.RL(0);
  out.append(w);
  out.close_strings(strings);
  out.patch_rl(0, static_cast<std::uint32_t>(out.size()));
  return out.bytes();
}

// The objects of a drawing in handle order, in the encoding of `form`.
inline std::vector<ObjectBits> drawing_objects(const R2000Drawing& d, Form form) {
  const Handles handles(d);
  std::vector<ObjectBits> objects;
  objects.push_back(object_bits(
      form, 48, 1,
      [&](BitWriter& w) { object_common(w), w.BL(static_cast<std::uint32_t>(d.blocks.size())); },
      [&](BitWriter& w) {
        owner_refs(w, 0);
        for (std::size_t b = 0; b < d.blocks.size(); ++b) w.H(2, handles.record(b));
        w.H(3, handles.model_space()), w.H(3, handles.paper_space());
      }));
  objects.push_back(object_bits(
      form, 50, 2,
      [&](BitWriter& w) { object_common(w), w.BL(static_cast<std::uint32_t>(d.layers.size())); },
      [&](BitWriter& w) {
        owner_refs(w, 0);
        for (std::size_t i = 0; i < d.layers.size(); ++i) w.H(2, handles.layer(i));
      }));
  for (std::size_t i = 0; i < d.layers.size(); ++i)
    objects.push_back(object_bits(
        form, 51, handles.layer(i),
        [&](BitWriter& w) {
          table_entry(w, d.layers[i]);
          w.BS(0), w.BS(7);  // on, colour 7
        },
        [](BitWriter& w) { owner_refs(w, 2); }));
  // A block record owns the entities `first` to `last` (none when 0); `bracket` is its BLOCK
  // entity, whose ENDBLK follows `last`. From 2004 on it lists them instead.
  const auto record = [&](std::string_view name, std::uint64_t handle,
                          const std::array<double, 3>& base, std::uint64_t bracket,
                          std::uint64_t first, std::uint64_t last) {
    const std::uint64_t count = first == 0 ? 0 : last - first + 1;
    return object_bits(
        form, 49, handle,
        [&](BitWriter& w) {
          table_entry(w, name);
          for (int i = 0; i < 5; ++i) w.B(false);
          if (w.from(Form::R2004)) w.BL(static_cast<std::uint32_t>(count));
          w.BD3(base[0], base[1], base[2]);
          w.T("");   // no external reference
          w.RC(0);   // the count of inserts: none listed
          w.T("");   // no description
          w.BL(0);   // no preview
        },
        [&](BitWriter& w) {
          owner_refs(w, 1);
          w.H(5, 0);
          w.H(3, bracket);
          if (w.from(Form::R2004)) {
            for (std::uint64_t i = 0; i < count; ++i) w.H(4, first + i);
          } else {
            w.H(4, first), w.H(4, last);
          }
          w.H(3, bracket == 0 ? 0 : (first == 0 ? bracket : last) + 1);  // the ENDBLK
          w.H(5, 0);  // no layout
        });
  };
  const bool any = !d.entities.empty();
  objects.push_back(record("*Model_Space", handles.model_space(), {0, 0, 0}, 0,
                           any ? handles.entity(0) : 0,
                           any ? handles.entity(d.entities.size() - 1) : 0));
  objects.push_back(record("*Paper_Space", handles.paper_space(), {0, 0, 0}, 0, 0, 0));
  for (std::size_t b = 0; b < d.blocks.size(); ++b) {
    const std::uint64_t bracket = handles.block(b);
    const std::size_t n = d.blocks[b].entities.size();
    objects.push_back(record(d.blocks[b].name, handles.record(b), d.blocks[b].base, bracket,
                             n ? bracket + 1 : 0, n ? bracket + n : 0));
  }
  const auto entity = [&](const DwgEntity& e, std::uint64_t handle, std::uint64_t owner) {
    const bool listed = e.kind == DwgEntity::Kind::Insert && e.block < d.blocks.size();
    const std::uint64_t block = listed ? handles.record(e.block) : 0;
    return entity_bits(form, e, handle, handles.layer(e.layer), owner, block);
  };
  for (std::size_t i = 0; i < d.entities.size(); ++i)
    objects.push_back(entity(d.entities[i], handles.entity(i), 0));
  for (std::size_t b = 0; b < d.blocks.size(); ++b) {
    const DwgBlock& block = d.blocks[b];
    const std::uint64_t bracket = handles.block(b), owner = handles.record(b);
    objects.push_back(block_bracket(form, 4, block.name, bracket, owner, handles.layer(0)));
    for (std::size_t i = 0; i < block.entities.size(); ++i)
      objects.push_back(entity(block.entities[i], bracket + 1 + i, owner));
    objects.push_back(block_bracket(form, 5, "", bracket + 1 + block.entities.size(), owner,
                                    handles.layer(0)));
  }
  return objects;
}

}  // namespace drawing_detail

using drawing_detail::classes_data;

// The layout of an R2000 file that holds `d`: its header variables, its classes, and the
// objects in handle order.
inline R2000Layout r2000_drawing(const R2000Drawing& d) {
  using namespace drawing_detail;
  R2000Layout layout;
  layout.header_sentinel = std::string(kHeaderSentinel);
  layout.classes_sentinel = std::string(kClassesSentinel);
  layout.header_vars = header_variables(d);
  layout.classes = classes_data(d.classes);
  layout.objects.clear();
  layout.pairs_per_section = 200;
  for (ObjectBits& o : drawing_objects(d, Form::R2000))
    layout.objects.push_back(std::move(o.bytes));
  return layout;
}

// ---- 2004 and later ----------------------------------------------------------------------

// A compressed stream of literals only; `data` holds at least 4 bytes.
inline std::string literal_stream(std::string_view data) {
  std::string out;
  if (data.size() <= 18) {
    out += static_cast<char>(data.size() - 3);
  } else {
    out += '\0';
    std::size_t rest = data.size() - 18;
    for (; rest > 255; rest -= 255) out += '\0';
    out += static_cast<char>(rest);
  }
  return out + std::string(data) + '\x11';
}

// A compressed stream of `size` bytes (at least 38): four literals, then one long copy of the
// last of them.
inline std::string repeat_stream(std::uint32_t size) {
  std::string out = "\x01" "abcd" "\x20";
  std::uint64_t rest = size - 4 - 33;
  for (; rest > 255; rest -= 255) out += '\0';
  out += static_cast<char>(rest);
  return out + std::string(2, '\0') + '\x11';
}

struct SystemPage {
  std::uint32_t size = 0;  // the declared expanded size
  std::uint32_t compression = 2;
  std::string stream;
};

inline std::string system_page(std::uint32_t type, const SystemPage& page) {
  std::string out;
  put_le(out, type, 4);
  put_le(out, page.size, 4);
  put_le(out, page.stream.size(), 4);
  put_le(out, page.compression, 4);
  put_le(out, 0, 4);
  const std::uint32_t checksum =
      format::page_checksum(format::page_checksum(0, out), page.stream);
  std::string field;
  put_le(field, checksum, 4);
  return out.replace(16, 4, field) + page.stream;
}

inline SystemPage page_of(std::string_view data, std::uint32_t compression) {
  return {static_cast<std::uint32_t>(data.size()), compression,
          compression == 2 ? literal_stream(data) : std::string(data)};
}

// A named section of the 2004 container, written as pages of literals that each expand to
// `page_size` bytes (the last one padded with zeros).
struct NamedSection {
  std::string name;
  std::string data;
  std::uint32_t page_size = 0x40;
  std::uint32_t encrypted = 0;
};

struct R2004Layout {
  std::string release = "AC1018";
  std::uint16_t code_page = 0;
  std::string signature = "AcFssFcAJMB";
  std::vector<std::string> data_pages = {"data of the first page", "second page"};
  int page_slack = 4;             // bytes each data page's entry has beyond the page
  std::uint32_t compression = 2;  // of the page map and the default section map
  std::optional<SystemPage> section_map;  // default: a few literal bytes
  // Entries naming the section map's page: all at its address (the extra ones of size 0);
  // with none, the page map lists its place as a gap.
  std::size_t section_map_listings = 1;
  // With sections, the section map describes them and their pages follow the page map.
  std::vector<NamedSection> sections;
  std::function<void(std::string&)> edit_section_map;  // changes its bytes before they are paged
};

// One data page: its 32-byte header, masked by the page's address `at`, and its data.
inline std::string data_page(std::uint64_t at, std::uint32_t section, std::uint64_t start,
                             std::string_view data) {
  std::string header;
  put_le(header, 0x4163043B, 4);
  put_le(header, section, 4);
  put_le(header, data.size(), 4);
  put_le(header, data.size(), 4);
  put_le(header, start, 4);
  put_le(header, 0, 8);
  const std::uint32_t data_checksum = format::page_checksum(0, data);
  put_le(header, data_checksum, 4);
  std::string header_checksum;
  put_le(header_checksum, format::page_checksum(data_checksum, header), 4);
  header.replace(24, 4, header_checksum);
  const auto mask = static_cast<std::uint32_t>(0x4164536B ^ at);
  for (std::size_t i = 0; i < 32; i += 4)
    for (std::size_t b = 0; b < 4; ++b) header[i + b] ^= static_cast<char>(mask >> (8 * b));
  return header + std::string(data);
}

struct R2004File {
  std::string bytes;
  Span header;      // the masked file header
  Span data_pages;  // every data page, headers included
  Span section_map;
  Span page_map;
  Span named_pages;  // the named sections' pages, at the file's end
};

inline R2004File write_r2004(const R2004Layout& layout) {
  R2004File file;
  std::string& out = file.bytes;
  out = layout.release;
  out.resize(0x13, '\0');
  put_le(out, layout.code_page, 2);
  out.resize(0x100, '\0');
  struct Entry {
    std::int32_t number;
    std::uint64_t size;
  };
  std::vector<Entry> entries;

  file.data_pages.begin = out.size();
  for (std::size_t i = 0; i < layout.data_pages.size(); ++i) {
    const std::string& data = layout.data_pages[i];
    const std::size_t page_at = out.size();
    const std::size_t entry_size = 32 + data.size() + layout.page_slack;
    out += data_page(page_at, static_cast<std::uint32_t>(i + 1), 0, data);
    out.resize(std::max(out.size(), page_at + entry_size), '\x77');
    entries.push_back({static_cast<std::int32_t>(i + 1), entry_size});
  }
  file.data_pages.end = out.size();
  out += std::string(16, '\x66');  // a gap between the pages
  entries.push_back({-1, 16});

  const auto section_map_number = static_cast<std::int32_t>(layout.data_pages.size() + 1);
  // The named sections' pages, numbered after the page map's own, as they will follow it.
  struct NamedPage {
    std::uint32_t section;
    std::uint64_t start;
    std::string data;
  };
  std::vector<NamedPage> named_pages;
  std::string descriptions;
  put_le(descriptions, layout.sections.size(), 4);
  put_le(descriptions, 2, 4);
  put_le(descriptions, 0x7400, 4);
  put_le(descriptions, 0, 4);
  put_le(descriptions, layout.sections.size(), 4);
  for (std::size_t i = 0; i < layout.sections.size(); ++i) {
    const NamedSection& section = layout.sections[i];
    const std::size_t pages = (section.data.size() + section.page_size - 1) / section.page_size;
    put_le(descriptions, section.data.size(), 8);
    put_le(descriptions, pages, 4);
    put_le(descriptions, section.page_size, 4);
    put_le(descriptions, 1, 4);
    put_le(descriptions, 2, 4);  // compressed
    put_le(descriptions, i + 1, 4);
    put_le(descriptions, section.encrypted, 4);
    std::string name = section.name;
    name.resize(64, '\0');
    descriptions += name;
    for (std::size_t p = 0; p < pages; ++p) {
      std::string page = section.data.substr(p * section.page_size, section.page_size);
      page.resize(section.page_size, '\0');
      const std::string stream = literal_stream(page);
      put_le(descriptions, section_map_number + 2 + named_pages.size(), 4);
      put_le(descriptions, stream.size(), 4);
      put_le(descriptions, p * section.page_size, 8);
      named_pages.push_back({static_cast<std::uint32_t>(i + 1), p * section.page_size, stream});
    }
  }
  if (layout.edit_section_map) layout.edit_section_map(descriptions);
  const SystemPage default_map =
      layout.sections.empty() ? page_of("section descriptions", layout.compression)
                              : page_of(descriptions, layout.compression);
  const std::string section_map =
      system_page(0x4163003B, layout.section_map.value_or(default_map));
  file.section_map = {out.size(), out.size() + section_map.size()};
  out += section_map;
  for (std::size_t i = 1; i < layout.section_map_listings; ++i)
    entries.push_back({section_map_number, 0});
  entries.push_back(
      {layout.section_map_listings > 0 ? section_map_number : -2, section_map.size()});

  // The page map lists itself, so its size is known only once it is written; the size of its
  // encoding does not depend on the numbers it holds.
  const std::size_t page_map_at = out.size();
  auto page_map_with = [&](std::uint64_t own_size) {
    std::string data;
    for (const Entry& entry : entries) {
      put_le(data, static_cast<std::uint32_t>(entry.number), 4);
      put_le(data, entry.size, 4);
      if (entry.number < 0) data += std::string(16, '\0');
    }
    put_le(data, section_map_number + 1, 4);
    put_le(data, own_size, 4);
    for (std::size_t i = 0; i < named_pages.size(); ++i) {
      put_le(data, section_map_number + 2 + i, 4);
      put_le(data, 32 + named_pages[i].data.size(), 4);
    }
    return system_page(0x41630E3B, page_of(data, layout.compression));
  };
  const std::string page_map = page_map_with(page_map_with(0).size());
  file.page_map = {page_map_at, page_map_at + page_map.size()};
  out += page_map;
  file.named_pages.begin = out.size();
  for (const NamedPage& page : named_pages)
    out += data_page(out.size(), page.section, page.start, page.data);
  file.named_pages.end = out.size();

  std::string header = layout.signature;
  header.resize(0x54, '\0');
  put_le(header, page_map_at - 0x100, 8);
  put_le(header, static_cast<std::uint32_t>(section_map_number), 4);
  header.resize(0x68, '\0');
  put_le(header, 0, 4);
  std::string crc;
  put_le(crc, format::crc32(header), 4);
  header.replace(0x68, 4, crc);
  std::uint32_t x = 1;
  for (char& c : header) {
    x = x * 0x343FDu + 0x269EC3u;
    c = static_cast<char>(c ^ static_cast<char>(x >> 16));
  }
  out.replace(0x80, header.size(), header);
  file.header = {0x80, 0x80 + header.size()};
  return file;
}

// ---- 2007 ---------------------------------------------------------------------------------

// A stream of the 2007 variant holding one literal run of `data` (at least one byte).
inline std::string literal_stream_2007(std::string_view data) {
  std::string out;
  const std::size_t n = data.size();
  if (n < 8) {
    out = std::string("\x20\0\0", 3) + static_cast<char>(n);
  } else if (n < 0x17) {
    out += static_cast<char>(n - 8);
  } else {
    out += '\x0F';
    std::size_t rest = n - 0x17;
    if (rest < 0xFF) {
      out += static_cast<char>(rest);
    } else {
      out += '\xFF';
      rest -= 0xFF;
      for (; rest >= 0xFFFF; rest -= 0xFFFF) out += "\xFF\xFF";
      put_le(out, rest, 2);
    }
  }
  std::string literals(n, '\0');
  for (std::size_t i = 0; i < n; ++i) literals[format::literal_source(n, i)] = data[i];
  return out + literals;
}

// A system page of the 2007 container: the stream aligned to 8 bytes, `factor` copies, coded.
inline std::string system_page_2007(std::string_view stream, std::size_t factor) {
  std::string copies;
  std::string aligned(stream);
  aligned.resize((aligned.size() + 7) / 8 * 8, '\0');
  for (std::size_t i = 0; i < factor; ++i) copies += aligned;
  const std::size_t blocks = (copies.size() + 238) / 239;
  std::string page = format::rs_encode(copies, blocks, format::kSystemCode);
  page.resize((page.size() + 31) / 32 * 32, '\0');
  return page;
}

// A data page: the stream aligned to 8 bytes, coded in blocks of 251 data bytes.
inline std::string data_page_2007(std::string_view stream) {
  const std::size_t blocks = ((stream.size() + 7) / 8 * 8 + 250) / 251;
  std::string page = format::rs_encode(stream, blocks, format::kDataCode);
  page.resize((page.size() + 31) / 32 * 32, '\0');
  return page;
}

struct R2007Layout {
  std::vector<NamedSection> sections;
  // Change the bytes of the section map, the page map or the expanded file header before they
  // are coded.
  std::function<void(std::string&)> edit_section_map, edit_page_map, edit_header;
};

struct R2007File {
  std::string bytes;
  Span data_pages;  // at the file's end
};

// The file: the plain header, the coded file header at 0x80, then from 0x480 the section map,
// the page map, which lists every page, itself included, and the data pages.
inline R2007File write_r2007(const R2007Layout& layout) {
  constexpr std::size_t kFactor = 4;
  constexpr std::int64_t kSectionMapNumber = 1, kPageMapNumber = 2;
  R2007File file;
  std::string map, data_pages;
  std::vector<std::pair<std::uint64_t, std::int64_t>> entries;  // size and number of each page
  for (const NamedSection& section : layout.sections) {
    const std::size_t pages = (section.data.size() + section.page_size - 1) / section.page_size;
    std::string name;
    for (const char c : section.name + '\0') name += std::string{c, '\0'};
    for (const std::uint64_t field :
         {std::uint64_t{section.data.size()}, std::uint64_t{section.page_size},
          std::uint64_t{section.encrypted}, std::uint64_t{0}, std::uint64_t{name.size()},
          std::uint64_t{0}, std::uint64_t{4}, std::uint64_t{pages}})
      put_le(map, field, 8);
    map += name;
    for (std::size_t p = 0; p < pages; ++p) {
      const std::string data = section.data.substr(p * section.page_size, section.page_size);
      const std::string stream = literal_stream_2007(data);
      const std::string page = data_page_2007(stream);
      const std::int64_t number = kPageMapNumber + 1 + static_cast<std::int64_t>(entries.size());
      for (const std::uint64_t field :
           {std::uint64_t{p * section.page_size}, std::uint64_t{page.size()},
            static_cast<std::uint64_t>(number), std::uint64_t{data.size()},
            std::uint64_t{stream.size()}, std::uint64_t{0}, std::uint64_t{0}})
        put_le(map, field, 8);
      entries.emplace_back(page.size(), number);
      data_pages += page;
    }
  }
  if (layout.edit_section_map) layout.edit_section_map(map);
  const std::string map_stream = literal_stream_2007(map);
  const std::string section_map = system_page_2007(map_stream, kFactor);

  // The page map's own size does not depend on the numbers it holds.
  std::string pages;
  auto pages_with = [&](std::uint64_t own_size) {
    pages.clear();
    put_le(pages, section_map.size(), 8);
    put_le(pages, kSectionMapNumber, 8);
    put_le(pages, own_size, 8);
    put_le(pages, kPageMapNumber, 8);
    for (const auto& [size, number] : entries) {
      put_le(pages, size, 8);
      put_le(pages, static_cast<std::uint64_t>(number), 8);
    }
    if (layout.edit_page_map) layout.edit_page_map(pages);
    return system_page_2007(literal_stream_2007(pages), kFactor);
  };
  const std::string page_map = pages_with(pages_with(0).size());

  std::string& out = file.bytes;
  out = "AC1021";
  out.resize(0x480, '\0');
  out[0x13] = 30;  // the code page
  out += section_map;
  const std::uint64_t page_map_at = out.size();
  out += page_map;
  file.data_pages = {out.size(), out.size() + data_pages.size()};
  out += data_pages;

  std::string header(0x110, '\0');
  const auto field = [&](std::size_t at, std::uint64_t value) {
    std::string bytes;
    put_le(bytes, value, 8);
    header.replace(at, 8, bytes);
  };
  field(0x00, 0x70);
  field(0x08, out.size());
  field(0x18, kFactor);
  field(0x38, page_map_at - 0x480);
  field(0x40, kPageMapNumber);
  field(0x50, literal_stream_2007(pages).size());
  field(0x58, pages.size());
  field(0xA0, layout.sections.size() + 1);
  field(0xB0, map_stream.size());
  field(0xC0, kSectionMapNumber);
  field(0xC8, map.size());
  field(0xD8, kFactor);
  if (layout.edit_header) layout.edit_header(header);
  const std::string header_stream = literal_stream_2007(header);
  std::string coded(24, '\0');
  put_le(coded, header_stream.size(), 4);
  put_le(coded, 0, 4);
  coded += header_stream;
  out.replace(0x80, 3 * 255, format::rs_encode(coded, 3, format::kSystemCode));
  return file;
}

// ---- Drawings of 2004 and later -----------------------------------------------------------

// The object encoding of a release from 2004 on ("AC1018" to "AC1032").
inline Form form_of(std::string_view release) {
  if (release == "AC1018") return Form::R2004;
  if (release == "AC1021") return Form::R2007;
  if (release == "AC1024") return Form::R2010;
  if (release == "AC1027") return Form::R2013;
  return Form::R2018;
}

// The four sections a reading needs of a drawing `d` in the encoding of `form`, each in pages
// of `page_size` bytes: the header variables, the classes, the object map and the objects, whose
// locations count from the objects section's start.
inline std::vector<NamedSection> drawing_sections(const R2000Drawing& d, Form form,
                                                  std::uint32_t page_size) {
  using namespace drawing_detail;
  const bool high_size = form >= Form::R2010;
  std::string objects = std::string("\xCA\x0D\0\0", 4);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;
  for (const ObjectBits& o : drawing_objects(d, form)) {
    entries.emplace_back(o.handle, objects.size());
    objects += form >= Form::R2010 ? object_record(o.bytes, o.handle_bits) : object_record(o.bytes);
  }
  return {{"AcDb:Header", sized_section(header_variables(d, form), kHeaderSentinel, high_size),
           page_size},
          {"AcDb:Classes",
           sized_section(classes_data(d.classes, form), kClassesSentinel, high_size), page_size},
          {"AcDb:Handles", object_map(entries, 200), page_size},
          {"AcDb:AcDbObjects", std::move(objects), page_size}};
}

}  // namespace kavrin_io_dwg::testing

namespace kavrin_io_dwg::testing {

// A drawing in the 2004 container, its objects in the encoding of `release` (2004, 2010, 2013
// or 2018), its sections in pages of 0x7400 bytes.
inline R2004Layout r2004_drawing(const R2000Drawing& d, std::string release = "AC1032") {
  R2004Layout layout;
  layout.sections = drawing_sections(d, form_of(release), 0x7400);
  layout.release = std::move(release);
  layout.data_pages.clear();
  layout.code_page = 30;
  return layout;
}

// A drawing of 2007 in its container.
inline R2007Layout r2007_drawing(const R2000Drawing& d) {
  R2007Layout layout;
  layout.sections = drawing_sections(d, Form::R2007, 0x7400);
  return layout;
}

}  // namespace kavrin_io_dwg::testing
