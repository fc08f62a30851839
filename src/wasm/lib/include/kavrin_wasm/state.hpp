#pragma once
// The state one instance of the core module keeps between calls, and every call of its
// interface as JSON text in, JSON text out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_engine/package/package.hpp"
#include "kavrin_model/contract/run_spec.hpp"
#include "kavrin_model/contract/table_reading.hpp"
#include "kavrin_model/json/value.hpp"
#include "kavrin_model/result.hpp"
#include "kavrin_wasm/host.hpp"

namespace kavrin_wasm {

// The reader questions the host can answer (flags of kv_readers).
inline constexpr std::uint32_t kPdfReader = 1;
inline constexpr std::uint32_t kRecogniser = 2;

// A delivery and its content id, computed on first need and forgotten when a file is added.
struct Delivery {
  kavrin_engine::package::Package package;
  std::optional<std::string> content_id;

  const std::string& id();
};

// A specification that names the deliveries it is called with.
struct Accepted {
  kavrin_model::contract::RunSpec spec;
  Delivery* a = nullptr;  // none in a run over one delivery
  Delivery* b = nullptr;
};

// The table readings of both sides under the specification: side a's (none without a), then b's.
std::vector<kavrin_model::contract::TableReading> table_readings(const Accepted& accepted);

// {"run_id":…,"tables":[…] without the closing brace, so that callers can add keys.
std::string run_id_and_tables(const kavrin_model::contract::RunSpec& spec,
                              const std::vector<kavrin_model::contract::TableReading>& readings);

class ModuleState {
 public:
  explicit ModuleState(Host& host) : host_(host) {}

  void set_readers(std::uint32_t flags) { readers_ = flags; }

  // Deliveries; a handle is a slot index plus 1, 0 is none.
  std::uint32_t open();
  bool add(std::uint32_t handle, std::string name, std::string bytes);
  void mark_incomplete(std::uint32_t handle);
  std::uint32_t unzip(std::string_view zip);
  std::uint32_t unzip_under(std::string_view zip, std::string_view folder);
  std::string info(std::uint32_t handle);
  void close(std::uint32_t handle);

  // Comparisons.
  std::string propose(std::uint32_t a, std::uint32_t b);
  std::string plan(std::string_view spec, std::uint32_t a, std::uint32_t b);
  std::string prepare(std::string_view spec, std::uint32_t a, std::uint32_t b);
  std::string run(std::string_view spec, std::uint32_t a, std::uint32_t b,
                  std::string_view start);
  std::string view(std::string_view spec, std::uint32_t a, std::uint32_t b,
                   std::string_view side, std::string_view file);

  // The view of one page (from 1) of a PDF file; the page's picture becomes the last output.
  std::string sheet(std::uint32_t handle, std::string_view file, std::int64_t page);

  // A general operation {"op": name, …}; its binary output replaces the last output.
  std::string call(std::string_view operation, std::string_view payload, std::uint32_t a,
                   std::uint32_t b);
  // The binary output of the last call or sheet, once.
  std::string take_output();

  // Bytes per file 64 MiB, per side 4 GiB, 5000 files per side.
  static constexpr kavrin_engine::package::Limits kLimits{};

 private:
  Delivery* find(std::uint32_t handle);
  std::uint32_t store(kavrin_engine::package::Package package);
  // The deliveries of a call: a may be 0, b must name one; the error is the refusal text.
  kavrin_model::Result<Accepted, std::string> deliveries(std::uint32_t a, std::uint32_t b);
  // Reads the specification, then finds the deliveries and checks that it names them.
  kavrin_model::Result<Accepted, std::string> accept(std::string_view spec, std::uint32_t a,
                                                      std::uint32_t b);
  // Delivery b of an operation that needs it.
  kavrin_model::Result<Delivery*, std::string> delivery_b(std::uint32_t b);

  // The operations of `call`: each gives its answer or its refusal, and sets the last output
  // when it has bytes to give.
  struct Call {
    const kavrin_model::json::Object& op;
    std::string_view payload;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
  };
  using Answer = kavrin_model::Result<std::string, std::string>;
  struct Operation {
    std::string_view name;
    Answer (ModuleState::*perform)(const Call&);
  };
  static const Operation kOperations[];

  Answer tool_facts(const Call& call);
  Answer tool_view(const Call& call);
  Answer tool_version(const Call& call);
  Answer tool_duplicates(const Call& call);
  Answer project_open(const Call& call);
  Answer project_save(const Call& call);
  Answer project_identify(const Call& call);
  Answer project_merge(const Call& call);
  Answer review_merge(const Call& call);
  Answer library_index(const Call& call);
  Answer library_describe(const Call& call);
  Answer library_search(const Call& call);
  Answer make_template(const Call& call);
  Answer apply_template(const Call& call);
  Answer model_scene(const Call& call);

  Host& host_;
  std::vector<std::optional<Delivery>> slots_;
  std::uint32_t readers_ = 0;
  std::string output_;
};

}  // namespace kavrin_wasm
