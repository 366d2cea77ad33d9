#include "engine/library_message_handler.h"

#include "engine_variant.h"

namespace {

// Made once and kept for the rest of the process; DeleteDefaultMessageHandler gives the handler
// back to it, and the pool itself stays reachable here.
POOL* fallbackPool = nullptr;

}  // namespace

MESSAGE_HANDLER* LibraryMessageHandler() {
  if constexpr (engine_variant::kMakesMissingMessageHandler) {
    if (DefaultMessageHandler == nullptr) {
      if (fallbackPool == nullptr) fallbackPool = new POOL(kFallbackHandlerPoolSize);
      CreateNoMessageHandler(fallbackPool);
    }
  }
  return DefaultMessageHandler;
}
