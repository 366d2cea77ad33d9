/*
 * Prepares a private copy of the data directory, a record and a message store, then runs one rule
 * family at a time and returns its findings. Rows must be written before the first Runner call,
 * because the runner reads the tables when it is made; Fill then sets the record and Check runs
 * the family on it.
 */
#include "tests/engine/rule_family_fixture.h"

#include <gtest/gtest.h>

#include <string>

#include "datamodel/schema_repeating_field.h"
#include "engine/field_status_store.h"
#include "tests/support/scratch_directory.h"

RULE_FAMILY_TEST::RULE_FAMILY_TEST() : data_(Scratch().File("data")) {
  CopySampleData(data_);
  UseDataDirectory(data_);
  for (const char* file : kRuleTableFiles) WriteTable(file, "");
  record_ = new SCHEMA_FILE_RECORD(data_ + "/NTDS.KRZ");
  OpenFieldStatusStore(SessionPool);
  store_ = new (SessionPool) QRV_MESSAGE_PROCESSOR(4);
  // The country context writes its lines to the library's handler.
  lines_ = new (SessionPool) CAPTURED_MESSAGES;
  DefaultMessageHandler = lines_;
}

RULE_FAMILY_TEST::~RULE_FAMILY_TEST() {
  // The runner goes first because it works on the record and the store. It is null if no test
  // asked for it, which delete accepts.
  delete runner_;
  // Cleared before the handler is deleted, so the global does not point at freed memory.
  DefaultMessageHandler = nullptr;
  delete lines_;
  delete store_;
  CloseFieldStatusStore();
  delete record_;
}

void RULE_FAMILY_TEST::WriteTable(const char* file, const std::string& rows) {
  ScratchDirectory::WriteFile(data_ + "/" + file,
                              "Field,ListField,MessageNumber,MessageType\n" + rows);
}

RULE_FAMILY_RUNNER* RULE_FAMILY_TEST::Runner() {
  if (runner_ == nullptr) runner_ = new (SessionPool) RULE_FAMILY_RUNNER(Record(), store_, nullptr);
  return runner_;
}

void RULE_FAMILY_TEST::SetValue(const std::string& path, const std::string& text) {
  // The mark is taken off before the value is looked at, so "!~" gives a blank, modified and
  // failed field, and "!" alone a blank and failed one.
  const bool failed = !text.empty() && text[0] == '!';
  const std::string value = failed ? text.substr(1) : text;
  if (value == "~") {
    SCHEMA_FIELD* field = Record()->GetField(path.c_str());
    ASSERT_EQ(field->SetBlank(), 0) << path;
    field->SetModified(1);
  } else {
    SetFieldValue(Record(), path, value);
  }
  if (failed) SetFieldFlag(Record()->GetField(path.c_str()), kFlagFailed, kFlagSet);
}

void RULE_FAMILY_TEST::Fill(const TEXT_PAIRS& fields, const std::vector<LIST_ROW>& rows) {
  ClearFieldStatusStore();
  BlankRecord(Record());
  for (const auto& [path, value] : fields) SetValue(path, value);
  for (const LIST_ROW& row : rows) {
    auto* list = static_cast<SCHEMA_BASE_LIST_FIELD*>(Record()->GetField(row.list.c_str()));
    // The row's values must be set between AppendRow and SaveRow.
    ASSERT_EQ(list->AppendRow(), 0) << row.list;
    for (const auto& [path, value] : row.fields) SetValue(path, value);
    ASSERT_EQ(list->SaveRow(), 0) << row.list;
  }
}

TEXTS RULE_FAMILY_TEST::Check(RULE_FAMILY family) {
  RULE_FAMILY_RUNNER* runner = Runner();
  store_->Reset();
  (runner->*family)();
  return StoredMessages(store_);
}

std::vector<uint32_t> RULE_FAMILY_TEST::Numbers(RULE_FAMILY family) {
  return MessageNumbers(Check(family));
}

std::vector<uint32_t> MessageNumbers(const TEXTS& messages) {
  std::vector<uint32_t> numbers;
  for (const std::string& message : messages) {
    const size_t first = message.find('|');
    // For "1|1101|Sex|text" the number starts after the first bar and stoul stops at the second,
    // giving 1101.
    numbers.push_back(static_cast<uint32_t>(std::stoul(message.substr(first + 1))));
  }
  return numbers;
}
