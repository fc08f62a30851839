// Measures DXF files given on the command line, one after the other: for each, the CPU time of
// reading and of analyze, the heap analyze takes at its peak and holds in its result, and digests
// of every value of the result (under the cut/etch profile, and with every layer cut in
// millimetres), so that two builds can be shown to measure alike.
//
//   analyze_file_bench A.dxf [B.dxf ...]

#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "clock_seconds.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "peak_heap.hpp"

namespace {

// This clock adds up the CPU time of all threads of the process, so waiting on the disk or on
// other programs does not count, while work spread over threads counts in full.
double cpu_seconds() { return clock_seconds(CLOCK_PROCESS_CPUTIME_ID); }

// FNV-1a over the bits of every value.
struct Digest {
  std::uint64_t h = 0xcbf29ce484222325ull;
  // Takes the eight bytes lowest first by shifting, so the digest does not depend on the machine's
  // byte order. Each byte is mixed in before the multiplication, which makes the order of the
  // values count as well as the values.
  void add(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xff;
      h *= 0x100000001b3ull;
    }
  }
  // Compares bits, not numbers: a result off in its last bit, or -0.0 in place of 0.0, changes the
  // digest.
  void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
  void add(kavrin_geom::Point p) {
    add(p.x);
    add(p.y);
  }
  void add(const kavrin_inspect::Box& b) {
    add(b.min);
    add(b.max);
  }
  void add(const std::string& s) {
    // The length goes first so that neighbouring strings cannot run together: "ab", "c" and "a",
    // "bc" give different sequences.
    add(std::uint64_t{s.size()});
    for (char c : s) add(std::uint64_t{static_cast<unsigned char>(c)});
  }
};

void add(Digest& d, const kavrin_inspect::Prim& prim) {
  using P = kavrin_inspect::Prim;
  // The alternative's index keeps apart shapes of different kinds that happen to hold the same
  // numbers.
  d.add(std::uint64_t{prim.variant.index()});
  if (const auto* l = std::get_if<P::Line>(&prim.variant)) {
    d.add(l->a);
    d.add(l->b);
  } else if (const auto* a = std::get_if<P::Arc>(&prim.variant)) {
    d.add(a->r);
    d.add(a->a);
    d.add(a->mid);
    d.add(a->b);
    d.add(a->c);
  } else if (const auto* c = std::get_if<P::Circle>(&prim.variant)) {
    d.add(c->r);
    d.add(c->c);
  } else {
    // Whatever is not a line, arc or circle must be a Curve here; std::get throws
    // std::bad_variant_access for any other alternative.
    for (const auto& p : std::get<P::Curve>(prim.variant).points) d.add(p);
  }
}

