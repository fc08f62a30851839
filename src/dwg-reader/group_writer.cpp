/*
 * Turns a drawing, given record by record and entity by entity, into one run of DXF groups, each a
 * comma, the code, a comma and a quoted value. Block definitions and layout entities may come in
 * any order, so they are written to separate chunked streams; `record` selects the stream and
 * `entity` appends to it. `Finish` comes last: it adds the header, the layers and the section
 * frames, and hands over the chunks in order. A real that is not finite marks its stream and makes
 * `Finish` fail. Warnings are held until then, so that they follow the order of the answer.
 */
#include "kavrin_dwg/group_writer.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "kavrin_geom/angle.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_dwg {
namespace {

using model::Entity;
using model::Point;

// Entities written by their DXF name alone, whatever the library made of them.
constexpr std::array<std::string_view, 3> kNameOnly = {"ACAD_TABLE", "ARC_DIMENSION",
                                                      "LARGE_RADIAL_DIMENSION"};

// Names that a record of its own may not take: the records that frame the drawing, and the
// types that are written with groups of their own.
constexpr std::array<std::string_view, 25> kReserved = {
    "SECTION", "ENDSEC",     "TABLE",    "ENDTAB",  "LAYER",  "BLOCK",   "ENDBLK",
    "VERTEX",  "SEQEND",     "ATTRIB",   "EOF",     "LINE",   "ARC",     "CIRCLE",
    "LWPOLYLINE", "POLYLINE", "ELLIPSE", "SPLINE",  "MTEXT",  "TEXT",    "ATTDEF",
    "POINT",   "INSERT",     "DIMENSION", "HATCH"};

// An exact comparison, in which case counts; callers that want any case to match pass an
// upper-case name.
template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

// Folds only A to Z, so the result does not depend on the locale and other bytes must be equal.
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool starts_with_ci(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() && ascii_iequal(name.substr(0, prefix.size()), prefix);
}

// A missing or empty layer becomes "0". The view points into the entity's own string, so it is
// good only as long as the entity is.
std::string_view layer_of(const std::optional<std::string>& layer) {
  return layer && !layer->empty() ? std::string_view(*layer) : std::string_view("0");
}

std::string upper(std::string_view name) {
  std::string out;
  kavrin_text::append_upper_simple(out, name);
  return out;
}

// A name that may stand as a record type of its own, else "UNKNOWN". Blanks around it do not
// hide a reserved name: the DXF reader trims them.
std::string record_name(std::string name) {
  // Only the comparison uses the trimmed view. An accepted name is returned with its blanks, while
  // " LINE " becomes "UNKNOWN".
  std::string_view bare = name;
  while (!bare.empty() && (bare.front() == ' ' || bare.front() == '\t')) bare.remove_prefix(1);
  while (!bare.empty() && (bare.back() == ' ' || bare.back() == '\t')) bare.remove_suffix(1);
  return bare.empty() || among(kReserved, bare) ? std::string("UNKNOWN") : name;
}

// Joins the lambdas given to `std::visit` into one visitor, so that each shape picks its own by
// type.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The order of a code point among UTF-16 code units: U+E000 to U+FFFF follow the surrogates
// that every character above U+FFFF begins with.
char32_t utf16_rank(char32_t code_point) {
  // Adding 0x110000 lifts these above the highest code point, 0x10FFFF: U+FFFD ranks as 0x11FFFD
  // and so comes after U+1F600, as its code unit FFFD comes after the surrogate D83D.
  return code_point >= 0xE000 && code_point <= 0xFFFF ? code_point + 0x110000 : code_point;
}

// Printable ASCII other than the quote and the backslash: valid UTF-8 without line breaks,
// written into JSON as it is.
bool plain_text(std::string_view text) {
  if (text.size() > 256) return false;  // long texts are rare: the general way takes them
  // The bytes of a character beyond ASCII are refused whether `char` is signed (negative, so below
  // 0x20) or unsigned (above 0x7E).
  for (char c : text)
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
  return true;
}

// The group codes that DXF uses, each written as its digits and the comma after them, packed
// into a word with the length in its top byte.
constexpr std::size_t kCodeTexts = 1100;
// Code 70 becomes the bytes '7', '0', ',' from the lowest byte up, with 3 in the top byte. The
// lowest byte must also be the first in memory, since `start_group` copies the word as it stands.
constexpr std::array<std::uint64_t, kCodeTexts> kCodeText = [] {
  std::array<std::uint64_t, kCodeTexts> texts{};
  for (std::size_t code = 0; code < kCodeTexts; ++code) {
    char digits[4];
    int length = 0;
    // The test for a zero length lets code 0 give one digit instead of none.
    for (std::size_t rest = code; length == 0 || rest > 0; rest /= 10)
      digits[length++] = static_cast<char>('0' + rest % 10);
    std::uint64_t word = 0;
    // The digits were collected last first, so they are read backwards here.
    for (int i = 0; i < length; ++i)
      word |= std::uint64_t(std::uint8_t(digits[length - 1 - i])) << (8 * i);
    word |= std::uint64_t{','} << (8 * length);
    // The length counts the comma. The longest text, four digits and a comma, fills five bytes and
    // stays clear of the top one.
    texts[code] = word | std::uint64_t(length + 1) << 56;
  }
  return texts;
}();

}  // namespace

