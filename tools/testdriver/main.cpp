// trovaxen: validates one NTDS XML file through one channel of the front library, shows the
// versions, a running record count and the file's NTDS version, and writes every message of every
// record to a CSV log (seven columns, no header row).
//
// Exit codes: 0 the file was validated to its end (whatever messages it raised); 1 the usage
// error (and every fatal error); 2 the channel could not be opened, the file could not be
// started, or a record ended in a read or XML error, with one line on standard error saying which.
#include <cstdint>
#include <cstdio>

#include "foundation/c_locale.h"
#include "foundation/csv_writer.h"
#include "foundation/fatal_error.h"
#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "front/front_error_box.h"
#include "front/include/korvane.h"

namespace {

constexpr const char* kUsage =
    "usage: trovaxen channel xmlFile logFile validationLevel [workingPath]";
constexpr const char* kInstallationDirectory = "KORVANE";
// The current directory, written as the system writes directories.
constexpr const char* kDefaultWorkingPath = ".\\";

constexpr int32_t kMainPoolSize = 450000;
constexpr uint16_t kTextBuffer = 256;
constexpr uint16_t kVersionBuffer = 128;
constexpr int16_t kEndOfRecords = -2;
constexpr int32_t kLowestLevel = 1;
constexpr int32_t kHighestLevel = 4;

constexpr int kExitValidated = 0;
constexpr int kExitNotValidated = 2;

struct DRIVER_ARGUMENTS {
  uint16_t channel;
  const char* xmlFile;
  const char* logFile;
  // As written, for the warning; the engine is given it clamped to 0 to 65,535.
  int32_t level;
  const char* workingPath;
};

// The decimal number at the start of the text; 0 for text that starts with no number or with one
// beyond 64 bits.
int64_t ReadLeadingNumber(const char* text) {
  int64_t value = 0;
  const char* end = nullptr;
  return ParseInt64(text, value, &end) ? value : 0;
}

DRIVER_ARGUMENTS ReadArguments(int argc, char** argv) {
  DRIVER_ARGUMENTS arguments;
  // A number outside 16 bits names no channel, rather than wrapping onto another one.
  const int64_t channel = ReadLeadingNumber(argv[1]);
  arguments.channel = channel >= 0 && channel <= UINT16_MAX ? static_cast<uint16_t>(channel) : 0;
  arguments.xmlFile = argv[2];
  arguments.logFile = argv[3];
  const int64_t level = ReadLeadingNumber(argv[4]);
  arguments.level = static_cast<int32_t>(level < INT32_MIN ? INT32_MIN
                                         : level > INT32_MAX ? INT32_MAX
                                                             : level);
  arguments.workingPath = argc == 6 ? argv[5] : kDefaultWorkingPath;
  return arguments;
}

// A negative level keeps no message and one above 65,535 keeps them all, as the nearest levels do.
uint16_t EngineLevel(int32_t level) {
  return static_cast<uint16_t>(level < 0 ? 0 : level > UINT16_MAX ? UINT16_MAX : level);
}

void WriteUnsigned(CSV_WRITER* log, const char* format, uint32_t value) {
  char text[16];
  FormatInCLocale(text, sizeof text, format, static_cast<unsigned long>(value));
  log->WriteString(text, false);
}

// Opened without truncation and closed again: the CSV writer empties the file itself.
bool CanCreate(const char* fileName) {
  const int32_t handle = FileOpen(fileName, kAccessWrite | kAccessCreate);
  if (handle < 0) return false;
  FileClose(handle);
  return true;
}

// One row per message of the current record. Every buffer is emptied before it is asked for, so
// that an answer of -1, which leaves it alone, writes an empty text rather than an earlier one.
void WriteRecordRows(CSV_WRITER* log, uint32_t recordNumber) {
  const uint32_t count = NumNtdsMessages(0);
  for (uint32_t index = 1; index <= count; ++index) {
    char facility[kTextBuffer] = "";
    char patient[kTextBuffer] = "";
    char text[kTextBuffer] = "";
    char tag[kTextBuffer] = "";
    uint32_t type = 0;
    uint32_t number = 0;
    GetNtdsFieldValue("FacilityId", facility, sizeof facility);
    GetNtdsFieldValue("PatientId", patient, sizeof patient);
    GetNtdsMessageEntry(index, &type, 0, &number, text, sizeof text);
    GetNtdsMessageEntryTagName(index, tag, sizeof tag);
    log->WriteString(facility, false);
    log->WriteString(patient, false);
    WriteUnsigned(log, "%lu", recordNumber);
    log->WriteString(tag, false);
    WriteUnsigned(log, "%lu", type);
    // At least four digits with leading zeros.
    char numberText[16];
    FormatInCLocale(numberText, sizeof numberText, "%04ld", static_cast<long>(number));
    log->WriteString(numberText, false);
    log->WriteString(text, false);
    log->EndRow();
  }
}

// The open channel's part of the run: its version, the file's records into the log, the file's
// NTDS version.
int ValidateThroughChannel(const DRIVER_ARGUMENTS& arguments, POOL* mainPool) {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t build = 0;
  KorvaneVersion(&major, &minor, &build);
  std::printf("Channel %u\nMajorVersion: %u\nMinorVersion: %u\nBuildNumber: %u\n\n",
              unsigned{arguments.channel}, unsigned{major}, unsigned{minor}, unsigned{build});
  if (arguments.level < kLowestLevel || arguments.level > kHighestLevel) {
    std::printf("Warning: Invalid validation level %d.\n", static_cast<int>(arguments.level));
  }
  const int16_t started =
      StartValidatingNtdsFile(arguments.xmlFile, EngineLevel(arguments.level));
  if (started < 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "trovaxen: %s could not be started (%d)\n", arguments.xmlFile,
                 static_cast<int>(started));
    return kExitNotValidated;
  }

