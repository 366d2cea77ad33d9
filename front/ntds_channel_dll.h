// NTDS_CHANNEL_DLL: an engine library loaded at run time with its 25 functions bound by their
// exported names; all are looked up, and a library lacking any of them is freed again.
#pragma once

#include "front/dll_interface.h"
#include "front/engine_functions.h"

class NTDS_CHANNEL_DLL : public DLL_INTERFACE {
 public:
  // Loads and binds the library; IsLoaded tells whether both succeeded.
  explicit NTDS_CHANNEL_DLL(const char* path);
  ~NTDS_CHANNEL_DLL() override;

  // 0, or -1 when any of the 25 names is missing (each missing name shows its own box).
  int16_t LoadFunctions() override;

  // The bound addresses, one per engine function in ordinal order; null while not loaded.
#define NTDS_BOUND_ENGINE_FUNCTION(name) name##Function name = nullptr;
  NTDS_FOR_EACH_ENGINE_FUNCTION(NTDS_BOUND_ENGINE_FUNCTION)
#undef NTDS_BOUND_ENGINE_FUNCTION

 private:
  void ClearFunctions();
};