// A strict order: equal texts give false in both directions, and a text that is the beginning of a
// longer one comes first.
bool Utf16Less::operator()(std::string_view a, std::string_view b) const {
  while (!a.empty() && !b.empty()) {
    const auto ca = kavrin_model::read_utf8(a);
    const auto cb = kavrin_model::read_utf8(b);
    if (ca.code_point != cb.code_point)
      return utf16_rank(ca.code_point) < utf16_rank(cb.code_point);
    a.remove_prefix(ca.length);
    b.remove_prefix(cb.length);
  }
  return a.empty() && !b.empty();
}

// Each stream gets a chunk at once, because `to` takes the last one without looking whether there
// is any.
GroupWriter::GroupWriter(NoteSink& notes) : notes_(notes) {
  // Small at first: the last chunk grows by doubling up to its full size.
  for (Stream* stream : {&front_, &blocks_, &layouts_})
    stream->chunks.emplace_back(kChunk / 256, '\0');
  // Entities that come before any record therefore land among the layouts.
  to(layouts_);
}

// Makes a stream the current one. While it is current, its fill level lives in `used_` and the
// stream's own `used` is out of date, so the old level must be stored before the new one is
// loaded. Selecting the current stream again changes nothing.
void GroupWriter::to(Stream& stream) {
  if (stream_) stream_->used = used_;
  stream_ = &stream;
  out_ = &stream.chunks.back();
  used_ = stream.used;
}

// A full chunk has this much room past kChunk, so that a group begun below it fits unless its
// text is long; every byte of it is touched (zeroed), so the room is kept small.
constexpr std::size_t kChunkRoom = GroupWriter::kChunk + GroupWriter::kChunk / 16;

// Makes sure that `room` bytes follow `used_`. A chunk filled to `kChunk` is closed and a new one
// begun; a smaller one grows in place. Both can move the text, so pointers into the chunk from
// before the call are lost.
void GroupWriter::make_room(std::size_t room) {
  if (used_ >= kChunk) {
    // Cuts off the unused zero bytes, which would otherwise end up in the answer.
    out_->resize(used_);
    out_ = &stream_->chunks.emplace_back(std::max(kChunkRoom, room), '\0');
    used_ = 0;
  } else {
    // Doubles up to `kChunkRoom`, but goes past it when a single long text needs more.
    out_->resize(std::max(used_ + room, std::min(2 * out_->size(), kChunkRoom)));
  }
}

