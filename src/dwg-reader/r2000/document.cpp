// The walk of an R14 or 2000 file into the drawing model: the layer table, the block records in
// table order and the entities each one owns.

#include <algorithm>
#include <array>
#include <variant>
#include <unordered_map>
#include <unordered_set>

#include "entities.hpp"
#include "file.hpp"
#include "kavrin_dwg/model.hpp"
#include "kavrin_model/fit.hpp"

namespace kavrin_dwg::r2000 {
namespace {

constexpr std::uint16_t kBlockControl = 48, kBlockHeader = 49, kLayerControl = 50, kLayer = 51,
                        kLineType = 57;

// The DXF name of a fixed object type, empty for those that are not entities.
std::string_view fixed_dxf_name(std::uint16_t type) {
  static constexpr std::array<std::string_view, 48> kNames = {
      "",         "TEXT",     "ATTRIB",   "ATTDEF",   "BLOCK",     "ENDBLK",   "SEQEND",
      "INSERT",   "INSERT",   "",         "VERTEX",   "VERTEX",    "VERTEX",   "VERTEX",
      "VERTEX",   "POLYLINE", "POLYLINE", "ARC",      "CIRCLE",    "LINE",     "DIMENSION",
      "DIMENSION", "DIMENSION", "DIMENSION", "DIMENSION", "DIMENSION", "DIMENSION", "POINT",
      "3DFACE",   "POLYLINE", "POLYLINE", "SOLID",    "TRACE",     "SHAPE",    "VIEWPORT",
      "ELLIPSE",  "SPLINE",   "REGION",   "3DSOLID",  "BODY",      "RAY",      "XLINE",
      "",         "",         "MTEXT",    "LEADER",   "TOLERANCE", "MLINE"};
  if (type < kNames.size()) return kNames[type];
  switch (type) {
    case 74: return "OLE2FRAME";
    case 77: return "LWPOLYLINE";
    case 78: return "HATCH";
    case 498: return "ACAD_PROXY_ENTITY";
    default: return "";
  }
}

// The name and the DXF 70 flags shared by every table entry.
struct Entry {
  std::string name;
  bool dependent = false;  // on an external reference
};

Entry table_entry(const File& file, Object& o) {
  Entry entry;
  entry.name = file.text(o);
  o.data.B();  // referenced
  if (!file.from(Release::R2007)) o.data.BS();  // the external reference's index + 1
  entry.dependent = o.data.B();
  return entry;
}

class Walk {
 public:
  Walk(const File& file, std::uint64_t input_size, NoteSink& notes, EntitySink* entities)
      : file_(file), notes_(notes), entities_(entities), budget_(memory_cap(input_size)) {}

  Read<model::Document> run() {
    model::Document document;
    document.insertion_units = file_.header().insertion_units;
    KAVRIN_TRY(layers(document));
    KAVRIN_TRY(blocks(document));
    return document;
  }

 private:
  Read<Object> object_of(std::uint64_t handle, std::uint16_t type, const char* what) {
    KAVRIN_TRY_ASSIGN(o, file_.object(handle));
    if (o.type != type) return failure(FailureKind::BadHandle, std::string("not a ") + what);
    return o;
  }

  // The entries of a table's control object, null ones included, and its handles after them.
  Read<std::vector<std::uint64_t>> entries(Object& control) {
    const std::uint32_t count = control.data.BL();
    if (!control.data.ok() || !control.handles.fits(count, 8))
      return failure(FailureKind::Truncated, "more table entries than bits");
    std::vector<std::uint64_t> out;
    out.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) out.push_back(control.handles.H().value);
    if (!control.handles.ok()) return failure(FailureKind::Truncated, "a table's entries");
    return out;
  }

  kavrin_model::Status<Failure> layers(model::Document& document) {
    KAVRIN_TRY_ASSIGN(control, object_of(file_.header().layer_control, kLayerControl, "layer table"));
    KAVRIN_TRY_ASSIGN(handles, entries(control));
    for (std::uint64_t handle : handles) {
      if (handle == 0) continue;
      KAVRIN_TRY_ASSIGN(o, object_of(handle, kLayer, "layer"));
      const Entry entry = table_entry(file_, o);
      model::Layer layer;
      layer.name = entry.name;
      std::int64_t flags = entry.dependent ? 16 : 0;
      if (file_.r14()) {
        // Single bits: frozen, off, frozen in new viewports, locked.
        if (o.data.B()) flags |= 1;
        layer.on = !o.data.B();
        if (o.data.B()) flags |= 2;
        if (o.data.B()) flags |= 4;
      } else {
        // 1 frozen, 2 off, 4 frozen in new viewports, 8 locked, 16 plotted, line weight above.
        const std::uint16_t bits = o.data.BS();
        if (bits & 1) flags |= 1;
        layer.on = !(bits & 2);
        if (bits & 4) flags |= 2;
        if (bits & 8) flags |= 4;
      }
      if (!o.data.ok()) return failure(FailureKind::Truncated, "a layer");
      layer.flags = flags;
      layer_names_[handle] = layer.name;
      document.layers.push_back(std::move(layer));
    }
    return kavrin_model::Ok{};
  }

