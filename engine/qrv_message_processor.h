// QRV_MESSAGE_PROCESSOR: a store of validation messages (the record store and the aggregate store
// of a run), filtered by the run's level, counted by type, kept in a temporary text file.
#pragma once

#include <cstdint>

#include "engine/qrv_temporary_file.h"
#include "foundation/btree.h"
#include "foundation/pool.h"
#include "foundation/sxref2.h"
#include "foundation/text_cache.h"

// The text file holds one line per message, in the order stored:
//
//   "%ld:%u:%u:%s:%s" + line end   sequence number (from 0), type, message number, tag, text
//
// and the index file a B-tree from the sequence number as decimal text to the file position of
// its line. A line is formatted in 1,023 characters and read back in as many.
//
// MESSAGES.IDX (data directory) answers a message number ("%d") with "type|tag|text"; a text
// holding "|" is cut there, a value of fewer than three fields raises nothing.
class QRV_MESSAGE_PROCESSOR : public NEW_VIA_POOL {
 public:
  // Made in the run's pool, which holds all its parts; the files are made in TempPath and
  // MESSAGES.IDX opened from DataPath (a missing or damaged one ends the process).
  explicit QRV_MESSAGE_PROCESSOR(uint16_t level);
  ~QRV_MESSAGE_PROCESSOR();
  QRV_MESSAGE_PROCESSOR(const QRV_MESSAGE_PROCESSOR&) = delete;
  QRV_MESSAGE_PROCESSOR& operator=(const QRV_MESSAGE_PROCESSOR&) = delete;

  // Empties the store; the next message is again number 0. The level stays.
  void Reset();
  // Stores the message unless its type is above the level (compared unsigned).
  void AddMessage(uint32_t type, uint32_t messageNumber, const char* tag, const char* text);
  // The message of that number in MESSAGES.IDX; an absent number writes "Warning: Could not find
  // message %u\n" to standard output and stores nothing.
  void AddMessageById(uint32_t messageNumber);
  // Message index (from 1): 0, or -1 with nothing written for 0 or an index above the total.
  // Tag and text are cut to their buffers (size - 1 characters; nothing for size 0).
  int16_t GetEntry(uint32_t index, uint32_t* type, uint32_t unused, uint32_t* messageNumber,
                   char* tag, uint16_t tagSize, char* text, uint16_t textSize);
  // Adds 1 to the total and, for types 1 to 4, to the type's count.
  void CountMessage(uint32_t type);

  uint32_t Total() const { return total_; }
  // The count of type 1 to 4; 0 for any other type.
  uint32_t CountOfType(uint32_t type) const {
    return type >= 1 && type <= kCountedTypes ? typeCounts_[type - 1] : 0;
  }
  uint16_t Level() const { return level_; }

 private:
  static constexpr uint32_t kCountedTypes = 4;

  QRV_TEMPORARY_FILE* textFile_ = nullptr;
  QRV_TEMPORARY_FILE* indexFile_ = nullptr;
  BTREE* index_ = nullptr;
  TEXT_CACHE* text_ = nullptr;
  uint32_t total_ = 0;
  uint32_t typeCounts_[kCountedTypes] = {};
  uint16_t level_;
  SXREF2* messageTexts_ = nullptr;
};
