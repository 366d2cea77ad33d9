// The front's boxes go through the foundation's console box, so they read "Error: text" on
// standard error and never block.
#include "front/front_error_box.h"

#include <cstdarg>

#include "foundation/c_locale.h"
#include "foundation/error_box.h"

namespace {
constexpr int kErrorBoxText = 1024;
}

void ShowErrorBox(const char* text) { ShowErrorBox("Error", text); }

void ErrorBox(const char* format, ...) {
  char text[kErrorBoxText];
  va_list arguments;
  va_start(arguments, format);
  VFormatInCLocale(text, sizeof text, format, arguments);
  va_end(arguments);
  ShowErrorBox(text);
}
