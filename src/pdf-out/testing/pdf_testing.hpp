#pragma once
// Test support for PDF output: the pinned font files, and running the outside programs that
// read our files (qpdf, poppler-utils, mupdf-tools, ghostscript, fontTools) on bytes we wrote.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace kavrin_pdf_out::testing {

// The six faces of the PDF output, in face order.
inline constexpr const char* kFaceFiles[6] = {
    "ibm-plex-sans-latin-400-normal.woff",     "ibm-plex-sans-latin-ext-400-normal.woff",
    "ibm-plex-sans-greek-400-normal.woff",     "ibm-plex-sans-cyrillic-400-normal.woff",
    "ibm-plex-sans-latin-600-normal.woff",     "ibm-plex-sans-latin-ext-600-normal.woff"};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline std::string face_file(int face) {
  return read_file(std::string(KAVRIN_FONT_FILES) + "/" + kFaceFiles[face]);
}

// A scratch folder for one test, removed afterwards.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    pattern += "/kavrin-pdf-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no scratch folder";
    folder_ = pattern;
  }
  ~Scratch() { (void)std::system(("rm -rf '" + folder_ + "'").c_str()); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // Writes `bytes` to the file `name` in the folder; answers its path.
  std::string put(const std::string& name, std::string_view bytes) const {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs a shell command, capturing its standard output and error.
inline Ran run(const Scratch& scratch, const std::string& command) {
  const std::string err = scratch.folder() + "/stderr.txt";
  Ran ran;
  FILE* pipe = ::popen((command + " 2>'" + err + "'").c_str(), "r");
  if (pipe == nullptr) return ran;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) ran.out.append(buffer, n);
  const int status = ::pclose(pipe);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ran.err = read_file(err);
  return ran;
}

// mutool's standard error without the notice of a build without colour management, which it
// prints for every file.
inline std::string without_icc_notice(std::string err) {
  const std::string notice = "warning: ICC support is not available\n";
  if (err.rfind(notice, 0) == 0) err.erase(0, notice.size());
  return err;
}

}  // namespace kavrin_pdf_out::testing
