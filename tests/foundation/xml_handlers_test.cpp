/*
 * Checks which handler calls an XML check makes, in what order and with what texts, and who owns
 * the handlers. The recording handlers append to one shared list, so the order of calls across the
 * content, comment, line-number and document handlers can be compared as a whole. Other tests
 * place basic document handlers in pools and compare a check that skips its do-nothing handlers
 * with one that calls them, or read the pool's use after deletion. The manager keeps using the
 * handler it was last given, so each test puts the fixture's own back before the installed one
 * goes away.
 */
#include "foundation/xml_handlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_variant.h"
#include "tests/foundation/xml_check_fixture.h"

namespace {

// Handlers that write every call they receive into one list.
struct RECORDER {
  // In order of arrival, whichever handler received the call.
  std::vector<std::string> calls;
  void Add(const std::string& call) { calls.push_back(call); }
};

// Writes the method name, a space and the text exactly as received, so quotes, blanks and
// unexpanded references show up in the comparison. The text is copied during the call and need not
// live longer.
class RECORDING_CONTENT_HANDLER : public XML_CONTENT_HANDLER {
 public:
  explicit RECORDING_CONTENT_HANDLER(RECORDER* recorder) : r_(recorder) {}
  void StartElement(const char* name) override { r_->Add(std::string("StartElement ") + name); }
  void Attribute(const char* name, const char* value) override {
    r_->Add(std::string("Attribute ") + name + " " + value);
  }
  void EndElement(const char* name) override { r_->Add(std::string("EndElement ") + name); }
  void CharacterData(const char* text) override { r_->Add(std::string("CharacterData ") + text); }
  void Reference(const char* text) override { r_->Add(std::string("Reference ") + text); }
  void CDataText(const char* text) override { r_->Add(std::string("CDataText ") + text); }
  void Whitespace(const char* text) override { r_->Add(std::string("Whitespace ") + text); }

 private:
  RECORDER* r_;
};

class RECORDING_COMMENT_HANDLER : public XML_COMMENT_HANDLER {
 public:
  explicit RECORDING_COMMENT_HANDLER(RECORDER* recorder) : r_(recorder) {}
  void StartComment() override { r_->Add("StartComment"); }
  void EndComment() override { r_->Add("EndComment"); }
  void CommentText(const char* text) override { r_->Add(std::string("CommentText ") + text); }

 private:
  RECORDER* r_;
};

class RECORDING_LINE_NUMBER_HANDLER : public XML_LINE_NUMBER_HANDLER {
 public:
  explicit RECORDING_LINE_NUMBER_HANDLER(RECORDER* recorder) : r_(recorder) {}
  void SetLineNumber(uint32_t line) override { r_->Add("line " + std::to_string(line)); }

 private:
  RECORDER* r_;
};

// Passes the address of its one recorder to its three member handlers and registers them with the
// base class. The base then refers to members of this object, so the object has to stay in place
// while it is installed.
class RECORDING_DOCUMENT_HANDLER : public XML_DOCUMENT_HANDLER {
 public:
  RECORDING_DOCUMENT_HANDLER() : content_(&recorder), comments_(&recorder), lines_(&recorder) {
    SetContentHandler(&content_);
    SetCommentHandler(&comments_);
    SetLineNumberHandler(&lines_);
  }
  void StartDocument(const char* name) override { recorder.Add(std::string("StartDocument ") + name); }
  void EndDocument(int16_t result) override { recorder.Add("EndDocument " + std::to_string(result)); }
  void XmlVersion(const char* text) override { recorder.Add(std::string("XmlVersion ") + text); }
  void XmlEncoding(const char* text) override { recorder.Add(std::string("XmlEncoding ") + text); }
  void XmlStandalone(const char* text) override { recorder.Add(std::string("XmlStandalone ") + text); }

  // Declared before the handlers that point to it, so it is built before them and destroyed after
  // them.
  RECORDER recorder;