// Writes the separator and the code and returns where the value goes. Nothing counts as written
// until `end_group` is given the end of the value, and no other group may be started in between.
// The 16 extra bytes cover the longest case: two commas, eleven characters of code and two quotes
// make 15.
inline char* GroupWriter::start_group(std::int32_t group, std::size_t value_room) {
  // The separator, the code and the value's quotes around it.
  const std::size_t room = value_room + 16;
  if (used_ >= kChunk || out_->size() - used_ < room) [[unlikely]]
    make_room(room);
  char* at = out_->data() + used_;
  // Every group has its comma before it; the answer's first one loses it at the end.
  *at++ = ',';
  if (group >= 0 && static_cast<std::size_t>(group) < kCodeTexts) [[likely]] {
    const std::uint64_t text = kCodeText[static_cast<std::size_t>(group)];
    // Copies all eight bytes, which costs less than a copy of varying length. The value then
    // overwrites those after the comma.
    std::memcpy(at, &text, 8);
    return at + (text >> 56);
  }
  // Negative codes and those from 1100 up. Eleven characters hold any 32-bit number with its sign.
  at = std::to_chars(at, at + 11, group).ptr;
  *at++ = ',';
  return at;
}

// `at` must lie in the current chunk, just past the last byte of the group.
void GroupWriter::end_group(const char* at) {
  used_ = static_cast<std::size_t>(at - out_->data());
}

// Gives valid UTF-8 on a single line. The result may be the caller's own text or a view of
// `repaired_` or `scratch_`, so it must be used before the next call that has to change a text.
std::string_view GroupWriter::encode(std::int32_t group, std::string_view text) {
  if (!kavrin_model::valid_utf8(text)) text = repaired_ = kavrin_model::lossy_utf8(text);
  if (text.find_first_of("\r\n") == std::string_view::npos) return text;
  // In group 1 a line break becomes the MTEXT paragraph code, so the lines stay apart: "a\r\nb"
  // gives "a\Pb" there and "a b" in other groups.
  const std::string_view line_break = group == 1 ? "\\P" : " ";
  scratch_.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Drops the first half of a CR LF pair, so that the pair counts as one break; a lone CR still
    // counts.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\r' || c == '\n')
      scratch_ += line_break;
    else
      scratch_ += c;
  }
  return scratch_;
}

// Plain texts go straight into the chunk; others are repaired and escaped first, because the room
// they need is known only afterwards.
void GroupWriter::WriteText(std::int32_t group, std::string_view text) {
  if (plain_text(text)) {
    char* at = start_group(group, text.size());
    *at++ = '"';
    // An empty view may hold a null pointer, which `memcpy` must not be given even for zero bytes.
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    at += text.size();
    *at++ = '"';
    return end_group(at);
  }
  escaped_.clear();
  kavrin_model::json::write_string(escaped_, encode(group, text));
  char* at = start_group(group, escaped_.size());
  std::memcpy(at, escaped_.data(), escaped_.size());
  end_group(at + escaped_.size());
}

// The longest value, -9223372036854775808, has exactly 20 characters.
void GroupWriter::WriteInteger(std::int32_t group, std::int64_t value) {
  char* at = start_group(group, 20);
  *at++ = '"';
  at = std::to_chars(at, at + 20, value).ptr;
  *at++ = '"';
  end_group(at);
}

void GroupWriter::WriteReal(std::int32_t group, double value) {
  // The digits go straight into the chunk, whose bytes after them are scratch until the next
  // group.
  char* at = start_group(group, kRealChars);
  *at++ = '"';
  // An infinity or NaN leaves an empty value and marks the stream. The writing goes on, since
  // `entity` and `Finish` act on the mark.
  if (std::isfinite(value))
    at = format_real(at, value);
  else
    stream_->not_finite = true;
  *at++ = '"';
  end_group(at);
}

// The coordinates follow at steps of ten: group 10 also fills 20 and 30, group 210 also 220 and
// 230.
void GroupWriter::WritePoint(std::int32_t group, const Point& point) {
  WriteReal(group, point.x);
  WriteReal(group + 10, point.y);
  WriteReal(group + 20, point.z);
}

void GroupWriter::WriteHandle(std::uint64_t handle) {
  char* at = start_group(5, 16);
  *at++ = '"';
  // Upper-case hexadecimal digits, the last first.
  const int length = handle == 0 ? 1 : static_cast<int>(std::bit_width(handle) + 3) / 4;
  for (char* digit = at + length - 1; digit >= at; --digit, handle >>= 4)
    *digit = "0123456789ABCDEF"[handle & 15];
  at += length;
  *at++ = '"';
  end_group(at);
}

