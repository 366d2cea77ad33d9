// The record's save and load commands as a vendor's product reaches them: the engine library
// loaded with dlopen, the record called through its SCHEMA interface only. The probe builds add
// a record of the sample schema made inside the library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ntds_schema.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr uint16_t kRoot = 0xFFFF;
const std::string kSchemaFile = NTDS_BINARY_DIR "/data/ntds/NTDS.KRZ";
const std::string kPropertiesFile = NTDS_BINARY_DIR "/data/ntds/NTDS.IDX";

using MAKE_RECORD = MEM_DM_SCHEMA*(const char*, const char*);
using DELETE_RECORD = void(MEM_DM_SCHEMA*);

// Owns one dlopen handle. It has to outlive each HOSTED_RECORD made from it, because the record's
// code and its delete function live in the library; the tests ensure this by declaring the library
// first.
class PROBE_LIBRARY {
 public:
  // RTLD_NOW resolves undefined functions at once, so a missing one fails here and not in the
  // middle of a command. RTLD_LOCAL keeps the library's symbols from resolving references in
  // libraries loaded later.
  explicit PROBE_LIBRARY(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    EXPECT_NE(handle_, nullptr) << dlerror();
  }
  ~PROBE_LIBRARY() {
    if (handle_ != nullptr) {
      EXPECT_EQ(dlclose(handle_), 0);
    }
  }
  PROBE_LIBRARY(const PROBE_LIBRARY&) = delete;
  PROBE_LIBRARY& operator=(const PROBE_LIBRARY&) = delete;

  // FUNCTION is a function type, not a pointer type. The cast checks nothing, so it must match the
  // signature of the export.
  template <typename FUNCTION>
  FUNCTION* Bind(const char* name) {
    // A null handle is not passed to dlsym, since on Linux that value means RTLD_DEFAULT and would
    // search the whole process.
    void* symbol = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<FUNCTION*>(symbol);
  }

 private:
  void* handle_;
};

// A record made by the library, seen only through SCHEMA.
class HOSTED_RECORD {
 public:
  // Members are initialized in declaration order, so the delete function is bound before the
  // record is made.
  explicit HOSTED_RECORD(PROBE_LIBRARY& library)
      : delete_(library.Bind<DELETE_RECORD>("SerialProbeDeleteRecord")),
        record_(library.Bind<MAKE_RECORD>("SerialProbeMakeRecord")(kSchemaFile.c_str(),
                                                                   kPropertiesFile.c_str())) {}
  // The library made the record and its pool, so the library also has to delete them.
  ~HOSTED_RECORD() { delete_(record_); }
  HOSTED_RECORD(const HOSTED_RECORD&) = delete;
  HOSTED_RECORD& operator=(const HOSTED_RECORD&) = delete;

  int16_t Run(const std::string& method) {
    return NtdsSchemaInterface(record_)->ExecuteMethod(kRoot, method.c_str());
  }
  std::string Text(const char* path) {
    SCHEMA* schema = NtdsSchemaInterface(record_);
    // Bounds the text that can be read to this buffer; the tests only ask for the short PatientId.
    char text[64] = {};
    EXPECT_EQ(schema->GetFieldText(schema->GetFieldIndexByName(path), text, sizeof text), 0);
    return text;
  }

 private:
  DELETE_RECORD* delete_;
  MEM_DM_SCHEMA* record_;
};

// Mixes the ways a value can be written: a bare string, a number, an object with val and an object
// with biu. The two Races rows use the bare and the val form, and the & in FacilityId needs
// escaping in XML.
constexpr const char* kInput =
    R"({"NtdsRecord": {"FacilityId": "F&1", "PatientId": {"val": "P-0001"},)"
    R"( "DateOfBirth": {"biu": 2}, "Age": 12, "AgeUnits": 2, "Races": [{"Race": "1"}, {"Race": {"val": "5"}}],)"
    R"( "HospitalArrivalDate": "20170305", "HospitalArrivalTime": "073000"}})";

