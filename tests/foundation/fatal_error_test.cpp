/*
 * Checks the text a fatal error leaves and how one behaves while the process is already ending, by
 * letting it end a child process.
 */
#include "foundation/fatal_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/expect_fatal.h"

namespace {

TEST(FatalErrorTest, FormatsItsArguments) {
  ExpectFatal([] { FatalError("Can not %s \"%s\"", "access", "X.IDX"); }, "Can not access \"X.IDX\"");
}

TEST(FatalErrorTest, TextHandedOverIsNeverAFormat) {
  ExpectFatal([] { FatalErrorNull("100%s %n done"); }, "100%s %n done");
}

TEST(FatalErrorTest, LongTextsAreCutTo511Characters) {
  ExpectFatal([] { FatalError("%s", std::string(600, 'x').c_str()); }, std::string(511, 'x'));
}

void FailAgainAtExit() { FatalError("second"); }

TEST(FatalErrorTest, FatalErrorFromAnExitRoutineAfterANormalEndShowsNothing) {
  const ChildResult result = RunInChild([] {
    // Exit routines run in reverse order of registration, so the guard registered below runs
    // before FailAgainAtExit, whose text is then held back; the exit code still turns from 0 to 1.
    std::atexit(FailAgainAtExit);
    // What a library does when it loads, after the host registered its own exit routine.
    RegisterFatalErrorExitGuard();
    std::exit(0);
  });
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

TEST(FatalErrorTest, FatalErrorWhileEndingShowsNothingMore) {
  ExpectFatal(
      [] {
        std::atexit(FailAgainAtExit);
        FatalError("first");
      },
      "first");
}

}  // namespace
