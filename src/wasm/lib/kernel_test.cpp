// The page's kernel as the core module reaches it through the host: the probe, and answers
// that cannot be read.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kavrin_solid/kernel/wire.hpp"
#include "kavrin_wasm/kernel.hpp"
#include "state_fixture.hpp"

namespace kavrin_wasm {
namespace {

namespace wire = kavrin_solid::kernel::wire;

// A host whose kernel gives one scripted answer to every request, and records the requests.
class KernelHost final : public Host {
 public:
  std::optional<std::string> answer;
  std::vector<std::string> requests;

  double now_ms() override { return 0; }
  void progress(std::int32_t, std::uint32_t, std::int32_t) override {}
  void partial(std::string_view) override {}
  std::optional<std::string> tool(std::string_view, std::string_view) override { return std::nullopt; }
  std::optional<std::string> kernel(std::string_view request, std::string_view) override {
    requests.emplace_back(request);
    return answer;
  }
};

TEST(HostKernel, OnlyOkTrueIsAKernel) {
  const struct {
    std::optional<std::string> answer;
    bool ready;
  } cases[] = {
      {std::nullopt, false},
      {wire::ok_answer("true"), true},
      {wire::ok_answer("false"), false},
      {wire::ok_answer("1"), false},
      {wire::error_answer("no operation ready"), false},
      {std::string("\x09\0\0\0{\"ok\":true", 12), false},  // cut
      {wire::ok_answer("true") + "tail", true},
  };
  for (const auto& c : cases) {
    KernelHost host;
    host.answer = c.answer;
    HostKernel kernel(host);
    EXPECT_EQ(kernel.ready(), c.ready) << c.answer.value_or("(none)");
    EXPECT_EQ(host.requests, std::vector<std::string>{R"(["ready"])"});
  }
}

TEST(HostKernel, NoAnswerIsTheReasonNone) {
  KernelHost host;
  HostKernel kernel(host);
  const auto marked = kernel.mark();
  ASSERT_FALSE(marked.ok());
  EXPECT_EQ(marked.error().text, "the kernel's answer cannot be read: none");
  host.answer = std::string("\x01\0", 2);
  EXPECT_EQ(kernel.mark().error().text, "the kernel's answer cannot be read: short");
}

}  // namespace
}  // namespace kavrin_wasm
