// A whole validation run through the exports of an engine library, loaded with dlopen as a
// vendor's product loads it, beside bare expat parsing the same file with no handlers. The files
// are generated NTDS submissions (lists of diagnoses, procedures and AIS codes, some findings per
// record) of a large size (NTDS_BENCH_VALIDATION_MB, 200 MB by default) and a small one
// (NTDS_BENCH_SMALL_MB, 20 MB), so that the peak memory of the two can be compared. Every
// measurement runs in a child process of its own: its peak resident memory is the child's own.
//
// Run by hand: validation_bench [library [data directory]]; defaults: the built libvelmora.so and
// the built sample data directory. NTDS_BENCH_DIR chooses the directory of the generated files
// (TMPDIR or /tmp by default); NTDS_BENCH_KEEP=1 keeps them.
//
// One measurement alone, in this process, for a profiler or an outside timer:
//   validation_bench --generate MB FILE              writes a submission of at least MB megabytes
//   validation_bench --expat FILE                    bare expat
//   validation_bench --one-shot FILE [library [data directory]]    ValidateNtdsFile, log FILE.csv
//   validation_bench --records FILE [library [data directory]]     the record-by-record exports
#include <dlfcn.h>
#include <expat.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/include/ntds_engine.h"

namespace {

// --- The generated submission -------------------------------------------------------------------

// A small deterministic generator, so that every run measures the same file.
class RANDOM {
 public:
  explicit RANDOM(uint64_t seed) : state_(seed) {}
  uint32_t Next() {
    // A linear congruential step; the unsigned arithmetic wraps modulo 2^64, which is the modulus
    // of the generator.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // Only the upper 31 bits are returned, because the low bits of such a generator repeat after
    // short periods.
    return static_cast<uint32_t>(state_ >> 33);
  }
  // The result lies in 0 to n - 1, so n must not be zero.
  uint32_t Below(uint32_t n) { return Next() % n; }
  // Percent(3) holds for the draws 0, 1 and 2 out of 0 to 99. Each call uses up one draw, so
  // adding or removing a call changes the values drawn after it, and with them the generated file.
  bool Percent(uint32_t p) { return Below(100) < p; }

 private:
  uint64_t state_;
};

class RECORD_WRITER {
 public:
  // The writer keeps a reference to the caller's string, which must outlive it. AppendRecord also
  // appends to that string directly, and the two kinds of output stay in order because there is no
  // buffer in between.
  explicit RECORD_WRITER(std::string& out) : out_(out) {}
  // Values are written without escaping, so they must not contain characters such as & or <.
  // Field("Age", "42") becomes one indented line, <Age>42</Age>, ended by CR LF.
  void Field(const char* name, const char* value) {
    out_ += "    <";
    out_ += name;
    out_ += '>';
    out_ += value;
    out_ += "</";
    out_ += name;
    out_ += ">\r\n";
  }
  void Number(const char* name, uint32_t value) { Field(name, std::to_string(value).c_str()); }
  void Unknown(const char* name) {
    out_ += "    <";
    out_ += name;
    out_ += " biu=\"2\"/>\r\n";
  }
  // A list of rows, each row one or more fields.
  void BeginList(const char* name) { (out_ += "    <") += name, out_ += ">\r\n"; }
  void EndList(const char* name) { (out_ += "    </") += name, out_ += ">\r\n"; }
  void BeginRow() { out_ += "      <item>"; }
  void RowField(const char* name, const char* value) {
    ((((out_ += '<') += name) += '>') += value);
    ((out_ += "</") += name) += '>';
  }
  void EndRow() { out_ += "</item>\r\n"; }
  // Each value becomes an item of its own with a single field: {"1", "2"} gives two item lines
  // between the list's tags. An empty vector gives a list element without items.
  void CodeList(const char* list, const char* field, const std::vector<std::string>& values) {
    BeginList(list);
    for (const std::string& value : values) {
      BeginRow();
      RowField(field, value.c_str());
      EndRow();
    }
    EndList(list);
  }

