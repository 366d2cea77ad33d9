// Host locales for the tests that show our conversions ignore the locale a host process set: a
// scoped setlocale, and a German UTF-8 locale (decimal comma) compiled once into the build tree.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/child_process.h"

// Sets a host locale for one scope and restores the previous one.
class HostLocale {
 public:
  explicit HostLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~HostLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  HostLocale(const HostLocale&) = delete;
  HostLocale& operator=(const HostLocale&) = delete;
  bool Active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

// Name of a locale with a decimal comma, made available through LOCPATH; "" when the machine has
// no locale compiler or sources. Compiled once per build tree; concurrent test programs each
// compile into a directory of their own and the first rename wins.
inline std::string CommaDecimalLocale() {
  static const std::string name = [] {
    const std::string directory = std::string(NTDS_BINARY_DIR) + "/test-locales";
    const std::string locale = "de_DE.UTF-8";
    struct stat info;
    if (stat((directory + "/" + locale).c_str(), &info) != 0) {
      const char* compilers[] = {"/usr/bin/localedef", "/usr/sbin/localedef", "/bin/localedef"};
      std::string compiler;
      for (const char* candidate : compilers) {
        if (access(candidate, X_OK) == 0) compiler = candidate;
      }
      if (compiler.empty()) return std::string();
      const std::string staging = directory + ".staging." + std::to_string(getpid());
      mkdir(staging.c_str(), 0777);
      const ChildResult made =
          RunProgram(compiler, {"-i", "de_DE", "-f", "UTF-8", staging + "/" + locale});
      if (made.exitCode != 0 || std::rename(staging.c_str(), directory.c_str()) != 0) {
        RunProgram("/bin/rm", {"-rf", staging});
      }
      if (stat((directory + "/" + locale).c_str(), &info) != 0) return std::string();
    }
    setenv("LOCPATH", directory.c_str(), 1);
    return locale;
  }();
  return name;
}
