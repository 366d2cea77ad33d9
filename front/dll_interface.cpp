// Libraries are opened with dlopen (RTLD_NOW, so that a library with an unresolved symbol fails
// here rather than at a later call; RTLD_LOCAL, so that two engines built from the same sources
// keep their own symbols) and bound with dlsym.
#include "front/dll_interface.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>

#include "foundation/file_layer.h"
#include "foundation/message_handler.h"
#include "front/front_error_box.h"

namespace {

// The platform's error code of a failed load: why the file cannot be reached when it cannot
// (2 for a missing file), else that it is no loadable library.
long LoadErrorCode(const char* path) {
  if (access(path, F_OK) != 0) return errno;
  return ENOEXEC;
}

}  // namespace

DLL_INTERFACE::~DLL_INTERFACE() {
  if (IsLoaded()) CloseLibrary();
}

int16_t DLL_INTERFACE::Load(const char* path) {
  if (IsLoaded()) CloseLibrary();
  if (OpenLibrary(path) < 0) return -1;
  if (LoadFunctions() < 0) {
    if (reportErrors_ != 0) ErrorBox("Error loading functions in DLL %s", path);
    CloseLibrary();
    return -1;
  }
  return 0;
}

int16_t DLL_INTERFACE::OpenLibrary(const char* path) {
  char mapped[kMaxPathBuffer];
  const char* name = MapFileName(mapped, path);
  long error = name == nullptr ? ENAMETOOLONG : ENOENT;
  char full[PATH_MAX + kMaxPathBuffer];
  if (name != nullptr && *name != 0) {
    // A relative name is made absolute against the current directory: without a slash it would
    // be searched for on the library path, and the loader knows a library by the name it was
    // given, so the same relative name from another current directory would answer the library
    // loaded before. The platform the front was designed for resolves it the same way.
    if (name[0] != '/') {
      if (getcwd(full, PATH_MAX) != nullptr) {
        std::strcat(full, "/");
      } else {
        std::strcpy(full, "./");
      }
      name = std::strcat(full, name);
    }
    module_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (module_ != nullptr) {
      loaded_ = 1;
      return 0;
    }
    const char* reason = dlerror();
    if (DefaultMessageHandler != nullptr && reason != nullptr) {
      DefaultMessageHandler->Error("%s\n", reason);
    }
    error = LoadErrorCode(name);
  }
  if (reportErrors_ != 0) ErrorBox("Unable to load DLL %s (error code %ld)", path, error);
  return -1;
}

void* DLL_INTERFACE::GetFunction(const char* name) {
  void* address = module_ != nullptr ? dlsym(module_, name) : nullptr;
  if (address == nullptr && reportErrors_ != 0) ErrorBox("Unable to load function %s", name);
  return address;
}

void DLL_INTERFACE::CloseLibrary() {
  if (module_ != nullptr) dlclose(module_);
  module_ = nullptr;
  loaded_ = 0;
}
