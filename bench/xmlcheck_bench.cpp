// The XML syntax checker's ParseFile against expat without handlers, on one generated NTDS-like
// file of at least 100 MB (NTDS_BENCH_XML_MB sets another size) written to a temporary
// directory at start and deleted at the end. Reports throughput and the peak resident memory
// of each run (the high-water mark is reset before it where the kernel allows), and the cost of
// making a parse manager.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "foundation/file_layer.h"
#include "foundation/message_handler.h"
#include "foundation/pool.h"
#include "foundation/xml_handlers.h"
#include "foundation/xml_parse_manager.h"

namespace {

std::string BenchDirectory;
std::string BenchFile;
int64_t BenchFileSize = 0;

// Writes records of the shape a registry exports: one element per field, list items as repeated
// children, biu attributes, CR LF line ends, an entity reference now and then.
void WriteNtdsLikeFile(const std::string& path, int64_t minimumBytes) {
  static const char* const kFields[] = {
      "FacilityId", "PatientId", "DateOfBirth", "Age", "AgeUnits", "Sex", "Race", "Ethnicity",
      "InjuryIncidentDate", "InjuryIncidentTime", "WorkRelated", "PatientsOccupation",
      "Icd10PrimaryExternalCauseCode", "Icd10PlaceOfOccurrenceExternalCauseCode", "IncidentCountry",
      "IncidentLocationZip", "IncidentCity", "ProtectiveDevices", "TransportMode", "InterFacilityTransfer",
      "EdArrivalDate", "EdArrivalTime", "SbpEd", "PulseRateEd", "RespiratoryRateEd", "TemperatureEd",
      "GcsEye", "GcsVerbal", "GcsMotor", "TotalGcs", "AlcoholScreen", "EdDischargeDisposition",
      "HospitalDischargeDate", "HospitalDischargeTime", "TotalIcuLos", "TotalVentilatorDays"};
  static const char* const kValues[] = {"1", "42", "20240117", "13:45", "V43.52XA", "Blunt &amp; fall",
                                         "US", "89014", "Las Vegas", "3", "Y92.410", "36.8"};
  std::ofstream out(path, std::ios::binary);
  std::string chunk;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<NtdsRecords NTDSVersion=\"2024\" Icd10Edition=\"US\">\r\n";
  int64_t written = 0;
  uint32_t n = 0;
  while (written < minimumBytes) {
    chunk.clear();
    chunk += "  <NtdsRecord>\r\n";
    for (const char* field : kFields) {
      ++n;
      if (n % 17 == 0) {
        chunk += std::string("    <") + field + " biu=\"2\"/>\r\n";
      } else {
        chunk += std::string("    <") + field + ">" + kValues[n % 12] + "</" + field + ">\r\n";
      }
    }
    chunk += "    <Comorbidities>\r\n";
    for (int i = 0; i < 4; ++i) chunk += "      <Comorbidity>" + std::to_string((n + i) % 30) + "</Comorbidity>\r\n";
    chunk += "    </Comorbidities>\r\n";
    if (n % 50 == 0) chunk += "    <!-- checked by the registry -->\r\n";
    chunk += "  </NtdsRecord>\r\n";
    out << chunk;
    written += static_cast<int64_t>(chunk.size());
  }
  out << "</NtdsRecords>\r\n";
}

// The resident high-water mark in MB, after resetting it when the kernel allows.
void ResetPeakMemory() {
  const int fd = open("/proc/self/clear_refs", O_WRONLY);
  if (fd < 0) return;
  if (write(fd, "5", 1) < 0) {
    // Older kernels: the mark then covers the whole process.
  }
  close(fd);
}

double PeakMemoryMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  }
  return 0;
}

void ReportThroughputAndMemory(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * BenchFileSize);
  state.counters["MB_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(BenchFileSize) / 1e6,
      benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = PeakMemoryMegabytes();
}

class NO_OUTPUT_MESSAGE_HANDLER : public BASE_MESSAGE_HANDLER {
 public:
  void Write(const char*) override {}
};

// As a validation run's syntax pre-pass: a message handler, the manager and the basic document
// handler, made once per run.
void BM_CheckerParseFile(benchmark::State& state) {
  ResetPeakMemory();
  POOL pool(65536);
  for (auto _ : state) {
    MESSAGE_HANDLER* messages = new (&pool) NO_OUTPUT_MESSAGE_HANDLER();
    XML_PARSE_MANAGER* manager = new (&pool) XML_PARSE_MANAGER(messages);
    XML_DOCUMENT_HANDLER* document = new (&pool) BASIC_XML_DOCUMENT_HANDLER();
    manager->SetDocumentHandler(document);
    const int16_t result = manager->ParseFile(BenchFile.c_str());
    delete document;
    delete manager;
    delete messages;
    if (result != 0) state.SkipWithError("the checker refused the file");
  }
  ReportThroughputAndMemory(state);
}

// expat with no handlers, fed in chunks of the checker's read size.
void BM_ExpatNoHandlers(benchmark::State& state) {
  ResetPeakMemory();
  static char buffer[65536];
  for (auto _ : state) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    const int fd = open(BenchFile.c_str(), O_RDONLY);
    bool ok = fd >= 0;
    for (ssize_t n; ok && (n = read(fd, buffer, sizeof buffer)) > 0;) {
      ok = XML_Parse(parser, buffer, static_cast<int>(n), 0) == XML_STATUS_OK;
    }
    ok = ok && XML_Parse(parser, buffer, 0, 1) == XML_STATUS_OK;
    if (fd >= 0) close(fd);
    XML_ParserFree(parser);
    if (!ok) state.SkipWithError("expat refused the file");
  }
  ReportThroughputAndMemory(state);
}

// Making and destroying a parse manager, as every validation run does once.
void BM_ParseManagerConstruction(benchmark::State& state) {
  POOL pool(4096);
  MESSAGE_HANDLER* messages = new (&pool) NO_OUTPUT_MESSAGE_HANDLER();
  for (auto _ : state) {
    XML_PARSE_MANAGER* manager = new (&pool) XML_PARSE_MANAGER(messages);
    benchmark::DoNotOptimize(manager);
    delete manager;
  }
  delete messages;
}

BENCHMARK(BM_CheckerParseFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ParseManagerConstruction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpatNoHandlers)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  CreateGlobalPool(kGlobalPoolSize);
  FilePool = new POOL(kFilePoolSize);
  InitFileSystem();

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/xmlcheck_bench.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  BenchDirectory = pattern;
  BenchFile = BenchDirectory + "/records.xml";
  const char* megabytes = std::getenv("NTDS_BENCH_XML_MB");
  const long size = megabytes != nullptr ? std::strtol(megabytes, nullptr, 10) : 100;
  WriteNtdsLikeFile(BenchFile, int64_t{size > 0 ? size : 100} * 1000 * 1000);
  {
    std::ifstream in(BenchFile, std::ios::binary | std::ios::ate);
    BenchFileSize = static_cast<int64_t>(in.tellg());
  }
  std::printf("file: %s, %.1f MB\n", BenchFile.c_str(), static_cast<double>(BenchFileSize) / 1e6);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::remove(BenchFile.c_str());
  rmdir(BenchDirectory.c_str());
  TermFileSystem();
  delete FilePool;
  DeleteGlobalPool();
  return 0;
}
