// libkorvane.so loaded into the test process with dlopen, as a vendor's product loads it, and its
// functions bound by name; unloaded again when the object goes.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "front/include/korvane.h"

#define NTDS_FOR_EACH_FRONT_FUNCTION(X)                                                   \
  X(KorvaneVersion) X(InitializeKorvane) X(ShutdownKorvane) X(OpenNtdsChannel)            \
  X(CloseNtdsChannel) X(StartValidatingNtdsFile) X(ValidateNextNtdsRecord)                \
  X(StopValidatingNtdsFile) X(NumNtdsMessages) X(GetNtdsMessageEntry) X(ValidateNtdsFile) \
  X(NtdsFileVersion) X(TranslateNemsisFileToNtds) X(ValidateNtdsFieldValue)               \
  X(GetNtdsFieldValue) X(GetNtdsMessageEntryTagName) X(NtdsSchema) X(GetNtdsSchemaXml)    \
  X(StartMdmNtdsValidating) X(StopMdmNtdsValidating) X(ValidateMdmNtdsRecord)             \
  X(StartNtdsAggregateComputing) X(StopNtdsAggregateComputing) X(ClearNtdsAggregateData)  \
  X(ValidateNtdsFileWithModeOptions) X(NumNtdsAggregateMessages)                          \
  X(GetNtdsAggregateMessageEntry) X(DllEntryPoint)

// The front of this build (or the one at the path) with every export bound; a missing export
// stays null.
class Front {
 public:
  explicit Front(const std::string& path = NTDS_KORVANE)
      : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
      ADD_FAILURE() << dlerror();
      return;
    }
#define NTDS_BIND_FRONT_FUNCTION(name) \
  name = reinterpret_cast<decltype(&::name)>(dlsym(handle_, #name));
    NTDS_FOR_EACH_FRONT_FUNCTION(NTDS_BIND_FRONT_FUNCTION)
#undef NTDS_BIND_FRONT_FUNCTION
  }
  ~Front() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  Front(const Front&) = delete;
  Front& operator=(const Front&) = delete;

#define NTDS_FRONT_FUNCTION(name) decltype(&::name) name = nullptr;
  NTDS_FOR_EACH_FRONT_FUNCTION(NTDS_FRONT_FUNCTION)
#undef NTDS_FRONT_FUNCTION

  std::string Version() const {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    KorvaneVersion(&major, &minor, &build);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
  }

 private:
  void* handle_;
};
