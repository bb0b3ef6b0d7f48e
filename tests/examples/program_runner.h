// Runs one of the example programs as a user would, from the folder the test
// program itself was built in, and keeps what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace vx::examples_test {

// The path of a program built beside this test program.
inline std::string ProgramBeside(const char* name) {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

struct RunResult {
  int ExitCode = -1;
  std::string Output;  // stdout and stderr
};

// Runs Command through the shell with stderr joined to stdout.
inline RunResult RunCommand(const std::string& Command) {
  RunResult result;
  FILE* pipe = ::popen((Command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) result.Output += buffer;
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace vx::examples_test
