#include "engine/csv_row_reader.h"

#include "foundation/bounded_text.h"

namespace {

constexpr uint16_t kReaderValue = 0;
// One trailing line feed, then trailing and leading blanks.
constexpr int16_t kTrimBothEnds = 3;

}  // namespace

CSV_ROW_READER::CSV_ROW_READER(const char* fileName, uint16_t columnCount, const uint16_t* widths)
    : columnCount_(columnCount) {
  POOL* pool = PoolOf(this);
  reader_ = new (pool) CSV_READER(fileName, kReaderValue);
  bufferSizes_ = static_cast<uint16_t*>(pool->AllocObject(sizeof(uint16_t) * columnCount_));
  buffers_ = static_cast<char**>(pool->AllocObject(sizeof(char*) * columnCount_));
  columnTexts_ = static_cast<const char**>(pool->AllocObject(sizeof(const char*) * columnCount_));
  for (uint16_t column = 0; column < columnCount_; ++column) {
    // Taken as 32 bits: a width whose buffer would not fit 16 bits ends the process in the pool
    // ("64K violation") instead of wrapping.
    const uint32_t size = uint32_t{widths[column]} + 1u;
    buffers_[column] = static_cast<char*>(pool->Alloc(size));
    buffers_[column][0] = 0;
    bufferSizes_[column] = static_cast<uint16_t>(size);
    columnTexts_[column] = buffers_[column];
  }
}

CSV_ROW_READER::~CSV_ROW_READER() { delete reader_; }

int16_t CSV_ROW_READER::ReadRow() {
  if (reader_->NextRecord() != 0) return kEndOfFile;
  for (uint16_t column = 0; column < columnCount_; ++column) {
    if (reader_->ReadField(buffers_[column], bufferSizes_[column]) != 0) return kShortRow;
    columnTexts_[column] = TrimLine(buffers_[column], kTrimBothEnds);
  }
  return kRowRead;
}
