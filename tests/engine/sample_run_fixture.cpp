/*
 * Sets up and takes down what tests on the sample data run against. One fixture replaces the
 * global message handler with a capturing one for as long as a test lives. The other builds two
 * message stores and the processor that is given both, fills record fields by path and turns
 * stored messages into strings. A test blanks the record with BeginRecord, sets fields, lets the
 * processor check them and then reads the messages.
 */
#include "tests/engine/sample_run_fixture.h"

#include "engine/engine_frame.h"
#include "engine/field_status_store.h"
#include "foundation/text_buffer.h"

namespace {

constexpr int32_t kHandlerPoolSize = 1024;

}  // namespace

ENGINE_SAMPLE_TEST::ENGINE_SAMPLE_TEST() : handlerPool_(kHandlerPoolSize) {
  UseDataDirectory(kSampleDataDirectory);
  libraryLines_ = new (&handlerPool_) CAPTURED_MESSAGES;
  savedHandler_ = DefaultMessageHandler;
  DefaultMessageHandler = libraryLines_;
}

ENGINE_SAMPLE_TEST::~ENGINE_SAMPLE_TEST() {
  // The global is put back before the capture is deleted, so that it is not left pointing at a
  // deleted handler.
  DefaultMessageHandler = savedHandler_;
  delete libraryLines_;
}

SAMPLE_RUN::SAMPLE_RUN(uint16_t level) {
  OpenFieldStatusStore(SessionPool);
  recordStore_ = new (SessionPool) QRV_MESSAGE_PROCESSOR(level);
  aggregateStore_ = new (SessionPool) QRV_MESSAGE_PROCESSOR(level);
  // The processor receives pointers to both stores, so they are created before it and deleted
  // after it.
  processor_ = new (SessionPool) QRV_VALIDATOR_PROCESSOR(recordStore_, aggregateStore_, nullptr);
}

SAMPLE_RUN::~SAMPLE_RUN() {
  delete processor_;
  delete aggregateStore_;
  delete recordStore_;
  CloseFieldStatusStore();
}

SCHEMA_FIELD* SAMPLE_RUN::Field(const std::string& path) const {
  SCHEMA_FIELD* field = Record()->FindField(path.c_str());
  // EXPECT_NE does not leave the method, so the null still reaches the caller; Set returns on it.
  EXPECT_NE(field, nullptr) << path;
  return field;
}

void SAMPLE_RUN::Set(const std::string& path, const std::string& value) const {
  SCHEMA_FIELD* field = Field(path);
  if (field == nullptr) return;
  int16_t result = 0;
  if (value == "?") {
    result = field->SetUnknown();
  } else if (value == "/") {
    result = field->SetInappropriate();
  } else if (value.empty()) {
    result = field->SetBlank();
  } else {
    result = field->SetText(value.c_str());
  }
  EXPECT_EQ(result, 0) << path << " = '" << value << "'";
}

void SAMPLE_RUN::AppendRow(const std::string& list,
                           const std::vector<std::pair<std::string, std::string>>& fields) const {
  auto* rows = static_cast<SCHEMA_BASE_LIST_FIELD*>(Field(list));
  ASSERT_EQ(rows->AppendRow(), 0) << list;
  // The path is built from the list and the field: "Races" and "Race" give "Races[].Race". The
  // values are set between AppendRow and SaveRow, while the new row is open.
  for (const auto& [name, value] : fields) Set(list + "[]." + name, value);
  ASSERT_EQ(rows->SaveRow(), 0) << list;
}

void SAMPLE_RUN::BeginRecord() const {
  // The aggregate store is not reset here, so its messages carry over from record to record.
  ClearFieldStatusStore();
  recordStore_->Reset();
  Record()->DisableChangeNotification();
  Record()->GetRootField()->SetBlank();
  // The flag is cleared after the blanking, so the root ends unmodified whatever SetBlank does to
  // it.
  Record()->GetRootField()->SetModified(0);
}

std::vector<std::string> SAMPLE_RUN::ProcessorMessages() const {
  std::vector<std::string> kept;
  for (const std::string& message : RecordMessages()) {
    // Takes what follows the last bar: "1|902|Races[].Race|Race cannot be blank" gives "Race
    // cannot be blank".
    const std::string text = message.substr(message.rfind('|') + 1);
    if (text == QRV_VALIDATOR_PROCESSOR::kMenuMessage ||
        text == QRV_VALIDATOR_PROCESSOR::kListSizeMessage) {
      kept.push_back(message);
    }
  }
  return kept;
}

std::vector<std::string> SAMPLE_RUN::Messages(QRV_MESSAGE_PROCESSOR* store) {
  std::vector<std::string> messages;
  // Entries are numbered from 1, so Total() itself is the last valid index.
  for (uint32_t index = 1; index <= store->Total(); ++index) {
    uint32_t type = 0;
    uint32_t number = 0;
    char tag[256];
    char text[512];
    store->GetEntry(index, &type, 0, &number, tag, sizeof tag, text, sizeof text);
    messages.push_back(std::to_string(type) + "|" + std::to_string(number) + "|" + tag + "|" +
                       text);
  }
  return messages;
}
