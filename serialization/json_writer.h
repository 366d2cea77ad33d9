// JSON_WRITER: writes JSON text to a stream as a sequence of calls, checking the nesting and the
// order of names and values, in one of three layouts.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

class STREAM;

// Status codes of the writer besides 0 and the output stream's own negative results.
inline constexpr int16_t kJsonOutOfOrder = -9;
inline constexpr int16_t kJsonFailed = -1;

// Levels of nesting the writer keeps; a container is refused when depth + 1 would reach it.
inline constexpr uint16_t kJsonWriterMaxDepth = 128;

// Layouts: what separates the elements of a container.
inline constexpr uint32_t kJsonLayoutNone = 0;      // ", "
inline constexpr uint32_t kJsonLayoutNewlines = 1;  // ",\n"
inline constexpr uint32_t kJsonLayoutIndented = 2;  // ",\n" and four blanks per depth

// Writes the text escaped for a JSON string: line feed, carriage return, tab, quote and
// backslash as two-character escapes, other bytes below 0x20 and every byte from 0x80 up as
// "\u00XX" of the byte value. Answers 0 or the stream's negative result.
int32_t JsonWriteEscaped(STREAM* stream, const char* text);
int32_t JsonWriteEscapedChar(STREAM* stream, unsigned char c);

// Misuse and output failures print "Error: " and their text on standard output, mark the
// current level failed and answer -9 (a call out of order) or -1 (nesting, output); a value
// written out of order is still written.
class JSON_WRITER : public NEW_VIA_POOL {
 public:
  // Writes the named file, created or emptied, through a buffered text file stream in the pool
  // of this object, so that each line feed reaches the file as CR LF.
  explicit JSON_WRITER(const char* fileName);
  // Writes to a stream of the caller's, which is not owned.
  explicit JSON_WRITER(STREAM* output);
  JSON_WRITER(const JSON_WRITER&) = delete;
  JSON_WRITER& operator=(const JSON_WRITER&) = delete;
  // Closes (and so flushes) an owned output.
  ~JSON_WRITER();

  // Back at the root, ready for one value.
  int16_t Reset();
  int16_t WriteNull();
  int16_t WriteBool(int16_t flag);
  int16_t WriteInt64(int64_t value);
  // The shortest text that reads back as the same double, with a point or an exponent so that it
  // reads back as a double; a non-finite value, which JSON cannot hold, is written as null.
  int16_t WriteDouble(double value);
  // A value already formatted, such as a number's text, written unchanged.
  int16_t WriteRawValue(const char* text);
  int16_t WriteString(const char* text);
  int16_t BeginString();
  int16_t AppendString(const char* text);
  int16_t EndString();
  int16_t BeginObject();
  int16_t EndObject();
  int16_t BeginArray();
  int16_t EndArray();
  // A member name, its quotes, a colon and a blank; a value must follow.
  int16_t WriteName(const char* name);

  void SetLayout(uint32_t layout) { layout_ = layout; }
  uint32_t Layout() const { return layout_; }
  uint16_t Depth() const { return depth_; }
  STREAM* Output() const { return output_; }

 private:
  enum Kind : uint8_t { kObject = 0, kArray = 1 };
  enum LevelState : uint8_t {
    kValueMayFollow = 0,  // the root at start, or after a name
    kInString = 1,
    kContainerEmpty = 2,
    kContainerNotEmpty = 3,
    kComplete = 4,  // or, inside a new container, ready for its first element
    kLevelFailed = 5,
  };

  // Prints the text (when there is one), marks the level failed and answers code.
  int16_t Fail(const char* text, int16_t code);
  // The separator a value needs at this level: 0, -9 when the level expected no value (which is
  // still to be written), or the output's negative result.
  int16_t PrepareValue();
  // The separator of a container that already holds an element, by layout.
  int16_t WriteSeparator();
  // The level complete (failed when written is negative) and its container not empty.
  void AfterValue(int32_t written);
  // A whole value's text after PrepareValue.
  int16_t WriteScalar(const char* text);
  int16_t BeginContainer(Kind kind, const char* bracket);
  int16_t EndContainer(Kind kind, const char* bracket, const char* atRoot, const char* wrongKind,
                       const char* notComplete);

  STREAM* output_;
  int16_t ownsOutput_;
  uint16_t depth_ = 0;
  uint8_t kinds_[kJsonWriterMaxDepth] = {};
  uint8_t states_[kJsonWriterMaxDepth] = {};
  uint32_t layout_ = kJsonLayoutNone;
};
