/*
 * Runs one XML parse of a file or a text and reduces its outcome to a result code. Both entry
 * points first check that a document handler and its three sub-handlers are set, wrap the source
 * in an input object and hand it to a common routine. That routine drives a lexer and parser made
 * for this parse over tables shared by all managers, between the handler's start and end calls.
 */
#include "foundation/xml_parse_manager.h"

#include <cstring>
#include <memory>

#include "foundation/file_layer.h"
#include "foundation/lalr_table.h"
#include "foundation/message_handler.h"
#include "foundation/xml_grammar.h"
#include "foundation/xml_handlers.h"
#include "foundation/xml_input.h"
#include "foundation/xml_lexer.h"
#include "foundation/xml_parse_exception.h"
#include "foundation/xml_parser.h"

namespace {

// The lexer's character classes and the grammar's LALR(1) table, built on first use and kept
// until ReleaseXmlParseTables: a library's unload routine may end a parse after the exit-time
// destructors ran, so no static destructor may take them.
struct XML_TABLES {
  XML_LEXER_TABLE lexer;
  std::unique_ptr<LALR_TABLE> parser = BuildCheckedLalrTable(MakeXmlGrammar());
};

const XML_TABLES* Tables = nullptr;

const XML_TABLES& SharedTables() {
  if (Tables == nullptr) Tables = new XML_TABLES;
  return *Tables;
}

}  // namespace

void ReleaseXmlParseTables() {
  // Managers keep raw pointers into these tables; clearing the pointer is what makes the next
  // manager build them again.
  delete Tables;
  Tables = nullptr;
}

XML_PARSE_MANAGER::XML_PARSE_MANAGER(MESSAGE_HANDLER* messages)
    : lexerTable_(&SharedTables().lexer),
      parserTable_(SharedTables().parser.get()),
      messages_(messages) {}

XML_PARSE_MANAGER::~XML_PARSE_MANAGER() = default;

bool XML_PARSE_MANAGER::HandlersSet() const {
  return document_ != nullptr && document_->ContentHandler() != nullptr &&
         document_->CommentHandler() != nullptr && document_->LineNumberHandler() != nullptr;
}

int16_t XML_PARSE_MANAGER::ParseFile(const char* fileName) {
  if (fileName == nullptr) fileName = "";
  // Existence only: a file that exists but cannot be read fails inside the parse (-2).
  if (FileAccess(fileName, kAccessRead) != 0) {
    messages_->Printf("Unable to open file %s\n", fileName);
    return kXmlParseRefused;
  }
  // The parser's constructor dereferences the document handler, so this must come before Run.
  if (!HandlersSet()) {
    messages_->Printf("docHandler not set correctly\n");
    return kXmlParseRefused;
  }
  XML_FILE_INPUT input(fileName);
  return Run(&input, fileName);
}

int16_t XML_PARSE_MANAGER::ParseString(char* text) {
  if (!HandlersSet()) {
    messages_->Printf("docHandler not set correctly\n");
    return kXmlParseRefused;
  }
  size_t length = 0;
  if (text != nullptr) {
    length = std::strlen(text);
    // Tabs stay. "<a/> \r\n" shrinks from length 7 to 4, and a text of only these characters ends
    // up with length 0.
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ')) {
      text[--length] = 0;
    }
  }
  XML_STRING_INPUT input(text != nullptr ? text : "", length);
  return Run(&input, "STR");
}

int16_t XML_PARSE_MANAGER::Run(XML_INPUT* input, const char* sourceName) {
  int16_t answer;
  try {
    XML_LEXER lexer(lexerTable_, input);
    XML_PARSER parser(&lexer, parserTable_, messages_, document_);
    document_->StartDocument(sourceName);
    if (parser.Parse() == 0) {
      answer = kXmlParseAccepted;
    } else {
      // The parser has already printed the syntax error; its flag only separates input that ended
      // early (-4) from a wrong token (-1).
      answer = parser.UnexpectedEnd() ? kXmlParseUnexpectedEnd : kXmlParseRefused;
    }
  } catch (const XML_PARSE_EXCEPTION& failure) {
    messages_->Error("Error parsing %s (Error code %lu: %s)\n", sourceName,
                     static_cast<unsigned long>(failure.Code()), failure.Text());
    answer = kXmlParseRunTimeError;
  } catch (...) {
    answer = kXmlParseOtherException;
  }
  // Reached after caught exceptions too, so the handler learns the result; refusals made before
  // Run never get here.
  document_->EndDocument(answer);
  return answer;
}
