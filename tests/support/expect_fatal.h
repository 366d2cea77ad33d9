// Checks that a piece of code ends the process through the fatal-error routine with a text: on
// standard output in the newer foundation, in the "FATAL ERROR" box (standard error) in the older.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "build_variant.h"
#include "tests/support/child_process.h"

inline std::string FatalOutput(const ChildResult& result) {
  return build_variant::kFatalTextToStandardOutput ? result.out : result.err;
}

inline std::string ExpectedFatalOutput(const std::string& text) {
  return build_variant::kFatalTextToStandardOutput ? text + "\n" : "FATAL ERROR: " + text + "\n";
}

// The child's fatal text must be exactly this, shown once, and its exit code 1.
inline void ExpectFatal(const std::function<void()>& body, const std::string& text) {
  const ChildResult result = RunInChild(body);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(FatalOutput(result), ExpectedFatalOutput(text));
}
