#include "kavrin_readers/sandbox.hpp"

#include <fcntl.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kavrin_readers::sandbox {
namespace {

void set_limit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  ::setrlimit(resource, &limit);
}

// Allows `call` only when its argument `index` masked with `mask` equals `value`.
bool allow_masked(scmp_filter_ctx filter, int call, unsigned index, scmp_datum_t mask,
                  scmp_datum_t value) {
  return seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1,
                          scmp_arg_cmp{index, SCMP_CMP_MASKED_EQ, mask, value}) == 0;
}

bool allow_equal(scmp_filter_ctx filter, int call, unsigned index, scmp_datum_t value) {
  return seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1,
                          scmp_arg_cmp{index, SCMP_CMP_EQ, value, 0}) == 0;
}

bool rules(scmp_filter_ctx filter) {
  const int plain[] = {SCMP_SYS(close),        SCMP_SYS(fstat),        SCMP_SYS(lseek),
                       SCMP_SYS(brk),          SCMP_SYS(munmap),       SCMP_SYS(mremap),
                       SCMP_SYS(madvise),      SCMP_SYS(futex),        SCMP_SYS(clock_gettime),
                       SCMP_SYS(getrandom),    SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask),
                       SCMP_SYS(exit),         SCMP_SYS(exit_group)};
  for (int call : plain) {
    if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) != 0) return false;
  }
  // The C library's fstat is fstatat(fd, "", AT_EMPTY_PATH): allowed on descriptors only.
  return allow_equal(filter, SCMP_SYS(read), 0, STDIN_FILENO) &&
         allow_equal(filter, SCMP_SYS(write), 0, STDOUT_FILENO) &&
         allow_equal(filter, SCMP_SYS(write), 0, STDERR_FILENO) &&
         allow_masked(filter, SCMP_SYS(newfstatat), 3, AT_EMPTY_PATH, AT_EMPTY_PATH) &&
         allow_masked(filter, SCMP_SYS(mmap), 2, PROT_EXEC, 0) &&
         allow_masked(filter, SCMP_SYS(mprotect), 2, PROT_EXEC, 0) &&
         seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(open), 0) == 0 &&
         seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(openat), 0) == 0 &&
         // The C library's qsort asks for the memory size and does without when refused.
         seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(sysinfo), 0) == 0;
}

}  // namespace

bool enabled() {
#ifdef KAVRIN_SANDBOX_FILTER
  return true;
#else
  return false;
#endif
}

void enter(const Limits& limits) {
  const pid_t parent = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A parent that ended before the signal was armed left us to the reaper.
  if (::getppid() != parent) ::_exit(1);
  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  set_limit(RLIMIT_CORE, 0);
  set_limit(RLIMIT_FSIZE, 0);
  set_limit(RLIMIT_NOFILE, 16);
  if (enabled() && limits.address_space != 0) set_limit(RLIMIT_AS, limits.address_space);
  if (limits.cpu_seconds != 0) limit_cpu(limits.cpu_seconds);
}

void limit_cpu(std::uint64_t seconds) {
  // The soft limit sends SIGXCPU, which ends the process; the hard one a second later kills it.
  const rlimit limit{seconds, seconds + 1};
  ::setrlimit(RLIMIT_CPU, &limit);
}

bool seal() {
  if (!enabled()) return true;
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
  if (filter == nullptr) return false;
  const bool loaded = rules(filter) && seccomp_load(filter) == 0;
  seccomp_release(filter);
  return loaded;
}

}  // namespace kavrin_readers::sandbox