  // The name of a line type, looked up once.
  Read<std::string> line_type_name(std::uint64_t handle) {
    const auto found = line_types_.find(handle);
    if (found != line_types_.end()) return found->second;
    KAVRIN_TRY_ASSIGN(o, object_of(handle, kLineType, "line type"));
    const Entry entry = table_entry(file_, o);
    if (!o.data.ok()) return failure(FailureKind::Truncated, "a line type");
    line_types_.emplace(handle, entry.name);
    return entry.name;
  }

  kavrin_model::Status<Failure> blocks(model::Document& document) {
    KAVRIN_TRY_ASSIGN(control, object_of(file_.header().block_control, kBlockControl, "block table"));
    KAVRIN_TRY_ASSIGN(handles, entries(control));
    const std::uint64_t model_space = control.handles.H().value;
    const std::uint64_t paper_space = control.handles.H().value;
    if (!control.handles.ok()) return failure(FailureKind::Truncated, "the block table");
    struct Listed {
      std::uint64_t handle;
      std::optional<std::size_t> index;  // in the entry list, for the naming of stored names
    };
    std::vector<Listed> listed = {{model_space, std::nullopt}, {paper_space, std::nullopt}};
    for (std::size_t i = 0; i < handles.size(); ++i)
      if (handles[i] != 0) listed.push_back({handles[i], i});
    std::unordered_set<std::string> names;
    std::vector<Followers> owned;
    for (const Listed& l : listed) {
      Followers entities;
      KAVRIN_TRY_ASSIGN(record, block_record(l.handle, l.index, entities));
      if (!names.insert(record.name).second)
        return failure(FailureKind::BadObject, "two block records of one name");
      block_names_[l.handle] = record.name;
      document.block_records.push_back(std::move(record));
      owned.push_back(entities);
    }
    // The entities only once every record is named, for the references among them.
    for (std::size_t i = 0; i < owned.size(); ++i) {
      model::BlockRecord& record = document.block_records[i];
      if (entities_) entities_->record(record);
      KAVRIN_TRY(chain(owned[i], record.entities));
    }
    return kavrin_model::Ok{};
  }

  Read<model::BlockRecord> block_record(std::uint64_t handle, std::optional<std::size_t> index,
                                       Followers& entities) {
    KAVRIN_TRY_ASSIGN(o, object_of(handle, kBlockHeader, "block record"));
    bits::Reader& in = o.data;
    const Entry entry = table_entry(file_, o);
    model::BlockRecord record;
    record.name = entry.name;
    const bool anonymous = in.B(), has_attributes = in.B(), xref = in.B(), overlay = in.B();
    if (!file_.r14()) in.B();  // loaded
    const bool lists = file_.from(Release::R2004) && !xref && !overlay;
    const std::uint32_t owned_count = lists ? in.BL() : 0;
    const bits::Point3 base = in.BD3();
    record.base_point = {base.x, base.y, base.z};
    record.xref_path = file_.text(o);
    if (!in.ok()) return failure(FailureKind::Truncated, "a block record");
    record.flags = (anonymous ? 1 : 0) | (has_attributes ? 2 : 0) | (xref ? 4 : 0) |
                   (overlay ? 8 : 0) | (entry.dependent ? 16 : 0);
    // Anonymous records keep only their prefix, and layouts other than the active one are all
    // stored as *Paper_Space: their index in the table tells them apart.
    const bool bare_prefix = record.name.size() == 2 && record.name[0] == '*';
    const bool layout = record.name.size() == 12 && (record.name == "*Paper_Space" ||
                                                     record.name == "*PAPER_SPACE");
    if (index && (bare_prefix || layout)) record.name += std::to_string(*index);

    bits::Reader& refs = o.handles;
    refs.H();  // the external reference's block (null)
    refs.H();  // the BLOCK entity
    if (lists) {
      KAVRIN_TRY_ASSIGN(listed, owned_handles(refs, owned_count, handle));
      entities.listed = std::move(listed);
    } else if (!xref && !overlay) {
      const auto first = refs.H(), last = refs.H();
      std::uint64_t first_handle = 0, last_handle = 0;
      bits::absolute(first, handle, first_handle);
      bits::absolute(last, handle, last_handle);
      if (!refs.ok()) return failure(FailureKind::Truncated, "a block record's handles");
      entities.first = first_handle;
      entities.last = last_handle;
    }
    return record;
  }

