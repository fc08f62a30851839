// Writes the seed files of the DWG reading fuzz target into its folder below the corpus folder
// named on the command line: the test writer's files and, when present, the real samples.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/dwg_writer.hpp"
#include "seed_files.hpp"

int main(int argc, char** argv) {
  using namespace kavrin_io_dwg::testing;
  if (argc != 2) return 2;
  bool ok = true;
  const std::string folder = std::string(argv[1]) + "/dwg_read_fuzz";
  ok &= kavrin_fuzz::put_seed(folder, "r2000", write_r2000({}).bytes);
  ok &= kavrin_fuzz::put_seed(folder, "r14", write_r2000({.release = "AC1014"}).bytes);
  // A whole drawing: a line and an entity of a class.
  R2000Drawing drawing;
  drawing.classes = {{500, "WIPEOUT", "AcDbWipeout"}};
  drawing.entities.resize(2);
  drawing.entities[0].points = {{0, 0, 0}, {10, 5, 0}};
  drawing.entities[1].kind = DwgEntity::Kind::Custom;
  drawing.entities[1].class_number = 500;
  ok &= kavrin_fuzz::put_seed(folder, "r2000_drawing", write_r2000(r2000_drawing(drawing)).bytes);
  // The same with a block and a reference to it, in the encodings of 2018 and 2007.
  drawing.blocks = {{"HOLE", {0, 0, 0}, {drawing.entities[0]}}};
  drawing.entities.resize(3);
  drawing.entities[2].kind = DwgEntity::Kind::Insert;
  drawing.entities[2].points = {{5, 5, 0}};
  ok &= kavrin_fuzz::put_seed(folder, "r2018_drawing", write_r2004(r2004_drawing(drawing)).bytes);
  ok &= kavrin_fuzz::put_seed(folder, "r2007_drawing", write_r2007(r2007_drawing(drawing)).bytes);
  R2004Layout layout;
  layout.sections = {{"AcDb:Header", "header"}, {"AcDb:Classes", "classes"},
                     {"AcDb:Handles", "handles"}, {"AcDb:AcDbObjects", std::string(100, 'o')}};
  ok &= kavrin_fuzz::put_seed(folder, "r2004", write_r2004(layout).bytes);
  ok &= kavrin_fuzz::put_seed(folder, "r2007", write_r2007({.sections = layout.sections}).bytes);
  const std::filesystem::path samples = KAVRIN_CAD_SAMPLES;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(samples, error)) {
    if (entry.path().extension() != ".dwg") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ok &= kavrin_fuzz::put_seed(folder, entry.path().stem().string(), bytes.str());
  }
  return ok ? 0 : 1;
}
