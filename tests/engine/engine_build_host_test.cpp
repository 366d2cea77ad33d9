// The two engine libraries as assembled, loaded with dlopen: each carries the foundation of its
// build. The first expands environment references in paths, writes a fatal error's text to
// standard output and cuts a store record only when it is too long; the second keeps references
// as written, shows fatal errors in the "FATAL ERROR" box (standard error here) and cuts every
// store key to 48 characters.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ntds_engine.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

using FATAL_PROBE = void(const char*);
using STORE_PROBE = int16_t(const char*, const char*, const char*, char*, char*, uint16_t);

// The library loaded for the scope; the symbol of a name, typed as the function given.
class LOADED_LIBRARY {
 public:
  explicit LOADED_LIBRARY(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    EXPECT_NE(handle_, nullptr) << dlerror();
  }
  ~LOADED_LIBRARY() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  LOADED_LIBRARY(const LOADED_LIBRARY&) = delete;
  LOADED_LIBRARY& operator=(const LOADED_LIBRARY&) = delete;

  template <typename FUNCTION>
  FUNCTION* Bind(const char* name) {
    void* symbol = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<FUNCTION*>(symbol);
  }

 private:
  void* handle_;
};

struct BUILD {
  const char* library;
  const char* probe;
  bool expandsEnvironment;
  bool fatalTextToStandardOutput;
  int16_t longKeyAnswer;  // of a 230-character key with a 20-character value
  size_t longKeyKept;
};
const BUILD kBuilds[] = {
    {NTDS_VELMORA_LIBRARY, NTDS_VELMORA_BUILD_PROBE, true, true, 1, 220},
    {NTDS_TINSARK_LIBRARY, NTDS_TINSARK_BUILD_PROBE, false, false, 0, 48},
};

TEST(EngineBuildHostTest, EachLibraryCarriesTheFoundationOfItsBuild) {
  for (const BUILD& build : kBuilds) {
    SCOPED_TRACE(build.library);
    ScratchDirectory scratch;
    std::filesystem::create_directories(scratch.File("data"));
    for (const char* name : {"NTDS.KRZ", "NTDS.IDX", "ASTEXT.IDX", "INMENU.IDX"}) {
      ScratchDirectory::WriteFile(scratch.File("data") + "/" + name, "");
    }
    setenv("NTDS_BUILD_TEST_DATA", scratch.File("data").c_str(), 1);
    {
      LOADED_LIBRARY engine(build.library);
      // The data files are found only where the reference is expanded.
      EXPECT_EQ(engine.Bind<decltype(InitializeKorvane)>("InitializeKorvane")(
                    "%NTDS_BUILD_TEST_DATA%", scratch.Path().c_str()),
                build.expandsEnvironment ? 0 : -2);
      engine.Bind<decltype(ShutdownKorvane)>("ShutdownKorvane")();
    }
    unsetenv("NTDS_BUILD_TEST_DATA");

    const ChildResult fatal = RunInChild([&] {
      LOADED_LIBRARY probe(build.probe);
      probe.Bind<FATAL_PROBE>("EngineBuildProbeFatalError")("Probe: 100% fatal");
    });
    EXPECT_EQ(fatal.exitCode, 1);
    EXPECT_EQ(fatal.out, build.fatalTextToStandardOutput ? "Probe: 100% fatal\n" : "");
    EXPECT_EQ(fatal.err, build.fatalTextToStandardOutput ? "" : "FATAL ERROR: Probe: 100% fatal\n");

    LOADED_LIBRARY probe(build.probe);
    const std::string key(230, 'k');
    char storedKey[256] = "";
    char storedValue[256] = "";
    EXPECT_EQ(probe.Bind<STORE_PROBE>("EngineBuildProbeStoreInsert")(
                  "cut.dat", key.c_str(), "twenty characters ok", storedKey, storedValue,
                  sizeof storedKey),
              build.longKeyAnswer);
    EXPECT_EQ(storedKey, key.substr(0, build.longKeyKept));
    EXPECT_STREQ(storedValue, "twenty characters ok");
  }
}

}  // namespace
