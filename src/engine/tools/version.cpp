/*
 * Recognises a file's format from its bytes and reports the format, the version code, the release
 * name and which part can read it. The checks run from fixed marks at the start, for DWG, PDF and
 * STEP, to a full DXF read as the last resort. Each recognised format ends in the same answer
 * object, in which a code or name that was not found is null. The release table serves both DWG
 * and DXF, and facts.cpp uses it as well.
 */
#include "kavrin_engine/tools/version.hpp"

#include <array>
#include <utility>

#include "kavrin_io_dwg/release.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "kavrin_model/utf8.hpp"

namespace kavrin_engine::tools {

namespace {

namespace json = kavrin_model::json;

// Codes are compared whole, so the short ones are stored without the filler byte that follows them
// in a file.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kReleases = {{
    {"MC0.0", "AutoCAD R1.1"},   {"AC1.2", "AutoCAD R1.2"},    {"AC1.4", "AutoCAD R1.4"},
    {"AC1.50", "AutoCAD R2.0"},  {"AC2.10", "AutoCAD R2.10"},  {"AC1002", "AutoCAD R2.5"},
    {"AC1003", "AutoCAD R2.6"},  {"AC1004", "AutoCAD R9"},     {"AC1006", "AutoCAD R10"},
    {"AC1009", "AutoCAD R11/R12"}, {"AC1012", "AutoCAD R13"},  {"AC1014", "AutoCAD R14"},
    {"AC1015", "AutoCAD 2000"},  {"AC1018", "AutoCAD 2004"},   {"AC1021", "AutoCAD 2007"},
    {"AC1024", "AutoCAD 2010"},  {"AC1027", "AutoCAD 2013"},   {"AC1032", "AutoCAD 2018"},
}};

// The old releases whose mark is five characters long, then NUL or a space.
constexpr std::array<std::string_view, 3> kShortMarks = {"MC0.0", "AC1.2", "AC1.4"};

constexpr std::string_view kStepMagic = "ISO-10303-21;";
// Limits the search for the schema name, so a large STEP file is not scanned to its end.
constexpr std::size_t kStepWindow = 65536;

bool short_mark(std::string_view bytes) {
  // The length is tested first because the sixth byte is read next. That byte must be a filler, so
  // a longer word that merely begins with AC1.2 is not accepted.
  if (bytes.size() < 6 || (bytes[5] != '\0' && bytes[5] != ' ')) return false;
  for (std::string_view mark : kShortMarks) {
    if (bytes.starts_with(mark)) return true;
  }
  return false;
}

json::Value text_or_null(std::optional<std::string_view> text) {
  return text ? json::Value(std::string(*text)) : json::Value();
}

json::Value answer(std::string_view format, json::Value code, json::Value release_name,
                   std::string_view read_here) {
  json::Object object;
  object.insert_or_assign("format", json::Value(std::string(format)));
  object.insert_or_assign("code", std::move(code));
  object.insert_or_assign("release", std::move(release_name));
  object.insert_or_assign("read_here", json::Value(std::string(read_here)));
  return json::Value(std::move(object));
}

json::Value dwg(std::string_view bytes, bool readable) {
  // The six bytes can hold anything, so they are made valid UTF-8 before going into JSON. The
  // filler is then stripped: AC1.2 and a NUL become AC1.2, which the table knows.
  std::string code = kavrin_model::lossy_utf8(bytes.substr(0, 6));
  while (!code.empty() && (code.back() == '\0' || code.back() == ' ')) code.pop_back();
  // Must come before the next line, which moves the code away.
  json::Value name = text_or_null(release(code));
  return answer("dwg", json::Value(std::move(code)), std::move(name), readable ? "reader" : "no");
}

json::Value pdf(std::string_view text) {
  // The caller has already matched the five characters %PDF-, so this cut is always within the
  // text. From %PDF-1.7 the code is 1.7 and the name PDF 1.7; at most 8 digits and dots are taken.
  std::string_view rest = text.substr(5);
  std::size_t n = 0;
  while (n < rest.size() && n < 8 && ((rest[n] >= '0' && rest[n] <= '9') || rest[n] == '.')) ++n;
  const std::string code(rest.substr(0, n));
  return answer("pdf", json::Value(code), json::Value("PDF " + code), "reader");
}

