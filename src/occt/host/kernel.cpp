// The operations over OCCT. Each request runs under a guard that turns every OCCT exception
// into the failure text of its facade function; numbers are checked to be finite before OCCT
// sees them; handles are given out from the numbers that the request carries.

#include "kernel.hpp"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <Standard_Version.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_LabelIntegerMap.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <cmath>
#include <cstring>
#include <functional>
#include <istream>
#include <sstream>
#include <vector>

#include "allocator.hpp"
#include "healing.hpp"
#include "nearby.hpp"
#include "validity.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_solid/kernel/wire.hpp"

namespace kavrin_occt::host {

namespace json = kavrin_model::json;
namespace wire = kavrin_solid::kernel::wire;
using Clock = std::chrono::steady_clock;

namespace {

// A failure of the operation under way, with its whole text.
struct Failed {
  // `Kernel::perform` sends this text as it stands, whereas it puts the facade name in front of
  // the message of other exceptions. Whoever throws it must therefore include the name where it is
  // wanted.
  std::string text;
};

// What one handle stands for. The members after the shape are results computed from it, so the
// shape must not be replaced while the entry lives.
struct Shape {
  TopoDS_Shape shape;
  // Kept from the first use until the handle is released.
  std::unique_ptr<TopTools_IndexedMapOfShape> edges;
  std::unique_ptr<BRepClass3d_SolidClassifier> classifier;
  // Empty until the `valid` operation has run. `contains` takes its quick path only when this
  // holds true, so an unasked shape goes to the classifier just as an invalid one does.
  std::optional<bool> valid;
  std::unique_ptr<nearby::Faces> faces;  // for the quick side test, once the shape is valid
  std::optional<GProp_GProps> volume;    // volume, centre and inertia come from one integration
};

// The two label members mirror each other and grow together in `number_of`. Callers hold the
// numbers, so a label must not be removed or moved while the document is open.
struct Document {
  Handle(TDocStd_Document) document;
  Handle(XCAFDoc_ShapeTool) tool;
  std::vector<TDF_Label> labels;  // label number n is labels[n - 1]
  TDF_LabelIntegerMap numbers;
};

// Reports the deadline to OCCT's long operations as a user break.
class Deadline : public Message_ProgressIndicator {
 public:
  explicit Deadline(Clock::time_point end) : end_(end) {}
  // The clock is steady, so once this returns true it stays true. That lets the callers ask again
  // after an operation has failed to learn whether time was the cause.
  Standard_Boolean UserBreak() override { return Clock::now() >= end_; }
  void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

 private:
  Clock::time_point end_;
};

// A read-only stream over the payload, without a copy.
class Bytes : public std::streambuf {
 public:
  // The bytes must outlive the stream, which reads them in place. The cast is there because `setg`
  // takes mutable pointers; the class sets no put area, so nothing is written through it. Seeking
  // keeps the default of `streambuf`, which fails.
  explicit Bytes(std::string_view bytes) {
    char* begin = const_cast<char*>(bytes.data());
    setg(begin, begin, begin + bytes.size());
  }
};

void write_point(std::string& out, const gp_XYZ& p) {
  out.push_back('[');
  json::write_f64(out, p.X());
  out.push_back(',');
  json::write_f64(out, p.Y());
  out.push_back(',');
  json::write_f64(out, p.Z());
  out.push_back(']');
}

std::string numbers(std::initializer_list<double> values) {
  std::string out = "[";
  bool first = true;
  for (double v : values) {
    if (!first) out.push_back(',');
    first = false;
    json::write_f64(out, v);
  }
  out.push_back(']');
  return out;
}

std::string number(double v) {
  std::string out;
  json::write_f64(out, v);
  return out;
}

std::string whole(std::uint64_t v) {
  std::string out;
  json::write_u64(out, v);
  return out;
}

// Values are widened to 64 bits without a sign, so the elements must not be negative. An empty
// list gives `[]`.
template <class Integers>
std::string wholes(const Integers& values) {
  std::string out = "[";
  bool first = true;
  for (auto v : values) {
    if (!first) out.push_back(',');
    first = false;
    json::write_u64(out, v);
  }
  out.push_back(']');
  return out;
}

// Lowest byte first, whatever the byte order of the machine: 0x01020304 is written as 04 03 02 01.
void put_word(std::string& out, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(word >> (8 * i) & 0xff));
}

// The value is rounded to single precision and its bits are copied with `memcpy`, as reading them
// through a pointer of another type would be undefined. 1.0 becomes the bytes 00 00 80 3f.
void put_float(std::string& out, double value) {
  const auto f = static_cast<float>(value);
  std::uint32_t word;
  std::memcpy(&word, &f, 4);
  put_word(out, word);
}

}  // namespace

