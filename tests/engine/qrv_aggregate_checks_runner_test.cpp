#include "engine/qrv_aggregate_checks_runner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_frame.h"
#include "tests/engine/sample_run_fixture.h"
#include "tests/support/expect_fatal.h"

namespace {

using TEXTS = std::vector<std::string>;
using NUMBERS = std::vector<uint32_t>;

// One record as the aggregate checks see it; "" leaves a field blank, a null patient takes
// "P" and the record's place, so that records are distinct unless a test repeats one.
// Complications: a value, "?" Unknown, "" a row left blank.
struct RECORD {
  const char* facility = "F1";
  const char* patient = nullptr;
  const char* modified = "20170305073000";
  const char* arrival = "20170305";
  std::vector<std::string> complications = {};
};

class AggregateChecksTest : public ENGINE_SAMPLE_TEST {
 protected:
  void Fill(SAMPLE_RUN& run, const RECORD& record, size_t place) {
    run.BeginRecord();
    run.Set("FacilityId", record.facility);
    std::string patient = "P";
    patient += std::to_string(place);
    run.Set("PatientId", record.patient != nullptr ? record.patient : patient);
    run.Set("LastModifiedDateTime", record.modified);
    run.Set("HospitalArrivalDate", record.arrival);
    for (const std::string& state : record.complications) {
      run.AppendRow("HospitalComplications", {{"HospitalComplication", state}});
    }
  }

  // The message numbers each record adds to the aggregate store.
  std::vector<NUMBERS> Check(SAMPLE_RUN& run, QRV_AGGREGATE_CHECKS_RUNNER* runner,
                             const std::vector<RECORD>& records) {
    std::vector<NUMBERS> added;
    for (const RECORD& record : records) {
      const uint32_t before = run.AggregateStore()->Total();
      Fill(run, record, ++placed_);
      EXPECT_EQ(runner->CheckRecord(), 0);
      added.push_back(NumbersFrom(run, before));
    }
    return added;
  }

  static NUMBERS NumbersFrom(SAMPLE_RUN& run, uint32_t first) {
    NUMBERS numbers;
    for (uint32_t index = first + 1; index <= run.AggregateStore()->Total(); ++index) {
      uint32_t type = 0;
      uint32_t number = 0;
      char tag[256];
      char text[512];
      run.AggregateStore()->GetEntry(index, &type, 0, &number, tag, sizeof tag, text, sizeof text);
      numbers.push_back(number);
    }
    return numbers;
  }

  static RECORD WithFacility(const char* facility) {
    RECORD record;
    record.facility = facility;
    return record;
  }

