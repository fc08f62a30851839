// The exports and host imports of kavrin-core.wasm, each a thin door to the module state.

#include <cstdint>
#include <optional>
#include <string>

#include "abi.hpp"
#include "kavrin_model/run_id.hpp"
#include "kavrin_wasm/state.hpp"

using kavrin_abi::hand_over;
using kavrin_abi::Input;
using kavrin_abi::text;

extern "C" {
// Names and signatures of these imports are a contract with the host: a module instance cannot be
// created unless the host supplies functions of matching types.
__attribute__((import_module("kavrin"), import_name("kv_now_ms"))) double kv_now_ms();
__attribute__((import_module("kavrin"), import_name("kv_progress"))) void kv_progress(
    std::int32_t stage, std::int32_t done, std::int32_t total);
__attribute__((import_module("kavrin"), import_name("kv_partial"))) void kv_partial(
    const char* json, std::int32_t length);
// The result uses the packed form of an answer, and the host gives up its buffer to the module,
// which releases it in take.
__attribute__((import_module("kavrin"), import_name("kv_tool"))) std::uint64_t kv_tool(
    const char* name, std::int32_t name_length, const char* input, std::int32_t input_length);
__attribute__((import_module("kavrin"), import_name("kv_kernel"))) std::uint64_t kv_kernel(
    const char* request, std::int32_t request_length, const char* payload,
    std::int32_t payload_length);
}

namespace {

// Lets the module state call the host through a plain C++ interface. Views go out as a pointer and
// a length, since they need not end in a zero byte, and the packed answers come back as owned
// strings.
class Imports final : public kavrin_wasm::Host {
 public:
  double now_ms() override { return kv_now_ms(); }
  void progress(std::int32_t stage, std::uint32_t done, std::int32_t total) override {
    // Wasm has one 32-bit integer type for signed and unsigned values, so the cast changes the C++
    // type and not the bits.
    kv_progress(stage, static_cast<std::int32_t>(done), total);
  }
  void partial(std::string_view match) override {
    // Nothing is copied or handed over here: the bytes still belong to the caller of partial.
    kv_partial(match.data(), static_cast<std::int32_t>(match.size()));
  }
  std::optional<std::string> tool(std::string_view name, std::string_view input) override {
    std::string answer;
    // take copies the host's buffer into answer and frees it, so the packed value must not be used
    // again.
    if (!kavrin_abi::take(kv_tool(name.data(), static_cast<std::int32_t>(name.size()),
                                  input.data(), static_cast<std::int32_t>(input.size())),
                          answer)) {
      // Only a packed 0 means no answer. A non-zero pointer with length 0 gives an empty string
      // instead.
      return std::nullopt;
    }
    return answer;
  }
  std::optional<std::string> kernel(std::string_view request, std::string_view payload) override {
    std::string answer;
    // The payload may hold any bytes, zeros included, because its length travels with it.
    if (!kavrin_abi::take(kv_kernel(request.data(), static_cast<std::int32_t>(request.size()),
                                    payload.data(), static_cast<std::int32_t>(payload.size())),
                          answer)) {
      return std::nullopt;
    }
    return answer;
  }
};

// The one state behind the exports, built on first use; a handle given out by one call is
// therefore known to the next.
kavrin_wasm::ModuleState& state() {
  // Must be declared before the state, which is constructed with it; statics are destroyed in
  // reverse order, so it also outlives the state.
  static Imports imports;
  static kavrin_wasm::ModuleState state(imports);
  return state;
}

using Bytes = std::uint8_t*;
using Length = std::uint32_t;
using Handle = std::uint32_t;

}  // namespace

extern "C" {

// Answers from constants without touching state(), so asking for the version does not build the
// module state.
__attribute__((export_name("kv_about"))) std::uint64_t kv_about() {
  // The version goes between the quotes unescaped, so it must not contain a quote or a backslash.
  return hand_over(std::string(R"({"abi":4,"engine_version":")") +
                   std::string(kavrin_model::kEngineVersion) + R"(","schema_version":1})");
}

__attribute__((export_name("kv_readers"))) void kv_readers(std::uint32_t flags) {
  state().set_readers(flags);
}

__attribute__((export_name("kv_open"))) Handle kv_open() { return state().open(); }