std::uint64_t digest(const kavrin_inspect::Analysis& analysis) {
  Digest d;
  // The flag goes in whether or not there are totals, so missing totals do not look like totals of
  // zero.
  d.add(std::uint64_t{analysis.totals.has_value()});
  if (const auto& t = analysis.totals) {
    for (double v : {t->net_area_mm2, t->bounding_area_mm2, t->cut_length_mm, t->raw_cut_length_mm,
                     t->etch_length_mm})
      d.add(v);
    d.add(std::uint64_t{t->pierces});
  }
  d.add(std::uint64_t{analysis.contours.size()});
  for (const auto& c : analysis.contours) {
    d.add(std::uint64_t{c.entities.size()});
    for (const std::uint64_t e : c.entities) d.add(e);
    d.add(c.layer);
    d.add(std::uint64_t{c.prims.size()});
    for (const auto& p : c.prims) add(d, p);
    d.add(c.area);
    d.add(c.length);
    d.add(c.bbox);
    d.add(std::uint64_t{c.depth});
    d.add(std::uint64_t{c.closed});
    d.add(std::uint64_t{static_cast<std::uint8_t>(c.process)});
  }
  d.add(std::uint64_t{analysis.issues.size()});
  for (const auto& i : analysis.issues) {
    d.add(std::string(i.kind.name()));
    std::visit([&](const auto& k) {
      using K = std::decay_t<decltype(k)>;
      namespace IK = kavrin_inspect;
      // Only this kind is read for a code. The lambda is instantiated once per alternative and
      // drops the branches that do not match, so each branch may name a member the other kinds
      // lack.
      if constexpr (std::is_same_v<K, IK::IssueKind::UnitsUnsupported>) d.add(std::uint64_t(k.code));
      if constexpr (std::is_same_v<K, IK::IssueKind::OpenContour>) d.add(k.gap_mm);
      if constexpr (std::is_same_v<K, IK::IssueKind::DuplicateEdge>) d.add(std::uint64_t{k.count});
      if constexpr (std::is_same_v<K, IK::IssueKind::Branching>) d.add(std::uint64_t{k.edges});
      if constexpr (std::is_same_v<K, IK::IssueKind::LayerUnassigned>) d.add(k.layer);
      if constexpr (std::is_same_v<K, IK::IssueKind::HiddenContent>) d.add(std::uint64_t{k.count});
    }, i.kind.variant);
    for (const std::uint64_t e : i.entities) d.add(e);
    d.add(i.bbox);
  }
  d.add(std::uint64_t{analysis.unit.has_value()});
  if (analysis.unit) d.add(std::uint64_t(static_cast<int>(*analysis.unit)));
  return d.h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) std::printf("usage: analyze_file_bench A.dxf [B.dxf ...] (no files given, nothing measured)\n");
  const kavrin_inspect::Profile profile = kavrin_inspect::Profile::cut_etch();
  for (int a = 1; a < argc; ++a) {
    std::ifstream file(argv[a], std::ios::binary);
    std::stringstream bytes;
    // The file is loaded before the first clock reading, which keeps the disk out of the read
    // time. A file that cannot be opened leaves the buffer empty, and read is then given an empty
    // string.
    bytes << file.rdbuf();
    const double t0 = cpu_seconds();
    auto read = kavrin_io_dxf::read(bytes.str());
    const double t1 = cpu_seconds();
    if (!read.ok()) {
      std::printf("%s: does not read\n", argv[a]);
      continue;
    }
    const auto drawing = std::move(read).value();
    // The baseline is taken once the drawing exists, so the figures below count what comes on top
    // of it.
    const std::size_t before = peak_heap::reset();
    const double t2 = cpu_seconds();
    const kavrin_inspect::Analysis analysis = kavrin_inspect::analyze(drawing, profile);
    const double t3 = cpu_seconds();
    const double peak = peak_heap::extra_mb(before);
    peak_heap::settle();
    // Must come while analysis is alive and before the second profile and analysis are made, or
    // the figure would not be that of the one result.
    const double held = static_cast<double>(peak_heap::now - before) / 1e6;
    // Every layer cut, in millimetres when the drawing does not say.
    kavrin_inspect::Profile all_cut = profile;
    // Works on a copy of the profile, after the measured run. Layers the profile already assigns
    // are overwritten too, and a layer met again just gets the same value.
    for (const auto& e : drawing.entities) all_cut.layers[std::string(drawing.layer(e))] = kavrin_inspect::Process::Cut;
    all_cut.unit = kavrin_geom::DrawingUnit::Mm;
    const std::uint64_t all_cut_digest = digest(kavrin_inspect::analyze(drawing, all_cut));
    std::printf("%s: %zu entities, read %.2f s, analyze %.2f s, peak +%.0f MB, held %.0f MB, "
                "%zu contours, %zu findings, digest %016llx, all cut %016llx\n",
                argv[a], drawing.entities.size(), t1 - t0, t3 - t2, peak, held, analysis.contours.size(),
                analysis.issues.size(), static_cast<unsigned long long>(digest(analysis)),
                static_cast<unsigned long long>(all_cut_digest));
  }
}
