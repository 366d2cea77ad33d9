// The engine libraries as a vendor's product uses them: loaded with dlopen, bound by name, two
// of them in one process. The probe builds add test-only exports that show the frame's state.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ntds_schema.h"
#include "tests/engine/engine_library.h"
#include "tests/support/child_process.h"
#include "tests/support/row_set_symbols.h"
#include "tests/support/scratch_directory.h"

namespace {

// The exported functions in ordinal order, the entry routine last; the row-set members follow it.
const std::vector<std::string> kExports = {
    "KorvaneVersion",          "InitializeKorvane",
    "ShutdownKorvane",         "StartValidatingNtdsFile",
    "ValidateNextNtdsRecord",  "StopValidatingNtdsFile",
    "NumNtdsMessages",         "GetNtdsMessageEntry",
    "ValidateNtdsFile",        "NtdsFileVersion",
    "TranslateNemsisFileToNtds", "ValidateNtdsFieldValue",
    "GetNtdsFieldValue",       "GetNtdsMessageEntryTagName",
    "NtdsSchema",              "GetNtdsSchemaXml",
    "StartMdmNtdsValidating",  "StopMdmNtdsValidating",
    "ValidateMdmNtdsRecord",   "StartNtdsAggregateComputing",
    "StopNtdsAggregateComputing", "ClearNtdsAggregateData",
    "ValidateNtdsFileWithModeOptions", "NumNtdsAggregateMessages",
    "GetNtdsAggregateMessageEntry", "DllEntryPoint",
};

// The libraries without the probe exports. Tests that look at paths, pools or the message handler
// load the NTDS_*_PROBE builds instead.
const char* const kLibraries[] = {NTDS_VELMORA_LIBRARY, NTDS_TINSARK_LIBRARY};

// Makes the directory and puts empty files in it, as their presence is what initialization checks.
// Without menus the set lacks INMENU.IDX, which turns the answer from 0 to -2.
void WriteDataFiles(const std::string& directory, bool withMenus) {
  std::filesystem::create_directories(directory);
  for (const char* name : {"NTDS.KRZ", "NTDS.IDX", "ASTEXT.IDX", "INMENU.IDX"}) {
    if (withMenus || std::string(name) != "INMENU.IDX") {
      ScratchDirectory::WriteFile(directory + "/" + name, "");
    }
  }
}

TEST(EngineHostTest, DynamicSymbolsAreExactlyTheExports) {
  // Copied because kExports is constant and in ordinal order; both sides are sorted, so that just
  // the sets of names matter.
  std::vector<std::string> expected = kExports;
  expected.insert(expected.end(), std::begin(kRowSetSymbols), std::end(kRowSetSymbols));
  std::sort(expected.begin(), expected.end());
  for (const char* library : kLibraries) {
    // -D reads the dynamic symbol table, which is what dlsym can find. --defined-only drops the
    // imported symbols; their lines have no address and would upset the reading in threes below.
    const ChildResult result = RunProgram(NTDS_NM, {"-D", "--defined-only", library});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> names;
    std::istringstream lines(result.out);
    std::string address;
    std::string kind;
    std::string name;
    while (lines >> address >> kind >> name) {
      // T marks a global symbol in the code section, so exported data or a weak symbol fails here.
      EXPECT_EQ(kind, "T") << library << " " << name;
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    // Comparing whole lists catches a symbol that is missing as well as one exported by accident.
    EXPECT_EQ(names, expected) << library;
  }
}

// Both engines export the same names, so state shared between them would show as equal pointers or
// as one engine's path appearing in the other. Each is initialized in turn and the other is
// checked afterwards.
TEST(EngineHostTest, TwoEnginesKeepTheirOwnState) {
  ScratchDirectory scratch;
  WriteDataFiles(scratch.File("first"), true);
  ENGINE_LIBRARY velmora(NTDS_VELMORA_PROBE);
  ENGINE_LIBRARY tinsark(NTDS_TINSARK_PROBE);
  // The session pool exists as soon as the library is loaded, before InitializeKorvane is called.
  EXPECT_NE(velmora.SessionPool(), nullptr);
  EXPECT_NE(velmora.SessionPool(), tinsark.SessionPool());
  EXPECT_NE(velmora.MessageHandler(), tinsark.MessageHandler());

  auto initializeVelmora = velmora.Bind<decltype(InitializeKorvane)>("InitializeKorvane");
  auto initializeTinsark = tinsark.Bind<decltype(InitializeKorvane)>("InitializeKorvane");
  EXPECT_EQ(initializeVelmora(scratch.File("first").c_str(), "work"), 0);
  EXPECT_EQ(velmora.DataPath(), scratch.File("first") + "\\");
  EXPECT_EQ(velmora.TempPath(), "work\\");
  EXPECT_EQ(tinsark.DataPath(), "");
  EXPECT_EQ(tinsark.TempPath(), "");

  // The directory "second" does not exist, hence -2, but the path is stored all the same. That is
  // enough to see whether it spills over into the first engine.
  EXPECT_EQ(initializeTinsark("second", "other"), -2);
  EXPECT_EQ(tinsark.DataPath(), "second\\");
  EXPECT_EQ(velmora.DataPath(), scratch.File("first") + "\\");
  EXPECT_EQ(velmora.TempPath(), "work\\");
}

TEST(EngineHostTest, ReloadingStartsFromEmptyPathsAndFreshPools) {
  ENGINE_LIBRARY first(NTDS_VELMORA_PROBE);
  // The answer is ignored, since the paths are stored whether or not the data files are found; the
  // test needs a state that differs from a fresh one.
  first.Bind<decltype(InitializeKorvane)>("InitializeKorvane")("data", "temp");
  EXPECT_EQ(first.DataPath(), "data\\");
  // The library must really leave the process. If another handle kept it loaded, the next load
  // would return the same image with its old paths, and the checks below would fail.
  first.Unload();
  EXPECT_FALSE(first.Loaded());

  ENGINE_LIBRARY again(NTDS_VELMORA_PROBE);
  EXPECT_EQ(again.DataPath(), "");
  EXPECT_EQ(again.TempPath(), "");
  EXPECT_EQ(again.SessionPoolUsed(), 0);
}

TEST(EngineHostTest, LibraryFunctionsThroughBoundPointers) {
  for (const char* path : kLibraries) {
    SCOPED_TRACE(path);
    ScratchDirectory scratch;
    WriteDataFiles(scratch.File("complete"), true);
    WriteDataFiles(scratch.File("nomenus"), false);
    ENGINE_LIBRARY library(path);
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    library.Bind<decltype(KorvaneVersion)>("KorvaneVersion")(&major, &minor, &build);
    EXPECT_EQ(major, 2017);
    EXPECT_EQ(minor, 1);
    EXPECT_EQ(build, 1);

    auto initialize = library.Bind<decltype(InitializeKorvane)>("InitializeKorvane");
    // The same temporary path is given both times, so the missing INMENU.IDX alone makes the
    // difference between 0 and -2.
    EXPECT_EQ(initialize(scratch.File("complete").c_str(), scratch.Path().c_str()), 0);
    EXPECT_EQ(initialize(scratch.File("nomenus").c_str(), scratch.Path().c_str()), -2);

    auto version = library.Bind<decltype(NtdsFileVersion)>("NtdsFileVersion");
    auto shutdown = library.Bind<decltype(ShutdownKorvane)>("ShutdownKorvane");
    char text[16] = "untouched";
    EXPECT_EQ(version(text, sizeof text), -1);
    EXPECT_STREQ(text, "");
    // Reading and removing the version file does not depend on a successful initialization: the
    // last one answered -2.
    ScratchDirectory::WriteFile("NTDSFVR.NTS", "2017\r\n");
    EXPECT_EQ(version(text, sizeof text), 0);
    EXPECT_STREQ(text, "2017");
    EXPECT_EQ(shutdown(), 0);
    EXPECT_EQ(shutdown(), -1);
    // It returns nothing, so the check is that the call comes back.
    library.Bind<decltype(TranslateNemsisFileToNtds)>("TranslateNemsisFileToNtds")(1, 2);
  }
}

// Calls the run functions while no run is open. Each must give its failure or empty answer, clear
// the outputs it was handed and leave no file behind, and the stop functions must tolerate having
// nothing to stop.
TEST(EngineHostTest, RunFunctionsAnswerAsWithoutARun) {
  for (const char* path : kLibraries) {
    SCOPED_TRACE(path);
    ScratchDirectory scratch;
    // The relative name lands in the scratch directory, which is the current one. No call below
    // names this file; it is the one entry the listing at the end may show.
    ScratchDirectory::WriteFile("input.xml", "<NtdsRecords NTDSVersion=\"2017\"/>");
    ENGINE_LIBRARY library(path);
    // A start on a missing file fails and leaves no run.
    EXPECT_EQ(library.Bind<decltype(StartValidatingNtdsFile)>("StartValidatingNtdsFile")(
                  "missing.xml", 4),
              -1);
    EXPECT_EQ(library.Bind<decltype(ValidateNextNtdsRecord)>("ValidateNextNtdsRecord")(), -1);
    library.Bind<decltype(StopValidatingNtdsFile)>("StopValidatingNtdsFile")();
    EXPECT_EQ(library.Bind<decltype(NumNtdsMessages)>("NumNtdsMessages")(0), 0u);
    EXPECT_EQ(library.Bind<decltype(NumNtdsAggregateMessages)>("NumNtdsAggregateMessages")(0),
              0u);
    // Both functions have the same signature, so the type of the first serves to bind either. The
    // outputs start as 9 and "text" to show that a failed call clears them rather than leaving
    // them alone.
    for (const char* entry : {"GetNtdsMessageEntry", "GetNtdsAggregateMessageEntry"}) {
      uint32_t type = 9;
      uint32_t number = 9;
      char text[8] = "text";
      EXPECT_EQ(library.Bind<decltype(GetNtdsMessageEntry)>(entry)(1, &type, 0, &number, text,
                                                                     sizeof text),
                -1);
      EXPECT_EQ(type, 0u);
      EXPECT_EQ(number, 0u);
      EXPECT_STREQ(text, "");
    }
    int16_t completed = 0;
    EXPECT_EQ(library.Bind<decltype(ValidateNtdsFile)>("ValidateNtdsFile")(
                  "missing.xml", "log.csv", 0, &completed, 4),
              -1);
    EXPECT_EQ(library.Bind<decltype(ValidateNtdsFileWithModeOptions)>(
                  "ValidateNtdsFileWithModeOptions")("missing.xml", "log.csv", 0, &completed, 4, 3),
              -1);
    EXPECT_EQ(completed, 0);
    // The result is unsigned, so without a record the answer is 0 and not the -1 of the other
    // functions.
    EXPECT_EQ(library.Bind<decltype(ValidateNtdsFieldValue)>("ValidateNtdsFieldValue")("Name"),
              0);
    char value[8] = "value";
    EXPECT_EQ(library.Bind<decltype(GetNtdsFieldValue)>("GetNtdsFieldValue")("Name", value,
                                                                             sizeof value),
              -1);
    EXPECT_STREQ(value, "");
    char tag[8] = "tag";
    EXPECT_EQ(library.Bind<decltype(GetNtdsMessageEntryTagName)>("GetNtdsMessageEntryTagName")(
                  1, tag, sizeof tag),
              -1);
    EXPECT_STREQ(tag, "");
    // Without a run there is no record to hand out, and the schema interface passes the null on,
    // so a host can chain the two calls and test once.
    MEM_DM_SCHEMA* record = library.Bind<decltype(NtdsSchema)>("NtdsSchema")();
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(NtdsSchemaInterface(record), nullptr);
    library.Bind<decltype(GetNtdsSchemaXml)>("GetNtdsSchemaXml")("record.xml");
    EXPECT_EQ(library.Bind<decltype(ValidateMdmNtdsRecord)>("ValidateMdmNtdsRecord")(nullptr), -1);
    library.Bind<decltype(StopMdmNtdsValidating)>("StopMdmNtdsValidating")();
    library.Bind<decltype(StartNtdsAggregateComputing)>("StartNtdsAggregateComputing")(0);
    library.Bind<decltype(StopNtdsAggregateComputing)>("StopNtdsAggregateComputing")();
    library.Bind<decltype(ClearNtdsAggregateData)>("ClearNtdsAggregateData")();
    // Nothing was written: no log, no record file, no version file.
    std::vector<std::string> files;
    // Directory order is unspecified, but the expected list has one entry and needs no sorting.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
      files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"input.xml"});
  }
}

// No engine function is called: loading and unloading alone must produce the logs, one per engine
// under its own name.
TEST(EngineHostTest, EachEngineWritesItsOwnDebugLog) {
  ScratchDirectory scratch;
  std::filesystem::create_directories("lcl");
  // The flag file must exist before the libraries are loaded. It is empty, so its presence is what
  // counts.
  ScratchDirectory::WriteFile("lcl/debug.flg", "");
  {
    ENGINE_LIBRARY velmora(NTDS_VELMORA_LIBRARY);
    ENGINE_LIBRARY tinsark(NTDS_TINSARK_LIBRARY);
  }
  EXPECT_TRUE(ScratchDirectory::Exists("velmora.LOG"));
  EXPECT_TRUE(ScratchDirectory::Exists("tinsark.LOG"));

  // A second scratch directory becomes the current one, without the flag and without the logs
  // written above, so a log found here could come just from the load below.
  ScratchDirectory withoutFlag;
  {
    ENGINE_LIBRARY velmora(NTDS_VELMORA_LIBRARY);
  }
  EXPECT_FALSE(ScratchDirectory::Exists("velmora.LOG"));
}

}  // namespace
