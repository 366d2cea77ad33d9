// The error boxes of the front and the test driver: the box captioned "Error", and ErrorBox,
// which formats its text first.
#pragma once

void ShowErrorBox(const char* text);

// Formats into at most 1,023 characters and shows the text in the "Error" box.
void ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
