// A stand-in for `kavrin compare` in the runner's tests, steered by variables (which the runner
// passes on, as they begin with KAVRIN_):
//   KAVRIN_DOUBLE_RECORD  file that receives the arguments and the environment, one per line
//   KAVRIN_DOUBLE_RUN     content of run.json in the output folder ("--output")
//   KAVRIN_DOUBLE_PIPE    makes run.json a named pipe instead
//   KAVRIN_DOUBLE_STDERR  bytes written to standard error
//   KAVRIN_DOUBLE_SLEEP   milliseconds to sleep before ending
//   KAVRIN_DOUBLE_CHILD   file that receives the id of a grandchild that sleeps for a minute
//   KAVRIN_DOUBLE_TERM    file written when SIGTERM arrives (the program then ends with 3)
//   KAVRIN_DOUBLE_EXIT    exit status (default 0);  KAVRIN_DOUBLE_SIGNAL  signal to end by

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* variable(const char* name) { return std::getenv(name); }

const char* term_file = nullptr;

void on_term(int) {
  if (term_file != nullptr) {
    std::ofstream(term_file) << "aborted\n";
  }
  ::_exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--output") == 0) output = argv[i + 1];
  }
  if (const char* record = variable("KAVRIN_DOUBLE_RECORD")) {
    std::ofstream out(record);
    for (int i = 1; i < argc; ++i) out << "arg " << argv[i] << "\n";
    for (char** entry = environ; *entry != nullptr; ++entry) out << "env " << *entry << "\n";
  }
  if ((term_file = variable("KAVRIN_DOUBLE_TERM")) != nullptr) std::signal(SIGTERM, on_term);
  if (const char* run = variable("KAVRIN_DOUBLE_RUN")) std::ofstream(output + "/run.json") << run;
  if (variable("KAVRIN_DOUBLE_PIPE") != nullptr) ::mkfifo((output + "/run.json").c_str(), 0600);
  if (const char* text = variable("KAVRIN_DOUBLE_STDERR")) {
    [[maybe_unused]] const ssize_t n = ::write(2, text, std::strlen(text));
  }
  if (const char* file = variable("KAVRIN_DOUBLE_CHILD")) {
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      std::signal(SIGTERM, SIG_DFL);
      ::sleep(60);
      ::_exit(0);
    }
    std::ofstream(file) << grandchild << "\n";
  }
  if (const char* sleep = variable("KAVRIN_DOUBLE_SLEEP")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(sleep)));
  }
  if (const char* signal = variable("KAVRIN_DOUBLE_SIGNAL")) {
    std::signal(std::atoi(signal), SIG_DFL);
    ::raise(std::atoi(signal));
  }
  const char* status = variable("KAVRIN_DOUBLE_EXIT");
  return status != nullptr ? std::atoi(status) : 0;
}
