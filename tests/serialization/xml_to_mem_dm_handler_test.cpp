#include "serialization/xml_to_mem_dm_handler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/blob_fields.h"
#include "foundation/pool.h"
#include "tests/serialization/captured_handler.h"
#include "tests/serialization/record_xml_files.h"
#include "tests/serialization/serial_record.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::string_literals;

class XmlToMemDmHandlerTest : public ::testing::Test {
 protected:
  // The file read into the field as the load command reads it.
  int16_t LoadFile(SCHEMA_FIELD* root, const char* fileName, int16_t rootNameOptional = 0,
                   int16_t keepEmpty = 0) {
    POOL pool(40000);
    XML_TO_MEM_DM_HANDLER* reader = new (&pool) XML_TO_MEM_DM_HANDLER(&messages);
    reader->Populater()->SetRootField(root);
    reader->Populater()->SetRootNameOptional(rootNameOptional);
    reader->Populater()->SetKeepEmpty(keepEmpty);
    const int16_t result = reader->ParseFile(fileName);
    delete reader;
    EXPECT_EQ(pool.Used(), 0);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>());
    return result;
  }

  int16_t Load(SCHEMA_FIELD* root, const std::string& document, int16_t rootNameOptional = 0,
               int16_t keepEmpty = 0) {
    ScratchDirectory::WriteFile("IN.XML", document);
    return LoadFile(root, "IN.XML", rootNameOptional, keepEmpty);
  }

  ScratchDirectory scratch;
  CAPTURED_HANDLER messages;
};

// Every kind and state, lists with a blank row, and memo and blob values of 0, 20,000, 20,001
// and 100,000 bytes come back field by field; memo line feeds stay line feeds on both sides of
// the reader's buffer.
TEST_F(XmlToMemDmHandlerTest, RoundTripOfEveryKindAndState) {
  for (uint32_t size : {0u, 20000u, 20001u, 100000u}) {
    SCOPED_TRACE(size);
    SERIAL_RECORD original(kEveryKindSource);
    FillEveryKind(original, size, size);
    ExpectExpatParses(SaveRecordXml(original.Root()));

    // A load sets what the file holds and appends the rows it lists: it starts from a blank record.
    SERIAL_RECORD loaded(kEveryKindSource);
    EXPECT_EQ(LoadFile(loaded.Root(), kRecordXmlFile), 0);
    EXPECT_EQ(messages.Take(), "");
    EXPECT_EQ(DumpTree(loaded.Root()), DumpTree(original.Root()));
  }
}

// The root element carries the record's name unless the name is optional; a wrong one is one
// error and everything inside it is skipped.
TEST_F(XmlToMemDmHandlerTest, RootName) {
  SERIAL_RECORD record("table T\n  long A\n");
  const std::string document = "<Other>\n<A>5</A>\n</Other>\n";
  EXPECT_EQ(Load(record.Root(), document), 0);
  EXPECT_EQ(messages.Take(), "E:Error (line 1): Error starting field Other\n");
  EXPECT_EQ(messages.Errors(), 1);
  EXPECT_EQ(record.Field("A")->IsBlank(), 1);
  EXPECT_EQ(Load(record.Root(), document, 1), 0);
  EXPECT_EQ(record.Field("A")->GetLong(), 5);
  EXPECT_EQ(messages.Take(), "");
}

// Rows by "item" and by "elem" and a number: missing rows before a numbered one are added blank,
// an existing one is replaced; a list-array takes numbers below its capacity.
TEST_F(XmlToMemDmHandlerTest, ListRows) {
  const char* source = "table T\n  list L\n    long V\n  listarray R count=3\n    long V\n";
  struct CASE {
    const char* document;
    const char* rows;
  };
  const CASE cases[] = {
      {"<T><L><item>1</item><item>2</item><item>3</item></L></T>",
       "L rows 3\nL[0] V 1\nL[1] V 2\nL[2] V 3\n"},
      {"<T><L><elem3>9</elem3></L></T>", "L rows 4\nL[0] B\nL[1] B\nL[2] B\nL[3] V 9\n"},
      {"<T><L><elem3>9</elem3><elem1>4</elem1></L></T>",
       "L rows 4\nL[0] B\nL[1] V 4\nL[2] B\nL[3] V 9\n"},
      {"<T><L><item>1</item><item>2</item><elem0>5</elem0><item>3</item></L></T>",
       "L rows 3\nL[0] V 5\nL[1] V 2\nL[2] V 3\n"},
  };
  for (const CASE& c : cases) {
    SERIAL_RECORD record(source);
    EXPECT_EQ(Load(record.Root(), c.document), 0);
    EXPECT_EQ(DumpTree(record.Field("L")), c.rows) << c.document;
  }
  EXPECT_EQ(messages.Take(), "");

  SERIAL_RECORD record(source);
  EXPECT_EQ(Load(record.Root(), "<T><R><elem1>7</elem1><elem3>8</elem3></R></T>"), 0);
  EXPECT_EQ(DumpTree(record.Field("R")), "R rows 2\nR[0] B\nR[1] V 7\nR[2] B\n");
  EXPECT_EQ(messages.Take(), "E:Error (line 1): Error starting field elem3\n");
}