// Shapes and documents are numbered apart, so the same number may stand for one of each. The
// shapes must stay in an ordered map, because `release_since` erases from a number to the end.
struct Kernel::State {
  std::map<std::uint32_t, Shape> shapes;
  std::map<std::uint32_t, Document> documents;
  // OCCT keeps one such application per process, so several kernels would share it. A document
  // must be closed in it as well as dropped from the map.
  Handle(XCAFApp_Application) application = XCAFApp_Application::GetApplication();
};

namespace {

// One request under way.
class Call {
 public:
  // The request and the payload are held by reference and must outlive the call. The time limit
  // starts counting here, before the operation reads its arguments.
  Call(Kernel::State& state, const frame::Call& call, std::string_view payload,
       const frame::Head& head)
      : state_(state),
        call_(call),
        payload_(payload),
        facade_(frame::facade(call.operation)),
        next_shape_(head.next_shape),
        next_document_(head.next_document),
        seconds_(head.seconds),
        deadline_(new Deadline(Clock::now() + std::chrono::seconds(head.seconds))) {}

  const std::string& operation() const { return call_.operation; }
  std::string_view facade() const { return facade_; }
  // Only a view is kept, so the name must outlive the call, as a literal does. `label` changes it
  // between its steps so that a failure names the step it happened in.
  void set_facade(std::string_view name) { facade_ = name; }
  // Binary data that follows the JSON answer. It is sent on success only, so an operation may fail
  // halfway through filling it.
  std::string tail;

  [[noreturn]] void fail(std::string_view message) const {
    throw Failed{std::string(facade_) + ": " + std::string(message)};
  }

  [[noreturn]] void ran_out_of_time() const {
    throw Failed{"WASM runtime error: " + std::string(facade_) + " ran past its time limit of " +
                 std::to_string(seconds_) + " s"};
  }

  bool past_deadline() { return deadline_->UserBreak(); }
  // OCCT polls the deadline through the range returned here. An operation that is not given this
  // range is not stopped by the time limit.
  Message_ProgressRange progress() { return deadline_->Start(); }

  const json::Value& argument(std::size_t i) const {
    if (i >= call_.arguments.size()) fail("an argument is missing");
    return call_.arguments[i];
  }

  // Also reads label numbers. The JSON number must have been parsed as unsigned, so another kind
  // is refused even if its value is whole. Zero passes here and is turned away by the lookup that
  // follows.
  std::uint32_t handle(std::size_t i) const {
    const auto* n = argument(i).as_number();
    if (!n || n->kind != json::Number::Kind::Unsigned || n->u > UINT32_MAX) {
      fail("an argument is not a handle");
    }
    return static_cast<std::uint32_t>(n->u);
  }

  double finite(const json::Value& value) const {
    const auto* n = value.as_number();
    if (!n || !std::isfinite(n->as_f64())) fail("an argument is not a finite number");
    return n->as_f64();
  }
  double finite(std::size_t i) const { return finite(argument(i)); }

  // The length must match exactly: a point with two or four coordinates is refused instead of
  // being filled up or cut.
  template <std::size_t N>
  std::array<double, N> finite_list(std::size_t i) const {
    const auto* list = argument(i).as_array();
    if (!list || list->size() != N) fail("an argument is not a list of " + std::to_string(N) + " numbers");
    std::array<double, N> out{};
    for (std::size_t k = 0; k < N; ++k) out[k] = finite((*list)[k]);
    return out;
  }

  std::string word(std::size_t i) const {
    const auto* s = argument(i).as_string();
    if (!s) fail("an argument is not a text");
    return *s;
  }

  // The reference stays good while further shapes are issued, since inserting into a `std::map`
  // does not move its entries. It ends when the handle is released.
  Shape& shape(std::size_t i) const {
    const std::uint32_t h = handle(i);
    auto it = state_.shapes.find(h);
    if (it == state_.shapes.end()) throw Failed{"no shape " + std::to_string(h)};
    return it->second;
  }

  Document& document(std::size_t i) const {
    const std::uint32_t h = handle(i);
    auto it = state_.documents.find(h);
    if (it == state_.documents.end()) throw Failed{"no document " + std::to_string(h)};
    return it->second;
  }

  // Labels count from 1. With three labels known, 1 to 3 are accepted, while 0 and 4 fail; without
  // the test for zero the index would wrap around.
  TDF_Label label(Document& document, std::size_t i) const {
    const std::uint32_t n = handle(i);
    if (n == 0 || n > document.labels.size()) fail("no label " + std::to_string(n));
    return document.labels[n - 1];
  }

