// The text buffers through which field values travel: a read-only text, a bounded writable text
// on a caller's array, and a read buffer that points at or copies a caller's text.
#pragma once

#include <cstdint>

// Buffers are made on the stack or the heap, never in pools.
class BASE_READ_BUFFER {
 public:
  virtual ~BASE_READ_BUFFER() = default;
  BASE_READ_BUFFER(const BASE_READ_BUFFER&) = delete;
  BASE_READ_BUFFER& operator=(const BASE_READ_BUFFER&) = delete;

  const char* Text() const { return text_; }

 protected:
  explicit BASE_READ_BUFFER(char* text) : text_(text) {}

  // Writable only through BASE_BUFFER, whose text is always its own array.
  char* text_;
};

class BASE_BUFFER : public BASE_READ_BUFFER {
 public:
  // A growable buffer makes room for length characters here, keeping its text when keep is set.
  virtual void Reserve(uint32_t length, bool keep);

  // Empties the text.
  void Clear();
  // 0, or 1 when the text was cut to the capacity; no text empties the buffer.
  int16_t Set(const char* text);

  char* Data() { return text_; }
  // The most characters the text may hold, not counting the terminating zero.
  uint16_t Capacity() const { return capacity_; }

 protected:
  BASE_BUFFER(char* text, uint16_t capacity) : BASE_READ_BUFFER(text), capacity_(capacity) {}

  uint16_t capacity_;
};

class EXTERNAL_BUFFER : public BASE_BUFFER {
 public:
  // The array holds size bytes: a text of size - 1 characters and its zero. An absent array or
  // size 0 gives a buffer of capacity 0 that writes nothing to the caller.
  EXTERNAL_BUFFER(char* array, uint16_t size);

 private:
  char spare_ = 0;
};

class STANDARD_READ_BUFFER : public BASE_READ_BUFFER {
 public:
  // With copy set the text is copied into a heap block of the buffer's own; otherwise the buffer
  // points at the caller's text, which must outlive it.
  STANDARD_READ_BUFFER(const char* text, bool copy);
  ~STANDARD_READ_BUFFER() override;

  int16_t OwnsCopy() const { return ownsCopy_; }

 private:
  int16_t ownsCopy_ = 0;
};
