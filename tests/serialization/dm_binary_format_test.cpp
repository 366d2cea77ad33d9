#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "datamodel/array_fields.h"
#include "datamodel/blob_fields.h"
#include "datamodel/container_fields.h"
#include "datamodel/list_fields.h"
#include "datamodel/text_fields.h"
#include "foundation/pool.h"
#include "serialization/dm_binary_format_reader.h"
#include "serialization/dm_binary_format_writer.h"
#include "serialization/memory_stream.h"
#include "tests/serialization/captured_handler.h"
#include "tests/serialization/serial_record.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::string_literals;

constexpr const char* kImageFile = "REC.BDM";
const std::string kHeader = "BDM\x01\0\0\0\0"s;

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

std::string U32(uint32_t value) {
  return Bytes({static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF), static_cast<int>(value >> 24)});
}

class BdmTest : public ::testing::Test {
 protected:
  // WriteToFile through a writer made in a pool, as the save command makes it: its result, and
  // the file's bytes in image.
  int32_t Write(SCHEMA_FIELD* root, int32_t version = 0, uint16_t forceStrings = 0) {
    POOL pool(16000);
    DM_BINARY_FORMAT_WRITER* writer = new (&pool) DM_BINARY_FORMAT_WRITER(messages);
    writer->SetForceStrings(forceStrings);
    const int32_t result = writer->WriteToFile(kImageFile, root, version);
    delete writer;
    EXPECT_EQ(pool.Used(), 0);
    image = ScratchDirectory::Exists(kImageFile) ? ScratchDirectory::ReadFile(kImageFile) : "";
    return result;
  }

  // The bytes read from a block of exactly their size, so that a read past the end is caught.
  int16_t Read(const std::string& bytes, SCHEMA_FIELD* root, int32_t minimum = 0,
               int32_t maximum = INT32_MAX) {
    const std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    DM_BINARY_FORMAT_READER reader(messages);
    return reader.Read(exact.data(), static_cast<uint32_t>(exact.size()), root, minimum, maximum);
  }

  ScratchDirectory scratch;
  CAPTURED_HANDLER messages;
  std::string image;
};

// Every kind and state, lists with a blank row, and memo and blob values on both sides of the
// 20,000-byte and 64,000-byte limits come back field by field.
TEST_F(BdmTest, RoundTripOfEveryKindAndState) {
  for (uint32_t size : {0u, 20000u, 20001u, 64000u, 64001u, 100000u}) {
    SCOPED_TRACE(size);
    SERIAL_RECORD original(kEveryKindSource);
    FillEveryKind(original, size, size);
    ASSERT_GT(Write(original.Root(), 7), 0);
    EXPECT_EQ(image.substr(0, 8), "BDM\x01\x07\0\0\0"s);

    SERIAL_RECORD loaded(kEveryKindSource);
    FillEveryKind(loaded, 10, 10);
    loaded.Set("Tags[]", "stale");
    EXPECT_EQ(Read(image, loaded.Root(), 7, 7), 0);
    EXPECT_EQ(DumpTree(loaded.Root()), DumpTree(original.Root()));
    EXPECT_EQ(messages.Take(), "");
  }
}

