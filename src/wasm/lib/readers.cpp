/*
 * Turns each read into one host question named by the content id of its bytes, so equal bytes ask
 * the same question; the bytes themselves go along as input.
 */
#include "kavrin_wasm/readers.hpp"

#include "kavrin_model/ids.hpp"

namespace kavrin_wasm {

std::optional<std::string> PdfQuestions::read(std::string_view pdf) {
  return host_.tool("pdf " + kavrin_model::ids::content_id(pdf), pdf);
}

std::optional<std::string> OcrQuestions::read(std::string_view pgm) {
  std::optional<std::string> answer = host_.tool("ocr " + kavrin_model::ids::content_id(pgm), pgm);
  if (!answer && preparing_) return std::string(R"({"format":"kavrin.ocr/1","status":"ok","words":[]})");
  return answer;
}

}  // namespace kavrin_wasm
