/*
 * Runs read() with a fake reader, so that both sides of the exchange are under the test's control:
 * the file's bytes and the JSON answer about them. A consistent answer is built as a list of
 * members, edited in one or two places, turned into text and handed to the fake. The tests then
 * compare the reading or the exact error, and count how often the reader was asked. The groups,
 * the kinds and the entity count describe the same small drawing and have to be changed together.
 */
#include "kavrin_io_dwg/read.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/dwg_writer.hpp"

namespace kavrin_io_dwg {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of DwgError
// and outside the unnamed one below, which that lookup does not search. The kinds are printed as
// their numbers.
void PrintTo(const DwgError& error, std::ostream* out) {
  *out << "kind " << static_cast<int>(error.kind) << ", release \"" << error.release
       << "\", groups line " << error.groups.line << " kind "
       << static_cast<int>(error.groups.kind);
}

namespace {

using Kind = DwgError::Kind;
using kavrin_io_dxf::ReadError;
using kavrin_io_dxf::ReadErrorKind;

// Answers with a fixed text, or with none, and counts how often it was asked.
class FakeReader final : public Reader {
 public:
  // std::nullopt stands for a reader that gives no answer, which read() reports as NoAnswer.
  explicit FakeReader(std::optional<std::string> answer) : answer_(std::move(answer)) {}
  // The bytes are ignored, so an answer can contradict the file it is given for. The answer is
  // copied out, and asking again would give the same one.
  std::optional<std::string> read(std::string_view) override {
    ++asked;
    return answer_;
  }
  // Counts calls, those without an answer included, so a test can tell a refusal before the reader
  // was asked (0) from one after it (1).
  int asked = 0;

