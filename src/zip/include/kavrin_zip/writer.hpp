#pragma once
// A ZIP archive written into memory: entries in the order they are added, deflated at level 6 or
// stored, dated 1980-01-01 00:00:00 with permissions 0644 made by Unix, and no extra fields, data
// descriptors, archive comment or ZIP64 records. Equal entries give equal bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kavrin_model/result.hpp"

namespace kavrin_zip {

enum class Method : std::uint16_t { Stored = 0, Deflate = 8 };

class Writer {
 public:
  // Appends one entry. Refused, with a text that names the limit, when the entry or its
  // compressed form reaches 4 GiB, its name exceeds 65,535 bytes, it would be the 65,536th entry
  // or it would start past 4 GiB; the archive is then unchanged.
  kavrin_model::Status<std::string> add(std::string_view name, std::string_view data,
                                        Method method = Method::Deflate);

  // The archive: the entries, their central directory and its end record. Refused when the
  // directory would start or end past 4 GiB.
  kavrin_model::Result<std::string, std::string> finish() &&;

 private:
  std::string archive_;
  std::string directory_;
  std::size_t entries_ = 0;
};

}  // namespace kavrin_zip