  // Fails unless `count` more shape handles are left.
  void room_for(std::size_t count) const {
    // Asking for nothing succeeds even when the handles have run out, so a shape without
    // sub-shapes of the wanted kind still gets its empty list.
    if (count == 0) return;
    // Zero marks that the handles are used up. The sum is done in 64 bits so that it cannot wrap:
    // a next number of 4294967295 leaves exactly one handle, and 4294967294 leaves two.
    if (next_shape_ == 0 || std::uint64_t{UINT32_MAX} - next_shape_ + 1 < count) {
      fail("no shape handle left");
    }
  }

  std::uint32_t issue(const TopoDS_Shape& shape) {
    room_for(1);
    const std::uint32_t h = next_shape_;
    // After the last 32-bit number the counter goes to zero instead of wrapping to a used one. It
    // lives in this call only; the next request brings its own start.
    next_shape_ = h == UINT32_MAX ? 0 : h + 1;
    // The new entry starts with no cached results, even if an entry under this number existed
    // before.
    state_.shapes[h] = Shape{shape, nullptr, nullptr, std::nullopt, nullptr, std::nullopt};
    return h;
  }

  // Tells which number the next shape would get, without using it up. The caller later hands it to
  // `release_since` to drop what was issued from then on.
  std::uint32_t mark() const {
    if (next_shape_ == 0) fail("no shape handle left");
    return next_shape_;
  }

  std::uint32_t issue_document() const {
    if (next_document_ == 0) fail("no document handle left");
    return next_document_;
  }

  std::string_view payload() const { return payload_; }
  Kernel::State& state() { return state_; }

 private:
  Kernel::State& state_;
  const frame::Call& call_;
  std::string_view payload_;
  std::string_view facade_;
  std::uint32_t next_shape_;
  std::uint32_t next_document_;
  std::uint32_t seconds_;
  Handle(Deadline) deadline_;
};

// Gives a label the same number each time it is met, so a part used in several places can be
// recognised by its number. A new label is added first and its number is the list's new length, so
// the first one gets 1.
std::uint32_t number_of(Document& document, const TDF_Label& label) {
  if (document.numbers.IsBound(label)) {
    return static_cast<std::uint32_t>(document.numbers.Find(label));
  }
  document.labels.push_back(label);
  const auto n = static_cast<std::uint32_t>(document.labels.size());
  document.numbers.Bind(label, static_cast<Standard_Integer>(n));
  return n;
}

std::string labels_of(Document& document, const TDF_LabelSequence& sequence) {
  std::vector<std::uint32_t> out;
  for (Standard_Integer i = 1; i <= sequence.Length(); ++i) {
    out.push_back(number_of(document, sequence.Value(i)));
  }
  return wholes(out);
}

std::string open(Call& call) {
  // Asked for before the text is parsed, so that a lack of handles fails at once instead of after
  // a long import.
  const std::uint32_t number = call.issue_document();
  // Must live as long as the stream below, because `text` points into it when the payload was not
  // valid UTF-8.
  std::string repaired;
  std::string_view text = call.payload();
  if (!kavrin_model::valid_utf8(text)) {
    repaired = kavrin_model::lossy_utf8(text);
    text = repaired;
  }
  static const bool installed = (healing::install(), true);  // once, before the first read
  (void)installed;
  // Of the extra data a STEP file can carry, `label` reports only names. The other modes are
  // switched off, so the transfer does not spend time on them.
  STEPCAFControl_Reader reader;
  reader.SetNameMode(true);
  reader.SetColorMode(false);
  reader.SetLayerMode(false);
  reader.SetPropsMode(false);
  reader.SetGDTMode(false);
  reader.SetMatMode(false);
  reader.SetViewMode(false);
  Handle(TDocStd_Document) document;
  // The application holds the document from here on, so the two failure branches below close it
  // before they throw.
  call.state().application->NewDocument("MDTV-XCAF", document);
  Bytes buffer(text);
  std::istream stream(&buffer);
  // The first argument is only a name for the model; no file of that name is opened.
  if (reader.ChangeReader().ReadStream("model.step", stream) != IFSelect_RetDone) {
    call.state().application->Close(document);
    call.fail("the STEP text cannot be read");
  }
  if (!reader.Transfer(document, call.progress())) {
    call.state().application->Close(document);
    // A transfer stopped by the deadline also just returns false. The clock is asked again to tell
    // running out of time from a model that cannot be converted.
    if (call.past_deadline()) call.ran_out_of_time();
    call.fail("the STEP model cannot be transferred");
  }
  Document entry;
  entry.document = document;
  entry.tool = XCAFDoc_DocumentTool::ShapeTool(document->Main());
  call.state().documents.emplace(number, std::move(entry));
  return whole(number);
}

std::string close(Call& call) {
  auto& documents = call.state().documents;
  const std::uint32_t h = call.handle(0);
  auto it = documents.find(h);
  if (it == documents.end()) throw Failed{"no document " + std::to_string(h)};
  // The handle is copied out first, because erasing the entry destroys it and `Close` still needs
  // the document. The shape tool and the label numbers go with the entry.
  Handle(TDocStd_Document) document = it->second.document;
  documents.erase(it);
  call.state().application->Close(document);
  return "null";
}

// Free shapes are those that no assembly refers to, the tops of the product tree. Walking on from
// them with `children` and `label` gives the caller the numbers of the lower labels.
std::string roots(Call& call) {
  Document& document = call.document(0);
  TDF_LabelSequence free_shapes;
  document.tool->GetFreeShapes(free_shapes);
  return labels_of(document, free_shapes);
}

std::string children(Call& call) {
  Document& document = call.document(0);
  const TDF_Label label = call.label(document, 1);
  TDF_LabelSequence components;
  // The last argument keeps this to the direct components. A component is a reference with a place
  // of its own, and `label` tells which label it refers to.
  XCAFDoc_ShapeTool::GetComponents(label, components, false);
  return labels_of(document, components);
}

// Answers one array: name, whether it is an assembly, number of the referred label or null, twelve
// numbers of the location, shape handle or null. A label without a name gives an empty text.
std::string label(Call& call) {
  Document& document = call.document(0);
  const TDF_Label label = call.label(document, 1);
  std::string out = "[";
  Handle(TDataStd_Name) name;
  std::string text;
  if (label.FindAttribute(TDataStd_Name::GetID(), name)) {
    const TCollection_AsciiString utf8(name->Get());  // converts to UTF-8
    text.assign(utf8.ToCString(), static_cast<std::size_t>(utf8.Length()));
    if (!kavrin_model::valid_utf8(text)) {
      throw Failed{"memory error: the label's name is not valid UTF-8"};
    }
  }
  json::write_string(out, text);
  out += XCAFDoc_ShapeTool::IsAssembly(label) ? ",true," : ",false,";
  const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);

