/*
 * Answers kernel calls from maps that a test fills in, with no geometry behind them. Every
 * operation goes through ask, directly or by way of answer, which counts the call and then returns
 * the failure scripted under that name or lets the prepared value out. Where an operation looks up
 * a label or shape that was not scripted, the map throws std::out_of_range instead of giving a
 * failed result.
 */
#pragma once
// A kernel that answers from a script, for the tests of the model walk and of every failure
// path: labels, shapes with their faces and edges, scripted failures and a count of the calls.

#include <map>
#include <set>
#include <string>

#include "kavrin_solid/kernel.hpp"

namespace kavrin_solid::testing {

using namespace kavrin_solid::kernel;

class ScriptedKernel : public Kernel {
 public:
  // Tests fill this by position, as in {"b", false, std::nullopt, 20, {}, {}}, so reordering the
  // fields would change or break their scripts.
  struct Label {
    std::string name;
    bool assembly = false;
    std::optional<std::uint32_t> referred;
    std::optional<Handle> shape;
    Placement placement;
    std::vector<std::uint32_t> children;
  };
  struct Shape {
    std::vector<Handle> solids, faces, edges;
    std::vector<std::uint32_t> face_edges;  // of a face: positions in its body's edge list
    Surface surface{Surface::Plane{{0, 0, 0}, {0, 0, 1}}};
    std::array<double, 4> uv{0, 1, 0, 1};
    // The defaults fit a unit cube: volume 1, area 6, its centre at 0.5 and bounds from 0 to 1.
    double length = 1, volume = 1, area = 6;
    Vec3 centre{0.5, 0.5, 0.5};
    std::array<double, 9> inertia{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<double, 6> bounds{0, 0, 0, 1, 1, 1};
    bool valid = true;
  };

  std::vector<std::uint32_t> root_labels;
  std::map<std::uint32_t, Label> labels;
  std::map<Handle, Shape> shapes;
  std::map<std::string, std::string> failures;  // operation → its failure text
  std::map<std::string, std::size_t> calls;     // operation → how often it was asked
  std::set<Handle> open_documents;
  Handle next_shape = 1000;  // handles made by moved/cut/…

  // A body of one face and no edges, already closed; gives its handle.
  Handle add_body(Handle shape) {
    // Three handles in a row are taken: add_body(10) makes body 10, face 11 and solid 12, so
    // another body must start at 13 or later. With no edges listed, none can be open.
    const Handle face = shape + 1;
    shapes[shape] = Shape{{shape + 2}, {face}, {}, {}};
    shapes[face] = Shape{};
    shapes[shape + 2] = Shape{{}, {face}, {}, {}};
    return shape;
  }

  std::size_t total_calls() const {
    std::size_t n = 0;
    for (const auto& [name, count] : calls) n += count;
    return n;
  }

