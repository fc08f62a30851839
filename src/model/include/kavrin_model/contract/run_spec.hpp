#pragma once
// The run specification: what one comparison run compares and how.

#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "kavrin_model/contract/contract_error.hpp"
#include "kavrin_model/contract/cost_profile.hpp"
#include "kavrin_model/contract/manual_match.hpp"
#include "kavrin_model/contract/run_input.hpp"
#include "kavrin_model/contract/schema_version.hpp"
#include "kavrin_model/contract/sides.hpp"
#include "kavrin_model/contract/table_setting.hpp"
#include "kavrin_model/contract/text_types.hpp"
#include "kavrin_model/contract/tolerance.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::contract {

struct RunSpec {
  SchemaVersion schema_version;
  Version engine_version;
  Version profile_version;
  std::optional<RunInput> baseline;  // side A; absent in a run over one delivery
  RunInput candidate;                // side B
  std::vector<FileRoleEntry> file_roles;
  std::vector<UnitOverride> unit_overrides;
  std::vector<ManualMatch> manual_matches;
  std::vector<TableSetting> tables;
  ToleranceProfile tolerance_profile;
  Transforms transforms;
  std::optional<CostProfile> cost_profile;
  std::optional<CostProfile> baseline_cost_profile;  // side A's rates; else priced like side B
  CapabilityManifest capability_manifest;

  // The validating reader: schema version, then the record, then the value rules.
  static Result<RunSpec, ContractError> from_json(std::string_view text);

  bool operator==(const RunSpec&) const = default;

  static constexpr std::string_view json_name = "RunSpec";
  static constexpr auto json_fields() {
    using json::field;
    return std::tuple{field("schema_version", &RunSpec::schema_version),
                      field("engine_version", &RunSpec::engine_version),
                      field("profile_version", &RunSpec::profile_version),
                      field("baseline", &RunSpec::baseline),
                      field("candidate", &RunSpec::candidate),
                      field("file_roles", &RunSpec::file_roles),
                      field("unit_overrides", &RunSpec::unit_overrides),
                      field("manual_matches", &RunSpec::manual_matches),
                      field("tables", &RunSpec::tables),
                      field("tolerance_profile", &RunSpec::tolerance_profile),
                      field("transforms", &RunSpec::transforms),
                      field("cost_profile", &RunSpec::cost_profile),
                      field("baseline_cost_profile", &RunSpec::baseline_cost_profile),
                      field("capability_manifest", &RunSpec::capability_manifest)};
  }
};

// The first value rule a specification breaks, as the detail of an invalid document.
std::optional<std::string> broken_value_rule(const RunSpec& spec);

}  // namespace kavrin_model::contract