// "item" fills the first blank element of a fixed array and reports a full one; "elem" alone is
// element 0 and a number beyond the elements finds nothing.
TEST_F(XmlToMemDmHandlerTest, FixedArrayElements) {
  SERIAL_RECORD record("table T\n  array A count=4\n    long \"\"\n");
  record.Set("A[1]", "5");
  EXPECT_EQ(Load(record.Root(),
                 "<T><A>\n<item>1</item><item>2</item><item>3</item><item>4</item>\n</A></T>"),
            0);
  EXPECT_EQ(DumpTree(record.Field("A")), "A[0] V 1\nA[1] V 5\nA[2] V 2\nA[3] V 3\n");
  EXPECT_EQ(messages.Take(),
            "E:Error adding item to array A - array is full\n"
            "E:Error (line 2): Error starting field item\n");
  EXPECT_EQ(Load(record.Root(), "<T><A><elem>8</elem><elem4>6</elem4></A></T>"), 0);
  EXPECT_EQ(record.Field("A[0]")->GetLong(), 8);
  EXPECT_EQ(messages.Take(), "E:Error (line 1): Error starting field elem4\n");
}

// An empty element blanks its field, or leaves it with keep-empty set; a biu attribute sets the
// special state; other attributes and values are reported and the reading goes on.
TEST_F(XmlToMemDmHandlerTest, EmptyElementsAndAttributes) {
  SERIAL_RECORD record("table T\n  string S max=10 biu=1\n  long N\n  memo M size=100\n");
  const auto reset = [&record] {
    record.Set("S", "kept");
    record.Set("N", "3");
    record.Set("M", "memo");
  };
  reset();
  EXPECT_EQ(Load(record.Root(), "<T><S/><N></N><M/></T>"), 0);
  EXPECT_EQ(DumpTree(record.Root()), "T.S B\nT.N B\nT.M B\n");
  reset();
  EXPECT_EQ(Load(record.Root(), "<T><S/><N></N><M/></T>", 0, 1), 0);
  EXPECT_EQ(DumpTree(record.Root()).substr(0, 32), "T.S V kept\nT.N V 3\nT.M V 4 bytes");
  EXPECT_EQ(Load(record.Root(), "<T><S biu='2'/><M biu=\"1\"></M></T>"), 0);
  EXPECT_EQ(DumpTree(record.Root()), "T.S U\nT.N V 3\nT.M I\n");
  EXPECT_EQ(messages.Take(), "");

  EXPECT_EQ(Load(record.Root(), "<T><N biu='1'>4</N><S x='y'>a</S><S biu='7'>b</S></T>"), 0);
  EXPECT_EQ(messages.Take(),
            "E:Error: Unable to set N to Inappropriate\n"
            "W:Warning (line 1): Unknown attribute/value (biu=1) - ignored\n"
            "W:Warning: Unknown attribute (x=y) - ignored\n"
            "W:Warning (line 1): Unknown attribute/value (x=y) - ignored\n"
            "W:Warning: Unknown value (7) for biu ignored\n"
            "W:Warning (line 1): Unknown attribute/value (biu=7) - ignored\n");
  EXPECT_EQ(DumpTree(record.Root()), "T.S V b\nT.N V 4\nT.M I\n");

  EXPECT_EQ(Load(record.Root(), "<T><N>x</N><Zzz><N>1</N></Zzz></T>"), 0);
  EXPECT_EQ(messages.Take(),
            "E:Error: Setting field (N) failed\n"
            "E:Error (line 1): Error ending field (field = N)\n"
            "E:Error (line 1): Error starting field Zzz\n");
  EXPECT_EQ(record.Field("N")->GetLong(), 4);
}

