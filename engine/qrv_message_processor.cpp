#include "engine/qrv_message_processor.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/engine_frame.h"
#include "foundation/bounded_text.h"
#include "foundation/cache.h"
#include "foundation/file_layer.h"

namespace {

constexpr int32_t kIndexBlockSize = 512;
constexpr int32_t kIndexKeySize = 64;
constexpr uint16_t kIndexCachedBlocks = 8;
constexpr uint16_t kMessageTextsCachedBlocks = 3;
constexpr const char* kMessageTextsFile = "MESSAGES.IDX";
// The lines of a record's messages (some 17 of about 100 characters in a generated submission,
// many more for a poor record) are written and read back before the next record empties the
// file: in a window of 8 KB they mostly never leave memory, where one of 512 bytes was written
// out and read in again several times a record. The file's bytes are the same.
constexpr uint16_t kTextWindow = 8192;

// A line: 1,023 characters and the terminating zero.
constexpr uint32_t kLineSize = 1024;
// A MESSAGES.IDX value: 499 characters and the terminating zero.
constexpr uint16_t kMessageValueSize = 500;
constexpr int16_t kFindFirst = 1;
constexpr int16_t kInsertAfter = 0;
constexpr int16_t kTrimBothEnds = 3;

// A decimal number as the store reads one: leading blanks, an optional sign, digits; whatever
// follows is ignored and a text without digits is 0. A negative number of 32 bits is taken as
// its unsigned form (-1 is 4294967295); anything outside 32 bits is held at 4294967295, a type
// above every level. Read by hand: a store reads two for every message it hands back, where
// strtoll's locale and range machinery cost more than the line itself.
uint32_t DecimalValue(const char* text) {
  // The blanks strtoll skips in the C locale.
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  constexpr uint64_t kBeyond32Bits = uint64_t{UINT32_MAX} + 1;
  uint64_t magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    magnitude = magnitude * 10 + static_cast<uint64_t>(*text - '0');
    // Every further digit only makes it larger.
    if (magnitude >= kBeyond32Bits) return UINT32_MAX;
  }
  if (!negative) return static_cast<uint32_t>(magnitude);
  if (magnitude > uint64_t{1} << 31) return UINT32_MAX;
  return static_cast<uint32_t>(0 - magnitude);
}

// "%ld" of the sequence number, without the formatter: a store writes and reads one for every
// message.
void SequenceKey(char (&key)[24], int64_t sequence) {
  *std::to_chars(key, key + sizeof key - 1, sequence).ptr = 0;
}

// The message line as "%ld:%u:%u:%s:%s" formats it into a buffer of kLineSize characters: cut
// after kLineSize - 1 characters.
class MESSAGE_LINE {
 public:
  // Only the terminating zero: the buffer is formatted into once for every message.
  MESSAGE_LINE() { text_[0] = 0; }
  const char* Text() const { return text_; }
  MESSAGE_LINE& Number(uint64_t value) {
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    return Append(digits, static_cast<size_t>(end.ptr - digits));
  }
  MESSAGE_LINE& Text(const char* text) { return Append(text, std::strlen(text)); }
  MESSAGE_LINE& Colon() { return Append(":", 1); }

 private:
  MESSAGE_LINE& Append(const char* text, size_t length) {
    const size_t room = kLineSize - 1 - length_;
    const size_t n = length < room ? length : room;
    std::memcpy(text_ + length_, text, n);
    length_ += n;
    text_[length_] = 0;
    return *this;
  }

  char text_[kLineSize];
  size_t length_ = 0;
};

}  // namespace

QRV_MESSAGE_PROCESSOR::QRV_MESSAGE_PROCESSOR(uint16_t level) : level_(level) {
  POOL* pool = PoolOf(this);
  textFile_ = new (pool) QRV_TEMPORARY_FILE(TempPath);
  text_ = new (pool)
      TEXT_CACHE(textFile_->Path(), kOpenReadWriteNew, kTextWindow, pool, kCacheStandardFlags);
  // The file dies with the store: the per-record emptying needs no device flush.
  text_->SkipDeviceFlush();
  indexFile_ = new (pool) QRV_TEMPORARY_FILE(TempPath);
  BTREE::Create(pool, indexFile_->Path(), kIndexBlockSize, kIndexKeySize, kCacheStandardFlags);
  index_ = new (pool)
      BTREE(pool, indexFile_->Path(), kOpenUpdate, kIndexCachedBlocks, kCacheStandardFlags);
  index_->Cache()->SkipDeviceFlush();
  ENGINE_FILE_PATH messagesPath;
  messageTexts_ = new (pool)
      SXREF2(MakeDataFilePath(kMessageTextsFile, messagesPath), kMessageTextsCachedBlocks, kOpenRead);
  Reset();
}

