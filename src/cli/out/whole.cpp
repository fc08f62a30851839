// The command line's whole-file writes go through the one atomic writer; errors become texts.

#include "files.hpp"
#include "kavrin_cli/complaint.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_platform/whole.hpp"

namespace kavrin::out {

namespace km = kavrin_model;

namespace {

// An error marked as the writer's own already carries its text; any other holds a system error
// number, which os_error words.
km::Status<std::string> text_of(const platform::IoStatus& done) {
  if (done) return km::Ok{};
  const platform::IoError& error = done.error();
  return km::fail(error.own ? error.text : os_error(error.number));
}

}  // namespace

km::Status<std::string> write_all(int fd, std::string_view bytes) { return text_of(platform::write_all(fd, bytes)); }

// Passes the bytes on as a single piece, so both forms share one path and the same options.
km::Status<std::string> whole(const std::string& path, std::string_view bytes, bool replace,
                              bool private_file) {
  return whole(path, [bytes](const platform::Sink& sink) { sink(bytes); }, replace, private_file);
}

km::Status<std::string> whole(const std::string& path, const platform::Pieces& bytes,
                              bool replace, bool private_file) {
  // Without an exact mode the file-creation mask still applies: 0666 under a mask of 022 gives
  // 0644. A private file asks for 0600, which leaves group and others nothing whatever the mask.
  return text_of(platform::write_whole(path, bytes,
                                       {.replace = replace,
                                        .mode = static_cast<mode_t>(private_file ? 0600 : 0666),
                                        .exact_mode = false,
                                        .further_names = false,
                                        .sync_folder = false}));
}

}  // namespace kavrin::out
