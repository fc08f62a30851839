#pragma once
// A catalogue text for the PDF report, its failure as the report's error.

#include <string>
#include <string_view>

#include "kavrin_report/model/error.hpp"
#include "kavrin_report/text/message.hpp"

namespace kavrin_report::pdf {

inline model::ReportResult<std::string> say(std::string_view locale, std::string_view key,
                                            const text::Params& params = {}) {
  auto said = text::message(locale, key, params);
  if (!said) return kavrin_model::fail(model::ReportError::of_text(std::move(said).error()));
  return std::move(said).value();
}

}  // namespace kavrin_report::pdf
