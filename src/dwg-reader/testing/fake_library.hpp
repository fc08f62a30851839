#pragma once
// A DWG reading library that reads nothing: it raises the notes it was given and returns the
// document or the failure it was given, and counts how often it was asked.

#include <string>
#include <utility>
#include <vector>

#include "kavrin_dwg/read.hpp"

namespace kavrin_dwg::testing {

class FakeLibrary final : public Library {
 public:
  explicit FakeLibrary(Reading reading) : reading_(std::move(reading)) {}

  Reading read(std::string_view, const Settings& settings, NoteSink& sink) override {
    ++asked;
    last_settings = settings;
    for (const auto& [type, message] : notes) sink.note(type, message);
    return reading_;
  }

  std::vector<std::pair<NoteType, std::string>> notes;
  int asked = 0;
  Settings last_settings;

 private:
  Reading reading_;
};

}  // namespace kavrin_dwg::testing
