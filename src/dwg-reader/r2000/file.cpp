/*
 * Turns the bytes of a DWG file into a checked File and decodes the common part of its objects on
 * demand. File::open identifies the release, picks the text encoding, finds the header variables,
 * classes and object map, and leaves the map sorted by handle. File::object looks a handle up in
 * that map, checks the record's CRC and splits the record into data, string and handle streams.
 * Release and encoding are set first because the later readers ask the File for them. Results are
 * views, so the input bytes must outlive the File, and the File its Objects.
 */
#include "file.hpp"

#include <algorithm>
#include <array>

#include "kavrin_io_dwg/format/checksums.hpp"
#include "kavrin_io_dwg/format/r2000.hpp"
#include "kavrin_io_dwg/integrity/cursor.hpp"
#include "kavrin_io_dxf/code_page.hpp"
#include "../r2007/sections.hpp"

namespace kavrin_dwg::r2000 {
namespace {

namespace format = kavrin_io_dwg::format;
using kavrin_io_dwg::integrity::Cursor;

constexpr std::array<unsigned char, 16> kHeaderSentinel = {
    0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9, 0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
constexpr std::array<unsigned char, 16> kClassesSentinel = {
    0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5, 0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// The end sentinel of a section is its start sentinel with every byte inverted.
bool sentinel_at(std::string_view bytes, std::uint64_t at, const std::array<unsigned char, 16>& s,
                 bool inverted) {
  // The first test must come before the subtraction: with `at` past the end, the unsigned
  // difference would wrap to a huge number and the loop would read out of bounds.
  if (at > bytes.size() || bytes.size() - at < 16) return false;
  // Both sides are compared as integers from 0 to 255, hence the cast of a char that may be
  // signed. The first header byte 0xCF, for instance, is expected as 0x30 in the end sentinel.
  for (std::size_t i = 0; i < 16; ++i)
    if (static_cast<unsigned char>(bytes[at + i]) != (inverted ? 0xFF ^ s[i] : s[i])) return false;
  return true;
}

// A sentinel, a 32-bit size (from 2010 on with 32 high bits after it), the data, its CRC and
// the inverted sentinel: the data.
Read<std::string_view> section(std::string_view bytes, std::uint64_t at,
                               const std::array<unsigned char, 16>& sentinel, const char* what,
                               bool high_size) {
  if (!sentinel_at(bytes, at, sentinel, false))
    return failure(FailureKind::BadSection, std::string("no start sentinel of the ") + what);
  // With `at` 0 and a size of 100, the size stands at bytes 16 to 19, the data at 20 to 119, the
  // CRC at 120 and the end sentinel at 122. With the high half of the size present, the data and
  // all after it stand four bytes later.
  Cursor cursor(bytes, at + 16);
  const auto size = cursor.u32();
  if (!size) return failure(FailureKind::Truncated);
  if (high_size) {
    const auto high = cursor.u32();
    if (!high) return failure(FailureKind::Truncated);
    // Sizes of 4 GiB and more are refused here, so the low 32 bits alone are the size from now on.
    if (*high != 0) return failure(FailureKind::TooLarge, std::string("the ") + what);
  }
  const auto data = cursor.take(*size);
  if (!data) return failure(FailureKind::Truncated, std::string("the ") + what + " end too early");
  // Taken before the CRC is read, so that it spans the size fields and the data but neither the
  // start sentinel nor the CRC itself.
  const std::string_view covered = cursor.since(at + 16);
  const auto crc = cursor.u16();
  if (!crc) return failure(FailureKind::Truncated);
  if (*crc != format::crc16(format::kSectionSeed, covered))
    return failure(FailureKind::BadChecksum, std::string("the CRC of the ") + what);
  if (!sentinel_at(bytes, cursor.position(), sentinel, true))
    return failure(FailureKind::BadSection, std::string("no end sentinel of the ") + what);
  return *data;
}

// The bits of a section's data from 2007 on: a 32-bit size in bits first, the strings ending
// there; `data` is positioned after the size.
void split_streams(std::string_view payload, bits::Reader& data, bits::Reader& strings) {
  // The size is read through a reader of its own, because `data` and `strings` are both cut from
  // it. A size of 1000 gives data bits 32 to 999.
  bits::Reader size_in(payload, 0, payload.size() * 8ull);
  const std::uint64_t size = size_in.RL();
  data = bits::Reader(payload, 32, size);
  strings = bits::string_stream(payload, 32, size);
  // A size below 32 would end the data before it starts. The failure is put on `data`, where the
  // callers find it when they test ok() after reading.
  if (!size_in.ok() || size < 32) data.fail();
}

// Classes come back in strictly ascending number order, which File::class_of relies on for its
// binary search. `file` must already know its release and encoding, as both decide how the fields
// and texts are read.
Read<std::vector<Class>> read_classes(std::string_view payload, const File& file) {
  bits::Reader in(payload, 0, payload.size() * 8ull), strings;
  if (file.from(Release::R2007)) split_streams(payload, in, strings);
  std::vector<Class> classes;
  // From 2004 on the classes are counted by the highest number; before, they run to the end.
  std::uint32_t count = 0xFFFFFFFF;
  if (file.from(Release::R2004)) {
    const std::uint16_t highest = in.BS();
    in.RC();
    in.RC();
    in.B();
    // Class numbers start at 500, so a highest number of 503 means four classes. Anything below
    // 500 means none and must not reach the subtraction, which would go negative and wrap.
    count = highest < 500 ? 0 : highest - 499u;
  }
  // A class takes at least 2 + 2 + 3 × 2 + 1 + 2 bits; the bits after the last are padding.
  for (std::uint32_t i = 0; i < count && in.left() >= 8 * 8; ++i) {
    Class c;
    c.number = in.BS();
    c.proxy_flags = in.BS();
    c.application = file.text(in, strings);
    c.cpp_name = file.text(in, strings);
    c.dxf_name = file.text(in, strings);
    c.was_zombie = in.B();
    c.item_class_id = in.BS();
    if (file.from(Release::R2004))
      for (int j = 0; j < 5; ++j) in.BL();  // counts and versions
    // Tested before the class is looked at or kept: after a failed read its fields mean nothing.
    // From 2007 on a text can run out in `strings` while `in` is still good, so both are asked.
    if (!in.ok() || !strings.ok()) return failure(FailureKind::Truncated, "the classes end too early");
    if (c.number < 500 || (!classes.empty() && c.number <= classes.back().number))
      return failure(FailureKind::BadSection, "class numbers out of order");
    classes.push_back(std::move(c));
  }
  return classes;
}

// Gathers the handle and location pairs that format::walk_object_map reports. A location outside
// the bytes that hold the objects is turned down by returning false, so each entry kept points
// inside them.
class MapCollector final : public format::MapVisitor {
 public:
  explicit MapCollector(std::uint64_t file_size) : file_size_(file_size) {}
  bool entry(std::uint64_t handle, std::uint64_t location) override {
    if (location >= file_size_) return false;
    entries.push_back({handle, location});
    return true;
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;

 private:
  std::uint64_t file_size_;
};

// The DWG code page numbers of the format and the $DWGCODEPAGE names they stand for.
std::string_view code_page_name(std::uint16_t number) {
  // The number is the index, so the order of the names must not change: 30 gives ANSI_1252.
  // Numbers above 44 give an empty name, which File::open passes on to the label lookup like any
  // other.
  static constexpr std::array<std::string_view, 45> kNames = {
      "",          "ASCII",     "ISO8859-1", "ISO8859-2", "ISO8859-3", "ISO8859-4", "ISO8859-5",
      "ISO8859-6", "ISO8859-7", "ISO8859-8", "ISO8859-9", "DOS437",    "DOS850",    "DOS852",
      "DOS855",    "DOS857",    "DOS860",    "DOS861",    "DOS863",    "DOS864",    "DOS865",
      "DOS869",    "DOS932",    "MACINTOSH", "BIG5",      "KSC5601",   "JOHAB",     "DOS866",
      "ANSI_1250", "ANSI_1251", "ANSI_1252", "GB2312",    "ANSI_1253", "ANSI_1254", "ANSI_1255",
      "ANSI_1256", "ANSI_1257", "ANSI_874",  "ANSI_932",  "ANSI_936",  "ANSI_949",  "ANSI_950",
      "ANSI_1361", "ANSI_1200", "ANSI_1258"};
  return number < kNames.size() ? kNames[number] : std::string_view();
}

}  // namespace

// Only one of the two readers moves: from 2007 on `data` stays where it is, before that `strings`
// does. Callers that skip a text must still call this to keep the right stream in step.
std::string File::text(bits::Reader& data, bits::Reader& strings) const {
  if (from(Release::R2007))
    return kavrin_text::decode_without_bom(kavrin_text::Encoding::Utf16Le, strings.TU());
  return kavrin_text::decode_without_bom(encoding_, data.TV());
}

namespace {

std::optional<Release> release_of(std::string_view version) {
  static constexpr std::array<std::pair<std::string_view, Release>, 7> kReleases = {{
      {"AC1014", Release::R14},
      {"AC1015", Release::R2000},
      {"AC1018", Release::R2004},
      {"AC1021", Release::R2007},
      {"AC1024", Release::R2010},
      {"AC1027", Release::R2013},
      {"AC1032", Release::R2018},
  }};
  for (const auto& [code, release] : kReleases)
    if (code == version) return release;
  return std::nullopt;
}

}  // namespace

// Steps build on each other: release, encoding, the raw sections, header variables, classes,
// object map. The first damaged part ends the opening with a failure, whereas an unknown code page
// only leaves a warning and the default encoding.
Read<File> File::open(std::string_view bytes, NoteSink& notes) {
  File file;
  file.bytes_ = bytes;
  // Input shorter than six bytes gives a shorter string here, which matches no release and is
  // reported as not supported.
  const auto release = release_of(bytes.substr(0, 6));
  if (!release) return failure(FailureKind::NotSupported, "not a release the library reads");
  file.release_ = *release;
  Cursor at_code_page(bytes, 0x13);
  const auto code_page = at_code_page.u16();
  if (!code_page) return failure(FailureKind::Truncated, "the file header ends too early");
  const auto label = kavrin_io_dxf::code_page_label(code_page_name(*code_page));
  const auto encoding = label ? kavrin_text::encoding_for_label(*label) : std::nullopt;
  if (encoding) {
    file.encoding_ = *encoding;
  } else {
    notes.note(NoteType::Warning, "the code page " + std::to_string(*code_page) +
                                      " is not known; texts are read as windows-1252");
  }

  std::string_view header_data, class_data, map_bytes;
  format::Locator map_at;
  const bool high_size = file.from(Release::R2010);
  if (file.from(Release::R2004)) {
    const std::uint64_t cap = memory_cap(bytes.size());
    KAVRIN_TRY_ASSIGN(sections, file.release_ == Release::R2007 ? r2007::read_sections(bytes, cap)
                                                                : r2004::read_sections(bytes, cap));
    // The sections are moved to their shared place before views of them are taken. `objects_`
    // points there, and copies of the File share the same Sections, so the view holds for them
    // too.
    file.sections_ = std::make_shared<const r2004::Sections>(std::move(sections));
    const r2004::Sections& s = *file.sections_;
    KAVRIN_TRY_ASSIGN(h, section(s.header, 0, kHeaderSentinel, "header variables", high_size));
    KAVRIN_TRY_ASSIGN(c, section(s.classes, 0, kClassesSentinel, "classes", high_size));
    header_data = h;
    class_data = c;
    map_bytes = s.handles;
    // The handles section is nothing but the map, so the locator spans it whole. Before 2004 the
    // map is a stretch of the file, and its own locator picks it out.
    map_at = {0, s.handles.size()};
    file.objects_ = s.objects;
  } else {
    // Locator 0 leads to the header variables, 1 to the classes and 2 to the object map, whose
    // locations count from the start of the file.
    const auto locators = format::r2000_locators(bytes);
    if (!locators) return failure(FailureKind::BadSection, "the section locators are damaged");
    KAVRIN_TRY_ASSIGN(h, section(bytes, (*locators)[0].seeker, kHeaderSentinel, "header variables", false));
    KAVRIN_TRY_ASSIGN(c, section(bytes, (*locators)[1].seeker, kClassesSentinel, "classes", false));
    header_data = h;
    class_data = c;
    map_bytes = bytes;
    map_at = (*locators)[2];
    file.objects_ = bytes;
  }

  bits::Reader data(header_data, 0, header_data.size() * 8ull), strings;
  // From 2007 on this is replaced by a reader that starts where the data and strings end. With a
  // size of 1000 bits in a payload of 200 bytes, the handles take bits 1000 to 1599.
  bits::Reader handles = data;
  if (file.from(Release::R2007)) {
    split_streams(header_data, data, strings);
    bits::Reader size_in(header_data, 0, 32);
    handles = bits::Reader(header_data, size_in.RL(), header_data.size() * 8ull);
  }
  // Before 2007 all three references must name the one reader `data`, because texts and handles
  // stand between the other values. Passing the copy `handles` instead would give it a position of
  // its own, and the streams would drift apart.
  KAVRIN_TRY_ASSIGN(header, read_header_vars({data, file.from(Release::R2007) ? strings : data,
                                              file.from(Release::R2007) ? handles : data},
                                             file));
  file.header_ = header;
  KAVRIN_TRY_ASSIGN(classes, read_classes(class_data, file));
  file.classes_ = std::move(classes);

  // The limit is the size of `objects_`, not of the file: from 2004 on locations count within the
  // objects section.
  MapCollector collector(file.objects_.size());
  switch (format::walk_object_map(map_bytes, map_at, collector)) {
    case format::MapFault::None: break;
    case format::MapFault::Truncated: return failure(FailureKind::Truncated, "the object map");
    case format::MapFault::BadChecksum: return failure(FailureKind::BadChecksum, "the object map");
    case format::MapFault::Malformed: return failure(FailureKind::BadObjectMap);
  }
  file.map_.reserve(collector.entries.size());
  for (const auto& [handle, location] : collector.entries) file.map_.push_back({handle, location});
  // Sorting serves the binary search in index_of and also brings equal handles side by side, so
  // the loop below finds duplicates by comparing neighbours.
  std::sort(file.map_.begin(), file.map_.end(),
            [](const Entry& a, const Entry& b) { return a.handle < b.handle; });
  for (std::size_t i = 1; i < file.map_.size(); ++i)
    if (file.map_[i].handle == file.map_[i - 1].handle)
      return failure(FailureKind::BadObjectMap, "a handle is listed twice");
  return file;
}

// The entry found last and the one after it are tried first. A walk in handle order that has just
// found place 3 finds place 4 without a search. An unlisted handle leaves `last_index_` as it was.
std::optional<std::size_t> File::index_of(std::uint64_t handle) const {
  for (std::size_t at = last_index_; at < map_.size() && at <= last_index_ + 1; ++at)
    if (map_[at].handle == handle) return last_index_ = at;
  const auto found = std::lower_bound(map_.begin(), map_.end(), handle,
                                      [](const Entry& e, std::uint64_t h) { return e.handle < h; });
  if (found == map_.end() || found->handle != handle) return std::nullopt;
  return last_index_ = static_cast<std::size_t>(found - map_.begin());
}

std::vector<std::uint64_t> File::handles() const {
  std::vector<std::uint64_t> out;
  out.reserve(map_.size());
  for (const Entry& e : map_) out.push_back(e.handle);
  return out;
}

// The pointer leads into `classes_` and is null for a number no class has.
const Class* File::class_of(std::uint16_t type) const {
  const auto found = std::lower_bound(
      classes_.begin(), classes_.end(), type,
      [](const Class& c, std::uint16_t number) { return c.number < number; });
  return found != classes_.end() && found->number == type ? &*found : nullptr;
}

namespace {

// Decides only for types below 500; object() asks the class record for the others. Types 9, 42 and
// 43 fall in the gaps between the ranges and count as objects that are not entities.
bool fixed_entity(std::uint16_t type) {
  return (type >= 1 && type <= 8) || (type >= 10 && type <= 41) || (type >= 44 && type <= 47) ||
         type == 74 || type == 77 || type == 78 || type == 498;
}

// A handle reference resolved against the object that holds it.
std::optional<std::uint64_t> resolve(bits::HandleRef ref, std::uint64_t own) {
  std::uint64_t out = 0;
  if (!bits::absolute(ref, own, out)) return std::nullopt;
  return out;
}

}  // namespace

// A record is a size, from 2010 on the bit count of its handles, the data and a CRC. Fields are
// read strictly in file order, and even those nobody needs must be read, since each one moves the
// stream to the next.
Read<Object> File::object(std::uint64_t handle) const {
  const auto index = index_of(handle);
  if (!index) return failure(FailureKind::BadHandle, "no object of the handle");
  const std::uint64_t location = map_[*index].location;
  Cursor cursor(objects_, location);
  const auto size = cursor.modular_short();
  if (!size) return failure(FailureKind::Truncated, "an object's size");
  std::uint64_t handle_bits = 0;
  if (from(Release::R2010)) {
    const auto bits = cursor.modular_char();
    if (!bits) return failure(FailureKind::Truncated, "an object's handle size");
    handle_bits = *bits;
  }
  // The size counts from here: neither itself, nor the handle bit count, nor the CRC is part of
  // it.
  const std::uint64_t data_at = cursor.position();
  if (!cursor.take(*size)) return failure(FailureKind::Truncated, "an object passes the end");
  // Starts at the record's location, so the CRC covers the size prefix as well as the data.
  const std::string_view covered = cursor.since(location);
  const auto crc = cursor.u16();
  if (!crc) return failure(FailureKind::Truncated);
  if (*crc != format::crc16(format::kSectionSeed, covered))
    return failure(FailureKind::BadChecksum, "an object's CRC");

  Object o;
  // Positions are bits from the start of `objects_`, not of the record. The reader runs to the
  // record's end for now, as the place where the handles begin is not yet known.
  const std::uint64_t begin = data_at * 8, end = (data_at + *size) * 8;
  bits::Reader& in = o.data;
  in = bits::Reader(objects_, begin, end);
  o.type = from(Release::R2010) ? in.OT() : in.BS();
  const Class* cls = o.type >= 500 ? class_of(o.type) : nullptr;
  if (o.type >= 500 && !cls) return failure(FailureKind::BadObject, "an object of no class");
  // A view of the name kept in `classes_`, not a copy.
  if (cls) o.dxf_name = cls->dxf_name;
  o.entity = cls ? cls->item_class_id == 0x1F2 : fixed_entity(o.type);
  // The handles begin after `data_bits`: a size of its own up to 2007, the rest of the object
  // after the handles' size from 2010 on.
  std::uint64_t data_bits = 0;
  if (from(Release::R2010)) {
    // Guards the subtraction from wrapping. For a record of 100 bytes with 120 handle bits, the
    // data takes 800 - 120 = 680 bits and the handles start right after.
    if (handle_bits > end - begin) return failure(FailureKind::Truncated, "an object's handle size");
    data_bits = end - begin - handle_bits;
  } else if (!r14()) {
    // R14 stores this size later, after the extended data and, for entities, the graphic image; it
    // is read there.
    data_bits = in.RL();
  }
  o.handle = in.H().value;
  // Catches a map entry that leads to an intact record of some other object, which the CRC alone
  // would accept.
  if (o.handle != handle) return failure(FailureKind::BadObject, "an object under another handle");
  // Extended data, skipped by its sizes.
  for (std::uint16_t eed = in.BS(); eed != 0 && in.ok(); eed = in.BS()) {
    // The application's handle comes after the size and is not counted in it, so it is read apart
    // from the bytes skipped.
    in.H();
    in.skip(8ull * eed);
  }
  std::uint32_t reactors = 0;
  bool line_type_by_layer = false, dictionary = true;
  std::uint8_t line_type_flags = 0, plot_style_flags = 0, material_flags = 0;
  std::array<bool, 3> visual_styles{};
  if (o.entity) {
    if (in.B()) in.skip(8ull * (from(Release::R2010) ? in.BLL() : in.RL()));  // the graphic image
    if (r14()) data_bits = in.RL();
    o.mode = in.BB();
    reactors = in.BL();
    if (from(Release::R2004)) dictionary = !in.B();
    if (from(Release::R2013)) in.B();  // binary data
    if (r14()) line_type_by_layer = in.B();
    // A set bit means there are no link handles. From 2004 on the bit is absent and `links` stays
    // false.
    if (!from(Release::R2004)) o.links = !in.B();
    o.color = in.CMC();
    if (from(Release::R2004)) {
      // Flags in the top bits: 0x8000 a true colour (BL) unless 0x4000, a colour book
      // reference, gives it; 0x2000 a transparency (BL).
      if ((o.color & 0x8000) && !(o.color & 0x4000)) in.BL();
      if (o.color & 0x2000) in.BL();
      o.color_book = (o.color & 0x4000) != 0;
    }
    in.BD();  // line type scale
    if (!r14()) {
      line_type_flags = o.line_type_flags = in.BB();
      plot_style_flags = in.BB();
    }
    if (from(Release::R2007)) {
      material_flags = in.BB();
      in.RC();  // shadow flags
    }
    if (from(Release::R2010))
      for (bool& style : visual_styles) style = in.B();
    o.invisibility = in.BS();
    if (!r14()) in.RC();  // line weight
  } else {
    if (r14()) data_bits = in.RL();
    reactors = in.BL();
    if (from(Release::R2004)) dictionary = !in.B();
    if (from(Release::R2013)) in.B();  // binary data
  }
  // Must precede the uses below: after a failed read neither the reactor count nor the data size
  // means anything.
  if (!in.ok()) return failure(FailureKind::Truncated, "an object's common data");
  // Up to 2007 the size comes straight from the record and is checked here for the first time.
  // Unchecked, it could start the handle stream beyond the record.
  if (data_bits > end - begin) return failure(FailureKind::Truncated, "an object's data size");

  bits::Reader& refs = o.handles;
  refs = bits::Reader(objects_, begin + data_bits, end);
  // At eight bits or more per handle, 80 bits left allow ten reactors. The test keeps a damaged
  // count from driving the loop below through billions of reads.
  if (!refs.fits(reactors, 8)) return failure(FailureKind::Truncated, "more reactors than bits");
  const auto next = [&] { return resolve(refs.H(), handle); };
  // An entity of another mode stores no owner handle, and reading one would shift all the
  // references after it. `owner` is then left empty.
  if (!o.entity || o.mode == 0) o.owner = next();
  for (std::uint32_t i = 0; i < reactors; ++i) refs.H();
  if (dictionary) refs.H();  // the extended dictionary
  if (o.entity) {
    if (r14()) {
      // R14 puts layer and line type before the links, later releases after them, hence the two
      // branches around `links`.
      o.layer = next();
      if (!line_type_by_layer) o.line_type = next();
    }
    if (o.links) {
      o.previous = next();
      o.next = next();
    }
    if (o.color_book) refs.H();
    if (!r14()) {
      o.layer = next();
      // Only the value 3 says that a handle follows. For 0 to 2 `line_type` stays empty and
      // `line_type_flags` tells the cases apart.
      if (line_type_flags == 3) o.line_type = next();
      if (material_flags == 3) refs.H();
      if (plot_style_flags == 3) refs.H();
      for (bool style : visual_styles)
        if (style) refs.H();
    }
  }
  if (!refs.ok()) return failure(FailureKind::Truncated, "an object's handles");
  // The data stream ends where the handles begin; from 2007 on the strings stand at its end.
  if (from(Release::R2007)) {
    o.strings = bits::string_stream(objects_, begin, begin + data_bits);
    if (!o.strings.ok()) return failure(FailureKind::Truncated, "an object's strings");
  }
  in = bits::Reader(objects_, in.position(), begin + data_bits);
  return o;
}

}  // namespace kavrin_dwg::r2000