// Takes radians and writes degrees, so a quarter turn comes out as 90. An angle that is not finite
// stays so and marks the stream.
void GroupWriter::WriteAngle(std::int32_t group, double radians) {
  WriteReal(group, radians * kavrin_geom::degrees_per_radian);
}

// Sorts a copy by UTF-16 order; the counting itself does not need that order.
std::map<std::string, std::uint64_t, Utf16Less> GroupWriter::kinds() const {
  return {kinds_.begin(), kinds_.end()};
}

// Tries the few kinds used lately before searching the map, as entities of one kind tend to come
// in runs. The pointers kept here aim at the map's elements, so these must stay in place as the
// map grows and none may be erased.
void GroupWriter::CountKind(std::string_view type) {
  ++entities_;
  for (Kind* kind : recent_kinds_)
    if (kind && kind->first == type) {
      ++kind->second;
      return;
    }
  auto found = kinds_.find(type);
  if (found != kinds_.end())
    ++found->second;
  else
    found = kinds_.emplace(std::string(type), 1).first;
  // Replaces the remembered kinds in turn, the oldest first.
  recent_kinds_[next_recent_++ % recent_kinds_.size()] = &*found;
}

// Compares only the beginning, in any case, so "*PAPER_SPACE3" is a layout too, while "*U2" is an
// ordinary definition.
bool GroupWriter::IsLayoutSpace(const model::BlockRecord& record) {
  return starts_with_ci(record.name, "*Model_Space") || starts_with_ci(record.name, "*Paper_Space");
}

void GroupWriter::WriteEntityHeader(std::string_view type, const Entity& entity, bool paper) {
  // Encoded before it is written, so that the name counted is the one in the answer. `WriteText`
  // then finds nothing left to change and does not disturb the buffer behind this view.
  const std::string_view written = plain_text(type) ? type : encode(0, type);
  WriteText(0, written);
  // An attribute belongs to the reference before it, even where none stands before it.
  if (written != "ATTRIB") CountKind(written);
  WriteHandle(entity.handle);
  WriteText(8, layer_of(entity.layer));
  // "ByLayer" in any case is left out, like a missing line type.
  if (entity.line_type && !entity.line_type->empty() && !ascii_iequal(*entity.line_type, "ByLayer"))
    WriteText(6, *entity.line_type);
  if (entity.invisible) WriteText(60, "1");
  if (paper) WriteText(67, "1");
}

void GroupWriter::WriteExtrusion(const Point& normal) {
  // The normal (0, 0, 1) is the DXF default and is left out. NaN equals nothing, so a damaged
  // normal is still written and noticed.
  if (normal.x == 0 && normal.y == 0 && normal.z == 1) return;
  WritePoint(210, normal);
}

void GroupWriter::WritePolyline(const Entity& entity, const model::Polyline& polyline,
                                bool paper) {
  WriteEntityHeader("POLYLINE", entity, paper);
  WriteText(66, "1");
  // Flag 32 brings flag 1 with it: 32 on a three-dimensional polyline gives 32 + 8 + 1 = 41.
  std::int64_t flags = polyline.flags | (polyline.three_d ? 8 : 0);
  if (flags & 32) flags |= 1;
  WriteInteger(70, flags);
  WritePoint(10, {0, 0, polyline.elevation});
  WriteExtrusion(polyline.normal);
  const std::string_view layer = layer_of(entity.layer);
  // Vertices are written without `WriteEntityHeader`, so they are not counted as entities. They
  // take the layer of the polyline.
  for (const model::Vertex& vertex : polyline.vertices) {
    WriteText(0, "VERTEX");
    WriteHandle(vertex.handle);
    WriteText(8, layer);
    WritePoint(10, vertex.location);
    WriteReal(42, vertex.bulge);
    WriteInteger(70, vertex.flags | (polyline.three_d ? 32 : 0));
  }
  WriteText(0, "SEQEND");
}

