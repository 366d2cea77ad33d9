/*
 * Translates line ends between a caller and an inner stream, which does the storage and keeps the
 * position. Writing passes runs of plain text through and replaces each line feed by the
 * terminator; reading rewrites each piece in place. A CR LF pair may be split between two pieces,
 * so pending_ carries the half-read pair from one read to the next, and writing or seeking resets
 * it.
 */
#include "serialization/text_stream.h"

#include <cstring>

#include "serialization/buffered_stream.h"

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
}  // namespace

TEXT_STREAM::TEXT_STREAM(STREAM* inner) : inner_(inner) {
  SetLineTerminator(kDefaultLineTerminator);
}

void TEXT_STREAM::SetLineTerminator(const char* terminator) {
  terminator_ = terminator != nullptr ? terminator : "";
  const size_t length = std::strlen(terminator_);
  terminatorLength_ = static_cast<uint16_t>(length < UINT16_MAX ? length : UINT16_MAX);
}

int32_t TEXT_STREAM::Write(const void* buffer, int32_t count) {
  pending_ = 0;
  if (count < 0) return Fail("Write: negative count", -1);
  const char* text = static_cast<const char*>(buffer);
  int32_t consumed = 0;
  while (consumed < count) {
    const void* found =
        std::memchr(text + consumed, kLineFeed, static_cast<size_t>(count - consumed));
    const int32_t runEnd =
        found != nullptr ? static_cast<int32_t>(static_cast<const char*>(found) - text) : count;
    if (runEnd > consumed) {
      const int32_t run = runEnd - consumed;
      // The text goes out in runs. With the default terminator, "a\nb" reaches the inner stream as
      // "a", CR LF and "b": 4 bytes there, while the caller is told 3.
      const int32_t written = inner_->Write(text + consumed, run);
      if (written < 0) return written;
      consumed += written;
      if (written < run) return consumed;
    }
    if (found == nullptr) break;
    const int32_t written = inner_->Write(terminator_, terminatorLength_);
    if (written < 0) return written;
    // The line feed counts as consumed only once its whole terminator has been written.
    if (written < terminatorLength_) return consumed;
    ++consumed;
  }
  return consumed;
}

int32_t TEXT_STREAM::Read(void* buffer, int32_t count) {
  if (count < 0) return Fail("Read: negative count", -1);
  char* target = static_cast<char*>(buffer);
  int32_t total = 0;
  // Translation shortens a piece, so the loop refills the freed space. It also keeps a piece that
  // shrinks to nothing, such as a lone swallowed line feed, from looking like the end of the
  // input.
  while (total < count) {
    const int32_t result = inner_->Read(target + total, count - total);
    if (result < 0) return result;
    if (result == 0) break;
    total += TranslateLineEnds(target + total, result);
  }
  return total;
}

int32_t TEXT_STREAM::TranslateLineEnds(char* buffer, int32_t count) {
  int32_t from = 0;
  if (pending_ == kLineFeed && count > 0 && buffer[0] == kLineFeed) from = 1;
  pending_ = 0;
  // Working in place is possible because to never passes from: each character read yields at most
  // one written.
  int32_t to = 0;
  for (; from < count; ++from) {
    const char c = buffer[from];
    if (c != kCarriageReturn) {
      buffer[to++] = c;
      continue;
    }
    buffer[to++] = kLineFeed;
    // The byte after this carriage return is not known yet. The line feed is delivered now, and if
    // the next piece starts with one, that one is dropped.
    if (from + 1 == count) {
      pending_ = kLineFeed;
    } else if (buffer[from + 1] == kLineFeed) {
      ++from;
    }
  }
  return to;
}

int16_t TEXT_STREAM::SetPos(int64_t position) {
  pending_ = 0;
  if (position <= 0) return inner_->SetPos(position);
  // Seeks one byte short and reads that byte, which both shows whether it is a carriage return and
  // leaves the inner stream at the wanted position. The inner stream must therefore be readable.
  if (inner_->SetPos(position - 1) < 0) return -1;
  char previous;
  if (inner_->Read(&previous, 1) != 1) return -1;
  if (previous == kCarriageReturn) pending_ = kLineFeed;
  return 0;
}

int16_t TEXT_STREAM::SetSize(int64_t size) {
  // A position beyond the new end is moved before the cut, through SetPos, so that pending_
  // matches the byte now in front of it.
  if (inner_->GetPos() > size && SetPos(size) < 0) return -1;
  return inner_->SetSize(size);
}

// The base starts with no inner stream because the file stream needs this object's pool; the
// object must therefore be made in a pool.
BUFFERED_TEXT_FILE_STREAM::BUFFERED_TEXT_FILE_STREAM(const char* fileName, uint16_t access,
                                                     uint16_t share, uint16_t bufferSize)
    : TEXT_STREAM(nullptr) {
  inner_ = new (PoolOf(this)) BUFFERED_FILE_STREAM(fileName, access, share, bufferSize);
}

// TEXT_STREAM does not own its inner stream, so the deletion has to happen here.
BUFFERED_TEXT_FILE_STREAM::~BUFFERED_TEXT_FILE_STREAM() {
  delete inner_;
  inner_ = nullptr;
}
