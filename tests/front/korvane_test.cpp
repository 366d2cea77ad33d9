// libkorvane.so as a vendor's product uses it: loaded with dlopen, its functions bound by name,
// over installations whose CHANNEL.DAT names copies of the fake engine libraries.
#include "front/include/korvane.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "front/engine_functions.h"
#include "front/front_exports.h"
#include "tests/front/fake_installation.h"
#include "tests/front/front_library.h"
#include "tests/support/child_process.h"
#include "tests/support/row_set_symbols.h"
#include "tests/support/scratch_directory.h"

namespace {

const std::string kFrontLibrary = NTDS_KORVANE;
const std::string kFrontExportMap = NTDS_KORVANE_MAP;

// Both sections name the same library file, so the directory alone tells the channels apart. The
// paths are relative to the installation directory.
const char* const kTwoChannels =
    "[1]\nPath=one\nDll=libengine.so\n"
    "[2]\nPath=two\nDll=libengine.so\n";

// Gives each test a fresh scratch directory with an empty KORVANE installation in it. The tests
// write the store and add the engines themselves, since the way these are missing or damaged is
// often the point.
class KorvaneTest : public ::testing::Test {
 protected:
  // Copies of the fake engine in the channel directories one and two, with their versions.
  void AddTwoEngines() {
    installation_.AddEngine("one", "version 2017 1 1\n");
    installation_.AddEngine("two", "version 2018 2 2\n");
  }

