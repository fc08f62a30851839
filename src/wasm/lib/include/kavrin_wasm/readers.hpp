#pragma once
// The readers of a run in the module: questions to the host, named by the kind of reader and the
// content id of what it is asked to read.

#include <optional>
#include <string>
#include <string_view>

#include "kavrin_sheets/model.hpp"
#include "kavrin_sheets/ocr.hpp"
#include "kavrin_wasm/host.hpp"

namespace kavrin_wasm {

// "pdf " + the PDF's content id; the answer is the PDF answer, or none.
class PdfQuestions final : public kavrin_sheets::Reader {
 public:
  explicit PdfQuestions(Host& host) : host_(host) {}
  std::optional<std::string> read(std::string_view pdf) override;

 private:
  Host& host_;
};

// "ocr " + the picture's content id. While preparing, an unanswered question gets an answer
// without words, so the pass goes on to the questions after it; a run never gets that answer.
class OcrQuestions final : public kavrin_sheets::ocr::Recogniser {
 public:
  OcrQuestions(Host& host, bool preparing) : host_(host), preparing_(preparing) {}
  std::optional<std::string> read(std::string_view pgm) override;

 private:
  Host& host_;
  bool preparing_;
};

}  // namespace kavrin_wasm
