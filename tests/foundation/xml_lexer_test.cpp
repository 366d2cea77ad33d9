#include "foundation/xml_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/xml_input.h"
#include "foundation/xml_parse_exception.h"

namespace {

// A text handed out at most `chunk` bytes per read, so that chunk ends fall everywhere.
class CHUNKED_INPUT : public XML_INPUT {
 public:
  CHUNKED_INPUT(const std::string& text, uint32_t chunk) : text_(text), chunk_(chunk) {}
  uint32_t Read(char* buffer, uint32_t count) override {
    const size_t n = std::min<size_t>({count, chunk_, text_.size() - next_});
    text_.copy(buffer, n, next_);
    next_ += n;
    return static_cast<uint32_t>(n);
  }

 private:
  std::string text_;
  uint32_t chunk_;
  size_t next_ = 0;
};

// Every token up to the end of input or the first lexical error, as name, text, line, offset.
std::string Lex(const std::string& text, uint32_t chunk = 1u << 20, uint32_t bufferSize = 65536) {
  const XML_LEXER_TABLE table;
  CHUNKED_INPUT input(text, chunk);
  XML_LEXER lexer(&table, &input, bufferSize);
  std::string tokens;
  for (;;) {
    XML_LEXEME lexeme;
    lexer.Next(lexeme);
    if (lexeme.token == kXmlTokenEof) return tokens;
    tokens += std::string(XML_LEXER::TokenName(lexeme.token)) + "'" + std::string(lexeme.text, lexeme.length) +
              "'" + std::to_string(lexeme.line) + ":" + std::to_string(lexeme.offset) + " ";
    if (lexeme.token == kXmlTokenError) return tokens;
  }
}

struct LEX_CASE {
  const char* name;
  std::string text;
  std::string tokens;
};

const LEX_CASE kLexCases[] = {
    // Content: blanks are S only when no other text follows them on the line.
    {"ContentBlanks", "<a> \t\n  x y \n",
     "<'<'1:1 Name'a'1:2 >'>'1:3 S' \t'1:4 S'\n'1:6 CharData'  x y '2:1 S'\n'2:7 "},
    {"ContentBlanksBeforeMarkup", "  <b/>  &amp;",
     "S'  '1:1 <'<'1:3 Name'b'1:4 CloseEmptyTag'/>'1:5 S'  '1:7 Reference'&amp;'1:9 "},
    {"ContentMarkupStarts", "<!--x--><![CDATA[y]]></z><!DOCTYPE",
     "StartComment'<!--'1:1 CommentText'x'1:5 EndComment'-->'1:6 CDataStart'<![CDATA['1:9 "
     "CData'y'1:18 CDataEnd']]>'1:19 OpenEndTag'</'1:22 Name'z'1:24 >'>'1:25 DocTypeStart'<!DOCTYPE'1:26 "},
    // A markup start that stops short is "<" and the tag state sees the rest.
    {"ShortMarkupFallsBackToLess", "<!DOCTYP", "<'<'1:1 %error'!'1:2 "},
    {"XmlPIIsMatchedByItsPrefix", "<?xml-x", "XmlPI'<?xml'1:1 %error'-'1:6 "},
    {"OtherProcessingInstruction", "<?pi", "<'<'1:1 %error'?'1:2 "},
    {"NumericReference", "a&#65;", "CharData'a'1:1 %error'&'1:2 "},
    {"ReferenceOfLettersOnly", "&a1;", "%error'&'1:1 "},
    {"CarriageReturns", "a\r\nb\rc\r\n\r", "CharData'a'1:1 S'\n'1:2 CharData'b\rc'2:1 S'\n'2:4 CharData'\r'3:1 "},
    // Declaration state: keywords without names, and no line feed.
    {"Declaration", "<?xml  version='1.0' encoding=\"a-b.c:d_e\" standalone='no'?>",
     "XmlPI'<?xml'1:1 Version'version'1:8 ='='1:15 PIValue''1.0''1:16 Encoding'encoding'1:22 ='='1:30 "
     "PIValue'\"a-b.c:d_e\"'1:31 StandAlone'standalone'1:43 ='='1:53 PIValue''no''1:54 PIClose'?>'1:58 "},
    {"DeclarationKeywordPrefix", "<?xml versions", "XmlPI'<?xml'1:1 Version'version'1:7 %error's'1:14 "},
    {"DeclarationEmptyValue", "<?xml version=''", "XmlPI'<?xml'1:1 Version'version'1:7 ='='1:14 %error'''1:15 "},
    {"DeclarationLineFeed", "<?xml\n", "XmlPI'<?xml'1:1 %error'\n'1:6 "},
    // Doctype state: keywords only as whole names, literals on one line.
    {"DocType", "<!DOCTYPE r\n SYSTEMX PUBLIC 'a b' \"c'd\">",
     "DocTypeStart'<!DOCTYPE'1:1 Name'r'1:11 Name'SYSTEMX'2:2 Public'PUBLIC'2:10 SysLiteral''a b''2:17 "
     "SysLiteral'\"c'd\"'2:23 >'>'2:28 "},
    {"DocTypeLiteralWithLineFeed", "<!DOCTYPE r SYSTEM 'a\nb'", "DocTypeStart'<!DOCTYPE'1:1 Name'r'1:11 System'SYSTEM'1:13 %error'''1:20 "},
    // Comment state: single hyphens are text, two end the comment or are an error.
    {"Comment", "<!-- a-b -\n- -->", "StartComment'<!--'1:1 CommentText' a-b -'1:5 CommentText'\n'1:11 "
     "CommentText'- '2:1 EndComment'-->'2:3 "},
    {"CommentDoubleHyphen", "<!--a--b", "StartComment'<!--'1:1 CommentText'a'1:5 %error'-'1:6 "},
    {"CommentEndingInHyphen", "<!--a--->", "StartComment'<!--'1:1 CommentText'a'1:5 %error'-'1:6 "},
    // CDATA state: single brackets are text.
    {"CData", "<![CDATA[a]b]]]>\n<&", "CDataStart'<![CDATA['1:1 CData'a'1:10 CData']'1:11 CData'b'1:12 "
     "CData']'1:13 CDataEnd']]>'1:14 S'\n'1:17 <'<'2:1 %error'&'2:2 "},
    {"CDataLineFeed", "<![CDATA[<\n&]]>", "CDataStart'<![CDATA['1:1 CData'<'1:10 CData'\n'1:11 CData'&'2:1 CDataEnd']]>'2:2 "},
    // Tag state: values span lines and keep & but not <.
    {"Tag", "<a\tb = \"1\n&\" c=''\n/>", "<'<'1:1 Name'a'1:2 Name'b'1:4 ='='1:6 Value'\"1\n&\"'1:8 Name'c'2:4 "
     "='='2:5 Value''''2:6 CloseEmptyTag'/>'3:1 "},
    {"TagValueWithLess", "<a b='<'", "<'<'1:1 Name'a'1:2 Name'b'1:4 ='='1:5 %error'''1:6 "},
    {"TagUnclosedValue", "<a b='x", "<'<'1:1 Name'a'1:2 Name'b'1:4 ='='1:5 %error'''1:6 "},
    {"TagNames", "<_:a-1.b c:d>", "<'<'1:1 Name'_:a-1.b'1:2 Name'c:d'1:10 >'>'1:13 "},
    {"TagNameStart", "<-a", "<'<'1:1 %error'-'1:2 "},
    // End tag state: blanks but no line feed.
    {"EndTag", "</a \t>x", "OpenEndTag'</'1:1 Name'a'1:3 >'>'1:6 CharData'x'1:7 "},
    {"EndTagLineFeed", "</a\n>", "OpenEndTag'</'1:1 Name'a'1:3 %error'\n'1:4 "},
};

class XmlLexerCases : public ::testing::TestWithParam<LEX_CASE> {};

TEST_P(XmlLexerCases, Tokens) {
  const LEX_CASE& c = GetParam();
  EXPECT_EQ(Lex(c.text), c.tokens);
  // Reads of one byte at a time and the smallest buffer give the same tokens.
  EXPECT_EQ(Lex(c.text, 1, 1), c.tokens);
}

INSTANTIATE_TEST_SUITE_P(Table, XmlLexerCases, ::testing::ValuesIn(kLexCases),
                         [](const ::testing::TestParamInfo<LEX_CASE>& info) { return std::string(info.param.name); });

TEST(XmlLexerTest, ChunkSizesDoNotChangeTheTokens) {
  std::string text = "<?xml version=\"1.0\"?>\r\n<r>\r\n";
  for (int i = 0; i < 200; ++i) {
    const std::string n = std::to_string(i);
    text += "  <f" + n + " a='" + n + "\r\n" + n + "'>text " + n + " &amp; more</f" + n + ">\r\n";
    text += "  <!-- note " + n + " - -->\r\n  <![CDATA[ ]] " + n + " ]]>   \r\n";
  }
  text += "</r>\r\n\r";
  const std::string expected = Lex(text);
  EXPECT_EQ(expected.find("%error"), std::string::npos);
  for (const uint32_t chunk : {1u, 2u, 3u, 7u, 64u, 4096u}) {
    for (const uint32_t buffer : {16u, 17u, 100u}) {
      EXPECT_EQ(Lex(text, chunk, buffer), expected) << "chunk " << chunk << ", buffer " << buffer;
    }
  }
}

TEST(XmlLexerTest, EndOfInputRepeatsAndEmptyInputFails) {
  const XML_LEXER_TABLE table;
  XML_STRING_INPUT input("<a", 2);
  XML_LEXER lexer(&table, &input);
  XML_LEXEME lexeme;
  for (int16_t expected : {kXmlTokenLess, kXmlTokenName, kXmlTokenEof, kXmlTokenEof}) {
    lexer.Next(lexeme);
    EXPECT_EQ(lexeme.token, expected);
  }
  XML_STRING_INPUT empty("", 0);
  XML_LEXER emptyLexer(&table, &empty);
  try {
    emptyLexer.Next(lexeme);
    ADD_FAILURE() << "no exception";
  } catch (const XML_PARSE_EXCEPTION& failure) {
    EXPECT_EQ(failure.Code(), kXmlExceptionEmptyInput);
  }
}

TEST(XmlLexerTest, TokenNames) {
  EXPECT_STREQ(XML_LEXER::TokenName(kXmlTokenCharData), "CharData");
  EXPECT_STREQ(XML_LEXER::TokenName(kXmlTokenCloseEmptyTag), "CloseEmptyTag");
  EXPECT_STREQ(XML_LEXER::TokenName(kXmlTokenEof), "eof");
  EXPECT_STREQ(XML_LEXER::TokenName(kXmlTokenError), "%error");
  EXPECT_STREQ(XML_LEXER::TokenName(kXmlTokenError + 1), "SSLexTokenNotFound");
  EXPECT_STREQ(XML_LEXER::TokenName(-1), "SSLexTokenNotFound");
}

}  // namespace
