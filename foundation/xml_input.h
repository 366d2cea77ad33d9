// XML_INPUT and its two sources, a file read through the file layer and a text in memory: the
// raw bytes that the checker's lexer reads in chunks.
#pragma once

#include <cstddef>
#include <cstdint>

class XML_INPUT {
 public:
  XML_INPUT() = default;
  XML_INPUT(const XML_INPUT&) = delete;
  XML_INPUT& operator=(const XML_INPUT&) = delete;
  virtual ~XML_INPUT() = default;

  // Up to count bytes into the buffer; 0 at the end of the input. Failures throw an
  // XML_PARSE_EXCEPTION.
  virtual uint32_t Read(char* buffer, uint32_t count) = 0;
};

// The file is opened on the first read, so that a file that cannot be opened is a failure of
// the running parse, like one that cannot be read.
class XML_FILE_INPUT : public XML_INPUT {
 public:
  explicit XML_FILE_INPUT(const char* fileName) : fileName_(fileName) {}
  ~XML_FILE_INPUT() override;
  uint32_t Read(char* buffer, uint32_t count) override;

 private:
  const char* fileName_;
  int32_t handle_ = -1;
  bool opened_ = false;
};

class XML_STRING_INPUT : public XML_INPUT {
 public:
  XML_STRING_INPUT(const char* text, size_t length) : next_(text), left_(length) {}
  uint32_t Read(char* buffer, uint32_t count) override;

 private:
  const char* next_;
  size_t left_;
};
