/*
 * Takes the program from its raw arguments to its exit status. main() sets up what holds for the
 * whole process, dispatch() picks the command by the first word, and the command hands back a
 * status or a complaint. Complaints from commands are not printed where they arise: they come back
 * to main(), which first marks the run as failed and then prints them.
 */
#include "kavrin_cli/main.hpp"

#include <csignal>
#include <string_view>

#include "kavrin_cli/args.hpp"
#include "kavrin_cli/help.hpp"
#include "kavrin_cli/library.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_cli/run_folder.hpp"
#include "kavrin_cli/serve.hpp"
#include "kavrin_cli/tools.hpp"
#include "kavrin_model/json/pretty.hpp"
#include "kavrin_model/run_id.hpp"
#include "kavrin_model/utf8.hpp"

namespace kavrin {

namespace {

Ending help_of(const std::vector<std::string>& after) {
  std::string text(help::usage());
  text += "\n\n";
  text += help::long_help(help::language(after));
  KAVRIN_TRY(out::say(text));
  return 0;
}

Ending capabilities(const std::vector<std::string>& arguments) {
  // With both lists empty, --json and --force are the only options that pass.
  KAVRIN_TRY_ASSIGN(args, parse(arguments, {}, {}));
  if (!args.files.empty()) return kavrin_model::fail(usage("capabilities takes no file"));
  std::string compact;
  kavrin_model::json::write_value(compact, abilities());
  std::string text;
  kavrin_model::json::append_pretty(text, compact);
  text += '\n';
  KAVRIN_TRY(out::say(text));
  return 0;
}

Ending dispatch(const std::vector<std::string>& all) {
  // The command must come first, so "--json compare" is treated like a call without any command.
  if (all.empty() || all[0].empty() || all[0] == "--json") return kavrin_model::fail(usage(""));
  const std::string& word = all[0];
  const std::vector<std::string> rest(all.begin() + 1, all.end());
  if (word == "--help" || word == "-h" || word == "help") return help_of(rest);
  if (word == "--version") {
    KAVRIN_TRY(out::say(std::string("kavrin ") + std::string(kavrin_model::kEngineVersion) + "\n"));
    return 0;
  }
  if (word == "capabilities") return capabilities(rest);
  if (word == "compare") return compare(rest);
  if (word == "save") return library::save(rest);
  if (word == "open") return library::open(rest);
  if (word == "merge") return library::merge(rest);
  if (word == "index") return library::index(rest);
  if (word == "search") return library::search(rest);
  if (word == "version") return tools::version_of(rest);
  if (word == "duplicates") return tools::duplicates(rest);
  if (word == "facts") return tools::facts_of(rest);
  if (word == "inspect") return tools::inspect(rest);
  if (word == "convert") return tools::convert(rest);
  if (word == "analyze") return tools::analyze(rest);
  if (word == "report") return report(rest);
  // The service hands back no status, so whatever it returns is passed on as a complaint.
  if (word == "serve") return kavrin_model::fail(serve::serve(rest));
  return kavrin_model::fail(usage("unknown command " + word));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> all;
  for (int i = 1; i < argc; ++i) all.emplace_back(argv[i]);
  // Done before the first possible complaint, so that even the one about UTF-8 has the form asked
  // for. An argument counts wherever it stands, even as the text of --search.
  for (const std::string& argument : all) {
    if (argument == "--json") out::JSON = true;
  }
  // A reader program may close its input early; that must not end kavrin.
  std::signal(SIGPIPE, SIG_IGN);
  // Looks at the whole line before any command runs, since arguments can end up in JSON text,
  // which has to be UTF-8.
  for (const std::string& argument : all) {
    if (!kavrin_model::valid_utf8(argument)) {
      return out::complain(Kind::Usage, "an argument is not UTF-8 text", help::usage());
    }
  }
  // The service takes the stop signals itself.
  if (all.empty() || all[0] != "serve") watch_for_abort();
  Ending ending = dispatch(all);
  if (ending.ok()) return *ending;
  const Complaint& complaint = ending.error();
  // Reached by a complaint from any command, including those that never begin a run folder.
  out::fail_run(complaint);
  return out::complain(complaint.kind, complaint.message, help::usage());
}

}  // namespace kavrin
