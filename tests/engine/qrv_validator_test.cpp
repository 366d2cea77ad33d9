#include "engine/qrv_validator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine_frame.h"
#include "tests/engine/sample_run_fixture.h"

namespace {

using TEXTS = std::vector<std::string>;

constexpr const char* kMenuSex = "1|1101|Sex|Value is not a valid menu option";

using ValidatorTest = ENGINE_SAMPLE_TEST;

// A record of the sample schema other than the run's, as a C++ host may build one.
class CALLER_RECORD {
 public:
  CALLER_RECORD() : pool_(kRecordPoolSize) {
    ENGINE_FILE_PATH schema;
    ENGINE_FILE_PATH properties;
    record_ = new (&pool_) KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT(
        MakeDataFilePath("NTDS.KRZ", schema), 0, MakeDataFilePath("NTDS.IDX", properties));
  }
  ~CALLER_RECORD() { delete record_; }
  CALLER_RECORD(const CALLER_RECORD&) = delete;
  CALLER_RECORD& operator=(const CALLER_RECORD&) = delete;

  KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT* Get() const { return record_; }
  void Set(const char* path, const char* text) const {
    ASSERT_EQ(record_->GetField(path)->SetText(text), 0) << path;
  }

 private:
  POOL pool_;
  KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT* record_;
};

std::string Text(MEM_DM_SCHEMA* record, const char* path) {
  const STANDARD_READ_BUFFER text = record->GetField(path)->GetTextBuffer();
  return text.Text();
}

// Another record is copied over a blanked run record, its modified marks with it, so that what
// the run's record held before is gone and what the caller never set counts as absent; the same
// record validated twice gives the same messages.
TEST_F(ValidatorTest, InMemoryRecordOfTheCallerIsCopied) {
  CALLER_RECORD caller;
  auto* validator = new (SessionPool) QRV_VALIDATOR;
  ASSERT_EQ(validator->StartMdm(4), 0);
  MEM_DM_SCHEMA* own = validator->GetSchema();
  ASSERT_NE(own, nullptr);
  ASSERT_NE(own, caller.Get());
  ASSERT_EQ(own->GetField("Age")->SetText("50"), 0);
  caller.Set("PatientId", "C1");
  caller.Set("Sex", "9");
  std::vector<TEXTS> passes;
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(validator->ValidateMdmRecord(caller.Get()), 0);
    const TEXTS& messages = passes.emplace_back(SAMPLE_RUN::Messages(validator->RecordStore()));
    EXPECT_NE(std::find(messages.begin(), messages.end(), kMenuSex), messages.end());
    EXPECT_EQ(validator->CountFieldMessages("Sex"), 1);
    EXPECT_EQ(Text(own, "PatientId"), "C1");
    EXPECT_EQ(own->GetField("Sex")->IsModified(), 1);
    EXPECT_EQ(own->GetField("Age")->IsBlank(), 1);
    EXPECT_EQ(own->GetField("Age")->IsModified(), 0);
  }
  EXPECT_EQ(passes[0], passes[1]);
  delete validator;
}

}  // namespace
