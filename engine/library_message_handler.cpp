#include "engine/library_message_handler.h"

#include "engine_variant.h"

namespace {

// Made at the first use without a handler and kept until DeleteLibraryMessageHandler;
// DeleteDefaultMessageHandler alone gives the handler back to it and keeps the pool.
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

void DeleteLibraryMessageHandler() {
  DeleteDefaultMessageHandler();
  delete fallbackPool;
  fallbackPool = nullptr;
}
