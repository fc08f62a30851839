#pragma once
// Everything a command writes: complaints, files named on the command line, standard output.

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_cli/complaint.hpp"
#include "kavrin_platform/whole.hpp"

namespace kavrin::out {

// Complaints as one JSON line; set once at start-up before any other thread exists.
extern std::atomic<bool> JSON;
// Files named on the command line may replace existing ones; set by "--force", never cleared.
extern std::atomic<bool> FORCE;

// Writes the complaint to standard error (text or JSON form) and gives its exit status. `detail`
// (the usage text) is shown only for a usage complaint in text form. In the text form the
// control characters of the message (U+0000 to U+001F, U+007F) are escaped as \n, \r, \t or
// \xNN (two lower-case hex digits), backslashes left as they are, so a complaint stays one line.
int complain(Kind kind, std::string_view message, std::string_view detail);

// Whether a file named on the command line may be placed at `path`.
Done free(const std::string& path);

// The atomic whole-file write. The error is the text of the failure.
kavrin_model::Status<std::string> whole(const std::string& path, std::string_view bytes,
                                        bool replace, bool private_file);
kavrin_model::Status<std::string> whole(const std::string& path, const platform::Pieces& bytes,
                                        bool replace, bool private_file);

// A file named on the command line ("--out", "--normalized", ...), written whole under the
// WRITING lock; devices and pipes are written plainly.
Done write(const std::string& path, std::string_view bytes);
// The same for bytes made in pieces, never held whole.
Done write(const std::string& path, const platform::Pieces& bytes);

// A document for standard output.
Done say(std::string_view bytes);

// The paths `write` has written whole in this process, in order (named by the abort message).
std::vector<std::string> written();

// Ends the process with `status` after flushing standard output and error. Only the first caller
// ends it; a later caller (the abort watcher racing the main thread) waits for that end.
[[noreturn]] void leave(int status);

}  // namespace kavrin::out
