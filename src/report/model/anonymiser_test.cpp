/*
 * Tests how names are numbered and which fields of a source reference are replaced. The expected
 * numbers depend on the order of the calls, so moving a line within a test changes the results
 * after it.
 */
#include "kavrin_report/model/anonymiser.hpp"

#include <gtest/gtest.h>

namespace {

using kavrin_report::model::Anonymiser;
namespace contract = kavrin_model::contract;
using Kind = Anonymiser::Kind;

TEST(Anonymiser, OffChangesNothing) {
  Anonymiser off("en", false);
  EXPECT_EQ(off.replace(Kind::File, "a.dxf"), "a.dxf");
  contract::SourceRef ref{contract::SourceRef::File{contract::Side::A, "a.dxf"}};
  off.source(ref);
  EXPECT_EQ(std::get<contract::SourceRef::File>(ref.variant).file, "a.dxf");
  // Switched off, nothing is recorded either.
  EXPECT_EQ(off.size(), 0u);
}

TEST(Anonymiser, NumbersPerKindInTheOrderFirstMet) {
  Anonymiser on("en", true);
  EXPECT_EQ(on.replace(Kind::Text, "S235"), "Text 1");
  EXPECT_EQ(on.replace(Kind::File, "bracket.dxf"), "File 1");
  // Texts are compared with case, so "Bracket.dxf" is a new file, while the next line finds the
  // first one again.
  EXPECT_EQ(on.replace(Kind::File, "Bracket.dxf"), "File 2");
  EXPECT_EQ(on.replace(Kind::File, "bracket.dxf"), "File 1");
  EXPECT_EQ(on.replace(Kind::Position, "P-1"), "Position 1");
  // The same text under another kind is numbered apart: it was File 1 and is now Text 2.
  EXPECT_EQ(on.replace(Kind::Text, "bracket.dxf"), "Text 2");
  // Each temporary starts with empty counters, so its first name gets number 1.
  EXPECT_EQ(Anonymiser("de", true).replace(Kind::File, "x"), "Datei 1");
  EXPECT_EQ(Anonymiser("de", true).replace(Kind::Position, "x"), "Position 1");
  EXPECT_EQ(Anonymiser("it", true).replace(Kind::File, "x"), "File n. 1");
}

TEST(Anonymiser, SourceReferencesKeepWhatIdentifiesNothing) {
  Anonymiser on("en", true);
  contract::SourceRef::DxfEntity entity{contract::Side::A, "a.dxf", "2F", "CUT",
                                        std::vector<std::string>{"OUTER", "INNER"}};
  contract::SourceRef::PdfRegion region{contract::Side::B, "a.pdf", 3, {1, 2, 3, 4}};
  contract::SourceRef::TableCell cell;
  cell.side = contract::Side::B;
  cell.file = "bom.xlsx";
  cell.sheet = "Parts";
  contract::SourceRef::StepFace face{contract::Side::B, "m.step", {"asm", "CUT"}, 7};
  std::vector<contract::SourceRef> refs{{entity}, {region}, {cell}, {face}};
  // One object handles all four references, so numbers run on across them. The files become File 1
  // to File 4 in this order.
  for (auto& ref : refs) on.source(ref);
  const auto& e = std::get<contract::SourceRef::DxfEntity>(refs[0].variant);
  EXPECT_EQ(e.file, "File 1");
  // The handle stays as it was, and so do the page, box and face below.
  EXPECT_EQ(e.handle, "2F");
  EXPECT_EQ(e.layer, "Text 1");
  EXPECT_EQ(e.block_path, (std::vector<std::string>{"Text 2", "Text 3"}));
  const auto& r = std::get<contract::SourceRef::PdfRegion>(refs[1].variant);
  EXPECT_EQ(r.file, "File 2");
  EXPECT_EQ(r.page, 3u);
  EXPECT_EQ(r.box, (contract::Box{1, 2, 3, 4}));
  EXPECT_EQ(std::get<contract::SourceRef::TableCell>(refs[2].variant).sheet, "Text 4");
  const auto& f = std::get<contract::SourceRef::StepFace>(refs[3].variant);
  // "CUT" was already met as a layer and keeps Text 1; "asm" is the fifth new text after CUT,
  // OUTER, INNER and Parts.
  EXPECT_EQ(f.component_path, (std::vector<std::string>{"Text 5", "Text 1"}));
  EXPECT_EQ(f.face, 7u);
}

}  // namespace
