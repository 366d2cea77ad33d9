#include "front/ntds_channel_dll.h"

NTDS_CHANNEL_DLL::NTDS_CHANNEL_DLL(const char* path) { Load(path); }

NTDS_CHANNEL_DLL::~NTDS_CHANNEL_DLL() {
  if (IsLoaded()) CloseLibrary();
  ClearFunctions();
}

int16_t NTDS_CHANNEL_DLL::LoadFunctions() {
  bool missing = false;
  // Every name is looked up, also after a missing one, so that each shows its own box.
#define NTDS_BIND_ENGINE_FUNCTION(name)                              \
  name = reinterpret_cast<name##Function>(GetFunction(#name));       \
  missing = missing || name == nullptr;
  NTDS_FOR_EACH_ENGINE_FUNCTION(NTDS_BIND_ENGINE_FUNCTION)
#undef NTDS_BIND_ENGINE_FUNCTION
  if (missing) {
    ClearFunctions();
    return -1;
  }
  return 0;
}

void NTDS_CHANNEL_DLL::ClearFunctions() {
#define NTDS_CLEAR_ENGINE_FUNCTION(name) name = nullptr;
  NTDS_FOR_EACH_ENGINE_FUNCTION(NTDS_CLEAR_ENGINE_FUNCTION)
#undef NTDS_CLEAR_ENGINE_FUNCTION
}
