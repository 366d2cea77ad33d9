// CONFIGURATION_STORE: sections and keys in three partitions of a STRING_STORE file.
//
//   partition  key                                       value
//   0          "Num Sections"                            the section count, three digits ("%*.*hu")
//   1          section name                              section number 0 to count - 1, read as a
//                                                        decimal number from its first three
//                                                        characters
//   2          section number, three digits ("%0*hu"),   the key's value
//              followed by the key name
//
// At most 1,000 sections; key names of at most 45 characters.
#include "foundation/configuration_store.h"

#include <cstring>

#include "build_variant.h"
#include "foundation/bounded_text.h"
#include "foundation/c_locale.h"
#include "foundation/fatal_error.h"

namespace {

constexpr uint16_t kNameBuffer = build_variant::kSectionNameLength + 1;

}  // namespace

CONFIGURATION_STORE::CONFIGURATION_STORE() {
  POOL* pool = PoolOf(this);
  store_ = new (pool) STRING_STORE();
  sectionName_ = static_cast<char*>(pool->Alloc(kNameBuffer));
  composedKey_ = static_cast<char*>(pool->Alloc(kNameBuffer));
  sectionName_[0] = 0;
  composedKey_[0] = 0;
}

CONFIGURATION_STORE::~CONFIGURATION_STORE() { delete store_; }

int16_t CONFIGURATION_STORE::DoCreate(const char* fileName) { return store_->Create(fileName); }

int16_t CONFIGURATION_STORE::DoOpen(const char* fileName, int16_t readOnly) {
  const int16_t result = store_->Open(fileName, readOnly);
  if (result < 0) return result;
  readOnly_ = readOnly != 0 ? 1 : 0;
  SelectPartition(kHeaderPartition);
  // Larger than any record, so that a long value cannot be read as a shorter number.
  char value[STRING_STORE::kRecordSize + 1];
  int32_t count = 0;
  if (store_->Get(kHeaderKey, value, sizeof value) == 0) {
    // The leading number, as atol reads it ("3x" is 3). The count is 16-bit and unsigned, so a
    // negative one would be far above the limit.
    count = ReadLongLikeAtol(value);
    if (count < 0 || count > kMaxSections) FatalError("Invalid configuration store header");
  }
  sectionCount_ = static_cast<uint16_t>(count);
  currentSection_ = kNoSection;
  sectionName_[0] = 0;
  return result;
}

int16_t CONFIGURATION_STORE::DoClose() {
  if (readOnly_ == 0) {
    SelectPartition(kHeaderPartition);
    char text[8];
    FormatInCLocale(text, sizeof text, "%*.*hu", 3, 3, sectionCount_);
    if (store_->Update(kHeaderKey, text) < 0 && store_->Insert(kHeaderKey, text) < 0) {
      FatalError("Unable to write configuration store header");
    }
  }
  return store_->Close();
}

void CONFIGURATION_STORE::SelectPartition(int16_t partition) {
  if (store_->SelectPartition(partition) < 0) {
    FatalError("Unable to selection configuration partition");
  }
}

// A number written with "%3hu" is padded with blanks in front, so they count as part of the
// three characters.
bool CONFIGURATION_STORE::ParseSectionNumber(const char* value, uint16_t* number) {
  int at = 0;
  while (at < 3 && value[at] == ' ') ++at;
  uint16_t result = 0;
  int digits = 0;
  for (; at < 3 && value[at] >= '0' && value[at] <= '9'; ++at, ++digits) {
    result = static_cast<uint16_t>(result * 10 + (value[at] - '0'));
  }
  if (digits == 0) return false;
  *number = result;
  return true;
}

int16_t CONFIGURATION_STORE::LoadCurrentSection() {
  char value[STRING_STORE::kRecordSize + 1];
  uint16_t number;
  if (store_->GetCurrentValue(value, sizeof value) < 0 || !ParseSectionNumber(value, &number)) {
    return -1;
  }
  store_->GetCurrentKey(sectionName_, kNameBuffer);
  currentSection_ = number;
  return 0;
}

int16_t CONFIGURATION_STORE::SelectSection(const char* name) {
  SelectPartition(kSectionPartition);
  char value[STRING_STORE::kRecordSize + 1];
  uint16_t number;
  int16_t result = -1;
  if (store_->Get(name, value, sizeof value) == 0 && ParseSectionNumber(value, &number)) {
    currentSection_ = number;
    CopyBounded(sectionName_, name, kNameBuffer - 1u);
    result = static_cast<int16_t>(number);
  }
  // Also after a miss: the previous section stays current, and its keys live in partition 2.
  SelectPartition(kKeyPartition);
  return result;
}

int16_t CONFIGURATION_STORE::FirstSection() {
  SelectPartition(kSectionPartition);
  int16_t result = -1;
  if (store_->Seek(nullptr) == 0) result = LoadCurrentSection();
  SelectPartition(kKeyPartition);
  return result;
}

int16_t CONFIGURATION_STORE::ComposeKey(const char* key) {
  if (currentSection_ == kNoSection || std::strlen(key) > kMaxKeyName) return -1;
  FormatInCLocale(composedKey_, kNameBuffer, "%0*hu%s", 3, currentSection_, key);
  return 0;
}

int16_t CONFIGURATION_STORE::KeyExists(const char* key) {
  if (ComposeKey(key) < 0) return 0;
  char value[2];
  return store_->Get(composedKey_, value, sizeof value) == 0 ? 1 : 0;
}