// A plain text beyond the buffer is cut to 20,000 characters, which counts as an error.
TEST_F(XmlToMemDmHandlerTest, PlainTextIsCutAtTheBuffer) {
  SERIAL_RECORD record("table T\n  string S max=30000\n");
  const std::string text(20001, 'a');
  EXPECT_EQ(Load(record.Root(), "<T><S>" + text + "</S></T>"), 0);
  EXPECT_EQ(std::string(record.Field("S")->GetTextBuffer().Text()), text.substr(0, 20000));
  EXPECT_EQ(messages.Take(), "E:Warning: Data truncated (field = S)\n");
  EXPECT_EQ(messages.Errors(), 1);
}

// Memo text keeps its line feeds whether it fits the buffer or goes through the spill file; a
// second memo reuses the spill file, which is deleted with the reader.
TEST_F(XmlToMemDmHandlerTest, MemoLineEndsOnBothSidesOfTheBuffer) {
  SERIAL_RECORD record("table T\n  memo A size=100000\n  memo B size=100000\n");
  const std::string small = MemoText(15000);
  const std::string large = MemoText(30000);
  std::string document = "<T>\r\n<A>";
  for (const std::string* text : {&small, &large}) {
    for (char c : *text) {
      if (c == '\n') {
        document += "\r\n";
      } else if (c == '&') {
        document += "&amp;";
      } else if (c == '<') {
        document += "&lt;";
      } else if (static_cast<unsigned char>(c) >= 128) {
        document += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
      } else {
        document += c;
      }
    }
    document += text == &small ? "</A>\r\n<B>" : "</B>\r\n</T>\r\n";
  }
  EXPECT_EQ(Load(record.Root(), document), 0);
  EXPECT_EQ(messages.Take(), "");
  for (const auto& [name, text] : {std::pair{"A", &small}, std::pair{"B", &large}}) {
    auto* memo = record.As<SCHEMA_BASE_BLOB_FIELD>(name);
    std::string value(memo->Storage()->GetSize(), '\0');
    ASSERT_EQ(memo->GetData(value.data(), static_cast<uint32_t>(value.size())), 0);
    EXPECT_EQ(value, *text) << name;
  }
}

// Hexadecimal digits in either case, with blanks and line ends between pairs, decode also when a
// pair is split between two pieces of the file; an odd count and a foreign character fail.
TEST_F(XmlToMemDmHandlerTest, BlobHexadecimal) {
  SERIAL_RECORD record("table T\n  blob B size=100\n  long N\n");
  for (size_t padding = 4070; padding < 4090; ++padding) {
    const std::string document = "<T>" + std::string(padding, ' ') + "<B>0aFf\r\n 7e\t10</B></T>";
    EXPECT_EQ(Load(record.Root(), document), 0);
    auto* blob = record.As<SCHEMA_BASE_BLOB_FIELD>("B");
    std::string value(blob->Storage()->GetSize(), '\0');
    ASSERT_EQ(blob->GetData(value.data(), static_cast<uint32_t>(value.size())), 0);
    EXPECT_EQ(value, "\x0A\xFF\x7E\x10"s) << padding;
  }
  EXPECT_EQ(messages.Take(), "");

  EXPECT_EQ(Load(record.Root(), "<T><B>ABC</B><N>1</N></T>"), 0);
  EXPECT_EQ(messages.Take(),
            "E:Error: Orphaned Hex char\n"
            "E:Error (line 1): Error ending field (field = B)\n");
  EXPECT_EQ(Load(record.Root(), "<T><B>A B</B><N>2</N></T>"), 0);
  EXPECT_EQ(messages.Take(),
            "E:Error: Invalid hex char  \n"
            "E:Error: Unable to process data (field = B)\n");
  EXPECT_EQ(record.Field("N")->GetLong(), 2);
}