// Does without the entity header as well: an attribute is not counted and gets no paper mark of
// its own.
void GroupWriter::WriteAttribute(const model::Attribute& attribute) {
  WriteText(0, "ATTRIB");
  WriteHandle(attribute.handle);
  WriteText(8, layer_of(attribute.layer));
  if (attribute.invisible) WriteText(60, "1");
  WritePoint(10, attribute.insertion);
  WriteReal(40, attribute.height);
  WriteText(1, attribute.value);
  WriteAngle(50, attribute.rotation);
}

void GroupWriter::WriteOther(const Entity& entity, const model::Other& other, bool paper) {
  const std::string type = entity.dxf_name.empty() ? upper(other.kind) : entity.dxf_name;
  // `entity` has already moved `places` on, so `places - 1` is this entity's own place. The
  // warning is held with it, and `Finish` decides whether to raise it.
  if (type == "VERTEX" || type == "SEQEND") {
    // Only a polyline or a block reference ends with these, and both write their own.
    stream_->notes.push_back(
        {NoteType::Warning, "a " + type + " outside a polyline was left out", stream_->places - 1});
    return;
  }
  // A mesh keeps its kind in group 70 but is written without vertices; the SEQEND still closes it.
  if (type == "POLYLINE" && other.mesh != model::Other::Mesh::None) {
    WriteEntityHeader(type, entity, paper);
    WriteInteger(70, other.mesh == model::Other::Mesh::Polyface ? 64 : 16);
    WriteText(0, "SEQEND");
    return;
  }
  WriteEntityHeader(record_name(type), entity, paper);
}