  call.set_facade("xcaf_get_referred_label");
  TDF_Label referred;
  if (XCAFDoc_ShapeTool::GetReferredShape(label, referred)) {
    json::write_u64(out, number_of(document, referred));
  } else {
    out += "null";
  }

  call.set_facade("xcaf_get_label_location");
  // Three rows of four, with the shift in the fourth column. A shift of 5 along X gives 1,0,0,5,
  // 0,1,0,0, 0,0,1,0, the same order that `moved` takes.
  const gp_Trsf trsf = XCAFDoc_ShapeTool::GetLocation(label).Transformation();
  out += ",[";
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= 4; ++column) {
      if (row > 1 || column > 1) out.push_back(',');
      json::write_f64(out, trsf.Value(row, column));
    }
  }
  out += "],";
  call.set_facade("xcaf_get_label_info");
  if (shape.IsNull()) {
    out += "null";
  } else {
    // The handle is issued last, so a failure in the steps before it leaves no shape behind that
    // the caller has not been told about.
    json::write_u64(out, call.issue(shape));
  }
  out.push_back(']');
  return out;
}

TopAbs_ShapeEnum kind_of(Call& call, const std::string& name) {
  if (name == "solid") return TopAbs_SOLID;
  if (name == "face") return TopAbs_FACE;
  if (name == "edge") return TopAbs_EDGE;
  if (name == "vertex") return TopAbs_VERTEX;
  call.fail("no shape kind " + name);
}

std::string subs(Call& call) {
  const TopoDS_Shape shape = call.shape(0).shape;
  const TopAbs_ShapeEnum kind = kind_of(call, call.word(1));
  TopTools_IndexedMapOfShape map;
  // The map keeps a sub-shape once, however many parents share it and whichever way it runs: a box
  // gives 12 edges, not the 24 met when walking its faces.
  TopExp::MapShapes(shape, kind, map);
  // Room for the whole list is checked before the first handle is issued, so the operation does
  // not stop with some of them given out.
  call.room_for(static_cast<std::size_t>(map.Extent()));
  std::vector<std::uint32_t> handles;
  for (Standard_Integer i = 1; i <= map.Extent(); ++i) handles.push_back(call.issue(map(i)));
  return wholes(handles);
}

// The positions count from 0 in the order in which `subs` lists the edges of the same shape,
// because both number them with `MapShapes`. Changing the walk in one of them would break the
// match.
std::string edges_of(Call& call) {
  Shape& shape = call.shape(0);
  const TopoDS_Shape face = call.shape(1).shape;
  if (!shape.edges) {
    shape.edges = std::make_unique<TopTools_IndexedMapOfShape>();
    TopExp::MapShapes(shape.shape, TopAbs_EDGE, *shape.edges);
  }
  TopTools_IndexedMapOfShape own;
  TopExp::MapShapes(face, TopAbs_EDGE, own);
  std::vector<std::uint32_t> positions;
  for (Standard_Integer i = 1; i <= own.Extent(); ++i) {
    // The lookup ignores orientation, so an edge that runs the other way in this face is still
    // found. Zero means not found; found edges count from 1, hence the subtraction below.
    const Standard_Integer index = shape.edges->FindIndex(own(i));
    if (index == 0) throw Failed{"an edge of the face is not an edge of the shape"};
    positions.push_back(static_cast<std::uint32_t>(index - 1));
  }
  return wholes(positions);
}

