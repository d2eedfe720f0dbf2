// peak_run OUT PROGRAM ARG...: runs PROGRAM to its end and writes "SECONDS PEAK_KB USER SYSTEM"
// (processor time, user and system; peak resident size; the user and the system time apart) to
// the file OUT; exits with PROGRAM's status.
// The open-and-save benchmark starts its tools through this small process: a process started
// straight from the benchmark would count the benchmark's own memory in its peak, which the
// system carries over from the copy it was made from.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_run OUT PROGRAM ARG...\n");
    return 2;
  }
  const pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid) return 127;
  std::FILE* f = std::fopen(argv[1], "w");
  if (f == nullptr) return 127;
  const double user = double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) / 1e6;
  const double sys = double(ru.ru_stime.tv_sec) + double(ru.ru_stime.tv_usec) / 1e6;
  std::fprintf(f, "%.6f %ld %.6f %.6f\n", user + sys, ru.ru_maxrss, user, sys);
  std::fclose(f);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