void GroupWriter::WriteEntity(const Entity& entity, bool paper) {
  // Must come before the visit: an ACAD_TABLE that arrives as a block reference would otherwise be
  // written as an INSERT.
  if (among(kNameOnly, entity.dxf_name)) {
    WriteEntityHeader(entity.dxf_name, entity, paper);
    return;
  }
  std::visit(
      Overloaded{
          [&](const model::Line& line) {
            WriteEntityHeader("LINE", entity, paper);
            WritePoint(10, line.start);
            WritePoint(11, line.end);
            WriteExtrusion(line.normal);
          },
          [&](const model::Arc& arc) {
            WriteEntityHeader("ARC", entity, paper);
            WritePoint(10, arc.center);
            WriteReal(40, arc.radius);
            WriteAngle(50, arc.start_angle);
            WriteAngle(51, arc.end_angle);
            WriteExtrusion(arc.normal);
          },
          [&](const model::Circle& circle) {
            WriteEntityHeader("CIRCLE", entity, paper);
            WritePoint(10, circle.center);
            WriteReal(40, circle.radius);
            WriteExtrusion(circle.normal);
          },
          [&](const model::LwPolyline& polyline) {
            WriteEntityHeader("LWPOLYLINE", entity, paper);
            WriteInteger(90, static_cast<std::int64_t>(polyline.vertices.size()));
            WriteInteger(70, polyline.flags);
            WriteReal(38, polyline.elevation);
            for (const model::LwVertex& vertex : polyline.vertices) {
              // These vertices have no z, so `WritePoint` with its third group does not fit; the
              // height stands once in group 38.
              WriteReal(10, vertex.x);
              WriteReal(20, vertex.y);
              WriteReal(42, vertex.bulge);
            }
            WriteExtrusion(polyline.normal);
          },
          [&](const model::Polyline& polyline) { WritePolyline(entity, polyline, paper); },
          [&](const model::Ellipse& ellipse) {
            WriteEntityHeader("ELLIPSE", entity, paper);
            WritePoint(10, ellipse.center);
            WritePoint(11, ellipse.major_axis);
            WriteReal(40, ellipse.ratio);
            WriteReal(41, ellipse.start_parameter);
            WriteReal(42, ellipse.end_parameter);
            WriteExtrusion(ellipse.normal);
          },
          [&](const model::Spline& spline) {
            WriteEntityHeader("SPLINE", entity, paper);
            WriteInteger(70, spline.flags);
            WriteInteger(71, spline.degree);
            // The counts stand before the lists and must match the loops below. The weights have
            // no count of their own.
            WriteInteger(72, static_cast<std::int64_t>(spline.knots.size()));
            WriteInteger(73, static_cast<std::int64_t>(spline.control_points.size()));
            WriteInteger(74, static_cast<std::int64_t>(spline.fit_points.size()));
            for (double knot : spline.knots) WriteReal(40, knot);
            for (const Point& point : spline.control_points) WritePoint(10, point);
            for (double weight : spline.weights) WriteReal(41, weight);
            for (const Point& point : spline.fit_points) WritePoint(11, point);
            WriteExtrusion(spline.normal);
          },
          [&](const model::MText& text) {
            WriteEntityHeader("MTEXT", entity, paper);
            WritePoint(10, text.insertion);
            WriteReal(40, text.height);
            WriteText(1, text.text);
            // The text direction is a vector: (0, 1) gives a quarter turn and so 90 degrees.
            WriteAngle(50, std::atan2(text.direction.y, text.direction.x));
            WriteExtrusion(text.normal);
          },
          [&](const model::Text& text) {
            // Attribute definitions and loose attributes share this shape and keep their own
            // names.
            const bool attribute = entity.dxf_name == "ATTDEF" || entity.dxf_name == "ATTRIB";
            WriteEntityHeader(attribute ? std::string_view(entity.dxf_name) : "TEXT", entity,
                              paper);
            WritePoint(10, text.insertion);
            WriteReal(40, text.height);
            WriteText(1, text.value);
            WriteAngle(50, text.rotation);
            WriteExtrusion(text.normal);
          },
          [&](const model::PointShape& point) {
            WriteEntityHeader("POINT", entity, paper);
            WritePoint(10, point.location);
          },
          [&](const model::Insert& insert) {
            WriteEntityHeader("INSERT", entity, paper);
            WriteText(2, insert.block);
            // Announces the attributes and the SEQEND after them, so this test must agree with the
            // early return below.
            if (!insert.attributes.empty()) WriteText(66, "1");
            WritePoint(10, insert.insertion);
            WriteReal(41, insert.scale.x);
            WriteReal(42, insert.scale.y);
            WriteReal(43, insert.scale.z);
            WriteAngle(50, insert.rotation);
            WriteInteger(70, insert.columns);
            WriteInteger(71, insert.rows);
            WriteReal(44, insert.column_spacing);
            WriteReal(45, insert.row_spacing);
            WriteExtrusion(insert.normal);
            if (insert.attributes.empty()) return;
            for (const model::Attribute& attribute : insert.attributes) WriteAttribute(attribute);
            WriteText(0, "SEQEND");
          },
          [&](const model::Dimension& dimension) {
            WriteEntityHeader("DIMENSION", entity, paper);
            if (!dimension.text.empty()) WriteText(1, dimension.text);
          },
          [&](const model::Hatch&) { WriteEntityHeader("HATCH", entity, paper); },
          [&](const model::Unknown& unknown) {
            // Upper case comes first, so that a class named "Line" is also recognised as reserved
            // and becomes "UNKNOWN".
            WriteEntityHeader(record_name(upper(unknown.class_name)), entity, paper);
          },
          [&](const model::Other& other) { WriteOther(entity, other, paper); },
      },
      entity.shape);
}

// Ends the open definition in its own stream, whichever one is current. It may leave `blocks_`
// selected, so callers select their stream afterwards.
void GroupWriter::close_block() {
  if (!open_block_) return;
  to(blocks_);
  WriteText(0, "ENDBLK");
  open_block_ = false;
}

// Begins a block record; the entities given next belong to it. A layout writes nothing itself, and
// several layouts run together in one stream.
void GroupWriter::record(const model::BlockRecord& record) {
  close_block();
  if (IsLayoutSpace(record)) {
    to(layouts_);
    paper_ = starts_with_ci(record.name, "*Paper_Space");
    return;
  }
  ++blocks_written_;
  to(blocks_);
  paper_ = false;
  // The stream is selected even so, which makes `entity` skip the entities of this record.
  if (blocks_.stop) return;
  WriteText(0, "BLOCK");
  WriteText(2, record.name);
  WriteInteger(70, record.flags);
  WritePoint(10, record.base_point);
  if (!record.xref_path.empty()) WriteText(1, record.xref_path);
  open_block_ = true;
}