// Volume, centre and inertia all come through here, so the first of them pays for the integration
// and the others reuse it. A copy is returned, so it does not depend on the cache being filled.
GProp_GProps volume_properties(Call& call) {
  Shape& shape = call.shape(0);
  if (!shape.volume) {
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape.shape, properties);
    if (refusal()) return properties;  // a refused allocation may have cut the sum short: keep nothing
    shape.volume = properties;
  }
  return *shape.volume;
}

std::string inertia(Call& call) {
  // OCCT gives this matrix about the centre of mass, with axes parallel to the global ones. No
  // density is set, so the mass behind it equals the volume.
  const gp_Mat m = volume_properties(call).MatrixOfInertia();
  return numbers({m(1, 1), m(1, 2), m(1, 3), m(2, 1), m(2, 2), m(2, 3), m(3, 1), m(3, 2), m(3, 3)});
}

std::string bounds(Call& call) {
  Bnd_Box box;
  // The two flags leave out triangulations and tolerances. The box therefore does not change after
  // `mesh` has run on the shape, nor does it grow with loose tolerances.
  BRepBndLib::AddOptimal(call.shape(0).shape, box, false, false);
  if (box.IsVoid()) call.fail("the bounding box is void");
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  return numbers({x0, y0, z0, x1, y1, z1});
}

// Axis and radius mean something for a cylinder, and the axis alone for a plane. Other kinds send
// the default axis, the origin with direction Z, and radius 0. The orientation of the face is not
// applied, so a plane's direction may point into the solid.
std::string surface(Call& call) {
  const BRepAdaptor_Surface adaptor(TopoDS::Face(call.shape(0).shape));
  std::string out = "[";
  gp_Ax1 axis;
  double radius = 0;
  switch (adaptor.GetType()) {
    case GeomAbs_Plane:
      out += "\"plane\"";
      axis = adaptor.Plane().Axis();
      break;
    case GeomAbs_Cylinder:
      out += "\"cylinder\"";
      axis = adaptor.Cylinder().Axis();
      radius = adaptor.Cylinder().Radius();
      break;
    case GeomAbs_Cone:
      out += "\"cone\"";
      break;
    case GeomAbs_Sphere:
      out += "\"sphere\"";
      break;
    case GeomAbs_Torus:
      out += "\"torus\"";
      break;
    case GeomAbs_BSplineSurface:
      out += "\"bspline\"";
      break;
    default:
      out += "\"other\"";
      break;
  }
  out.push_back(',');
  write_point(out, axis.Location().XYZ());
  out.push_back(',');
  write_point(out, axis.Direction().XYZ());
  out.push_back(',');
  json::write_f64(out, radius);
  out.push_back(']');
  return out;
}

std::string uv(Call& call) {
  double u0, u1, v0, v1;
  BRepTools::UVBounds(TopoDS::Face(call.shape(0).shape), u0, u1, v0, v1);
  return numbers({u0, u1, v0, v1});
}

// The parameters are those whose bounds `uv` reports. They are not compared with the outline of
// the face, so the point can lie in a hole or beyond the edge.
std::string point_on(Call& call) {
  const TopoDS_Face face = TopoDS::Face(call.shape(0).shape);
  const double u = call.finite(1);
  const double v = call.finite(2);
  const gp_Pnt p = BRepAdaptor_Surface(face).Value(u, v);
  return numbers({p.X(), p.Y(), p.Z()});
}

std::string curve(Call& call) {
  const BRepAdaptor_Curve adaptor(TopoDS::Edge(call.shape(0).shape));
  std::string out = "[";
  gp_Ax2 frame;
  double radius = 0;
  switch (adaptor.GetType()) {
    case GeomAbs_Line: out += "\"line\""; break;
    case GeomAbs_Circle:
      out += "\"circle\"";
      frame = adaptor.Circle().Position();
      radius = adaptor.Circle().Radius();
      break;
    case GeomAbs_Ellipse: out += "\"ellipse\""; break;
    case GeomAbs_Hyperbola: out += "\"hyperbola\""; break;
    case GeomAbs_Parabola: out += "\"parabola\""; break;
    case GeomAbs_BSplineCurve: out += "\"bspline\""; break;
    default: out += "\"other\""; break;
  }
  // Without this flag other curves would send the default frame, whose directions are not zero and
  // look like real ones. They send zeros for all three vectors instead.
  const bool circle = adaptor.GetType() == GeomAbs_Circle;
  for (const gp_XYZ& p : {circle ? frame.Location().XYZ() : gp_XYZ(0, 0, 0),
                          circle ? frame.Direction().XYZ() : gp_XYZ(0, 0, 0),
                          circle ? frame.XDirection().XYZ() : gp_XYZ(0, 0, 0)}) {
    out.push_back(',');
    write_point(out, p);
  }
  out.push_back(',');
  json::write_f64(out, radius);
  out.push_back(']');
  return out;
}