 private:
  std::optional<std::string> answer_;
};

// An AC1018 file that the integrity check verifies, or the release code followed by zeros (for
// AC1021 a file that is not verified).
std::string file_of(std::string_view release) {
  // The default layout carries the code AC1018, which lets the answer's magic agree with the file.
  if (release == "AC1018") return testing::write_r2004({}).bytes;
  return std::string(release) + std::string(64, '\0');
}

// Nothing is escaped, so the text must hold no quotes, backslashes or control characters.
std::string in_quotes(std::string_view text) { return '"' + std::string(text) + '"'; }

// The groups of a small drawing, as JSON: a block holding a line; a line, a circle and an insert
// of the block with one attribute. Its census is CIRCLE 1, INSERT 1, LINE 2.
std::string drawing_groups(std::string_view release) {
  // 54 pairs of group code and value. check_census counts the code-0 records LINE, LINE, CIRCLE
  // and INSERT, four in all, and passes over ATTRIB and SEQEND as structural. A change here must
  // be carried over to "entities" and "kinds" in ok_answer, to the patterns given to
  // Members::groups, and to the 53 expected when EOF is removed.
  const std::vector<std::pair<int, std::string_view>> groups = {
      {0, "SECTION"}, {2, "HEADER"},   {9, "$ACADVER"}, {1, release},  {9, "$INSUNITS"},
      {70, "4"},      {0, "ENDSEC"},   {0, "SECTION"},  {2, "TABLES"}, {0, "TABLE"},
      {2, "LAYER"},   {0, "LAYER"},    {2, "0"},        {70, "0"},     {62, "7"},
      {0, "ENDTAB"},  {0, "ENDSEC"},   {0, "SECTION"},  {2, "BLOCKS"}, {0, "BLOCK"},
      {2, "B"},       {10, "0"},       {20, "0"},       {0, "LINE"},   {10, "0"},
      {20, "0"},      {11, "1"},       {21, "0"},       {0, "ENDBLK"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"},     {10, "0"},     {20, "0"},
      {11, "0"},      {21, "1"},       {0, "CIRCLE"},   {10, "0"},     {20, "0"},
      {40, "1"},      {0, "INSERT"},   {2, "B"},        {10, "5"},     {20, "5"},
      {66, "1"},      {0, "ATTRIB"},   {10, "5"},       {20, "5"},     {40, "1"},
      {1, "text"},    {0, "SEQEND"},   {0, "ENDSEC"},   {0, "EOF"}};
  std::string out = "[";
  // Codes and values alternate in one flat array, codes as numbers and values as strings. The text
  // starts as a lone bracket of length 1, so the first pair gets no comma.
  for (const auto& [code, text] : groups)
    out += (out.size() > 1 ? "," : "") + std::to_string(code) + "," + in_quotes(text);
  return out + "]";
}

// An answer's members as JSON texts, in the order the reader program writes them.
struct Members {
  // A vector and not a map, so that the members keep their order in the text. The values are raw
  // JSON, which lets a test put in malformed ones.
  std::vector<std::pair<std::string, std::string>> list;

  // Replaces the value where the member stands, or appends a new member at the end. A key
  // therefore never occurs twice through this method, and the tests for duplicates insert into the
  // finished text instead. Strings must come already quoted.
  Members& set(const std::string& key, std::string value) {
    for (auto& [k, v] : list)
      if (k == key) return v = std::move(value), *this;
    list.emplace_back(key, std::move(value));
    return *this;
  }
  // Does nothing if the key is absent.
  Members& drop(const std::string& key) {
    std::erase_if(list, [&](const auto& member) { return member.first == key; });
    return *this;
  }
  // Replaces the first `from` in the groups.
  Members& groups(std::string_view from, std::string_view to) {
    // If `from` does not occur, find() gives npos and replace() throws std::out_of_range, so an
    // outdated pattern fails the test instead of leaving the answer unedited. The pattern must
    // match the text without spaces. Only this member is searched, so replacing "AC1021" leaves
    // "magic" and "version" as they are.
    for (auto& [k, v] : list)
      if (k == "groups") v.replace(v.find(from), from.size(), to);
    return *this;
  }
  std::string text() const {
    std::string out = "{";
    for (const auto& [k, v] : list) out += (out.size() > 1 ? ", " : "") + in_quotes(k) + ": " + v;
    return out + "}";
  }
};

// Agrees with itself and with a file of the same release, so a refusal in a test comes from the
// edit made to it.
Members ok_answer(std::string_view release) {
  return {{{"format", in_quotes("kavrin.dwg/1")},
           {"reader", in_quotes("ACadSharp 3.3.13")},
           {"magic", in_quotes(release)},
           {"status", in_quotes("ok")},
           {"version", in_quotes(release)},
           {"entities", "4"},
           {"blocks", "1"},
           {"kinds", R"({"CIRCLE": 1, "INSERT": 1, "LINE": 2})"},
           {"groups", drawing_groups(release)},
           {"remarks", "0"},
           {"notes", "[]"}}};
}

// The magic is fixed, so this fits only files of AC1021. Neither version nor groups are needed,
// because check_status returns on the error before either is looked at.
Members error_answer(std::string_view error) {
  return {{{"format", in_quotes("kavrin.dwg/1")},
           {"reader", in_quotes("ACadSharp 3.3.13")},
           {"magic", in_quotes("AC1021")},
           {"status", in_quotes("error")},
           {"error", in_quotes(error)},
           {"message", in_quotes("the library's words")},
           {"remarks", "0"},
           {"notes", "[]"}}};
}

// The count is spliced in as text, which allows numbers up to the limit of 64 bits. Notes with
// this message are subtracted from the remarks.
std::string harmless_note(std::string_view count) {
  return R"({"type": "Warning", "message": "Entry not found [1F] for dictionary [1A]", "count": )" +
         std::string(count) + "}";
}

// One note of this type makes the file unreadable, whatever its count and the number of remarks.
constexpr std::string_view kNoteError = R"({"type": "Error", "message": "x", "count": 1})";

TEST(DwgRead, AcceptedAnswers) {
  struct Case {
    const char* name;
    std::string release;
    std::string answer;
    // What is left of the answer's remarks once the harmless notes are taken off.
    std::uint64_t remarks;
  };
  // With 6 remarks, the notes account for 4 + 1 = 5, which is within bounds. Only the harmless 4
  // are subtracted, leaving 2: the odd arc and one remark that no note describes.
  const std::string two_notes =
      "[" + harmless_note("4") + R"(, {"type": "Warning", "message": "odd arc", "count": 1}])";
  const Case cases[] = {
      {"as written", "AC1021", ok_answer("AC1021").text(), 0},
      {"verified file", "AC1018", ok_answer("AC1018").text(), 0},
      {"harmless note", "AC1021",
       ok_answer("AC1021").set("remarks", "5").set("notes", "[" + harmless_note("4") + "]").text(),
       1},
      {"harmless and other notes", "AC1021",
       ok_answer("AC1021").set("remarks", "6").set("notes", two_notes).text(), 2},
      {"null error, no notes, unknown key", "AC1021",
       ok_answer("AC1021").set("error", "null").drop("notes").set("extra", R"({"a": [1]})").text(),
       0},
      {"array form", "AC1021",
       R"(["kavrin.dwg/1", "ACadSharp", "AC1021", "ok", null, "AC1021", 4,
           {"CIRCLE": 1, "INSERT": 1, "LINE": 2}, )" +
           drawing_groups("AC1021") + R"(, [], 0])",
       0},
  };
  for (const Case& c : cases) {
    FakeReader reader(c.answer);
    const auto reading = read(reader, file_of(c.release));
    // Ends the test at the first refused answer, since the lines below read the value of the
    // result.
    ASSERT_TRUE(reading.ok()) << c.name << ": " << ::testing::PrintToString(reading.error());
    EXPECT_EQ(reading->remarks, c.remarks) << c.name;
    // The AC1018 file is built with valid checksums, while AC1021 is not checked and must be
    // accepted as not verifiable.
    EXPECT_EQ(reading->integrity,
              c.release == "AC1018" ? Integrity::Verified : Integrity::NotVerifiable);
    EXPECT_EQ(reading->drawing.version, c.release) << c.name;
    EXPECT_EQ(reading->drawing.layers, std::vector<std::string>{"0"}) << c.name;
    // The line, the circle, the inserted block's line and the attribute.
    EXPECT_EQ(reading->drawing.entities.size(), 4u) << c.name;
  }
}

TEST(DwgRead, RefusedAnswers) {
  // An answer that contradicts itself or the file is malformed. Unreadable is the verdict on the
  // file, for example when the answer reports damage or names another version than the file's.
  const DwgError malformed = DwgError::of(Kind::MalformedAnswer);
  const DwgError unreadable = DwgError::of(Kind::Unreadable);
  // The largest unsigned 64-bit number. With it as remarks and first note count, adding the second
  // count of 2 would wrap to 1 and seem to fit, so the sum has to be checked for overflow.
  const std::string max = "18446744073709551615";
  const auto notes = [](std::string_view list) { return "[" + std::string(list) + "]"; };
  struct Case {
    const char* name;
    std::optional<std::string> answer;
    DwgError expected;
    // Applies to the rows that leave it out, and must match the magic in their answers.
    std::string_view release = "AC1021";
  };
  // Rows fail at different stages. "ARC": 0 is refused because the census has no entry for a type
  // that does not occur. The codes 2147483648 and -2147483649 lie one beyond the 32-bit range.
  // Without $ACADVER the census still fits, and the drawing's version then differs from the magic.
  // EOF is not counted either, so its removal shows only when the remaining 53 groups are read.
  const Case cases[] = {
      {"no answer", std::nullopt, DwgError::of(Kind::NoAnswer)},
      {"not JSON", "kavrin", malformed},
      {"trailing characters", ok_answer("AC1021").text() + " x", malformed},
      {"format /2", ok_answer("AC1021").set("format", in_quotes("kavrin.dwg/2")).text(), malformed},
      {"magic of another file", ok_answer("AC1021").set("magic", in_quotes("AC1018")).text(),
       malformed},
      {"version of another release", ok_answer("AC1018").set("version", in_quotes("AC1015")).text(),
       unreadable, "AC1018"},
      {"ok without version", ok_answer("AC1021").drop("version").text(), unreadable},
      {"ok with an error", ok_answer("AC1021").set("error", in_quotes("damaged")).text(),
       malformed},
      {"unknown status", ok_answer("AC1021").set("status", in_quotes("done")).text(), malformed},
      {"damaged", error_answer("damaged").text(), unreadable},
      {"unsupported version", error_answer("unsupported_version").text(),
       DwgError::unsupported_release("AC1021")},
      {"error not_dwg", error_answer("not_dwg").text(), malformed},
      {"error null", error_answer("damaged").set("error", "null").text(), malformed},
      {"damaged without remarks", error_answer("damaged").drop("remarks").text(), malformed},
      {"duplicate remarks", ok_answer("AC1021").text().replace(1, 0, "\"remarks\": 0, "),
       malformed},
      {"duplicate ignored key", ok_answer("AC1021").text().replace(1, 0, "\"blocks\": 0, "),
       malformed},
      {"remarks -1", ok_answer("AC1021").set("remarks", "-1").text(), malformed},
      {"remarks 1.0", ok_answer("AC1021").set("remarks", "1.0").text(), malformed},
      {"remarks past 64 bits", ok_answer("AC1021").set("remarks", "18446744073709551616").text(),
       malformed},
      {"deep nesting", ok_answer("AC1021").set("blocks", std::string(100000, '[')).text(),
       malformed},
      {"odd groups", ok_answer("AC1021").set("groups", R"([0, "SECTION", 2])").text(), malformed},
      {"code 70.0", ok_answer("AC1021").groups("70,\"4\"", "70.0,\"4\"").text(), malformed},
      {"code 7e1", ok_answer("AC1021").groups("70,\"4\"", "7e1,\"4\"").text(), malformed},
      {"code \"70\"", ok_answer("AC1021").groups("70,\"4\"", "\"70\",\"4\"").text(), malformed},
      {"code 2147483648", ok_answer("AC1021").groups("70,\"4\"", "2147483648,\"4\"").text(),
       malformed},
      {"code -2147483649", ok_answer("AC1021").groups("70,\"4\"", "-2147483649,\"4\"").text(),
       malformed},
      {"value 4", ok_answer("AC1021").groups("70,\"4\"", "70,4").text(), malformed},
      {"extra ARC 0 in kinds",
       ok_answer("AC1021")
           .set("kinds", R"({"ARC": 0, "CIRCLE": 1, "INSERT": 1, "LINE": 2})")
           .text(),
       malformed},
      {"kinds without INSERT",
       ok_answer("AC1021").set("kinds", R"({"CIRCLE": 1, "LINE": 2})").text(), malformed},
      {"entities 3", ok_answer("AC1021").set("entities", "3").text(), malformed},
      {"no entities", ok_answer("AC1021").drop("entities").text(), malformed},
      {"remarks 3, notes 4",
       ok_answer("AC1021").set("remarks", "3").set("notes", notes(harmless_note("4"))).text(),
       malformed},
      {"note counts wrapping past remarks",
       ok_answer("AC1021")
           .set("remarks", max)
           .set("notes", notes(harmless_note(max) + ", " + harmless_note("2")))
           .text(),
       malformed},
      {"error note", ok_answer("AC1021").set("remarks", "9").set("notes", notes(kNoteError)).text(),
       unreadable},
      {"note with an unknown key",
       ok_answer("AC1021")
           .set("remarks", "1")
           .set("notes", R"([{"type": "Warning", "message": "m", "count": 1, "extra": 0}])")
           .text(),
       malformed},
      {"$ACADVER of another release", ok_answer("AC1021").groups("\"AC1021\"", "\"AC1015\"").text(),
       malformed},
      {"no $ACADVER", ok_answer("AC1021").groups("9,\"$ACADVER\",1,\"AC1021\",", "").text(),
       malformed},
      {"no EOF", ok_answer("AC1021").groups(",0,\"EOF\"", "").text(),
       DwgError::bad_groups(ReadError{53, ReadErrorKind::Truncated})},
  };
  for (const Case& c : cases) {
    FakeReader reader(c.answer);
    const auto reading = read(reader, file_of(c.release));
    ASSERT_FALSE(reading.ok()) << c.name;
    EXPECT_EQ(reading.error(), c.expected) << c.name;
    // Each of these refusals follows exactly one question: the file passed the first checks, and a
    // bad answer is not asked for again.
    EXPECT_EQ(reader.asked, 1) << c.name;
  }
}

// The reader holds a well-formed answer, so the refusal has to come from the file alone. The first
// three rows are stopped by version() and the last by the integrity check that read() makes before
// asking.
TEST(DwgRead, FilesTheReaderIsNotAskedAbout) {
  testing::R2000File damaged = testing::write_r2000({});
  // Changes one byte near the end of the objects, so that a stored CRC no longer fits.
  damaged.bytes[damaged.objects.end - 5] ^= 0x5A;
  const std::pair<std::string, DwgError> cases[] = {
      {"", DwgError::of(Kind::EmptyFile)},
      {"AC101", DwgError::of(Kind::NotDwg)},
      {"AC1009" + std::string(64, '\0'), DwgError::unsupported_release("AC1009")},
      {damaged.bytes, DwgError::of(Kind::Unreadable)},
  };
  for (const auto& [bytes, expected] : cases) {
    FakeReader reader(ok_answer("AC1015").text());
    const auto reading = read(reader, bytes);
    ASSERT_FALSE(reading.ok());
    EXPECT_EQ(reading.error(), expected) << bytes.substr(0, 6);
    EXPECT_EQ(reader.asked, 0) << bytes.substr(0, 6);
  }
}

}  // namespace
}  // namespace kavrin_io_dwg