void GroupWriter::entity(const model::Entity& entity) {
  // Past a real that is not finite the answer is an error: what follows counts for nothing.
  if (stream_->stop) return;
  // Places number the entities of one stream from 0, also those left out with a warning.
  const std::uint64_t place = stream_->places++;
  WriteEntity(entity, paper_);
  // A real of a definition's own (its base point) ends the writing at the next entity.
  if (stream_->not_finite) stream_->stop = place;
}

// Returns the number of block definitions and appends the text to `chunks`, or fails and leaves
// `chunks` as it was.
kavrin_model::Result<std::uint64_t, WriteError> GroupWriter::Finish(
    const model::Document& document, std::vector<std::string>& chunks) {
  close_block();
  // The warnings of the entities in the order of the answer, up to the first entity that holds,
  // or comes after, a real that is not finite.
  const auto raise = [&](const Stream& stream, std::optional<std::uint64_t> stop) {
    // The entity at the stop itself is included: with a stop at 4, the warnings of places 0 to 4
    // are raised.
    for (const Held& held : stream.notes)
      if (!stop || held.place <= *stop) notes_.note(held.type, held.message);
  };
  raise(blocks_, blocks_.stop);
  // Layouts follow the blocks in the answer, so a stop there silences them. A bad base point with
  // no entity after it marks `blocks_` but sets no stop; the first layout entity is then the next
  // one, and the warnings end at place 0.
  if (!blocks_.stop)
    raise(layouts_, blocks_.not_finite && layouts_.places > 0 ? 0 : layouts_.stop);
  if (blocks_.not_finite || layouts_.not_finite) return kavrin_model::fail(WriteError::NotFinite);

  to(front_);
  WriteText(0, "SECTION");
  WriteText(2, "HEADER");
  WriteText(9, "$ACADVER");
  WriteText(1, document.version);
  WriteText(9, "$INSUNITS");
  WriteInteger(70, document.insertion_units);
  WriteText(0, "ENDSEC");

  WriteText(0, "SECTION");
  WriteText(2, "TABLES");
  WriteText(0, "TABLE");
  WriteText(2, "LAYER");
  for (const model::Layer& layer : document.layers) {
    WriteText(0, "LAYER");
    WriteText(2, layer.name);
    WriteInteger(70, layer.flags);
    // The sign of the colour number says whether the layer is on.
    WriteText(62, layer.on ? "7" : "-7");
  }
  WriteText(0, "ENDTAB");
  WriteText(0, "ENDSEC");
  WriteText(0, "SECTION");
  WriteText(2, "BLOCKS");

  // Each stream ends with the frame that leads into the next: this one closes BLOCKS and opens
  // ENTITIES, whose content is the layouts stream.
  to(blocks_);
  WriteText(0, "ENDSEC");
  WriteText(0, "SECTION");
  WriteText(2, "ENTITIES");

  to(layouts_);
  WriteText(0, "ENDSEC");
  WriteText(0, "EOF");
  // Leaving `layouts_` stores its fill level, which the trimming below reads.
  to(front_);

  // Only the last chunk of a stream still has unused bytes; `make_room` has cut the earlier ones.
  // This must precede the erasing of the comma, which `used` still counts.
  for (Stream* stream : {&front_, &blocks_, &layouts_}) stream->chunks.back().resize(stream->used);
  front_.chunks.front().erase(0, 1);  // the comma before the first group
  for (Stream* stream : {&front_, &blocks_, &layouts_}) {
    for (std::string& chunk : stream->chunks)
      if (!chunk.empty()) chunks.push_back(std::move(chunk));
    // `out_` pointed into these chunks, so nothing may be written after this.
    stream->chunks.clear();
  }
  return blocks_written_;
}

}  // namespace kavrin_dwg