// These are the limits for `t` in `point_at`, in the curve's own parameter. For a circle that is
// the angle in radians, not a length.
std::string range(Call& call) {
  const BRepAdaptor_Curve adaptor(TopoDS::Edge(call.shape(0).shape));
  return numbers({adaptor.FirstParameter(), adaptor.LastParameter()});
}

std::string point_at(Call& call) {
  const TopoDS_Edge edge = TopoDS::Edge(call.shape(0).shape);
  const double t = call.finite(1);
  const gp_Pnt p = BRepAdaptor_Curve(edge).Value(t);
  return numbers({p.X(), p.Y(), p.Z()});
}

std::string length(Call& call) {
  GProp_GProps properties;
  // Adds up the edges as they are met. With the default arguments an edge shared by two faces
  // counts for both, so the result is a plain length for an edge or a wire, but not for a solid.
  BRepGProp::LinearProperties(call.shape(0).shape, properties);
  return number(properties.Mass());
}

// Tries the quick side test first and falls back on OCCT's classifier. Both are built on first use
// and kept with the shape, so asking about many points of one shape pays for the setup once.
std::string contains(Call& call) {
  Shape& shape = call.shape(0);
  const auto p = call.finite_list<3>(1);
  if (shape.valid == true) {
    if (!shape.faces) shape.faces = std::make_unique<nearby::Faces>(shape.shape);
    // The quick test may leave a point undecided. The empty answer then falls through to the
    // classifier.
    if (const auto inside = shape.faces->inside(gp_Pnt(p[0], p[1], p[2]))) {
      return *inside ? "true" : "false";
    }
  }
  if (!shape.classifier) {
    shape.classifier = std::make_unique<BRepClass3d_SolidClassifier>(shape.shape);
  }
  shape.classifier->Perform(gp_Pnt(p[0], p[1], p[2]), 1e-7);
  const TopAbs_State state = shape.classifier->State();
  // A point on the boundary, within the 1e-7 passed above, counts as contained.
  return state == TopAbs_IN || state == TopAbs_ON ? "true" : "false";
}

std::string moved(Call& call) {
  const TopoDS_Shape shape = call.shape(0).shape;
  const auto m = call.finite_list<12>(1);
  // A `gp_Trsf` holds rotation, mirroring, one uniform scale and a shift. It cannot represent
  // shear or a scale that differs between the axes, so the matrix should have neither.
  gp_Trsf trsf;
  trsf.SetValues(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11]);
  // The last argument copies the geometry, so the result shares none with the original. It gets a
  // new handle with empty caches, and the old handle keeps its shape.
  return whole(call.issue(BRepBuilderAPI_Transform(shape, trsf, true).Shape()));
}

std::string mirrored(Call& call) {
  const TopoDS_Shape shape = call.shape(0).shape;
  const auto p = call.finite_list<3>(1);
  const auto n = call.finite_list<3>(2);
  gp_Trsf trsf;
  // Given a `gp_Ax2`, OCCT mirrors in the plane through the point, across the normal `n`. With a
  // `gp_Ax1` the same call would be a half turn about a line. `n` need not have unit length, as
  // `gp_Dir` scales it.
  trsf.SetMirror(gp_Ax2(gp_Pnt(p[0], p[1], p[2]), gp_Dir(n[0], n[1], n[2])));
  return whole(call.issue(BRepBuilderAPI_Transform(shape, trsf, true).Shape()));
}

// The first shape is the argument and the second the tool. The order matters for a cut, which
// takes the second away from the first, but not for a common part.
template <class Boolean>
std::string boolean(Call& call) {
  const TopoDS_Shape a = call.shape(0).shape;
  const TopoDS_Shape b = call.shape(1).shape;
  Boolean op;
  TopTools_ListOfShape arguments;
  TopTools_ListOfShape tools;
  arguments.Append(a);
  tools.Append(b);
  op.SetArguments(arguments);
  op.SetTools(tools);
  // Both inputs stay in use under their own handles, with cached results, so the operation must
  // not adjust their tolerances or geometry in place.
  op.SetNonDestructive(true);
  op.SetRunParallel(false);
  op.Build(call.progress());
  if (op.HasErrors() || !op.IsDone()) {
    // A user break also shows up as an error of the operation, so the deadline is checked before
    // OCCT's own report is used.
    if (call.past_deadline()) call.ran_out_of_time();
    std::ostringstream report;
    op.DumpErrors(report);
    std::string text = report.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    call.fail(text.empty() ? "unknown error" : text);
  }
  return whole(call.issue(op.Shape()));
}

