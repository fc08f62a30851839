#pragma once
// The frames between `kavrin` and the kernel host, both ends in this repository.
//
// Request, little-endian: u32 JSON length J (1 to 1 MiB), u64 payload length P (at most
// 256 MiB), u32 time limit in seconds, u32 next shape number, u32 next document number (0 when
// no handle is left), then J bytes of JSON and P bytes of payload. Answer: u64 length T (at most
// 1 GiB), then T bytes of one kernel answer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/json/value.hpp"

namespace kavrin_occt::frame {

constexpr std::size_t REQUEST_HEAD = 24;
constexpr std::uint64_t MAX_JSON = 1 << 20;
constexpr std::uint64_t MAX_PAYLOAD = 256ull << 20;
constexpr std::size_t ANSWER_HEAD = 8;
constexpr std::uint64_t MAX_ANSWER = 1ull << 30;
constexpr std::uint32_t PROTOCOL = 1;

struct Head {
  std::uint32_t json_size = 0;
  std::uint64_t payload_size = 0;
  std::uint32_t seconds = 0;
  std::uint32_t next_shape = 0;
  std::uint32_t next_document = 0;
};

std::string write_head(const Head& head);
// Nothing for sizes outside the bounds.
std::optional<Head> read_head(std::string_view bytes);

std::string write_answer_head(std::uint64_t size);
// Nothing above MAX_ANSWER.
std::optional<std::uint64_t> read_answer_head(std::string_view bytes);

// A decoded request: the operation's name and its arguments.
struct Call {
  std::string operation;
  kavrin_model::json::Array arguments;
};
// Nothing unless the JSON is an array that begins with a string.
std::optional<Call> read_call(std::string_view json_text);

// The name of the facade function behind an operation, as its failure texts begin
// ("xcaf_import_step" for "open", …); the operation's own name for any other.
std::string_view facade(std::string_view operation);

}  // namespace kavrin_occt::frame