  // Declared first so that it exists before installation_ creates its directory, and is destroyed
  // after it.
  ScratchDirectory directory_;
  FakeInstallation installation_;
};

// A file that cannot be opened gives an empty list, which then fails the caller's comparison with
// the table.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Holds four descriptions of the exports against one another: the front's table, the engine's
// function names, the linker's version script and the symbols of the built library. Adding or
// moving an export means changing them together.
TEST(KorvaneExportsTest, ExportsTheFrontTableInOrdinalOrder) {
  std::vector<std::string> table;
  for (const FRONT_EXPORT& entry : kFrontExports) {
    // The name is not in the list yet, so the first entry sees size 0 and must have ordinal 1. A
    // gap or a swapped pair fails at the entry where it starts.
    EXPECT_EQ(entry.ordinal, table.size() + 1);
    table.push_back(entry.name);
    // A forwarded function keeps the engine's name.
    if (entry.engineOrdinal != 0) {
      // Engine ordinals count from 1 and the array from 0; an engineOrdinal of 0 marks an entry
      // that is not forwarded.
      EXPECT_STREQ(kEngineFunctionNames[entry.engineOrdinal - 1], entry.name);
    }
  }
  // Every engine function is forwarded, in the engine's order.
  std::vector<std::string> forwarded;
  for (const FRONT_EXPORT& entry : kFrontExports) {
    if (entry.engineOrdinal != 0) forwarded.push_back(entry.name);
  }
  // The front answers these two itself, so the forwarded list lacks them. Putting them back after
  // the first name gives the second and third places they have among the engine's functions.
  forwarded.insert(forwarded.begin() + 1, {"InitializeKorvane", "ShutdownKorvane"});
  EXPECT_EQ(forwarded, std::vector<std::string>(std::begin(kEngineFunctionNames),
                                                std::end(kEngineFunctionNames)));

  // The data model's row-set members close the table, as the engines export them.
  EXPECT_EQ(std::vector<std::string>(table.end() - std::size(kRowSetSymbols), table.end()),
            std::vector<std::string>(std::begin(kRowSetSymbols), std::end(kRowSetSymbols)));

  // The version script lists the table in its order.
  std::vector<std::string> script;
  for (std::string line : ReadLines(kFrontExportMap)) {
    line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
    // Keeps the lines that hold a single symbol: "    OpenNtdsChannel;" has lost its blanks and
    // now loses its semicolon. Labels, braces and wildcard patterns are left out, and the size
    // test drops a lone semicolon.
    if (line.size() > 1 && line.back() == ';' && line.find_first_of(":}*") == std::string::npos) {
      script.push_back(line.substr(0, line.size() - 1));
    }
  }
  EXPECT_EQ(script, table);

  // And the library exports exactly these.
  const ChildResult nm = RunProgram("/usr/bin/nm", {"-D", "--defined-only", kFrontLibrary});
  ASSERT_EQ(nm.exitCode, 0) << nm.err;
  std::set<std::string> exported;
  std::istringstream lines(nm.out);
  // A defined symbol is printed as address, kind and name. The names go into a set because nm's
  // order is not the table's, so this step compares the contents and not the order.
  for (std::string address, kind, name; lines >> address >> kind >> name;) exported.insert(name);
  EXPECT_EQ(exported, std::set<std::string>(table.begin(), table.end()));
}

// Before InitializeKorvane and after ShutdownKorvane every engine function answers as the null
// channel, and the channel functions find no channel.
TEST_F(KorvaneTest, AnswersAsTheNullChannelWithoutAManager) {
  installation_.WriteChannelFile(kTwoChannels);
  AddTwoEngines();
  Front front;
  // Round 0 checks the state before any initialisation and ends with an initialise and a shutdown,
  // so round 1 repeats the same checks on the state after a shutdown.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(front.Version(), "2.0.0");
    // As an engine does, the version writes only the numbers asked for.
    uint16_t major = 0;
    front.KorvaneVersion(&major, nullptr, nullptr);
    EXPECT_EQ(major, 2);
    front.KorvaneVersion(nullptr, nullptr, nullptr);
    // The store does have a channel 1 and its engine is in place; -20 comes from there being no
    // manager to look it up.
    EXPECT_EQ(front.OpenNtdsChannel(1), -20);
    EXPECT_EQ(front.CloseNtdsChannel(), -20);
    EXPECT_EQ(front.StartValidatingNtdsFile("a.xml", 4), -11);
    EXPECT_EQ(front.ValidateNextNtdsRecord(), -11);
    EXPECT_EQ(front.NumNtdsMessages(0), 0u);
    EXPECT_EQ(front.NtdsSchema(), nullptr);
    char text[8] = "kept";
    EXPECT_EQ(front.GetNtdsFieldValue("PatientId", text, sizeof text), -11);
    // The failing call still writes to the buffer: the earlier text is replaced by an empty
    // string.
    EXPECT_STREQ(text, "");
    front.ShutdownKorvane();  // nothing to shut down
    if (round == 0) {
      EXPECT_EQ(front.InitializeKorvane("KORVANE", ""), 0);
      front.ShutdownKorvane();
    }
  }
}

