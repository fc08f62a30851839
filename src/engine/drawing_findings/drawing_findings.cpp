/*
 * Turns the state of one drawing file on one side into diagnostics appended to a quality list. The
 * public overloads look the file up and visit its state: a drawing that was not read gives a
 * single finding and false, a read one goes through read_findings and gives true. read_findings
 * adds the contour issues, then the reader's problems, then the kinds of record without a shape,
 * then the remarks on DWG reading, and this order is what callers see. The list is only appended
 * to, so findings from several files can gather in it.
 */
#include "kavrin_engine/drawing_findings/drawing_findings.hpp"

#include <map>
#include <string>

namespace kavrin_engine {
namespace {

using DwgKind = kavrin_io_dwg::DwgError::Kind;
using kavrin_inspect::IssueKind;
using kavrin_model::contract::SourceRefs;

// Diagnostic parameters hold numbers as double, which is exact for counts up to 2^53.
double count(std::uint64_t n) { return static_cast<double>(n); }

// Several kinds share a code: an empty file is reported like one that is not DWG, and the three
// kinds that break out of the switch end at file.dwg_unreadable. The switch has no default, so a
// compiler that warns about unhandled enumerators can point out a new kind here.
Diagnostic failed(const kavrin_io_dwg::DwgError& error, const SourceRef& file) {
  switch (error.kind) {
    case DwgKind::EmptyFile:
    case DwgKind::NotDwg: return diagnostic("file.dwg_not_dwg", {}, {file});
    case DwgKind::UnsupportedRelease:
      return diagnostic("file.dwg_version_unsupported", {param("version", error.release)}, {file});
    case DwgKind::NoAnswer: return diagnostic("file.dwg_reader_failed", {}, {file});
    case DwgKind::Unreadable:
    case DwgKind::MalformedAnswer:
    case DwgKind::BadGroups: break;
  }
  return diagnostic("file.dwg_unreadable", {}, {file});
}

// Takes its references by value because the chosen operator moves them into the diagnostic.
// Finding has one operator per kind of issue and no catch-all, so a new alternative does not
// compile until it has a code here.
Diagnostic issue_finding(const kavrin_inspect::Issue& issue, SourceRefs refs) {
  struct Finding {  // one operator is called, and it takes the references
    // A reference member lets the const operators move from the list, which a member held by value
    // would not allow.
    SourceRefs& refs;
    Diagnostic operator()(const IssueKind::UnitsUnknown&) const {
      return diagnostic("quality.units_unknown", {}, std::move(refs));
    }
    Diagnostic operator()(const IssueKind::UnitsUnsupported& k) const {
      return diagnostic("quality.units_unsupported", {param("code", static_cast<double>(k.code))},
                        std::move(refs));
    }
    Diagnostic operator()(const IssueKind::OpenContour& k) const {
      return diagnostic("quality.open_contour", {param("gap_mm", k.gap_mm)}, std::move(refs));
    }
    Diagnostic operator()(const IssueKind::DuplicateEdge& k) const {
      return diagnostic("quality.duplicate_edge", {param("count", count(k.count))},
                        std::move(refs));
    }
    Diagnostic operator()(const IssueKind::ZeroSegment&) const {
      return diagnostic("quality.zero_segment", {}, std::move(refs));
    }
    Diagnostic operator()(const IssueKind::SelfIntersection&) const {
      return diagnostic("quality.self_intersection", {}, std::move(refs));
    }
    Diagnostic operator()(const IssueKind::Branching& k) const {
      return diagnostic("quality.branching", {param("edges", count(k.edges))}, std::move(refs));
    }
    Diagnostic operator()(const IssueKind::LayerUnassigned& k) const {
      return diagnostic("quality.layer_unassigned", {param("layer", k.layer)}, std::move(refs));
    }
    Diagnostic operator()(const IssueKind::HiddenContent& k) const {
      return diagnostic("quality.hidden_content", {param("count", count(k.count))},
                        std::move(refs));
    }
  };
  return std::visit(Finding{refs}, issue.kind.variant);
}

// A problem names a block at most and no entity, so its finding points at the file as a whole.
Diagnostic problem_finding(const kavrin_geom::Problem& problem, const SourceRef& file) {
  namespace p = kavrin_geom::problem;
  struct Finding {
    const SourceRef& file;
    Diagnostic operator()(const p::BlockCycle& k) const {
      return diagnostic("file.block_cycle", {param("block", k.block)}, {file});
    }
    Diagnostic operator()(const p::MissingBlock& k) const {
      return diagnostic("file.missing_block", {param("block", k.block)}, {file});
    }
    Diagnostic operator()(const p::ExternalReference& k) const {
      return diagnostic("file.external_reference", {param("block", k.block)}, {file});
    }
    Diagnostic operator()(const p::LimitExceeded&) const {
      return diagnostic("file.limit_exceeded", {param("limit", "block_expansion")}, {file});
    }
    Diagnostic operator()(const p::EncodingUnknown&) const {
      return diagnostic("file.encoding_unknown", {}, {file});
    }
  };
  return std::visit(Finding{file}, problem);
}

// Called for read drawings only. A drawing with no issues, problems, unshaped records or remarks
// adds nothing.
void read_findings(Side side, std::string_view name, const Loaded::Read& read,
                   const SourceRef& file, std::vector<Diagnostic>& quality) {
  // A drawing at the entity limit can have a finding per contour: room for them at once.
  quality.reserve(quality.size() + read.analysis.issues.size() + read.drawing.problems.size());
  // The issues of the copies of a block name the same entities with the same measures: their
  // findings share the references and parameters of the one before.
  SourceRefs refs;
  kavrin_model::Shared<kavrin_model::contract::Params> params;
  for (const kavrin_inspect::Issue& issue : read.analysis.issues) {
    // An issue that names no entity falls back to the file. One that names entities goes through
    // entity_refs even if no reference comes of it, and its list then stays empty instead of
    // falling back.
    refs.hold(issue.entities.empty() ? std::vector<SourceRef>{file}
                                     : entity_refs(side, name, read.drawing, issue.entities));
    Diagnostic finding = issue_finding(issue, refs);
    // The parameters go into the holder and come back from it, so that a finding equal to its
    // predecessor in this respect shares one object with it. References and parameters are held
    // apart, as either may repeat without the other.
    params.hold(std::move(finding.params));
    finding.params = params;
    quality.push_back(std::move(finding));
  }
  for (const kavrin_geom::Problem& problem : read.drawing.problems) {
    quality.push_back(problem_finding(problem, file));
  }
  // Gathers the records into one finding per kind. Records TABLE, MESH, TABLE, TABLE give MESH
  // with count 1 and then TABLE with count 3, whatever their order in the drawing. The keys are
  // views into the drawing's records, which outlive the map.
  std::map<std::string_view, std::uint64_t> kinds;  // byte order of the type names
  for (const kavrin_geom::Uninterpreted& record : read.drawing.uninterpreted) ++kinds[record.kind];
  for (const auto& [kind, n] : kinds) {
    quality.push_back(diagnostic("file.unsupported_entity",
                                 {param("entity", kind), param("count", count(n))}, {file}));
  }
  if (read.integrity_unchecked) {
    quality.push_back(diagnostic("quality.dwg_integrity_unchecked",
                                 {param("version", read.drawing.version.value_or(""))}, {file}));
  }
  if (read.remarks > 0) {
    quality.push_back(
        diagnostic("quality.dwg_reader_remarks", {param("count", count(read.remarks))}, {file}));
  }
}

}  // namespace

// Returns true only when the drawing was read. No file name gives false without a finding, since
// there is no file to report on.
bool drawing_findings(Side side, const std::map<std::string, Loaded, std::less<>>& loaded,
                      std::optional<std::string_view> file, std::vector<Diagnostic>& quality) {
  if (!file) return false;
  const SourceRef ref = file_ref(side, *file);
  const auto state = loaded.find(*file);
  // A name that is not in the map is reported just like one held as Missing.
  if (state == loaded.end()) {
    quality.push_back(diagnostic("file.missing", {}, {ref}));
    return false;
  }
  // One operator per load state; the result says whether there is a drawing to work with. The
  // members refer to the caller's locals, so the visitor must not outlive the call.
  struct State {
    Side side;
    std::string_view name;
    const SourceRef& ref;
    std::vector<Diagnostic>& quality;
    bool operator()(const Loaded::Read& read) const {
      read_findings(side, name, read, ref, quality);
      return true;
    }
    bool operator()(const Loaded::Missing&) const {
      quality.push_back(diagnostic("file.missing", {}, {ref}));
      return false;
    }
    bool operator()(const Loaded::Unparsed& u) const {
      quality.push_back(diagnostic("file.parse_error", {param("line", count(u.line))}, {ref}));
      return false;
    }
    bool operator()(const Loaded::Unchecked&) const {
      quality.push_back(diagnostic("file.dwg_unchecked", {}, {ref}));
      return false;
    }
    bool operator()(const Loaded::Failed& f) const {
      quality.push_back(failed(f.error, ref));
      return false;
    }
  };
  return std::visit(State{side, *file, ref, quality}, state->second.variant);
}

// Differs from the overload on the map in one case: a drawing that was read and has since been
// released. Other states, and a missing name, pass on to that overload.
bool drawing_findings(const SideData& side, std::optional<std::string_view> file,
                      std::vector<Diagnostic>& quality) {
  if (file) {
    const auto state = side.loaded().find(*file);
    if (state != side.loaded().end() && state->second.read() && state->second.read()->released) {
      // The findings walk the drawing's contents, so for a released drawing they come from whole()
      // and not from the entry in the map.
      read_findings(side.side(), *file, *side.whole(*file), file_ref(side.side(), *file), quality);
      return true;
    }
  }
  return drawing_findings(side.side(), side.loaded(), file, quality);
}

}  // namespace kavrin_engine
