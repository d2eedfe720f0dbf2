// Running a tool as a process of its own for the open-and-save benchmarks: the program is started
// through peak_run (bench/tool_peak_run.cpp), so that its peak resident size is its own and not
// the benchmark's size carried over, with standard output sent to /dev/null.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/seams.h"

namespace benchchild {

struct Usage {
  double cpu = -1;   // seconds of processor time, user and system; < 0 on failure
  double wall = 0;   // seconds from start to end
  double peakMB = 0;
  double system = 0;  // seconds of the processor time spent in the system (page faults, file writes)
};

// Runs program (argv, the program's path first) to its end; its usage, cpu < 0 when it could not
// be started or did not exit with status 0.
inline Usage run(const std::vector<std::string>& program) {
  const std::string report = zelk::privateTempFile("bench-child-usage").string();
  std::vector<std::string> args = {ZELK_TOOL_DIR "/peak_run", report};
  args.insert(args.end(), program.begin(), program.end());
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::FILE* f = std::fopen(report.c_str(), "r");
  if (f == nullptr) return {};
  double cpu = -1, user = 0, system = 0;
  long peakKB = 0;
  const bool read = std::fscanf(f, "%lf %ld %lf %lf", &cpu, &peakKB, &user, &system) == 4;
  std::fclose(f);
  std::filesystem::remove(report);
  if (!read) return {};
  return {cpu, wall, double(peakKB) / 1024.0, system};
}

}  // namespace benchchild
