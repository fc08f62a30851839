// Writes the STEP fixtures of the model tests with OCCT's own STEP writer: plates with bores,
// bent sheet parts, moved and turned bodies, assemblies, length units, broken files and
// perforated plates. Every file carries one fixed time stamp, so equal models give equal bytes.
// Usage: make-step-fixtures <folder>

#include <APIHeaderSection_MakeHeader.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Writer.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set once by main before anything is written. Both step_text, for its scratch file, and save
// build their paths from it.
std::string folder;

// ---------------------------------------------------------------- shapes

TopoDS_Shape box(double x, double y, double z, gp_Pnt at = gp_Pnt(0, 0, 0)) {
  return BRepPrimAPI_MakeBox(at, x, y, z).Shape();
}

// The base point is the centre of the lower disc, and the height runs along the axis from there.
TopoDS_Shape cylinder(gp_Pnt base, gp_Dir axis, double radius, double height) {
  return BRepPrimAPI_MakeCylinder(gp_Ax2(base, axis), radius, height).Shape();
}

TopoDS_Shape cut(const TopoDS_Shape& a, const TopoDS_Shape& b) { return BRepAlgoAPI_Cut(a, b).Shape(); }
TopoDS_Shape fuse(const TopoDS_Shape& a, const TopoDS_Shape& b) { return BRepAlgoAPI_Fuse(a, b).Shape(); }

// The last argument makes a copy with the motion worked into its coordinates. The result carries
// no placement, unlike a component made by Document::place.
TopoDS_Shape moved(const TopoDS_Shape& shape, const gp_Trsf& trsf) {
  return BRepBuilderAPI_Transform(shape, trsf, true).Shape();
}

gp_Trsf translation(double x, double y, double z) {
  gp_Trsf t;
  t.SetTranslation(gp_Vec(x, y, z));
  return t;
}

// Turns counter-clockwise, seen from above, about the vertical line through the given point.
gp_Trsf turn_z(double degrees, gp_Pnt about = gp_Pnt(0, 0, 0)) {
  gp_Trsf t;
  t.SetRotation(gp_Ax1(about, gp::DZ()), degrees * M_PI / 180);
  return t;
}

// The plate 100 × 50 × 5 with a through bore of the diameter at (x, y).
TopoDS_Shape plate(double length = 100) { return box(length, 50, 5); }
// The tool runs from z = -1 to 6 and so stands out by 1 on both sides of a plate 5 thick. No end
// face of the tool coincides with a plate face in the cut.
TopoDS_Shape through_bore(double x, double y, double diameter) {
  return cylinder(gp_Pnt(x, y, -1), gp::DZ(), diameter / 2, 7);
}
// Drilled from the top face at z = 5. With depth 3 the tool runs from z = 2 to 6 and leaves a
// floor 2 thick.
TopoDS_Shape blind_bore(double x, double y, double diameter, double depth) {
  return cylinder(gp_Pnt(x, y, 5 - depth), gp::DZ(), diameter / 2, depth + 1);
}

TopoDS_Shape rounded_vertical_edge(const TopoDS_Shape& shape, double radius) {
  BRepFilletAPI_MakeFillet fillet(shape);
  for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge edge = TopoDS::Edge(e.Current());
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(edge, v0, v1);
    const gp_Pnt p0 = BRep_Tool::Pnt(v0), p1 = BRep_Tool::Pnt(v1);
    // The vertical edge at the origin.
    if (std::abs(p0.X()) < 1e-9 && std::abs(p0.Y()) < 1e-9 && std::abs(p1.X()) < 1e-9 &&
        std::abs(p1.Y()) < 1e-9) {
      // The explorer meets an edge once for each face that uses it. Leaving after the first hit
      // keeps the same edge from being added twice.
      fillet.Add(radius, edge);
      break;
    }
  }
  return fillet.Shape();
}

