// The message box on a console: never blocks, and standard output is flushed first so that the
// box text follows whatever the program printed before it.
#include "foundation/error_box.h"

#include <cstdio>

namespace {
ErrorBoxHook BoxHook = nullptr;
}

void SetErrorBoxHook(ErrorBoxHook hook) { BoxHook = hook; }

void ShowErrorBox(const char* title, const char* text) {
  if (BoxHook != nullptr) {
    BoxHook(title, text);
    return;
  }
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", title, text);
  std::fflush(stderr);
}
