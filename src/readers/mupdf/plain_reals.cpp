// MuPDF reads every real number of a content stream through fz_atof, whose general conversion
// took a sixth of the reading time of a large drawing. The link sends MuPDF's calls here
// (--wrap=fz_atof): a plain decimal, an optional '-', digits with at most one point and nothing
// else, whose digits make a whole number below 2^24 with at most ten of them after the point, is
// that number divided by a power of ten in float arithmetic. Both operands are exact floats (5^10
// is below 2^24), so the one division rounds the decimal's value correctly, as MuPDF's own
// conversion does; every other text goes to MuPDF's function.
#include <cerrno>
#include <cstdint>

extern "C" float __real_fz_atof(const char* s);
extern "C" float __wrap_fz_atof(const char* s);

namespace {

constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int kMostPlaces = 10;
constexpr std::uint32_t kBelow = 1u << 24;

}  // namespace

extern "C" float __wrap_fz_atof(const char* s) {
  if (!s) return __real_fz_atof(s);
  const char* p = s;
  const bool negative = *p == '-';
  p += negative;
  std::uint32_t n = 0;
  int digits = 0;
  int places = -1;  // digits after the point; -1 before a point is seen
  for (;; ++p) {
    const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(*p) - '0');
    if (digit < 10) {
      n = n * 10 + digit;
      if (n >= kBelow) return __real_fz_atof(s);  // also keeps n * 10 from overflowing
      ++digits;
      places += places >= 0;
    } else if (*p == '.' && places < 0) {
      places = 0;
    } else {
      break;
    }
  }
  if (*p != '\0' || digits == 0 || places > kMostPlaces) return __real_fz_atof(s);
  errno = 0;  // as MuPDF's function leaves it after a conversion in range
  const float value = static_cast<float>(n) / kPowers[places < 0 ? 0 : places];
  return negative ? -value : value;
}