  // The objects listed, or those from `first` to `last` through their next links, or the next
  // handle where one has no links, each given to `take`; at most one step per object of the
  // file, and no object owned twice.
  template <class Take>
  kavrin_model::Status<Failure> walk_chain(const Followers& followers, Take&& take) {
    if (followers.first == 0) {
      for (std::uint64_t handle : followers.listed) {
        if (!own(handle)) return failure(FailureKind::BadHandle, "an entity owned twice");
        KAVRIN_TRY_ASSIGN(o, file_.object(handle));
        if (!o.entity) return failure(FailureKind::BadHandle, "a list names a non-entity");
        KAVRIN_TRY(take(o));
      }
      return kavrin_model::Ok{};
    }
    const std::uint64_t last = followers.last;
    std::uint64_t handle = followers.first;
    for (std::size_t steps = 0;; ++steps) {
      if (steps >= file_.object_count()) return failure(FailureKind::Cycle, "an endless chain");
      if (!own(handle)) return failure(FailureKind::Cycle, "an entity met twice");
      KAVRIN_TRY_ASSIGN(o, file_.object(handle));
      if (!o.entity) return failure(FailureKind::BadHandle, "a chain reaches a non-entity");
      KAVRIN_TRY(take(o));
      if (handle == last) return kavrin_model::Ok{};
      std::uint64_t next = 0;
      if (o.links) {
        if (!o.next || *o.next == 0) return failure(FailureKind::BadHandle, "a chain ends early");
        next = *o.next;
      } else if (__builtin_add_overflow(handle, 1, &next)) {
        return failure(FailureKind::BadHandle, "a chain ends early");
      }
      handle = next;
    }
  }

  kavrin_model::Status<Failure> chain(const Followers& entities, std::vector<model::Entity>& out) {
    if (entities_) {
      // Each entity handed on as soon as it is read, in one reused value; the budget is charged
      // as though the drawing were kept.
      model::Entity entity;
      return walk_chain(entities, [&](Object& o) -> kavrin_model::Status<Failure> {
        entity = model::Entity{};
        KAVRIN_TRY(read_entity(o, entity));
        KAVRIN_TRY(charge(kept_size(entity)));
        entities_->entity(entity);
        return kavrin_model::Ok{};
      });
    }
    // Room for the entities listed, or for every object not owned yet, as far as the memory
    // budget reaches: the pages left unused are never touched, and a record of few entities
    // gives the rest back.
    const std::uint64_t most = entities.first == 0 ? entities.listed.size() : unowned_;
    out.reserve(static_cast<std::size_t>(std::min(most, budget_ / sizeof(model::Entity))));
    // Built in place: a failure drops the whole drawing.
    auto walked = walk_chain(entities, [&](Object& o) -> kavrin_model::Status<Failure> {
      model::Entity& entity = out.emplace_back();
      KAVRIN_TRY(read_entity(o, entity));
      return charge(kept_size(entity));
    });
    if (!walked.ok()) return walked;
    if (out.capacity() > 2 * out.size() + 16) kavrin_model::fit(out);
    return kavrin_model::Ok{};
  }

  // What the model is charged for an entity, beside what its shape holds.
  static std::uint64_t kept_size(const model::Entity& entity) {
    return sizeof(model::Entity) + entity.dxf_name.size() + entity.layer.value_or("").size() +
           entity.line_type.value_or("").size();
  }

  // Fills the default `entity` from `o`.
  kavrin_model::Status<Failure> read_entity(Object& o, model::Entity& entity) {
    KAVRIN_TRY(read_header(o, entity));
    KAVRIN_TRY_ASSIGN(decoded, decode_entity(o, file_));
    if (!decoded.decoded)
      notes_.note(NoteType::Warning, "Unlisted object with DXF name " + std::string(o.dxf_name) +
                                         " has been read as an UnknownEntity");
    entity.shape = std::move(decoded.shape);
    if (auto* insert = std::get_if<model::Insert>(&entity.shape)) {
      const auto found = block_names_.find(decoded.block);
      if (found != block_names_.end()) {
        insert->block = found->second;
      } else {
        notes_.note(NoteType::Warning, "a block reference names no block record");
      }
      if (decoded.followers) KAVRIN_TRY(attributes(*decoded.followers, *insert));
    }
    if (auto* polyline = std::get_if<model::Polyline>(&entity.shape))
      if (decoded.followers) KAVRIN_TRY(vertices(*decoded.followers, *polyline));
    return kavrin_model::Ok{};
  }

