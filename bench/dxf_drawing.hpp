#pragma once
// The generated drawing that the DXF reading benchmarks read: about 100 MB as text (lines,
// light-weight polylines and arcs, written the way CAD programs write them), and the same groups
// as binary.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dxf_drawing {

// Writes groups as text lines: the code right-aligned in three columns, then the value.
struct TextForm {
  std::string out;
  void code(int c) {
    const std::string digits = std::to_string(c);
    out.append(digits.size() < 3 ? 3 - digits.size() : 0, ' ');
    out += digits;
    out += '\n';
  }
  void text(int c, std::string_view value) {
    code(c);
    out += value;
    out += '\n';
  }
  void real(int c, double value) {
    char digits[32];
    char* end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr;
    if (std::memchr(digits, '.', static_cast<std::size_t>(end - digits)) == nullptr) {
      *end++ = '.';
      *end++ = '0';
    }
    text(c, {digits, static_cast<std::size_t>(end - digits)});
  }
  void integer(int c, std::int32_t value) {
    code(c);
    out += std::to_string(value);
    out += '\n';
  }
};

// Writes the same groups as binary: 16-bit codes, values in the width their code calls for.
struct BinaryForm {
  std::string out{"AutoCAD Binary DXF\r\n\x1a\0", 22};
  template <class T>
  void raw(T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
  }
  void text(int c, std::string_view value) {
    raw(static_cast<std::uint16_t>(c));
    out += value;
    out += '\0';
  }
  void real(int c, double value) {
    raw(static_cast<std::uint16_t>(c));
    raw(value);
  }
  void integer(int c, std::int32_t value) {
    raw(static_cast<std::uint16_t>(c));
    if (c >= 90 && c <= 99)
      raw(value);
    else
      raw(static_cast<std::int16_t>(value));
  }
};

// Deterministic entities: 440,000 of them make about 100 MB of text.
template <class Form>
std::string drawing() {
  Form form;
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(state >> 33);
  };
  // Coordinates with micrometre digits, as CAM programs write them.
  const auto coordinate = [&] { return (next() % 1000000000) / 1e6; };
  const char* const layers[] = {"CUT", "ETCH", "0", "BEND_LINES"};
  form.text(0, "SECTION");
  form.text(2, "HEADER");
  form.text(9, "$ACADVER");
  form.text(1, "AC1015");
  form.text(9, "$INSUNITS");
  form.integer(70, 4);
  form.text(0, "ENDSEC");
  form.text(0, "SECTION");
  form.text(2, "TABLES");
  form.text(0, "TABLE");
  form.text(2, "LAYER");
  for (const char* layer : layers) {
    form.text(0, "LAYER");
    form.text(2, layer);
    form.integer(70, 0);
    form.integer(62, 7);
  }
  form.text(0, "ENDTAB");
  form.text(0, "ENDSEC");
  form.text(0, "SECTION");
  form.text(2, "ENTITIES");
  for (std::uint32_t handle = 0x100; handle < 0x100 + 440'000; ++handle) {
    char hex[16];
    const std::string_view handle_text(hex, std::to_chars(hex, hex + 16, handle, 16).ptr - hex);
    const std::uint32_t kind = handle % 3;
    form.text(0, kind == 0 ? "LINE" : kind == 1 ? "LWPOLYLINE" : "ARC");
    form.text(5, handle_text);
    form.text(330, "1F");
    form.text(100, "AcDbEntity");
    form.text(8, layers[next() % 4]);
    if (kind == 0) {
      form.text(100, "AcDbLine");
      for (int c : {10, 20}) form.real(c, coordinate());
      form.real(30, 0);
      for (int c : {11, 21}) form.real(c, coordinate());
      form.real(31, 0);
    } else if (kind == 1) {
      const std::int32_t vertices = 4 + static_cast<std::int32_t>(next() % 12);
      form.text(100, "AcDbPolyline");
      form.integer(90, vertices);
      form.integer(70, 1);
      form.real(43, 0);
      for (std::int32_t v = 0; v < vertices; ++v) {
        form.real(10, coordinate());
        form.real(20, coordinate());
        if (v % 4 == 3) form.real(42, 0.41421356237309503);
      }
    } else {
      form.text(100, "AcDbCircle");
      for (int c : {10, 20}) form.real(c, coordinate());
      form.real(30, 0);
      form.real(40, 1 + coordinate() / 100);
      form.text(100, "AcDbArc");
      form.real(50, next() % 360);
      form.real(51, next() % 360 + 0.5);
    }
  }
  form.text(0, "ENDSEC");
  form.text(0, "EOF");
  return std::move(form.out);
}

// The drawing as text and as binary, each made once.
inline const std::string& text() {
  static const std::string bytes = drawing<TextForm>();
  return bytes;
}
inline const std::string& binary() {
  static const std::string bytes = drawing<BinaryForm>();
  return bytes;
}

}  // namespace dxf_drawing
