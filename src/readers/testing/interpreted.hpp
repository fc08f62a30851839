#pragma once
// Test support: every answer of the PDF reader must read as the sheets module reads it, to a
// document for "ok" and to the error it names otherwise.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "answer_view.hpp"
#include "kavrin_sheets/answer.hpp"

namespace kavrin_readers::testing {

inline std::optional<kavrin_sheets::Document> interpreted(const std::string& pdf,
                                                          const std::string& answer) {
  using kavrin_sheets::PdfError;
  auto read = kavrin_sheets::answer::interpret(pdf, answer);
  if (const auto refused = kavrin_sheets::answer::check_pdf(pdf)) {
    EXPECT_FALSE(read.ok());
    return std::nullopt;
  }
  const AnswerView view(answer);
  if (view.status() == "ok") {
    EXPECT_TRUE(read.ok()) << "refused: " << static_cast<int>(read.error());
    if (!read.ok()) return std::nullopt;
    EXPECT_EQ(read->pages.size(), view.page_count());
    return std::move(read.value());
  }
  const std::string error = view.error();
  const PdfError want = error == "damaged"     ? PdfError::Damaged
                        : error == "encrypted" ? PdfError::Encrypted
                        : error == "too_large" ? PdfError::TooLarge
                                               : PdfError::ReaderFailed;
  EXPECT_FALSE(read.ok());
  if (!read.ok()) {
    EXPECT_EQ(read.error(), want) << error;
  }
  return std::nullopt;
}

}  // namespace kavrin_readers::testing