// Values of the minimal codes, and the reader's conversions back.
TEST_F(BdmTest, MinimalCodesForNumbersDatesAndTimes) {
  SERIAL_RECORD record("table T\n  long N\n  date D\n  time C\n  datetime S\n  float F\n");
  struct CASE {
    const char* number;
    std::string item;
  };
  const CASE cases[] = {
      {"-1", Bytes({15, 0xFF, 0xFF})},
      {"0", Bytes({14, 0})},
      {"255", Bytes({14, 255})},
      {"256", Bytes({15, 0x00, 0x01})},
      {"40000", Bytes({16}) + U32(40000)},
      {"-40000", Bytes({16}) + U32(static_cast<uint32_t>(-40000))},
  };
  for (const CASE& c : cases) {
    record.Set("N", c.number);
    ASSERT_GT(Write(record.Root()), 0);
    EXPECT_EQ(image, kHeader + Bytes({4}) + c.item + Bytes({5})) << c.number;
  }
  record.Field("N")->Reset();
  ASSERT_EQ(record.Field("D")->SetLong(45000), 0);
  ASSERT_EQ(record.Field("C")->SetDateTime(0.5 + 0.5 / 86400.0), 0);
  ASSERT_GT(Write(record.Root()), 0);
  EXPECT_EQ(image, kHeader + Bytes({4, 1, 1, 16}) + U32(45000) + Bytes({20}) + U32(43200500) +
                       Bytes({5}));

  SERIAL_RECORD loaded("table T\n  long N\n  date D\n  time C\n  datetime S\n  float F\n");
  EXPECT_EQ(Read(image, loaded.Root()), 0);
  EXPECT_EQ(loaded.Field("D")->GetLong(), 45000);
  EXPECT_DOUBLE_EQ(loaded.Field("C")->GetDateTime(), 43200500 / 86400000.0);

  // The 32-bit floating code, which the writer never uses.
  float single = 2.5f;
  uint32_t bits = 0;
  std::memcpy(&bits, &single, sizeof bits);
  EXPECT_EQ(Read(kHeader + Bytes({4, 1, 4, 18}) + U32(bits) + Bytes({5}), loaded.Root()), 0);
  EXPECT_EQ(loaded.Field("F")->GetDouble(), 2.5);
}

// Groups leave out trailing blanks, carry inner ones as runs of at most 255, and read back
// blanking what the block leaves out.
TEST_F(BdmTest, BlankRunsInGroups) {
  SERIAL_RECORD blank(kEveryKindSource);
  ASSERT_EQ(Write(blank.Root()), 10);
  EXPECT_EQ(image, kHeader + Bytes({1, 1}));
  SERIAL_RECORD filled(kEveryKindSource);
  FillEveryKind(filled, 100, 100);
  EXPECT_EQ(Read(image, filled.Root()), 0);
  EXPECT_EQ(DumpTree(filled.Root()), DumpTree(blank.Root()));

  SERIAL_RECORD four("table T\n  long A\n  long B\n  long C\n  long D\n");
  four.Set("A", "1");
  four.Set("D", "4");
  ASSERT_GT(Write(four.Root()), 0);
  EXPECT_EQ(image, kHeader + Bytes({4, 14, 1, 1, 2, 14, 4, 5}));
  four.Field("D")->Reset();
  ASSERT_GT(Write(four.Root()), 0);
  EXPECT_EQ(image, kHeader + Bytes({4, 14, 1, 5}));
  four.Set("B", "2");
  four.Set("C", "3");
  four.Set("D", "4");
  EXPECT_EQ(Read(image, four.Root()), 0);
  EXPECT_EQ(DumpTree(four.Root()), "T.A V 1\nT.B B\nT.C B\nT.D B\n");

  std::string source = "table T\n";
  for (int i = 0; i < 302; ++i) source += "  long F" + std::to_string(i) + "\n";
  SERIAL_RECORD wide(source);
  wide.Set("F0", "1");
  wide.Set("F301", "2");
  ASSERT_GT(Write(wide.Root()), 0);
  EXPECT_EQ(image, kHeader + Bytes({4, 14, 1, 1, 255, 1, 45, 14, 2, 5}));
}

