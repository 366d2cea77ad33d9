// The rule table reader: lines loaded as items of up to sixteen columns, the cursor, column
// reads, the failures that end the process, and the fixed-width row reader.
#include "engine/qrv_parameter_server.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/csv_row_reader.h"
#include "engine/engine_frame.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/heap_in_use.h"

namespace {

using ROW = std::vector<std::string>;
using ROWS = std::vector<ROW>;

class RuleTableTest : public ENGINE_TEST {
 protected:
  QRV_PARAMETER_SERVER* Load(const std::string& content) {
    // The file is written anew at each call, so a later Load in the same test replaces the content
    // of T.CSV.
    ScratchDirectory::WriteFile("T.CSV", content);
    QRV_PARAMETER_SERVER* table = new (SessionPool) QRV_PARAMETER_SERVER;
    EXPECT_EQ(table->Open("T.CSV"), 0);
    return table;
  }
  static void Release(QRV_PARAMETER_SERVER* table) {
    table->Close();
    delete table;
  }
};

// Every item from the first, as the columns up to its token count.
ROWS Items(QRV_PARAMETER_SERVER* table) {
  // Rewind puts the cursor ahead of the first item, so the first Next lands on index 0, which is
  // the header line: the reader treats it as an item like the others.
  ROWS rows;
  table->Rewind();
  while (table->Next() == 0) {
    EXPECT_EQ(table->CurrentIndex(), static_cast<int32_t>(rows.size()));
    ROW row;
    // Reads are cut to the buffer, so a 600-character field comes back as 511 characters and a
    // terminator. The "long fields" case expects just that.
    char text[512];
    for (uint16_t column = 0; column < table->TokenCount(); ++column) {
      EXPECT_EQ(table->GetToken(column, text, sizeof text), 0);
      row.push_back(text);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST_F(RuleTableTest, EveryLineIsAnItemOfItsFields) {
  const std::string sixteen = "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15";
  const std::string long300(300, 'L');
  const std::string long600(600, 'M');
  struct CASE {
    const char* name;
    std::string content;
    ROWS items;
  };
  // A trailing comma adds an empty column, so "B,C,3," has four, while a line feed at the end of
  // the file adds no item. An empty line between rows does count, as an item with no columns.
  // Spaces around an unquoted cell are kept.
  const CASE cases[] = {
      {"header and rows", "Field,List,Number\nA,,12\nB,C,3,\n",
       {{"Field", "List", "Number"}, {"A", "", "12"}, {"B", "C", "3", ""}}},
      {"header only", "Field,List\n", {{"Field", "List"}}},
      {"no line end at the end", "H\nA,B", {{"H"}, {"A", "B"}}},
      {"empty line between rows", "H\nA\n\nB\n", {{"H"}, {"A"}, {}, {"B"}}},
      {"carriage returns", "H,I\r\nA,B\r\n\r\nC\r\n", {{"H", "I"}, {"A", "B"}, {}, {"C"}}},
      {"quoted cells", "H\n\"a,b\",\"say \"\"hi\"\"\", plain \n",
       {{"H"}, {"a,b", "say \"hi\"", " plain "}}},
      {"sixteen fields", "H\n" + sixteen + "\n",
       {{"H"}, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
                "15"}}},
      {"long fields", "H\n" + long300 + "," + long600 + "\n",
       {{"H"}, {long300, std::string(511, 'M')}}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    QRV_PARAMETER_SERVER* table = Load(c.content);
    EXPECT_TRUE(table->IsOpen());
    EXPECT_EQ(Items(table), c.items);
    Release(table);
  }
}

TEST_F(RuleTableTest, ColumnReadsAreBoundedAndAnswerForMissingColumns) {
  // Four items: H, then A,B,C, then 300 characters in one column, then an empty line. The cursor
  // starts ahead of them, so the first read has no item to answer from and must leave the buffer
  // alone.
  QRV_PARAMETER_SERVER* table = Load("H\nA,B,C\n" + std::string(300, 'x') + "\n\n");
  char text[256] = "untouched";
  EXPECT_EQ(table->GetToken(0, text, sizeof text), -1) << "no current item";
  EXPECT_STREQ(text, "untouched");
  table->Next();
  table->Next();
  EXPECT_EQ(table->TokenCount(), 3);
  // Column 15 is the last an item can have. It is absent from this row yet reads as empty with
  // result 0, whereas column 16 is out of range and answers -1.
  EXPECT_EQ(table->GetToken(15, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  // The read before emptied the buffer, so the mark is put back to show that the two refused reads
  // write nothing.
  std::strcpy(text, "untouched");
  EXPECT_EQ(table->GetToken(16, text, sizeof text), -1);
  EXPECT_EQ(table->GetToken(1, text, 0), -1);
  EXPECT_STREQ(text, "untouched");
  // A size of 1 has room for the terminator alone: the read succeeds with an empty text, unlike a
  // size of 0, which is refused.
  EXPECT_EQ(table->GetToken(1, text, 1), 0);
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(table->IsCurrentItemEmpty());
  table->Next();
  EXPECT_EQ(table->GetToken(0, text, sizeof text), 0);
  // The 300 characters are cut to 255, leaving the last of the 256 bytes for the terminator.
  EXPECT_EQ(std::string(text), std::string(255, 'x'));
  table->Next();
  // A count of 0 is what sets an empty line apart; its column 0 still reads as empty text with
  // result 0.
  EXPECT_EQ(table->TokenCount(), 0);
  EXPECT_TRUE(table->IsCurrentItemEmpty());
  EXPECT_EQ(table->GetToken(0, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  Release(table);
}

TEST_F(RuleTableTest, TheCursorStopsPastTheLastItemUntilRewound) {
  QRV_PARAMETER_SERVER* table = Load("H\nA\n");
  EXPECT_EQ(table->CurrentIndex(), -1);
  EXPECT_EQ(table->MarkedIndex(), -1);
  EXPECT_EQ(table->Next(), 0);
  EXPECT_EQ(table->Next(), 0);
  EXPECT_EQ(table->CurrentIndex(), 1);
  table->Mark();
  EXPECT_EQ(table->MarkedIndex(), 1);
  // The second item was the last, so further calls fail without wrapping round, and past the end
  // there are no columns to count.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(table->Next(), -1);
  EXPECT_EQ(table->TokenCount(), 0);
  table->Rewind();
  EXPECT_EQ(table->Next(), 0);
  EXPECT_EQ(table->CurrentIndex(), 0);
  // Closed, the table has no items and may be opened again.
  table->Close();
  EXPECT_FALSE(table->IsOpen());
  EXPECT_EQ(table->Next(), -1);
  EXPECT_EQ(table->Open("T.CSV"), 0);
  EXPECT_EQ(Items(table), (ROWS{{"H"}, {"A"}}));
  Release(table);
}

TEST_F(RuleTableTest, AnEmptyFileLoadsNothingAndKeepsNoPool) {
  QRV_PARAMETER_SERVER* table = new (SessionPool) QRV_PARAMETER_SERVER;
  // Measured after the table object itself is made, so that the comparison covers what Open takes
  // and nothing else.
  const int32_t used = SessionPool->Used();
  ScratchDirectory::WriteFile("E.CSV", "");
  EXPECT_EQ(table->Open("E.CSV"), 0);
  // The manager is given back at once: nothing of the load stays in the holder's pool.
  EXPECT_EQ(SessionPool->Used(), used);
  // Open answered 0, yet with no items the table does not count as open. That is why the second
  // Open below is allowed, while one on a loaded table ends the process.
  EXPECT_FALSE(table->IsOpen());
  EXPECT_EQ(table->Next(), -1);
  EXPECT_EQ(table->Open("E.CSV"), 0) << "a table without items is not open";
  Release(table);
}

// A loaded table given back by a stack release of an earlier object, without Close or its
// destructor (as a run's tables go at the library's unload), takes its items' pool with it. The
// second round is the one measured: the first settles the pool table's own blocks.
TEST_F(RuleTableTest, ATableDroppedWithoutCloseLeavesNoHeapMemory) {
  ScratchDirectory::WriteFile("T.CSV", "a,b\nc,d\n");
  POOL pool(4096);
  for (int round = 0; round < 2; ++round) {
    auto* first = new (&pool) QRV_PARAMETER_SERVER;
    // Taken with first already in the pool, so the difference measured later is due to the second
    // table and its items.
    const auto before = HeapInUse();
    auto* table = new (&pool) QRV_PARAMETER_SERVER;
    ASSERT_EQ(table->Open("T.CSV"), 0);
    ASSERT_TRUE(table->IsOpen());
    // Gives back first and all that was made after it, so table is gone too and must not be
    // touched from here on.
    delete first;
    EXPECT_EQ(pool.Used(), 0);
    if (round == 1) {
      EXPECT_EQ(HeapInUse(), before);
    }
  }
}

TEST_F(RuleTableTest, BrokenTablesEndTheProcess) {
  struct CASE {
    const char* name;
    std::string content;
    std::string fatal;
  };
  // The number in the message is the item's index counted from 0, so the third line is 00000002.
  // In the second case the trailing comma opens a seventeenth, empty column, one more than an item
  // can hold.
  const CASE cases[] = {
      {"seventeen fields on the third line", "H\nA\n0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n",
       "Invalid Item (00000002)"},
      {"sixteen fields and a trailing comma", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,\n",
       "Invalid Item (00000000)"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory::WriteFile("B.CSV", c.content);
    ExpectFatal(
        [] {
          QRV_PARAMETER_SERVER* table = new (SessionPool) QRV_PARAMETER_SERVER;
          table->Open("B.CSV");
        },
        c.fatal);
  }
  ExpectFatal(
      [this] {
        // Load has already opened the table, so this second Open without a Close is the one that
        // must fail.
        QRV_PARAMETER_SERVER* table = Load("H\n");
        table->Open("T.CSV");
      },
      "Parameter Server Already Open");
  const ChildResult missing = RunInChild([] {
    QRV_PARAMETER_SERVER* table = new (SessionPool) QRV_PARAMETER_SERVER;
    table->Open("MISSING.CSV");
  });
  EXPECT_EQ(missing.exitCode, 1);
  // Looks for the file name anywhere in the output, so the rest of the message may change without
  // breaking the test.
  EXPECT_NE(FatalOutput(missing).find("MISSING.CSV"), std::string::npos) << FatalOutput(missing);
}

class CsvRowReaderTest : public ENGINE_TEST {};

TEST_F(CsvRowReaderTest, ReadsTrimmedColumnsOfTheirWidthAndTellsShortRows) {
  ScratchDirectory::WriteFile("L.csv",
                              "  HospitalProcedures  ,   12\r\n"
                              "Races,123456789012\n"
                              "OneField\n"
                              "\n"
                              "\"Quoted, list\",3,ignored\n"
                              "Last,4");
  // Widths count characters without the terminator: with 10, "123456789012" is kept as
  // "1234567890".
  const uint16_t widths[] = {20, 10};
  CSV_ROW_READER* reader = new (SessionPool) CSV_ROW_READER("L.csv", 2, widths);
  EXPECT_EQ(reader->ColumnCount(), 2);
  // No row has been read yet, so column 0 is empty. Column 2 lies past the two columns and also
  // answers an empty text rather than failing.
  EXPECT_STREQ(reader->ColumnText(0), "");
  EXPECT_STREQ(reader->ColumnText(2), "");
  struct ROW_READ {
    int16_t result;
    const char* first;
    const char* second;
  };
  // The order matters, since a short row is judged by what the row before left. The empty line
  // reports a short row and still shows "OneField", so callers must go by the result and not by
  // the text. A third column is dropped, and the last line is read although no line feed ends it.
  const ROW_READ reads[] = {
      {CSV_ROW_READER::kRowRead, "HospitalProcedures", "12"},
      {CSV_ROW_READER::kRowRead, "Races", "1234567890"},
      // Short rows: the missing column keeps the row before's text.
      {CSV_ROW_READER::kShortRow, "OneField", "1234567890"},
      {CSV_ROW_READER::kShortRow, "OneField", "1234567890"},
      {CSV_ROW_READER::kRowRead, "Quoted, list", "3"},
      {CSV_ROW_READER::kRowRead, "Last", "4"},
      {CSV_ROW_READER::kEndOfFile, "Last", "4"},
  };
  for (const ROW_READ& read : reads) {
    SCOPED_TRACE(read.first);
    EXPECT_EQ(reader->ReadRow(), read.result);
    EXPECT_STREQ(reader->ColumnText(0), read.first);
    EXPECT_STREQ(reader->ColumnText(1), read.second);
  }
  delete reader;
}

}  // namespace
