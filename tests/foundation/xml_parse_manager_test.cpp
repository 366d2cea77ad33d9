/*
 * Feeds documents to the parse manager and compares the returned number, the whole message text
 * and the error count with what is expected. A table covers syntax, while separate tests cover
 * limits, unreadable files, missing handlers, handler calls and parsing from a string. The tests
 * share the fixture's manager_, messages_ and scratch_, and its helpers return an
 * XML_CHECK_OUTCOME. Throughout, 0 means accepted, -1 refused, -2 a run-time error, -3 an
 * exception from a handler and -4 input that ended too early.
 */
#include "foundation/xml_parse_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>
#include <string>

#include "foundation/xml_parse_exception.h"
#include "tests/foundation/xml_check_fixture.h"

namespace {

// Lines and offsets count from 1, and the offset is that of the token's first byte: in
// "<a>&#233;</a>" the tag fills offsets 1 to 3, so "&" is reported at 4. The token goes in raw, so
// a line feed as token breaks the message line. With the 900 bytes of LongErrorTokenIsCut the
// whole text comes to 1,008 bytes.
std::string SyntaxError(int line, int offset, const std::string& token, const std::string& expected) {
  return "Error parsing file (line " + std::to_string(line) + ", offset " + std::to_string(offset) +
         "): Current token = " + token + "\n    Expected token type: " + expected + "\n";
}

// Goes with result -4 and names no position or token. These strings must stand above kDocuments,
// since objects of one source file are initialized in the order of their definition and the table
// copies them.
const std::string kUnexpectedEof = "Error parsing file: Unexpected EOF\n";
// What element content accepts, and what may follow the root element.
const std::string kInContent = "[CharData], [Reference], [<], [OpenEndTag], [CDataStart], [StartComment], [S]";
const std::string kAfterRoot = "[StartComment], [S], [eof]";
// Between the declaration and the root element.
const std::string kInProlog = "[<], [DocTypeStart], [StartComment], [S]";

struct DOCUMENT_CASE {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string bytes;
  int16_t result;
  std::string messages;
};

const DOCUMENT_CASE kDocuments[] = {
    {"FullDocument",
     "<?xml version=\"1.0\" encoding='UTF-8' standalone=\"yes\"?>\r\n"
     "<!-- exported -->\r\n"
     "<!DOCTYPE NtdsRecords PUBLIC \"-//NTDS//Records\" 'ntds.dtd'>\r\n"
     "<NtdsRecords NTDSVersion=\"2024\" Icd10Edition='US'>\r\n"
     "  <NtdsRecord>\r\n"
     "    <PatientId>A&amp;B</PatientId><Empty a=\"\"/>\r\n"
     "    <!-- two\r\n lines - one hyphen -->\r\n"
     "    <Note><![CDATA[<raw> & ] ]]> x]]></Note>\r\n"
     "  </NtdsRecord>\r\n"
     "</NtdsRecords>\r\n"
     "<!-- trailer -->\r\n",
     0, ""},
    {"NumericCharacterReference", "<a>&#233;</a>", -1, SyntaxError(1, 4, "&", kInContent)},
    {"ReferenceWithoutSemicolon", "<a>&amp</a>", -1, SyntaxError(1, 4, "&", kInContent)},
    {"DeclarationOnTwoLines", "<?xml version=\"1.0\"\n encoding=\"UTF-8\"?><a/>", -1,
     SyntaxError(1, 20, "\n", "[Encoding], [StandAlone], [PIClose]")},
    {"EncodingBeforeVersion", "<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>", -1,
     SyntaxError(1, 7, "encoding", "[Version]")},
    {"StandaloneBeforeEncoding", "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"x\"?><a/>", -1,
     SyntaxError(1, 38, "encoding", "[PIClose]")},
    {"OtherProcessingInstruction", "<?xml version=\"1.0\"?>\n<?xml-stylesheet href=\"a\"?>\n<a/>", -1,
     SyntaxError(2, 1, "<?xml", kInProlog)},
    {"ProcessingInstructionOtherName", "<?foo bar?><a/>", -1, SyntaxError(1, 2, "?", "[Name]")},
    {"MismatchedEndTagAccepted", "<a><b></c></d>", 0, ""},
    {"LessThanInAttributeValue", "<a b=\"x<y\"/>", -1, SyntaxError(1, 6, "\"", "[Value]")},
    {"AmpersandAndLineFeedInAttributeValue", "<a b=\"x & y\nz\" c='&'/>", 0, ""},
    // The tokens listed are those taken where the offending one stands, although the table's
    // merged states would first reduce "<" and "text" there.
    {"TwoRootElements", "<a/>\n<b/>", -1, SyntaxError(2, 1, "<", kAfterRoot)},
    {"TwoRootElementsOnOneLine", "<a/><b/>", -1, SyntaxError(1, 5, "<", kAfterRoot)},
    {"TextAfterRoot", "<a/>\ntext", -1, SyntaxError(2, 1, "text", kAfterRoot)},
    {"CarriageReturnLineFeedAfterRoot", "<a/>\r\n\r\n", 0, ""},
    {"LoneCarriageReturnAfterRootIsText", "<a/>\r", -1, SyntaxError(1, 5, "\r", kAfterRoot)},
    // The message handler cuts a formatted text at 1,023 bytes: the token shown is cut shorter, so
    // that its line end and the expected tokens keep their own line.
    {"LongErrorTokenIsCut", "<a/>" + std::string(1100, 'x'), -1,
     SyntaxError(1, 5, std::string(900, 'x'), kAfterRoot)},
    {"TextBeforeRoot", "x<a/>", -1,
     SyntaxError(1, 1, "x", "[XmlPI], [<], [DocTypeStart], [StartComment], [S]")},
    {"WhiteSpaceOnly", " \t\r\n\n  ", -4, kUnexpectedEof},
    {"EndInsideElement", "<a><b>text</b>", -4, kUnexpectedEof},
    {"EndInsideStartTag", "<a b=\"1\"", -4, kUnexpectedEof},
    {"EndInsideCData", "<a><![CDATA[ x", -4, kUnexpectedEof},
    {"DeclarationAlone", "<?xml version=\"1.0\"?>", -4, kUnexpectedEof},
    {"ErrorOffsetsAfterCarriageReturnLineFeed", "<a>\r\n<b>\r\n x &y </b></a>", -1,
     SyntaxError(3, 4, "&", kInContent)},
    // One error of each lexical state.
    {"ContentState", "<a>x & y</a>", -1, SyntaxError(1, 6, "&", kInContent)},
    {"DeclarationState", "<?xml version=\"1.0\" encoding=\"UTF 8\"?><a/>", -1,
     SyntaxError(1, 30, "\"", "[PIValue]")},
    {"DocTypeState", "<!DOCTYPE a [ <!ELEMENT a ANY> ]><a/>", -1,
     SyntaxError(1, 13, "[", "[System], [Public]")},
    {"DocTypeEmptyLiteral", "<!DOCTYPE a SYSTEM \"\"><a/>", -1, SyntaxError(1, 20, "\"", "[SysLiteral]")},
    {"CommentState", "<a><!-- x -- y --></a>", -1,
     SyntaxError(1, 11, "-", "[EndComment], [CommentText]")},
    {"CommentEndingInHyphen", "<a><!--x---></a>", -1,
     SyntaxError(1, 9, "-", "[EndComment], [CommentText]")},
    {"CDataState", "<a><![CDATA[ ]] ]]]></a>", 0, ""},
    {"TagState", "<a b=1/>", -1, SyntaxError(1, 6, "1", "[Value]")},
    {"TagStateSlash", "<a/ >", -1, SyntaxError(1, 3, "/", "[Name], [>], [CloseEmptyTag]")},
    {"EndTagState", "<a></a\n>", -1, SyntaxError(1, 7, "\n", "[>]")},
    {"EndTagWithAttribute", "<a></a b>", -1, SyntaxError(1, 8, "b", "[>]")},
    {"SecondDocType", "<!DOCTYPE a SYSTEM \"x\"><!DOCTYPE b SYSTEM \"y\"><a/>", -1,
     SyntaxError(1, 24, "<!DOCTYPE", "[<], [StartComment], [S]")},
    {"DeclarationAfterComment", "<!-- c --><?xml version=\"1.0\"?><a/>", -1,
     SyntaxError(1, 11, "<?xml", kInProlog)},
};

class XmlParseManagerDocuments : public XmlCheckTest,
                                 public ::testing::WithParamInterface<DOCUMENT_CASE> {};

TEST_P(XmlParseManagerDocuments, ResultAndMessages) {
  const DOCUMENT_CASE& c = GetParam();
  const XML_CHECK_OUTCOME outcome = CheckFile(c.bytes);
  EXPECT_EQ(outcome.result, c.result);
  EXPECT_EQ(outcome.messages, c.messages);
  // Every refusal is one error message; an accepted file has none.
  EXPECT_EQ(outcome.errors, c.result == 0 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Table, XmlParseManagerDocuments, ::testing::ValuesIn(kDocuments),
                         [](const ::testing::TestParamInfo<DOCUMENT_CASE>& info) {
                           return std::string(info.param.name);
                         });

using XmlParseManagerTest = XmlCheckTest;

// No byte at all is a run-time error, unlike the white space of WhiteSpaceOnly, which is read and
// then ends too early with -4.
TEST_F(XmlParseManagerTest, EmptyFileIsARunTimeError) {
  const XML_CHECK_OUTCOME outcome = CheckFile("", "empty.xml");
  EXPECT_EQ(outcome.result, -2);
  EXPECT_EQ(outcome.messages, "Error parsing empty.xml (Error code 1: Input is empty)\n");
  EXPECT_EQ(outcome.errors, 1);
}

// The -1 is the same number as for a syntax error; the text and the untouched error count tell the
// two apart.
TEST_F(XmlParseManagerTest, MissingFileIsRefusedWithoutCountingAnError) {
  const XML_CHECK_OUTCOME outcome = CheckExistingFile("missing.xml");
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.messages, "Unable to open file missing.xml\n");
  EXPECT_EQ(outcome.errors, 0);
}

TEST_F(XmlParseManagerTest, ExistingNameThatCannotBeOpenedIsARunTimeError) {
  // A directory passes the existence test like any file.
  ASSERT_EQ(mkdir(scratch_.File("folder.xml").c_str(), 0777), 0);
  // The name is already taken by the directory, so no file is written here. The failure shows up
  // on opening, with code 2, and not as a missing file.
  const XML_CHECK_OUTCOME outcome = CheckExistingFile("folder.xml");
  EXPECT_EQ(outcome.result, -2);
  EXPECT_EQ(outcome.messages, "Error parsing folder.xml (Error code 2: Input cannot be opened)\n");
}

TEST_F(XmlParseManagerTest, HandlersMustAllBeSet) {
  // Gets content and comment handlers but no line number handler, which is enough for the manager
  // to refuse it.
  XML_DOCUMENT_HANDLER partial;
  XML_CONTENT_HANDLER content;
  XML_COMMENT_HANDLER comments;
  partial.SetContentHandler(&content);
  partial.SetCommentHandler(&comments);
  ScratchDirectory::WriteFile(scratch_.File("a.xml"), "<a/>");
  for (XML_DOCUMENT_HANDLER* handler : {static_cast<XML_DOCUMENT_HANDLER*>(nullptr), &partial}) {
    manager_->SetDocumentHandler(handler);
    XML_CHECK_OUTCOME outcome = CheckExistingFile("a.xml");
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.messages, "docHandler not set correctly\n");
    outcome = CheckString("<a/>");
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.messages, "docHandler not set correctly\n");
  }
  // A missing file is reported before missing handlers.
  EXPECT_EQ(CheckExistingFile("missing.xml").messages, "Unable to open file missing.xml\n");
}

