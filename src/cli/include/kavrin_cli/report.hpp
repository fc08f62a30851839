#pragma once
// Report files from the command line: the drawing loader over both deliveries, the one
// rendering call of every report, and the report command.

#include <string>
#include <vector>

#include "kavrin_cli/complaint.hpp"
#include "kavrin_engine/package/package.hpp"
#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/contract/run_spec.hpp"
#include "kavrin_report/request.hpp"

namespace kavrin {

// (side, file) → the file's view, read and measured as a run measures it; nothing when the
// package lacks the file, it does not read as a DXF drawing or its view does not read. Refers
// to the specification and the packages, which must outlive it. It keeps nothing between calls:
// each answer's JSON value becomes a View at once and is dropped.
kavrin_report::Loader drawing_loader(const kavrin_model::contract::RunSpec& spec,
                                     const kavrin_engine::package::Package& a,
                                     const kavrin_engine::package::Package& b);

// The match identifier of the position a mark-up draws: the first match whose position key, or
// else whose id, is `key`; "no position KEY" (usage) when none is.
Outcome<std::string> position_of(const kavrin_model::contract::RunResult& result, const std::string& key);

// The bytes of the report the request asks for. A write failure of the reports is a "failed"
// complaint, every other refusal a "usage" one, with the error's display text. `run` draws
// and compresses the pages of a PDF report.
Outcome<std::string> rendered(kavrin_report::Request request,
                              const kavrin_model::contract::RunSpec& spec,
                              const kavrin_report::Loader& loader,
                              const kavrin_pdf_out::Runner& run = {});
Outcome<std::string> rendered(kavrin_report::Request request,
                              const kavrin_model::contract::RunSpec& spec,
                              const kavrin_engine::package::Package& a,
                              const kavrin_engine::package::Package& b,
                              const kavrin_pdf_out::Runner& run = {});

}  // namespace kavrin
