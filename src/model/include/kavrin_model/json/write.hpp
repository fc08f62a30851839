#pragma once
// Compact JSON writing: the one string escaping rule and the number forms of the contract.

#include <cstdint>
#include <string>
#include <string_view>

namespace kavrin_model::json {

// Appends `text` as a JSON string: \" \\ \b \t \n \f \r, other bytes below 32 as \u00xx
// (lower-case hex); everything else, '/' and byte 127 included, unchanged.
void write_string(std::string& out, std::string_view text);

// Appends a 64-bit float in the contract's number form: shortest round-trip digits, plain
// notation for decimal exponents -5..15 (whole values end in ".0"), else d.ddde±x; not finite
// gives null.
void write_f64(std::string& out, double value);

// Appends a finite 64-bit float in the plain shortest form of report cells and drawings: the
// shortest round-trip digits laid out in positional notation, never an exponent, whole values
// without a decimal point, negative zero as "-0" (1e15 gives "1000000000000000", 1e-7
// "0.0000001", 1.2345678901234568e20 "123456789012345680000"). A value that is not finite
// appends nothing and answers false.
bool write_plain_f64(std::string& out, double value);
void write_u64(std::string& out, std::uint64_t value);
void write_i64(std::string& out, std::int64_t value);

// A float as error messages name it: shortest round-trip digits, never an exponent, whole
// values with ".0" (1e2 gives "100.0").
std::string display_f64(double value);

}  // namespace kavrin_model::json
