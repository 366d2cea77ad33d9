// The sample schema's record (build/data/ntds) as the engine holds it, in a pool of its own, and
// a filling of it with values of several kinds, list rows and a special state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "datamodel/krz2_defined_mem_dm_schema.h"
#include "datamodel/schema_repeating_field.h"
#include "foundation/pool.h"

// The engine's record pool.
inline constexpr int32_t kSampleRecordPoolSize = 500000;

// Owns both the pool and the record placed in it. pool_ is destroyed after the destructor's body
// has run, so the record is deleted while its memory still exists.
class SAMPLE_RECORD {
 public:
  SAMPLE_RECORD() : pool_(kSampleRecordPoolSize) {
    // NTDS_BINARY_DIR has to be a string literal, as it is joined to the next one at compile time.
    const std::string data = NTDS_BINARY_DIR "/data/ntds";
    record_ = new (&pool_)
        KRZ2_DEFINED_MEM_DM_SCHEMA((data + "/NTDS.KRZ").c_str(), 0, (data + "/NTDS.IDX").c_str());
  }
  ~SAMPLE_RECORD() {
    delete record_;
    // Anything still allocated from the pool once the record is gone fails the test here.
    EXPECT_EQ(pool_.Used(), 0);
  }
  // A copy would hold the same record_ pointer and delete it a second time.
  SAMPLE_RECORD(const SAMPLE_RECORD&) = delete;
  SAMPLE_RECORD& operator=(const SAMPLE_RECORD&) = delete;

  KRZ2_DEFINED_MEM_DM_SCHEMA* Record() const { return record_; }
  SCHEMA_FIELD* Root() const { return record_->GetRootField(); }
  SCHEMA_FIELD* Field(const char* path) const {
    SCHEMA_FIELD* field = record_->FindField(path);
    EXPECT_NE(field, nullptr) << path;
    return field;
  }
  void Set(const char* path, const char* text) const {
    // A failed ASSERT returns from this function only; the caller carries on with its next
    // statement.
    ASSERT_EQ(Field(path)->SetText(text), 0) << path;
  }
  // The row must be begun before Set, because the empty brackets in a path such as "Races[].Race"
  // address the row being edited, and SaveRow then stores it.
  void AppendRow(const char* list, const char* path, const char* text) const {
    auto* rows = static_cast<SCHEMA_BASE_LIST_FIELD*>(Field(list));
    ASSERT_EQ(rows->AppendRow(), 0);
    Set(path, text);
    ASSERT_EQ(rows->SaveRow(), 0);
  }
  POOL* Pool() { return &pool_; }

 private:
  POOL pool_;
  KRZ2_DEFINED_MEM_DM_SCHEMA* record_ = nullptr;
};

// The "&" in the first value makes the XML path escape and restore a character, and Races gets two
// rows so that their order counts.
inline void FillSample(const SAMPLE_RECORD& record) {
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
