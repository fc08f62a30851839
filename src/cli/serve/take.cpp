// Admission of a job order (POST /v1/jobs) and the resolving of its two sides below the root.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>

#include "kavrin_cli/posix.hpp"
#include "kavrin_cli/run_formats.hpp"
#include "kavrin_cli/serve.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin::serve {
namespace {

// Turns a POST body into a queued Job, or into the refusal of the first check that fails. The
// checks on type, size, content and paths run without the lock; the queue limit, the job number
// and the board are handled under it. Names from the order pass through Service::below, which
// hands on only canonical paths at or under the root. Each admission also prunes old ended jobs,
// so the board and the work folder shrink only when new orders come or jobs are deleted.
constexpr std::size_t kOrderLimit = 65'536;
constexpr std::size_t kReferenceLimit = 200;
constexpr std::size_t kEndedKept = 100;
constexpr std::string_view kLocales[] = {"en", "de", "fr", "it", "es", "pl"};

Refusal too_large() { return refuse(413, Code::Size, "an order is at most 64 KiB"); }

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool known_format(std::string_view name) {
  for (const RunFormat& format : kRunFormats) {
    if (format.word == name) return true;
  }
  return false;
}

// Unicode scalar values of valid UTF-8 text: the bytes that do not continue a sequence.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

}  // namespace

// The NUL check comes first because c_str() would end the path at that byte and a different path
// would be resolved.
std::optional<std::string> canonical_path(const std::string& path) {
  if (has_nul(path)) return std::nullopt;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

// Compares text, so both paths must be canonical. The slash after the prefix matters: with root
// /a/b, the path /a/b/c passes and /a/bc does not. A root of "/" is its own case because it
// already ends in the slash.
bool lies_below(std::string_view path, std::string_view root) {
  if (path == root) return true;
  if (root == "/") return !path.empty() && path.front() == '/';
  return path.size() > root.size() && path.substr(0, root.size()) == root && path[root.size()] == '/';
}

kavrin_model::Result<std::string, Refusal> Service::below(std::string_view name) const {
  const auto refused = [] {
    return kavrin_model::fail(refuse(400, Code::Path, "no folder or archive of this name below the root"));
  };
  if (name.empty() || has_nul(name) || name.front() == '/') return refused();
  // Refuses a ".." part wherever it stands, even when the path would stay below the root, as in
  // quote/../order. Names that merely contain two dots pass.
  for (std::string_view rest = name; !rest.empty();) {
    const std::size_t slash = rest.find('/');
    if (rest.substr(0, slash) == "..") return refused();
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  const auto path = canonical_path(root + "/" + std::string(name));
  // A link below the root may lead out of it, so the place is judged after the links are resolved.
  if (!path || !lies_below(*path, root)) return refused();
  return *path;
}

Reply Service::take(http::Request& request) {
  const http::Field* type = request.first("Content-Type");
  const std::string_view type_text = type != nullptr ? type->value : std::string_view();
  // Parameters after the semicolon are cut off, so "application/json; charset=utf-8" passes. The
  // comparison heeds case.
  if (trimmed(type_text.substr(0, type_text.find(';'))) != "application/json") {
    return kavrin_model::fail(refuse(415, Code::Type, "an order is application/json"));
  }
  if (const http::Field* length = request.first("Content-Length")) {
    // Check 4 let only plain digits below 2^63 through.
    std::uint64_t announced = 0;
    std::from_chars(length->value.data(), length->value.data() + length->value.size(), announced);
    // Refuses by the announced length before the body is read. A chunked body announces none, so
    // read_body gets the same limit.
    if (announced > kOrderLimit) {
      return kavrin_model::fail(too_large());
    }
  }
  auto body = request.read_body(kOrderLimit);
  if (!body) {
    if (body.error() == http::Request::BodyError::TooLarge) return kavrin_model::fail(too_large());
    return kavrin_model::fail(refuse(400, Code::Body, "the order did not arrive whole"));
  }
  auto order = kavrin_model::json::from_text<Order>(*body);
  if (!order) {
    return kavrin_model::fail(refuse(400, Code::Body, "not an order: " + order.error().display()));
  }
  // json is in every job and comes first; repeated names are dropped. ["pdf","json","pdf"] becomes
  // json, pdf.
  std::vector<std::string> formats{"json"};
  for (const std::string& name : order->formats) {
    if (!known_format(name)) {
      return kavrin_model::fail(refuse(400, Code::Format, "json, pdf, pdf-letter, xlsx or csv"));
    }
    if (std::find(formats.begin(), formats.end(), name) == formats.end()) formats.push_back(name);
  }
  const std::string locale = order->locale.value_or("en");
  if (std::find(std::begin(kLocales), std::end(kLocales), locale) == std::end(kLocales)) {
    return kavrin_model::fail(refuse(400, Code::Locale, "en, de, fr, it, es or pl"));
  }
  if (order->reference &&
      (characters(*order->reference) > kReferenceLimit || has_nul(*order->reference))) {
    return kavrin_model::fail(refuse(400, Code::Body, "a reference is at most 200 characters"));
  }
  KAVRIN_TRY_ASSIGN(a, below(order->a));
  KAVRIN_TRY_ASSIGN(b, below(order->b));

  // Held until return, so the limit check, the number and the entry in the queue are one step for
  // the other HTTP threads.
  auto held = lock();
  if (board.queue.size() >= queue_limit) {
    return kavrin_model::fail(refuse(429, Code::Queue, "enough jobs wait already; come back later"));
  }
  // The number is taken before the draw. If the draw fails, the order is refused and its number is
  // not used again.
  const std::uint64_t number = ++board.count;
  KAVRIN_TRY_ASSIGN(tail, draw(9));
  const std::string id = "j_" + std::to_string(number) + "_" + tail;
  Job job;
  job.a = std::move(a);
  job.b = std::move(b);
  job.formats = std::move(formats);
  job.locale = locale;
  job.reference = std::move(order->reference);
  job.number = number;
  // Built before the job is moved into the board, since said reads it.
  Answer answer = Answer::json(202, kavrin_model::json::Value(said(id, job)));
  board.jobs.emplace(id, std::move(job));
  board.queue.push_back(id);
  prune();
  wake.notify_one();
  return answer;
}

// The caller must hold the lock. Jobs that are queued or running neither count nor get removed.
void Service::prune() {
  std::size_t ended_jobs = 0;
  for (const auto& [id, job] : board.jobs) ended_jobs += ended(job.state) ? 1 : 0;
  while (ended_jobs > kEndedKept) {
    auto oldest = board.jobs.end();
    for (auto it = board.jobs.begin(); it != board.jobs.end(); ++it) {
      // Age goes by number, not by id: as text, j_10_ would sort before j_2_.
      if (ended(it->second.state) && (oldest == board.jobs.end() || it->second.number < oldest->second.number)) {
        oldest = it;
      }
    }
    // The path uses the key of the entry, so the folder goes before the entry is erased.
    remove_tree(work_folder + "/" + oldest->first);
    board.jobs.erase(oldest);
    --ended_jobs;
  }
}

}  // namespace kavrin::serve
