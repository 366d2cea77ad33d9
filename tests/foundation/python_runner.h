// Finds python3 on the PATH and runs a short script with it, for the tests that compare our
// results with Python's standard library; a test skips when python3 is absent.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

// The full path of python3, or "" when the PATH holds none.
inline std::string FindPython3() {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    if (directory.empty()) continue;
    const std::string candidate = directory + "/python3";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Runs python3 -c script with the arguments.
inline ChildResult RunPython(const std::string& python, const std::string& script,
                             const std::vector<std::string>& arguments = {},
                             const std::string& workingDirectory = "") {
  std::vector<std::string> all = {"-c", script};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunProgram(python, all, workingDirectory);
}
