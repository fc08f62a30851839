#pragma once
// The models the host's own tests read in process: every STEP fixture that reads (but the two
// larger perforated plates, which add nothing the 10 × 10 one does not show) and OCCT's sample
// files where installed.

#include <STEPControl_Reader.hxx>
#include <TopoDS_Shape.hxx>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kavrin_occt::host::testing {

inline std::vector<std::pair<std::string, TopoDS_Shape>> models() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(KAVRIN_STEP_FIXTURES)) {
    const std::string name = entry.path().filename().string();
    // The broken files hold no solid, and one of them crashes OCCT's reader outside the host.
    if (name == "perforated-30.step" || name == "perforated-60.step" || name.starts_with("broken-")) {
      continue;
    }
    paths.push_back(entry.path().string());
  }
  for (const char* sample : {"screw.step", "linkrods.step"}) {
    const std::string path = std::string("/usr/share/opencascade/data/step/") + sample;
    if (std::filesystem::exists(path)) paths.push_back(path);
  }
  std::vector<std::pair<std::string, TopoDS_Shape>> out;
  for (const std::string& path : paths) {
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone || reader.TransferRoots() == 0) continue;
    out.emplace_back(path, reader.OneShape());
  }
  return out;
}

}  // namespace kavrin_occt::host::testing
