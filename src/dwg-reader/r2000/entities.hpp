#pragma once
// The entity data of R14 and 2000 after the common data: the fields that the DXF groups carry.

#include <optional>
#include <vector>

#include "file.hpp"
#include "kavrin_dwg/model.hpp"

namespace kavrin_dwg::r2000 {

// The objects that follow a polyline (its vertices) or a block reference (its attributes):
// up to 2000 from the first to the last through their links, from 2004 on listed.
struct Followers {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::vector<std::uint64_t> listed;
};

// The owned objects listed from 2004 on: `count` handles, resolved against `own`.
Read<std::vector<std::uint64_t>> owned_handles(bits::Reader& refs, std::uint32_t count,
                                              std::uint64_t own);

struct Decoded {
  model::Shape shape;
  std::optional<Followers> followers;
  std::uint64_t block = 0;  // a reference's block record
  bool decoded = true;      // false: a class the library does not read
};

// Decodes the entity whose common data `o` holds, by its type or its class's DXF name.
Read<Decoded> decode_entity(Object& o, const File& file);

// A vertex of a 2D or 3D polyline.
Read<model::Vertex> decode_vertex(Object& o);

// An attribute of a block reference.
Read<model::Attribute> decode_attribute(Object& o, const File& file);

}  // namespace kavrin_dwg::r2000