QRV_MESSAGE_PROCESSOR::~QRV_MESSAGE_PROCESSOR() {
  delete messageTexts_;
  delete index_;
  delete indexFile_;
  delete text_;
  delete textFile_;
}

void QRV_MESSAGE_PROCESSOR::Reset() {
  total_ = 0;
  for (uint32_t& count : typeCounts_) count = 0;
  index_->Clear();
  text_->Clear();
  text_->Seek(0, 0);
}

void QRV_MESSAGE_PROCESSOR::AddMessage(uint32_t type, uint32_t messageNumber, const char* tag,
                                       const char* text) {
  if (type > level_) return;
  // Every line goes to the end of the file, wherever a read left the position.
  text_->Seek(0, 2);
  char key[24];
  SequenceKey(key, total_);
  index_->Insert(key, text_->Position(), kInsertAfter);
  MESSAGE_LINE line;
  line.Number(total_).Colon().Number(type).Colon().Number(messageNumber).Colon();
  line.Text(GivenText(tag)).Colon().Text(GivenText(text));
  text_->PutString(line.Text());
  text_->PutChar('\n');
  CountMessage(type);
}

void QRV_MESSAGE_PROCESSOR::AddMessageById(uint32_t messageNumber) {
  // "%d" of the number, without the formatter.
  char key[24];
  *std::to_chars(key, key + sizeof key - 1, static_cast<int32_t>(messageNumber)).ptr = 0;
  char value[kMessageValueSize];
  if (messageTexts_->Lookup(value, sizeof value, key) == nullptr) {
    std::printf("Warning: Could not find message %u\n", static_cast<unsigned>(messageNumber));
    return;
  }
  // The value's first three "|" fields, split in place: the text ends at a third "|".
  char* tag = std::strchr(value, '|');
  if (tag == nullptr) return;
  *tag++ = 0;
  char* text = std::strchr(tag, '|');
  if (text == nullptr) return;
  *text++ = 0;
  if (char* rest = std::strchr(text, '|')) *rest = 0;
  AddMessage(DecimalValue(value), messageNumber, tag, text);
}

int16_t QRV_MESSAGE_PROCESSOR::GetEntry(uint32_t index, uint32_t* type, uint32_t /*unused*/,
                                        uint32_t* messageNumber, char* tag, uint16_t tagSize,
                                        char* text, uint16_t textSize) {
  if (index == 0 || index > total_) return -1;
  char key[24];
  SequenceKey(key, int64_t{index} - 1);
  int32_t position = 0;
  if (index_->Find(key, kFindFirst, &position) != 0) return -1;
  text_->Seek(position, 0);
  char line[kLineSize];
  if (text_->GetLine(line, sizeof line, kTrimBothEnds) == nullptr) line[0] = 0;

  // The first four colons part the line; the text after the fourth may hold colons of its own.
  const char* parts[5] = {line, "", "", "", ""};
  char* cursor = line;
  for (int part = 1; part < 5; ++part) {
    char* colon = std::strchr(cursor, ':');
    if (colon == nullptr) break;
    *colon = 0;
    cursor = colon + 1;
    parts[part] = cursor;
  }
  if (type != nullptr) *type = DecimalValue(parts[1]);
  if (messageNumber != nullptr) *messageNumber = DecimalValue(parts[2]);
  CopyToOutput(tag, tagSize, parts[3]);
  CopyToOutput(text, textSize, parts[4]);
  return 0;
}

void QRV_MESSAGE_PROCESSOR::CountMessage(uint32_t type) {
  if (type >= 1 && type <= kCountedTypes) ++typeCounts_[type - 1];
  ++total_;
}
