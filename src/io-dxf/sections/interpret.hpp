#pragma once
// Interpretation of a source of decoded groups: the section framing, the sections read whole,
// then the entity section, walked a second time record by record so that its groups are never
// all held at once.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "../entities/reader.hpp"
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
    std::size_t records = 0;  // not counting polyline vertices and sequence ends
  };
  std::optional<Entities> entities;
};

template <class Source>
Read<Framing<Source>> frame(Source& source, tags::Arena& kept, tags::Arena& scratch) {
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
    }
    for (tags::Tag tag;;) {
      scratch.clear();
      if (!source.next(tag, kept_groups ? kept : scratch, kept_groups ? Use::Kept : Use::Skimmed))
        return bad_structure(section_line);
      if (tag.code == 0 &&
          (tag.value == "ENDSEC" || tag.value == "EOF" || tag.value == "SECTION")) {
        if (tag.value != "ENDSEC") return bad_structure(section_line);
        break;
      }
      if (kept_groups) {
        kept_groups->push_back(tag);
      } else if (entities) {
        ++framing.entities->groups;
        framing.entities->records +=
            tag.code == 0 && tag.value != "VERTEX" && tag.value != "SEQEND";
      }
    }
    scratch.clear();
    has_head = source.next(head, scratch, Use::Skimmed);
    has_name = has_head && source.next(name, scratch, Use::Kept);
    if (!has_name) return framing;
  }
}

// Groups the entity section's records and emits each group as soon as it is complete. Grouping
// faults come before emission faults, wherever they stand, so grouping runs on to the end after
// an emission fault.
template <class Source>
kavrin_model::Status<ReadError> read_entities(Source& source,
                                              const typename Framing<Source>::Entities& section,
                                              Reader& reader, tags::Arena& scratch) {
  if (section.groups == 0) return kavrin_model::Ok{};
  source.rewind(section.start);
  std::size_t left = section.groups - 1;
  tags::Tag tag;
  source.next(tag, scratch, Use::Passing);
  if (tag.code != 0) return kavrin_model::fail(ReadError{tag.line, ReadErrorKind::BadStructure});
  reader.entities.reserve(std::min(section.records, Reader::entity_limit));

  std::vector<tags::Tag> pending;   // the records of the group being built
  std::vector<std::size_t> starts;  // where each of them starts
  FieldIndex index;                 // of the record read last
  Raw raw;
  std::string head_value;
  std::optional<ReadError> emission_fault;
  bool open = false;
  const Context top{};
  // Emits the pending records (an owner and its children) and forgets them; a record alone is
  // the one indexed.
  const auto emit_pending = [&](bool alone) {
    const auto record = [&](std::size_t k) {
      const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : pending.size();
      return Fields{&pending[starts[k]],
                    std::span(pending).subspan(starts[k] + 1, end - starts[k] - 1)};
    };
    raw.fields = record(0);
    if (alone) raw.fields.index = &index;
    raw.children.clear();
    for (std::size_t k = 1; k < starts.size(); ++k) raw.children.push_back(record(k));
    if (!emission_fault) {
      if (auto emitted = reader.emit({&raw, 1}, top); !emitted.ok())
        emission_fault = std::move(emitted).error();
    }
    pending.clear();
    starts.clear();
  };
  std::uint32_t last_line = tag.line;
  for (bool more = true; more;) {
    starts.push_back(pending.size());
    pending.push_back(tag);
    const std::size_t start = starts.back();
    index.clear();
    more = false;
    while (left > 0) {
      --left;
      source.next(tag, scratch, Use::Passing);
      if (tag.code == 0) {
        more = true;
        break;
      }
      index.add(tag.code, pending.size() - start - 1);
      pending.push_back(tag);
    }
    const Fields record{&pending[start], std::span(pending).subspan(start + 1), &index};
    last_line = record.head->line;
    KAVRIN_TRY_ASSIGN(step, group_step(record, open));
    if (step == Grouping::Close) {
      starts.pop_back();
      pending.resize(start);
    }
    if (step == Grouping::Alone || step == Grouping::Close) {
      // The next record's head survives the reuse of the scratch storage.
      head_value = tag.value;
      emit_pending(step == Grouping::Alone);
      scratch.clear();
      tag.value = more ? scratch.store(head_value) : std::string_view{};
    }
  }
  if (open) return kavrin_model::fail(ReadError{last_line, ReadErrorKind::BadStructure});
  if (emission_fault) return kavrin_model::fail(*emission_fault);
  return kavrin_model::Ok{};
}

// The drawing from a source whose sections have been framed; `scratch` may be reused.
template <class Source>
Read<kavrin_geom::Drawing> interpret_framed(Source& source, const Framing<Source>& framing,
                                            std::optional<kavrin_geom::Problem> encoding_problem,
                                            tags::Arena& scratch) {
  kavrin_geom::Drawing drawing;
  if (encoding_problem) drawing.problems.push_back(std::move(*encoding_problem));
  if (framing.empty) return drawing;
  if (framing.header) KAVRIN_TRY(read_header(*framing.header, drawing));
  if (framing.tables) KAVRIN_TRY(read_tables(*framing.tables, drawing));
  Reader reader;
  if (framing.blocks) KAVRIN_TRY(read_blocks(*framing.blocks, reader));
  if (framing.entities) KAVRIN_TRY(read_entities(source, *framing.entities, reader, scratch));
  drawing.entities = std::move(reader.entities);
  drawing.entities.shrink_to_fit();
  drawing.names = std::move(reader.tables.names);
  drawing.block_paths = std::move(reader.tables.block_paths);
  drawing.uninterpreted = std::move(reader.uninterpreted);
  for (auto& found : reader.problems) drawing.problems.push_back(std::move(found));
  return drawing;
}

template <class Source>
Read<kavrin_geom::Drawing> interpret_source(Source& source,
                                            std::optional<kavrin_geom::Problem> encoding_problem) {
  tags::Arena kept, scratch;
  KAVRIN_TRY_ASSIGN(framing, frame(source, kept, scratch));
  return interpret_framed(source, framing, std::move(encoding_problem), scratch);
}

}  // namespace kavrin_io_dxf