TEST_F(XmlParseManagerTest, TokenLengthLimit) {
  // The limit is inclusive: exactly kXmlMaxTokenLength bytes of text pass, and one more gives a
  // run-time error, not a syntax error. The message spells the limit out, so a change of the
  // constant must be matched in the text below.
  const std::string longest(kXmlMaxTokenLength, 'x');
  EXPECT_EQ(CheckFile("<a>" + longest + "</a>").result, 0);
  const XML_CHECK_OUTCOME outcome = CheckFile("<a>" + longest + "x</a>", "long.xml");
  EXPECT_EQ(outcome.result, -2);
  EXPECT_EQ(outcome.messages, "Error parsing long.xml (Error code 4: Token longer than 1048576 bytes)\n");
  // Skipped blanks are no token: a tag may hold any number of them.
  EXPECT_EQ(CheckFile("<a" + std::string(kXmlMaxTokenLength + 10, ' ') + "/>").result, 0);
}

TEST_F(XmlParseManagerTest, NestingLimit) {
  // Builds a balanced document, for depth 2 "<e><e></e></e>", so that a refusal comes from the
  // depth and not from a missing end tag.
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<e>";
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
  };
  EXPECT_EQ(CheckFile(nested(30000)).result, 0);
  const XML_CHECK_OUTCOME outcome = CheckFile(nested(70000), "deep.xml");
  EXPECT_EQ(outcome.result, -2);
  EXPECT_EQ(outcome.messages, "Error parsing deep.xml (Error code 5: Elements nested too deeply)\n");
}

