// DLL_INTERFACE: a library loaded at run time, whose functions a derived class binds by name;
// every failure to load or bind is shown in an error box and leaves the library not loaded.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

class DLL_INTERFACE : public NEW_VIA_POOL {
 public:
  DLL_INTERFACE() = default;
  DLL_INTERFACE(const DLL_INTERFACE&) = delete;
  DLL_INTERFACE& operator=(const DLL_INTERFACE&) = delete;
  // Frees the library when it is loaded.
  virtual ~DLL_INTERFACE();

  // Frees a library already loaded, loads the one at path and binds its functions; when the
  // binding fails, shows "Error loading functions in DLL %s" and frees it again. 0 when loaded,
  // -1 otherwise.
  int16_t Load(const char* path);
  // Binds the functions: 0, or -1 when any is missing.
  virtual int16_t LoadFunctions() = 0;
  // Loads the library with the platform's loader: 0, or -1 after showing
  // "Unable to load DLL %s (error code %ld)" with the path and the platform's error code.
  int16_t OpenLibrary(const char* path);
  // The address of the exported function, or null after showing "Unable to load function %s".
  void* GetFunction(const char* name);
  void CloseLibrary();

  bool IsLoaded() const { return loaded_ != 0; }

 protected:
  uint16_t reportErrors_ = 1;
  uint16_t loaded_ = 0;
  void* module_ = nullptr;
};
