// The event interface of the JSON reader: BASE_JSON_PROCESSOR, which receives one call per value,
// key and container, and JSON_PARSE_STATE, through which it sees the parse under way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/pool.h"

class MESSAGE_HANDLER;

class JSON_PARSE_STATE : public NEW_VIA_POOL {
 public:
  JSON_PARSE_STATE() = default;
  JSON_PARSE_STATE(const JSON_PARSE_STATE&) = delete;
  JSON_PARSE_STATE& operator=(const JSON_PARSE_STATE&) = delete;
  virtual ~JSON_PARSE_STATE() = default;

  // The byte offset of the current event in the input.
  virtual int64_t GetOffset() = 0;

  // Set by a processor to end the reading after the current chunk.
  void SetStopFlag(int16_t flag) { stopFlag_ = flag; }
  int16_t StopFlag() const { return stopFlag_; }

 protected:
  int16_t stopFlag_ = 0;
  char* chunk_ = nullptr;
};

// Every event answers 0 or more to go on and a negative value to cancel the parse. Texts come
// with their length and are not zero-terminated; strings and keys arrive as UTF-8.
class BASE_JSON_PROCESSOR : public NEW_VIA_POOL {
 public:
  // The handler is not owned.
  explicit BASE_JSON_PROCESSOR(MESSAGE_HANDLER* handler) : handler_(handler) {}
  BASE_JSON_PROCESSOR(const BASE_JSON_PROCESSOR&) = delete;
  BASE_JSON_PROCESSOR& operator=(const BASE_JSON_PROCESSOR&) = delete;
  virtual ~BASE_JSON_PROCESSOR() = default;

  // The state lives until the matching EndParse.
  virtual void BeginParse(JSON_PARSE_STATE* /*state*/) {}
  // Given the reader's result so far; a negative answer fails the parse.
  virtual int16_t EndParse(int16_t /*result*/) { return 0; }
  virtual int16_t OnNull() { return 0; }
  virtual int16_t OnBoolean(int16_t /*flag*/) { return 0; }
  virtual int16_t OnInteger(int64_t /*value*/) { return 0; }
  virtual int16_t OnDouble(double /*value*/) { return 0; }
  virtual int16_t OnString(const char* /*text*/, size_t /*length*/) { return 0; }
  virtual int16_t OnStartMap() { return 0; }
  virtual int16_t OnMapKey(const char* /*text*/, size_t /*length*/) { return 0; }
  virtual int16_t OnEndMap() { return 0; }
  virtual int16_t OnStartArray() { return 0; }
  virtual int16_t OnEndArray() { return 0; }

  MESSAGE_HANDLER* Handler() const { return handler_; }

 protected:
  MESSAGE_HANDLER* handler_;
};
