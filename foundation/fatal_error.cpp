// The fatal-error routine. The text is passed on as an argument, never as a format, so a name
// holding a percent sign cannot change what is shown.
#include "foundation/fatal_error.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "build_variant.h"
#include "foundation/error_box.h"

namespace {

// Cleared by the first fatal error, and when the process starts to end: a later call can only
// come from code that runs while the process is already ending (an exit-time destructor), where
// calling exit again is undefined.
bool ShowNextFatalError = true;

constexpr size_t kFatalTextSize = 512;

[[noreturn]] void ShowAndExit(const char* text) {
  if (!ShowNextFatalError) _exit(1);
  ShowNextFatalError = false;
  if constexpr (build_variant::kFatalTextToStandardOutput) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  } else {
    ShowErrorBox("FATAL ERROR", text);
  }
  std::exit(1);
}

}  // namespace

void FatalError(const char* format, ...) {
  char text[kFatalTextSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  ShowAndExit(text);
}

void* FatalErrorNull(const char* text) { FatalError("%s", text); }

void MarkProcessEnding() { ShowNextFatalError = false; }

void RegisterFatalErrorExitGuard() { std::atexit(MarkProcessEnding); }
