#pragma once
// Another process on the same files, for the tests of sharing: a forked
// child runs f and ends with its result (2 when f throws).
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

template <class F>
pid_t Spawn(F f) {
  const pid_t pid = fork();
  if (pid == 0) {
    int rc = 1;
    try {
      rc = f();
    } catch (...) {
      rc = 2;
    }
    _exit(rc);
  }
  return pid;
}

// The child's exit code; -1 when it did not end normally.
inline int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
