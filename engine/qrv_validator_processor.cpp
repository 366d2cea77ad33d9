#include "engine/qrv_validator_processor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "datamodel/schema_field_info.h"
#include "engine/csv_row_reader.h"
#include "engine/decimal_number.h"
#include "engine/engine_frame.h"
#include "engine/library_message_handler.h"
#include "engine/qrv_schema_message_handler.h"
#include "foundation/bounded_text.h"
#include "foundation/fatal_error.h"
#include "foundation/file_layer.h"
#include "foundation/text_buffer.h"
#include "foundation/text_utilities.h"

namespace {

constexpr uint16_t kCachedBlocks = 3;
constexpr uint16_t kTextSize = 256;
constexpr const char* kListPrefix = "list";
// "list", a separator, then the list's name.
constexpr uint32_t kListNameOffset = 5;
constexpr uint32_t kEditionLength = 2;

constexpr uint32_t kMenuMessageType = 1;
constexpr uint32_t kListSizeMessageType = 2;
constexpr uint32_t kListSizeMessageNumber = 0;

// Swapped with an empty one that goes at once: the container's blocks freed, whatever its kind.
template <typename CONTAINER>
void FreeContainer(CONTAINER& container) {
  CONTAINER().swap(container);
}

}  // namespace

QRV_VALIDATOR_PROCESSOR::QRV_VALIDATOR_PROCESSOR(QRV_MESSAGE_PROCESSOR* recordStore,
                                                 QRV_MESSAGE_PROCESSOR* aggregateStore,
                                                 QRV_SCHEMA_MESSAGE_HANDLER* complaintHandler)
    : recordStore_(recordStore),
      aggregateStore_(aggregateStore),
      complaintHandler_(complaintHandler) {
  POOL* pool = PoolOf(this);
  ENGINE_FILE_PATH schemaPath;
  ENGINE_FILE_PATH propertiesPath;
  ENGINE_FILE_PATH path;
  MakeDataFilePath("NTDS.KRZ", schemaPath);
  MakeDataFilePath("NTDS.IDX", propertiesPath);
  recordPool_ = new POOL(kRecordPoolSize);
  EnterPool();
  record_ = new (recordPool_) KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT(schemaPath, 0, propertiesPath);
  displayTexts_ =
      new (recordPool_) AS_TEXT_READER(record_, MakeDataFilePath("ASTEXT.IDX", path), kOpenRead);
  record_->SetAsTextReader(displayTexts_);
  menuIndex_ = new (pool) SXREF(MakeDataFilePath("INMENU.IDX", path), kCachedBlocks, kOpenRead, 0);
  warningChecks_ = new (pool) QRV_WARNING_CHECKS_RUNNER(record_, recordStore_, complaintHandler_);
  aggregateChecks_ = new (pool) QRV_AGGREGATE_CHECKS_RUNNER(record_, aggregateStore_);
  ruleNumbers_ =
      new (pool) SXREF(MakeDataFilePath("RULEID.IDX", path), kCachedBlocks, kOpenRead, 0);
  LoadListLimits();
}

QRV_VALIDATOR_PROCESSOR::~QRV_VALIDATOR_PROCESSOR() {
  LeavePool();
  delete ruleNumbers_;
  delete aggregateChecks_;
  delete warningChecks_;
  delete menuIndex_;
  record_->SetAsTextReader(nullptr);
  delete displayTexts_;
  delete record_;
  delete recordPool_;
}

void QRV_VALIDATOR_PROCESSOR::ReleaseHeap() {
  delete recordPool_;
  recordPool_ = nullptr;
  record_ = nullptr;
  displayTexts_ = nullptr;
  FreeContainer(listLimits_);
  FreeContainer(menuChecks_);
  FreeContainer(integerDisplayTextFound_);
  FreeContainer(displayTextFound_);
}

int16_t QRV_VALIDATOR_PROCESSOR::ValidateRecord(int32_t /*recordNumber*/) {
  MapReadComplaints();
  CheckMenuValues();
  warningChecks_->RunChecks();
  CheckListSizes();
  aggregateChecks_->CheckRecord();
  return 0;
}