 private:
  std::string& out_;
};

// AppendRecord indexes these tables with literal counts: 10 diagnoses, 8 procedures, 4 external
// causes, and two halves of 3 predots. Shortening a table without its count would read past the
// end; entries added without raising the count would not be drawn.
const char* const kDiagnoses[] = {"S06.0X0A", "S22.31XA", "S72.001A", "S32.009A", "S36.114A",
                                  "S02.0XXA", "S42.201A", "S82.101A", "T07.XXXA", "S27.0XXA"};
const char* const kProcedures[] = {"0BH17EZ", "0W9930Z", "0QS604Z", "30233N1", "0DTJ0ZZ",
                                   "BW28ZZZ", "0SRC0JZ", "5A1955Z"};
// Predots of the sample lookup: the first three of the 1998 dictionary, the others of 2005.
const char* const kPredots[] = {"190202", "190402", "190600", "110202", "110402", "110600"};
const char* const kExternalCauses[] = {"V43.52XA", "W19.XXXA", "V89.2XXA", "X95.9XXA"};

// Replaces the text rather than appending to it. Month and day of month both come from the same
// number: day 40 gives month 1 + 4 and day 1 + 12, so 20170513. The day of month stops at 28, so
// the date exists in every month, but consecutive numbers do not give consecutive dates.
void AppendDate(char* text, size_t size, uint32_t day) {
  std::snprintf(text, size, "2017%02u%02u", 1 + day % 12, 1 + day % 28);
}

// The record number n determines the identifier and the fields that cycle, while the generator
// supplies the rest. Since the draws happen in a fixed order, the file depends only on the seed
// and the number of records.
void AppendRecord(std::string& out, uint32_t n, RANDOM& random) {
  RECORD_WRITER w(out);
  char text[64];
  out += "  <NtdsRecord>\r\n";
  w.Field("FacilityId", random.Percent(1) ? "F-0002" : "F-0001");
  std::snprintf(text, sizeof text, "P%08u", n);
  w.Field("PatientId", text);
  // For n = 30 the parts are month 7, day 3, hour 6 and minute 30: 2017-07-03T06:30:00.
  std::snprintf(text, sizeof text, "2017-%02u-%02uT%02u:%02u:00", 1 + n % 12, 1 + n % 28,
                n % 24, n % 60);
  w.Field("LastModifiedDateTime", text);
  w.Field("HomeZip", random.Percent(3) ? "8901" : "89014");
  w.Field("HomeCountry", "US");
  // Refused while read now and then: a complaint.
  w.Field("HomeState", random.Percent(2) ? "N1" : "NV");
  w.Field("HomeCounty", random.Percent(3) ? "3" : "003");
  w.Field("HomeCity", "40000");
  // For n = 75 this gives year 30 + 5, month 4 and day 20, so 19350420; the years run from 1930 to
  // 1999.
  std::snprintf(text, sizeof text, "19%02u%02u%02u", 30 + n % 70, 1 + n % 12, 1 + n % 28);
  w.Field("DateOfBirth", text);
  w.Number("Age", 18 + n % 70);
  w.Field("AgeUnits", "1");
  std::vector<std::string> races = {"1"};
  // The two draws are independent, so a record has one, two or three races; both extra ones appear
  // together in about 3 records out of 1000.
  if (random.Percent(10)) races.push_back("2");
  if (random.Percent(3)) races.push_back("5");  // beyond the list's limit
  w.CodeList("Races", "Race", races);
  w.Field("Ethnicity", "2");
  // An invalid menu option now and then.
  w.Field("Sex", random.Percent(5) ? "9" : (n % 2 != 0 ? "1" : "2"));
  const uint32_t day = random.Below(330);
  // From here on the buffer holds the incident date, and the ambulance, arrival, discharge and
  // procedure dates below reuse it. Formatting anything else into it before the hospital discharge
  // date would change those fields.
  AppendDate(text, sizeof text, day);
  w.Field("IncidentDate", text);
  w.Field("IncidentTime", "14:05:00");
  w.Field("WorkRelated", "2");
  w.Field("PrimaryECodeIcd10", kExternalCauses[random.Below(4)]);
  w.Field("PlaceOfInjuryCode", "Y92.410");
  w.Field("InjuryZip", "89014");
  w.Field("IncidentCountry", "US");
  w.Field("IncidentState", "NV");
  w.Field("IncidentCounty", "003");
  w.Field("IncidentCity", "40000");
  w.CodeList("ProtectiveDevices", "ProtectiveDevice", {"1", "2"});
  w.Field("TransportMode", "1");
  w.Field("EmsNotifyDate", text);
  w.Field("EmsNotifyTime", "14:10:00");
  w.Field("EmsArrivalDate", text);
  w.Field("EmsArrivalTime", "14:22:00");
  w.Field("EmsLeftDate", text);
  w.Field("EmsLeftTime", "14:40:00");
  w.Number("EmsSbp", 90 + random.Below(60));
  w.Number("EmsPulseRate", 60 + random.Below(60));
  w.Number("EmsRespiratoryRate", 12 + random.Below(10));
  w.Number("EmsPulseOximetry", 90 + random.Below(10));
  w.Field("EmsGcsEye", "4");
  w.Field("EmsGcsVerbal", "5");
  w.Field("EmsGcsMotor", "6");
  w.Field("EmsTotalGcs", "15");
  w.Field("InterFacilityTransfer", "2");
  w.CodeList("TraumaCenterCriteria", "TraumaCenterCriterion", {"1"});
  w.Field("HospitalArrivalDate", text);
  w.Field("HospitalArrivalTime", "14:55:00");
  w.Field("GcsEye", "4");
  w.Field("GcsVerbal", "5");
  w.Field("GcsMotor", "6");
  w.Field("TotalGcs", "15");
  w.Number("Sbp", 95 + random.Below(50));
  w.Number("PulseRate", 60 + random.Below(50));
  w.Field("Temperature", "36.8");
  w.Number("RespiratoryRate", 12 + random.Below(10));
  w.Field("RespiratoryAssistance", "1");
  w.Number("PulseOximetry", 92 + random.Below(8));
  w.Field("SupplementalOxygen", "2");
  w.Number("Height", 150 + random.Below(40));
  w.Field("Weight", "78.5");
  w.Field("AlcoholScreen", "1");
  w.Field("AlcoholScreenResults", "0.08");
  w.CodeList("DrugScreens", "DrugScreen", {"1"});
  w.Field("EdDischargeDisposition", "1");
  w.Field("EdDischargeDate", text);
  w.Field("EdDischargeTime", "18:30:00");

  w.BeginList("HospitalProcedures");
  // The number of rows is drawn once, in the loop's initializer, and lies between 2 and 6.
  for (uint32_t row = 0, rows = 2 + random.Below(5); row < rows; ++row) {
    w.BeginRow();
    w.RowField("HospitalProcedureIcd10", kProcedures[random.Below(8)]);
    w.RowField("HospitalProcedureStartDate", text);
    w.RowField("HospitalProcedureStartTime", "16:00:00");
    w.EndRow();
  }
  w.EndList("HospitalProcedures");
  w.CodeList("PreExistingConditions", "PreExistingCondition", {"1", "3"});
  std::vector<std::string> diagnoses;
  // Three to eight diagnoses, drawn with replacement, so a record may repeat a code.
  for (uint32_t row = 0, rows = 3 + random.Below(6); row < rows; ++row) {
    diagnoses.push_back(kDiagnoses[random.Below(10)]);
  }
  if (random.Percent(2)) diagnoses.push_back("S06.0X0AXXXX");  // too long: a complaint
  w.CodeList("DiagnosesIcd10", "DiagnosisIcd10", diagnoses);
  w.Field("AisVersion", random.Percent(90) ? "6" : "1");
  w.BeginList("AisCodes");
  // Three to eight rows make 5.5 on average. At 4 percent per row, the chance of at least one
  // predot from the first half is about 1 - 0.96^5.5, or 0.2, which is the one record in five
  // named below.
  for (uint32_t row = 0, rows = 3 + random.Below(6); row < rows; ++row) {
    w.BeginRow();
    // Mostly the 2005 dictionary; a 1998 predot in about one record in five.
    w.RowField("AisPredot", kPredots[random.Percent(4) ? random.Below(3) : 3 + random.Below(3)]);
    w.RowField("AisSeverity", std::to_string(1 + random.Below(5)).c_str());
    w.EndRow();
  }
  w.EndList("AisCodes");
  w.Number("TotalIcuDays", 1 + random.Below(10));
  w.Number("TotalVentDays", 1 + random.Below(5));
  // This replaces the incident date in the buffer; the prophylaxis date further down takes the new
  // value as well.
  AppendDate(text, sizeof text, day + 5);
  w.Field("HospitalDischargeDate", text);
  w.Field("HospitalDischargeTime", "11:00:00");
  w.Field("HospitalDischargeDisposition", "1");
  w.Field("PrimaryPayment", "1");
  if (random.Percent(5)) {
    w.BeginList("HospitalComplications");
    w.BeginRow();
    // RowField cannot write an attribute, so the element goes straight into the string that the
    // writer also appends to.
    out += "<HospitalComplication biu=\"2\"/>";
    w.EndRow();
    w.EndList("HospitalComplications");
  } else {
    w.CodeList("HospitalComplications", "HospitalComplication", {"1"});
  }
  w.Field("TbiHighestTotalGcs", "15");
  w.Field("VteProphylaxisType", "1");
  w.Field("VteProphylaxisDate", text);
  w.Field("VteProphylaxisTime", "09:00:00");
  w.Number("TransfusionBlood4Hours", random.Below(4));
  w.Field("TransfusionBloodMeasure", "1");
  w.Unknown("Angiography");
  w.Field("HemorrhageControlSurgeryType", "1");
  out += "  </NtdsRecord>\r\n";
}

struct SUBMISSION {
  std::string path;
  int64_t bytes = 0;
  // Known only for a file that WriteSubmission has just made. RunOne opens existing files and
  // leaves it at 0, so comparisons with it mean nothing there.
  uint32_t records = 0;
};

// Builds the text in memory and writes it out in pieces of about 1 MB, so the memory used does not
// grow with the file. A file that cannot be created ends the program.
SUBMISSION WriteSubmission(const std::string& path, int64_t minimumBytes) {
  SUBMISSION file{path};
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::string chunk =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<NtdsRecords NTDSVersion=\"2017\" Icd10=\"ICD10US\">\r\n";
  RANDOM random(20170305);
  // The size counts what is written plus what still waits in the chunk. The loop stops at the
  // first record that reaches the minimum, so the file exceeds it by less than one record and the
  // closing tag.
  while (file.bytes + static_cast<int64_t>(chunk.size()) < minimumBytes) {
    AppendRecord(chunk, file.records++, random);
    if (chunk.size() > (1u << 20)) {
      std::fwrite(chunk.data(), 1, chunk.size(), out);
      file.bytes += static_cast<int64_t>(chunk.size());
      chunk.clear();
    }
  }
  // The closing tag goes into the last, partly filled chunk, so this final write also carries the
  // records not yet flushed.
  chunk += "</NtdsRecords>\r\n";
  std::fwrite(chunk.data(), 1, chunk.size(), out);
  file.bytes += static_cast<int64_t>(chunk.size());
  std::fclose(out);
  return file;
}

// --- Measurements --------------------------------------------------------------------------------

struct RESULT {
  // InChild sends this struct through a pipe as raw bytes, so its fields must stay plain values. A
  // std::string here would arrive as a pointer into the child's memory.
  double seconds = 0;
  double startSeconds = 0;  // the start alone, where measured
  int64_t records = 0;
  int64_t messages = 0;
  int64_t outputBytes = 0;
  // False by default, so a measurement that returns early with an empty result is reported as
  // failed.
  bool ok = false;
};

using CLOCK = std::chrono::steady_clock;

// The steady clock is not affected by adjustments of the system time during a long run.
double Since(CLOCK::time_point start) {
  return std::chrono::duration<double>(CLOCK::now() - start).count();
}

struct ENGINE {
  void* handle = nullptr;
// Each member takes its type from the header's declaration of the same name. The leading :: is
// needed because the member hides that name inside the struct. A new export needs a line here and
// one in LoadEngine.
#define NTDS_BENCH_EXPORT(name) decltype(::name)* name = nullptr;
  NTDS_BENCH_EXPORT(InitializeKorvane)
  NTDS_BENCH_EXPORT(ShutdownKorvane)
  NTDS_BENCH_EXPORT(StartValidatingNtdsFile)
  NTDS_BENCH_EXPORT(ValidateNextNtdsRecord)
  NTDS_BENCH_EXPORT(StopValidatingNtdsFile)
  NTDS_BENCH_EXPORT(NumNtdsMessages)
  NTDS_BENCH_EXPORT(GetNtdsMessageEntry)
  NTDS_BENCH_EXPORT(GetNtdsMessageEntryTagName)
  NTDS_BENCH_EXPORT(GetNtdsFieldValue)
  NTDS_BENCH_EXPORT(ValidateNtdsFile)
#undef NTDS_BENCH_EXPORT
};

// Opens the library, looks up the exports and initializes the engine with its data and temporary
// directories; the result is true only when InitializeKorvane returns 0. The library is not closed
// again and stays loaded until the process ends.
bool LoadEngine(const std::string& library, const std::string& data, const std::string& temp,
                ENGINE& engine) {
  // RTLD_NOW resolves the library's function references at load time, so that work does not fall
  // into the timed calls. RTLD_LOCAL keeps its symbols out of the global scope.
  engine.handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (engine.handle == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return false;
  }
#define NTDS_BENCH_BIND(name) \
  engine.name = reinterpret_cast<decltype(::name)*>(dlsym(engine.handle, #name));
  NTDS_BENCH_BIND(InitializeKorvane)
  NTDS_BENCH_BIND(ShutdownKorvane)
  NTDS_BENCH_BIND(StartValidatingNtdsFile)
  NTDS_BENCH_BIND(ValidateNextNtdsRecord)
  NTDS_BENCH_BIND(StopValidatingNtdsFile)
  NTDS_BENCH_BIND(NumNtdsMessages)
  NTDS_BENCH_BIND(GetNtdsMessageEntry)
  NTDS_BENCH_BIND(GetNtdsMessageEntryTagName)
  NTDS_BENCH_BIND(GetNtdsFieldValue)
  NTDS_BENCH_BIND(ValidateNtdsFile)
#undef NTDS_BENCH_BIND
  return engine.InitializeKorvane(data.c_str(), temp.c_str()) == 0;
}

// expat with no handlers, fed in 64 KB reads.
RESULT BareExpat(const SUBMISSION& file) {
  RESULT result;
  std::vector<char> buffer(65536);
  // The time includes making the parser, opening the file and freeing both, not just the parsing.
  const CLOCK::time_point start = CLOCK::now();
  XML_Parser parser = XML_ParserCreate(nullptr);
  const int fd = open(file.path.c_str(), O_RDONLY);
  // If the file does not open, the flag skips the loop and the final parse, while the parser is
  // still freed.
  bool ok = fd >= 0;
  for (ssize_t n; ok && (n = read(fd, buffer.data(), buffer.size())) > 0;) {
    ok = XML_Parse(parser, buffer.data(), static_cast<int>(n), 0) == XML_STATUS_OK;
  }
  // The empty last call tells expat that the input is complete; only then can it report a document
  // that breaks off too early.
  ok = ok && XML_Parse(parser, buffer.data(), 0, 1) == XML_STATUS_OK;
  if (fd >= 0) close(fd);
  XML_ParserFree(parser);
  result.seconds = Since(start);
  // Without handlers nothing counts records, so the number is taken from the submission.
  result.records = file.records;
  result.ok = ok;
  return result;
}

// The one-shot export with its CSV log.
RESULT OneShot(const ENGINE& engine, const SUBMISSION& file, const std::string& log) {
  RESULT result;
  int16_t completed = 0;
  const CLOCK::time_point start = CLOCK::now();
  const int32_t records = engine.ValidateNtdsFile(file.path.c_str(), log.c_str(), 0, &completed, 4);
  // The clock stops before the log is examined, so the stat call is not part of the time.
  result.seconds = Since(start);
  result.records = records;
  struct stat status {};
  // If there is no log, the size stays 0; that alone does not make the run fail.
  if (stat(log.c_str(), &status) == 0) result.outputBytes = status.st_size;
  // Success needs both the completion flag and the exact number of records that were generated.
  result.ok = completed == 1 && records == static_cast<int32_t>(file.records);
  return result;
}

// The record-by-record exports, every message of every record read as a vendor reads it.
RESULT RecordByRecord(const ENGINE& engine, const SUBMISSION& file) {
  RESULT result;
  const CLOCK::time_point start = CLOCK::now();
  const int16_t started = engine.StartValidatingNtdsFile(file.path.c_str(), 4);
  // This time is also contained in the total below, which counts from the same starting point.
  result.startSeconds = Since(start);
  int16_t status = started;
  if (started == 0) {
    // Zero means that a record was validated. Any other status ends the loop and is judged after
    // it, where -2 is accepted as the regular end.
    while ((status = engine.ValidateNextNtdsRecord()) == 0) {
      ++result.records;
      char patient[32];
      // The text is not used; fetching it is part of the work being measured, as are the message
      // texts and tags below.
      engine.GetNtdsFieldValue("PatientId", patient, sizeof patient);
      const uint32_t total = engine.NumNtdsMessages(0);
      // Message numbers start at 1, so the last one equals the total.
      for (uint32_t index = 1; index <= total; ++index) {
        uint32_t type = 0;
        uint32_t number = 0;
        char text[512];
        char tag[256];
        engine.GetNtdsMessageEntry(index, &type, 0, &number, text, sizeof text);
        engine.GetNtdsMessageEntryTagName(index, tag, sizeof tag);
      }
      result.messages += total;
    }
    // Called only after a successful start, whatever status ended the loop.
    engine.StopValidatingNtdsFile();
  }
  result.seconds = Since(start);
  // The status and the count are both checked, so a run that stops early on another status is a
  // failure even if its time looks good.
  result.ok = status == -2 && result.records == file.records;
  return result;
}

struct MEASURED {
  RESULT result;
  double peakMegabytes = 0;
};

// Runs the measurement in a child process; its result comes back through a pipe and its peak
// resident memory from the kernel's accounting of the child.
template <typename MEASURE>
MEASURED InChild(MEASURE measure) {
  int channel[2];
  if (pipe(channel) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    // The child only writes. The parent in turn closes its copy of the writing end; otherwise its
    // read would wait forever if the child died without sending a result.
    close(channel[0]);
    const RESULT result = measure();
    if (write(channel[1], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) {
      // _exit leaves without flushing stdio or running exit handlers. A normal exit could print
      // text a second time that the parent had buffered before the fork.
      _exit(2);
    }
    _exit(0);
  }
  close(channel[1]);
  MEASURED measured;
  // A short read means that the child ended before it sent its result, so nothing received is
  // accepted.
  if (read(channel[0], &measured.result, sizeof measured.result) !=
      static_cast<ssize_t>(sizeof measured.result)) {
    measured.result.ok = false;
  }
  close(channel[0]);
  int status = 0;
  struct rusage usage {};
  // Collects exactly this child and its usage. The accumulated figure for all children would carry
  // the largest earlier peak into later measurements.
  wait4(child, &status, 0, &usage);
  // Linux reports the peak in kilobytes: 51200 becomes 50 MB.
  measured.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // A child killed by a signal or ending with a non-zero status counts as failed, even if its
  // result had already arrived.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) measured.result.ok = false;
  return measured;
}

void Print(const char* name, const SUBMISSION& file, const MEASURED& m, double expatSeconds) {
  const double mb = static_cast<double>(file.bytes) / 1e6;
  // The last figure is speed relative to expat, expat's time divided by this time: 0.5 s against 2
  // s prints 0.25x, so larger is faster. File sizes use units of 1,000,000 bytes, while the peak
  // is based on 1024.
  std::printf("  %-22s %8.2f s %10.0f rec/s %8.1f MB/s %8.1f MB peak %6.2fx expat%s\n", name,
              m.result.seconds, static_cast<double>(file.records) / m.result.seconds,
              mb / m.result.seconds, m.peakMegabytes,
              expatSeconds > 0 ? expatSeconds / m.result.seconds : 1.0,
              m.result.ok ? "" : "  FAILED");
}

// A variable that is set but empty counts as not set.
std::string EnvironmentText(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0 ? value : fallback;
}

// The single measurements of the file comment; the answer is the exit status.
int RunOne(int argc, char** argv) {
  const std::string mode = argv[1];
  if (mode == "--generate" && argc == 4) {
    // A megabyte is 1,000,000 bytes here, so 20 asks for at least 20,000,000 bytes.
    const SUBMISSION file = WriteSubmission(argv[3], std::atoll(argv[2]) * 1000 * 1000);
    std::printf("%s: %.1f MB, %u records\n", file.path.c_str(),
                static_cast<double>(file.bytes) / 1e6, file.records);
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: see the head of validation_bench.cpp\n");
    return 2;
  }
  SUBMISSION file{argv[2]};
  struct stat status {};
  if (stat(file.path.c_str(), &status) != 0) {
    std::perror(file.path.c_str());
    return 1;
  }
  file.bytes = status.st_size;
  RESULT result;
  if (mode == "--expat") {
    result = BareExpat(file);
  } else if (mode == "--one-shot" || mode == "--records") {
    const std::string library = argc > 3 ? argv[3] : NTDS_BENCH_VELMORA_LIBRARY;
    const std::string data = argc > 4 ? argv[4] : NTDS_BENCH_SAMPLE_DATA_DIR;
    char temp[] = "/tmp/validation_tmp.XXXXXX";
    if (mkdtemp(temp) == nullptr) return 1;
    ENGINE engine;
    if (!LoadEngine(library, data, temp, engine)) return 1;
    if (mode == "--one-shot") {
      result = OneShot(engine, file, file.path + ".csv");
      // OneShot compared the count with file.records, which is 0 for a file opened by name. Its
      // verdict is therefore replaced: at least one record counts as success. The record-by-record
      // mode below does the same.
      result.ok = result.records > 0;
    } else {
      result = RecordByRecord(engine, file);
      result.ok = result.records > 0;
    }
    engine.ShutdownKorvane();
    // rmdir removes the directory only if nothing is left in it.
    rmdir(temp);
  } else {
    std::fprintf(stderr, "usage: see the head of validation_bench.cpp\n");
    return 2;
  }
  std::printf("%s %.3f s, %lld records, %lld messages%s\n", mode.c_str(), result.seconds,
              static_cast<long long>(result.records), static_cast<long long>(result.messages),
              result.ok ? "" : "  FAILED");
  // Scripts can rely on the exit status: 0 for success, 1 for a failed measurement; wrong usage
  // returns 2 above.
  return result.ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A first argument starting with two dashes selects a single measurement in this process;
  // anything else is taken as the library path.
  if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) return RunOne(argc, argv);
  const std::string library = argc > 1 ? argv[1] : NTDS_BENCH_VELMORA_LIBRARY;
  const std::string data = argc > 2 ? argv[2] : NTDS_BENCH_SAMPLE_DATA_DIR;
  const int64_t largeMb = std::atoll(EnvironmentText("NTDS_BENCH_VALIDATION_MB", "200").c_str());
  const int64_t smallMb = std::atoll(EnvironmentText("NTDS_BENCH_SMALL_MB", "20").c_str());
  const bool keep = EnvironmentText("NTDS_BENCH_KEEP", "0") == "1";
  // The directory comes from NTDS_BENCH_DIR, then TMPDIR, then /tmp. mkdtemp below fills in the
  // X's inside this string's own buffer, so it cannot be const.
  std::string directory =
      EnvironmentText("NTDS_BENCH_DIR", EnvironmentText("TMPDIR", "/tmp")) + "/validation.XXXXXX";
  if (mkdtemp(directory.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string temp = directory + "/tmp";
  mkdir(temp.c_str(), 0777);
  std::printf("engine: %s\ndata:   %s\n", library.c_str(), data.c_str());

  bool allOk = true;
  for (const int64_t megabytes : {smallMb, largeMb}) {
    const SUBMISSION file =
        WriteSubmission(directory + "/ntds" + std::to_string(megabytes) + ".xml",
                        megabytes * 1000 * 1000);
    std::printf("\n%s: %.1f MB, %u records\n", file.path.c_str(),
                static_cast<double>(file.bytes) / 1e6, file.records);
    // Runs first because its time is the reference for the two engine measurements; its own line
    // therefore shows 1.00x.
    const MEASURED expat = InChild([&] { return BareExpat(file); });
    Print("bare expat", file, expat, expat.result.seconds);
    const std::string log = directory + "/log.csv";
    // The engine is loaded inside the child, so the parent never holds it and each run begins with
    // a fresh load. Loading happens before the clock starts, but its memory counts toward the
    // peak.
    const MEASURED oneShot = InChild([&] {
      ENGINE engine;
      if (!LoadEngine(library, data, temp, engine)) return RESULT{};
      return OneShot(engine, file, log);
    });
    Print("ValidateNtdsFile", file, oneShot, expat.result.seconds);
    const MEASURED records = InChild([&] {
      ENGINE engine;
      if (!LoadEngine(library, data, temp, engine)) return RESULT{};
      return RecordByRecord(engine, file);
    });
    Print("record by record", file, records, expat.result.seconds);
    std::printf("  start (syntax pre-pass, parts of the run): %.2f s; %lld messages, %.2f per "
                "record; log %.1f MB\n",
                records.result.startSeconds, static_cast<long long>(records.result.messages),
                static_cast<double>(records.result.messages) / file.records,
                static_cast<double>(oneShot.result.outputBytes) / 1e6);
    // One failed measurement makes the exit status 1, but the remaining ones still run.
    allOk = allOk && expat.result.ok && oneShot.result.ok && records.result.ok;
    if (!keep) {
      std::remove(file.path.c_str());
      // Both sizes write to the same log name, so the log of the small file is removed before the
      // large run unless files are kept.
      std::remove(log.c_str());
    }
  }
  // A relative name, so this concerns the current directory, and it happens even when the
  // generated files are kept.
  std::remove("NTDSFVR.NTS");
  if (!keep) {
    // The inner directory has to go first, since rmdir refuses one that still has entries.
    rmdir(temp.c_str());
    rmdir(directory.c_str());
  }
  return allOk ? 0 : 1;
}
