// The sandbox's test subject: enters and seals the sandbox, then tries what its argument names
// and reports by its exit status. 0: the attempt was refused softly as expected; 1: it was
// allowed; 2: the sandbox could not be set up. A forbidden call ends it with SIGSYS.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kavrin_readers/sandbox.hpp"

int main(int argc, char** argv) {
  using namespace kavrin_readers;
  if (argc != 2) return 2;
  sandbox::enter({.address_space = 1ull << 30, .cpu_seconds = 10});
  if (!sandbox::seal()) return 2;
  const char* what = argv[1];
  if (std::strcmp(what, "open") == 0) {
    const int fd = ::open("/etc/hostname", O_RDONLY);
    return fd < 0 && errno == EACCES ? 0 : 1;
  }
  if (std::strcmp(what, "write-file") == 0) {
    const int fd = ::openat(AT_FDCWD, "/tmp/kavrin-probe", O_WRONLY | O_CREAT, 0600);
    return fd < 0 && errno == EACCES ? 0 : 1;
  }
  if (std::strcmp(what, "socket") == 0) {
    ::socket(AF_INET, SOCK_STREAM, 0);
    return 1;
  }
  if (std::strcmp(what, "execve") == 0) {
    char* args[] = {const_cast<char*>("/bin/true"), nullptr};
    ::execve("/bin/true", args, nullptr);
    return 1;
  }
  if (std::strcmp(what, "fork") == 0) {
    ::fork();
    return 1;
  }
  if (std::strcmp(what, "echo") == 0) {  // allowed: standard input to standard output
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    return n >= 0 && ::write(STDOUT_FILENO, buffer, static_cast<size_t>(n)) == n ? 0 : 1;
  }
  return 2;
}
