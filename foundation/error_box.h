// The modal message box of the design, on a console: the title and text on standard error.
#pragma once

void ShowErrorBox(const char* title, const char* text);

// Tests replace the box to observe it; null restores the standard error form.
using ErrorBoxHook = void (*)(const char* title, const char* text);
void SetErrorBoxHook(ErrorBoxHook hook);
