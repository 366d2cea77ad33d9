/*
 * Writes JSON text to a stream call by call, using a stack of level states to decide whether a
 * separator is due and whether a call is in order. The state at depth_ tells what the current
 * level expects; the entries one below it tell the kind of the enclosing container and whether it
 * already holds an element. A value passes through PrepareValue, its own text and AfterValue, and
 * a container does the same with its brackets while depth_ moves between them. A failed level
 * makes the next value answer kJsonOutOfOrder, but writing that value completes the level again.
 */
#include "serialization/json_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/c_locale.h"
#include "foundation/file_layer.h"
#include "serialization/text_stream.h"

namespace {

constexpr uint16_t kOutputBufferSize = 1024;
constexpr uint16_t kOutputAccess = kAccessWrite | kAccessCreate | kAccessTruncate;
constexpr uint32_t kBlanksPerLevel = 4;

// Stream results are 32-bit; the writer answers 16-bit codes.
int16_t Status(int32_t result) {
  if (result >= 0) return 0;
  // A bare cast could turn a failure into a success: -40000 would become 25536.
  return result < INT16_MIN ? kJsonFailed : static_cast<int16_t>(result);
}

// Bytes from 0x80 up are excluded, which keeps the escaped text pure ASCII.
bool IsOrdinary(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

}  // namespace

int32_t JsonWriteEscapedChar(STREAM* stream, unsigned char c) {
  switch (c) {
    case '\n':
      return stream->WriteString("\\n");
    case '\r':
      return stream->WriteString("\\r");
    case '\t':
      return stream->WriteString("\\t");
    case '"':
      return stream->WriteString("\\\"");
    case '\\':
      return stream->WriteString("\\\\");
    default:
      break;
  }
  if (IsOrdinary(c)) return stream->CheckedWrite(&c, 1);
  // Each 8-bit byte stands for the code point of the same value.
  return stream->Printf("\\u%04hx", static_cast<unsigned short>(c));
}

int32_t JsonWriteEscaped(STREAM* stream, const char* text) {
  // A null text counts as an empty one, so WriteString of null gives a pair of quotes.
  if (text == nullptr) return 0;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
  while (*at != 0) {
    // Ordinary bytes are gathered into one write: a"b takes three, for a, the escaped quote and b.
    const unsigned char* run = at;
    while (*at != 0 && IsOrdinary(*at)) ++at;
    if (at > run) {
      const int32_t result = stream->CheckedWrite(run, static_cast<int32_t>(at - run));
      if (result < 0) return result;
    }
    if (*at == 0) break;
    const int32_t result = JsonWriteEscapedChar(stream, *at);
    if (result < 0) return result;
    ++at;
  }
  return 0;
}

JSON_WRITER::JSON_WRITER(const char* fileName)
    : output_(new (PoolOf(this))
                  BUFFERED_TEXT_FILE_STREAM(fileName, kOutputAccess, 0, kOutputBufferSize)),
      ownsOutput_(1) {
  Reset();
}

JSON_WRITER::JSON_WRITER(STREAM* output) : output_(output), ownsOutput_(0) { Reset(); }

JSON_WRITER::~JSON_WRITER() {
  if (ownsOutput_ != 0) delete output_;
}

int16_t JSON_WRITER::Reset() {
  depth_ = 0;
  // Only the root needs a state, because BeginContainer sets those of deeper levels on entering
  // them. Nothing is written, so containers still open get no closing bracket.
  states_[0] = kValueMayFollow;
  return 0;
}

int16_t JSON_WRITER::Fail(const char* text, int16_t code) {
  if (text != nullptr) {
    std::printf("Error: %s\n", text);
    std::fflush(stdout);
  }
  states_[depth_] = kLevelFailed;
  return code;
}

int16_t JSON_WRITER::WriteSeparator() {
  if (layout_ == kJsonLayoutNewlines) return Status(output_->WriteString(",\n"));
  if (layout_ != kJsonLayoutIndented) return Status(output_->WriteString(", "));
  // Room for the comma and line feed, 128 * 4 blanks and the final zero, 515 bytes. At depth 2 the
  // line feed is followed by 8 blanks.
  char separator[2 + kJsonWriterMaxDepth * kBlanksPerLevel + 1] = ",\n";
  const uint32_t blanks = uint32_t{depth_} * kBlanksPerLevel;
  std::memset(separator + 2, ' ', blanks);
  separator[2 + blanks] = 0;
  return Status(output_->WriteString(separator));
}

int16_t JSON_WRITER::PrepareValue() {
  const uint8_t state = states_[depth_];
  // Either the first value at the root or the value of a name, whose separator WriteName has
  // already written.
  if (state == kValueMayFollow) return 0;
  const bool outOfOrder = depth_ == 0 || state != kComplete;
  if (outOfOrder) states_[depth_] = kLevelFailed;
  // A second value at the root follows the first without a separator.
  if (depth_ == 0) return kJsonOutOfOrder;
  // Done even for a value out of order, since the callers still write it.
  if (states_[depth_ - 1] == kContainerNotEmpty) {
    const int16_t result = WriteSeparator();
    if (result < 0) return Fail(nullptr, result);
  }
  return outOfOrder ? kJsonOutOfOrder : int16_t{0};
}

void JSON_WRITER::AfterValue(int32_t written) {
  // The container counts as not empty even when the write failed, so a later element is still
  // preceded by a separator.
  states_[depth_] = written < 0 ? kLevelFailed : kComplete;
  if (depth_ > 0) states_[depth_ - 1] = kContainerNotEmpty;
}

int16_t JSON_WRITER::WriteScalar(const char* text) {
  const int16_t prepared = PrepareValue();
  // kJsonOutOfOrder is only a report here and the text still goes out; other negative results mean
  // the separator could not be written.
  if (prepared < 0 && prepared != kJsonOutOfOrder) return prepared;
  const int32_t written = output_->WriteString(text);
  AfterValue(written);
  // An output failure takes precedence over the out-of-order code.
  return written < 0 ? Status(written) : prepared;
}

int16_t JSON_WRITER::WriteNull() { return WriteScalar("null"); }

int16_t JSON_WRITER::WriteBool(int16_t flag) { return WriteScalar(flag != 0 ? "true" : "false"); }

int16_t JSON_WRITER::WriteInt64(int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters and the final zero.
  char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  return WriteScalar(text);
}

int16_t JSON_WRITER::WriteDouble(double value) {
  if (!std::isfinite(value)) return WriteScalar("null");
  char text[32];
  // Tries the shorter texts first: 0.1 already reads back at 15 digits, while 0.1 + 0.2 needs 17,
  // as 0.30000000000000004. Seventeen digits are enough for any finite double.
  for (int precision = 15; precision <= 17; ++precision) {
    FormatInCLocale(text, sizeof text, "%.*g", precision, value);
    double back = 0;
    if (ParseDouble(text, back) && back == value) break;
  }
  // A text without a point or an exponent would read back as an integer (and -0 as 0).
  if (std::strpbrk(text, ".e") == nullptr) std::strcat(text, ".0");
  return WriteScalar(text);
}

int16_t JSON_WRITER::WriteRawValue(const char* text) {
  return WriteScalar(text != nullptr ? text : "");
}

int16_t JSON_WRITER::BeginString() {
  const int16_t prepared = PrepareValue();
  if (prepared < 0 && prepared != kJsonOutOfOrder) return prepared;
  const int32_t written = output_->WriteString("\"");
  if (written < 0) return Fail(nullptr, Status(written));
  // Holds until EndString, so AppendString may be called repeatedly to build one string from
  // pieces.
  states_[depth_] = kInString;
  return prepared;
}

int16_t JSON_WRITER::AppendString(const char* text) {
  if (states_[depth_] != kInString) return Fail(nullptr, kJsonOutOfOrder);
  const int32_t written = JsonWriteEscaped(output_, text);
  return written < 0 ? Fail(nullptr, Status(written)) : int16_t{0};
}

int16_t JSON_WRITER::EndString() {
  if (states_[depth_] != kInString) return Fail("Not in string", kJsonOutOfOrder);
  const int32_t written = output_->WriteString("\"");
  AfterValue(written);
  return Status(written);
}

int16_t JSON_WRITER::WriteString(const char* text) {
  const int16_t begun = BeginString();
  // BeginString can answer kJsonOutOfOrder with the string open, so the state and not the answer
  // decides whether to go on.
  if (states_[depth_] != kInString) return begun;
  const int16_t appended = AppendString(text);
  // After a failed append the level is no longer in a string, so this call prints its own message
  // and writes no quote; the append's code is what gets returned.
  const int16_t ended = EndString();
  if (begun < 0) return begun;
  return appended < 0 ? appended : ended;
}

int16_t JSON_WRITER::BeginContainer(Kind kind, const char* bracket) {
  // Depth 127 is the deepest level, which keeps the writes to states_[depth_] below inside the
  // array.
  if (depth_ + 1 >= kJsonWriterMaxDepth) return Fail("Max nesting exceeded", kJsonFailed);
  const int16_t prepared = PrepareValue();
  if (prepared < 0 && prepared != kJsonOutOfOrder) return Fail("Output string", prepared);
  const int32_t written = output_->WriteString(bracket);
  if (written < 0) return Fail("Output string", Status(written));
  kinds_[depth_] = kind;
  // For [1, 2] this level starts empty, so 1 gets no separator; AfterValue then marks it not
  // empty, and 2 gets one. The inner level starts complete because PrepareValue accepts an element
  // only in that state.
  states_[depth_] = kContainerEmpty;
  ++depth_;
  states_[depth_] = kComplete;
  return prepared;
}

int16_t JSON_WRITER::EndContainer(Kind kind, const char* bracket, const char* atRoot,
                                  const char* wrongKind, const char* notComplete) {
  if (depth_ == 0) return Fail(atRoot, kJsonOutOfOrder);
  // Closing the other kind marks the level failed, so that it also reports itself incomplete
  // and stays open.
  if (kinds_[depth_ - 1] != kind) Fail(wrongKind, kJsonOutOfOrder);
  // Also refuses to close while a string is open or a name still waits for its value.
  if (states_[depth_] != kComplete) return Fail(notComplete, kJsonOutOfOrder);
  // Lowered before AfterValue, so that the closed container is itself recorded as a finished value
  // of the level around it.
  --depth_;
  const int32_t written = output_->WriteString(bracket);
  AfterValue(written);
  return Status(written);
}

int16_t JSON_WRITER::BeginObject() { return BeginContainer(kObject, "{"); }

int16_t JSON_WRITER::BeginArray() { return BeginContainer(kArray, "["); }

int16_t JSON_WRITER::EndObject() {
  return EndContainer(kObject, "}", "At root, not in object", "Not in object",
                      "Object not complete");
}

int16_t JSON_WRITER::EndArray() {
  return EndContainer(kArray, "]", "At root, not in array", "Not in array", "Array not complete");
}

int16_t JSON_WRITER::WriteName(const char* name) {
  if (depth_ == 0) return Fail("At root, name not allowed", kJsonOutOfOrder);
  if (kinds_[depth_ - 1] != kObject)
    return Fail("Not in object, name not allowed", kJsonOutOfOrder);
  // Refuses a second name in a row, as the first leaves the level waiting for a value.
  if (states_[depth_] != kComplete) return Fail("Object state not expecting name", kJsonOutOfOrder);
  // The chain stops at the first failed write. The container is not marked as holding an element
  // here; the value's AfterValue does that.
  const bool written = (states_[depth_ - 1] != kContainerNotEmpty || WriteSeparator() >= 0) &&
                       output_->WriteString("\"") >= 0 && JsonWriteEscaped(output_, name) >= 0 &&
                       output_->WriteString("\": ") >= 0;
  if (!written) return Fail("Error writing name", kJsonFailed);
  // Makes PrepareValue let the value through without another separator.
  states_[depth_] = kValueMayFollow;
  return 0;
}