// A sheet part bent once: thickness 2, inner radius 2, flanges 50 and 30 (outside), width 40.
TopoDS_Shape bent(double degrees) {
  // The straight lengths leave out the bend: 46 and 26. At 90 degrees the outer radius 4 adds to
  // each, giving 50 and 30 outside.
  const double t = 2, r = 2, R = r + t, l1 = 50 - R, l2 = 30 - R, theta = degrees * M_PI / 180;
  const auto at = [](double x, double z) { return gp_Pnt(x, 0, z); };
  // A point on a circle around (0, R) in the xz plane. At -π/2 it lies lowest, at z = R - radius:
  // 0 for the outer skin and 4 - 2 = 2 for the inner one, where the first flange ends.
  const auto on = [&](double radius, double phi) {
    return at(radius * std::cos(phi), R + radius * std::sin(phi));
  };
  // The bend starts at the lowest point and sweeps theta. The middle angle gives the third point
  // that a three-point arc needs: for 90 degrees the angles are -90, -45 and 0.
  const double start = -M_PI / 2, end = -M_PI / 2 + theta, mid = (start + end) / 2;
  // The direction of the arc at its end, so the second flange leaves without a kink. At 90 degrees
  // it is (0, 0, 1), straight up.
  const gp_Dir tangent(-std::sin(end), 0, std::cos(end));
  const gp_Pnt outer_end = on(R, end), inner_end = on(r, end);
  const gp_Pnt outer_tip = outer_end.Translated(gp_Vec(tangent) * l2);
  const gp_Pnt inner_tip = inner_end.Translated(gp_Vec(tangent) * l2);
  BRepBuilderAPI_MakeWire wire;
  // The edges follow the profile once around: outer skin, tip, inner skin back, start. Each one
  // begins where the last one ended, which the wire needs in order to connect and close.
  wire.Add(BRepBuilderAPI_MakeEdge(at(-l1, 0), at(0, 0)).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(at(0, 0), on(R, mid), outer_end).Value()).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(outer_end, outer_tip).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(outer_tip, inner_tip).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(inner_tip, inner_end).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(inner_end, on(r, mid), at(0, t)).Value()).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(at(0, t), at(-l1, t)).Edge());
  wire.Add(BRepBuilderAPI_MakeEdge(at(-l1, t), at(-l1, 0)).Edge());
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire()).Face();
  return BRepPrimAPI_MakePrism(face, gp_Vec(0, 40, 0)).Shape();
}

// A body without symmetry: a block with a notch and a boss.
TopoDS_Shape asymmetric() {
  // The tool starts outside the block and ends above it, so the notch measures 11 × 7 and goes
  // through the full height.
  TopoDS_Shape body = cut(box(40, 20, 10), box(12, 8, 11, gp_Pnt(-1, -1, -0.5)));
  return fuse(body, cylinder(gp_Pnt(30, 12, 10), gp::DZ(), 3, 6));
}

// A left-hand bracket: an L of two blocks with a bore off the middle.
TopoDS_Shape bracket() {
  TopoDS_Shape body = fuse(box(40, 30, 4), box(4, 30, 25, gp_Pnt(0, 0, 0)));
  // Without the bore the L would be symmetric about y = 15. The bore at y = 9 breaks that, so no
  // turn brings the mirrored bracket onto this one.
  return cut(body, through_bore(28, 9, 6));
}

// Turns the body by 180 degrees about a principal axis through its centre of mass. Volume, centre
// and inertia matrix stay the same, so for a body without symmetry they cannot tell the two
// positions apart.
TopoDS_Shape half_turned(const TopoDS_Shape& shape) {
  GProp_GProps properties;
  BRepGProp::VolumeProperties(shape, properties);
  const gp_Vec axis = properties.PrincipalProperties().FirstAxisOfInertia();
  gp_Trsf t;
  t.SetRotation(gp_Ax1(properties.CentreOfMass(), gp_Dir(axis)), M_PI);
  return moved(shape, t);
}

// The outline must be a closed wire in one plane; it is drawn up along z.
TopoDS_Shape planar_face_prism(const TopoDS_Wire& outline, double height) {
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(outline).Face();
  return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, height)).Shape();
}

