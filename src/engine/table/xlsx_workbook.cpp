/*
 * Opens a spreadsheet package and gathers what is needed to read its cells: the sheets with their
 * archive entries, the shared strings, and a date flag for each cell style. Workbook::open drives
 * it: it indexes the archive's names, then has parse_part stream one XML part after another into a
 * small handler that collects its content. The order matters, since the package relationships name
 * the workbook part, and the workbook's own relationships lead to the sheets, styles and strings.
 * A part that is present but does not parse fails the whole open.
 */
#include <algorithm>
#include <map>
#include <unordered_map>

#include "number_format.hpp"
#include "xlsx_part.hpp"

namespace kavrin_engine::table::xlsx {

using kavrin_model::fail;
using kavrin_model::Result;
using kavrin_model::Status;

namespace {

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The archive's entries by name. Part names compare without ASCII case, as the package format
// has it; an exact match goes first, and of two equal names the first entry.
class PartIndex {
 public:
  explicit PartIndex(const kavrin_zip::Archive& archive) {
    // try_emplace leaves an existing key alone: "A.xml" at 0 and "a.xml" at 1 share the folded
    // key, which stays at 0, while each is still found by its exact spelling.
    for (std::size_t i = 0; i < archive.size(); ++i) {
      exact_.try_emplace(archive.entry(i).name, i);
      folded_.try_emplace(ascii_lower(archive.entry(i).name), i);
    }
  }
  std::optional<std::size_t> find(std::string_view name) const {
    if (auto it = exact_.find(std::string(name)); it != exact_.end()) return it->second;
    if (auto it = folded_.find(ascii_lower(name)); it != folded_.end()) return it->second;
    return std::nullopt;
  }