__attribute__((export_name("kv_add"))) std::uint32_t kv_add(Handle handle, Bytes name,
                                                            Length name_length, Bytes bytes,
                                                            Length length) {
  // From here on both buffers belong to the call and are freed on every return, so the host must
  // not free them itself.
  const Input n(name, name_length), b(bytes, length);
  // Both arguments are copied into strings because the buffers end with this call. The name must
  // be valid UTF-8 or it becomes empty, while the contents pass as raw bytes.
  return state().add(handle, std::string(text(n)), std::string(b.bytes())) ? 1 : 0;
}

__attribute__((export_name("kv_incomplete"))) void kv_incomplete(Handle handle) {
  state().mark_incomplete(handle);
}

__attribute__((export_name("kv_unzip"))) Handle kv_unzip(Bytes zip, Length length) {
  const Input z(zip, length);
  // The state gets a view into z, which is freed on return, so nothing it keeps may point into the
  // archive buffer.
  return state().unzip(z.bytes());
}

__attribute__((export_name("kv_unzip_under"))) Handle kv_unzip_under(Bytes zip, Length length,
                                                                     Bytes folder,
                                                                     Length folder_length) {
  const Input z(zip, length), f(folder, folder_length);
  // The archive passes as raw bytes and the folder as checked text.
  return state().unzip_under(z.bytes(), text(f));
}

__attribute__((export_name("kv_info"))) std::uint64_t kv_info(Handle handle) {
  // hand_over copies the text into a buffer of its own, so the temporary string may end with this
  // statement.
  return hand_over(state().info(handle));
}

__attribute__((export_name("kv_close"))) void kv_close(Handle handle) { state().close(handle); }

__attribute__((export_name("kv_propose"))) std::uint64_t kv_propose(Handle a, Handle b) {
  return hand_over(state().propose(a, b));
}

__attribute__((export_name("kv_plan"))) std::uint64_t kv_plan(Bytes spec, Length length, Handle a,
                                                               Handle b) {
  const Input s(spec, length);
  // The answer is copied before s is destroyed, so it would hold even if it referred to the
  // specification text.
  return hand_over(state().plan(text(s), a, b));
}

__attribute__((export_name("kv_prepare"))) std::uint64_t kv_prepare(Bytes spec, Length length,
                                                                     Handle a, Handle b) {
  const Input s(spec, length);
  return hand_over(state().prepare(text(s), a, b));
}

__attribute__((export_name("kv_run"))) std::uint64_t kv_run(Bytes spec, Length length, Handle a,
                                                             Handle b, Bytes start,
                                                             Length start_length) {
  const Input s(spec, length), t(start, start_length);
  // A null start buffer reads as empty bytes, so the host can pass 0 and 0 when it has no start
  // text.
  return hand_over(state().run(text(s), a, b, text(t)));
}

__attribute__((export_name("kv_view"))) std::uint64_t kv_view(Bytes spec, Length length, Handle a,
                                                               Handle b, Bytes side,
                                                               Length side_length, Bytes file,
                                                               Length file_length) {
  const Input s(spec, length), d(side, side_length), f(file, file_length);
  // The specification, side and file are each checked on their own: one with invalid UTF-8 arrives
  // empty without affecting the others.
  return hand_over(state().view(text(s), a, b, text(d), text(f)));
}

__attribute__((export_name("kv_sheet"))) std::uint64_t kv_sheet(Handle handle, Bytes file,
                                                                 Length file_length,
                                                                 std::int32_t page) {
  const Input f(file, file_length);
  // The page number is passed on as given, negative values included.
  return hand_over(state().sheet(handle, text(f), page));
}

__attribute__((export_name("kv_call"))) std::uint64_t kv_call(Bytes operation, Length length,
                                                               Bytes payload,
                                                               Length payload_length, Handle a,
                                                               Handle b) {
  const Input o(operation, length), p(payload, payload_length);
  // Only the operation is checked as text; the payload skips that check, so binary data arrives
  // unchanged.
  return hand_over(state().call(text(o), p.bytes(), a, b));
}

__attribute__((export_name("kv_output"))) std::uint64_t kv_output() {
  // Takes no handle, since the output comes from the shared state. When it is empty the host
  // receives 0 and has nothing to free.
  return hand_over(state().take_output());
}

}
