// ntdsdata xmlcheck FILE: checks the syntax of an XML file as a validation run does before it
// reads any record, and prints what the checker's message handler received and the result. Exits
// 0 when the file is accepted, 1 when it is refused, 2 for a wrong command line.
#include <cstdio>

#include "foundation/message_handler.h"
#include "foundation/pool.h"
#include "foundation/xml_handlers.h"
#include "foundation/xml_parse_manager.h"
#include "tools/ntdsdata/commands.h"

namespace {

// Room for the handler, the manager and the document handler with its three handlers.
constexpr int32_t kXmlCheckPoolSize = 4096;

class PRINTING_MESSAGE_HANDLER : public BASE_MESSAGE_HANDLER {
 public:
  void Write(const char* text) override { std::fputs(text, stdout); }
};

const char* ResultMeaning(int16_t result) {
  switch (result) {
    case kXmlParseAccepted:
      return "accepted";
    case kXmlParseRefused:
      return "refused";
    case kXmlParseRunTimeError:
      return "run-time error";
    case kXmlParseOtherException:
      return "other exception";
    case kXmlParseUnexpectedEnd:
      return "unexpected end of input";
    default:
      return "unknown";
  }
}

}  // namespace

int RunXmlCheckCommand(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: ntdsdata xmlcheck FILE\n");
    return 2;
  }
  POOL pool(kXmlCheckPoolSize);
  MESSAGE_HANDLER* messages = new (&pool) PRINTING_MESSAGE_HANDLER();
  XML_PARSE_MANAGER* manager = new (&pool) XML_PARSE_MANAGER(messages);
  XML_DOCUMENT_HANDLER* document = new (&pool) BASIC_XML_DOCUMENT_HANDLER();
  manager->SetDocumentHandler(document);
  const int16_t result = manager->ParseFile(argv[0]);
  delete document;
  delete manager;
  delete messages;
  std::printf("result %d (%s)\n", result, ResultMeaning(result));
  // A refused file is a failure, so that scripts can tell.
  return result == kXmlParseAccepted ? 0 : 1;
}