void QRV_VALIDATOR_PROCESSOR::SetCodingEdition(const char* edition) {
  CopyBounded(codingEdition_, GivenText(edition), kEditionLength);
  warningChecks_->SetCodingEdition(codingEdition_);
}

void QRV_VALIDATOR_PROCESSOR::MapReadComplaints() {
  // A complaint's number depends on the countries of its own record.
  warningChecks_->LoadRecordCountries();
  if (complaintHandler_ != nullptr) complaintHandler_->MapPendingComplaints();
}

void QRV_VALIDATOR_PROCESSOR::LoadMenuChecks() {
  // The index, the schema and the record's fields stay as they are for the whole run: walked and
  // resolved once, at the first record, where the walk would first meet a key the record lacks.
  menuChecksLoaded_ = true;
  char key[kTextSize];
  char value[kTextSize];
  for (int16_t found = menuIndex_->FindFirst(key, sizeof key, value, sizeof value, ""); found == 0;
       found = menuIndex_->FindNext(key, sizeof key, value, sizeof value)) {
    MENU_CHECK check;
    check.ruleKey = key;
    if (!StartsWithIgnoringCase(value, kListPrefix)) {
      check.path = key;
      check.field = record_->GetField(key);
      menuChecks_.push_back(std::move(check));
      continue;
    }
    const char* listName = std::strlen(value) > kListNameOffset ? value + kListNameOffset : "";
    SCHEMA_FIELD* field = record_->GetField(listName);
    const uint16_t type = field->GetType();
    if (type != kTypeList && type != kTypeListArray) {
      FatalError("Menu field %s names no list (%s)", key, listName);
    }
    check.list = static_cast<SCHEMA_REPEATING_FIELD*>(field);
    check.path = std::string(listName) + "[]." + key;
    // The list's current-row field: one object that holds each row in turn.
    check.field = record_->GetField(check.path.c_str());
    menuChecks_.push_back(std::move(check));
  }
}

int16_t QRV_VALIDATOR_PROCESSOR::CheckMenuValues() {
  if (!menuChecksLoaded_) LoadMenuChecks();
  int16_t result = 0;
  for (size_t index = 0; index < menuChecks_.size(); ++index) {
    const MENU_CHECK& check = menuChecks_[index];
    if (check.list == nullptr) {
      if (CheckMenuEntry(index) < 0) result = -1;
      continue;
    }
    const int32_t rows = check.list->Count();
    for (int32_t row = 0; row < rows; ++row) {
      check.list->Goto(row);
      if (CheckMenuEntry(index) < 0) result = -1;
    }
  }
  return result;
}

int16_t QRV_VALIDATOR_PROCESSOR::CheckMenuEntry(size_t index) {
  const MENU_CHECK& check = menuChecks_[index];
  if (check.field->IsValued() == 0 || HasDisplayText(index, check.field)) return 0;
  ReportMenuValue(check.path.c_str(), check.ruleKey.c_str());
  return -1;
}

bool QRV_VALIDATOR_PROCESSOR::HasDisplayText(size_t index, SCHEMA_FIELD* field) {
  // The answer depends only on the field's menu and its value text, both fixed for the field:
  // each value of a menu field is looked up once. An integer's text is its decimal value, so the
  // value itself is the key; a text that fills the buffer may have been cut and is not kept, and
  // the memory stays bounded however many distinct values a file holds.
  const uint16_t type = field->GetType();
  if (type == kTypeByte || type == kTypeShort || type == kTypeLong) {
    const uint64_t key = (uint64_t{index} << 32) | static_cast<uint32_t>(field->GetLong());
    const auto known = integerDisplayTextFound_.find(key);
    if (known != integerDisplayTextFound_.end()) return known->second;
    const bool found = LookUpDisplayText(field);
    if (integerDisplayTextFound_.size() < kMaxKnownDisplayTexts) {
      integerDisplayTextFound_.emplace(key, found);
    }
    return found;
  }
  char value[kTextSize];
  EXTERNAL_BUFFER text(value, sizeof value);
  field->GetText(text);
  const size_t length = std::strlen(value);
  if (length + 1 >= sizeof value) return LookUpDisplayText(field);
  std::string key = std::to_string(index);
  key += ':';
  key.append(value, length);
  const auto known = displayTextFound_.find(key);
  if (known != displayTextFound_.end()) return known->second;
  const bool found = LookUpDisplayText(field);
  if (displayTextFound_.size() < kMaxKnownDisplayTexts) displayTextFound_.emplace(key, found);
  return found;
}