TEST_F(KorvaneTest, LoadsAndInitialisesEveryChannelWithoutConfig) {
  installation_.WriteChannelFile(kTwoChannels);
  AddTwoEngines();
  {
    Front front;
    EXPECT_EQ(front.InitializeKorvane("KORVANE", "work\\"), 0);
    // Channels are handled one at a time in section order: the first engine is loaded and
    // initialised before the second is loaded. The working directory reaches the engine exactly as
    // the caller spelled it.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{
                               "one load",
                               "one InitializeKorvane KORVANE\\one|work\\",
                               "two load",
                               "two InitializeKorvane KORVANE\\two|work\\",
                           }));
    EXPECT_EQ(front.Version(), "2.0.0");  // no channel open yet
    EXPECT_EQ(front.OpenNtdsChannel(2), 0);
    EXPECT_EQ(front.Version(), "2018.2.2");
    // While a channel is open another open is refused with -21, even for the channel that is open
    // already. The caller has to close first.
    EXPECT_EQ(front.OpenNtdsChannel(1), -21);
    EXPECT_EQ(front.OpenNtdsChannel(2), -21);
    EXPECT_EQ(front.CloseNtdsChannel(), 0);
    // The first close left no channel open, so this one answers -20, as does opening number 3,
    // which has no section.
    EXPECT_EQ(front.CloseNtdsChannel(), -20);
    EXPECT_EQ(front.OpenNtdsChannel(3), -20);
    EXPECT_EQ(front.OpenNtdsChannel(1), 0);
    EXPECT_EQ(front.Version(), "2017.1.1");
    // Drops the lines left by the version calls, so that the comparison below sees the shutdown
    // alone.
    TakeTrace();
    // The engines are shut down and unloaded last channel first.
    front.ShutdownKorvane();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"two ShutdownKorvane", "two unload",
                                                     "one ShutdownKorvane", "one unload"}));
    EXPECT_EQ(front.Version(), "2.0.0");
  }
  // The front library was unloaded at the end of the block, and that gave the engines no second
  // shutdown or unload.
  EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(KorvaneTest, UsesAbsoluteChannelDirectoriesAndLibrariesUnchanged) {
  const std::string absolute = directory_.File("elsewhere");
  // Channel 2 takes its directory from two and its library from one. This separates the two
  // settings: the trace line starts with the library's directory, and the argument after the
  // function name shows the channel's.
  installation_.WriteChannelFile("[1]\nPath=" + absolute + "\nDll=libengine.so\n" +
                                 "[2]\nPath=two\nDll=" + directory_.File("KORVANE/one/lib.so") +
                                 "\n");
  FakeInstallation elsewhere(absolute);
  // The dot places the engine in the absolute directory itself, beside no further channel
  // directory.
  elsewhere.AddEngine(".", "version 2019 0 0\n");
  installation_.AddEngine("one", "", kFakeEngine, "lib.so");
  Front front;
  front.InitializeKorvane("KORVANE", "");
  EXPECT_EQ(Filter(TakeTrace(), "InitializeKorvane"),
            (std::vector<std::string>{"elsewhere InitializeKorvane " + absolute + "|",
                                      "one InitializeKorvane KORVANE\\two|"}));
  EXPECT_EQ(front.OpenNtdsChannel(1), 0);
  EXPECT_EQ(front.Version(), "2019.0.0");
  front.ShutdownKorvane();
}

TEST_F(KorvaneTest, LoadsChannelsOnDemandWithAutoLoadOff) {
  installation_.WriteChannelFile(std::string("[Config]\nAutoLoad=no\n") + kTwoChannels);
  AddTwoEngines();
  Front front;
  front.InitializeKorvane("KORVANE", "");
  // With AutoLoad off, initialising reads the store but touches no engine; the load waits for the
  // first open.
  EXPECT_TRUE(TakeTrace().empty());
  EXPECT_EQ(front.OpenNtdsChannel(1), 0);
  EXPECT_EQ(TakeTrace(),
            (std::vector<std::string>{"one load", "one InitializeKorvane KORVANE\\one|"}));
  EXPECT_EQ(front.CloseNtdsChannel(), 0);
  // Found in the table again: nothing is loaded twice.
  EXPECT_EQ(front.OpenNtdsChannel(1), 0);
  // Closing a channel keeps its engine loaded and initialised, so opening it again leaves no
  // trace.
  EXPECT_TRUE(TakeTrace().empty());
  EXPECT_EQ(front.CloseNtdsChannel(), 0);
  // A number without a section is still refused when channels are loaded on demand.
  EXPECT_EQ(front.OpenNtdsChannel(3), -20);
  front.ShutdownKorvane();
  // Channel 2 was not opened, so it has nothing to shut down or unload.
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"one ShutdownKorvane", "one unload"}));
}

