// The fatal-error routine: shows one formatted text once and ends the process with exit code 1.
#pragma once

[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// FatalError for places that need an address result; the text is shown as it stands.
void* FatalErrorNull(const char* text);

// Registers an exit routine that marks the process as ending, so that a fatal error raised by an
// exit routine or destructor that runs after it shows nothing and ends at once (calling exit
// again from inside exit is undefined). Libraries call it when they load.
void RegisterFatalErrorExitGuard();
// What a library's unload routine calls first, for the same reason.
void MarkProcessEnding();
