#pragma once
// The kernel's requests and answers as bytes, shared by every client of a kernel that runs
// apart from the engine (a host program, a bridge in the page).
//
// Request: a UTF-8 JSON array [operation, argument, …] and a payload that only "open" uses (the
// STEP text). Answer: a 32-bit little-endian length N, N bytes of JSON {"ok": value} or
// {"error": text}, then a tail that only "mesh" uses.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/json/value.hpp"
#include "kavrin_solid/kernel.hpp"

namespace kavrin_solid::kernel::wire {

// The operations in the interface's order: the names of the requests.
extern const std::array<std::string_view, 28> OPERATIONS;

struct Answer {
  kavrin_model::json::Value value;
  std::string_view tail;
};

// What an answer that cannot be read gives: its reason ("none", "short", "cut", the JSON
// reader's message, "neither ok nor error").
struct Unreadable {
  std::string reason;
};

// The value of {"ok": …} and the tail, or the error text of {"error": …} ("failed" when it is
// not a string), or the reason why the bytes are no answer.
struct Read {
  std::variant<Answer, KernelError, Unreadable> outcome;
};
Read read_answer(std::string_view bytes);

// The framed answers, as the kernel's side writes them.
std::string ok_answer(std::string_view value_json, std::string_view tail = {});
std::string error_answer(std::string_view text);

// A kernel that runs apart: it keeps the handles it may use, looks every handle up before
// asking, and turns the answers into the operations' results. A subclass carries the requests.
class Client : public Kernel {
 public:
  Result<Handle> open(std::string_view step_text) override;
  Status close(Handle document) override;
  Result<std::vector<std::uint32_t>> roots(Handle document) override;
  Result<std::vector<std::uint32_t>> children(Handle document, std::uint32_t label) override;
  Result<LabelInfo> label(Handle document, std::uint32_t label) override;
  Result<std::vector<Handle>> subs(Handle shape, ShapeKind kind) override;
  Result<std::vector<std::uint32_t>> edges_of(Handle shape, Handle face) override;
  Result<bool> valid(Handle shape) override;
  Result<double> volume(Handle shape) override;
  Result<double> area(Handle shape) override;
  Result<Vec3> centre(Handle shape) override;
  Result<std::array<double, 9>> inertia(Handle shape) override;
  Result<std::array<double, 6>> bounds(Handle shape) override;
  Result<Surface> surface(Handle face) override;
  Result<std::array<double, 4>> uv(Handle face) override;
  Result<Vec3> point_on(Handle face, double u, double v) override;
  Result<EdgeCurve> curve(Handle edge) override;
  Result<std::array<double, 2>> range(Handle edge) override;
  Result<Vec3> point_at(Handle edge, double parameter) override;
  Result<double> length(Handle edge) override;
  Result<bool> contains(Handle shape, const Vec3& point) override;
  Result<Handle> moved(Handle shape, const Placement& placement) override;
  Result<Handle> mirrored(Handle shape, const Vec3& point, const Vec3& normal) override;
  Result<Handle> cut(Handle a, Handle b) override;
  Result<Handle> common(Handle a, Handle b) override;
  Result<Mesh> mesh(Handle shape, double linear, double angular) override;
  Result<std::uint32_t> mark() override;
  Status release_since(std::uint32_t mark) override;

  // Enters a shape handle (an existing entry stays).
  Handle keep(Handle shape);
  bool holds_shape(Handle shape) const;
  bool holds_document(Handle document) const { return documents_.count(document) != 0; }

 protected:
  // Carries one request and gives the answer's bytes, or the failure of the carrier.
  virtual Result<std::string> exchange(std::string_view request, std::string_view payload) = 0;
  // The error for an answer that cannot be read.
  virtual KernelError unreadable(const Unreadable& why);
  // Forgets every shape and document handle.
  void forget_all();
  // One more than the largest handle ever entered (1 at first): handles only grow.
  std::uint64_t next_shape() const { return next_shape_; }
  std::uint64_t next_document() const { return next_document_; }

 private:
  Result<kavrin_model::json::Value> ask(const std::string& request, std::string_view payload = {},
                                        std::string* tail = nullptr);
  Status look_up(Handle shape) const;
  Status look_up_document(Handle document) const;
  Result<Handle> made(const std::string& request);

  // The shape handles as ascending, disjoint, non-adjacent half-open intervals.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> shapes_;
  std::set<Handle> documents_;
  std::uint64_t next_shape_ = 1;
  std::uint64_t next_document_ = 1;
};

}  // namespace kavrin_solid::kernel::wire