// Two channel sections make room for two rows, but loading on demand also adds a row for a
// numbered section that is no channel section: the third channel opened must still fit.
TEST_F(KorvaneTest, LoadingOnDemandNeverOutgrowsTheChannelTable) {
  // lcl\debug.flg in the current directory turns the front's debug log on.
  std::filesystem::create_directory("lcl");
  ScratchDirectory::WriteFile("lcl/debug.flg", "");
  installation_.WriteChannelFile(
      "[Config]\nAutoLoad=No\n"
      "[1]\nPath=one\nDll=libengine.so\n"
      "[2]\nPath=two\n"
      "[3]\nPath=three\nDll=libengine.so\n");
  installation_.AddEngine("one", "version 2017 1 1\n");
  installation_.AddEngine("three", "version 2013 3 3\n");
  {
    Front front;
    front.InitializeKorvane("KORVANE", "");
    // Section 2 exists but cannot be loaded, hence -22; -20 would mean that the number was not
    // found.
    EXPECT_EQ(front.OpenNtdsChannel(2), -22);  // no "Dll"
    EXPECT_EQ(front.OpenNtdsChannel(2), -22);  // the row stays unusable
    EXPECT_EQ(front.OpenNtdsChannel(3), 0);
    EXPECT_EQ(front.Version(), "2013.3.3");
    EXPECT_EQ(front.CloseNtdsChannel(), 0);
    EXPECT_EQ(front.OpenNtdsChannel(1), 0);
    EXPECT_EQ(front.Version(), "2017.1.1");
    front.ShutdownKorvane();
  }
  // The order is the reverse of loading, not of the channel numbers: channel 3 was opened before
  // channel 1, so channel 1 goes first.
  EXPECT_EQ(Filter(TakeTrace(), "Shutdown"),
            (std::vector<std::string>{"one ShutdownKorvane", "three ShutdownKorvane"}));
  // One line for two failed opens: the second attempt found the unusable row and did not read the
  // configuration again.
  EXPECT_EQ(ScratchDirectory::ReadFile("korvane.LOG"), "Error loading config for channel 2\r\n");
}

TEST_F(KorvaneTest, LoadsWithoutInitialisingWithAutoInitOff) {
  installation_.WriteChannelFile(std::string("[Config]\nAutoInit=0\n") + kTwoChannels);
  AddTwoEngines();
  Front front;
  front.InitializeKorvane("KORVANE", "");
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"one load", "two load"}));
  // The engines are loaded but not initialised, so their channels are as unusable as those that
  // failed, and opening one does not make up for the missing initialisation.
  EXPECT_EQ(front.OpenNtdsChannel(1), -22);
  EXPECT_EQ(front.OpenNtdsChannel(2), -22);
  // Loaded but never initialised: unloaded without the engine's ShutdownKorvane.
  front.ShutdownKorvane();
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"two unload", "one unload"}));
}

TEST_F(KorvaneTest, ServesOnlyNumberedSectionsWithDllAndPath) {
  // The first four sections each break one rule: a name with a letter after the digit, a name that
  // is no number, no Path, and a number too large for 16 bits. The last two are valid and share
  // the number 7.
  installation_.WriteChannelFile(
      "[1x]\nPath=one\nDll=libengine.so\n"
      "[Config]\nPath=one\nDll=libengine.so\n"
      "[12]\nDll=libengine.so\n"
      "[70000]\nPath=one\nDll=libengine.so\n"
      "[7]\nPath=seven\nDll=libengine.so\n"
      "[007]\nPath=zero\nDll=libengine.so\n");
  installation_.AddEngine("one", "");
  installation_.AddEngine("seven", "version 7 7 7\n");
  installation_.AddEngine("zero", "version 0 0 7\n");
  Front front;
  front.InitializeKorvane("KORVANE", "");
  // Name order: 007 before 7, and 007 serves channel 7.
  EXPECT_EQ(Filter(TakeTrace(), "load"), (std::vector<std::string>{"zero load", "seven load"}));
  EXPECT_EQ(front.OpenNtdsChannel(7), 0);
  // Both engines are loaded, but the lookup stops at the first row numbered 7, which is that of
  // section 007.
  EXPECT_EQ(front.Version(), "0.0.7");
  EXPECT_EQ(front.CloseNtdsChannel(), 0);
  // A number beyond 16 bits is no channel, rather than channel 4464.
  for (uint16_t number : {1, 12, 4464}) EXPECT_EQ(front.OpenNtdsChannel(number), -20) << number;
  front.ShutdownKorvane();
}