// Builds one vertex list over all faces without sharing vertices between them, so normals stay
// sharp where faces meet. The arrays go to the binary tail and the JSON value carries only their
// counts.
std::string mesh(Call& call) {
  const TopoDS_Shape shape = call.shape(0).shape;
  const double linear = call.finite(1);
  const double angular = call.finite(2);
  if (linear <= 0 || angular <= 0) call.fail("a deflection is not greater than 0");
  // The linear deflection is an absolute length, not relative to edge size, and the angular one is
  // in radians. OCCT stores the triangles in the shape's faces, where the loop below picks them
  // up.
  BRepMesh_IncrementalMesh mesher(shape, linear, false, angular, false);
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<std::uint32_t> indices;
  std::vector<std::uint32_t> groups;
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  for (Standard_Integer f = 1; f <= faces.Extent(); ++f) {
    const TopoDS_Face face = TopoDS::Face(faces(f));
    TopLoc_Location location;
    const Handle(Poly_Triangulation) triangles = BRep_Tool::Triangulation(face, location);
    // A face that could not be meshed adds no vertices and no group. The groups may thus skip
    // numbers, which is why each one names its face.
    if (triangles.IsNull()) continue;
    // Node numbers start again in each face, so they are shifted by the vertices already written.
    // If the first face has 4 nodes, node 1 of the second becomes index 4.
    const auto base = static_cast<std::uint32_t>(positions.size() / 3);
    const gp_Trsf trsf = location.Transformation();
    std::vector<gp_XYZ> points;
    for (Standard_Integer i = 1; i <= triangles->NbNodes(); ++i) {
      // Nodes are stored in the face's own frame, so without its location a face placed elsewhere
      // would be drawn in the wrong spot.
      points.push_back(triangles->Node(i).Transformed(trsf).XYZ());
    }
    std::vector<gp_XYZ> sums(points.size(), gp_XYZ(0, 0, 0));
    // A group is the first triangle, the number of triangles and the face number counted from 1.
    // For a box with two triangles per face, the second group is 2, 2, 2.
    groups.push_back(static_cast<std::uint32_t>(indices.size() / 3));
    groups.push_back(static_cast<std::uint32_t>(triangles->NbTriangles()));
    groups.push_back(static_cast<std::uint32_t>(f));
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    for (Standard_Integer t = 1; t <= triangles->NbTriangles(); ++t) {
      Standard_Integer n[3];
      triangles->Triangle(t).Get(n[0], n[1], n[2]);
      // Triangles follow the direction of the surface, not of the face. Swapping two corners on a
      // reversed face turns 1,2,3 into 1,3,2, and its normals with it.
      if (reversed) std::swap(n[1], n[2]);
      const gp_XYZ& p0 = points[n[0] - 1];
      // Left at its own length, which is twice the triangle's area, so that large triangles weigh
      // more in the sum at a shared node than slivers do.
      const gp_XYZ normal = (points[n[1] - 1] - p0).Crossed(points[n[2] - 1] - p0);
      for (Standard_Integer k : n) {
        sums[k - 1] += normal;
        indices.push_back(base + static_cast<std::uint32_t>(k - 1));
      }
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double size = sums[i].Modulus();
      // A node whose triangles have no area, or that belongs to none, gets a zero normal. Dividing
      // by zero would write NaN instead.
      const gp_XYZ unit = size > 0 ? sums[i] / size : gp_XYZ(0, 0, 0);
      for (double c : {points[i].X(), points[i].Y(), points[i].Z()}) positions.push_back(static_cast<float>(c));
      for (double c : {unit.X(), unit.Y(), unit.Z()}) normals.push_back(static_cast<float>(c));
    }
  }
  // The reader cuts the tail by the returned counts, so the order must not change. Each value
  // takes 4 bytes: 24 vertices, 12 triangles and 6 groups give 288 + 288 + 144 + 72 = 792 bytes.
  for (float v : positions) put_float(call.tail, v);
  for (float v : normals) put_float(call.tail, v);
  for (std::uint32_t v : indices) put_word(call.tail, v);
  for (std::uint32_t v : groups) put_word(call.tail, v);
  return wholes(std::vector<std::uint64_t>{positions.size() / 3, indices.size() / 3, groups.size() / 3});
}

