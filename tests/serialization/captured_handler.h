// A message handler for the serialization tests that keeps everything written, each message
// opened by "E:", "W:" or "I:" for its kind.
#pragma once

#include <string>

#include "foundation/message_handler.h"

class CAPTURED_HANDLER : public BASE_MESSAGE_HANDLER {
 public:
  void BeginMessage(int16_t kind) override {
    text_ += kind == kMessageError ? "E:" : kind == kMessageWarning ? "W:" : "I:";
    BASE_MESSAGE_HANDLER::BeginMessage(kind);
  }
  void Write(const char* text) override { text_ += text; }

  const std::string& Text() const { return text_; }
  // The text so far, emptied.
  std::string Take() {
    std::string text;
    text.swap(text_);
    return text;
  }

 private:
  std::string text_;
};