// Records the document calls, and throws from the first start tag when asked to.
class OUTCOME_DOCUMENT_HANDLER : public XML_DOCUMENT_HANDLER {
 public:
  class THROWING_CONTENT_HANDLER : public XML_CONTENT_HANDLER {
   public:
    void StartElement(const char*) override {
      if (throws) throw std::runtime_error("handler failure");
    }
    bool throws = false;
  };
  // Sets all three handlers, since a document handler lacking one is refused with "docHandler not
  // set correctly". The members are already constructed when this body runs, so their addresses
  // can be handed over.
  OUTCOME_DOCUMENT_HANDLER() {
    SetContentHandler(&content);
    SetCommentHandler(&comments);
    SetLineNumberHandler(&lines);
  }
  void StartDocument(const char* sourceName) override { calls += std::string("start ") + sourceName + ";"; }
  void EndDocument(int16_t result) override { calls += "end " + std::to_string(result) + ";"; }

  THROWING_CONTENT_HANDLER content;
  XML_COMMENT_HANDLER comments;
  STANDARD_XML_LINE_NUMBER_HANDLER lines;
  std::string calls;
};

// Every parse that starts must also end, with the number that is returned, even after a run-time
// error or an exception. An exception does not reach the test: it becomes -3, without a message.
TEST_F(XmlParseManagerTest, DocumentHandlerSeesStartAndEndWithTheResult) {
  OUTCOME_DOCUMENT_HANDLER handler;
  manager_->SetDocumentHandler(&handler);
  CheckFile("<a/>", "good.xml");
  CheckFile("<a>", "short.xml");
  CheckFile("", "empty.xml");
  CheckString("<a>&#1;</a>");
  // Set only now, because the earlier documents with a start tag would otherwise end with -3 as
  // well.
  handler.content.throws = true;
  const XML_CHECK_OUTCOME thrown = CheckFile("<a/>", "throws.xml");
  EXPECT_EQ(thrown.result, -3);
  EXPECT_EQ(thrown.messages, "");
  EXPECT_EQ(handler.calls,
            "start good.xml;end 0;start short.xml;end -4;start empty.xml;end -2;start STR;end -1;"
            "start throws.xml;end -3;");
  // No call at all when the file is missing.
  handler.calls.clear();
  CheckExistingFile("missing.xml");
  EXPECT_EQ(handler.calls, "");
}

