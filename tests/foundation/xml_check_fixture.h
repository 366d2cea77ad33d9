// Test helpers of the XML syntax checker: a message handler that keeps what it is given, and a
// fixture that checks files and texts the way a validation run does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/message_handler.h"
#include "foundation/pool.h"
#include "foundation/xml_handlers.h"
#include "foundation/xml_parse_manager.h"
#include "tests/support/scratch_directory.h"

class CAPTURING_MESSAGE_HANDLER : public BASE_MESSAGE_HANDLER {
 public:
  void Write(const char* text) override { text_ += text; }
  const std::string& Text() const { return text_; }
  void Clear() {
    text_.clear();
    Reset();
  }

 private:
  std::string text_;
};

struct XML_CHECK_OUTCOME {
  int16_t result;
  std::string messages;
  uint16_t errors;
};

class XmlCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    messages_ = new (&pool_) CAPTURING_MESSAGE_HANDLER();
    manager_ = new (&pool_) XML_PARSE_MANAGER(messages_);
    document_ = new (&pool_) BASIC_XML_DOCUMENT_HANDLER();
    manager_->SetDocumentHandler(document_);
  }
  void TearDown() override {
    delete document_;
    delete manager_;
    delete messages_;
  }

  // Writes the bytes to a file of the scratch directory and checks it.
  XML_CHECK_OUTCOME CheckFile(const std::string& bytes, const std::string& name = "input.xml") {
    ScratchDirectory::WriteFile(scratch_.File(name), bytes);
    return CheckExistingFile(name);
  }
  XML_CHECK_OUTCOME CheckExistingFile(const std::string& name) {
    messages_->Clear();
    const int16_t result = manager_->ParseFile(name.c_str());
    return {result, messages_->Text(), messages_->Errors()};
  }
  XML_CHECK_OUTCOME CheckString(std::string text) {
    messages_->Clear();
    const int16_t result = manager_->ParseString(text.data());
    return {result, messages_->Text(), messages_->Errors()};
  }

  ScratchDirectory scratch_;
  POOL pool_{16384};
  CAPTURING_MESSAGE_HANDLER* messages_ = nullptr;
  XML_PARSE_MANAGER* manager_ = nullptr;
  BASIC_XML_DOCUMENT_HANDLER* document_ = nullptr;
};
