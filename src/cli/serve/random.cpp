// The service's random texts: the token, the work folder's name and the job ids.

#include <cerrno>
#include <sys/random.h>

#include "kavrin_cli/serve.hpp"

namespace kavrin::serve {

std::string url_base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  // The exact length without padding, rounded up: 32 bytes give (128 + 2) / 3 = 43.
  text.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form 24 bits, read as four groups of 6 from the top.
    const unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[(v >> shift) & 63];
  }
  const std::size_t left = bytes.size() - i;
  // One byte left gives two characters and two give three. The missing low bits are zero and no
  // "=" is added.
  if (left > 0) {
    const unsigned v = byte(i) << 16 | (left == 2 ? byte(i + 1) << 8 : 0u);
    text += kAlphabet[(v >> 18) & 63];
    text += kAlphabet[(v >> 12) & 63];
    if (left == 2) text += kAlphabet[(v >> 6) & 63];
  }
  return text;
}

// n counts random bytes, not characters: 9 bytes come back as 12 characters.
kavrin_model::Result<std::string, Refusal> random(std::size_t n) {
  std::string bytes(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    // getrandom may fill only part of the buffer or be interrupted, so the loop asks for the rest.
    const ssize_t r = ::getrandom(bytes.data() + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return kavrin_model::fail(refuse(503, Code::Failed, "no random numbers on this machine"));
    got += static_cast<std::size_t>(r);
  }
  return url_base64(bytes);
}

}  // namespace kavrin::serve
