/*
 * Assembles the XML parts of a small workbook and links them by relationship ids. The parts are
 * plain strings, which add_to wraps in their root elements and puts into a ZIP builder, while
 * archive does the same with a builder of its own and returns the finished bytes. Text is inserted
 * as it stands, so callers supply names and contents that are already valid XML.
 */
#pragma once
// Test-only: a minimal XLSX workbook written with the test ZIP builder, from the contents of
// each sheet's <sheetData>, the shared strings' <si> items and the styles.

#include <string>
#include <utility>
#include <vector>

#include "zip_builder.hpp"

namespace kavrin_engine::table::testing {

// Shared strings and styles may be left out, which gives a workbook with neither the part nor the
// relationship to it.
struct WorkbookParts {
  explicit WorkbookParts(std::vector<std::pair<std::string, std::string>> sheets_,
                         std::string shared_strings_ = {}, std::string styles_ = {})
      : sheets(std::move(sheets_)),
        shared_strings(std::move(shared_strings_)),
        styles(std::move(styles_)) {}

  std::vector<std::pair<std::string, std::string>> sheets;  // name, content of <sheetData>
  std::string shared_strings;                               // <si> items; no part when empty
  std::string styles;  // content of <styleSheet>; no part when empty

  // Adds to a builder owned by the caller and does not build it, so a test can put further entries
  // in the same archive.
  void add_to(kavrin_zip::testing::ZipBuilder& zip) const {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string package = "http://schemas.openxmlformats.org/package/2006/relationships";
    zip.add("_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"" + package +
                               "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                               "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // Both strings grow as parts are added, so the workbook and its relationships can be written
    // only at the end.
    std::string list;
    std::string relationships;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      // One number ties a sheet together: the second sheet gets sheetId 2 and r:id rId2, and the
      // relationship rId2 points to worksheets/sheet2.xml, which is stored as
      // xl/worksheets/sheet2.xml because targets are relative to the workbook's folder.
      std::string n = std::to_string(i + 1);
      list +=
          "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
      relationships += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel +
                       "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
      zip.add("xl/worksheets/sheet" + n + ".xml", "<worksheet xmlns=\"" + main + "\"><sheetData>" +
                                                      sheets[i].second +
                                                      "</sheetData></worksheet>");
    }
    if (!shared_strings.empty()) {
      // The ids rIdS and rIdT end in a letter, so they cannot clash with the numbered ids of the
      // sheets.
      relationships += "<Relationship Id=\"rIdS\" Type=\"" + rel +
                       "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
      zip.add("xl/sharedStrings.xml", "<sst xmlns=\"" + main + "\">" + shared_strings + "</sst>");
    }
    if (!styles.empty()) {
      relationships +=
          "<Relationship Id=\"rIdT\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
      zip.add("xl/styles.xml", "<styleSheet xmlns=\"" + main + "\">" + styles + "</styleSheet>");
    }
    // The r prefix has to be declared here, because the sheet elements in `list` use it for r:id.
    zip.add("xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheets>" +
                                   list + "</sheets></workbook>");
    zip.add("xl/_rels/workbook.xml.rels",
            "<Relationships xmlns=\"" + package + "\">" + relationships + "</Relationships>");
  }

  std::string archive() const {
    kavrin_zip::testing::ZipBuilder zip;
    add_to(zip);
    return zip.build();
  }
};

}  // namespace kavrin_engine::table::testing
