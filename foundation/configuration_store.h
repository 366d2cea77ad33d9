// CONFIGURATION_STORE: named sections of keys on a STRING_STORE; the format of CHANNEL.DAT and
// ExclusionCodes.Dat. Sections are selected and keys tested; nothing here adds sections.
#pragma once

#include <cstdint>

#include "foundation/persistent_store.h"
#include "foundation/string_store.h"

class CONFIGURATION_STORE : public PERSISTENT_STORE {
 public:
  static constexpr int16_t kHeaderPartition = 0;
  static constexpr int16_t kSectionPartition = 1;
  static constexpr int16_t kKeyPartition = 2;
  static constexpr const char* kHeaderKey = "Num Sections";
  static constexpr uint16_t kMaxSections = 1000;
  // Key names have at most 45 characters (46 or more are never looked up).
  static constexpr uint16_t kMaxKeyName = 45;
  static constexpr uint16_t kNoSection = 65535;

  // Made in a pool (new (pool) CONFIGURATION_STORE); its STRING_STORE and its name buffers are
  // taken from the same pool.
  CONFIGURATION_STORE();
  ~CONFIGURATION_STORE() override;

  // The section's number, which becomes current with its name; -1 when there is no such
  // section (the previous one stays current). Partition 2 is selected afterwards.
  int16_t SelectSection(const char* name);
  // 0 with the section whose name sorts first made current, -1 when there is none; partition 2
  // is selected afterwards whatever the outcome.
  int16_t FirstSection();
  // 1 when the current section has the key, else 0 (also without a current section or for a
  // key of 46 or more characters).
  int16_t KeyExists(const char* key);
  // Makes the section record under the store's cursor (partition 1) current: 0, or -1 when
  // there is no record or its value holds no section number.
  int16_t LoadCurrentSection();
  // Fatal "Unable to selection configuration partition" for 64 or more.
  void SelectPartition(int16_t partition);
  // 0 with the partition-2 key of key in the current section in the composed-key buffer; -1
  // without a current section or for a key of 46 or more characters.
  int16_t ComposeKey(const char* key);

  // For the reading operations the channel front adds.
  STRING_STORE* Store() const { return store_; }
  uint16_t CurrentSection() const { return currentSection_; }
  const char* CurrentSectionName() const { return sectionName_; }
  const char* ComposedKey() const { return composedKey_; }
  uint16_t SectionCount() const { return sectionCount_; }
  int16_t IsReadOnly() const { return readOnly_; }

 protected:
  int16_t DoCreate(const char* fileName) override;
  // Opens the STRING_STORE, reads the header (fatal "Invalid configuration store header" for a
  // count above 1,000 or one that is no number) and clears the current section.
  int16_t DoOpen(const char* fileName, int16_t readOnly) override;
  // Unless read-only, writes the header record (inserting it when absent; fatal "Unable to
  // write configuration store header" when that fails); then closes the STRING_STORE.
  int16_t DoClose() override;

 private:
  // The number in the first three characters of a section record's value.
  static bool ParseSectionNumber(const char* value, uint16_t* number);

  STRING_STORE* store_;
  int16_t readOnly_ = 0;
  uint16_t sectionCount_ = 0;
  uint16_t currentSection_ = kNoSection;
  char* sectionName_;
  char* composedKey_;
};
