#pragma once
// Runs a check as a user without special rights, so that file permissions
// hold even when the suite runs as root: in a child process that, as root,
// drops to the unprivileged user "nobody" first. Returns the check's answer.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace eg::test {

constexpr uid_t kNobody = 65534;

inline bool asUnprivileged(const std::function<bool()>& check) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace eg::test
