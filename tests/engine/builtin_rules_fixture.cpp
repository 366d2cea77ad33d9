/*
 * Runs chosen built-in rules on one record and returns the message numbers they stored, using a
 * private copy of the sample data directory. A test calls NewRecord, fills the record with Set,
 * AddRow, AddRows or MarkFailed, then hands the rules to Run. The runner works on the record and
 * message store made before it, so it is deleted first.
 */
#include "tests/engine/builtin_rules_fixture.h"

#include <gtest/gtest.h>

#include "datamodel/schema_repeating_field.h"
#include "engine/decimal_number.h"
#include "engine/field_status_store.h"
#include "engine_variant.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr uint32_t kFirstProcessMeasureMessage = 10000;

// False for any number in a build that runs no process measures, so the two filters below then
// keep every message.
bool IsProcessMeasureMessage(uint32_t number) {
  return engine_variant::kRunsProcessMeasures && number >= kFirstProcessMeasureMessage;
}

}  // namespace

BUILTIN_RULES_TEST::BUILTIN_RULES_TEST() : data_(Scratch().File("data")) {
  CopySampleData(data_);
  // The tables' rules are other families' findings; with their headers alone every message of a
  // record's checks comes from the built-in rules, the widths or the predot dictionary.
  for (const char* table : kRuleTableFiles) {
    ScratchDirectory::WriteFile(DataFile(table), "Field,ListField,MessageNumber,MessageType\n");
  }
  UseDataDirectory(data_);
  record_ = new SCHEMA_FILE_RECORD(data_ + "/NTDS.KRZ");
  store_ = new (SessionPool) QRV_MESSAGE_PROCESSOR(4);
  OpenFieldStatusStore(SessionPool);
  RebuildRunner();
}

BUILTIN_RULES_TEST::~BUILTIN_RULES_TEST() {
  delete runner_;
  CloseFieldStatusStore();
  delete store_;
  delete record_;
}

// The constructor's first call deletes a null pointer, which does nothing. A pointer taken from
// Runner() earlier dangles after a later call.
void BUILTIN_RULES_TEST::RebuildRunner() {
  delete runner_;
  runner_ = new (SessionPool) BUILTIN_RULES_PROBE(record_->Get(), store_, nullptr);
}

void BUILTIN_RULES_TEST::NewRecord(const char* edition) {
  BlankRecord(Record());
  ClearFieldStatusStore();
  store_->Reset();
  // SetCodingEdition would turn an empty text into "US", so a record without an edition needs the
  // context initialised instead.
  if (edition[0] == 0) {
    runner_->CountryContext().InitCountryContext();
  } else {
    runner_->SetCodingEdition(edition);
  }
}

void BUILTIN_RULES_TEST::Set(const TEXT_PAIRS& values) const {
  for (const auto& [path, value] : values) {
    SetFieldValue(Record(), path, value);
    // Blanking a blank field marks nothing.
    if (value.empty()) Record()->GetField(path.c_str())->SetModified(1);
  }
}

void BUILTIN_RULES_TEST::AddRow(const char* list, const TEXT_PAIRS& values) const {
  AppendListRow(Record(), list, values);
}

void BUILTIN_RULES_TEST::AddRows(const char* list, const char* element,
                                 const std::vector<std::string>& values) const {
  for (const std::string& value : values) AppendListRow(Record(), list, {{element, value}});
}

void BUILTIN_RULES_TEST::MarkFailed(const char* path) const {
  SetFieldFlag(Record()->GetField(path), kFlagFailed, kFlagSet);
}

// Nothing here resets the store, so a second Run without NewRecord also returns the numbers of the
// first.
NUMBERS BUILTIN_RULES_TEST::Run(std::initializer_list<BUILTIN_RULE> rules) {
  runner_->LoadRecordCountries();
  for (BUILTIN_RULE rule : rules) (runner_->*rule)();
  return StoredNumbers();
}

NUMBERS BUILTIN_RULES_TEST::StoredNumbers() const {
  NUMBERS numbers;
  // Entries are numbered from 1, so Total() itself is the last index.
  for (uint32_t index = 1; index <= store_->Total(); ++index) {
    uint32_t type = 0;
    uint32_t number = 0;
    char tag[256];
    char text[1024];
    store_->GetEntry(index, &type, 0, &number, tag, sizeof tag, text, sizeof text);
    numbers.push_back(number);
  }
  return numbers;
}

std::vector<std::string> BUILTIN_RULES_TEST::MessagesWithoutProcessMeasures() const {
  std::vector<std::string> messages;
  for (const std::string& message : StoredMessages(store_)) {
    // The number follows the first bar: in "3|10001|tag|text" the bar is at offset 1, so reading
    // starts at offset 2 and gives 10001.
    const int32_t number = ReadDecimalNumber(message.c_str() + message.find('|') + 1);
    if (!IsProcessMeasureMessage(static_cast<uint32_t>(number))) messages.push_back(message);
  }
  return messages;
}

NUMBERS BUILTIN_RULES_TEST::NumbersWithoutProcessMeasures() const {
  NUMBERS numbers;
  for (uint32_t number : StoredNumbers()) {
    if (!IsProcessMeasureMessage(number)) numbers.push_back(number);
  }
  return numbers;
}
