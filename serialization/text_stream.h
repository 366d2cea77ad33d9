// TEXT_STREAM, the line-end translating layer (line feeds written as the terminator, CR LF and
// lone CR read as line feeds), and BUFFERED_TEXT_FILE_STREAM over a buffered file of its own.
#pragma once

#include <cstdint>

#include "serialization/stream.h"

// The terminator every text stream starts with: carriage return and line feed.
inline constexpr const char* kDefaultLineTerminator = "\r\n";

class TEXT_STREAM : public STREAM {
 public:
  // The inner stream is not owned.
  explicit TEXT_STREAM(STREAM* inner);

  // Answers the caller's bytes consumed: a line feed counts 1 however long the terminator.
  int32_t Write(const void* buffer, int32_t count) override;
  int32_t Read(void* buffer, int32_t count) override;
  int16_t Flush() override { return inner_->Flush(); }
  int64_t GetSize() override { return inner_->GetSize(); }
  int16_t SetSize(int64_t size) override;
  int64_t GetPos() override { return inner_->GetPos(); }
  // Positions are those of the inner stream; a position right behind a carriage return makes a
  // line feed there be swallowed, as if the pair had been read whole.
  int16_t SetPos(int64_t position) override;
  uint16_t GetCapabilities() override { return inner_->GetCapabilities(); }
  int16_t HasError() override { return inner_->HasError(); }
  int16_t SetError(int16_t flag) override { return inner_->SetError(flag); }

  // The text is not copied: it must outlive the stream.
  void SetLineTerminator(const char* terminator);
  // Translates a piece just read in place and answers its new length.
  int32_t TranslateLineEnds(char* buffer, int32_t count);

 protected:
  STREAM* inner_;
  const char* terminator_;
  uint16_t terminatorLength_;
  uint8_t pending_ = 0;  // a line feed still to be swallowed at the start of the next piece
};

class BUFFERED_TEXT_FILE_STREAM : public TEXT_STREAM {
 public:
  // A BUFFERED_FILE_STREAM (same arguments) in the pool of this object as the inner stream.
  BUFFERED_TEXT_FILE_STREAM(const char* fileName, uint16_t access, uint16_t share,
                            uint16_t bufferSize);
  // Destroys the buffered file stream, which flushes and closes the file.
  ~BUFFERED_TEXT_FILE_STREAM() override;
};
