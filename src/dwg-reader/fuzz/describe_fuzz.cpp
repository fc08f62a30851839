// Fuzz target for the description: a library that builds a drawing from the fuzz input (any
// shape, any number, any text), whose answer must always be one the bridge believes or refuses
// as damaged, never a malformed one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "fake_library.hpp"
#include "kavrin_dwg/describe.hpp"
#include "kavrin_io_dwg/read.hpp"
#include "kavrin_model/result.hpp"

namespace {

using namespace kavrin_dwg;

// Hands out the fuzz input from the front, a few bytes at a time. It never fails: once the view is
// empty it gives zeros and empty texts, so every builder below can ask for as much as it likes.
// The view borrows the input, which must outlive it.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  bool empty() const { return data_.empty(); }
  std::uint8_t byte() {
    if (data_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(data_[0]);
    data_.remove_prefix(1);
    return b;
  }
  // The first byte picks the kind of number: two of eight values give NaN and minus zero, one a
  // whole number from -128.0 to 127.0, and the other five take eight bytes as raw bits, so
  // infinities and subnormals occur too. On drained input the pick is 0, so each further real is
  // NaN.
  double real() {
    switch (byte() % 8) {
      case 0: return std::numeric_limits<double>::quiet_NaN();
      case 1: return -0.0;
      case 2: return byte() - 128.0;
      default: {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
      }
    }
  }
  model::Point point() { return {real(), real(), real()}; }
  std::string text() {
    // At most 15 bytes, cut to what is left; the bytes may be invalid UTF-8 or hold line breaks.
    const std::size_t n = std::min<std::size_t>(byte() % 16, data_.size());
    std::string out(data_.substr(0, n));
    data_.remove_prefix(n);
    return out;
  }

 private:
  std::string_view data_;
};

// Values inside braces are evaluated from left to right, so the same input builds the same shape.
// Calls in parentheses would have no fixed order.
model::Shape shape(Bytes& in) {
  using namespace model;
  switch (in.byte() % 15) {
    case 0: return Line{in.point(), in.point(), in.point()};
    case 1: return Arc{in.point(), in.real(), in.real(), in.real(), in.point()};
    case 2: return Circle{in.point(), in.real(), in.point()};
    case 3: {
      LwPolyline p{in.byte(), in.real(), {}, in.point()};
      for (int i = in.byte() % 4; i > 0; --i) p.vertices.push_back({in.real(), in.real(), in.real()});
      return p;
    }
    case 4: {
      Polyline p{in.byte() % 2 == 1, in.byte(), in.real(), in.point(), {}};
      for (int i = in.byte() % 4; i > 0; --i) p.vertices.push_back({in.byte(), in.point(), in.real(), in.byte()});
      return p;
    }
    case 5: return Ellipse{in.point(), in.point(), in.real(), in.real(), in.real(), in.point()};
    case 6: return Spline{in.byte(), in.byte(), {in.real()}, {in.point()}, {in.real()}, {in.point()}, in.point()};
    case 7: return MText{in.point(), in.real(), in.text(), in.point(), in.point()};
    case 8: return Text{in.point(), in.real(), in.text(), in.real(), in.point()};
    case 9: return PointShape{in.point()};
    case 10: {
      Insert insert{in.text(), in.point(), in.point(), in.real()};
      for (int i = in.byte() % 3; i > 0; --i)
        insert.attributes.push_back({in.byte(), in.text(), in.byte() % 2 == 1, in.point(), in.real(), in.text(), in.real()});
      return insert;
    }
    case 11: return Dimension{in.text()};
    case 12: return Hatch{};
    case 13: return Unknown{in.text()};
    // The selector runs from 0 to 14, so only 14 comes here.
    default: return Other{static_cast<Other::Mesh>(in.byte() % 3), in.text()};
  }
}

model::Document document(Bytes& in, std::string_view version) {
  model::Document d;
  d.version = std::string(version);
  d.insertion_units = static_cast<std::int16_t>(in.byte());
  for (int i = in.byte() % 3; i > 0; --i) d.layers.push_back({in.text(), in.byte(), in.byte() % 2 == 1});
  const char* names[] = {"*Model_Space", "*Paper_Space", "*PAPER_SPACE3", "B", "*U2"};
  // The check for remaining input ends the list early; otherwise drained input would go on filling
  // records with zeros.
  for (int i = in.byte() % 4; i > 0 && !in.empty(); --i) {
    model::BlockRecord record{names[in.byte() % 5], in.byte(), in.point(), in.text(), {}};
    for (int j = in.byte() % 6; j > 0 && !in.empty(); --j) {
      model::Entity e;
      e.handle = in.byte();
      const char* types[] = {"", "LINE", "ATTRIB", "VERTEX", "SEQEND", "ACAD_TABLE", "POLYLINE", "X"};
      // Half of the names come from a list that includes ones the group writer treats specially,
      // which random text would hardly ever hit.
      e.dxf_name = in.byte() % 2 ? std::string(types[in.byte() % 8]) : in.text();
      if (in.byte() % 2) e.layer = in.text();
      if (in.byte() % 2) e.line_type = in.text();
      e.invisible = in.byte() % 2 == 1;
      e.shape = shape(in);
      record.entities.push_back(std::move(e));
    }
    d.block_records.push_back(std::move(record));
  }
  return d;
}

// Puts the description in the place of the reader that the bridge asks. It keeps a reference, so
// the library must outlive it.
class Described final : public kavrin_io_dwg::Reader {
 public:
  explicit Described(Library& library) : library_(library) {}
  std::optional<std::string> read(std::string_view bytes) override {
    return describe(bytes, library_).joined();
  }

 private:
  Library& library_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(std::string_view(reinterpret_cast<const char*>(data), size));
  static const std::string file = "AC1021" + std::string(64, '\0');  // not checked, always asked
  // The drawing takes its bytes first and the notes get what is left, so a short input tends to
  // have no notes.
  testing::FakeLibrary library(document(in, "AC1021"));
  for (int i = in.byte() % 4; i > 0; --i)
    library.notes.push_back({static_cast<NoteType>(in.byte() % 3), in.text()});
  Described reader(library);
  // Success and the other kinds of error are accepted; only a malformed answer ends the run.
  const auto reading = kavrin_io_dwg::read(reader, file);
  if (!reading.ok() && reading.error().kind == kavrin_io_dwg::DwgError::Kind::MalformedAnswer)
    kavrin_model::fatal("the description wrote an answer that breaks its own rules: " + describe(file, library).joined());
  return 0;
}
