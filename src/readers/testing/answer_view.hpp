/*
 * Splits an answer at its four-byte length into parsed JSON and raw raster bytes, then offers
 * short lookups into the JSON for tests. The constructor reports no error: it returns early and
 * leaves framed false. The string lookups tolerate missing members, whereas the page, list and
 * number lookups dereference what they find, so a test checks status() before using them.
 */
#pragma once
// Test support: a PDF answer taken apart into its JSON head and raster area.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/value.hpp"

namespace kavrin_readers::testing {

using kavrin_model::json::Value;

struct AnswerView {
  Value head;
  std::string rasters;
  bool framed = false;

  explicit AnswerView(const std::string& answer) {
    if (answer.size() < 4) return;
    std::uint32_t n = 0;
    // The cast to unsigned char keeps bytes from 128 up from being sign-extended into the higher
    // bits. The bytes 44, 1, 0, 0 give 300.
    for (int i = 0; i < 4; ++i) n |= std::uint32_t{static_cast<unsigned char>(answer[i])} << (8 * i);
    // The sum is made in size_t so that a length near the 32-bit maximum does not wrap where
    // size_t is wider.
    if (answer.size() < 4 + std::size_t{n}) return;
    auto parsed = kavrin_model::json::parse(std::string_view(answer).substr(4, n));
    if (!parsed) return;
    head = std::move(parsed.value());
    rasters = answer.substr(4 + n);
    framed = true;
  }

  std::string text(const char* key) const { return string_of(head, key); }
  std::string status() const { return text("status"); }
  std::string error() const { return text("error"); }

  std::size_t page_count() const {
    const Value* pages = head.as_object()->find("pages");
    return pages && pages->as_array() ? pages->as_array()->size() : 0;
  }
  const Value& page(std::size_t i = 0) const {
    return head.as_object()->find("pages")->as_array()->at(i);
  }
  // The reference points into head and is valid only while the view lives.
  const kavrin_model::json::Array& list(const char* key, std::size_t page_index = 0) const {
    return *page(page_index).as_object()->find(key)->as_array();
  }
  // The "skipped" counts of a page, as "name=count" joined by spaces.
  std::string skipped(std::size_t page_index = 0) const {
    std::string out;
    const Value* s = page(page_index).as_object()->find("skipped");
    for (const auto& member : *s->as_object()) {
      // Two members might read "paths_over_limit=2 texts_over_limit=1".
      out += (out.empty() ? "" : " ") + member.key + "=" +
             std::to_string(member.value.as_number()->u);
    }
    return out;
  }

  // A missing key, a value that is not a string and an empty string all give "".
  static std::string string_of(const Value& v, const char* key) {
    const Value* found = v.as_object() ? v.as_object()->find(key) : nullptr;
    return found && found->as_string() ? *found->as_string() : "";
  }
  static double number(const Value& v, const char* key) {
    return v.as_object()->find(key)->as_number()->as_f64();
  }
  static std::vector<double> numbers(const Value& v, const char* key) {
    std::vector<double> out;
    for (const Value& item : *v.as_object()->find(key)->as_array()) {
      out.push_back(item.as_number()->as_f64());
    }
    return out;
  }
};

}  // namespace kavrin_readers::testing
