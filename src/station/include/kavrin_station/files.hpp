#pragma once
// What the desktop shell writes: files saved for the user, which never replace one that is
// there, and the shell's own files, which are replaced atomically.

#include <string>
#include <string_view>

#include "kavrin_platform/files.hpp"

namespace kavrin_station {

using kavrin::platform::IoError;
using kavrin::platform::IoResult;
using kavrin::platform::IoStatus;

// Refuses, with "not a plain file name", a name of 0 or more than 200 bytes, one that begins
// with "." or ends with a blank or ".", holds a control character (also U+007F to U+009F) or one
// of / \ : * ? " < > |, is not UTF-8, or whose stem is a device name of other systems (con,
// prn, aux, nul, and com or lpt with any fourth character).
IoStatus check_plain_name(std::string_view name);

// The link call of `save_plain_file`: a seam, so tests can stand for a file system without
// hard links.
using LinkCall = int (*)(int, const char*, int, const char*, int);

// Saves the bytes in the folder (made when absent) under the name or its first free variant
// "base (n).ext", n from 2 to 999, never replacing a file; answers the path written.
IoResult<std::string> save_plain_file(const std::string& folder, std::string_view name, std::string_view bytes,
                                      LinkCall link = nullptr);

// Creates or replaces the file (its folder must exist) with mode 0600, synced with its folder.
IoStatus write_file_atomically(const std::string& path, std::string_view bytes);

// The SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace kavrin_station
