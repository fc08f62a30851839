#pragma once
// One delivery side during a run: the role of each of its names, its tables and bills of
// materials, the stems of its part drawings and, once loaded, each part drawing read and measured.
// Every step after loading asks the side through this record, never the package itself.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "kavrin_engine/bom/bom.hpp"
#include "kavrin_engine/findings/references.hpp"
#include "kavrin_engine/inventory/inventory.hpp"
#include "kavrin_engine/inventory/table_file.hpp"
#include "kavrin_engine/jobs.hpp"
#include "kavrin_engine/package/package.hpp"
#include "kavrin_geom/drawing.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dwg/read.hpp"
#include "kavrin_model/contract/run_spec.hpp"
#include "kavrin_pairing/item.hpp"

namespace kavrin_engine {

using kavrin_model::contract::FileRole;
using kavrin_model::contract::LengthUnit;
using kavrin_model::contract::RunSpec;

// One part drawing after loading. The alternatives stand in the order of inventory::Loading.
struct Loaded {
  // What a large drawing keeps once its entities and contours are let go: enough for the
  // pairing's likeness and to read and measure it again, the same, from its DXF bytes.
  struct Released {
    kavrin_inspect::Profile profile;
    std::optional<kavrin_pairing::Summary> summary;
    std::size_t contours = 0;
    std::size_t entities = 0;
  };
  struct Read {
    kavrin_inspect::Analysis analysis;
    kavrin_geom::Drawing drawing;
    std::uint64_t remarks = 0;         // the DWG reader's remarks that are not harmless; 0 for DXF
    bool integrity_unchecked = false;  // a DWG release whose own checksums cannot be checked
    // Set on the side's read of a drawing whose entities, contours and issues were let go after
    // measuring (the rest: totals, unit, problems, version, is kept), and on each whole reading
    // of it again (SideData::whole); none for a drawing held whole.
    std::shared_ptr<const Released> released;

    // The same for the side's read and every reading of it again.
    const void* identity() const {
      return released ? static_cast<const void*>(released.get()) : this;
    }

    std::optional<kavrin_pairing::Summary> summary() const {
      return released ? released->summary : kavrin_pairing::summary(analysis);
    }
    std::size_t contours() const {
      return released ? released->contours : analysis.contours.size();
    }
    // The entities of the drawing whole, which what holding it takes grows with.
    std::size_t entities() const {
      return released ? released->entities : drawing.entities.size();
    }
  };
  struct Missing {};  // the package holds no bytes for the name
  struct Unparsed {
    std::uint32_t line = 0;  // where the DXF reader stopped
  };
  struct Unchecked {};  // a DWG file, and the run has no DWG reader
  struct Failed {
    kavrin_io_dwg::DwgError error;
  };

  std::variant<Read, Missing, Unparsed, Unchecked, Failed> variant;

  const Read* read() const { return std::get_if<Read>(&variant); }
  inventory::Loading loading() const { return static_cast<inventory::Loading>(variant.index()); }
};

// The role a name gets by its lower-cased ending: ".dxf" and ".dwg" part_drawing, a model name
// model_step, ".pdf" drawing_pdf, anything else other.
FileRole role_by_name(std::string_view name);

// The last path component ("/" separates), cut before its last ".", lower-cased:
// "parts/Flange.Rev.DXF" gives "flange.rev", ".dxf" the empty text.
std::string name_stem(std::string_view name);

// The unit of the first unit override of the run specification for this side and file.
std::optional<LengthUnit> unit_override(const RunSpec& spec, Side side, std::string_view file);

// How a run measures a drawing: layer CUT cut, layer ETCH etch, the run's compare tolerance for
// joining, and the unit override when there is one.
kavrin_inspect::Profile measuring_profile(const RunSpec& spec, std::optional<LengthUnit> unit);

// The most entities of DXF drawings a run holds whole, about two drawings at the reader's limit;
// a drawing that would pass it keeps what Loaded::Released names and is read again when its pair
// is compared.
inline constexpr std::size_t kHeldEntities = 4'000'000;

// A run that reads some drawings again lets go of every DXF drawing of at least this many entities
// it held whole as well: what a comparison of drawings read again takes then comes on top of
// small drawings held only.
inline constexpr std::size_t kLargeEntities = 100'000;

// The most entities of drawings read again that the matches hold at once, the pair being compared
// and the next pair read beside it one drawing after the other: twice what a run holds whole, so
// that the next pair at the reader's limit is read while a pair at the limit is compared, one
// drawing at most being measured then, as beside the pairing's verifications.
inline constexpr std::size_t kReadAgainEntities = 2 * kHeldEntities;

// The most entities of drawings read again that the pairing holds while it verifies a pair, that
// pair's and what is read beside it, one drawing at most being measured then: a verification holds
// about as much again as its drawings, and so does measuring, so that a pair at the reader's limit
// and one drawing at the limit measured beside it take about what two drawings measured at once
// and a pair of small drawings compared take.
inline constexpr std::size_t kReadBesideVerifying = 6'000'000;

// The most entities of released drawings whose analyses the pairing keeps once it lets them go,
// so that reading one again for a later pair only parses it. An analysis holds two to three
// times what its drawing does (about 210–280 MB at the reader's limit, more for many small
// contours), which leaves room beside the verification's two drawings at the limit for one
// drawing at the limit.
inline constexpr std::size_t kKeptAnalysesEntities = 2'000'000;

// The most entities of DXF drawings a run measures at once, four drawings at the reader's limit
// (as many as the runner's threads): a delivery of many loads four at a time, which takes less
// than its matches of such drawings take later (a pair compared, one drawing of the next held and
// one measured beside it).
inline constexpr std::size_t kMeasuredEntities = 8'000'000;

class SideData {
 public:
  struct NamedBom {
    std::string file;
    bom::Bom bom;
  };

