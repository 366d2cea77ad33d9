// The fatal-error routine: shows one formatted text once and ends the process with exit code 1.
#pragma once

[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// FatalError for places that need an address result; the text is shown as it stands.
void* FatalErrorNull(const char* text);