 private:
  std::unordered_map<std::string, std::size_t> exact_;
  std::unordered_map<std::string, std::size_t> folded_;
};

// A relationship target resolved against the folder of its source part: "/" starts at the
// package root, ".." climbs one folder.
std::string resolve(std::string_view source, std::string_view target) {
  // The segments are views into source and target until path is joined. From "xl/workbook.xml",
  // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and "/xl/styles.xml" gives
  // "xl/styles.xml".
  std::vector<std::string_view> segments;
  if (!target.starts_with('/')) {
    std::string_view folder = source.substr(0, source.rfind('/') + 1);  // "" at the root
    for (std::size_t at; (at = folder.find('/')) != std::string_view::npos;) {
      segments.push_back(folder.substr(0, at));
      folder.remove_prefix(at + 1);
    }
  }
  while (!target.empty()) {
    std::size_t at = std::min(target.find('/'), target.size());
    std::string_view segment = target.substr(0, at);
    // The last segment has no slash after it, so at + 1 would pass the end of target; min stops it
    // there.
    target.remove_prefix(std::min(at + 1, target.size()));
    if (segment == "..") {
      // At the root there is nothing left to climb: from "xl/workbook.xml", "../../a.xml" gives
      // "a.xml".
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
  }
  std::string path;
  for (std::string_view segment : segments) {
    if (!path.empty()) path += '/';
    path += segment;
  }
  return path;
}

// The relationships part of a part: "xl/workbook.xml" has "xl/_rels/workbook.xml.rels".
std::string relationships_of(std::string_view part) {
  // An empty name stands for the package itself and gives "_rels/.rels".
  std::size_t slash = part.rfind('/') + 1;  // 0 when the part lies at the root
  return std::string(part.substr(0, slash)) + "_rels/" + std::string(part.substr(slash)) + ".rels";
}

struct Relationship {
  std::string type;  // the last segment of the type, such as "worksheet"
  std::string target;
};

using Relationships = std::map<std::string, Relationship, std::less<>>;

class RelationshipReader final : public xml::Handler {
 public:
  explicit RelationshipReader(std::string_view source) : source_(source) {}
  bool start(std::string_view name, std::span<const xml::Attribute> attributes) override {
    // An external target is no part of the package, so it is not resolved as a path. A sheet that
    // refers to one finds no relationship, and open fails.
    if (name != "Relationship" || attribute(attributes, "TargetMode") == "External") return true;
    std::string_view type = attribute(attributes, "Type");
    type.remove_prefix(type.rfind('/') + 1);
    by_id.try_emplace(
        std::string(attribute(attributes, "Id")),
        Relationship{std::string(type), resolve(source_, attribute(attributes, "Target"))});
    return true;
  }
  bool end(std::string_view) override { return true; }
  bool text(std::string_view) override { return true; }

  Relationships by_id;

 private:
  std::string_view source_;
};

// The relationships of `source`; none when it has no relationships part.
Result<Relationships, Error> relationships(const kavrin_zip::Archive& archive,
                                           const PartIndex& index, std::string_view source,
                                           std::uint64_t cap) {
  RelationshipReader reader(source);
  std::optional<std::size_t> part = index.find(relationships_of(source));
  // Only a missing part counts as empty; one that is there but does not parse is an error.
  if (part) KAVRIN_TRY(parse_part(archive, *part, cap, reader));
  return std::move(reader.by_id);
}

std::optional<std::string> target_of_type(const Relationships& relationships,
                                          std::string_view type) {
  // The map runs in text order of the ids, so of two relationships with one type the lower id
  // wins, and "rId10" comes before "rId2".
  for (const auto& [id, relationship] : relationships) {
    if (relationship.type == type) return relationship.target;
  }
  return std::nullopt;
}

struct NamedSheet {
  std::string name;
  std::string relationship;
};

class SheetListReader final : public xml::Handler {
 public:
  bool start(std::string_view name, std::span<const xml::Attribute> attributes) override {
    // The tokenizer strips prefixes from names, so "id" matches an attribute written r:id; sheetId
    // is a different name and does not match.
    if (name == "sheet")
      sheets.push_back(
          {std::string(attribute(attributes, "name")), std::string(attribute(attributes, "id"))});
    return true;
  }
  bool end(std::string_view) override { return true; }
  bool text(std::string_view) override { return true; }

  std::vector<NamedSheet> sheets;
};

// The number format of every cell style (cellXfs), and which custom formats show dates.
class StyleReader final : public xml::Handler {
 public:
  bool start(std::string_view name, std::span<const xml::Attribute> attributes) override {
    if (name == "numFmt") {
      std::optional<std::uint64_t> id = unsigned_number(attribute(attributes, "numFmtId"));
      if (!id) return false;
      custom_dates[*id] = is_date_format(attribute(attributes, "formatCode"));
    } else if (name == "cellXfs") {
      // Other lists of a style sheet, such as cellStyleXfs, hold xf elements too. Counting those
      // would shift formats, because a cell refers to its style by position in cellXfs.
      in_cell_styles_ = true;
    } else if (name == "xf" && in_cell_styles_) {
      std::string_view id = attribute(attributes, "numFmtId");
      // A missing numFmtId means format 0; one that is present but not a number makes the part
      // unreadable.
      std::optional<std::uint64_t> format = id.empty() ? 0 : unsigned_number(id);
      if (!format) return false;
      formats.push_back(*format);
    }
    return true;
  }
  bool end(std::string_view name) override {
    if (name == "cellXfs") in_cell_styles_ = false;
    return true;
  }
  bool text(std::string_view) override { return true; }

  std::unordered_map<std::uint64_t, bool> custom_dates;
  std::vector<std::uint64_t> formats;

 private:
  bool in_cell_styles_ = false;
};

// The shared strings: the text of each <si>, its runs joined, phonetic readings left out.
class SharedStringReader final : public xml::Handler {
 public:
  // Writes straight into the caller's storage, which must outlive the reader: all text in one
  // string, and in ends_ the offset where each item stops.
  SharedStringReader(std::string& strings, std::vector<std::uint32_t>& ends)
      : strings_(strings), ends_(ends) {}
  bool start(std::string_view name, std::span<const xml::Attribute>) override {
    if (name == "si") {
      in_item_ = true;
    } else if (name == "rPh") {
      // While the count is above zero, a <t> belongs to a reading and opens no text. The tokenizer
      // reports only matching end tags, so the count cannot drop below zero.
      ++phonetic_;
    } else if (name == "t" && in_item_ && phonetic_ == 0) {
      in_text_ = true;
    }
    return true;
  }
  bool end(std::string_view name) override {
    if (name == "si" && in_item_) {
      in_item_ = false;
      // An item without text is recorded too, because cells refer to strings by position. The cast
      // loses nothing, as text() keeps the length within 32 bits.
      ends_.push_back(static_cast<std::uint32_t>(strings_.size()));
    } else if (name == "rPh") {
      --phonetic_;
    } else if (name == "t") {
      in_text_ = false;
    }
    return true;
  }
  bool text(std::string_view data) override {
    if (!in_text_) return true;
    if (data.size() > UINT32_MAX - strings_.size()) return false;
    strings_ += data;
    return true;
  }

 private:
  std::string& strings_;
  std::vector<std::uint32_t>& ends_;
  bool in_item_ = false;
  bool in_text_ = false;
  int phonetic_ = 0;
};

}  // namespace

std::string_view attribute(std::span<const xml::Attribute> attributes, std::string_view name) {
  // The first match wins. A missing attribute and an empty one both give an empty view, so callers
  // cannot tell them apart.
  for (const xml::Attribute& a : attributes) {
    if (a.name == name) return a.value;
  }
  return {};
}

std::string_view trim_xml_space(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::uint64_t> unsigned_number(std::string_view text) {
  text = trim_xml_space(text);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so value never wraps: after 1844674407370955161 a digit 5 gives
    // exactly UINT64_MAX and passes, while a 6 lowers the bound by one and is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

Status<Error> parse_part(const kavrin_zip::Archive& archive, std::size_t index, std::uint64_t cap,
                         xml::Handler& handler) {
  auto reader = archive.open_entry(index, cap);
  if (!reader.ok()) return fail(Error::Unreadable);
  xml::Tokenizer tokenizer(handler);
  for (;;) {
    auto piece = reader->next();
    if (!piece.ok()) return fail(Error::Unreadable);
    // An empty piece marks the end of the entry; only then can finish() tell whether the document
    // is complete.
    if (piece->empty()) break;
    if (!tokenizer.feed(*piece)) return fail(Error::Unreadable);
  }
  if (!tokenizer.finish()) return fail(Error::Unreadable);
  return kavrin_model::Ok{};
}

std::string_view Workbook::shared_string(std::size_t index) const {
  // An item runs from the end of the one before to its own end: over "abcd" with ends {2, 2, 4}
  // the items are "ab", "" and "cd". The index must be below string_ends_.size().
  std::size_t start = index == 0 ? 0 : string_ends_[index - 1];
  return std::string_view(strings_).substr(start, string_ends_[index] - start);
}

Result<Workbook, Error> Workbook::open(const kavrin_zip::Archive& archive, std::uint64_t part_cap) {
  Workbook book(archive, part_cap);
  PartIndex index(archive);
  KAVRIN_TRY_ASSIGN(package, relationships(archive, index, "", part_cap));
  std::string workbook_part = target_of_type(package, "officeDocument").value_or("xl/workbook.xml");
  std::optional<std::size_t> workbook_index = index.find(workbook_part);
  if (!workbook_index) return fail(Error::Unreadable);

  SheetListReader sheet_list;
  KAVRIN_TRY(parse_part(archive, *workbook_index, part_cap, sheet_list));
  KAVRIN_TRY_ASSIGN(parts, relationships(archive, index, workbook_part, part_cap));
  for (NamedSheet& sheet : sheet_list.sheets) {
    auto relationship = parts.find(sheet.relationship);
    // A sheet without its relationship or its part fails the open, so each entry of sheets_ has an
    // index that the archive holds.
    if (relationship == parts.end()) return fail(Error::Unreadable);
    std::optional<std::size_t> part = index.find(relationship->second.target);
    if (!part) return fail(Error::Unreadable);
    book.sheets_.push_back({std::move(sheet.name), *part});
  }

  // Styles are optional: without the relationship or the part, date_styles_ stays empty.
  if (std::optional<std::string> styles = target_of_type(parts, "styles")) {
    if (std::optional<std::size_t> part = index.find(*styles)) {
      StyleReader reader;
      KAVRIN_TRY(parse_part(archive, *part, part_cap, reader));
      for (std::uint64_t format : reader.formats) {
        // A format defined in the file goes before the built-in table, even when both know the id.
        // The flags keep the order of cellXfs.
        auto custom = reader.custom_dates.find(format);
        book.date_styles_.push_back(
            custom != reader.custom_dates.end() ? custom->second : is_builtin_date_format(format));
      }
    }
  }
  if (std::optional<std::string> strings = target_of_type(parts, "sharedStrings")) {
    if (std::optional<std::size_t> part = index.find(*strings)) {
      // The reader fills book in place; if parsing fails, book is dropped along with the partial
      // text.
      SharedStringReader reader(book.strings_, book.string_ends_);
      KAVRIN_TRY(parse_part(archive, *part, part_cap, reader));
    }
  }
  return book;
}

}  // namespace kavrin_engine::table::xlsx
