/*
 * Builds the JSON document that tells what the program can do on this machine. The commands,
 * languages and profiles are fixed lists, the limits and report formats are read from the code
 * that defines them, and the reader programs are looked up anew at each call.
 */
#include "kavrin_cli/main.hpp"
#include "kavrin_cli/run_formats.hpp"
#include "kavrin_cli/sidecar.hpp"
#include "kavrin_engine/package/package.hpp"
#include "kavrin_model/run_id.hpp"

namespace kavrin {

using kavrin_model::json::Array;
using kavrin_model::json::Number;
using kavrin_model::json::Object;
using kavrin_model::json::Value;

namespace {

Value texts(std::initializer_list<const char*> items) {
  Array array;
  for (const char* item : items) array.emplace_back(item);
  return array;
}

Value whole(std::uint64_t n) { return Number::of_unsigned(n); }

}  // namespace

Value abilities() {
  Array commands;
  // Written by hand, apart from the dispatch in main.cpp: a new command goes into both, and into
  // the list of the capabilities test, which also checks the order.
  for (const char* name : {"compare", "inspect", "analyze", "index", "search", "report",
                           "capabilities", "serve", "save", "open", "merge", "facts", "version",
                           "duplicates", "convert"}) {
    Object command;
    command.insert_or_assign("name", name);
    commands.emplace_back(std::move(command));
  }
  // Kept because scanned PDF needs both programs: an OCR program without a PDF reader gives false
  // for scanned_pdf.
  const bool pdf = pdf::Sidecar::find().has_value();
  Object formats;
  formats.insert_or_assign("dwg", dwg::Sidecar::find().has_value());
  formats.insert_or_assign("dxf", true);
  formats.insert_or_assign("pdf", pdf);
  formats.insert_or_assign("scanned_pdf", pdf && ocr::Sidecar::find().has_value());
  formats.insert_or_assign("step", true);

  // Made with its defaults, so the numbers are not repeated here.
  const kavrin_engine::package::Limits standard;
  Object limits;
  limits.insert_or_assign("file_bytes", whole(standard.file_bytes));
  limits.insert_or_assign("files_per_side", whole(standard.files_per_side));
  limits.insert_or_assign("side_bytes", whole(standard.side_bytes));

  Object document;
  document.insert_or_assign("commands", std::move(commands));
  document.insert_or_assign("engine_version", std::string(kavrin_model::kEngineVersion));
  document.insert_or_assign("formats", std::move(formats));
  document.insert_or_assign("limits", std::move(limits));
  document.insert_or_assign("locales", texts({"en", "de", "fr", "it", "es", "pl"}));
  document.insert_or_assign("profiles", texts({"flat"}));
  Array report_formats;
  // compare checks --formats against the same table, so both know the same words.
  for (const RunFormat& format : kRunFormats) report_formats.emplace_back(std::string(format.word));
  document.insert_or_assign("report_formats", std::move(report_formats));
  return document;
}

}  // namespace kavrin