TEST_F(KorvaneTest, AChannelWhoseEngineFailsToInitialiseStaysUnusable) {
  installation_.WriteChannelFile(kTwoChannels);
  installation_.AddEngine("one", "");  // no script: the engine misses its data and answers -2
  installation_.AddEngine("two", "version 2018 2 2\n");
  Front front;
  front.InitializeKorvane("KORVANE", "");
  // Drops the lines of both initialisations; what follows concerns opening and shutting down.
  TakeTrace();
  EXPECT_EQ(front.OpenNtdsChannel(1), -22);
  // The failure of channel 1 did not stop the loading of the channels after it.
  EXPECT_EQ(front.OpenNtdsChannel(2), 0);
  EXPECT_EQ(front.Version(), "2018.2.2");
  front.ShutdownKorvane();
  // The failed engine is neither shut down nor unloaded: it stays until the process ends.
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"two KorvaneVersion", "two ShutdownKorvane",
                                                   "two unload"}));
}

TEST_F(KorvaneTest, ShowsBindingFailuresAndCarriesOn) {
  installation_.WriteChannelFile(
      "[1]\nPath=one\nDll=libengine.so\n"
      "[2]\nPath=two\nDll=notes.so\n"
      "[3]\nPath=three\nDll=absent.so\n"
      "[4]\nPath=four\nDll=libengine.so\n");
  installation_.AddEngine("one", "", kIncompleteFakeEngine);
  installation_.AddEngine("four", "version 2004 4 4\n");
  std::filesystem::create_directory("KORVANE/two");
  // The file exists but is not a library, so loading it fails differently from loading channel 3's
  // absent file, and the messages below carry different codes.
  ScratchDirectory::WriteFile("KORVANE/two/notes.so", "not a shared object\n");
  // The front writes its messages to the standard error stream, so it runs in a child process
  // whose output can be compared as a whole.
  const ChildResult result = RunInChild([] {
    Front front;
    front.InitializeKorvane("KORVANE", "");
    for (uint16_t channel = 1; channel <= 3; ++channel) {
      std::printf("%d\n", front.OpenNtdsChannel(channel));
    }
    const int16_t opened = front.OpenNtdsChannel(4);
    std::printf("%d %s\n", opened, front.Version().c_str());
    front.ShutdownKorvane();
  });
  // Failing to bind an engine is reported but does not end the process, and channel 4 after the
  // three failures still works.
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "-22\n-22\n-22\n0 2004.4.4\n");
  // Binding goes on after the first missing function, so both are named before the line that gives
  // up on the library. A library that does not load at all has one line.
  EXPECT_EQ(result.err,
            "Error: Unable to load function GetNtdsSchemaXml\n"
            "Error: Unable to load function GetNtdsAggregateMessageEntry\n"
            "Error: Error loading functions in DLL KORVANE\\one\\libengine.so\n"
            "Error: Unable to load DLL KORVANE\\two\\notes.so (error code 8)\n"
            "Error: Unable to load DLL KORVANE\\three\\absent.so (error code 2)\n");
}

TEST_F(KorvaneTest, AMissingOrDamagedChannelFileIsFatal) {
  struct Case {
    const char* contents;  // null: no CHANNEL.DAT at all
    const char* fatalText;
  };
  const Case cases[] = {
      {nullptr, "FATAL ERROR: Can not access \"KORVANE\\CHANNEL.DAT\"\n"},
      // The readable source where the B-tree store is expected.
      {"[1]\nPath=one\n", "FATAL ERROR: PQX/PQ4 storage mismatch (KORVANE\\CHANNEL.DAT)\n"},
  };
  for (const Case& c : cases) {
    // Clears what the previous case left; in the first case there is nothing to remove, and the
    // result is ignored.
    std::remove("KORVANE/CHANNEL.DAT");
    if (c.contents != nullptr) ScratchDirectory::WriteFile("KORVANE/CHANNEL.DAT", c.contents);
    // The fatal error ends the process with exit code 1, so each case needs a child of its own for
    // the test program to survive.
    const ChildResult result = RunInChild([] {
      Front front;
      front.InitializeKorvane("KORVANE", "");
      std::printf("initialised\n");
    });
    EXPECT_EQ(result.exitCode, 1);
    // The line after InitializeKorvane was not printed, so the call did not return.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.fatalText);
  }
}

