#pragma once
// Interpretation of a source of decoded groups: the section framing, the sections read whole,
// and the entity section record by record, so that its groups are never all held at once. The
// entity section is read while it is framed when the blocks are known by then (they stand
// before it, or no block section follows); otherwise it is walked a second time.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../entities/reader.hpp"
#include "../entities/section.hpp"
#include "sections.hpp"
#include "sources.hpp"

namespace kavrin_io_dxf {

template <class Source>
struct Framing {
  // The source holds nothing but the final end-of-file group.
  bool empty = false;
  // The first section of each name that is read; their groups are kept.
  std::optional<std::vector<tags::Tag>> header, tables, blocks;
  struct Entities {
    typename Source::Mark start;
    std::size_t groups = 0;
  };
  std::optional<Entities> entities;
  // The block section read into the reader as the entity section began, and the entity section
  // read while it was framed.
  std::optional<kavrin_model::Status<ReadError>> blocks_read, entities_read;
};

inline bool ends_section(std::string_view head) {
  return head == "ENDSEC" || head == "EOF" || head == "SECTION";
}

enum class SectionEnd : std::uint8_t {
  Ended,   // by its ENDSEC group
  Broken,  // by the end of the groups, or by the head of a section or of the file's end
  Unread,  // not yet: the reading failed and the rest is only counted
};

// The groups of the entity section being read, each read straight into its record, counted in
// `groups`: one tight loop, since most groups of a file pass through it.
template <class Source>
SectionEnd read_entity_groups(Source& source, EntitySection& reading, std::size_t& groups) {
  while (!reading.failed()) {
    tags::Tag& tag = reading.next_slot();
    if (!source.next(tag, reading.arena(), Use::Passing)) return SectionEnd::Broken;
    if (tag.code == 0 && ends_section(tag.value)) {
      const bool ended = tag.value == "ENDSEC";
      reading.drop_read();
      return ended ? SectionEnd::Ended : SectionEnd::Broken;
    }
    ++groups;
    reading.add_read();
  }
  return SectionEnd::Unread;
}

template <class Source>
Read<Framing<Source>> frame(Source& source, tags::Arena& kept, tags::Arena& scratch,
                            Reader& reader) {
  const auto bad_structure = [](std::uint32_t line) {
    return kavrin_model::fail(ReadError{line, ReadErrorKind::BadStructure});
  };
  Framing<Source> framing;
  tags::Tag head, name;
  bool has_head = source.next(head, scratch, Use::Skimmed);
  bool has_name = has_head && source.next(name, scratch, Use::Kept);
  if (has_head && !has_name && head.code == 0 && head.value == "EOF") {
    framing.empty = true;
    return framing;
  }
  std::string section;
  std::optional<EntitySection> reading;
  // After each section the walk goes on while at least two groups remain.
  while (true) {
    if (!has_head || head.code != 0 || head.value != "SECTION" || !has_name || name.code != 2)
      return bad_structure(has_head ? head.line : 0);
    const std::uint32_t section_line = head.line;
    section = name.value;
    std::vector<tags::Tag>* kept_groups = nullptr;
    bool entities = false;
    if (section == "HEADER" && !framing.header) kept_groups = &framing.header.emplace();
    if (section == "TABLES" && !framing.tables) kept_groups = &framing.tables.emplace();
    if (section == "BLOCKS" && !framing.blocks) kept_groups = &framing.blocks.emplace();
    if (section == "ENTITIES" && !framing.entities) {
      framing.entities.emplace().start = source.mark();
      entities = true;
      if (framing.blocks) framing.blocks_read = read_blocks(*framing.blocks, reader);
      if (!framing.blocks_read || framing.blocks_read->ok()) reading.emplace(reader);
    }
    for (tags::Tag tag;;) {
      if (reading && !reading->failed()) {
        const SectionEnd end = read_entity_groups(source, *reading, framing.entities->groups);
        if (end == SectionEnd::Broken) return bad_structure(section_line);
        if (end == SectionEnd::Ended) break;
      }
      scratch.clear();
      if (!source.next(tag, kept_groups ? kept : scratch, kept_groups ? Use::Kept : Use::Skimmed))
        return bad_structure(section_line);
      if (tag.code == 0 && ends_section(tag.value)) {
        if (tag.value != "ENDSEC") return bad_structure(section_line);
        break;
      }
      if (kept_groups) {
        kept_groups->push_back(tag);
      } else if (entities) {
        ++framing.entities->groups;
      }
    }
    if (reading) {
      framing.entities_read = reading->finish();
      reading.reset();
    }
    scratch.clear();
    has_head = source.next(head, scratch, Use::Skimmed);
    has_name = has_head && source.next(name, scratch, Use::Kept);
    if (!has_name) return framing;
  }
}

// Walks the entity section again and reads it.
template <class Source>
kavrin_model::Status<ReadError> read_entities(Source& source,
                                              const typename Framing<Source>::Entities& section,
                                              Reader& reader) {
  if (section.groups == 0) return kavrin_model::Ok{};
  source.rewind(section.start);
  EntitySection reading(reader);
  for (std::size_t left = section.groups; left > 0 && !reading.failed(); --left) {
    source.next(reading.next_slot(), reading.arena(), Use::Passing);
    reading.add_read();
  }
  return reading.finish();
}

// The drawing from a source whose sections have been framed into the reader given.
template <class Source>
Read<kavrin_geom::Drawing> interpret_framed(Source& source, const Framing<Source>& framing,
                                            std::optional<kavrin_geom::Problem> encoding_problem,
                                            Reader& reader) {
  kavrin_geom::Drawing drawing;
  if (encoding_problem) drawing.problems.push_back(std::move(*encoding_problem));
  if (framing.empty) return drawing;
  if (framing.header) KAVRIN_TRY(read_header(*framing.header, drawing));
  if (framing.tables) KAVRIN_TRY(read_tables(*framing.tables, drawing));
  bool entities_read = framing.entities_read.has_value();
  if (framing.blocks_read) {
    KAVRIN_TRY(*framing.blocks_read);
  } else if (framing.blocks) {
    // The block section followed the entity section: that reading did not know the blocks.
    if (entities_read) reader = Reader{};
    entities_read = false;
    KAVRIN_TRY(read_blocks(*framing.blocks, reader));
  }
  if (entities_read) {
    KAVRIN_TRY(*framing.entities_read);
  } else if (framing.entities) {
    KAVRIN_TRY(read_entities(source, *framing.entities, reader));
  }
  drawing.entities = reader.entities.take();
  drawing.names = std::move(reader.tables.names);
  drawing.block_paths = std::move(reader.tables.block_paths);
  drawing.attributes = std::move(reader.tables.attributes);
  drawing.uninterpreted = std::move(reader.uninterpreted);
  for (auto& found : reader.problems) drawing.problems.push_back(std::move(found));
  return drawing;
}

// `entities`: as kavrin_io_dxf::read takes them.
template <class Source>
Read<kavrin_geom::Drawing> interpret_source(Source& source,
                                            std::optional<kavrin_geom::Problem> encoding_problem,
                                            std::size_t entities = 0) {
  tags::Arena kept, scratch;
  Reader reader;
  reader.entities.reserve(entities);
  KAVRIN_TRY_ASSIGN(framing, frame(source, kept, scratch, reader));
  return interpret_framed(source, framing, std::move(encoding_problem), reader);
}

}  // namespace kavrin_io_dxf