// Takes the first quoted text after FILE_SCHEMA and returns its first word in capitals. Nothing is
// returned if the keyword or either quote lies outside the window, or if no word is left.
std::optional<std::string> step_code(std::string_view text) {
  const std::string_view window = text.substr(0, kStepWindow);
  const auto schema = window.find("FILE_SCHEMA");
  if (schema == std::string_view::npos) return std::nullopt;
  const auto open = window.find('\'', schema);
  if (open == std::string_view::npos) return std::nullopt;
  const auto close = window.find('\'', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string quoted = kavrin_model::lossy_utf8(window.substr(open + 1, close - open - 1));
  std::string code;
  for (const char c : quoted) {
    // Blanks and opening braces before the word are skipped, and the first one after it ends it: '
    // ap214 { 1 0 }' gives AP214.
    if (c == '{' || c == ' ') {
      if (!code.empty()) break;
      continue;
    }
    code += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (code.empty()) return std::nullopt;
  return code;
}

std::optional<std::string_view> step_release(std::string_view code) {
  // The shortest text matched below has five characters, so shorter codes cannot match.
  if (code.size() <= 4) return std::nullopt;
  if (code.starts_with("AP242")) return "AP242";
  // Two spellings lead to one name: the protocol number at the start, or the full schema name
  // compared whole.
  if (code.starts_with("AP203") || code == "CONFIG_CONTROL_DESIGN") return "AP203";
  if (code == "AUTOMOTIVE_DESIGN" || code.starts_with("AP214")) return "AP214";
  return std::nullopt;
}

json::Value step(std::string_view text) {
  const std::optional<std::string> code = step_code(text);
  // A STEP file without a schema name is still reported as STEP, with code and release null.
  if (!code) return answer("step", json::Value(), json::Value(), "reader");
  json::Value name = text_or_null(step_release(*code));
  return answer("step", json::Value(*code), std::move(name), "reader");
}

// The bytes without a byte-order mark and the white space after it.
std::string_view trimmed(std::string_view bytes) {
  // The mark goes first, because white space is only looked for from the start of what remains.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const auto first = bytes.find_first_not_of("\t\n\f\r ");
  return first == std::string_view::npos ? std::string_view{} : bytes.substr(first);
}

}  // namespace

// The returned view points into the constant table, so it stays valid after the call. An unknown
// code gives no value.
std::optional<std::string_view> release(std::string_view code) {
  for (const auto& [known, name] : kReleases) {
    if (known == code) return name;
  }
  return std::nullopt;
}

json::Value version(std::string_view bytes) {
  // The mark alone settles that this is a DWG file; whether its version is accepted only changes
  // read_here between reader and no.
  if (kavrin_io_dwg::looks_like_dwg(bytes)) return dwg(bytes, kavrin_io_dwg::version(bytes).ok());
  if (short_mark(bytes)) return dwg(bytes, false);
  // Only the PDF and STEP checks use the trimmed text. The DXF reader below gets the bytes as they
  // came.
  const std::string_view text = trimmed(bytes);
  if (text.size() > 4 && text.starts_with("%PDF-")) return pdf(text);
  if (text.size() > 12 && text.starts_with(kStepMagic)) return step(text);
  const auto drawing = kavrin_io_dxf::read(bytes);
  if (!drawing.ok()) {
    json::Object unknown;
    // An unknown format gives an object with this single key, so code, release and read_here are
    // absent, not null.
    unknown.insert_or_assign("format", json::Value());
    return json::Value(std::move(unknown));
  }
  const bool binary = bytes.size() > 17 && bytes.starts_with("AutoCAD Binary DXF");
  json::Value code = drawing->version ? json::Value(*drawing->version) : json::Value();
  json::Value name = text_or_null(drawing->version ? release(*drawing->version) : std::nullopt);
  json::Value out = answer("dxf", std::move(code), std::move(name), "engine");
  // Added to the DXF answer only; the other formats have no such key.
  out.as_object()->insert_or_assign("encoding", json::Value(binary ? "binary" : "text"));
  return out;
}

}  // namespace kavrin_engine::tools
