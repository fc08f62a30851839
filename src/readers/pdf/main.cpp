// kavrin-pdf: a PDF on standard input, its pages as "kavrin.pdf/1" on standard output.
#include <cstdint>
#include <string>
#include <vector>

#include "kavrin_readers/io.hpp"
#include "kavrin_readers/pdf.hpp"
#include "kavrin_readers/sandbox.hpp"

int main() {
  using namespace kavrin_readers;
  sandbox::enter({.address_space = 8ull << 30, .cpu_seconds = 0});
  bool too_long = false;
  const auto input = read_input(pdf::kInputLimit, too_long);
  // A failed read ends without an answer, while input past the limit still gets a proper
  // "too_large" answer below.
  if (!input && !too_long) return 1;
  // The CPU limit grows with the input: 5 MiB give 10 × (60 + 2 × 5) = 700. Parsing starts after
  // seal() has succeeded.
  const std::uint64_t mib = input ? input->bytes().size() >> 20 : 0;
  sandbox::limit_cpu(10 * (60 + 2 * mib));
  if (!sandbox::seal()) return 1;
  const auto pieces = input ? pdf::answer_pieces(input->bytes(), pdf::answer_limit(input->bytes().size()))
                            : std::vector{pdf::error_answer("too_large")};
  for (const std::string& piece : pieces) {
    if (!write_output(piece)) return 1;
  }
  return 0;
}