// Every forwarded function reaches the open channel's engine with its arguments, and its result
// comes back unchanged: a crossed binding or a narrowed argument or result shows here.
TEST_F(KorvaneTest, ForwardsEveryEngineFunctionToTheOpenChannel) {
  installation_.WriteChannelFile(kTwoChannels);
  installation_.AddEngine("one", "version 2017 1 1\n");
  // The script gives channel 2 one record with one message, which the calls below start, step to
  // and read. The engine in channel 1 is there to show up if a call goes to the wrong channel.
  installation_.AddEngine("two",
                          "start 0\nfileversion 2017.1\nrecord\nfield PatientId P-7\n"
                          "message 2 12345 PatientId Patient text\n");
  Front front;
  front.InitializeKorvane("KORVANE", "");
  ASSERT_EQ(front.OpenNtdsChannel(2), 0);
  // Drops the lines of loading and opening, so that the first case sees its own call alone.
  TakeTrace();

  char text[32];
  uint32_t type = 0;
  uint32_t number = 0;
  int16_t completed = 0;
  MEM_DM_SCHEMA* schema = nullptr;
  struct Case {
    // Results are widened to 64 bits so that negative values and unsigned ones above the signed
    // 32-bit range, such as 4000000001, compare exactly.
    std::function<int64_t()> call;
    std::string trace;
    int64_t result;
  };
  // The order of the cases matters: a file is started and a record read before its messages and
  // fields, and NtdsSchema fills the pointer that ValidateMdmNtdsRecord passes on. The numbers are
  // chosen near the limits of their types, so that a narrowed argument changes the trace.
  const Case cases[] = {
      {[&] { return front.StartValidatingNtdsFile("in.xml", 65535); },
       "StartValidatingNtdsFile in.xml 65535", 0},
      {[&] { return front.ValidateNextNtdsRecord(); }, "ValidateNextNtdsRecord", 0},
      {[&] { return front.NumNtdsMessages(2); }, "NumNtdsMessages 2", 1},
      {[&] { return front.GetNtdsMessageEntry(1, &type, 0xFFFFFFFF, &number, text, 20); },
       "GetNtdsMessageEntry 1 4294967295 20", 0},
      {[&] { return front.GetNtdsMessageEntryTagName(1, text, 3); },
       "GetNtdsMessageEntryTagName 1 3", 0},
      {[&] { return front.GetNtdsFieldValue("PatientId", text, 32); },
       "GetNtdsFieldValue PatientId 32", 0},
      {[&] { return front.ValidateNtdsFieldValue("PatientId"); },
       "ValidateNtdsFieldValue PatientId", 60001},
      {[&] { return (schema = front.NtdsSchema()) != nullptr; }, "NtdsSchema", 1},
      {[&] { return front.ValidateMdmNtdsRecord(schema); },
       "ValidateMdmNtdsRecord schema", 19},
      {[&] {
         // A function without a result is wrapped to return 0, and its trace line is the whole
         // check.
         front.GetNtdsSchemaXml("out.xml");
         return 0;
       },
       "GetNtdsSchemaXml out.xml", 0},
      {[&] {
         front.StopValidatingNtdsFile();
         return 0;
       },
       "StopValidatingNtdsFile", 0},
      {[&] { return front.NtdsFileVersion(text, 7); }, "NtdsFileVersion 7", 0},
      {[&] { return front.ValidateNtdsFile("in.xml", "log.csv", 77, &completed, 3); },
       "ValidateNtdsFile in.xml log.csv 77 3", 100001},
      {[&] {
         // The expected -100002 does not fit in 16 bits; cut down to a signed 16-bit value it
         // would come back as 31070.
         return front.ValidateNtdsFileWithModeOptions("in.xml", "log.csv", 78, &completed, 4, 2);
       },
       "ValidateNtdsFileWithModeOptions in.xml log.csv 78 4 2", -100002},
      {[&] {
         // 4000000000 is beyond the signed 32-bit range and would be traced as a negative number
         // if it were passed on as signed.
         front.TranslateNemsisFileToNtds(5, 4000000000u);
         return 0;
       },
       "TranslateNemsisFileToNtds 5 4000000000", 0},
      {[&] { return front.StartMdmNtdsValidating(40000); }, "StartMdmNtdsValidating 40000", 17},
      {[&] {
         front.StopMdmNtdsValidating();
         return 0;
       },
       "StopMdmNtdsValidating", 0},
      {[&] {
         // 65534 would be traced as -2 if it went through a signed 16-bit parameter.
         front.StartNtdsAggregateComputing(65534);
         return 0;
       },
       "StartNtdsAggregateComputing 65534", 0},
      {[&] {
         front.StopNtdsAggregateComputing();
         return 0;
       },
       "StopNtdsAggregateComputing", 0},
      {[&] {
         front.ClearNtdsAggregateData();
         return 0;
       },
       "ClearNtdsAggregateData", 0},
      {[&] { return front.NumNtdsAggregateMessages(9); }, "NumNtdsAggregateMessages 9",
       4000000001},
      {[&] { return front.GetNtdsAggregateMessageEntry(3000000000u, &type, 1, &number, text, 32); },
       "GetNtdsAggregateMessageEntry 3000000000 1 32", 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.result) << c.trace;
    // Taking the trace after each call ties one line to one call, so a function that reached the
    // engine twice, or reached another function, fails at its own case.
    EXPECT_EQ(TakeTrace(), std::vector<std::string>{"two " + c.trace});
  }
  // What the engine wrote into the caller's variables arrived.
  EXPECT_EQ(type, 3u);
  // The aggregate message was read last and replaced the type, number and text that
  // GetNtdsMessageEntry had stored.
  EXPECT_EQ(number, 99001u);
  EXPECT_STREQ(text, "aggregate");
  EXPECT_EQ(completed, 1);
  front.ShutdownKorvane();
}