// Arrays pack their valued elements unless they keep positions; a list writes every row, blank
// ones as runs, after its row count.
TEST_F(BdmTest, ArraysAndLists) {
  for (const bool keep : {false, true}) {
    SERIAL_RECORD record(std::string("table T\n  array A count=5") + (keep ? " keep=1" : "") +
                         "\n    long \"\"\n");
    record.Set("A[3]", "9");
    ASSERT_GT(Write(record.Root()), 0);
    EXPECT_EQ(image, kHeader + Bytes({4, 4}) + (keep ? Bytes({1, 3}) : "") + Bytes({14, 9, 5, 5}));
    SERIAL_RECORD loaded(std::string("table T\n  array A count=5") + (keep ? " keep=1" : "") +
                         "\n    long \"\"\n");
    EXPECT_EQ(Read(image, loaded.Root()), 0);
    EXPECT_EQ(loaded.Field(keep ? "A[3]" : "A[0]")->GetLong(), 9);
    EXPECT_EQ(loaded.Field(keep ? "A[0]" : "A[3]")->IsBlank(), 1);
  }

  const char* listSource = "table T\n  list L\n    long Row\n";
  SERIAL_RECORD record(listSource);
  auto* list = record.As<SCHEMA_LIST_FIELD>("L");
  ASSERT_EQ(list->AppendRow(), 0);
  record.Set("L[]", "5");
  ASSERT_EQ(list->SaveRow(), 0);
  ASSERT_EQ(list->AppendRow(), 0);
  ASSERT_EQ(list->SaveRow(), 0);
  ASSERT_EQ(list->Goto(0), 0);
  ASSERT_GT(Write(record.Root()), 0);
  EXPECT_EQ(image, kHeader + Bytes({4, 4, 6, 2, 0, 14, 5, 1, 1, 5, 5}));
  EXPECT_EQ(list->CurrentIndex(), 0);

  SERIAL_RECORD loaded(listSource);
  EXPECT_EQ(Read(image, loaded.Root()), 0);
  EXPECT_EQ(DumpTree(loaded.Root()), "T.L rows 2\nT.L[0] V 5\nT.L[1] B\n");
}

// A list-array block sets its elements directly, counts its rows from the block and loads its
// current row again; an unsaved edit of the current row does not land over the elements read.
TEST_F(BdmTest, ListArrayBlockSetsTheRowCount) {
  const char* source = "table T\n  listarray R count=4\n    long Row\n";
  SERIAL_RECORD record(source);
  auto* rows = record.As<SCHEMA_LIST_ARRAY_FIELD>("R");
  for (const char* value : {"1", "2"}) {
    ASSERT_EQ(rows->AppendRow(), 0);
    record.Set("R[]", value);
    ASSERT_EQ(rows->SaveRow(), 0);
  }
  ASSERT_GT(Write(record.Root()), 0);
  EXPECT_EQ(image, kHeader + Bytes({4, 4, 14, 1, 14, 2, 5, 5}));

  SERIAL_RECORD loaded(source);
  auto* target = loaded.As<SCHEMA_LIST_ARRAY_FIELD>("R");
  for (const char* value : {"7", "8", "9"}) {
    ASSERT_EQ(target->AppendRow(), 0);
    loaded.Set("R[]", value);
    ASSERT_EQ(target->SaveRow(), 0);
  }
  ASSERT_EQ(target->Goto(2), 0);
  loaded.Set("R[]", "42");
  EXPECT_EQ(Read(image, loaded.Root()), 0);
  EXPECT_EQ(target->Count(), 2);
  EXPECT_EQ(DumpTree(loaded.Root()), DumpTree(record.Root()));
  EXPECT_EQ(target->CurrentIndex(), 0);
  EXPECT_EQ(target->CurrentElement()->GetLong(), 1);
}

// Forced strings carry every scalar as its text, which the reader hands to SetText.
TEST_F(BdmTest, ForcedStrings) {
  SERIAL_RECORD record("table T\n  long N\n  date D\n");
  record.Set("N", "42");
  record.Set("D", "20240131");
  ASSERT_GT(Write(record.Root(), 0, 1), 0);
  EXPECT_EQ(image, kHeader + Bytes({4, 8, 2, '4', '2', 0, 8, 8}) + "20240131"s + Bytes({0, 5}));
  SERIAL_RECORD loaded("table T\n  long N\n  date D\n");
  EXPECT_EQ(Read(image, loaded.Root()), 0);
  EXPECT_EQ(DumpTree(loaded.Root()), DumpTree(record.Root()));
}