// A plate whose largest face is bounded by a spline and a straight edge.
TopoDS_Shape spline_plate() {
  // The array is indexed from 1 to 5, not from 0.
  TColgp_Array1OfPnt points(1, 5);
  points(1) = gp_Pnt(0, 0, 0);
  points(2) = gp_Pnt(20, 25, 0);
  points(3) = gp_Pnt(50, 30, 0);
  points(4) = gp_Pnt(80, 20, 0);
  points(5) = gp_Pnt(100, 0, 0);
  const Handle(Geom_BSplineCurve) spline = GeomAPI_PointsToBSpline(points).Curve();
  BRepBuilderAPI_MakeWire wire;
  wire.Add(BRepBuilderAPI_MakeEdge(spline).Edge());
  // Runs back from the last point to the first and closes the wire, so it must use the same end
  // points as the spline.
  wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(100, 0, 0), gp_Pnt(0, 0, 0)).Edge());
  return planar_face_prism(wire.Wire(), 5);
}

// A cylinder cut by a slanted plane: the slanted face, the largest, has an elliptical edge.
TopoDS_Shape elliptical_plate() {
  const TopoDS_Shape body = cylinder(gp_Pnt(0, 0, 0), gp::DZ(), 20, 60);
  gp_Trsf tilt;
  // The slab's lower face turns about a line through the cylinder's axis at half height. Over the
  // radius of 20 the plane climbs 20 · tan 60° ≈ 34.6, more than the 30 left, so it leaves through
  // both ends, and straight edges join the elliptical arcs there.
  tilt.SetRotation(gp_Ax1(gp_Pnt(0, 0, 30), gp::DX()), 60 * M_PI / 180);
  const TopoDS_Shape slab = moved(box(200, 200, 100, gp_Pnt(-100, -100, 30)), tilt);
  return cut(body, slab);
}

// A plate of n × n bores Ø5 on a 10 mm pitch: one planar face with inner wires, then a prism.
TopoDS_Shape perforated(int n) {
  const double side = 10.0 * n;
  BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(side, 0, 0), gp_Pnt(side, side, 0),
                                     gp_Pnt(0, side, 0), true);
  BRepBuilderAPI_MakeFace face(outline.Wire());
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // Centres lie half a pitch from the border, at 5, 15, 25 and so on. With radius 2.5 there
      // are 5 mm of material between neighbours.
      const gp_Circ circle(gp_Ax2(gp_Pnt(5 + 10.0 * i, 5 + 10.0 * j, 0), gp::DZ()), 2.5);
      TopoDS_Wire hole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
      // An inner wire must run against the outer one; unreversed, the circle would bound material
      // instead of a hole.
      hole.Reverse();
      face.Add(hole);
    }
  }
  // All bores arise in this one extrusion, with no boolean cut for any of them; n = 60 makes 3600.
  return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 5)).Shape();
}

TopoDS_Shape screw() {
  // The shank hangs from z = -20 to 0 and the head sits on top. The origin is under the head, so
  // placing a screw at z = 5 rests it on the plate.
  return fuse(cylinder(gp_Pnt(0, 0, -20), gp::DZ(), 3, 20), cylinder(gp_Pnt(0, 0, 0), gp::DZ(), 5, 3));
}

// ---------------------------------------------------------------- documents

struct Document {
  Handle(TDocStd_Document) doc;
  Handle(XCAFDoc_ShapeTool) tool;

  Document() {
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
  }

  // Adds a prototype at the top level. The false keeps a compound as one part instead of splitting
  // it into an assembly, which matters because OCCT's boolean operations return compounds.
  TDF_Label part(const std::string& name, const TopoDS_Shape& shape) {
    const TDF_Label label = tool->AddShape(shape, false);
    TDataStd_Name::Set(label, name.c_str());
    return label;
  }

  // Starts as an empty label and becomes an assembly through the components that place adds.
  TDF_Label assembly(const std::string& name) {
    const TDF_Label label = tool->NewShape();
    TDataStd_Name::Set(label, name.c_str());
    return label;
  }