  // A log that cannot be created ends the driver as the CSV writer would end it, but only after
  // the run and the front are shut down: ended from inside the writer, the process would leave
  // the engine's temporary files in the working directory.
  if (!CanCreate(arguments.logFile)) {
    StopValidatingNtdsFile();
    CloseNtdsChannel();
    ShutdownKorvane();
    FatalError("Can not create \"%s\"", arguments.logFile);
  }
  CSV_WRITER* log = new (mainPool) CSV_WRITER(arguments.logFile, false);
  uint32_t records = 0;
  int16_t result;
  while ((result = ValidateNextNtdsRecord()) >= 0) {
    WriteRecordRows(log, records + 1);
    ++records;
    std::printf("Record %u\r", static_cast<unsigned>(records));
    std::fflush(stdout);
  }
  delete log;
  StopValidatingNtdsFile();
  char version[kVersionBuffer] = "";
  NtdsFileVersion(version, sizeof version);
  std::printf("\n\nNTDS File Version: %s\n", version);
  if (result != kEndOfRecords) {
    std::fflush(stdout);
    std::fprintf(stderr, "trovaxen: record %u of %s could not be read (%d)\n",
                 static_cast<unsigned>(records + 1), arguments.xmlFile,
                 static_cast<int>(result));
    return kExitNotValidated;
  }
  return kExitValidated;
}

int RunDriver(const DRIVER_ARGUMENTS& arguments, POOL* mainPool) {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t build = 0;
  KorvaneVersion(&major, &minor, &build);
  std::printf("Korvane\nMajorVersion: %u\nMinorVersion: %u\nBuildNumber: %u\n\n",
              unsigned{major}, unsigned{minor}, unsigned{build});
  InitializeKorvane(kInstallationDirectory, arguments.workingPath);
  int exitCode;
  if (OpenNtdsChannel(arguments.channel) < 0) {
    ErrorBox("Unable to Open Channel %hu", arguments.channel);
    std::fprintf(stderr, "trovaxen: channel %hu could not be opened\n", arguments.channel);
    exitCode = kExitNotValidated;
  } else {
    exitCode = ValidateThroughChannel(arguments, mainPool);
    CloseNtdsChannel();
  }
  ShutdownKorvane();
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterFatalErrorExitGuard();
  if (argc < 5 || argc > 6) FatalError("%s", kUsage);
  const DRIVER_ARGUMENTS arguments = ReadArguments(argc, argv);

  // The foundation without a message handler, and the pool of the CSV writer.
  CreateGlobalPool(kGlobalPoolSize);
  FilePool = new POOL(kFilePoolSize);
  InitFileSystem();
  POOL* mainPool = new POOL(kMainPoolSize);

  const int exitCode = RunDriver(arguments, mainPool);

  delete mainPool;
  TermFileSystem();
  delete FilePool;
  FilePool = nullptr;
  DeleteGlobalPool();
  return exitCode;
}
