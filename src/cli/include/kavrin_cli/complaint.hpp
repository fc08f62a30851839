#pragma once
// How a command ends when it cannot do its work: a complaint, a kind with a message.

#include <cstdint>
#include <string>
#include <string_view>

#include "kavrin_model/result.hpp"

namespace kavrin {

enum class Kind : std::uint8_t { Open, Usage, Failed, Aborted };

// "open", "usage", "failed", "aborted".
std::string_view code_of(Kind kind);
// 2 for Open, 3 for the others.
int status_of(Kind kind);

struct Complaint {
  Kind kind = Kind::Failed;
  std::string message;
  bool operator==(const Complaint&) const = default;
};

inline Complaint usage(std::string message) { return {Kind::Usage, std::move(message)}; }
inline Complaint failed(std::string message) { return {Kind::Failed, std::move(message)}; }

template <class T>
using Outcome = kavrin_model::Result<T, Complaint>;
using Done = Outcome<kavrin_model::Ok>;

// A command's end: its exit status (0, 1 or 2) or a complaint.
using Ending = Outcome<int>;

// The text of a failed system call: the C library's description, " (os error N)".
std::string os_error(int number);

}  // namespace kavrin