  size_t placed_ = 0;
};

TEST_F(AggregateChecksTest, PerRecordMessagesOncePerReset) {
  struct CASE {
    const char* name;
    std::vector<RECORD> records;
    std::vector<NUMBERS> added;
  };
  RECORD noFacility;
  noFacility.facility = "";
  RECORD y2016;
  y2016.arrival = "20161231";
  RECORD noArrival;
  noArrival.arrival = "";
  RECORD p7;
  p7.patient = "P7";
  RECORD p7Later = p7;
  p7Later.modified = "20170305073100";
  RECORD p7NoStamp = p7;
  p7NoStamp.modified = "";
  const CASE cases[] = {
      {"facilities F1 F1 F2 F3",
       {WithFacility("F1"), WithFacility("F1"), WithFacility("F2"), WithFacility("F3")},
       {{}, {}, {9901}, {}}},
      {"the first valued facility counts; case matters",
       {noFacility, WithFacility("F1"), WithFacility("f1")},
       {{}, {}, {9901}}},
      {"arrival years 2017 2016 2017",
       {RECORD{}, noArrival, y2016, RECORD{}},
       {{}, {}, {9902}, {}}},
      {"the same identity twice, then again", {p7, p7, p7}, {{}, {9903}, {}}},
      {"last modified a minute apart, or absent",
       {p7, p7Later, p7NoStamp, p7NoStamp},
       {{}, {}, {}, {}}},
  };
  for (const CASE& c : cases) {
    SAMPLE_RUN run;
    QRV_AGGREGATE_CHECKS_RUNNER* runner = run.Aggregates();
    runner->Start();
    EXPECT_EQ(Check(run, runner, c.records), c.added) << c.name;
    EXPECT_EQ(runner->RecordsChecked(), c.records.size()) << c.name;
  }
}

TEST_F(AggregateChecksTest, MessagesComeFromTheRegistry) {
  SAMPLE_RUN run;
  QRV_AGGREGATE_CHECKS_RUNNER* runner = run.Aggregates();
  runner->Start();
  RECORD second = WithFacility("F2");
  second.arrival = "20160101";
  second.patient = "P7";
  RECORD third = second;
  Check(run, runner, {RECORD{}, second, third});
  EXPECT_EQ(run.AggregateMessages(),
            (TEXTS{"1|9901|FacilityId|The file holds records of more than one facility",
                   "2|9902|HospitalArrivalDate|The file holds records of more than one "
                   "ED/Hospital Arrival year",
                   "1|9903|PatientId|The file holds the same record (facility, patient and last "
                   "modification) more than once"}));
  for (uint16_t flag : {1, 2, 3}) EXPECT_EQ(runner->IsReported(flag), 1) << flag;
  EXPECT_EQ(runner->IsReported(4), 0);
}

// The processor hands every record to the checks, which work only while active.
TEST_F(AggregateChecksTest, InactiveChecksDoNothing) {
  SAMPLE_RUN run;
  for (const char* facility : {"F1", "F2"}) {
    Fill(run, WithFacility(facility), ++placed_);
    run.Processor()->ValidateRecord(1);
  }
  EXPECT_EQ(run.Aggregates()->RecordsChecked(), 0u);
  run.Aggregates()->Start();
  for (const char* facility : {"F1", "F2"}) {
    Fill(run, WithFacility(facility), ++placed_);
    run.Processor()->ValidateRecord(1);
  }
  EXPECT_EQ(run.AggregateStore()->Total(), 1u);
  EXPECT_EQ(run.Aggregates()->RecordsChecked(), 2u);
}

// Stop freezes the state; Start and Clear begin afresh and empty the store.
TEST_F(AggregateChecksTest, StopStartAndClear) {
  SAMPLE_RUN run;
  QRV_AGGREGATE_CHECKS_RUNNER* runner = run.Aggregates();
  runner->Start();
  Check(run, runner, {WithFacility("F1"), WithFacility("F2")});
  runner->Stop();
  EXPECT_EQ(Check(run, runner, {WithFacility("F3")}), std::vector<NUMBERS>{{}});
  EXPECT_EQ(runner->RecordsChecked(), 2u);
  runner->Start();
  EXPECT_EQ(run.AggregateStore()->Total(), 0u);
  EXPECT_EQ(Check(run, runner, {WithFacility("F2"), WithFacility("F2"), WithFacility("F1")}),
            (std::vector<NUMBERS>{{}, {}, {9901}}));
  runner->Clear();
  EXPECT_EQ(run.AggregateStore()->Total(), 0u);
  EXPECT_EQ(runner->IsReported(1), 0);
  EXPECT_EQ(Check(run, runner, {WithFacility("F1"), WithFacility("F5")}),
            (std::vector<NUMBERS>{{}, {9901}}));
}

// A record counts as open at its first complication row that is Unknown; 9908 needs more than one
// record in ten, at every Finish. (A stored row loads unmodified, so a blank one never counts.)
TEST_F(AggregateChecksTest, ComplicationRate) {
  struct CASE {
    const char* name;
    std::vector<std::vector<std::string>> open;  // complication rows of the first records
    int others;                                  // records without complication rows
    uint32_t openRecords;
    bool raised;
  } cases[] = {
      {"1 of 10", {{"?"}}, 9, 1, false},
      {"2 of 19", {{"?"}, {"1", "?", "?"}}, 17, 2, true},
      {"rows that hold values or are blank", {{"1", "2"}, {""}, {"1"}}, 0, 0, false},
      {"an Unknown row after others", {{"", "1", "?"}}, 5, 1, true},
  };
  for (const CASE& c : cases) {
    SAMPLE_RUN run;
    QRV_AGGREGATE_CHECKS_RUNNER* runner = run.Aggregates();
    runner->Start();
    std::vector<RECORD> records;
    for (const auto& rows : c.open) {
      RECORD record;
      record.complications = rows;
      records.push_back(record);
    }
    records.resize(records.size() + static_cast<size_t>(c.others));
    Check(run, runner, records);
    EXPECT_EQ(runner->RecordsWithOpenComplications(), c.openRecords) << c.name;
    const uint32_t before = run.AggregateStore()->Total();
    for (int finish = 0; finish < 2; ++finish) {
      runner->Finish();
      EXPECT_EQ(NumbersFrom(run, before + static_cast<uint32_t>(finish * (c.raised ? 1 : 0))),
                c.raised ? NUMBERS{9908} : NUMBERS{})
          << c.name;
    }
  }
}

TEST_F(AggregateChecksTest, FinishWithoutRecordsRaisesNothing) {
  SAMPLE_RUN run;
  run.Aggregates()->Finish();
  run.Aggregates()->Start();
  run.Aggregates()->Finish();
  EXPECT_EQ(run.AggregateStore()->Total(), 0u);
}

// The runner's own predot checker accumulates the records checked while active; the end of the
// file raises each of 9904 to 9907 once per reset, from what the sample PDOTLKUP.IDX holds
// (190202 of the 1998 dictionary, 110202 of the 2005 one).
TEST_F(AggregateChecksTest, EndOfFileChecksOfTheAisVersionsAndDictionaries) {
  SAMPLE_RUN run;
  auto* runner = new (SessionPool) QRV_AGGREGATE_CHECKS_RUNNER(run.Record(), run.AggregateStore());
  const auto check = [&](const char* version, const char* predot) {
    run.BeginRecord();
    run.Set("AisVersion", version);
    run.AppendRow("AisCodes", {{"AisPredot", predot}});
    EXPECT_EQ(runner->CheckRecord(), 0);
  };
  runner->Start();
  check("5", "110202");
  check("5", "110202");
  runner->Stop();
  // Not accumulated: it would make the file one of version 6.
  check("6", "110202");
  runner->Finish();
  EXPECT_EQ(NumbersFrom(run, 0), NUMBERS{9906});
  runner->Finish();
  EXPECT_EQ(run.AggregateStore()->Total(), 1u);

  runner->Start();
  check("6", "190202");
  check("4", "190202");
  runner->Finish();
  EXPECT_EQ(run.AggregateMessages(),
            TEXTS{"2|9904|AisVersion|The file holds records of more than one AIS Version"});

  runner->Clear();
  runner->Start();
  check("6", "190202");
  check("6", "110202");
  runner->Finish();
  EXPECT_EQ(NumbersFrom(run, 0), (NUMBERS{9905, 9907}));
  delete runner;
}

// The complication walk needs a list: a schema that holds another kind of field under the name
// does not match the checks and ends the process at the first record checked.
TEST_F(AggregateChecksTest, ComplicationsThatAreNoListEndTheProcess) {
  ENGINE_TEST_RECORD record(R"(
table Rec
  text FacilityId max=20
  text PatientId max=20
  datetime LastModifiedDateTime
  date HospitalArrivalDate
  byte HospitalComplications
  byte AisVersion
  list AisCodes
    aggregate item
      long AisPredot
)");
  auto* store = new (SessionPool) QRV_MESSAGE_PROCESSOR(4);
  auto* runner = new (SessionPool) QRV_AGGREGATE_CHECKS_RUNNER(record.Get(), store);
  runner->Start();
  ExpectFatal([&] { runner->CheckRecord(); }, "Not a list field HospitalComplications");
  delete runner;
  delete store;
}

// The record-id index is a temporary file of the run's directory, made only when the checks
// start and deleted with the runner.
TEST_F(AggregateChecksTest, IndexFileOnlyOnceStarted) {
  const size_t before = ScratchFiles().size();
  {
    SAMPLE_RUN run;
    const size_t withRun = ScratchFiles().size();
    run.Aggregates()->Clear();
    run.Aggregates()->Stop();
    EXPECT_EQ(ScratchFiles().size(), withRun);
    run.Aggregates()->Start();
    run.Aggregates()->Start();
    EXPECT_EQ(ScratchFiles().size(), withRun + 1);
  }
  EXPECT_EQ(ScratchFiles().size(), before);
}

// Identities too long for the index keep a fitting form that tells them apart.
TEST_F(AggregateChecksTest, LongRecordIdentities) {
  const std::string longId(200, 'F');
  RECORD_IDENTITY_KEY key;
  RECORD_IDENTITY_KEY other;
  QRV_AGGREGATE_CHECKS_RUNNER::RecordIdentityKey("F1", "P7", 42799.3125, key);
  EXPECT_STREQ(key, "RECORD_ID_CHECK.F1:P7:42799.312500");
  QRV_AGGREGATE_CHECKS_RUNNER::RecordIdentityKey(longId.c_str(), "P7", 42799.3125, key);
  QRV_AGGREGATE_CHECKS_RUNNER::RecordIdentityKey(longId.c_str(), "P8", 42799.3125, other);
  EXPECT_EQ(std::strlen(key), kMaxPlainIdentityKey);
  EXPECT_EQ(std::string(key).substr(0, kIdentityKeyPrefix + 1),
            "RECORD_ID_CHECK." + longId.substr(0, kIdentityKeyPrefix - 16) + "#");
  EXPECT_STRNE(key, other);
  // The boundary: a key of exactly the plain length stays as it is.
  const std::string fits(kMaxPlainIdentityKey - std::strlen("RECORD_ID_CHECK.:P:1.000000"), 'x');
  QRV_AGGREGATE_CHECKS_RUNNER::RecordIdentityKey(fits.c_str(), "P", 1.0, key);
  EXPECT_EQ(std::string(key), "RECORD_ID_CHECK." + fits + ":P:1.000000");

  // Through the checks, on a record whose identifiers may be that long.
  ENGINE_TEST_RECORD record(R"(
table Rec
  text FacilityId max=300
  text PatientId max=300
  datetime LastModifiedDateTime
  date HospitalArrivalDate
  list HospitalComplications
    aggregate item
      byte HospitalComplication biu=1
  byte AisVersion
  list AisCodes
    aggregate item
      long AisPredot
)");
  auto* store = new (SessionPool) QRV_MESSAGE_PROCESSOR(4);
  auto* runner = new (SessionPool) QRV_AGGREGATE_CHECKS_RUNNER(record.Get(), store);
  runner->Start();
  const std::string patientA = std::string(250, 'P') + "A";
  const std::string patientB = std::string(250, 'P') + "B";
  for (const std::string* patient : {&patientA, &patientB, &patientA}) {
    record->GetRootField()->SetBlank();
    record.Field("FacilityId")->SetText(longId.c_str());
    record.Field("PatientId")->SetText(patient->c_str());
    record.Field("LastModifiedDateTime")->SetText("20170305073000");
    runner->CheckRecord();
  }
  EXPECT_EQ(SAMPLE_RUN::Messages(store),
            TEXTS{"1|9903|PatientId|The file holds the same record (facility, patient and last "
                  "modification) more than once"});
  delete runner;
  delete store;
}

}  // namespace