TEST(SerializerHostTest, EveryFormRoundTripsThroughTheLoadedLibrary) {
  ScratchDirectory scratch;
  ScratchDirectory::WriteFile("in.json", kInput);
  PROBE_LIBRARY library(NTDS_VELMORA_SERIAL_PROBE);
  HOSTED_RECORD original(library);
  ASSERT_EQ(original.Run("LoadFrom.JSON:in.json"), 0);
  EXPECT_EQ(original.Text("PatientId"), "P-0001");
  // The reference for all three forms. Each copy is loaded from its own form but saved as XML
  // again, so one text comparison serves JSON, XML and BIN.
  EXPECT_EQ(original.Run("SaveTo.XML:original.xml"), 0);
  for (const char* form : {"JSON", "XML", "BIN"}) {
    SCOPED_TRACE(form);
    const std::string file = std::string("copy.") + form;
    EXPECT_EQ(original.Run(std::string("SaveTo.") + form + ":" + file), 0);
    // A new record for each form, so nothing loaded from an earlier form can hide a loss in this
    // one.
    HOSTED_RECORD copy(library);
    EXPECT_EQ(copy.Run(std::string("LoadFrom.") + form + ":" + file), 0);
    EXPECT_EQ(copy.Run("SaveTo.XML:copy.xml"), 0);
    EXPECT_EQ(ScratchDirectory::ReadFile("copy.xml"), ScratchDirectory::ReadFile("original.xml"));
  }
  // A value lost by the XML writer would be missing from both files and still compare equal, so
  // the reference itself is checked for the biu state and both races.
  const std::string xml = ScratchDirectory::ReadFile("original.xml");
  EXPECT_NE(xml.find("<DateOfBirth biu='2'>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Race>1</Race>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Race>5</Race>"), std::string::npos) << xml;
}

// Whatever the user's file holds or lacks, the host process goes on and the library's log tells
// why the command failed.
TEST(SerializerHostTest, FailedCommandsReturnToTheHost) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("lcl");
  // The file is empty, so only its presence can matter, and it is in place before the library is
  // loaded.
  ScratchDirectory::WriteFile("lcl/debug.flg", "");
  ScratchDirectory::WriteFile("in.json", kInput);
  // At 600004 bytes the file is larger than the 500000-byte pool that the probe gives a record.
  ScratchDirectory::WriteFile("huge.bdm", "BDM\x01" + std::string(600000, '\0'));
  // The explicit length of 10 keeps the embedded zero bytes; without it the string would end after
  // its first four bytes.
  ScratchDirectory::WriteFile("short.bdm", std::string("BDM\x01\0\0\0\0\x04\x0E", 10));
  ScratchDirectory::WriteFile("bad.xml", "<NtdsRecord><Age>1</NtdsRecord>");
  ScratchDirectory::WriteFile("bad.json", R"({"NtdsRecord": [}})");
  {
    // The inner block destroys the record and then closes the library before the log is read.
    PROBE_LIBRARY library(NTDS_VELMORA_SERIAL_PROBE);
    HOSTED_RECORD record(library);
    ASSERT_EQ(record.Run("LoadFrom.JSON:in.json"), 0);
    const struct {
      const char* method;
      int16_t result;
    } kCases[] = {
        {"LoadFrom.XML:missing.xml", -1},  {"LoadFrom.JSON:missing.json", -1},
        {"LoadFrom.BIN:missing.bdm", -12}, {"LoadFrom.BIN:huge.bdm", -12},
        {"LoadFrom.BIN:short.bdm", -11},   {"LoadFrom.XML:bad.xml", -1},
        {"LoadFrom.JSON:bad.json", -1},    {"LoadFrom.TXT:in.json", -1},
        {"SaveTo.XML:none/a.xml", -1},     {"SaveTo.JSON:none/a.json", -1},
        {"SaveTo.BIN:none/a.bdm", -1},     {"SaveTo.JSON(x):a.json", -9},
    };
    // All cases run on the same record, so each failure also has to leave it usable for the next
    // command. The TXT case names a file that exists, so its type is what gets refused.
    for (const auto& c : kCases) EXPECT_EQ(record.Run(c.method), c.result) << c.method;
    // What was read before stays; the failed loads left their partial values.
    EXPECT_EQ(record.Text("PatientId"), "P-0001");
  }
  const std::string log = ScratchDirectory::ReadFile("velmora.LOG");
  // Only fragments are searched for, so the text around them in the log may change.
  for (const char* text :
       {"Can not access \"missing.xml\"", "Can not access \"missing.json\"",
        "Can not access \"missing.bdm\"", "bytes left to load it into",
        "Bad format - Not enough data", "Error parsing XML(line 1)",
        "Error parsing JSON: ", "Error: Unknown file type TXT:in.json",
        "Can not create \"none/a.xml\"", "Can not create \"none/a.bdm\"", "Unknown option x"}) {
    EXPECT_NE(log.find(text), std::string::npos) << text << " in\n" << log;
  }
}

TEST(SerializerHostTest, TheSecondBuildHasNoSerializer) {
  ScratchDirectory scratch;
  ScratchDirectory::WriteFile("in.json", kInput);
  PROBE_LIBRARY library(NTDS_TINSARK_SERIAL_PROBE);
  HOSTED_RECORD record(library);
  // The same input loads with 0 in the first test, so the -1 here comes from the build and not
  // from the file.
  EXPECT_EQ(record.Run("LoadFrom.JSON:in.json"), -1);
  EXPECT_EQ(record.Run("SaveTo.JSON:out.json"), -1);
  EXPECT_FALSE(ScratchDirectory::Exists("out.json"));
}

}  // namespace
