// recordtool: reads record N of an NTDS XML file through the engine's run exports and runs the
// record's save and load commands on it, in the order given, so that a record can be saved to and
// loaded from XML, JSON and BDM files from the command line.
//
//   recordtool dataPath xmlFile recordNumber command...
//
// A command is the record's own method text: "SaveTo." or "LoadFrom." followed by the file type
// (XML, JSON or BIN), an optional option text in parentheses, a colon and the file name, such as
// SaveTo.JSON(f0):record.json; or "Clear", which blanks the record, so that a load that follows
// fills an empty record instead of adding to the one read.
//
// Exit codes: 0 every command done; 1 the usage error; 2 the data directory lacks a required
// file, the file could not be started, it holds fewer records, the record could not be read, or
// a command failed, with one line on standard error saying which. Why a command failed is written
// to the engine's debug log, velmora.LOG, when lcl/debug.flg exists in the current directory.
#include <strings.h>

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ntds_schema.h"

namespace {

constexpr const char* kUsage =
    "usage: recordtool dataPath xmlFile recordNumber command...\n"
    "  command: SaveTo.TYPE[(options)]:file, LoadFrom.TYPE[(options)]:file or Clear;"
    " TYPE is XML, JSON or BIN\n";
// The engine's temporary files go to the current directory, as the test driver's do by default.
constexpr const char* kTempPath = "";
// Every message type is kept; the tool does not read the messages.
constexpr uint16_t kAllTypes = 4;
constexpr uint16_t kRoot = 0xFFFF;
constexpr uint16_t kTextBuffer = 256;
constexpr int16_t kEndOfRecords = -2;

constexpr int kExitDone = 0;
constexpr int kExitUsage = 1;
constexpr int kExitFailed = 2;

// The method prefixes the record answers as save and load commands, compared as the record
// compares method names, ignoring case.
constexpr const char* kSavePrefix = "SaveTo.";
constexpr const char* kLoadPrefix = "LoadFrom.";
constexpr const char* kClear = "Clear";

bool StartsWithIgnoringCase(const char* text, const char* prefix) {
  return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsCommand(const char* text) {
  return StartsWithIgnoringCase(text, kSavePrefix) || StartsWithIgnoringCase(text, kLoadPrefix) ||
         strcasecmp(text, kClear) == 0;
}

// A record number from 1 on, written in decimal digits only; 0 when the text is none.
uint32_t ReadRecordNumber(const char* text) {
  if (*text == 0 || std::strspn(text, "0123456789") != std::strlen(text)) return 0;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  return errno == 0 && value <= UINT32_MAX ? static_cast<uint32_t>(value) : 0;
}

int Usage(const char* problem) {
  if (problem != nullptr) std::fprintf(stderr, "recordtool: %s\n", problem);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// The one line on standard error, after what was written to standard output.
__attribute__((format(printf, 1, 2))) int Failed(const char* format, ...) {
  std::fflush(stdout);
  std::fputs("recordtool: ", stderr);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fputc('\n', stderr);
  return kExitFailed;
}

// Steps the open run to record "wanted"; 0 there, else the exit code after the stderr line.
int ReadRecord(const char* xmlFile, uint32_t wanted) {
  for (uint32_t read = 0; read < wanted; ++read) {
    const int16_t result = ValidateNextNtdsRecord();
    if (result == kEndOfRecords) {
      return Failed("%s has no record %" PRIu32 ": it holds %" PRIu32, xmlFile, wanted, read);
    }
    if (result < 0) {
      return Failed("record %" PRIu32 " of %s could not be read (%d)", read + 1, xmlFile,
                    static_cast<int>(result));
    }
  }
  return kExitDone;
}

// The commands on the run's record, in order, up to the first that fails.
int RunCommands(char** commands, int count) {
  SCHEMA* record = NtdsSchemaInterface(NtdsSchema());
  for (int index = 0; index < count; ++index) {
    const int16_t result = record->ExecuteMethod(kRoot, commands[index]);
    if (result < 0) return Failed("%s failed (%d)", commands[index], static_cast<int>(result));
    std::printf("%s: done\n", commands[index]);
  }
  return kExitDone;
}

int Run(const char* dataPath, const char* xmlFile, uint32_t recordNumber, char** commands,
        int count) {
  const int16_t initialised = InitializeKorvane(dataPath, kTempPath);
  if (initialised < 0) {
    return Failed("%s lacks NTDS.KRZ, NTDS.IDX, ASTEXT.IDX or INMENU.IDX (%d)", dataPath,
                  static_cast<int>(initialised));
  }
  const int16_t started = StartValidatingNtdsFile(xmlFile, kAllTypes);
  if (started < 0) {
    return Failed("%s could not be started (%d)", xmlFile, static_cast<int>(started));
  }
  int exitCode = ReadRecord(xmlFile, recordNumber);
  if (exitCode == kExitDone) {
    char facility[kTextBuffer] = "";
    char patient[kTextBuffer] = "";
    GetNtdsFieldValue("FacilityId", facility, sizeof facility);
    GetNtdsFieldValue("PatientId", patient, sizeof patient);
    std::printf("Record %" PRIu32 " of %s: FacilityId %s, PatientId %s\n", recordNumber, xmlFile,
                facility, patient);
    exitCode = RunCommands(commands, count);
  }
  StopValidatingNtdsFile();
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage(nullptr);
  const uint32_t recordNumber = ReadRecordNumber(argv[3]);
  if (recordNumber == 0) return Usage("the record number counts from 1");
  for (int index = 4; index < argc; ++index) {
    if (!IsCommand(argv[index])) {
      std::fprintf(stderr, "recordtool: %s is no save, load or Clear command\n", argv[index]);
      return Usage(nullptr);
    }
  }
  const int exitCode = Run(argv[1], argv[2], recordNumber, argv + 4, argc - 4);
  // Deletes NTDSFVR.NTS, which the start wrote into the current directory.
  ShutdownKorvane();
  return exitCode;
}
