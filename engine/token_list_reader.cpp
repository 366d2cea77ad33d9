#include "engine/token_list_reader.h"

namespace {

// The CSV reader keeps this and does nothing with it.
constexpr uint16_t kReaderValue = 0;

}  // namespace

TOKEN_LIST_READER::TOKEN_LIST_READER(const char* fileName, TOKEN_LIST_MANAGER* manager)
    : reader_(new (PoolOf(this)) CSV_READER(fileName, kReaderValue)), manager_(manager) {
  token_[0] = 0;
}

TOKEN_LIST_READER::~TOKEN_LIST_READER() { delete reader_; }

int16_t TOKEN_LIST_READER::NextLine() { return reader_->NextRecord(); }

int16_t TOKEN_LIST_READER::NextToken() { return reader_->ReadField(token_, kTokenBufferSize); }

int16_t TOKEN_LIST_READER::ReadItem(TOKEN_LIST_ITEM* item) {
  int16_t result = 0;
  // Counted in 32 bits: a line of any length is read to its end, and no column number wraps
  // back into the sixteen that exist.
  for (uint32_t column = 0; NextToken() == 0; ++column) {
    const int16_t stored =
        column < kMaxTokens ? manager_->SetToken(item, static_cast<uint16_t>(column), token_) : -1;
    if (stored != 0) result = -1;
  }
  return result;
}
