// BASE_TRACKING_JSON_PROCESSOR: a JSON processor that keeps the path of the current value (keys,
// array indexes, maps), bounds the nesting, and prefixes its messages with offset and path.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "serialization/json_processor.h"

class DYNAMIC_STRING_STREAM;

// The severities of Report.
inline constexpr int16_t kJsonReportInformation = 0;
inline constexpr int16_t kJsonReportWarning = 1;
inline constexpr int16_t kJsonReportError = 2;

// Each event keeps the path; a subclass that overrides one ends with the base class's handling.
// A map takes two path levels (the map and its key) and a key's value one more; a container is
// refused when its level would reach the maximum depth.
class BASE_TRACKING_JSON_PROCESSOR : public BASE_JSON_PROCESSOR {
 public:
  // The path stack of maximumDepth entries is taken from the pool of this object.
  BASE_TRACKING_JSON_PROCESSOR(MESSAGE_HANDLER* handler, uint16_t maximumDepth);
  ~BASE_TRACKING_JSON_PROCESSOR() override;

  void BeginParse(JSON_PARSE_STATE* state) override;
  // -1 when any error was reported during the parse, else 0.
  int16_t EndParse(int16_t result) override;
  int16_t OnNull() override { return ValueDone(); }
  int16_t OnBoolean(int16_t) override { return ValueDone(); }
  int16_t OnInteger(int64_t) override { return ValueDone(); }
  int16_t OnDouble(double) override { return ValueDone(); }
  int16_t OnString(const char*, size_t) override { return ValueDone(); }
  int16_t OnStartMap() override;
  int16_t OnMapKey(const char* text, size_t length) override;
  int16_t OnEndMap() override;
  int16_t OnStartArray() override;
  int16_t OnEndArray() override;
  // Called after each complete element of an array: advances the array's index.
  virtual int16_t NextArrayItem();

  // "Error", "Warning" or "Info" with the offset and the path, then the formatted text, as one
  // message of the severity (2 error, 1 warning, otherwise information); errors are counted.
  void Report(int16_t severity, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void VReport(int16_t severity, const char* format, va_list arguments)
      __attribute__((format(printf, 3, 0)));
  // The path entries below the current depth: "name:" for a key, "[n]" for an array element,
  // "{" for a map.
  void PrintTrace();

  int32_t ErrorCount() const { return errorCount_; }
  uint32_t Depth() const { return depth_; }

 protected:
  enum EntryKind : uint8_t { kValueEntry = 0, kKeyEntry = 1, kArrayEntry = 2, kMapEntry = 3 };
  struct PathEntry {
    EntryKind kind;
    uint32_t value;  // the name offset of a key or map, the element index of an array
  };

  // 0, or -1 after the error message when one more level would reach the maximum depth.
  int16_t CheckDepth();
  // Ends a value: advances an enclosing array, or leaves an enclosing key.
  int16_t ValueDone();
  // Appends the name and a zero byte to the key-name stream: 0 or -1.
  int16_t PushName(const char* text, size_t length);
  // The name of a key entry.
  const char* NameAt(uint32_t offset);

  uint32_t depth_ = 0;
  int32_t errorCount_ = 0;
  PathEntry* path_;
  JSON_PARSE_STATE* state_ = nullptr;
  uint32_t maximumDepth_;
  DYNAMIC_STRING_STREAM* names_;
};