TEST_F(KorvaneTest, ValidatesTheSameFileThroughTwoChannelsOneAfterTheOther) {
  // Two records, the first with one message and the second with two, give three rows; the patient
  // changes between records, so a row built from the wrong record shows.
  const char* script =
      "record\nfield PatientId A1\nmessage 1 12 PatientId First\n"
      "record\nfield PatientId A2\nmessage 2 9903 AgeUnits Second\nmessage 4 7 X Third\n";
  installation_.WriteChannelFile(kTwoChannels);
  installation_.AddEngine("one", script);
  installation_.AddEngine("two", script);
  Front front;
  front.InitializeKorvane("KORVANE", "");
  // Runs one channel from opening to closing and returns a line of text for each message. The
  // close at the end is needed for the next call, because a second open would be refused with -21.
  auto validate = [&](uint16_t channel) {
    std::vector<std::string> rows;
    EXPECT_EQ(front.OpenNtdsChannel(channel), 0);
    EXPECT_EQ(front.StartValidatingNtdsFile("in.xml", 4), 0);
    // A record answers 0 or more, and the first negative value ends the file.
    while (front.ValidateNextNtdsRecord() >= 0) {
      // Message indexes start at 1, so the count itself is the last valid index.
      for (uint32_t i = 1; i <= front.NumNtdsMessages(0); ++i) {
        char patient[16] = "";
        char text[16] = "";
        char tag[16] = "";
        uint32_t type = 0;
        uint32_t number = 0;
        front.GetNtdsFieldValue("PatientId", patient, sizeof patient);
        front.GetNtdsMessageEntry(i, &type, 0, &number, text, sizeof text);
        front.GetNtdsMessageEntryTagName(i, tag, sizeof tag);
        rows.push_back(std::string(patient) + " " + std::to_string(type) + " " +
                       std::to_string(number) + " " + tag + " " + text);
      }
    }
    front.StopValidatingNtdsFile();
    EXPECT_EQ(front.CloseNtdsChannel(), 0);
    return rows;
  };
  const std::vector<std::string> first = validate(1);
  EXPECT_EQ(first, (std::vector<std::string>{"A1 1 12 PatientId First",
                                             "A2 2 9903 AgeUnits Second", "A2 4 7 X Third"}));
  // Both engines follow the same script, so a difference would come from state carried over from
  // the first run.
  EXPECT_EQ(validate(2), first);
  const std::vector<std::string> trace = TakeTrace();
  // Equal rows could also come from one engine serving both runs; the trace shows that each
  // channel's own engine was started.
  EXPECT_EQ(Filter(trace, "StartValidating"),
            (std::vector<std::string>{"one StartValidatingNtdsFile in.xml 4",
                                      "two StartValidatingNtdsFile in.xml 4"}));
  front.ShutdownKorvane();
}

