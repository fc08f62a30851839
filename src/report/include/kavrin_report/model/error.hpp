#pragma once
// The one error of the reports.

#include <string>
#include <variant>

#include "kavrin_report/text/message.hpp"

namespace kavrin_report::model {

struct ReportError {
  enum class Kind { Decision, Text, Write, Unavailable, Request, Mismatch };
  Kind kind = Kind::Request;
  std::string text;                // Decision, Write, Unavailable, Request
  text::TextError text_error;      // Text

  static ReportError decision(std::string text) { return {Kind::Decision, std::move(text), {}}; }
  static ReportError of_text(text::TextError error) { return {Kind::Text, {}, std::move(error)}; }
  static ReportError write(std::string text) { return {Kind::Write, std::move(text), {}}; }
  static ReportError unavailable(std::string text) {
    return {Kind::Unavailable, std::move(text), {}};
  }
  static ReportError request(std::string text) { return {Kind::Request, std::move(text), {}}; }
  static ReportError mismatch() { return {Kind::Mismatch, {}, {}}; }

  // "decision does not belong to this result: …", "text: NoMessage(\"…\")", "write: …",
  // "not available: …", "invalid request: …", or the mismatch sentence.
  std::string display() const;
  bool operator==(const ReportError&) const = default;
};

template <class T>
using ReportResult = kavrin_model::Result<T, ReportError>;

}  // namespace kavrin_report::model
