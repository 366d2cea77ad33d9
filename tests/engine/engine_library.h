// A host's view of an engine library: the image loaded with dlopen as a vendor's product loads
// it, its functions bound by name, and the probe builds' test-only view of the frame.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ntds_engine.h"

class ENGINE_LIBRARY {
 public:
  explicit ENGINE_LIBRARY(const char* path)
      : path_(path), handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    EXPECT_NE(handle_, nullptr) << dlerror();
  }
  ~ENGINE_LIBRARY() { Unload(); }
  ENGINE_LIBRARY(const ENGINE_LIBRARY&) = delete;
  ENGINE_LIBRARY& operator=(const ENGINE_LIBRARY&) = delete;

  // The function of that name, typed as the function given: Bind<decltype(InitializeKorvane)>.
  template <typename FUNCTION>
  FUNCTION* Bind(const char* name) {
    void* symbol = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<FUNCTION*>(symbol);
  }
  void Unload() {
    if (handle_ != nullptr) {
      EXPECT_EQ(dlclose(handle_), 0);
    }
    handle_ = nullptr;
  }
  // Whether the image is still mapped in the process.
  bool Loaded() const {
    void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
  }

  // The probe builds' view of the frame.
  std::string DataPath() { return Bind<const char*()>("EngineProbeDataPath")(); }
  std::string TempPath() { return Bind<const char*()>("EngineProbeTempPath")(); }
  const void* SessionPool() { return Bind<const void*()>("EngineProbeSessionPool")(); }
  int32_t SessionPoolUsed() { return Bind<int32_t()>("EngineProbeSessionPoolUsed")(); }
  const void* MessageHandler() { return Bind<const void*()>("EngineProbeMessageHandler")(); }

 private:
  std::string path_;
  void* handle_;
};

// Every export of an engine library, bound by its name.
struct ENGINE_EXPORTS {
#define NTDS_ENGINE_EXPORTS(X)                                                              \
  X(KorvaneVersion) X(InitializeKorvane) X(ShutdownKorvane) X(StartValidatingNtdsFile)       \
  X(ValidateNextNtdsRecord) X(StopValidatingNtdsFile) X(NumNtdsMessages)                     \
  X(GetNtdsMessageEntry) X(ValidateNtdsFile) X(NtdsFileVersion) X(TranslateNemsisFileToNtds) \
  X(ValidateNtdsFieldValue) X(GetNtdsFieldValue) X(GetNtdsMessageEntryTagName) X(NtdsSchema) \
  X(GetNtdsSchemaXml) X(StartMdmNtdsValidating) X(StopMdmNtdsValidating)                     \
  X(ValidateMdmNtdsRecord) X(StartNtdsAggregateComputing) X(StopNtdsAggregateComputing)      \
  X(ClearNtdsAggregateData) X(ValidateNtdsFileWithModeOptions) X(NumNtdsAggregateMessages)   \
  X(GetNtdsAggregateMessageEntry)
#define NTDS_DECLARE_EXPORT(name) decltype(::name)* name;
#define NTDS_BIND_EXPORT(name) name = library.Bind<decltype(::name)>(#name);
  NTDS_ENGINE_EXPORTS(NTDS_DECLARE_EXPORT)
  explicit ENGINE_EXPORTS(ENGINE_LIBRARY& library) { NTDS_ENGINE_EXPORTS(NTDS_BIND_EXPORT) }
#undef NTDS_BIND_EXPORT
#undef NTDS_DECLARE_EXPORT
#undef NTDS_ENGINE_EXPORTS
};

// Every message of the current record as "type|number|tag|text".
inline std::vector<std::string> CurrentMessages(const ENGINE_EXPORTS& api) {
  std::vector<std::string> messages;
  const uint32_t total = api.NumNtdsMessages(0);
  for (uint32_t index = 1; index <= total; ++index) {
    uint32_t type = 0;
    uint32_t number = 0;
    char text[512] = "";
    char tag[256] = "";
    EXPECT_EQ(api.GetNtdsMessageEntry(index, &type, 0, &number, text, sizeof text), 0);
    EXPECT_EQ(api.GetNtdsMessageEntryTagName(index, tag, sizeof tag), 0);
    messages.push_back(std::to_string(type) + "|" + std::to_string(number) + "|" + tag + "|" +
                       text);
  }
  return messages;
}
