// Prints what the DXF reader makes of each file given: the error, or the whole drawing with every
// real in hexadecimal, so that two builds of the reader are compared byte for byte over a corpus.
// Usage: dxf_dump FILE...
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "kavrin_io_dxf/read.hpp"

namespace {

namespace shape = kavrin_geom::shape;
namespace problem = kavrin_geom::problem;

// Gathers the dump in one string. Reals, numbers and quoted texts each put a space before
// themselves, so calls can be chained without separators, while plain text goes in as given.
struct Out {
  std::string text;
  Out& operator<<(std::string_view s) {
    text += s;
    return *this;
  }
  // Without this a char would convert to double and print as the bits of its character code; now
  // such a call does not compile.
  Out& operator<<(char) = delete;  // not a real
  // Prints the bit pattern, so 1.0 gives 3ff0000000000000, and 0.0 and -0.0 come out different.
  Out& operator<<(double v) {
    // A space, 16 digits and the closing zero take 18 bytes.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, " %016llx",
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)));
    text += buffer;
    return *this;
  }
  Out& number(std::uint64_t v) {
    text += ' ' + std::to_string(v);
    return *this;
  }
  // An absent text prints as a bare dash, which keeps it apart from an empty one, printed as two
  // quotes.
  Out& quoted(std::optional<std::string_view> s) {
    text += s ? " \"" + std::string(*s) + '"' : std::string(" -");
    return *this;
  }
  Out& operator<<(kavrin_geom::Point p) { return *this << p.x << p.y; }
};

// The branch is picked at compile time. The last one takes every type not named before it and
// needs hatch and text members, so a new shape without them fails to compile rather than dropping
// out of the dump.
void print_shape(Out& out, const kavrin_geom::Shape& shape) {
  std::visit(
      [&out](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, shape::Line>) {
          out << "line" << s.a << s.b;
        } else if constexpr (std::is_same_v<S, shape::Circle>) {
          out << "circle" << s.centre << s.radius;
        } else if constexpr (std::is_same_v<S, shape::Arc>) {
          out << "arc" << s.centre << s.radius << s.start << s.end;
        } else if constexpr (std::is_same_v<S, shape::Polyline>) {
          out << "polyline" << (s.closed ? " closed" : " open");
          for (const auto& v : s.vertices) out << v.x << v.y << v.bulge;
        } else if constexpr (std::is_same_v<S, shape::Ellipse>) {
          out << "ellipse" << s.centre << s.major << s.minor << s.start << s.end;
        } else if constexpr (std::is_same_v<S, shape::Spline>) {
          out << "spline" << (s->closed ? " closed" : " open");
          // The words between the lists show where each ends, so a value that moves from one list
          // to the next changes the dump.
          out.number(s->degree) << " knots";
          for (double k : s->knots) out << k;
          out << " control";
          for (const auto& p : s->control) out << p;
          out << " weights";
          for (double w : s->weights) out << w;
        } else if constexpr (std::is_same_v<S, shape::Text>) {
          out << "text" << s.at << s.height << s.rotation;
          out.quoted(s.content);
        } else if constexpr (std::is_same_v<S, shape::Point>) {
          out << "point" << s.at;
        } else {
          out << (s.hatch ? "hatch" : "dimension");
          out.quoted(s.text);
        }
      },
      shape);
}

// These tests form no else chain: a problem type not named here compiles and prints nothing of its
// own, so a new type needs a line.
void print_problem(Out& out, const kavrin_geom::Problem& found) {
  std::visit(
      [&out](const auto& p) {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, problem::BlockCycle>) out << "cycle \"" << p.block << "\"";
        if constexpr (std::is_same_v<P, problem::MissingBlock>) out << "missing \"" << p.block << "\"";
        if constexpr (std::is_same_v<P, problem::ExternalReference>)
          out << "external \"" << p.block << "\"";
        if constexpr (std::is_same_v<P, problem::LimitExceeded>) out << "limit";
        if constexpr (std::is_same_v<P, problem::EncodingUnknown>)
          out << "encoding \"" << p.code_page << "\"";
      },
      found);
}

// The drawing as the readers of a drawing see it: names through the entities that use them.
std::string dump(const kavrin_io_dxf::Read<kavrin_geom::Drawing>& read) {
  Out out;
  if (!read.ok()) {
    out << "error";
    // The kind is printed as its enumerator's number, so reordering the enumeration changes the
    // dumps of failed reads.
    out.number(read.error().line).number(static_cast<std::uint64_t>(read.error().kind)) << "\n";
    return out.text;
  }
  const kavrin_geom::Drawing& d = *read;
  out << "version";
  out.quoted(d.version) << "\nunits";
  std::visit(
      [&out](const auto& u) {
        using U = std::decay_t<decltype(u)>;
        if constexpr (std::is_same_v<U, kavrin_geom::units::Stated>)
          out << " " << kavrin_geom::unit_name(u.unit);
        if constexpr (std::is_same_v<U, kavrin_geom::units::Unstated>) out << " unstated";
        if constexpr (std::is_same_v<U, kavrin_geom::units::Unsupported>)
          out.number(static_cast<std::uint32_t>(u.code));
      },
      d.units);
  out << "\nlayers";
  for (const auto& layer : d.layers) out.quoted(layer);
  out << "\nhidden";
  for (const auto& layer : d.hidden_layers) out.quoted(layer);
  out << "\nblock paths";
  // Only the number of paths is printed here; their names appear with the entities that use them,
  // so a different numbering of the paths does not show as a difference.
  out.number(d.block_paths.size()) << "\n";
  for (const auto& found : d.problems) {
    out << "problem ";
    print_problem(out, found);
    out << "\n";
  }
  for (const auto& u : d.uninterpreted) {
    out << "uninterpreted";
    out.quoted(u.kind).quoted(u.handle).quoted(u.layer).number(u.line) << "\n";
  }
  for (const auto& e : d.entities) {
    out << "entity";
    out.number(e.line);
    // The drawing resolves these to texts, so the dump compares names and not the numbers they are
    // stored under.
    out.quoted(d.handle(e)).quoted(d.layer(e)).quoted(d.linetype(e));
    out << (e.paper_space ? " paper" : " model") << (e.visible ? " visible" : " hidden") << " [";
    // The reader builds a path by adding each nested block at its end, so the outermost name comes
    // first.
    for (const auto block : d.block_path(e)) out.quoted(block);
    out << " ] ";
    print_shape(out, e.shape());
    out << "\n";
  }
  return out.text;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    // Binary mode keeps line ends and binary files as they are. A file that cannot be opened gives
    // no bytes, so its dump is what the reader makes of empty input.
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    const std::string text = "== " + std::string(argv[i]) + "\n" + dump(kavrin_io_dxf::read(bytes));
    // The length is passed because names and texts may hold zero bytes, which would cut off a C
    // string.
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  // The status is 0 even when files gave read errors, since those are part of the output to
  // compare.
  return 0;
}
