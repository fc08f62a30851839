#pragma once
// The check of a DWG file's own structure and checksums, made before anything reads its content.

#include <string_view>

namespace kavrin_io_dwg {

enum class Integrity {
  Verified,       // every check of a checked release passed
  NotVerifiable,  // the release is not checked (2007, unknown codes, short files)
  Damaged,        // a structure or checksum is wrong, or the file ends too early
};

namespace integrity {

// Checks R13 to 2000 ("AC1012", "AC1014", "AC1015") by their CRC-16 sections, object map and
// objects, and the 2004 family ("AC1018", "AC1024", "AC1027", "AC1032") by the masked file
// header, the system pages and every data page's header and checksum. Never fails as a call;
// the work is linear in the file's size and the memory bounded by it and by 64 MiB per page.
Integrity check(std::string_view bytes);

}  // namespace integrity
}  // namespace kavrin_io_dwg
