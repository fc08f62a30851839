#pragma once
// Reading one part of a workbook's archive through the XML tokenizer, and the small parsing
// helpers its part readers share.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "kavrin_engine/table/xlsx.hpp"
#include "kavrin_engine/table/xml.hpp"

namespace kavrin_engine::table::xlsx {

// Inflates archive entry `index` piece by piece into the tokenizer. Unreadable when the entry
// cannot be read, passes `cap`, is not well-formed XML, or the handler stopped.
kavrin_model::Status<Error> parse_part(const kavrin_zip::Archive& archive, std::size_t index,
                                       std::uint64_t cap, xml::Handler& handler);

// The value of the attribute with that local name; empty when there is none.
std::string_view attribute(std::span<const xml::Attribute> attributes, std::string_view name);

// Without the XML white space (space, tab, carriage return, line feed) at either end.
std::string_view trim_xml_space(std::string_view text);

// A decimal number without sign; XML white space around it is ignored. None past 2^64 - 1.
std::optional<std::uint64_t> unsigned_number(std::string_view text);

}  // namespace kavrin_engine::table::xlsx
