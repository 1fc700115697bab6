// Runs a check as a user who cannot read what the test made unreadable.
// Root reads every file, so when the tests run as root the check runs in a
// child process that has become the user "nobody".
#ifndef QVX_TESTS_BOUNDARY_UNPRIVILEGED_H
#define QVX_TESTS_BOUNDARY_UNPRIVILEGED_H

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace qvx::testing {

// The exit status of check (0 to 100) run without root's privileges, or -1
// when they cannot be dropped.
inline int runUnprivileged(const std::function<int()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(101);
    ::_exit(check());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 101 ? -1 : WEXITSTATUS(status);
}

}  // namespace qvx::testing

#endif  // QVX_TESTS_BOUNDARY_UNPRIVILEGED_H