bool QRV_VALIDATOR_PROCESSOR::LookUpDisplayText(SCHEMA_FIELD* field) {
  char displayText[kTextSize];
  return record_->GetStringProperty(field, "AsText", displayText, sizeof displayText) >= 0;
}

void QRV_VALIDATOR_PROCESSOR::ReportMenuValue(const char* path, const char* ruleKey) {
  char rule[kTextSize];
  // Read as the complaint mapping reads the same file; a negative number in its unsigned form.
  const uint32_t number = ruleNumbers_->Lookup(rule, sizeof rule, ruleKey) != nullptr
                              ? static_cast<uint32_t>(ReadDecimalNumber(rule))
                              : 0;
  recordStore_->AddMessage(kMenuMessageType, number, path, kMenuMessage);
}

void QRV_VALIDATOR_PROCESSOR::LoadListLimits() {
  // Read once for the run rather than for every record: the per-record check then opens no file.
  MakeDataFilePath("MaxListSize.csv", listLimitsPath_);
  listLimitsFound_ = listLimitsPath_[0] != 0 && FileAccess(listLimitsPath_, 0) == 0;
  if (!listLimitsFound_) return;
  constexpr uint16_t kColumnWidths[] = {kTextSize - 1, kTextSize - 1};
  CSV_ROW_READER* reader = new (PoolOf(this)) CSV_ROW_READER(listLimitsPath_, 2, kColumnWidths);
  for (int16_t read = reader->ReadRow(); read != CSV_ROW_READER::kEndOfFile;
       read = reader->ReadRow()) {
    // A short or blank line is passed over; the lines after it still count.
    if (read != CSV_ROW_READER::kRowRead) continue;
    LIST_LIMIT limit;
    CopyBounded(limit.path, reader->ColumnText(0), sizeof limit.path - 1);
    // Compared unsigned: a written -1 allows any number of rows.
    limit.maximum = static_cast<uint32_t>(ReadDecimalNumber(reader->ColumnText(1)));
    // Resolved once: a path names the same field object for every record.
    SCHEMA_FIELD* field = record_->FindField(limit.path);
    const uint16_t type = field != nullptr ? field->GetType() : 0;
    limit.list = type == kTypeList || type == kTypeListArray
                     ? static_cast<SCHEMA_REPEATING_FIELD*>(field)
                     : nullptr;
    listLimits_.push_back(limit);
  }
  delete reader;
}

int16_t QRV_VALIDATOR_PROCESSOR::CheckListSizes() {
  MESSAGE_HANDLER* handler = LibraryMessageHandler();
  if (!listLimitsFound_) {
    if (handler != nullptr) handler->Info("Error: Could not access '%s'\n", listLimitsPath_);
    return -1;
  }
  int16_t result = 0;
  for (const LIST_LIMIT& limit : listLimits_) {
    if (limit.list == nullptr) {
      if (handler != nullptr) {
        handler->Info(
            "Could not check list size for '%s'. Field is not valid or is not a list field\n",
            limit.path);
      }
      result = -1;
      continue;
    }
    if (CheckListSize(limit.list, limit.path, limit.maximum) < 0) {
      result = -1;
    }
  }
  return result;
}

int16_t QRV_VALIDATOR_PROCESSOR::CheckListSize(SCHEMA_REPEATING_FIELD* list, const char* path,
                                               uint32_t maximum) {
  if (static_cast<uint32_t>(list->Count()) <= maximum) return 0;
  recordStore_->AddMessage(kListSizeMessageType, kListSizeMessageNumber, path, kListSizeMessage);
  return -1;
}
