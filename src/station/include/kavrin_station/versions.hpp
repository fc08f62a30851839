#pragma once
// The kept previous version of the program and going back to it. The previous folder holds
// "program" (the kept program's bytes) and "version" (its go-back record: the version text, one
// blank and the sha256_hex of "program").

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kavrin_station/files.hpp"

namespace kavrin_station {

struct KeptVersions {
  std::string previous_folder;
  std::string program_file;  // the program that runs, as APPIMAGE names it
};

struct GoBackRecord {
  std::string version;
  std::string digest;
};

// The record, when "version" is UTF-8 text holding a blank.
std::optional<GoBackRecord> read_go_back_record(const std::string& previous_folder);

// The kept version's text when it has a record and "program" is a regular file.
std::optional<std::string> previous_version(const KeptVersions& kept);

// Keeps the bytes as the previous version: the old record goes first and the new one comes last,
// so an interruption leaves no record rather than one that names other bytes.
IoStatus keep_running_version(const std::string& previous_folder, std::string_view program,
                              std::string_view version);

// Puts the kept version in place of the program file (mode 0755) and keeps the one that ran
// under `running_version`. Its own errors: "no earlier version is kept", "the kept version is
// damaged".
IoStatus restore_previous(const KeptVersions& kept, std::string_view running_version);

// This program never updates itself: always the word "no_updates", without asking anyone.
std::string_view check_for_update();

}  // namespace kavrin_station
