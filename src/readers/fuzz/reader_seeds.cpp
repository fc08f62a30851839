// Writes the object writer's fixtures as the first inputs of the PDF reader's fuzz target into
// its folder below the corpus folder named on the command line.
#include <string>

#include "fixtures.hpp"
#include "seed_files.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  bool ok = true;
  const std::string folder = std::string(argv[1]) + "/pdf_reader_fuzz";
  for (const auto& fixture : kavrin_readers::testing::writer_fixtures()) {
    if (fixture.pdf.size() > 4096) continue;  // the short run reads no more
    ok &= kavrin_fuzz::put_seed(folder, fixture.name, fixture.pdf);
  }
  return ok ? 0 : 1;
}
