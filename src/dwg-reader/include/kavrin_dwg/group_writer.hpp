#pragma once
// Writes the drawing model as the DXF group pairs of a minimal DXF file, flat in a JSON array
// (code, value, code, value ...; each value a JSON string), and counts the entity records by
// type name as it goes.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "kavrin_dwg/model.hpp"
#include "kavrin_dwg/read.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_dwg {

// The DXF form of a finite real: the shortest digits that read back to the same double,
// positional for decimal exponents up to max(digits, 15) and down to -3, else scientific with
// an exponent of at least two digits ("1E-05", "1E+15", "12.5", "-0").
void append_real(std::string& out, double value);

// Orders UTF-8 texts by their UTF-16 code units.
struct Utf16Less {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

enum class WriteError {
  NotFinite,  // a NaN or an infinite real
};

class GroupWriter {
 public:
  // Appends the pairs to `out` (the array's brackets are the caller's); warnings go to `notes`.
  GroupWriter(std::string& out, NoteSink& notes) : out_(out), notes_(notes) {}

  void WriteText(std::int32_t code, std::string_view text);
  void WriteInteger(std::int32_t code, std::int64_t value);
  void WriteReal(std::int32_t code, double value);
  void WritePoint(std::int32_t code, const model::Point& point);
  void CountKind(std::string_view type);
  static bool IsLayoutSpace(const model::BlockRecord& record);

  // The whole document; the number of block definitions written.
  kavrin_model::Result<std::uint64_t, WriteError> WriteDocument(const model::Document& document);

  void WriteEntityHeader(std::string_view type, const model::Entity& entity, bool paper);
  void WriteExtrusion(const model::Point& normal);
  void WriteEntity(const model::Entity& entity, bool paper);
  void WritePolyline(const model::Entity& entity, const model::Polyline& polyline, bool paper);

  const std::map<std::string, std::uint64_t, Utf16Less>& kinds() const { return kinds_; }
  std::uint64_t entity_count() const { return entities_; }
  // Whether a real that is not finite was met; the groups are then unusable.
  bool not_finite() const { return not_finite_; }

 private:
  void code(std::int32_t code);
  void WriteHandle(std::uint64_t handle);
  void WriteAngle(std::int32_t code, double radians);
  void WriteOther(const model::Entity& entity, const model::Other& other, bool paper);
  void WriteAttribute(const model::Attribute& attribute);

  std::string& out_;
  NoteSink& notes_;
  std::map<std::string, std::uint64_t, Utf16Less> kinds_;
  std::uint64_t entities_ = 0;
  bool first_ = true;
  bool not_finite_ = false;
  std::string scratch_;  // a text value under construction, reused
};

}  // namespace kavrin_dwg
