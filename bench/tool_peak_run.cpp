// peak_run OUT PROGRAM ARG...: runs PROGRAM to its end and writes "SECONDS PEAK_KB WALL" (processor
// time, user and system; peak resident size; wall-clock seconds from its start to its end) to the
// file OUT; exits with PROGRAM's status.
// The open-and-save benchmark starts its tools through this small process: a process started
// straight from the benchmark would count the benchmark's own memory in its peak, which the
// system carries over from the copy it was made from.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_run OUT PROGRAM ARG...\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid) return 127;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::FILE* f = std::fopen(argv[1], "w");
  if (f == nullptr) return 127;
  const double cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                     double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  std::fprintf(f, "%.6f %ld %.6f\n", cpu, ru.ru_maxrss, wall);
  std::fclose(f);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
