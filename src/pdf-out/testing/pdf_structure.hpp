#pragma once
// Test support: the objects and streams of a PDF file we wrote, found by plain text search.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kavrin_zip/inflate.hpp"

namespace kavrin_pdf_out::testing {

// The text of object `number` from "n 0 obj" to "endobj"; empty when there is none.
inline std::string object(std::string_view pdf, int number) {
  const std::string start = "\n" + std::to_string(number) + " 0 obj\n";
  const auto at = pdf.find(start);
  if (at == std::string_view::npos) return {};
  const auto end = pdf.find("\nendobj\n", at);
  return std::string(pdf.substr(at + start.size(), end - at - start.size()));
}

// The data of the stream object `number`, inflated when it is FlateDecode.
inline std::string stream(std::string_view pdf, int number) {
  const std::string text = object(pdf, number);
  const auto begin = text.find(">>\nstream\n");
  const auto end = text.rfind("\nendstream");
  if (begin == std::string::npos || end == std::string::npos) return {};
  std::string data = text.substr(begin + 10, end - begin - 10);
  if (text.substr(0, begin).find("/FlateDecode") == std::string::npos) return data;
  auto inflated = kavrin_zip::inflate(std::string_view(data).substr(2, data.size() - 6), 1u << 30);
  if (!inflated) ADD_FAILURE() << "stream " << number << " does not inflate";
  return inflated ? *inflated : std::string();
}

}  // namespace kavrin_pdf_out::testing