  // Gives every name its role, reads the tables and chooses the bills of materials; of the run
  // specification only file_roles and tables are read. Borrows the package for the record's life.
  // Never fails: a table that does not decode keeps its reader error in its TableFile.
  SideData(Side side, const package::Package& package, const RunSpec& spec);

  // The indexes hold views of the record's own names: moves keep them, copies would not.
  SideData(SideData&&) = default;
  SideData(const SideData&) = delete;
  SideData& operator=(const SideData&) = delete;

  // Reads and measures each part drawing not loaded yet, in name order; `after_each` is called
  // after each part drawing name, loaded now or before. Reads the run's unit overrides and
  // tolerance; without a DWG reader, DWG files are not read.
  void load(const RunSpec& spec, kavrin_io_dwg::Reader* dwg,
            const std::function<void()>& after_each = {});
  // The same for several sides at once: the DXF drawings of all of them are read and measured
  // as independent jobs of `runner`, DWG drawings (the outside reader serves one at a time) on
  // the caller's thread. `after_each` is called on the caller's thread, side by side and in name
  // order, as each batch of drawings is done. What is loaded does not depend on the runner.
  // A DXF drawing is released after measuring when holding it whole would take the entities
  // the call holds whole beyond `held_entities` (which drawings those are may depend on the
  // order the runner finishes them in; what the run finds does not). A DXF drawing read by a job
  // while the drawings measured at once and those held whole would pass `measured_entities` with
  // it is let go and read again after the runner's jobs, then measured on the runner in rounds
  // that stay within `measured_entities` (or alone). While every drawing read so far is held
  // whole, half of `measured_entities` or of kHeldEntities, the smaller, bounds the drawings
  // measured at once instead, since each of them is then held with its analysis beside the next:
  // a drawing without room then waits read for the rounds; when one of them takes more than half
  // of that, the large drawings measured before it and it let their entities go meanwhile and are
  // read again after them. Once any drawing is released, or one of those left for the rounds
  // finds no room beside the drawings held whole, so is every drawing of kLargeEntities or more,
  // from then on right after measuring.
  static void load_all(std::span<SideData* const> sides, const RunSpec& spec,
                       kavrin_io_dwg::Reader* dwg, const std::function<void()>& after_each,
                       const Runner& runner, std::size_t held_entities = kHeldEntities,
                       std::size_t measured_entities = kMeasuredEntities);