// Memo text up to 64,000 bytes turns CR LF into LF in memory; a larger memo is streamed back
// from the spill file as text, without its carriage returns, and its length counts what was
// written, not the zero byte behind it. Blobs keep every byte.
TEST_F(BdmTest, MemoAndBlobItems) {
  const char* source = "table T\n  memo M size=100000\n  blob B size=100000\n";
  SERIAL_RECORD record(source);
  auto* memo = record.As<SCHEMA_BASE_BLOB_FIELD>("M");
  std::string small = "one\r\ntwo\rthree\r\n";
  small.resize(100, 'x');
  ASSERT_EQ(memo->SetData(small.data(), 100), 0);
  ASSERT_GT(Write(record.Root()), 0);
  EXPECT_EQ(image, kHeader + Bytes({4, 8, 98}) + "one\ntwo\rthree\n"s + std::string(84, 'x') +
                       Bytes({0, 5}));

  std::string large;
  while (large.size() < 70000) large += "line of text\r\n";
  large.resize(70000);
  ASSERT_EQ(memo->SetData(large.data(), 70000), 0);
  const std::string blob = BlobBytes(300);
  ASSERT_EQ(record.As<SCHEMA_BASE_BLOB_FIELD>("B")->SetData(blob.data(), 300), 0);
  ASSERT_GT(Write(record.Root()), 0);
  std::string expected;
  for (char c : large) {
    if (c != '\r') expected += c;
  }
  EXPECT_EQ(image, kHeader + Bytes({4, 10}) + U32(static_cast<uint32_t>(expected.size())) +
                       expected + Bytes({0, 12, 0x2C, 0x01}) + blob + Bytes({5}));

  SERIAL_RECORD loaded(source);
  EXPECT_EQ(Read(image, loaded.Root()), 0);
  auto* read = loaded.As<SCHEMA_BASE_BLOB_FIELD>("M");
  std::string text(read->Storage()->GetSize(), '\0');
  ASSERT_EQ(read->GetData(text.data(), static_cast<uint32_t>(text.size())), 0);
  EXPECT_EQ(text, expected);
}