 private:
  RECORDING_CONTENT_HANDLER content_;
  RECORDING_COMMENT_HANDLER comments_;
  RECORDING_LINE_NUMBER_HANDLER lines_;
};

// The calls of a check; "line N" entries come before the calls they concern, and only where the
// build reports line numbers.
std::vector<std::string> Expected(const std::vector<std::pair<uint32_t, std::string>>& calls) {
  std::vector<std::string> expected;
  for (const auto& [line, call] : calls) {
    if (line != 0 && build_variant::kXmlCheckReportsLineNumbers) expected.push_back("line " + std::to_string(line));
    expected.push_back(call);
  }
  return expected;
}

class XmlHandlersTest : public XmlCheckTest {
 protected:
  // Returns the calls made while checking the text under the name doc.xml, which StartDocument
  // reports.
  std::vector<std::string> Record(const std::string& text) {
    RECORDING_DOCUMENT_HANDLER handler;
    manager_->SetDocumentHandler(&handler);
    CheckFile(text, "doc.xml");
    // The handler is a local object, so the manager must stop using it before this method returns.
    manager_->SetDocumentHandler(document_);
    return handler.recorder.calls;
  }
};

TEST_F(XmlHandlersTest, CallsFollowTheGrammarWithTokenTextsAndLines) {
  const std::string text =
      "<?xml version=\"1.0\" encoding='UTF-8' standalone=\"yes\"?>\r\n"
      "<!-- head -->\r\n"
      "<!DOCTYPE r SYSTEM \"r.dtd\">\n"
      "<r a=\"1\" b='x&amp;y\r\nz'>\r\n"
      "  <e/>text &lt; more<![CDATA[c]]]]><!--x\r\n y--></R>\n"
      "<!---->\n";
  // Values keep their quotes and references, and CR LF arrives as one line feed. The DOCTYPE and
  // the blanks outside the root element make no calls. Each single bracket of the CDATA text is a
  // call of its own, the empty comment has no CommentText, and the end tag R closes r with result
  // 0, so the names are not compared.
  EXPECT_EQ(Record(text), Expected({
                              {0, "StartDocument doc.xml"},
                              {1, "XmlVersion \"1.0\""},
                              {1, "XmlEncoding 'UTF-8'"},
                              {1, "XmlStandalone \"yes\""},
                              {2, "StartComment"},
                              {2, "CommentText  head "},
                              {2, "EndComment"},
                              {4, "StartElement r"},
                              {4, "Attribute a \"1\""},
                              {4, "Attribute b 'x&amp;y\nz'"},
                              {5, "Whitespace \n"},
                              {6, "Whitespace   "},
                              {6, "StartElement e"},
                              {6, "EndElement e"},
                              {6, "CharacterData text "},
                              {6, "Reference &lt;"},
                              {6, "CharacterData  more"},
                              {6, "CDataText c"},
                              {6, "CDataText ]"},
                              {6, "CDataText ]"},
                              {6, "StartComment"},
                              {6, "CommentText x"},
                              {6, "CommentText \n"},
                              {7, "CommentText  y"},
                              {7, "EndComment"},
                              {7, "EndElement R"},
                              {8, "StartComment"},
                              {8, "EndComment"},
                              {0, "EndDocument 0"},
                          }));
}

TEST_F(XmlHandlersTest, CallsStopAtTheFirstError) {
  // The lexer has no token for &#1;, so the parse ends there and <c/> is not reported, yet
  // EndDocument still comes, with the result -1.
  EXPECT_EQ(Record("<a x='1'>\n<b>t</b>\n&#1;<c/></a>"),
            Expected({
                {0, "StartDocument doc.xml"},
                {1, "StartElement a"},
                {1, "Attribute x '1'"},
                {1, "Whitespace \n"},
                {2, "StartElement b"},
                {2, "CharacterData t"},
                {2, "EndElement b"},
                // The line feed before the error waits for a valid lookahead and never gets one.
                {0, "EndDocument -1"},
            }));
}

TEST_F(XmlHandlersTest, BasicDocumentHandlerOwnsItsHandlersInItsPool) {
  POOL pool(1024);
  BASIC_XML_DOCUMENT_HANDLER* basic = new (&pool) BASIC_XML_DOCUMENT_HANDLER();
  ASSERT_NE(basic->ContentHandler(), nullptr);
  ASSERT_NE(basic->CommentHandler(), nullptr);
  ASSERT_NE(basic->LineNumberHandler(), nullptr);
  EXPECT_EQ(PoolOf(basic->ContentHandler()), &pool);
  EXPECT_EQ(PoolOf(basic->LineNumberHandler()), &pool);
  manager_->SetDocumentHandler(basic);
  EXPECT_TRUE(basic->HandlersDoNothing());
  EXPECT_EQ(CheckFile("<a>\n<b/></a>").result, 0);
  // Its own handlers do nothing, so the parse makes none of their calls.
  XML_LINE_NUMBER_HANDLER* own = basic->LineNumberHandler();
  // The document has two lines, so a value still at 0 shows that SetLineNumber was not called.
  EXPECT_EQ(static_cast<STANDARD_XML_LINE_NUMBER_HANDLER*>(own)->LineNumber(), 0u);
  // Another line-number handler is told every line; a standard one keeps the last.
  STANDARD_XML_LINE_NUMBER_HANDLER* lines = new (&pool) STANDARD_XML_LINE_NUMBER_HANDLER();
  basic->SetLineNumberHandler(lines);
  EXPECT_FALSE(basic->HandlersDoNothing());
  EXPECT_EQ(CheckFile("<a>\n<b/></a>").result, 0);
  EXPECT_EQ(lines->LineNumber(), build_variant::kXmlCheckReportsLineNumbers ? 2u : 0u);
  // Puts the first handler back so that basic no longer refers to lines when lines is deleted.
  basic->SetLineNumberHandler(own);
  manager_->SetDocumentHandler(document_);
  delete lines;
  delete basic;
  // Only lines and basic were deleted here, so reaching 0 shows that basic released the three
  // handlers it had made.
  EXPECT_EQ(pool.Used(), 0);
}

// A basic document handler that records the calls made to itself.
class RECORDING_BASIC_DOCUMENT_HANDLER : public BASIC_XML_DOCUMENT_HANDLER {
 public:
  // Records only the calls made to the document handler itself. The handlers made by the base
  // class stay in place, so HandlersDoNothing is true until one is replaced.
  void StartDocument(const char* name) override { calls.push_back(std::string("StartDocument ") + name); }
  void EndDocument(int16_t result) override { calls.push_back("EndDocument " + std::to_string(result)); }
  void XmlVersion(const char* text) override { calls.push_back(std::string("XmlVersion ") + text); }
  void XmlEncoding(const char* text) override { calls.push_back(std::string("XmlEncoding ") + text); }
  void XmlStandalone(const char* text) override { calls.push_back(std::string("XmlStandalone ") + text); }
  std::vector<std::string> calls;
};

// With its own do-nothing handlers in place, the basic document handler's check skips their
// calls and texts: the document handler's own calls, the messages and the result are those of a
// check that makes every call.
TEST_F(XmlHandlersTest, ACheckWithDoNothingHandlersAnswersAsOneThatCallsThem) {
  POOL pool(2048);
  auto* quiet = new (&pool) RECORDING_BASIC_DOCUMENT_HANDLER();
  ASSERT_TRUE(quiet->HandlersDoNothing());
  auto* calling = new (&pool) RECORDING_BASIC_DOCUMENT_HANDLER();
  XML_CONTENT_HANDLER* content = new (&pool) XML_CONTENT_HANDLER();
  // Replacing one of the three handlers is enough to make HandlersDoNothing false, which forces
  // the check to make its calls.
  calling->SetContentHandler(content);
  ASSERT_FALSE(calling->HandlersDoNothing());
  // The first five stop at different points: unclosed elements, text after the root, a bad
  // reference, input ending inside a tag and a stray name in the declaration. The accepted
  // document must stay last, because the comparison after the loop reads its calls.
  const char* const documents[] = {
      "<a><b></a>",
      "<a/>\ntext",
      "<a>&#1;</a>",
      "<?xml version=\"1.0\"?><a",
      "<?xml version=\"1.0\" encoding=\"x\" x?><a/>",
      "<?xml version=\"1.0\" encoding='UTF-8' standalone=\"no\"?>\n<!-- c -->\n<a b='1'>x&amp;"
      "<![CDATA[y]]><c/></a>\n",
  };
  for (const char* document : documents) {
    SCOPED_TRACE(document);
    // Both lists start empty for each document, so a difference belongs to the document named in
    // the trace.
    quiet->calls.clear();
    calling->calls.clear();
    manager_->SetDocumentHandler(quiet);
    const XML_CHECK_OUTCOME skipped = CheckFile(document);
    manager_->SetDocumentHandler(calling);
    const XML_CHECK_OUTCOME called = CheckFile(document);
    EXPECT_EQ(skipped.result, called.result);
    EXPECT_EQ(skipped.messages, called.messages);
    EXPECT_EQ(quiet->calls, calling->calls);
  }
  // Equal lists could both be wrong in the same way, so the calls left from the last document are
  // also compared with fixed values.
  EXPECT_EQ(quiet->calls,
            (std::vector<std::string>{"StartDocument input.xml", "XmlVersion \"1.0\"",
                                      "XmlEncoding 'UTF-8'", "XmlStandalone \"no\"", "EndDocument 0"}));
  manager_->SetDocumentHandler(document_);
  // Detaches content before it is deleted, so calling does not keep a pointer to it.
  calling->SetContentHandler(nullptr);
  delete content;
  delete calling;
  delete quiet;
}

TEST_F(XmlHandlersTest, BasicDocumentHandlerDeletesOnlyTheHandlersItMade) {
  POOL pool(1024);
  POOL callers(1024);
  BASIC_XML_DOCUMENT_HANDLER* basic = new (&pool) BASIC_XML_DOCUMENT_HANDLER();
  // Handlers installed later belong to their caller, whichever pool they live in.
  XML_CONTENT_HANDLER* content = new (&callers) XML_CONTENT_HANDLER();
  XML_COMMENT_HANDLER* comments = new (&callers) XML_COMMENT_HANDLER();
  XML_LINE_NUMBER_HANDLER* lines = new (&callers) STANDARD_XML_LINE_NUMBER_HANDLER();
  // Taken once the three handlers exist, to be compared with the use after basic is gone.
  const int32_t callersUsed = callers.Used();
  basic->SetContentHandler(content);
  basic->SetCommentHandler(comments);
  basic->SetLineNumberHandler(lines);
  delete basic;
  // The handlers basic made were replaced before the deletion, and they are released all the same.
  EXPECT_EQ(pool.Used(), 0);
  // Ends the test if basic released a caller's handler, since the deletes below would then free it
  // a second time.
  ASSERT_EQ(callers.Used(), callersUsed);
  delete lines;
  delete comments;
  delete content;
  EXPECT_EQ(callers.Used(), 0);
}

}  // namespace
