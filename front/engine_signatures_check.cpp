// A build-time check, compiled but linked into nothing: the types the front binds the engine
// functions with are those the engine's header declares, so a changed engine signature stops the
// build instead of calling a library with the wrong arguments. It stands apart because the front
// itself exports ShutdownKorvane with another result and must not see the engine's declarations.
#include <type_traits>

#include "engine/include/ntds_engine.h"
#include "front/engine_functions.h"

#define NTDS_CHECK_ENGINE_SIGNATURE(name)                          \
  static_assert(std::is_same_v<name##Function, decltype(&::name)>, \
                "the front binds " #name " with another signature than the engine's");
NTDS_FOR_EACH_ENGINE_FUNCTION(NTDS_CHECK_ENGINE_SIGNATURE)
#undef NTDS_CHECK_ENGINE_SIGNATURE
