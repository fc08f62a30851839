/*
 * Checks the fixed codes and statuses of complaints, the text of system errors, and what
 * complain() writes in its two forms. The parameterized cases capture standard error and compare
 * it in full, so a missing or extra line break fails.
 */
#include <cerrno>

#include "kavrin_cli/complaint.hpp"
#include "testing.hpp"

namespace kavrin::out {
namespace {

using testing::Capture;

TEST(Complaint, KindsHaveTheirCodesAndStatuses) {
  EXPECT_EQ(code_of(Kind::Open), "open");
  EXPECT_EQ(code_of(Kind::Usage), "usage");
  EXPECT_EQ(code_of(Kind::Failed), "failed");
  EXPECT_EQ(code_of(Kind::Aborted), "aborted");
  EXPECT_EQ(status_of(Kind::Open), 2);
  EXPECT_EQ(status_of(Kind::Usage), 3);
  EXPECT_EQ(status_of(Kind::Failed), 3);
  EXPECT_EQ(status_of(Kind::Aborted), 3);
}

// The expected texts and numbers are those of Linux with the GNU C library.
TEST(Complaint, OsErrorIsTheSystemTextAndTheNumber) {
  EXPECT_EQ(os_error(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error(EEXIST), "File exists (os error 17)");
}

// One call of complain() and the exact bytes it must write; an empty text means silence.
struct ComplainCase {
  bool json;
  Kind kind;
  std::string message;
  std::string written;
};

class Complain : public testing::OutTest, public ::testing::WithParamInterface<ComplainCase> {};

TEST_P(Complain, WritesOneLineAndTheUsageText) {
  const auto& c = GetParam();
  JSON = c.json;
  // Has to start before the call, as it takes over descriptor 2.
  Capture error(2);
  // The usage text is passed in all cases, which shows that other kinds and the JSON form leave it
  // out.
  const int status = complain(c.kind, c.message, "usage: kavrin ...");
  EXPECT_EQ(error.text(), c.written);
  EXPECT_EQ(status, status_of(c.kind));
}

// The length 16 is given because the message contains a zero byte, at which a plain C string would
// end; é counts as two bytes. A backslash followed by n passes unchanged. An open result without a
// message writes nothing in either form, yet its status is still checked. In JSON the line break
// is escaped by the writer, so the output stays one line.
INSTANTIATE_TEST_SUITE_P(
    Forms, Complain,
    ::testing::Values(
        ComplainCase{false, Kind::Failed, "no run was begun", "kavrin: no run was begun\n"},
        ComplainCase{false, Kind::Usage, "unknown command x",
                     "kavrin: unknown command x\nusage: kavrin ...\n"},
        ComplainCase{false, Kind::Usage, "", "usage: kavrin ...\n"},
        ComplainCase{false, Kind::Open, "", ""},
        ComplainCase{false, Kind::Failed, std::string("a\nb\r\tc\x01\x1b\x7f\\n d\0é", 16),
                     "kavrin: a\\nb\\r\\tc\\x01\\x1b\\x7f\\n d\\x00é\n"},
        ComplainCase{true, Kind::Open, "", ""},
        ComplainCase{true, Kind::Usage, "",
                     R"({"error":{"code":"usage","message":"wrong use; kavrin --help says how","status":3}})"
                     "\n"},
        ComplainCase{true, Kind::Failed, "no run was begun",
                     R"({"error":{"code":"failed","message":"no run was begun","status":3}})"
                     "\n"},
        ComplainCase{true, Kind::Open, "conflicts \"x\"\n",
                     R"({"error":{"code":"open","message":"conflicts \"x\"\n","status":2}})"
                     "\n"}));

}  // namespace
}  // namespace kavrin::out
