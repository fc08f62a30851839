#pragma once
// Compact JSON writing: the one string escaping rule and the number forms of the contract.

#include <cstddef>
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
// write_f64 for a writer of many numbers that repeat (the copies of one block in a drawing have
// the same sizes): the texts of the numbers written last are kept by their bits and copied.
class RecentNumbers {
 public:
  void write(std::string& out, double value);

 private:
  struct Entry {
    std::uint64_t bits = 0;
    std::uint8_t size = 0;  // none held while 0: no number is written as nothing
    char text[23];
  };
  Entry entries_[64];
};

// The same form for a 32-bit float: the text write_f64 gives for the double that the float's
// shortest text (std::to_chars) reads back as, found without the double below 2^24.
void write_f32(std::string& out, float value);

// Appends a finite float in the plain shortest form: the shortest round-trip digits of its own
// width in positional notation, never an exponent, whole values without a decimal point
// (1e2 gives "100"), -0 as "-0".
void write_plain(std::string& out, double value);
void write_plain(std::string& out, float value);
// The same into a buffer with room for kPlainLength characters; answers the end of the text.
inline constexpr std::size_t kPlainLength = 360;
char* write_plain(char* out, double value);
char* write_plain(char* out, float value);

void write_u64(std::string& out, std::uint64_t value);
void write_i64(std::string& out, std::int64_t value);

// A float as error messages name it: shortest round-trip digits, never an exponent, whole
// values with ".0" (1e2 gives "100.0").
std::string display_f64(double value);

}  // namespace kavrin_model::json
