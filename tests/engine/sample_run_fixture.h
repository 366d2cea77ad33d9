// The engine's tests on the sample data directory: the parts a validation run builds before its
// reader (field-status store, record and aggregate stores, record processor on NTDS.KRZ), the
// per-record resets of a run, and the stored messages as texts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/qrv_message_processor.h"
#include "engine/qrv_validator_processor.h"
#include "tests/engine/engine_data_files.h"
#include "tests/engine/engine_test_fixture.h"

// ENGINE_TEST with DataPath on the sample data and the library's handler a CAPTURED_MESSAGES.
class ENGINE_SAMPLE_TEST : public ENGINE_TEST {
 protected:
  ENGINE_SAMPLE_TEST();
  ~ENGINE_SAMPLE_TEST() override;

  // The lines the library's handler received but for the country context's information lines
  // (every record's warning checks write them), emptied.
  std::vector<std::string> LibraryLines() {
    std::vector<std::string> lines;
    for (std::string& line : libraryLines_->Take()) {
      if (!IsCountryContextLine(line)) lines.push_back(std::move(line));
    }
    return lines;
  }

 private:
  static bool IsCountryContextLine(const std::string& line) {
    return line.starts_with("I:HomeCountry ") || line.starts_with("I:IncidentCountry ") ||
           line.starts_with("I:Using countryField override ");
  }

  POOL handlerPool_;
  CAPTURED_MESSAGES* libraryLines_;
  MESSAGE_HANDLER* savedHandler_;
};

// The parts of a run in SessionPool, in the run's order, released in reverse.
class SAMPLE_RUN {
 public:
  explicit SAMPLE_RUN(uint16_t level = 4);
  ~SAMPLE_RUN();
  SAMPLE_RUN(const SAMPLE_RUN&) = delete;
  SAMPLE_RUN& operator=(const SAMPLE_RUN&) = delete;

  QRV_VALIDATOR_PROCESSOR* Processor() const { return processor_; }
  KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT* Record() const { return processor_->Record(); }
  QRV_AGGREGATE_CHECKS_RUNNER* Aggregates() const { return processor_->AggregateChecks(); }
  QRV_MESSAGE_PROCESSOR* RecordStore() const { return recordStore_; }
  QRV_MESSAGE_PROCESSOR* AggregateStore() const { return aggregateStore_; }
  // The field of a path; fails the test when there is none.
  SCHEMA_FIELD* Field(const std::string& path) const;
  // Sets a field's text, "?" Unknown, "/" Inappropriate, "" blank; fails the test on refusal.
  void Set(const std::string& path, const std::string& value) const;
  // Appends a row to a list and sets fields of it, as the reader fills one.
  void AppendRow(const std::string& list,
                 const std::vector<std::pair<std::string, std::string>>& fields) const;

  // What a run does before each record: the field flags and the record's messages emptied, the
  // record blank and unmodified.
  void BeginRecord() const;
  // The stored messages as "type|number|tag|text".
  std::vector<std::string> RecordMessages() const { return Messages(recordStore_); }
  // Only those of the processor's own menu and list-size checks, whatever the rules add.
  std::vector<std::string> ProcessorMessages() const;
  std::vector<std::string> AggregateMessages() const { return Messages(aggregateStore_); }
  static std::vector<std::string> Messages(QRV_MESSAGE_PROCESSOR* store);

 private:
  QRV_MESSAGE_PROCESSOR* recordStore_;
  QRV_MESSAGE_PROCESSOR* aggregateStore_;
  QRV_VALIDATOR_PROCESSOR* processor_;
};
