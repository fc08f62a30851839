/*
 * Checks the answer framing and the client's book-keeping without a running kernel. A client
 * subclass replaces the exchange with a queue of prepared answers and records each request, so a
 * test can compare both the decoded result and the exact text sent. Since handles are looked up
 * before a request is made, most tests first open a document and read a label that brings in a
 * shape. Answers are used strictly in order, so each must be queued before the call that consumes
 * it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <deque>
#include <string>

#include "kavrin_solid/kernel/wire.hpp"

namespace kavrin_solid::kernel::wire {
namespace {

// A client whose kernel answers from a script and notes every request.
class Scripted : public Client {
 public:
  // Taken from the front, one per exchange.
  std::deque<std::string> answers;
  std::vector<std::string> requests;

  // Frames the value through ok_answer, so these tests also run read_answer. The value must be
  // JSON text, with strings in their own quotes.
  void answer(std::string_view json_value, std::string_view tail = {}) {
    answers.push_back(ok_answer(json_value, tail));
  }

 protected:
  // The payload is ignored. A call with no prepared answer fails with "script ended" and does not
  // block, yet its request is still recorded.
  Result<std::string> exchange(std::string_view request, std::string_view) override {
    requests.emplace_back(request);
    if (answers.empty()) return kavrin_model::fail(KernelError{"script ended"});
    std::string next = std::move(answers.front());
    answers.pop_front();
    return next;
  }
};

// Lets a test compare error texts directly; a call that succeeds unexpectedly shows up as "<ok>"
// in the failure message.
template <class T>
std::string error_of(const Result<T>& result) {
  return result.ok() ? std::string("<ok>") : result.error().text;
}

TEST(Answer, FramingAndItsReasons) {
  const std::string good = ok_answer("[1,2]", "tail");
  auto read = read_answer(good);
  ASSERT_TRUE(std::holds_alternative<Answer>(read.outcome));
  EXPECT_EQ(std::get<Answer>(read.outcome).tail, "tail");
  // Folds the three outcomes into one string; the "error " prefix tells a kernel error from a
  // framing fault.
  const auto reason = [](std::string_view bytes) {
    auto r = read_answer(bytes);
    if (auto* why = std::get_if<Unreadable>(&r.outcome)) return why->reason;
    if (auto* error = std::get_if<KernelError>(&r.outcome)) return "error " + error->text;
    return std::string("<answer>");
  };
  EXPECT_EQ(reason(""), "none");
  // The explicit lengths are needed because the text contains zero bytes, where a plain literal
  // would end.
  EXPECT_EQ(reason(std::string("\x02\0\0", 3)), "short");
  // Announces nine bytes of JSON but carries two.
  EXPECT_EQ(reason(std::string("\x09\0\0\0{}", 6)), "cut");
  EXPECT_EQ(reason(std::string("\x02\0\0\0{}", 6)), "neither ok nor error");
  EXPECT_EQ(reason(error_answer("cut: boom")), "error cut: boom");
  // The length 0x0c is 12, exactly the size of the object. Its error is a number, so the text
  // falls back to "failed".
  EXPECT_EQ(reason(std::string("\x0c\0\0\0{\"error\":17}", 16)), "error failed");
  // The length 3 takes in the x, so it is left over inside the JSON and is not a tail.
  EXPECT_NE(reason(std::string("\x03\0\0\0{}x", 7)), "<answer>");  // trailing characters
}

TEST(Client, LooksHandlesUpBeforeAsking) {
  Scripted k;
  EXPECT_EQ(error_of(k.volume(7)), "no shape 7");
  EXPECT_EQ(error_of(k.cut(5, 6)), "no shape 5");
  EXPECT_EQ(error_of(k.roots(3)), "no document 3");
  // None of the failed look-ups above may have reached the kernel.
  EXPECT_TRUE(k.requests.empty());

  k.answer("1");
  ASSERT_EQ(k.open("ISO-10303-21;").value(), 1u);
  // The last entry brings in shape 4, which makes the first operand of the cut below known, so
  // that the error must name 9.
  k.answer("[\"Plate\",false,0,[1,0,0,0,0,1,0,0,0,0,1,0],4]");
  const auto info = k.label(1, 1);
  ASSERT_TRUE(info.ok()) << info.error().text;
  EXPECT_EQ(info->name, "Plate");
  EXPECT_FALSE(info->referred);  // 0 is none
  EXPECT_EQ(info->shape, 4u);
  EXPECT_EQ(error_of(k.cut(4, 9)), "no shape 9");

  k.answer("null");
  ASSERT_TRUE(k.close(1).ok());
  // Taken after the first close, so the comparison shows that the second one sends nothing.
  const std::size_t asked = k.requests.size();
  EXPECT_EQ(error_of(k.close(1)), "no document 1");
  EXPECT_EQ(k.requests.size(), asked);
}

TEST(Client, ReleaseForgetsTheShapesFromTheMarkOnButNotDocuments) {
  Scripted k;
  k.answer("2");
  ASSERT_TRUE(k.open("").ok());
  k.answer("[\"a\",true,null,[1,0,0,0,0,1,0,0,0,0,1,0],null]");
  // A null shape must not be entered as handle 0, which the next line confirms.
  EXPECT_FALSE(k.label(2, 1)->shape);  // nothing entered
  EXPECT_FALSE(k.holds_shape(0));
  k.answer("3");
  ASSERT_EQ(k.mark().value(), 3u);
  k.answer("[\"b\",false,5,[1,0,0,0,0,1,0,0,0,0,1,0],3]");
  EXPECT_EQ(k.label(2, 2)->referred, 5u);
  // Shape 3 is already held, so these handles extend it to the single span [3,7).
  k.answer("[4,5,6]");
  ASSERT_TRUE(k.subs(3, ShapeKind::Face).ok());
  EXPECT_EQ(k.requests.back(), R"(["subs",3,"face"])");
  k.answer("null");
  // Cuts through the middle of that span, leaving [3,5): 4 stays known and 5 does not.
  ASSERT_TRUE(k.release_since(5).ok());
  EXPECT_TRUE(k.holds_shape(4));
  EXPECT_EQ(error_of(k.volume(5)), "no shape 5");
  k.answer("null");
  // The mark equals the start of the span, so the whole span goes, while the document remains
  // open.
  ASSERT_TRUE(k.release_since(3).ok());
  EXPECT_EQ(error_of(k.volume(3)), "no shape 3");
  EXPECT_TRUE(k.holds_document(2));
}

TEST(Client, AnswersWithTooFewNumbersOrOfTheWrongShape) {
  Scripted k;
  k.answer("1");
  ASSERT_TRUE(k.open("").ok());
  // Only eleven placement numbers. The shape handle 7 comes after them in the answer and must not
  // be entered when the reading fails.
  k.answer("[\"p\",false,null,[1,0,0,0,0,1,0,0,0,0,1],7]");
  EXPECT_EQ(error_of(k.label(1, 1)), "a placement with fewer than twelve numbers");
  EXPECT_FALSE(k.holds_shape(7));
  k.answer("[\"p\",false,null,[1,0,0,0,0,1,0,0,0,0,1,0],7]");
  ASSERT_TRUE(k.label(1, 1).ok());

  // Each row is tied by its index to one call below, so a row inserted in the middle shifts the
  // rest. Shape 7 serves as body, face and edge alike, since the client checks only that it is
  // held.
  const struct {
    std::string answer;
    std::string text;
  } cases[] = {
      {"[1,2]", "the kernel answered with fewer than three numbers"},
      {"[1,2,3,4,5,6,7,8]", "an inertia matrix with fewer than nine numbers"},
      {"[0,1,0]", "parameter bounds with fewer than four numbers"},
      {"[-1,0]", "an edge of the face is not an edge of the shape"},
      {"[\"cylinder\",[0,0,0],[0,0,1]]", "memory error: malformed cylinder geometry result"},
      {"[\"circle\",[0,0,0],[0,0,1],[1,0,0]]", "memory error: malformed circle geometry result"},
      {"\"x\"", "the kernel's answer cannot be read: expected a number, found string \"x\""},
  };
  k.answer(cases[0].answer);
  EXPECT_EQ(error_of(k.centre(7)), cases[0].text);
  k.answer(cases[1].answer);
  EXPECT_EQ(error_of(k.inertia(7)), cases[1].text);
  k.answer(cases[2].answer);
  EXPECT_EQ(error_of(k.uv(7)), cases[2].text);
  k.answer(cases[3].answer);
  EXPECT_EQ(error_of(k.edges_of(7, 7)), cases[3].text);
  k.answer(cases[4].answer);
  EXPECT_EQ(error_of(k.surface(7)), cases[4].text);
  k.answer(cases[5].answer);
  EXPECT_EQ(error_of(k.curve(7)), cases[5].text);
  k.answer(cases[6].answer);
  EXPECT_EQ(error_of(k.volume(7)), cases[6].text);
}

TEST(Client, GeometryAnswersAndNumbersThatAreNotFinite) {
  Scripted k;
  k.answer("1");
  ASSERT_TRUE(k.open("").ok());
  k.answer("[\"p\",false,null,[1,0,0,0,0,1,0,0,0,0,1,0],1]");
  ASSERT_TRUE(k.label(1, 1).ok());
  k.answer("[\"cylinder\",[1,2,3],[0,0,1],4.0]");
  EXPECT_EQ(k.surface(1).value(), (Surface{Surface::Cylinder{{1, 2, 3}, {0, 0, 1}, 4}}));
  // A kind the client does not know is accepted as "other", not refused.
  k.answer("[\"bspline\",[0,0,0],[0,0,0],0]");
  EXPECT_EQ(count_name(k.surface(1).value()), "other");
  k.answer("[\"circle\",[0,0,0],[0,0,1],[1,0,0],4]");
  EXPECT_EQ(k.curve(1).value(), (EdgeCurve{EdgeCurve::Circle{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 4}}));
  k.answer("[\"ellipse\",[0,0,0],[0,0,1],[1,0,0],0]");
  EXPECT_TRUE(std::holds_alternative<EdgeCurve::Other>(k.curve(1)->kind));
  // Null stands for a number that is not finite, so the call succeeds with NaN.
  k.answer("null");
  EXPECT_TRUE(std::isnan(k.volume(1).value()));
  k.answer("2");
  // The same rule in the other direction: NaN in the placement is written as null, and the finite
  // numbers keep a decimal point.
  ASSERT_TRUE(k.moved(1, Placement{{1, 0, 0, NAN, 0, 1, 0, 0, 0, 0, 1, 0}}).ok());
  EXPECT_EQ(k.requests.back(), R"(["moved",1,[1.0,0.0,0.0,null,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0]])");
}

TEST(Client, MeshBlocksAreCheckedInTurn) {
  Scripted k;
  k.answer("1");
  ASSERT_TRUE(k.open("").ok());
  k.answer("[\"p\",false,null,[1,0,0,0,0,1,0,0,0,0,1,0],1]");
  ASSERT_TRUE(k.label(1, 1).ok());
  std::string tail;
  // Writes a word low byte first, the order in which `block` reads it.
  const auto put = [&](std::uint32_t word) {
    for (int i = 0; i < 4; ++i) tail.push_back(static_cast<char>(word >> (8 * i)));
  };
  // The tail holds 9 position words, 9 normal words and 3 index words, 84 bytes in all, as [3,1,0]
  // requires.
  for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) put(std::bit_cast<std::uint32_t>(f));
  for (int i = 0; i < 9; ++i) put(std::bit_cast<std::uint32_t>(i % 3 == 2 ? 1.f : 0.f));
  for (std::uint32_t i : {0u, 1u, 2u}) put(i);
  k.answer("[3,1,0]", tail);
  const auto mesh = k.mesh(1, 0.1, 0.5);
  ASSERT_TRUE(mesh.ok()) << mesh.error().text;
  EXPECT_EQ(mesh->positions.size(), 9u);
  EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_TRUE(mesh->groups.empty());
  // With one group announced, the same tail lacks the last 12 bytes: the first three blocks fit
  // and the fourth fails.
  k.answer("[3,1,1]", tail);
  EXPECT_EQ(error_of(k.mesh(1, 0.1, 0.5)),
            "the kernel's answer cannot be read: triangles shorter than announced");
}

}  // namespace
}  // namespace kavrin_solid::kernel::wire