// A second InitializeKorvane makes a new manager and keeps the earlier one with its libraries:
// shutting down ends only the new one.
TEST_F(KorvaneTest, ASecondInitialisationKeepsTheEarlierManager) {
  installation_.WriteChannelFile("[1]\nPath=one\nDll=libengine.so\n");
  installation_.AddEngine("one", "version 2017 1 1\n");
  Front front;
  front.InitializeKorvane("KORVANE", "first");
  ASSERT_EQ(front.OpenNtdsChannel(1), 0);
  front.InitializeKorvane("KORVANE", "second");
  // The new manager has no channel open.
  EXPECT_EQ(front.Version(), "2.0.0");
  // Channel 1 is still open in the earlier manager; if the two shared that state, this would
  // answer -21.
  EXPECT_EQ(front.OpenNtdsChannel(1), 0);
  front.ShutdownKorvane();
  // The library is loaded once; the earlier manager still holds it after the shutdown.
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"one load",
                                                   "one InitializeKorvane KORVANE\\one|first",
                                                   "one InitializeKorvane KORVANE\\one|second",
                                                   "one ShutdownKorvane"}));
  // The earlier manager does not take over again after the shutdown, although it still has a
  // channel open.
  EXPECT_EQ(front.Version(), "2.0.0");
}

// Unloading really unloads: a manager never shut down is dropped with the library, and a new
// load starts without one.
TEST_F(KorvaneTest, ALoadAfterAnUnloadStartsAfresh) {
  installation_.WriteChannelFile(kTwoChannels);
  AddTwoEngines();
  {
    // The block ends without ShutdownKorvane and with a channel open, so unloading the library is
    // all that ends this manager.
    Front front;
    front.InitializeKorvane("KORVANE", "");
    ASSERT_EQ(front.OpenNtdsChannel(1), 0);
  }
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so null proves that
  // it is gone. Without this check, the calls below could be answered by the old copy.
  EXPECT_EQ(dlopen(kFrontLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  Front front;
  EXPECT_EQ(front.Version(), "2.0.0");
  // A manager left over from the first load would have found channel 1 here.
  EXPECT_EQ(front.OpenNtdsChannel(1), -20);
  EXPECT_EQ(front.StartValidatingNtdsFile("in.xml", 4), -11);
}

TEST_F(KorvaneTest, TheEntryRoutineAnswersOne) {
  Front front;
  // Thread notifications do nothing.
  EXPECT_EQ(front.DllEntryPoint(nullptr, 2, nullptr), 1);
  EXPECT_EQ(front.DllEntryPoint(nullptr, 3, nullptr), 1);
}

}  // namespace