  Side side() const { return side_; }
  const package::Package& package() const { return *package_; }
  const inventory::Roles& roles() const { return roles_; }
  std::optional<FileRole> role(std::string_view name) const;
  // Every file read as a table, in name order (plain .txt files without a use left out).
  const std::vector<TableFile>& tables() const { return tables_; }
  const std::optional<NamedBom>& main_bom() const { return main_bom_; }
  // The further bills of materials sharing a row key with the main one, in name order.
  const std::vector<NamedBom>& other_boms() const { return other_boms_; }
  // Stem of each part drawing name -> the names with that stem, in name order.
  const std::map<std::string, std::vector<std::string>, std::less<>>& stems() const {
    return stems_;
  }
  const std::map<std::string, Loaded, std::less<>>& loaded() const { return loaded_; }
  // The loaded read of `name` whole: the held one, or for a released one the drawing read and
  // measured again from its bytes (the side keeps the last one it read again, so the steps of
  // one position read it once). Null when `name` was not read. Not for concurrent calls.
  std::shared_ptr<const Loaded::Read> whole(std::string_view name) const;
  // The same without keeping it: safe side by side with any call but `whole` and `hold`.
  std::shared_ptr<const Loaded::Read> read_again(std::string_view name) const;
  // A released drawing read again for the caller alone, safe side by side as read_again; with
  // `measured`, the analysis an earlier reading of it gave, which stands for measuring it again
  // (measuring is a pure function of the bytes and the profile). Null unless `name` was released.
  std::unique_ptr<Loaded::Read> read_released(
      std::string_view name, std::optional<kavrin_inspect::Analysis> measured = std::nullopt) const;
  // Makes `read`, a reading of `name` by read_again, the one `whole` gives for it until the next.
  void hold(std::string_view name, std::shared_ptr<const Loaded::Read> read) const {
    again_name_ = name;
    again_ = std::move(read);
  }
  // Whether `whole` gives for `name` the drawing read again that the side holds.
  bool holds_again(std::string_view name) const { return again_ && again_name_ == name; }
  // Lets the last drawing read again go (once every pair is compared).
  void drop_read_again() const {
    again_.reset();
    again_name_.clear();
  }
  // Once the positions are formed, a released drawing lets the pairing's summary go, as nothing
  // after the pairing asks for it (its read's summary() is none from then on). Drops the drawing
  // read again too, so that every reading of a drawing keeps its identity.
  void drop_released_summaries();
  // The pairing's summary of a read drawing, handed over: a released drawing lets its own go, as
  // drop_released_summaries does, so that the pairing holds the only one. None when not read.
  std::optional<kavrin_pairing::Summary> take_summary(std::string_view name);

  std::optional<BomTable> main_table() const;
  std::vector<BomTable> other_tables() const;

  // The names whose role is part_drawing, set-aside names included, in name order.
  std::vector<std::string_view> drawings() const;

  // The file name a table's file reference means: separators turned to "/" and leading "./"
  // removed; then the name itself, the name beside the main bill of materials, or the one name
  // equal up to ASCII case; otherwise the cleaned reference (which need not name a file).
  std::string resolve(std::string_view reference) const;

  // The file a bill-of-materials row stands for: its resolved file reference unless that names
  // a sheet or a model, else the one part drawing whose stem is the row's key or part number.
  std::optional<std::string> file_of(const bom::Row& row) const;

  // Whether a drawing sheet or model file of this side belongs to the row: named by its file
  // reference, or else the only file of its role with its stem, that stem being the row's key or
  // part number.
  bool stands_for(const bom::Row& row, std::string_view file) const;

  // What the run result reports of the side: its inventory and how its tables were read.
  kavrin_model::contract::SideInventory inventory() const;
  std::vector<kavrin_model::contract::TableReading> readings() const;

 private:
  struct Folded {
    std::string_view name;  // the first name with this ASCII-folded form
    std::uint32_t count = 0;
  };

  void choose_boms(std::vector<std::pair<std::size_t, bom::Bom>> candidates,
                   std::optional<std::size_t> forced);
  void index_names();
  std::optional<std::string> only_drawing_with_stem(std::string_view text) const;
  // Whether the drawing of this name goes through the DWG reader (by its ending or its bytes).
  bool by_dwg(std::string_view name) const;
  static void release_large_if_any_released(std::span<SideData* const> sides, const RunSpec& spec);
  class Measuring;
  // The drawing of `name` read and measured; none when `measuring` (for DXF drawings only) has no
  // room for it. `entities` receives the entities of a DXF drawing read. A DXF drawing in
  // `waiting` is measured instead of read; one that has no room stays there when it is to be
  // held whole. With `let_go`, a DXF drawing's entities go while it is measured.
  std::optional<Loaded> load_drawing(std::string_view name, const RunSpec& spec,
                                     const std::optional<LengthUnit>& unit,
                                     kavrin_io_dwg::Reader* dwg, Measuring* measuring,
                                     std::size_t& entities,
                                     std::optional<kavrin_geom::Drawing>& waiting,
                                     bool let_go) const;
  // The DXF drawing of `name` read again from its bytes, which read before into `entities`.
  kavrin_geom::Drawing read_dxf_again(std::string_view name, std::size_t entities) const;

  Side side_;
  const package::Package* package_;
  inventory::Roles roles_;
  std::vector<TableFile> tables_;
  std::optional<NamedBom> main_bom_;
  std::vector<NamedBom> other_boms_;
  std::map<std::string, std::vector<std::string>, std::less<>> stems_;
  std::map<std::string, Loaded, std::less<>> loaded_;
  mutable std::string again_name_;  // the drawing last read again, and that reading
  mutable std::shared_ptr<const Loaded::Read> again_;

  std::unordered_map<std::string, Folded> folded_;  // ASCII-folded name -> its names
  // (role, stem) -> how many names of that role have that stem; sheets and models only.
  std::map<std::pair<FileRole, std::string>, std::uint32_t, std::less<>> sheet_stems_;
};

}  // namespace kavrin_engine
