#include "kavrin_desktop/dispatch.hpp"

#include <cstring>

namespace kavrin_desktop {
namespace {

using Command = void (*)(Call&, Station&, Application&, Reply&);

// Answers on the asynchronous task runtime.
void async_answer(Application& app, Reply& reply, Answer answer) {
  app.run_async([reply = std::move(reply), answer = std::move(answer)] { reply(answer); });
}

void look_for_update(Call&, Station&, Application& app, Reply& reply) {
  async_answer(app, reply, Answer::failure("no_updates"));
}

// With or without kept versions: this program offers no update.
void update(Call&, Station&, Application& app, Reply& reply) {
  async_answer(app, reply, Answer::failure("no_updates"));
}

void go_back(Call&, Station& station, Application&, Reply& reply) {
  if (!station.kept_versions) return reply(Answer::failure("no_updates"));
  reply(Answer::failure("failed"));
}

void restart(Call&, Station&, Application& app, Reply&) { app.restart(); }

struct Entry {
  std::string_view name;
  Command run;  // null: not in this build yet
};

// Same order as kCommandNames.
constexpr Entry kCommands[] = {
    {"about", nullptr},        {"choose_folder", nullptr}, {"go_back", go_back},
    {"look_for_update", look_for_update},                  {"restart", restart},
    {"save_file", nullptr},    {"shelf_clear", nullptr},   {"shelf_names", nullptr},
    {"shelf_read", nullptr},   {"shelf_remove", nullptr},  {"shelf_write", nullptr},
    {"show", nullptr},         {"update", update},         {"watch", nullptr}};
static_assert(std::size(kCommands) == kCommandNames.size());

}  // namespace

bool dispatch_command(Call call, Station& station, Application& app, Reply reply) {
  for (const Entry& entry : kCommands) {
    if (entry.name.size() != call.name.size() ||
        std::memcmp(entry.name.data(), call.name.data(), call.name.size()) != 0)
      continue;
    if (!entry.run) return false;
    entry.run(call, station, app, reply);
    return true;
  }
  return false;
}

}  // namespace kavrin_desktop
