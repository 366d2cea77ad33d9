// The handler that the engine's checks write their diagnostic lines to: the library's
// process-wide handler, which the first build makes, discarding everything, when there is none.
#pragma once

#include <cstdint>

#include "foundation/message_handler.h"

// The pool of the handler made on first use.
inline constexpr int32_t kFallbackHandlerPoolSize = 2500;

// The library has its handler from its load on (the debug log or one that discards everything),
// so the fallback is made only where no library was loaded, as in a test program. In the second
// build, which makes none, the answer is then null and the line is not written.
MESSAGE_HANDLER* LibraryMessageHandler();

// What the unload calls: the library's handler given back, then the fallback's pool when one was
// made, so that no load leaves it behind; the next use makes it afresh.
void DeleteLibraryMessageHandler();
