/*
 * Turns an error into one line of text: a prefix for its kind, then its detail. Text takes the
 * detail from the nested text_error, and Mismatch is a fixed sentence without any.
 */
#include "kavrin_report/model/error.hpp"

namespace kavrin_report::model {

std::string ReportError::display() const {
  switch (kind) {
    case Kind::Decision: return "decision does not belong to this result: " + text;
    case Kind::Text: return "text: " + text_error.display();
    case Kind::Write: return "write: " + text;
    case Kind::Unavailable: return "not available: " + text;
    case Kind::Request: return "invalid request: " + text;
    case Kind::Mismatch: return "the result was not calculated from these inputs with these settings";
  }
  kavrin_model::fatal("ReportError::display of an unknown kind");
}

}  // namespace kavrin_report::model