// A text beyond 16 bits takes the 32-bit text item instead of a cut length.
TEST_F(BdmTest, TextBeyondSixteenBitsTakesTheLongItem) {
  // A string field that hands out a text longer than any descriptor allows.
  class LONG_TEXT_FIELD : public SCHEMA_STRING_FIELD {
   public:
    using SCHEMA_STRING_FIELD::SCHEMA_STRING_FIELD;
    STANDARD_READ_BUFFER GetTextBuffer() override {
      return STANDARD_READ_BUFFER(text.c_str(), false);
    }
    int16_t IsValued() override { return 1; }
    int16_t IsBlank() override { return 0; }
    std::string text = std::string(70000, 'z');
  };
  POOL pool(4096);
  SCHEMA_STRING_FIELD_INFO info(10, 0);
  LONG_TEXT_FIELD* field = new (&pool) LONG_TEXT_FIELD(&info, nullptr);
  BASE_DYNAMIC_MEMORY_STREAM* stream = new (&pool) BASE_DYNAMIC_MEMORY_STREAM(1024, 65536);
  {
    DM_BINARY_FORMAT_WRITER writer(messages);
    ASSERT_EQ(writer.WriteToStream(*stream, field, 0), 8 + 5 + 70000 + 1);
  }
  std::string bytes(static_cast<size_t>(stream->GetSize()), '\0');
  ASSERT_EQ(stream->SetPos(0), 0);
  ASSERT_EQ(stream->Read(bytes.data(), static_cast<int32_t>(bytes.size())),
            static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(bytes.substr(8, 5), Bytes({10}) + U32(70000));
  delete stream;
  delete field;

  SERIAL_RECORD loaded("table T\n  memo M size=100000\n");
  EXPECT_EQ(Read(bytes, loaded.Field("M")), 0);
  EXPECT_EQ(loaded.As<SCHEMA_BASE_BLOB_FIELD>("M")->Storage()->GetSize(), 70000u);
}

// The header, the leftover check and the refusals of single items: each its code and message.
TEST_F(BdmTest, FailuresOfTheImage) {
  const char* source = "table T\n  long A\n  string S max=3\n  long B\n  blob X size=10\n";
  SERIAL_RECORD record(source);
  const std::string ok = kHeader + Bytes({4, 14, 1, 5});
  struct CASE {
    std::string image;
    int32_t minimum;
    int16_t result;
    const char* messages;
  };
  const CASE cases[] = {
      {"XDM\x01\0\0\0\0\x01\x01"s, 0, -9, "E:Error: Invalid header str\n"},
      {"BDM\x02\0\0\0\0\x01\x01"s, 0, -10, "E:Error: Invalid format version 2\n"},
      {"BDM\x00\x05\0\0\0\x01\x01"s, 6, -10,
       "E:Error: Invalid data version 5 - expected to be in range 6 - 2147483647\n"},
      {ok.substr(0, 8), 0, -12, ""},
      {ok + Bytes({0}), 0, -11, "E:Error: Expected end of data but had 1 bytes left\n"},
      {kHeader + Bytes({1, 2}), 0, -1, "E:Error(field T): Unexpected clear for 2 fields\n"},
      {kHeader + Bytes({5}), 0, -11, "E:Error(field T): Unexpected End Block\n"},
      {kHeader + Bytes({4, 7}), 0, -11, "E:Error(field T.A): Unknown type code 7\n"},
      {kHeader + Bytes({4, 21}), 0, -11, "E:Error(field T.A): Unknown type code 21\n"},
      {kHeader + Bytes({4, 4}), 0, -11,
       "E:Error(field T.A): Unexpected field type (7) for block\n"},
      {kHeader + Bytes({4, 14, 1}), 0, -11, "E:Error(field T): Unexpected EOF\n"},
      {kHeader + Bytes({4, 1, 4, 1, 1, 5}), 0, -11,
       "E:Error(field T): Missing End Block\n"},
      {kHeader + Bytes({4, 1, 5}), 0, -11,
       "E:Error(field T): Bad format - Clear for 5 fields with 4 left\n"},
      {kHeader + Bytes({4, 16, 1, 2}), 0, -11,
       "E:Error(field T.A): Bad format - Not enough data for 4 bytes (available 2)\n"},
      {kHeader + Bytes({4, 1, 1, 10}) + U32(0xFFFFFFFF) + "abc"s, 0, -11,
       "E:Error(field T.S): Bad format - Not enough data for requested str len 4294967295 + 1 "
       "(available 3)\n"},
      {kHeader + Bytes({4, 1, 3, 13}) + U32(0xFFFFFFFE) + "ab"s, 0, -11,
       "E:Error(field T.X): Bad format - Not enough data for requested binary len 4294967294 "
       "(available 2)\n"},
      {kHeader + Bytes({4, 1, 1, 8, 2, 'a', 'b', 'c', 5}), 0, -11,
       "E:Error(field T.S): Bad format - Text of len 2 not terminated\n"},
      {kHeader + Bytes({4, 17, 1, 2, 3, 4, 5, 6, 7, 8, 14, 2, 5}), 0, -12,
       "E:Error(field T.A): INT64 type not yet supported\n"},
      {kHeader + Bytes({4, 11, 1, 'x', 5}), 0, -12,
       "E:Error(field T.A): Unable to set binary data - Expected Blob field\n"},
      {kHeader + Bytes({4, 1, 3, 12, 11, 0}) + std::string(11, 'b') + Bytes({5}), 0, -12,
       "E:Error(field T.X): Binary set failed\n"},
      {kHeader + Bytes({4, 1, 3, 14, 7, 5}), 0, -12,
       "E:Error(field T.X): Unable to set to int 7\n"},
      {kHeader + Bytes({4, 1, 3, 19}) + std::string(8, '\0') + Bytes({5}), 0, -12,
       "E:Error(field T.X): Unable to set to float 0.000000\n"},
      {kHeader + Bytes({4, 1, 3, 20}) + U32(1000) + Bytes({5}), 0, -12,
       "E:Error(field T.X): Unable to set to msecs 1000\n"},
      {kHeader + Bytes({4, 2, 5}), 0, -12, "E:Error(field T.A): Set Inapp failed\n"},
      {kHeader + Bytes({4, 3, 5}), 0, -12, "E:Error(field T.A): Set Unk failed\n"},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(Read(c.image, record.Root(), c.minimum), c.result) << c.messages;
    EXPECT_EQ(messages.Take(), c.messages);
  }
  // Reading goes on after a refused value: the fields behind it are set.
  EXPECT_EQ(Read(kHeader + Bytes({4, 14, 1, 8, 5, 'l', 'o', 'n', 'g', '!', 0, 14, 3, 5}),
                 record.Root()),
            -12);
  EXPECT_EQ(messages.Take(), "E:Error(field T.S): Str set failed (long!)\n");
  EXPECT_EQ(record.Field("B")->GetLong(), 3);

  // A refused text shows at most 255 characters.
  SERIAL_RECORD narrow("table T\n  string S max=3\n");
  const std::string text(300, 'q');
  EXPECT_EQ(Read(kHeader + Bytes({4, 9, 0x2C, 0x01}) + text + Bytes({0, 5}), narrow.Root()), -12);
  EXPECT_EQ(messages.Take(),
            "E:Error(field T.S): Str set failed (" + std::string(255, 'q') + "...)\n");
}

// A list that refuses more rows passes over the items it cannot take and reads on.
TEST_F(BdmTest, FullListPassesOverItems) {
  SERIAL_RECORD record("table T\n  list L rows=1\n    aggregate Row\n      long V\n  long After\n");
  const std::string rows = Bytes({4, 4, 14, 1, 5, 4, 4, 14, 2, 5, 5, 8, 1, 'x', 0, 5});
  EXPECT_EQ(Read(kHeader + Bytes({4}) + rows + Bytes({14, 9, 5}), record.Root()), -12);
  EXPECT_EQ(DumpTree(record.Root()), "T.L rows 1\nT.L[0].V V 1\nT.After V 9\n");
  EXPECT_EQ(messages.Take(),
            "E:Error(field T.L): Failed to save row\nE:Error(field T.L): Failed to save row\n");
}

// Every prefix of a real image and random damage to it are refused or read without a read past
// the image and without a crash; the tree stays usable.
TEST_F(BdmTest, TruncatedAndDamagedImages) {
  SERIAL_RECORD original(kEveryKindSource);
  FillEveryKind(original, 300, 70);
  ASSERT_GT(Write(original.Root()), 0);
  const std::string good = image;
  SERIAL_RECORD target(kEveryKindSource);
  for (size_t length = 0; length < good.size(); ++length) {
    EXPECT_LT(Read(good.substr(0, length), target.Root()), 0) << length;
  }
  std::mt19937 random(20240229);
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = good;
    const int flips = 1 + round % 3;
    for (int i = 0; i < flips; ++i) {
      damaged[random() % damaged.size()] = static_cast<char>(random() & 0xFF);
    }
    Read(damaged, target.Root());
  }
  messages.Take();
  EXPECT_EQ(Read(good, target.Root()), 0);
  EXPECT_EQ(DumpTree(target.Root()), DumpTree(original.Root()));
}

// A file that cannot be made fails the write; a memory stream that cannot move back to patch a
// count fails it too, instead of leaving a wrong count behind.
TEST_F(BdmTest, WriteFailures) {
  SERIAL_RECORD record("table T\n  long N\n");
  record.Set("N", "1");
  POOL pool(8192);
  DM_BINARY_FORMAT_WRITER* writer = new (&pool) DM_BINARY_FORMAT_WRITER(messages);
  EXPECT_EQ(writer->WriteToFile("missing-directory/REC.BDM", record.Root(), 0), -1);
  delete writer;

  SERIAL_RECORD memo("table T\n  memo M size=100000\n");
  const std::string text(70000, 'm');
  ASSERT_EQ(memo.As<SCHEMA_BASE_BLOB_FIELD>("M")->SetData(text.data(), 70000), 0);
  BASE_DYNAMIC_MEMORY_STREAM* stream = new (&pool) BASE_DYNAMIC_MEMORY_STREAM(1024, 65536);
  {
    DM_BINARY_FORMAT_WRITER onStream(messages);
    EXPECT_EQ(onStream.WriteToStream(*stream, memo.Root(), 0), -1);
  }
  delete stream;
  EXPECT_EQ(pool.Used(), 0);
}

}  // namespace