  // The attributes of a reference, its SEQEND passed over.
  kavrin_model::Status<Failure> attributes(const Followers& chain, model::Insert& insert) {
    return walk_chain(chain, [&](Object& a) -> kavrin_model::Status<Failure> {
      if (a.type != 2) return kavrin_model::Ok{};
      KAVRIN_TRY_ASSIGN(attribute, decode_attribute(a, file_));
      KAVRIN_TRY_ASSIGN(header, header_of(a));
      attribute.layer = header.layer;
      KAVRIN_TRY(charge(sizeof attribute + attribute.value.size()));
      insert.attributes.push_back(std::move(attribute));
      return kavrin_model::Ok{};
    });
  }

  // The vertices of a 2D or 3D polyline.
  kavrin_model::Status<Failure> vertices(const Followers& chain, model::Polyline& polyline) {
    return walk_chain(chain, [&](Object& v) -> kavrin_model::Status<Failure> {
      if (v.type != 10 && v.type != 11) return kavrin_model::Ok{};
      KAVRIN_TRY_ASSIGN(vertex, decode_vertex(v));
      KAVRIN_TRY(charge(sizeof vertex));
      polyline.vertices.push_back(vertex);
      return kavrin_model::Ok{};
    });
  }

  Read<model::Entity> header_of(const Object& o) {
    model::Entity entity;
    KAVRIN_TRY(read_header(o, entity));
    return entity;
  }

  // The entity header's fields of the default `entity` from `o`.
  kavrin_model::Status<Failure> read_header(const Object& o, model::Entity& entity) {
    entity.handle = o.handle;
    entity.invisible = (o.invisibility & 1) != 0;
    if (o.type >= 500) {
      entity.dxf_name = std::string(o.dxf_name);
      entity.shape = model::Unknown{std::string(o.dxf_name)};
    } else {
      entity.dxf_name = std::string(fixed_dxf_name(o.type));
      entity.shape = model::Other{};
    }
    if (o.layer) {
      const auto found = layer_names_.find(*o.layer);
      if (found != layer_names_.end()) {
        entity.layer = found->second;
      } else {
        notes_.note(NoteType::Warning, "an entity names no layer; it is put on layer 0");
        entity.layer.emplace(1, '0');
      }
    }
    if (o.line_type_flags == 1) entity.line_type = "ByBlock";
    if (o.line_type_flags == 2) entity.line_type = "Continuous";
    if (o.line_type && *o.line_type != 0) {
      if (file_.has(*o.line_type)) {
        KAVRIN_TRY_ASSIGN(name, line_type_name(*o.line_type));
        entity.line_type = std::move(name);
      } else {
        notes_.note(NoteType::Warning, "an entity names no line type; it is left out");
      }
    }
    return kavrin_model::Ok{};
  }

  // Marks the object of `handle` as owned; false when it was already. A handle that the map
  // does not list is left to the object's reading, which refuses it.
  bool own(std::uint64_t handle) {
    const auto index = file_.index_of(handle);
    if (!index) return true;
    if (owned_[*index]) return false;
    owned_[*index] = true;
    --unowned_;
    return true;
  }

  // The model may grow to a small multiple of the file, no more.
  kavrin_model::Status<Failure> charge(std::uint64_t bytes) {
    if (bytes > budget_) return failure(FailureKind::TooLarge, "the drawing outgrows its file");
    budget_ -= bytes;
    return kavrin_model::Ok{};
  }

  const File& file_;
  NoteSink& notes_;
  EntitySink* entities_;  // where the entities go, or null for the document's records
  std::uint64_t budget_;
  std::unordered_map<std::uint64_t, std::string> layer_names_;
  std::unordered_map<std::uint64_t, std::string> line_types_;
  std::unordered_map<std::uint64_t, std::string> block_names_;
  std::vector<bool> owned_ = std::vector<bool>(file_.object_count());  // by place in the map
  std::uint64_t unowned_ = file_.object_count();
};

}  // namespace

Read<model::Document> read_document(std::string_view bytes, NoteSink& notes,
                                    EntitySink* entities) {
  KAVRIN_TRY_ASSIGN(file, File::open(bytes, notes));
  Walk walk(file, bytes.size(), notes, entities);
  KAVRIN_TRY_ASSIGN(document, walk.run());
  document.version = std::string(bytes.substr(0, 6));
  return document;
}

}  // namespace kavrin_dwg::r2000