// Character references: 8-bit characters are kept, typographic quotes become plain ones, and
// anything else becomes "^" with a warning; raw bytes of 0x80 and above are a parse error.
TEST_F(XmlToMemDmHandlerTest, CharacterReferences) {
  SERIAL_RECORD record("table T\n  string S max=20 biu=1\n");
  EXPECT_EQ(Load(record.Root(), "<T><S>caf&#233; &#8217;x&#8217;</S></T>"), 0);
  EXPECT_EQ(std::string(record.Field("S")->GetTextBuffer().Text()), "caf\xE9 'x'");
  EXPECT_EQ(messages.Take(), "");
  EXPECT_EQ(Load(record.Root(), "<T><S>a&#20013;b</S></T>"), 0);
  EXPECT_EQ(std::string(record.Field("S")->GetTextBuffer().Text()), "a^b");
  EXPECT_EQ(messages.Take(), "W:Warning (line 1): Unhandled values UTF8 data - ignored\n");
  EXPECT_EQ(Load(record.Root(), "<T><S biu='&#20013;'>z</S></T>"), 0);
  EXPECT_EQ(messages.Take(),
            "W:Warning (line 1): Unhandled values UTF8 data in attribute biu - ignored\n"
            "W:Warning: Unknown value (^) for biu ignored\n"
            "W:Warning (line 1): Unknown attribute/value (biu=^) - ignored\n");

  EXPECT_EQ(Load(record.Root(), "<T>\n<S>caf\xE9</S></T>"), -1);
  EXPECT_EQ(messages.Take(), "E:Error parsing XML(line 2): [4] not well-formed (invalid token)\n");
}

// A syntax error stops the load with -1; the fields filled before it keep their values.
TEST_F(XmlToMemDmHandlerTest, SyntaxErrorKeepsWhatWasRead) {
  SERIAL_RECORD record("table T\n  long A\n  long B\n");
  EXPECT_EQ(Load(record.Root(), "<T>\n<A>1</A>\n<B>2</C>\n</T>\n"), -1);
  EXPECT_EQ(messages.Take(), "E:Error parsing XML(line 3): [7] mismatched tag\n");
  EXPECT_EQ(record.Field("A")->GetLong(), 1);
  EXPECT_EQ(Load(record.Root(), ""), -1);
  EXPECT_EQ(messages.Take(), "E:Error parsing XML(line 1): [3] no element found\n");
}

// A file the user named that cannot be opened fails the load with a message; the host goes on.
TEST_F(XmlToMemDmHandlerTest, MissingFileFailsTheLoad) {
  SERIAL_RECORD record("table T\n  long A\n");
  EXPECT_EQ(LoadFile(record.Root(), "missing.xml"), -1);
  EXPECT_EQ(messages.Take(), "E:Can not access \"missing.xml\"\n");
  EXPECT_EQ(LoadFile(record.Root(), "."), -1);
  EXPECT_EQ(messages.Take(), "E:Can not access \".\"\n");
}

// Field elements nested more than 31 deep are skipped with an error.
TEST_F(XmlToMemDmHandlerTest, NestingDepthIsBounded) {
  std::string source = "table G0\n";
  std::string document = "<G0>";
  for (int level = 1; level <= 33; ++level) {
    std::string name = std::to_string(level);
    name.insert(0, 1, 'G');
    source.append(static_cast<size_t>(level) * 2, ' ');
    source.append(level == 33 ? "long " : "aggregate ").append(name).append("\n");
    document.append("<").append(name).append(">");
  }
  document.append("1");
  for (int level = 33; level >= 0; --level) {
    document.append("</G").append(std::to_string(level)).append(">");
  }
  SERIAL_RECORD record(source);
  EXPECT_EQ(Load(record.Root(), document), 0);
  EXPECT_EQ(messages.Take(),
            "E:Error: Maximum field nesting depth exceeded (field = G31)\n"
            "E:Error (line 1): Error starting field G31\n");
}

// Elements nested deeper than the populater can count stop the parse instead of wrapping the
// count, which would set the fields named deep inside an unknown element.
TEST_F(XmlToMemDmHandlerTest, NestingBeyondTheElementCountStopsTheParse) {
  SERIAL_RECORD record("table T\n  long A\n");
  std::string document = "<T><Unknown>";
  for (int level = 0; level < 65535; ++level) document += "<x>";
  document += "<A>7</A>";
  for (int level = 0; level < 65535; ++level) document += "</x>";
  document += "</Unknown></T>";
  EXPECT_EQ(Load(record.Root(), document), -1);
  EXPECT_TRUE(record.Field("A")->IsBlank());
  const std::string text = messages.Take();
  EXPECT_NE(text.find("E:Error: Maximum field nesting depth exceeded (field = x)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("E:Error parsing XML(line 1): [35] "), std::string::npos) << text;
}

}  // namespace