TEST_F(XmlParseManagerTest, ParseStringTrimsTheTextInPlaceAndNamesItStr) {
  // An array and not a literal, because ParseString cuts the trailing blanks off in the caller's
  // buffer.
  char text[] = "<a/>\r\n \n\r";
  messages_->Clear();
  EXPECT_EQ(manager_->ParseString(text), 0);
  EXPECT_STREQ(text, "<a/>");
  // The same messages as for a file, and "STR" where a file name would stand.
  EXPECT_EQ(CheckString("<a>\r\n&#1;</a>").messages, SyntaxError(2, 1, "&", kInContent));
  EXPECT_EQ(CheckString("<a>").result, -4);
  // Trimming leaves nothing, so the string counts as empty input with -2, where a file of white
  // space alone gives -4.
  const XML_CHECK_OUTCOME blank = CheckString(" \r\n");
  EXPECT_EQ(blank.result, -2);
  EXPECT_EQ(blank.messages, "Error parsing STR (Error code 1: Input is empty)\n");
  messages_->Clear();
  EXPECT_EQ(manager_->ParseString(nullptr), -2);
}

TEST_F(XmlParseManagerTest, ErrorsFarIntoALargeFileKeepTheirLineAndOffset) {
  // Several read chunks of CR LF lines, so that pairs fall across chunk ends.
  std::string text = "<NtdsRecords>\r\n";
  // Counts the lines written so far, the root tag's being the first, so the faulty line added
  // after the loop is number lines + 1.
  int lines = 1;
  while (text.size() < 300000) {
    text += "  <Field" + std::to_string(lines) + ">value " + std::to_string(lines) + "</Field" +
            std::to_string(lines) + ">\r\n";
    ++lines;
  }
  // Two blanks and "<Bad>" fill offsets 1 to 7, which puts "&" at 8. A CR LF pair counted twice or
  // missed at a chunk end would shift the reported line.
  text += "  <Bad>&#1;</Bad>\r\n</NtdsRecords>\r\n";
  const XML_CHECK_OUTCOME outcome = CheckFile(text);
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.messages, SyntaxError(lines + 1, 8, "&", kInContent));
}

}  // namespace
