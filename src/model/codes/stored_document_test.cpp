/*
 * Compares the document compiled into the program with the JSON file in the source tree, which
 * must therefore be present where the test runs.
 */
#include "kavrin_model/codes/stored_document.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// The source file beside this test, read at test time to compare with the compiled-in bytes.
std::string source_file_bytes() {
  // Only the tail is swapped: src/model/codes/stored_document_test.cpp becomes
  // src/model/contracts/v1/codes.json. Were that tail not in __FILE__, rfind would give npos and
  // replace would throw.
  std::string path = __FILE__;
  path.replace(path.rfind("codes/stored_document_test.cpp"), std::string::npos,
               "contracts/v1/codes.json");
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StoredDocument, IsTheSourceFileByteForByte) {
  const std::string_view stored = kavrin_model::codes::stored_document();
  const std::string file = source_file_bytes();
  ASSERT_EQ(stored.size(), file.size());
  EXPECT_TRUE(stored == file);
  EXPECT_EQ(stored.substr(0, 15), "{\n \"schema\": 1,");
  EXPECT_EQ(stored.substr(stored.size() - 2), "}\n");
}

}  // namespace
