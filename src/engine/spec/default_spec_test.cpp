/*
 * Checks the specification built for one or two packages and the manifest left after the readers
 * are stated. Packages are made in memory from name and content pairs, and manifests are turned
 * into plain maps so that they can be compared with literals. The first test covers labels,
 * content ids, fixed settings and a JSON round trip; the second runs a table of reader and file
 * combinations.
 */
#include "kavrin_engine/spec/default_spec.hpp"

#include <gtest/gtest.h>

#include "kavrin_engine/findings/code.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_engine {
namespace {

using kavrin_model::contract::InputLabel;
using kavrin_model::contract::RunSpec;
using package::Package;

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so cannot be used in a
// function that returns a Package. A file that is refused marks the test as failed, but the
// package is still returned.
Package package_of(std::vector<std::pair<std::string, std::string>> files) {
  Package p;
  for (auto& [name, bytes] : files) EXPECT_TRUE(p.add(name, bytes, package::Limits{}));
  return p;
}

// The manifest's codes, each with its value.
std::map<std::string, bool> manifest(const RunSpec& spec) {
  // Keying by text makes the comparison independent of the order in which the specification holds
  // its codes.
  std::map<std::string, bool> out;
  for (const auto& [code, value] : spec.capability_manifest) out[std::string(code.text())] = value;
  return out;
}

TEST(DefaultSpec, OneOrTwoDeliveries) {
  const Package a = package_of({{"p.dxf", "0\nEOF\n"}});
  const Package b = package_of({{"p.dxf", "0\nEOF\n"}, {"q.dxf", "x"}});

  RunSpec single = default_spec(nullptr, b);
  EXPECT_FALSE(single.baseline);
  EXPECT_EQ(single.candidate.label, InputLabel::Single);
  EXPECT_EQ(single.candidate.content_id, b.content_id());

  RunSpec two = default_spec(&a, b);
  // Has to be an ASSERT, since the next lines dereference the baseline.
  ASSERT_TRUE(two.baseline);
  EXPECT_EQ(two.baseline->label, InputLabel::Offer);
  EXPECT_EQ(two.baseline->content_id, a.content_id());
  EXPECT_EQ(two.candidate.label, InputLabel::Order);
  EXPECT_EQ(two.engine_version.text(), "0.1.0");
  EXPECT_EQ(two.profile_version.text(), "1.0.0");
  EXPECT_EQ(two.tolerance_profile.id, "demo");
  EXPECT_EQ(two.tolerance_profile.compare_abs_mm, 0.001);
  EXPECT_EQ(two.tolerance_profile.notice_abs_mm, 0.01);
  EXPECT_TRUE(two.transforms.rotation && two.transforms.translation);
  EXPECT_TRUE(two.file_roles.empty() && two.tables.empty() && !two.cost_profile);
  EXPECT_EQ(manifest(two), (std::map<std::string, bool>{{"format.dxf.read", true}}));

  // Written and read back through the validating reader, it stays the same specification.
  auto reread = RunSpec::from_json(kavrin_model::json::to_text(two));
  ASSERT_TRUE(reread.ok());
  EXPECT_EQ(*reread, two);

  // The content id follows the files and not the Package object: a second package with the same
  // files gives an equal specification, while changing the content of q.dxf from x to y gives
  // another id.
  EXPECT_EQ(default_spec(&a, b),
            default_spec(&a, package_of({{"p.dxf", "0\nEOF\n"}, {"q.dxf", "x"}})));
  EXPECT_NE(
      default_spec(&a, b).candidate.content_id,
      default_spec(&a, package_of({{"p.dxf", "0\nEOF\n"}, {"q.dxf", "y"}})).candidate.content_id);
}

TEST(StateReaders, ManifestFollowsReadersAndFiles) {
  using Files = std::vector<std::pair<std::string, std::string>>;
  using Manifest = std::map<std::string, bool>;
  // The STEP entry is a marker. It survives when state_readers leaves the manifest alone and
  // disappears when the manifest is rewritten, so the cases expecting `before` prove that nothing
  // was touched, not merely that DXF is still listed.
  const Manifest before{{"format.dxf.read", true}, {"format.step.read", false}};
  // The flags say which readers exist, and the files decide whether they matter. With PART.DWG on
  // side B and all three flags set, the result lists DWG and DXF but no PDF entry, because neither
  // side has a PDF file.
  struct Case {
    std::string name;
    Files a, b;
    bool dwg, pdf, ocr;
    Manifest expected;
  } cases[] = {
      {"no readers", {{"x.dwg", ""}}, {{"s.pdf", ""}}, false, false, false, before},
      {"DWG reader, PART.DWG on A",
       {{"PART.DWG", ""}},
       {},
       true,
       false,
       false,
       {{"format.dwg.read", true}, {"format.dxf.read", true}}},
      {"DWG reader, PART.DWG on B",
       {},
       {{"PART.DWG", ""}},
       true,
       true,
       true,
       {{"format.dwg.read", true}, {"format.dxf.read", true}}},
      {"DWG bytes under another name",
       {},
       {{"part.dat", "AC1015rest"}},
       true,
       false,
       false,
       {{"format.dwg.read", true}, {"format.dxf.read", true}}},
      {"DWG reader, no DWG file",
       {{"a.dxf", "0\nEOF\n"}},
       {{"s.pdf", ""}},
       true,
       false,
       true,
       before},
      {"PDF reader and recogniser",
       {},
       {{"sheet.Pdf", ""}},
       false,
       true,
       true,
       {{"format.dxf.read", true}, {"format.pdf.read", true}, {"format.pdf.recognition", true}}},
      {"PDF reader alone",
       {{"sheet.pdf", ""}},
       {},
       false,
       true,
       false,
       {{"format.dxf.read", true}, {"format.pdf.read", true}}},
      {"recogniser without PDF reader", {}, {{"sheet.pdf", ""}}, false, false, true, before},
      {"PDF bytes are not looked at", {}, {{"sheet.dat", "%PDF-1.7"}}, false, true, true, before},
      {"everything",
       {{"a.dwg", ""}},
       {{"b.pdf", ""}},
       true,
       true,
       true,
       {{"format.dwg.read", true},
        {"format.dxf.read", true},
        {"format.pdf.read", true},
        {"format.pdf.recognition", true}}},
  };
  for (const Case& c : cases) {
    const Package a = package_of(c.a), b = package_of(c.b);
    RunSpec spec = default_spec(&a, b);
    // default_spec states DXF alone, so the marker has to be added before state_readers runs.
    spec.capability_manifest.insert_or_assign(code("format.step.read"), false);
    state_readers(spec, &a, b, c.dwg, c.pdf, c.ocr);
    EXPECT_EQ(manifest(spec), c.expected) << c.name;
  }

  // A single-side run looks at side B only.
  const Package b = package_of({{"p.dwg", ""}});
  // The null baseline has to be skipped rather than read, and the DWG file on side B is enough to
  // rewrite the manifest.
  RunSpec spec = default_spec(nullptr, b);
  state_readers(spec, nullptr, b, true, false, false);
  EXPECT_EQ(manifest(spec), (Manifest{{"format.dwg.read", true}, {"format.dxf.read", true}}));
}

}  // namespace
}  // namespace kavrin_engine