std::string release_since(Call& call) {
  auto& shapes = call.state().shapes;
  // The number need not belong to a living shape. With a mark of 7, shapes 7, 8 and 9 go and 6
  // stays; if nothing was issued since the mark, nothing is erased. Documents are not touched.
  shapes.erase(shapes.lower_bound(call.handle(0)), shapes.end());
  return "null";
}

using Operation = std::string (*)(Call&);

// The keys are views of literals, so they last as long as the table, which is built on first use.
// An operation's name here is what the request must carry.
const std::map<std::string_view, Operation>& operations() {
  static const std::map<std::string_view, Operation> table = {
      {"ready", [](Call&) -> std::string { return "true"; }},
      // The counted heap, for the benchmarks: bytes in use now and the most since the start.
      {"memory", [](Call&) -> std::string {
         return "{\"in_use\":" + std::to_string(memory_in_use()) + ",\"peak\":" +
                std::to_string(memory_peak()) + "}";
       }},
      {"open", open},
      {"close", close},
      {"roots", roots},
      {"children", children},
      {"label", label},
      {"subs", subs},
      {"edges_of", edges_of},
      {"valid", [](Call& c) -> std::string {
         Shape& shape = c.shape(0);
         // The check runs once per handle. A true result also opens the quick path in `contains`,
         // so asking for validity first makes later point tests on that shape faster.
         if (!shape.valid) shape.valid = validity::valid(shape.shape);
         return *shape.valid ? "true" : "false";
       }},
      {"volume", [](Call& c) { return number(volume_properties(c).Mass()); }},
      {"area", [](Call& c) {
         // Unlike the volume, the area is not kept: each request integrates over the surface
         // again.
         GProp_GProps properties;
         BRepGProp::SurfaceProperties(c.shape(0).shape, properties);
         return number(properties.Mass());
       }},
      {"centre", [](Call& c) {
         const gp_Pnt p = volume_properties(c).CentreOfMass();
         return numbers({p.X(), p.Y(), p.Z()});
       }},
      {"inertia", inertia},
      {"bounds", bounds},
      {"surface", surface},
      {"uv", uv},
      {"point_on", point_on},
      {"curve", curve},
      {"range", range},
      {"point_at", point_at},
      {"length", length},
      {"contains", contains},
      {"moved", moved},
      {"mirrored", mirrored},
      {"cut", boolean<BRepAlgoAPI_Cut>},
      {"common", boolean<BRepAlgoAPI_Common>},
      {"mesh", mesh},
      {"mark", [](Call& c) { return whole(c.mark()); }},
      {"release_since", release_since},
  };
  return table;
}

std::string memory_text(const Refusal& refused) {
  return "memory limit: growing linear memory from " + std::to_string(refused.current) + " to " +
         std::to_string(refused.requested) + " bytes was refused";
}

}  // namespace

Kernel::Kernel() : state_(std::make_unique<State>()) {}
// Defined here, where `State` is complete, because the `unique_ptr` member needs the full type to
// delete it.
Kernel::~Kernel() = default;

// Finds the operation, runs it under the guard and turns the outcome into one answer. Exceptions
// of the operation end here, so the caller gets a reply where it would otherwise have to unwind.
Reply Kernel::perform(const frame::Call& request, std::string_view payload,
                      const frame::Head& head) {
  const auto& table = operations();
  const auto found = table.find(request.operation);
  if (found == table.end()) return {wire::error_answer("no operation " + request.operation)};
  Call call(*state_, request, payload, head);
  std::optional<std::string> value;
  std::string failure;
  try {
    value = found->second(call);
  } catch (const Failed& failed) {
    failure = failed.text;
  } catch (const Standard_Failure& error) {
    const char* message = error.GetMessageString();
    // The message may be null, empty or in another encoding. It goes into the answer only as valid
    // UTF-8, and otherwise a fixed text takes its place.
    std::string text = message && *message && kavrin_model::valid_utf8(message) ? message
                                                                                : "unknown error";
    // The name is read from the call at this point, so it is the one set last by the operation,
    // not always the one it started with.
    failure = std::string(call.facade()) + ": " + text;
  } catch (const std::exception& error) {
    const char* message = error.what();
    std::string text = message && *message && kavrin_model::valid_utf8(message) ? message
                                                                                : "unknown error";
    failure = std::string(call.facade()) + ": " + text;
  } catch (...) {
    failure = std::string(call.facade()) + ": unknown error";
  }
  // OCCT may swallow a refused allocation and answer success with a partial result.
  if (const auto refused = refusal()) return {wire::error_answer(memory_text(*refused))};
  // No value means that one of the handlers above has filled `failure`. What the operation had
  // written to the tail is dropped with the call.
  if (!value) return {wire::error_answer(failure)};
  return {wire::ok_answer(*value, call.tail)};
}

}  // namespace kavrin_occt::host
