#pragma once
// Builders of reader answers for tests and fuzz seeds: "kavrin.pdf/1" (head records and the
// raster area behind them) and "kavrin.ocr/1".

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavrin_sheets::testing {

inline void number(std::string& out, double v) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  out.append(buffer, end);
}

// A JSON string of plain text (quotes and backslashes escaped, control bytes as \u00xx).
inline std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[(c >> 4) & 15];
      out += hex[c & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

template <class Range>
std::string numbers(const Range& values) {
  std::string out = "[";
  bool first = true;
  for (double v : values) {
    if (!first) out += ',';
    first = false;
    number(out, v);
  }
  return out + "]";
}

inline std::string text_record(std::string_view s, std::array<double, 6> m, double w = 10,
                               double h = 10) {
  std::string out = "{\"s\":" + json_string(s) + ",\"m\":" + numbers(m) + ",\"w\":";
  number(out, w);
  out += ",\"h\":";
  number(out, h);
  return out + "}";
}

// A horizontal text of the given size (page units) at (x, y).
inline std::string text_at(std::string_view s, double x, double y, double size = 10,
                           double width = 0) {
  return text_record(s, {size, 0, 0, size, x, y}, width > 0 ? width : size * 0.6 * static_cast<double>(s.size()),
                     size);
}

inline std::string path_record(std::string_view p, const std::vector<double>& d) {
  return "{\"p\":" + json_string(p) + ",\"d\":" + numbers(d) + "}";
}

struct GreyAt {
  std::uint64_t w = 0, h = 0, at = 0;
};

inline std::string image_record(std::array<double, 6> m, std::optional<GreyAt> grey = {},
                                std::optional<std::uint32_t> w = {},
                                std::optional<std::uint32_t> h = {}) {
  std::string out = "{\"m\":" + numbers(m);
  if (w) out += ",\"w\":" + std::to_string(*w);
  if (h) out += ",\"h\":" + std::to_string(*h);
  if (grey) {
    out += ",\"grey\":{\"w\":" + std::to_string(grey->w) + ",\"h\":" + std::to_string(grey->h) +
           ",\"at\":" + std::to_string(grey->at) + "}";
  }
  return out + "}";
}

struct PageSpec {
  std::array<double, 4> box{0, 0, 595, 842};
  std::string rotate = "0";  // as written, so tests can write 90.0
  std::string unit = "1";
  std::vector<std::string> texts, paths, images;  // records as JSON text
  std::string skipped;  // the JSON object, or empty for none
  std::string extra;    // further members, with a leading comma

  std::string json() const {
    auto list = [](const std::vector<std::string>& items) {
      std::string out = "[";
      for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
      return out + "]";
    };
    std::string out = "{\"box\":" + numbers(box) + ",\"rotate\":" + rotate + ",\"unit\":" + unit +
                      ",\"texts\":" + list(texts) + ",\"paths\":" + list(paths) +
                      ",\"images\":" + list(images);
    if (!skipped.empty()) out += ",\"skipped\":" + skipped;
    return out + extra + "}";
  }
};

// The 32-bit little-endian length, the JSON text, then the raster area.
inline std::string framed(std::string_view head, std::string_view raster = {}) {
  std::string out;
  const auto n = static_cast<std::uint32_t>(head.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  out += head;
  out += raster;
  return out;
}

struct PdfAnswer {
  std::string format = "kavrin.pdf/1";
  std::string status = "ok";
  std::string reader = "test reader 1.0";
  std::string error;  // the JSON value of "error", or empty to leave it out
  std::vector<PageSpec> pages{PageSpec{}};
  bool with_pages = true;
  std::string raster;
  std::string extra;  // further members of the head, with a leading comma

  // Adds grey bytes to the raster area; the record addressing them.
  GreyAt add_grey(std::uint64_t w, std::uint64_t h, const std::vector<std::uint8_t>& bytes) {
    GreyAt at{w, h, raster.size()};
    raster.append(bytes.begin(), bytes.end());
    return at;
  }

  std::string json() const {
    std::string out = "{\"format\":" + json_string(format) + ",\"status\":" + json_string(status) +
                      ",\"reader\":" + json_string(reader);
    if (!error.empty()) out += ",\"error\":" + error;
    if (with_pages) {
      out += ",\"pages\":[";
      for (std::size_t i = 0; i < pages.size(); ++i) out += (i ? "," : "") + pages[i].json();
      out += "]";
    }
    return out + extra + "}";
  }
  std::string bytes() const { return framed(json(), raster); }
};

// A minimal PDF that passes the PDF check.
inline const std::string kPdf = "%PDF-1.7\n%%EOF\n";

struct OcrWord {
  std::string t;
  double c = 90;
  std::array<double, 4> b{0, 0, 1, 1};  // left, top, right, bottom in pixels
};

inline std::string ocr_answer(const std::vector<OcrWord>& words,
                              std::string_view format = "kavrin.ocr/1",
                              std::string_view status = "ok") {
  std::string out = "{\"format\":" + json_string(format) + ",\"status\":" + json_string(status) +
                    ",\"reader\":\"test recogniser\",\"words\":[";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) out += ',';
    out += "{\"t\":" + json_string(words[i].t) + ",\"c\":";
    number(out, words[i].c);
    out += ",\"b\":" + numbers(words[i].b) + "}";
  }
  return out + "]}";
}

}  // namespace kavrin_sheets::testing
