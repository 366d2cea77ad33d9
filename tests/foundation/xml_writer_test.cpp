/*
 * Writes small documents with the markup writers and compares the file's exact bytes; a last test
 * lets expat read the output back. The tests build a writer in the fixture's pool, call it, delete
 * it and only then read out.xml.
 */
#include "foundation/xml_writer.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/pool.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/scratch_directory.h"

namespace {

class XmlWriterTest : public ::testing::Test {
 protected:
  // Places the writer in pool_, so delete hands its memory back there; the first test checks that
  // the pool is then empty. The trailing arguments differ by writer: a flag for XML_WRITER, none
  // for BASE_ML_WRITER.
  template <typename Writer, typename... Arguments>
  Writer* Make(Arguments... arguments) {
    return new (&pool_) Writer("out.xml", arguments...);
  }
  static std::string Written() { return ScratchDirectory::ReadFile("out.xml"); }

  ScratchDirectory directory_;
  POOL pool_{65536};
};

TEST_F(XmlWriterTest, EscapesTextInOrder) {
  XML_WRITER* writer = Make<XML_WRITER>(false);
  writer->WriteText("a<b&c'd\"e>f");
  // The "&" of a freshly written "&lt;" must not be escaped again.
  writer->WriteText("|\xE9\x01\t\x7F\xFF\x80|");
  // Bytes from 0x80 up become decimal references, 0xE9 giving &#233;, while 0x01 is dropped and
  // 0x7F passes unchanged.
  delete writer;
  EXPECT_EQ(Written(), "a&lt;b&amp;c&apos;d&quot;e&gt;f|&#233;\t\x7F&#255;&#128;|");
  EXPECT_EQ(pool_.Used(), 0);

  BASE_ML_WRITER* base = Make<BASE_ML_WRITER>();
  // The base writer leaves the apostrophe, 0xE9 and 0x01 as they are.
  base->WriteText("a<b&c'd\"e>f\xE9\x01");
  base->WriteAttribute("n", "'\"", 2);
  delete base;
  EXPECT_EQ(Written(), "a&lt;b&amp;c'd&quot;e&gt;f\xE9\x01 n=\"'&quot;\"");
}

TEST_F(XmlWriterTest, WhiteSpaceInAttributesAsAsked) {
  // With true, line feed, tab and carriage return in an attribute become references, since a
  // parser would turn the bare characters into spaces. Text is not affected: its line feed is
  // written as CR LF.
  XML_WRITER* escaping = Make<XML_WRITER>(true);
  escaping->WriteAttribute("a", "x\ny\tz\r", 2);
  escaping->WriteText("x\ny\tz");
  delete escaping;
  EXPECT_EQ(Written(), " a=\"x&#10;y&#9;z&#13;\"x\r\ny\tz");

  XML_WRITER* plain = Make<XML_WRITER>(false);
  // The last argument picks the quotes: 1 single, 2 double, and 0 or 7 none.
  plain->WriteAttribute("a", "x\ny\x02", 1);
  plain->WriteAttribute("b", "bare", 0);
  plain->WriteAttribute("c", "q", 7);
  delete plain;
  EXPECT_EQ(Written(), " a='x\r\ny' b=bare c=q");
}

TEST_F(XmlWriterTest, TagsCommentsAndLineEnds) {
  XML_WRITER* writer = Make<XML_WRITER>(false);
  EXPECT_EQ(writer->NewlineFlag(), 0);
  writer->WriteXmlDeclaration(false);
  writer->BeginStartTag("r");
  writer->EndStartTag(false);
  writer->WriteEmptyElement("e");
  writer->WriteEndTag("r");
  // From here on a CR LF follows the declaration, empty elements, comments, processing
  // instructions and end tags, but not an open start tag, where it would add to the element's
  // text.
  writer->SetNewlineFlag(1);
  writer->WriteXmlDeclaration(true);
  writer->BeginStartTag("r");
  writer->WriteAttribute("k", "v", 2);
  writer->EndStartTag(false);
  writer->BeginStartTag("x");
  writer->EndStartTag(true);
  writer->WriteEmptyElement("e");
  writer->WriteComment("a <raw> & text");
  // Text written between these two calls is escaped, whereas WriteComment passes its text through
  // raw.
  writer->BeginComment();
  writer->WriteText("piece<");
  writer->EndComment();
  writer->BeginProcessingInstruction("pi");
  writer->EndProcessingInstruction();
  writer->WriteEndTag("r");
  delete writer;
  EXPECT_EQ(Written(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><e/></r>"
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<r k=\"v\"><x/>\r\n<e/>\r\n"
            "<!-- a <raw> & text -->\r\n"
            "<!-- piece&lt; -->\r\n"
            "<?pi?>\r\n"
            "</r>\r\n");
}

TEST_F(XmlWriterTest, UncreatableFileIsFatal) {
  ExpectFatal(
      [] {
        POOL pool(8192);
        new (&pool) XML_WRITER("no/such/dir/out.xml", false);
      },
      "Can not create \"no/such/dir/out.xml\"");
}

// What expat reports for the document, with its UTF-8 turned back into 8-bit text.
struct Parsed {
  std::string attribute;
  std::string text;
  bool ok = false;
};

std::string Latin1(const XML_Char* utf8, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xC0 && i + 1 < length) {
      // Joins a two-byte sequence: C3 A9 gives (3 << 6) | 0x29 = 0xE9. This holds for code points
      // up to 255, enough for 8-bit input.
      out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

Parsed ParseWithExpat(const std::string& document) {
  Parsed parsed;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &parsed);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        if (std::string(name) != "item") return;
        for (int i = 0; attributes[i] != nullptr; i += 2) {
          if (std::string(attributes[i]) == "value") {
            static_cast<Parsed*>(data)->attribute =
                Latin1(attributes[i + 1], static_cast<int>(std::char_traits<char>::length(attributes[i + 1])));
          }
        }
      },
      [](void*, const XML_Char*) {});
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
    // Appends, because expat may deliver one run of text in several calls.
    static_cast<Parsed*>(data)->text += Latin1(text, length);
  });
  parsed.ok = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) ==
              XML_STATUS_OK;
  if (!parsed.ok) ADD_FAILURE() << XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  return parsed;
}

