/*
 * Repeats the comparison recorded as a project's current version and prints the result or writes
 * it to --out. The deliveries come either from inside the project file or from two paths named
 * after it, and named ones must match what the project records. The recorded run id and the value
 * rules of the spec are checked before the calculation runs. With --review, the stored decisions
 * go to a file of their own.
 */
#include "kavrin_cli/args.hpp"
#include "kavrin_cli/library.hpp"
#include "kavrin_cli/main.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_model/run_id.hpp"

namespace kavrin::library {

using kavrin_model::fail;
using kavrin_model::contract::InputKind;
namespace project = kavrin_library::project;

namespace {

// Whether two paths name one file: by device and inode when it exists, else by their text.
bool one_file(const std::string& x, const std::string& y) {
  const auto sx = stamp_of(x);
  const auto sy = stamp_of(y);
  if (sx && sy) return sx->same_file(*sy);
  // If just one of the two exists, they are not the same file and this is false. Equal text counts
  // only when neither exists yet.
  return !sx && !sy && x == y;
}

// open only reads the project file, and the review it writes is not the result.
Done writes_apart(const Args& args) {
  const std::string* out_path = args.value("--out");
  const std::string* review = args.value("--review");
  if (out_path && review && one_file(*out_path, *review)) {
    return fail(usage("--out and --review name one file"));
  }
  // With no files there is nothing to compare with, and files[0] below would be out of range. The
  // count check in open then reports the usage error.
  if (args.files.empty()) return kavrin_model::Ok{};
  for (const std::string* written : {out_path, review}) {
    if (written && one_file(*written, args.files[0])) {
      return fail(usage(*written + ": is the project file; open does not write it"));
    }
  }
  return kavrin_model::Ok{};
}

// ["a.dxf", "b \"c\".dxf"]: each name in double quotes, '"' and '\' escaped.
std::string quoted_list(const std::vector<std::string>& names) {
  std::string text = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) text += ", ";
    text += '"';
    for (const char c : names[i]) {
      if (c == '"' || c == '\\') text += '\\';
      text += c;
    }
    text += '"';
  }
  return text + "]";
}

// Succeeds when identify finds the same files; otherwise fails with one message that lists the
// changed, missing and added names.
Done same_delivery(const project::Project& p, project::Side side, const std::string& path,
                   const Delivery& delivery) {
  const project::Identity identity = project::identify(p, side, delivery.package);
  if (identity.same) return kavrin_model::Ok{};
  return fail(failed(path + ": not the files this project was made from (changed: " +
                     quoted_list(identity.changed) + ", missing: " + quoted_list(identity.missing) +
                     ", new: " + quoted_list(identity.added) + ")"));
}

Outcome<Delivery> load_side(const std::string& path) {
  auto delivery = load(path, kLimits);
  if (!delivery.ok()) return fail(failed(path + ": " + delivery.error()));
  return std::move(delivery).value();
}

struct Sides {
  std::optional<Delivery> a;  // absent when the comparison has no side A
  Delivery b;
};

// The deliveries inside, when the file holds every side the project records.
Outcome<Sides> inside(project::Opened& opened) {
  const project::Project& p = opened.project;
  // Side B must be embedded, side A only when the project records one, so a project without side A
  // opens from its embedded B alone.
  if (!opened.b || (p.a && !opened.a)) {
    return fail(usage("the deliveries are not inside this project: name them after the file"));
  }
  const auto& spec = p.versions[p.current].spec;
  // The packages are moved out of opened, but its project part is left alone, so p and the
  // caller's later use of the project stay valid.
  Sides sides{std::nullopt, Delivery{std::move(*opened.b), spec.candidate.kind}};
  if (p.a) {
    sides.a = Delivery{std::move(*opened.a),
                       spec.baseline ? spec.baseline->kind : InputKind::Folder};
  }
  return sides;
}

// Needs three entries in args.files, which the caller has checked. Both sides are loaded before
// either is compared, so a delivery that fails to load is reported ahead of a mismatch.
Outcome<Sides> named(const project::Project& p, const Args& args) {
  KAVRIN_TRY_ASSIGN(a, load_side(args.files[1]));
  KAVRIN_TRY_ASSIGN(b, load_side(args.files[2]));
  KAVRIN_TRY(same_delivery(p, project::Side::A, args.files[1], a));
  KAVRIN_TRY(same_delivery(p, project::Side::B, args.files[2], b));
  return Sides{std::move(a), std::move(b)};
}

}  // namespace

Ending open(const std::vector<std::string>& arguments) {
  KAVRIN_TRY_ASSIGN(args, parse(arguments, {"--out", "--review"}, {}));
  const std::string* review = args.value("--review");
  if (review) KAVRIN_TRY(out::free(*review));
  KAVRIN_TRY(writes_apart(args));
  if (args.files.size() != 1 && args.files.size() != 3) {
    return fail(usage("open needs a project file, and the two deliveries when they are not inside"));
  }
  const std::string& path = args.files[0];
  KAVRIN_TRY_ASSIGN(file, opened(path));
  project::Opened& opened = file.opened;
  Sides sides{std::nullopt, {}};
  if (args.files.size() == 1) {
    KAVRIN_TRY_ASSIGN(found, inside(opened));
    sides = std::move(found);
  } else {
    // Named deliveries take the place of embedded ones, which are dropped before the named ones
    // are loaded.
    opened.a.reset();
    opened.b.reset();
    KAVRIN_TRY_ASSIGN(found, named(opened.project, args));
    sides = std::move(found);
  }

  const project::Version& current = opened.project.versions[opened.project.current];
  // The run id is computed again from the stored spec. If it differs from the stored id, the
  // command stops before calculating or writing the decisions.
  if (kavrin_model::run_id(current.spec) != current.run_id) {
    return fail(failed("this project was calculated by another version of the engine; its "
                       "decisions do not apply to a new calculation"));
  }
  if (auto broken = kavrin_model::contract::broken_value_rule(current.spec)) {
    return fail(failed(path + ": damaged project file: " + *broken));
  }
  const auto result = run_now(current.spec, sides.a ? &*sides.a : nullptr, sides.b);
  KAVRIN_TRY_ASSIGN(text, pretty(result));
  if (review) {
    KAVRIN_TRY_ASSIGN(entries, pretty(current.review));
    KAVRIN_TRY(out::write(*review, entries));
  }
  if (const std::string* out_path = args.value("--out")) {
    KAVRIN_TRY(out::write(*out_path, text));
  } else {
    KAVRIN_TRY(out::say(text));
  }
  // After a successful run the exit status is taken from the result itself, so it is not simply 0.
  return outcome_of(result).status;
}

}  // namespace kavrin::library