  // Every component is named: the writer would name an unnamed one after its label entry.
  TDF_Label place(const TDF_Label& in, const TDF_Label& prototype, const std::string& name,
                  const gp_Trsf& where = gp_Trsf()) {
    // The component refers to the prototype and adds a location, so the geometry is held once
    // however often it is placed.
    const TDF_Label component = tool->AddComponent(in, prototype, TopLoc_Location(where));
    // The second argument has the name read as UTF-8.
    TDataStd_Name::Set(component, TCollection_ExtendedString(name.c_str(), true));
    return component;
  }
};

// The writer's text of a document in the unit (millimetres unless told), with the fixed stamp.
std::string step_text(Document& document, const char* unit = "MM") {
  // Adding components leaves the shapes of the assemblies behind; this rebuilds them and must come
  // before the transfer.
  document.tool->UpdateAssemblies();
  STEPCAFControl_Writer writer;
  Interface_Static::SetCVal("write.step.unit", unit);  // exists once the writer is made
  writer.SetNameMode(true);
  writer.SetColorMode(false);
  writer.SetLayerMode(false);
  writer.SetPropsMode(false);
  if (!writer.Transfer(document.doc, STEPControl_AsIs)) {
    std::cerr << "make-step-fixtures: transfer failed\n";
    std::exit(1);
  }
  // The header belongs to the model that the transfer filled, so the stamp is set after Transfer
  // and before Write.
  APIHeaderSection_MakeHeader header(writer.ChangeWriter().Model());
  header.SetTimeStamp(new TCollection_HAsciiString("2026-01-01T00:00:00"));
  // The writer of this OCCT writes files only: through a scratch file.
  const std::string scratch = folder + "/.scratch.step";
  if (writer.Write(scratch.c_str()) != IFSelect_RetDone) {
    std::cerr << "make-step-fixtures: write failed\n";
    std::exit(1);
  }
  std::ifstream file(scratch, std::ios::binary);
  std::ostringstream out;
  out << file.rdbuf();
  // The text is already in memory, and the scratch file must not stay among the fixtures.
  std::filesystem::remove(scratch);
  // The next writer takes the unit in force when it is made as the one to scale from: back to
  // millimetres, so that no writer scales (the twins are scaled above).
  Interface_Static::SetCVal("write.step.unit", "MM");
  return out.str();
}

// Replaces a file of the same name. The program ends at the first failed write, so later fixtures
// are then not made.
void save(const std::string& name, const std::string& bytes) {
  std::ofstream file(folder + "/" + name, std::ios::binary);
  file << bytes;
  if (!file) {
    std::cerr << "make-step-fixtures: cannot write " << name << "\n";
    std::exit(1);
  }
}

// One named part as the only root, with no assembly around it. The unit is only declared: a caller
// that changes it must scale the shape first.
std::string single(const std::string& name, const TopoDS_Shape& shape, const char* unit = "MM") {
  Document document;
  document.part(name, shape);
  return step_text(document, unit);
}

void write_single(const std::string& file, const std::string& name, const TopoDS_Shape& shape) {
  save(file, single(name, shape));
}

TopoDS_Shape scaled(const TopoDS_Shape& shape, double factor) {
  gp_Trsf t;
  t.SetScale(gp_Pnt(0, 0, 0), factor);
  return moved(shape, t);
}

// A chain of nested assemblies, `levels` deep counting the part.
std::string chain(int levels) {
  Document document;
  TDF_Label inner = document.part("Link", box(10, 10, 10));
  // Builds from the inside out. For three levels the part is placed as "Level 3" in the assembly
  // "Level 2", which is placed in "Level 1", the root.
  for (int level = levels - 1; level >= 1; --level) {
    const TDF_Label outer = document.assembly("Level " + std::to_string(level));
    document.place(outer, inner, "Level " + std::to_string(level + 1));
    inner = outer;
  }
  return step_text(document);
}

