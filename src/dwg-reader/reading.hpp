#pragma once
// The result of every step of a reading: a value or the library's failure.

#include <string>

#include "kavrin_dwg/read.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_dwg {

template <class T>
using Read = kavrin_model::Result<T, Failure>;

inline kavrin_model::Failure<Failure> failure(FailureKind kind, std::string message = {}) {
  return kavrin_model::fail(Failure{kind, std::move(message)});
}

// The memory a reading of `input_size` bytes may take: 16 times the input and 64 MiB.
inline std::uint64_t memory_cap(std::uint64_t input_size) {
  return 16 * input_size + (std::uint64_t{64} << 20);
}

}  // namespace kavrin_dwg
