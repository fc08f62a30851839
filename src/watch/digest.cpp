// The order of input paths, the comparison of stamps and the digest of a job's inputs.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "kavrin_model/utf8.hpp"
#include "kavrin_watch/scan.hpp"

namespace kavrin_watch {

namespace km = kavrin_model;
namespace kp = kavrin::platform;

bool PathOrder::operator()(std::string_view left, std::string_view right) const {
  // Component by component is byte order with the separator below every other byte. Equal
  // leading words are passed over a word at a time: input paths share long prefixes.
  const std::size_t common = std::min(left.size(), right.size());
  std::size_t i = 0;
  for (; i + 8 <= common; i += 8) {
    std::uint64_t l = 0;
    std::uint64_t r = 0;
    std::memcpy(&l, left.data() + i, 8);
    std::memcpy(&r, right.data() + i, 8);
    if (l != r) break;
  }
  for (; i < common; ++i) {
    const auto l = static_cast<unsigned char>(left[i]);
    const auto r = static_cast<unsigned char>(right[i]);
    if (l == r) continue;
    if (l == '/') return true;
    if (r == '/') return false;
    return l < r;
  }
  return left.size() < right.size();
}

bool same_stamps(const FileMap& left, const FileMap& right) {
  if (left.size() != right.size()) return false;
  for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r) {
    if (l->first != r->first || !(l->second == r->second)) return false;
  }
  return true;
}

namespace {

// An input file for reading: below the job folder through its descriptor, else by its path; in
// both cases without following a link and refused unless regular.
IoResult<kavrin::Fd> open_input(int job, const std::string& job_folder, const std::string& path,
                                std::string& name) {
  const std::string prefix = job_folder.empty() || job_folder.back() == '/' ? job_folder : job_folder + "/";
  if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0) {
    name = path.substr(prefix.size());
    return kp::open_regular_beneath(job, name);
  }
  name = path;
  kavrin::Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.open()) return km::fail(kp::os_error(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return km::fail(kp::os_error(errno));
  if (!S_ISREG(st.st_mode)) return km::fail(IoError{EINVAL, "not a regular file", true});
  return fd;
}

}  // namespace

IoResult<std::string> job_inputs_digest(const std::string& job_folder, const FileMap& files,
                                        const std::atomic<bool>* stop) {
  auto job = kp::open_folder_at(AT_FDCWD, job_folder);
  if (!job) return km::fail(std::move(job).error());
  km::Sha256 outer;
  for (const auto& [path, stamp] : files) {
    std::string name;
    auto fd = open_input(job->get(), job_folder, path, name);
    if (!fd) return km::fail(std::move(fd).error());
    auto digest = kp::sha256_of(fd->get(), stop);
    if (!digest) return km::fail(std::move(digest).error());
    const std::string text = km::lossy_utf8(name);
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(std::uint64_t{text.size()} >> (8 * i));
    outer.update(std::span<const std::uint8_t>(length, 8));
    outer.update(text);
    outer.update(std::span<const std::uint8_t>(digest->data(), digest->size()));
  }
  const auto digest = outer.finish();
  return kp::hex(std::span<const std::uint8_t>(digest.data(), 10));
}

}  // namespace kavrin_watch