  Result<Handle> open(std::string_view) override {
    KAVRIN_TRY(ask("open"));
    // Reached only when no failure is scripted, so a failed open leaves no document behind. The
    // handle is 1 each time, so two opens are not told apart.
    open_documents.insert(1);
    return Handle{1};
  }
  Status close(Handle document) override {
    // The document is erased before the call is asked, so it counts as closed even when "close" is
    // scripted to fail.
    open_documents.erase(document);
    return ask("close");
  }
  Result<std::vector<std::uint32_t>> roots(Handle) override {
    KAVRIN_TRY(ask("roots"));
    return root_labels;
  }
  Result<std::vector<std::uint32_t>> children(Handle, std::uint32_t label) override {
    KAVRIN_TRY(ask("children"));
    return labels.at(label).children;
  }
  Result<LabelInfo> label(Handle, std::uint32_t label) override {
    KAVRIN_TRY(ask("label"));
    const Label& l = labels.at(label);
    return LabelInfo{l.name, l.assembly, l.referred, l.shape, l.placement};
  }
  Result<std::vector<Handle>> subs(Handle shape, ShapeKind kind) override {
    KAVRIN_TRY(ask("subs"));
    const Shape& s = shapes.at(shape);
    switch (kind) {
      case ShapeKind::Solid: return s.solids;
      case ShapeKind::Face: return s.faces;
      case ShapeKind::Edge: return s.edges;
      case ShapeKind::Vertex: return std::vector<Handle>{};
    }
    return std::vector<Handle>{};
  }
  Result<std::vector<std::uint32_t>> edges_of(Handle, Handle face) override {
    KAVRIN_TRY(ask("edges_of"));
    return shapes.at(face).face_edges;
  }
  // The lookup runs before answer does, so an unknown handle throws before the call is counted or
  // a scripted failure applies.
  Result<bool> valid(Handle s) override { return answer("valid", shapes.at(s).valid); }
  Result<double> volume(Handle s) override { return answer("volume", shapes.at(s).volume); }
  Result<double> area(Handle s) override { return answer("area", shapes.at(s).area); }
  Result<Vec3> centre(Handle s) override { return answer("centre", shapes.at(s).centre); }
  Result<std::array<double, 9>> inertia(Handle s) override {
    return answer("inertia", shapes.at(s).inertia);
  }
  Result<std::array<double, 6>> bounds(Handle s) override {
    return answer("bounds", shapes.at(s).bounds);
  }
  Result<Surface> surface(Handle f) override { return answer("surface", shapes.at(f).surface); }
  Result<std::array<double, 4>> uv(Handle f) override { return answer("uv", shapes.at(f).uv); }
  Result<Vec3> point_on(Handle, double u, double v) override {
    // The parameters themselves serve as the point, whatever surface the face has.
    return answer("point_on", Vec3{u, v, 0});
  }
  Result<EdgeCurve> curve(Handle) override { return answer("curve", EdgeCurve{EdgeCurve::Line{}}); }
  Result<std::array<double, 2>> range(Handle) override {
    return answer("range", std::array<double, 2>{0, 1});
  }
  Result<Vec3> point_at(Handle, double t) override { return answer("point_at", Vec3{t, 0, 0}); }
  Result<double> length(Handle e) override { return answer("length", shapes.at(e).length); }
  // No point is ever inside, so rounds marks a full cylinder of a closed and valid body as a hole.
  Result<bool> contains(Handle, const Vec3&) override { return answer("contains", false); }
  // The new handle has no entry in shapes; a test that measures the result must add one, the first
  // under 1000. The number is used up even when the call is scripted to fail.
  Result<Handle> moved(Handle, const Placement&) override { return answer("moved", next_shape++); }
  Result<Handle> mirrored(Handle, const Vec3&, const Vec3&) override {
    return answer("mirrored", next_shape++);
  }
  Result<Handle> cut(Handle, Handle) override { return answer("cut", next_shape++); }
  Result<Handle> common(Handle, Handle) override { return answer("common", next_shape++); }
  Result<Mesh> mesh(Handle, double, double) override { return answer("mesh", Mesh{}); }
  Result<std::uint32_t> mark() override { return answer("mark", std::uint32_t{next_shape}); }
  // Only counted: shapes stay in the map, so tests check the call and not what it frees.
  Status release_since(std::uint32_t) override { return ask("release_since"); }

 private:
  Status ask(const std::string& operation) {
    // Counting comes first, so failed calls are included. A scripted failure repeats on each call
    // until its entry is removed, and a key that matches no operation name has no effect.
    ++calls[operation];
    if (auto it = failures.find(operation); it != failures.end()) {
      return kavrin_model::fail(KernelError{it->second});
    }
    return kavrin_model::Ok{};
  }
  template <class T>
  Result<T> answer(const std::string& operation, T value) {
    KAVRIN_TRY(ask(operation));
    return value;
  }
};

}  // namespace kavrin_solid::testing
