// Runs a piece of code in a child process and collects its exit code and output, for the paths
// that end the process (the fatal-error routine) and for output on standard output.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ChildResult {
  int exitCode = -1;     // the exit status, or -1 when the child did not exit normally
  int signal = 0;        // the terminating signal, when there was one
  std::string out;       // what it wrote to standard output
  std::string err;       // what it wrote to standard error
};

// The body runs in a forked child; returning from it ends the child with exit code 0.
ChildResult RunInChild(const std::function<void()>& body);

// Runs a program with arguments (no shell) in the given working directory ("" for the current).
ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingDirectory = "");
