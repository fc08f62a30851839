#pragma once
// The normalized export: one row per position with short tokens for its changes and findings.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/json/value.hpp"

namespace kavrin::normalized {

kavrin_model::json::Value export_result(const kavrin_model::contract::RunResult& result);

std::string show(const kavrin_model::contract::Value& value);

std::string circle(std::string_view name, const std::optional<kavrin_model::contract::Box>& box);

std::string token(const kavrin_model::contract::Change& change);

// Decimal text of a double: shortest round-trip digits, never an exponent, "-" for negative
// numbers and -0, "NaN", "inf", "-inf".
std::string decimal(double value);

}  // namespace kavrin::normalized
