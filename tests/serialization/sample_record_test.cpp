#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/krz2_defined_mem_dm_schema.h"
#include "datamodel/schema_repeating_field.h"
#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "serialization/dm_binary_format_reader.h"
#include "serialization/dm_binary_format_writer.h"
#include "serialization/xml_to_mem_dm_handler.h"
#include "tests/serialization/captured_handler.h"
#include "tests/serialization/record_xml_files.h"
#include "tests/serialization/serial_record.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr int32_t kSampleRecordPoolSize = 500000;

// The sample schema's record as the engine holds it, in a pool of its own.
class SAMPLE_RECORD {
 public:
  SAMPLE_RECORD() : pool_(kSampleRecordPoolSize) {
    const std::string data = NTDS_BINARY_DIR "/data/ntds";
    record_ = new (&pool_) KRZ2_DEFINED_MEM_DM_SCHEMA((data + "/NTDS.KRZ").c_str(), 0,
                                                      (data + "/NTDS.IDX").c_str());
  }
  ~SAMPLE_RECORD() {
    delete record_;
    EXPECT_EQ(pool_.Used(), 0);
  }

  SCHEMA_FIELD* Root() const { return record_->GetRootField(); }
  SCHEMA_FIELD* Field(const char* path) const {
    SCHEMA_FIELD* field = record_->FindField(path);
    EXPECT_NE(field, nullptr) << path;
    return field;
  }
  void Set(const char* path, const char* text) const {
    ASSERT_EQ(Field(path)->SetText(text), 0) << path;
  }
  void AppendRow(const char* list, const char* path, const char* text) const {
    auto* rows = static_cast<SCHEMA_BASE_LIST_FIELD*>(Field(list));
    ASSERT_EQ(rows->AppendRow(), 0);
    Set(path, text);
    ASSERT_EQ(rows->SaveRow(), 0);
  }

 private:
  POOL pool_;
  KRZ2_DEFINED_MEM_DM_SCHEMA* record_ = nullptr;
};

void FillSample(const SAMPLE_RECORD& record) {
  record.Set("FacilityId", "F&1");
  record.Set("PatientId", "P-0001");
  ASSERT_EQ(record.Field("DateOfBirth")->SetUnknown(), 0);
  record.Set("Age", "12");
  record.Set("AgeUnits", "2");
  record.AppendRow("Races", "Races[].Race", "1");
  record.AppendRow("Races", "Races[].Race", "5");
  record.Set("HospitalArrivalDate", "20170305");
  record.Set("HospitalArrivalTime", "073000");
  record.AppendRow("HospitalProcedures", "HospitalProcedures[].HospitalProcedureIcd10", "0BH17EZ");
}

// A record of the sample schema comes back field by field through both formats.
TEST(SampleRecordTest, RoundTripsThroughXmlAndBdm) {
  const std::string schema = NTDS_BINARY_DIR "/data/ntds/NTDS.KRZ";
  ASSERT_EQ(FileAccess(schema.c_str(), 0), 0) << schema << " is not built";
  ScratchDirectory scratch;
  CAPTURED_HANDLER messages;
  SAMPLE_RECORD original;
  FillSample(original);

  ExpectExpatParses(SaveRecordXml(original.Root()));
  {
    SAMPLE_RECORD loaded;
    POOL pool(40000);
    XML_TO_MEM_DM_HANDLER* reader = new (&pool) XML_TO_MEM_DM_HANDLER(&messages);
    reader->Populater()->SetRootField(loaded.Root());
    reader->Populater()->SetRootNameOptional(0);
    EXPECT_EQ(reader->ParseFile(kRecordXmlFile), 0);
    delete reader;
    EXPECT_EQ(DumpTree(loaded.Root()), DumpTree(original.Root()));
  }
  {
    POOL pool(16000);
    DM_BINARY_FORMAT_WRITER* writer = new (&pool) DM_BINARY_FORMAT_WRITER(messages);
    EXPECT_GT(writer->WriteToFile("REC.BDM", original.Root(), 3), 0);
    delete writer;
    const std::string image = ScratchDirectory::ReadFile("REC.BDM");
    SAMPLE_RECORD loaded;
    DM_BINARY_FORMAT_READER reader(messages);
    EXPECT_EQ(reader.Read(image.data(), static_cast<uint32_t>(image.size()), loaded.Root(), 3,
                          INT32_MAX),
              0);
    EXPECT_EQ(DumpTree(loaded.Root()), DumpTree(original.Root()));
  }
  EXPECT_EQ(messages.Text(), "");
}

}  // namespace