// Returns the text unchanged when the searched part does not occur.
std::string replace_first(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Without the length-unit statements of the context: lines naming LENGTH_UNIT.
std::string without_units(const std::string& text) {
  std::istringstream in(text);
  std::string out, line, statement;
  while (std::getline(in, line)) {
    statement += line + "\n";
    // A STEP statement may span several lines, so lines are gathered until one ends with a
    // semicolon and the statement is then kept or dropped whole. Statements that refer to a
    // dropped one stay as they are.
    if (line.empty() || line.back() != ';') continue;
    if (statement.find("LENGTH_UNIT") == std::string::npos) out += statement;
    statement.clear();
  }
  // Whatever follows the last finished statement is passed on without a check.
  return out + statement;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-step-fixtures <folder>\n";
    return 2;
  }
  folder = argv[1];
  std::filesystem::create_directories(folder);
  // Removes the printers of OCCT's default messenger, so its progress messages do not reach the
  // output.
  Message::DefaultMessenger()->ChangePrinters().Clear();

  // Plates.
  const std::string plate_text = single("Plate", cut(plate(), through_bore(50, 25, 8)));
  save("plate.step", plate_text);
  write_single("plate-bore10.step", "Plate", cut(plate(), through_bore(50, 25, 10)));
  write_single("plate-bore-moved.step", "Plate", cut(plate(), through_bore(60, 25, 8)));
  // The same body as plate.step, cut with a tool from z = -3 to 8. Only the point that locates the
  // bore's cylinder on its axis differs.
  write_single("plate-bore-along-axis.step", "Plate",
               cut(plate(), cylinder(gp_Pnt(50, 25, -3), gp::DZ(), 4, 11)));
  write_single("plate-two-bores.step", "Plate",
               cut(cut(plate(), through_bore(50, 25, 8)), through_bore(80, 25, 8)));
  write_single("plate-no-bore.step", "Plate", plate());
  write_single("plate-blind.step", "Plate", cut(plate(), blind_bore(50, 25, 8, 3)));
  write_single("plate-blind-deeper.step", "Plate", cut(plate(), blind_bore(50, 25, 8, 4)));
  {
    // The same body again, with the closed wall of the bore divided into several faces. Perform
    // must run before Result is read.
    ShapeUpgrade_ShapeDivideClosed divide(cut(plate(), through_bore(50, 25, 8)));
    divide.SetNbSplitPoints(1);
    divide.Perform();
    write_single("plate-split-bore.step", "Plate", divide.Result());
  }
  write_single("plate-rounded.step", "Plate", rounded_vertical_edge(plate(), 5));
  write_single("plate-longer.step", "Plate", plate(102));
  write_single("plate-pin.step", "Plate",
               fuse(plate(), cylinder(gp_Pnt(50, 25, 5), gp::DZ(), 4, 10)));
  write_single("quarter-fillet.step", "Fillet", rounded_vertical_edge(box(20, 20, 10), 10));
  // A stepped hole: 8 wide all the way through and 12 wide for the upper 2 mm, on one axis.
  write_single("plate-coaxial.step", "Plate",
               cut(cut(plate(), through_bore(50, 25, 8)), blind_bore(50, 25, 12, 2)));
  write_single("plate-parallel-bores.step", "Plate",
               cut(cut(plate(), through_bore(30, 25, 8)), through_bore(70, 25, 8)));

  // Bends.
  write_single("bend-90.step", "Bracket", bent(90));
  write_single("bend-80.step", "Bracket", bent(80));

  // Bodies moved and turned.
  write_single("box.step", "Box", box(10, 20, 30));
  // The shift is in the coordinates themselves: the box spans x = 10 to 20 and its label has no
  // placement.
  write_single("box-moved.step", "Box", moved(box(10, 20, 30), translation(10, 0, 0)));
  write_single("box-thicker.step", "Box", box(10.0005, 20, 30));  // a slab 0.0005 thick more
  write_single("asymmetric.step", "Body", asymmetric());
  write_single("asymmetric-half-turn.step", "Body", half_turned(asymmetric()));
  write_single("cube.step", "Cube", box(10, 10, 10));
  write_single("cube-turned.step", "Cube", moved(box(10, 10, 10), turn_z(30)));
  {
    Document document;
    const TDF_Label cube = document.part("Cube", box(10, 10, 10));
    const TDF_Label root = document.assembly("Placed");
    // Fills the same space as cube-turned.step, but here the cube keeps its own straight axes and
    // the component's placement does the turning.
    document.place(root, cube, "Cube", turn_z(30));
    save("cube-placed-turned.step", step_text(document));
  }
  write_single("bracket-left.step", "Bracket", bracket());
  {
    gp_Trsf mirror;
    // With a gp_Ax2 this mirrors in the plane normal to its main direction, here x = 0. With a
    // gp_Ax1 it would be a half turn, which keeps a left-hand part left-handed.
    mirror.SetMirror(gp_Ax2(gp_Pnt(0, 0, 0), gp::DX()));
    write_single("bracket-right.step", "Bracket", moved(bracket(), mirror));
  }
  // A bare face, with no solid and no volume.
  write_single("sheet.step", "Sheet",
               BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, 100, 0, 50).Face());
  write_single("sphere.step", "Ball", BRepPrimAPI_MakeSphere(10).Shape());
  write_single("cylinder.step", "Roller", cylinder(gp_Pnt(0, 0, 0), gp::DZ(), 10, 20));
  // A right triangle with legs 40 and 30, drawn up by 100. The largest face, 50 × 100, stands over
  // the hypotenuse and has no parallel partner.
  write_single("prism.step", "Prism",
               planar_face_prism(BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(40, 0, 0),
                                                            gp_Pnt(0, 30, 0), true)
                                     .Wire(),
                                 100));
  write_single("plate-ellipse.step", "Cut", elliptical_plate());
  write_single("plate-spline.step", "Curved", spline_plate());

  // Assemblies.
  {
    Document document;
    const TDF_Label part = document.part("Spacer", box(10, 10, 2));
    const TDF_Label root = document.assembly("Three");
    // The three components share both prototype and name, so only their positions, x = 0, 20 and
    // 40, tell them apart.
    for (int i = 0; i < 3; ++i) document.place(root, part, "Spacer", translation(20.0 * i, 0, 0));
    save("placed-three.step", step_text(document));
  }
  {
    // Fifty distinct plates with a bore each on a grid: the page's scene benchmark.
    Document document;
    const TDF_Label root = document.assembly("Fifty");
    for (int i = 0; i < 50; ++i) {
      // Lengths run from 40 to 89 and diameters from 6 to 10. The length alone already makes every
      // plate a different prototype.
      const double length = 40 + i;
      const std::string name = "Plate " + std::to_string(i + 1);
      const TDF_Label part =
          document.part(name, cut(plate(length), through_bore(length / 2, 25, 6 + i % 5)));
      // Ten plates to a row; i / 10 is an integer division and gives the row. The pitch of 120 ×
      // 60 exceeds the largest plate, 89 × 50, so none touch.
      document.place(root, part, name, translation(120.0 * (i % 10), 60.0 * (i / 10), 0));
    }
    save("assembly-50.step", step_text(document));
  }
  for (const double shift : {0.0, 5.0}) {
    Document document;
    const TDF_Label base = document.part("Base", plate());
    const TDF_Label bolt = document.part("Screw", screw());
    const TDF_Label root = document.assembly("Screwed");
    document.place(root, base, "Base");
    const double at[4][2] = {{10, 10}, {90, 10}, {10, 40}, {90, 40}};
    for (int i = 0; i < 4; ++i) {
      // Only the fourth screw moves, from x = 90 to 95 in the second file; everything else is
      // equal in both.
      const double dx = i == 3 ? shift : 0;
      document.place(root, bolt, "Screw", translation(at[i][0] + dx, at[i][1], 5));
    }
    save(shift == 0 ? "screws.step" : "screws-one-moved.step", step_text(document));
  }
  // The body of plate.step under another part name.
  write_single("plate-renamed.step", "Platte", cut(plate(), through_bore(50, 25, 8)));
  {
    Document document;
    const TDF_Label part = document.part("Pin", box(4, 2, 1));
    const TDF_Label frame = document.assembly("Frame");
    gp_Trsf inner = turn_z(90);
    // Replaces the shift and leaves the rotation as it is. The pin's corner (4, 2, 1) turns to
    // (-2, 4, 1), moves to (-2, 9, 1) in the frame and ends at (8, 9, 1) in the machine.
    inner.SetTranslationPart(gp_Vec(0, 5, 0));
    document.place(frame, part, "Pin", inner);
    const TDF_Label root = document.assembly("Machine");
    document.place(root, frame, "Frame", translation(10, 0, 0));
    save("nested.step", step_text(document));
  }
  {
    Document document;
    const TDF_Label bolt = document.part("Bolt", cylinder(gp_Pnt(0, 0, 0), gp::DZ(), 2, 10));
    const TDF_Label root = document.assembly("Names");
    // Component names that are a bare number, a number with blanks around it, empty, or the part's
    // name with a number. All four belong to the one prototype "Bolt".
    const char* names[] = {"1", " 42 ", "", "Bolt 1"};
    for (int i = 0; i < 4; ++i) document.place(root, bolt, names[i], translation(10.0 * i, 0, 0));
    save("instance-names.step", step_text(document));
  }
  // 64 nested assemblies around the part, and one more in the next file.
  save("chain-65.step", chain(65));
  save("chain-66.step", chain(66));
  {
    Document document;
    // Two roots with no component and no geometry beneath them.
    document.assembly("Empty 1");
    document.assembly("Empty 2");
    save("empty-assemblies.step", step_text(document));
  }
  {
    Document document;
    document.part("A", box(10, 10, 10));
    // An equal cube on a shape of its own, so the file has two roots and two prototypes, not one
    // prototype used twice.
    document.part("B", BRepBuilderAPI_Copy(box(10, 10, 10)).Shape());
    save("two-prototypes.step", step_text(document));
  }

  // Length units: OCCT's writer does not scale the geometry when the unit changes, so each twin
  // is scaled here first.
  const TopoDS_Shape unit_plate = cut(plate(), through_bore(50, 25, 8));
  save("units-mm.step", plate_text);
  // The 100 mm length is written as 3.937 and declared in inches, so a reader that applies the
  // unit gets 100 mm again.
  save("units-inch.step", single("Plate", scaled(unit_plate, 1 / 25.4), "INCH"));
  save("units-cm.step", single("Plate", scaled(unit_plate, 0.1), "CM"));
  save("units-m.step", single("Plate", scaled(unit_plate, 0.001), "M"));
  save("units-none.step", without_units(plate_text));

  // Broken files.
  const std::string head = "ISO-10303-21;";
  save("broken-text-before.step", "a line before the head\n" + plate_text);
  // Only the opening keyword changes; the closing one keeps its capitals.
  save("broken-lower-case.step", replace_first(plate_text, head, "iso-10303-21;"));
  save("broken-vertical-tab.step", "\v" + plate_text);
  const std::string half = plate_text.substr(0, plate_text.size() / 2);
  save("broken-cut.step", half);
  // Goes back to the last semicolon in the half and adds the closing lines. The frame is complete,
  // but statements from the second half are gone while kept ones may still refer to them.
  save("broken-cut-framed.step", half.substr(0, half.rfind(";") + 1) + "\nENDSEC;\nEND-ISO-10303-21;\n");
  save("broken-garbage.step", head + "\nthis is no model at all\nEND-ISO-10303-21;\n");
  {
    const auto data = plate_text.find("DATA;");
    // Keeps the header as written and puts an empty data section after it.
    save("broken-empty-data.step", plate_text.substr(0, data) + "DATA;\nENDSEC;\nEND-ISO-10303-21;\n");
  }
  // A UTF-8 byte order mark and blanks before the head, blanks after the end; the model text
  // between them is unchanged.
  save("bom-whitespace.step", "\xEF\xBB\xBF \t\n" + plate_text + "\n\n  ");

  // Perforated plates for the benchmarks.
  for (int n : {10, 30, 60}) {
    // The files hold 100, 900 and 3600 bores on plates 100, 300 and 600 mm wide.
    write_single("perforated-" + std::to_string(n) + ".step", "Perforated", perforated(n));
  }
  return 0;
}
