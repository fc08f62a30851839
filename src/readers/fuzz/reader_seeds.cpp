// Writes the object writer's fixtures as the first inputs of the PDF reader's fuzz target into
// its folder below the corpus folder named on the command line.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "fixtures.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = std::string(argv[1]) + "/pdf_reader_fuzz";
  ::mkdir(argv[1], 0755);
  ::mkdir(folder.c_str(), 0755);
  for (const auto& fixture : kavrin_readers::testing::writer_fixtures()) {
    if (fixture.pdf.size() > 4096) continue;  // the short run reads no more
    std::FILE* file = std::fopen((folder + "/seed-" + fixture.name).c_str(), "wb");
    if (!file) return 1;
    std::fwrite(fixture.pdf.data(), 1, fixture.pdf.size(), file);
    std::fclose(file);
  }
  return 0;
}