// Every byte but 0 goes through the writer and comes back from expat as itself, but for the
// control characters that the writer drops, and a bare carriage return in text, which any XML
// parser reads as a line feed.
TEST_F(XmlWriterTest, ExpatReadsBackTheOriginalText) {
  std::mt19937 random(77);
  for (int round = 0; round < 20; ++round) {
    std::string original;
    // Yields 1 to 255; a 0 would end the string early at c_str().
    for (int k = 0; k < 300; ++k) original += static_cast<char>(random() % 255 + 1);
    // The first round uses each byte value once instead, so that none depends on chance.
    if (round == 0) {
      original.clear();
      for (int b = 1; b < 256; ++b) original += static_cast<char>(b);
    }
    XML_WRITER* writer = Make<XML_WRITER>(true);
    writer->SetNewlineFlag(1);
    writer->WriteXmlDeclaration(true);
    writer->BeginStartTag("item");
    writer->WriteAttribute("value", original.c_str(), round % 2 == 0 ? 1 : 2);
    writer->EndStartTag(false);
    writer->WriteText(original.c_str());
    writer->WriteEndTag("item");
    delete writer;

    std::string expectedAttribute;
    std::string expectedText;
    for (char c : original) {
      const unsigned char byte = static_cast<unsigned char>(c);
      const bool kept = byte >= 32 || byte == '\t' || byte == '\n' || byte == '\r';
      if (!kept) continue;
      expectedAttribute += c;
      // For CR LF in the original the writer puts out CR CR LF, which a parser reads as two line
      // feeds, one for each byte.
      expectedText += byte == '\r' ? '\n' : c;
    }
    const Parsed parsed = ParseWithExpat(Written());
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.attribute, expectedAttribute) << "round " << round;
    EXPECT_EQ(parsed.text, expectedText) << "round " << round;
  }
}

}  // namespace
