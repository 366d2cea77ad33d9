// QRV_PARAMETER_SERVER: one rule table loaded whole into memory, every line of its CSV file an
// item of up to 16 column texts, walked with a cursor and read by column number.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/token_list_manager.h"
#include "foundation/bounded_text.h"
#include "foundation/pool.h"

// The file: a text file (carriage returns and byte 26 are skipped, so lines may end in LF or
// CR LF) of lines split by the CSV reader; every line, the header first, becomes one item named
// "%08ld" of its number from 0, in file order; an empty line becomes an item without texts. At
// most 16 fields per line and 511 characters per field are kept.
class QRV_PARAMETER_SERVER : public NEW_VIA_POOL {
 public:
  // Closed: no items, the cursor before the first item.
  QRV_PARAMETER_SERVER() = default;
  // The owner closes the table first.
  virtual ~QRV_PARAMETER_SERVER() = default;
  QRV_PARAMETER_SERVER(const QRV_PARAMETER_SERVER&) = delete;
  QRV_PARAMETER_SERVER& operator=(const QRV_PARAMETER_SERVER&) = delete;

  // Loads the file (its full path); 0. The process ends for an open table ("Parameter Server
  // Already Open"), a line of more than 16 fields ("Invalid Item (%s)" with the line's item
  // name), a file that cannot be read, and a table that does not fit its pool. A file without
  // lines leaves the table closed and keeps no pool.
  int16_t Open(const char* fileName);
  // Releases every item; the table may be opened again.
  void Close();
  bool IsOpen() const { return firstItem_ != nullptr; }

  // The cursor before the first item.
  void Rewind();
  // To the first item, or the next one: 0 on an item, -1 for a table without items or once past
  // the last item (and for every further call until Rewind).
  int16_t Next();
  // The column's text (at most size - 1 characters and a zero), or an empty text when the item
  // has none there; 0. -1, with nothing written, without a current item, for a column above 15
  // or a size of 0.
  int16_t GetToken(uint16_t column, char* buffer, uint16_t size) const;
  // Saves the cursor.
  void Mark();

  // One more than the highest column of the current item that holds a text; 0 without one.
  uint16_t TokenCount() const { return tokenCount_; }
  // The position of the current item from 0; -1 before the first item.
  int32_t CurrentIndex() const { return currentIndex_; }
  // The current item holds no text but empty ones (as a blank line gives); false without one.
  bool IsCurrentItemEmpty() const;
  int32_t MarkedIndex() const { return markedIndex_; }

 private:
  void SetCurrent(TOKEN_LIST_ITEM* item, int32_t index);

  TOKEN_LIST_ITEM* firstItem_ = nullptr;
  TOKEN_LIST_MANAGER* manager_ = nullptr;
  TOKEN_LIST_ITEM* currentItem_ = nullptr;
  // Counted in 32 bits; past the last item the index stays at the number of items.
  int32_t currentIndex_ = -1;
  uint16_t tokenCount_ = 0;
  TOKEN_LIST_ITEM* markedItem_ = nullptr;
  int32_t markedIndex_ = -1;
};

// Inline: the checks read some 1,200 columns a record.
inline int16_t QRV_PARAMETER_SERVER::GetToken(uint16_t column, char* buffer, uint16_t size) const {
  if (currentItem_ == nullptr || column >= kMaxTokens || size == 0 || buffer == nullptr) return -1;
  const char* text = currentItem_->tokens[column];
  // The text and its zero, not the zero fill of a bounded copy: the columns are read into
  // 256-byte buffers and used only as texts.
  const uint16_t* lengths = manager_->TokenLengths(currentIndex_);
  if (text == nullptr || lengths == nullptr) {
    CopyToOutput(buffer, size, text != nullptr ? text : "");
    return 0;
  }
  const uint16_t copied = lengths[column] < size ? lengths[column] : static_cast<uint16_t>(size - 1);
  std::memcpy(buffer, text, copied);
  buffer[copied] = 0;
  return 0;
}
