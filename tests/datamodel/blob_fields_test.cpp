#include "datamodel/blob_fields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datamodel/list_fields.h"
#include "datamodel/mem_blob_data.h"
#include "tests/datamodel/schema_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr int32_t kRecordPoolSize = 100000;

// A one-table record whose memo and blob fields get their storage from the in-memory factory,
// and whose lists keep their rows in memory.
class BLOB_RECORD {
 public:
  explicit BLOB_RECORD(const std::string& fields) : pool_(kRecordPoolSize) {
    ScratchDirectory scratch;
    blobFactory_ = new (&pool_) MEM_BLOB_DATA_INTERFACE_FACTORY();
    listFactory_ = new (&pool_) MEM_LIST_DATA_INTERFACE_FACTORY(nullptr, nullptr);
    factory_ = new (&pool_) STANDARD_SCHEMA_FACTORY(blobFactory_, listFactory_, &pool_);
    listFactory_->SetSchemaFactory(factory_);
    SCHEMA_FIELD_INFO* info = LoadSource(&pool_, "table T\n" + fields);
    if (info != nullptr) root_ = factory_->CreateField(info, nullptr);
  }
  ~BLOB_RECORD() {
    // The fields first (their storage gives back its private pools), then the rest with the
    // blob factory, the first object of the pool.
    delete root_;
    delete blobFactory_;
  }
  BLOB_RECORD(const BLOB_RECORD&) = delete;
  BLOB_RECORD& operator=(const BLOB_RECORD&) = delete;

  SCHEMA_FIELD* Root() const { return root_; }
  SCHEMA_FIELD* Scalar(const char* name) const { return ChildField(root_, name); }
  SCHEMA_BASE_BLOB_FIELD* Field(const char* name) const {
    return static_cast<SCHEMA_BASE_BLOB_FIELD*>(ChildField(root_, name));
  }
  POOL* Pool() { return &pool_; }

 private:
  POOL pool_;
  MEM_BLOB_DATA_INTERFACE_FACTORY* blobFactory_ = nullptr;
  MEM_LIST_DATA_INTERFACE_FACTORY* listFactory_ = nullptr;
  STANDARD_SCHEMA_FACTORY* factory_ = nullptr;
  SCHEMA_FIELD* root_ = nullptr;
};

std::string Bytes(SCHEMA_BASE_BLOB_FIELD* field) {
  std::string bytes(field->Storage()->GetSize(), '\0');
  EXPECT_EQ(field->GetData(bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
  return bytes;
}

int16_t SetBytes(SCHEMA_BASE_BLOB_FIELD* field, const std::string& bytes) {
  return field->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::string Text(SCHEMA_FIELD* field) {
  char text[64];
  EXTERNAL_BUFFER buffer(text, sizeof text);
  return field->GetText(buffer).Text();
}

// Every byte value, in an order that is not a plain count.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(BlobFieldsTest, FactoryMakesTheFieldsAndTheirStorage) {
  BLOB_RECORD record(R"(
  memo Notes size=1000 linelen=80 lines=10
  blob Picture size=5000
  blob Free
)");
  SCHEMA_BASE_BLOB_FIELD* notes = record.Field("Notes");
  SCHEMA_BASE_BLOB_FIELD* picture = record.Field("Picture");
  ASSERT_EQ(notes->GetType(), kTypeMemo);
  ASSERT_EQ(picture->GetType(), kTypeBlob);
  EXPECT_EQ(notes->GetParent(), record.Root());
  EXPECT_EQ(static_cast<MEM_BLOB_DATA*>(notes->Storage())->MaxSize(), 1000u);
  EXPECT_EQ(static_cast<MEM_BLOB_DATA*>(picture->Storage())->MaxSize(), 5000u);
  EXPECT_EQ(static_cast<MEM_BLOB_DATA*>(record.Field("Free")->Storage())->MaxSize(), 0u);
  EXPECT_EQ(PoolOf(notes->Storage()), record.Pool());
  // A new field is blank, not modified, and has no block reserved yet.
  EXPECT_EQ(notes->IsBlank(), 1);
  EXPECT_EQ(notes->IsModified(), 0);
  EXPECT_EQ(static_cast<MEM_BLOB_DATA*>(notes->Storage())->Capacity(), 0u);

  // The value never comes out as text or as a number.
  ASSERT_EQ(notes->SetText("abc"), 0);
  ASSERT_EQ(SetBytes(picture, "xyz"), 0);
  EXPECT_EQ(Text(notes), "MEMO");
  EXPECT_EQ(Text(picture), "BLOB");
  EXPECT_STREQ(notes->GetTextBuffer().Text(), "MEMO");
  EXPECT_EQ(notes->GetTextBuffer().OwnsCopy(), 1);
  EXPECT_EQ(notes->GetLong(), 0);
  EXPECT_EQ(notes->GetBool(), 0);
  EXPECT_EQ(notes->GetDouble(), 0.0);
  EXPECT_EQ(notes->GetDateTime(), 0.0);
  notes->SetModified(0);
  EXPECT_EQ(notes->SetLong(5), -1);
  EXPECT_EQ(notes->SetDouble(5.0), -1);
  EXPECT_EQ(notes->SetBool(1), -1);
  EXPECT_EQ(notes->SetDateTime(40000.0), -1);
  EXPECT_EQ(Bytes(notes), "abc");
  EXPECT_EQ(notes->IsModified(), 0);
}

TEST(BlobFieldsTest, DestroyingAFieldGivesBackItsStorage) {
  POOL pool(8192);
  MEM_BLOB_DATA_INTERFACE_FACTORY* blobFactory = new (&pool) MEM_BLOB_DATA_INTERFACE_FACTORY();
  STANDARD_SCHEMA_FACTORY* factory =
      new (&pool) STANDARD_SCHEMA_FACTORY(blobFactory, nullptr, &pool);
  SCHEMA_MEMO_FIELD_INFO* info = new (&pool) SCHEMA_MEMO_FIELD_INFO(0, 0, 0);
  const int32_t before = pool.Used();
  SCHEMA_FIELD* field = factory->CreateField(info, nullptr);
  // A value above 64 KB lives in the storage's private pool, not in this one.
  const std::string big = Pattern(70000);
  ASSERT_EQ(static_cast<SCHEMA_BASE_BLOB_FIELD*>(field)->SetData(big.data(), 70000), 0);
  EXPECT_LT(pool.Used() - before, 200);
  delete field;
  EXPECT_EQ(pool.Used(), before);
  delete blobFactory;
}

TEST(BlobFieldsTest, ValueStatesAndTheModifiedMark) {
  BLOB_RECORD record("  memo M\n  blob B\n");
  SCHEMA_BASE_BLOB_FIELD* memo = record.Field("M");
  SCHEMA_FIELD* root = record.Root();
  auto value = [](SCHEMA_FIELD* field) {
    return field->IsValued() + 2 * field->IsBlank() + 4 * field->IsInappropriate() +
           8 * field->IsUnknown();
  };
  constexpr int kValued = 1, kBlank = 2, kInappropriate = 4, kUnknown = 8;

  ASSERT_EQ(memo->SetText("abc"), 0);
  EXPECT_EQ(value(memo), kValued);
  EXPECT_EQ(Bytes(memo), "abc");  // no terminating zero
  EXPECT_EQ(memo->GetStateByte(), 0x80);
  EXPECT_EQ(root->IsModified(), 1);

  // An empty text blanks a valued memo and marks it.
  root->SetModified(0);
  EXPECT_EQ(memo->SetText(""), 0);
  EXPECT_EQ(value(memo), kBlank);
  EXPECT_EQ(memo->IsModified(), 1);
  EXPECT_EQ(root->IsModified(), 1);

  // SetBlank marks the field even when it was blank already.
  root->SetModified(0);
  EXPECT_EQ(memo->SetBlank(), 0);
  EXPECT_EQ(memo->IsModified(), 1);

  // The quiet setters store without the mark.
  root->SetModified(0);
  EXPECT_EQ(memo->SetTextNoNotify("xyz"), 0);
  EXPECT_EQ(Bytes(memo), "xyz");
  EXPECT_EQ(memo->GetStateByte(), 0);
  EXPECT_EQ(memo->SetTextQuiet("q"), 0);
  EXPECT_EQ(Bytes(memo), "q");
  EXPECT_EQ(memo->GetStateByte(), 0);
  EXPECT_EQ(root->IsModified(), 0);

  // SetBlankQuiet keeps a mark; Reset clears it.
  memo->SetModified(1);
  memo->SetBlankQuiet();
  EXPECT_EQ(value(memo), kBlank);
  EXPECT_EQ(memo->IsModified(), 1);
  ASSERT_EQ(memo->SetText("abc"), 0);
  memo->Reset();
  EXPECT_EQ(value(memo), kBlank);
  EXPECT_EQ(memo->GetStateByte(), 0);

  // The special states are taken without the descriptor's BIU flag and drop the bytes.
  ASSERT_EQ(memo->GetFieldInfo()->IsBiuAllowed(), 0);
  ASSERT_EQ(memo->SetText("abc"), 0);
  root->SetModified(0);
  EXPECT_EQ(memo->SetInappropriate(), 0);
  EXPECT_EQ(value(memo), kInappropriate);
  EXPECT_EQ(memo->Storage()->GetSize(), 0u);
  EXPECT_EQ(root->IsModified(), 1);
  EXPECT_EQ(memo->SetUnknown(), 0);
  EXPECT_EQ(value(memo), kUnknown);

  // SetSpecialQuiet by kind: 1 and 2 notify, 3 blanks quietly.
  root->SetModified(0);
  EXPECT_EQ(memo->SetSpecialQuiet(kSpecialInappropriate), 0);
  EXPECT_EQ(value(memo), kInappropriate);
  EXPECT_EQ(memo->IsModified(), 1);
  root->SetModified(0);
  EXPECT_EQ(memo->SetSpecialQuiet(kSpecialBlank), 0);
  EXPECT_EQ(value(memo), kBlank);
  EXPECT_EQ(memo->IsModified(), 0);
  EXPECT_EQ(memo->SetSpecialQuiet(4), -1);

  // Clearing the field's mark leaves the parent's.
  ASSERT_EQ(memo->SetText("abc"), 0);
  memo->SetModified(0);
  EXPECT_EQ(memo->IsModified(), 0);
  EXPECT_EQ(root->IsModified(), 1);
}

TEST(BlobFieldsTest, TheModifiedMarkWorksAsAScalarsDoes) {
  BLOB_RECORD record("  memo M\n  blob B\n  string S max=5\n");
  SCHEMA_FIELD* root = record.Root();
  struct Step {
    const char* name;
    std::function<void(SCHEMA_FIELD*)> apply;
    int16_t fieldMark;
    int16_t rootMark;
  };
  const Step steps[] = {
      // A report from below with flag 0 travels on without marking anything.
      {"ChildModified 0", [](SCHEMA_FIELD* f) { f->ChildModified(f, 0); }, 0, 0},
      {"ChildModified 2", [](SCHEMA_FIELD* f) { f->ChildModified(f, 2); }, 1, 1},
      {"SetModified 0", [](SCHEMA_FIELD* f) { f->SetModified(0); }, 0, 1},
      {"SetModified 1", [&](SCHEMA_FIELD* f) {
         root->SetModified(0);
         f->SetModified(1);
       }, 1, 1},
  };
  for (const char* name : {"M", "B", "S"}) {
    SCHEMA_FIELD* field = record.Scalar(name);
    ASSERT_EQ(field->SetText("abc"), 0);
    root->SetModified(0);
    for (const Step& step : steps) {
      step.apply(field);
      EXPECT_EQ(field->IsModified(), step.fieldMark) << name << " " << step.name;
      // The value state bits stay valued.
      EXPECT_EQ(field->GetStateByte(), step.fieldMark != 0 ? kModifiedMark : 0)
          << name << " " << step.name;
      EXPECT_EQ(root->IsModified(), step.rootMark) << name << " " << step.name;
    }
  }
}

TEST(BlobFieldsTest, GetDataNeedsRoomForTheWholeValue) {
  BLOB_RECORD record("  blob B\n");
  SCHEMA_BASE_BLOB_FIELD* blob = record.Field("B");
  const std::string value("a\0b\r\n", 5);
  ASSERT_EQ(SetBytes(blob, value), 0);
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(blob->GetData(buffer, 4), -1);
  EXPECT_EQ(std::string(buffer, 8), "########");
  EXPECT_EQ(blob->GetData(buffer, 5), 0);
  EXPECT_EQ(std::string(buffer, 5), value);
  EXPECT_EQ(std::string(buffer + 5, 3), "###");
}

TEST(BlobFieldsTest, MaximumSizeRefusesAndKeepsTheValue) {
  ScratchDirectory scratch;
  BLOB_RECORD record("  blob B size=10\n  memo Source\n  string S max=20\n");
  SCHEMA_BASE_BLOB_FIELD* blob = record.Field("B");
  SCHEMA_BASE_BLOB_FIELD* source = record.Field("Source");
  const std::string eleven = "elevenbytes";
  ScratchDirectory::WriteFile("ELEVEN.BIN", eleven);
  struct Case {
    const char* name;
    std::function<int16_t()> operation;
  };
  const Case cases[] = {
      {"SetData", [&] { return SetBytes(blob, eleven); }},
      {"SetText", [&] { return blob->SetText(eleven.c_str()); }},
      {"SetTextFromBuffer",
       [&] { return blob->SetTextFromBuffer(STANDARD_READ_BUFFER(eleven.c_str(), false)); }},
      {"SetTextQuiet", [&] { return blob->SetTextQuiet(eleven.c_str()); }},
      {"SetTextNoNotify", [&] { return blob->SetTextNoNotify(eleven.c_str()); }},
      {"LoadFromFile", [&] { return blob->LoadFromFile("ELEVEN.BIN"); }},
      {"Assign small", [&] {
         source->SetText(eleven.c_str());
         return blob->Assign(source);
       }},
      {"CopyFrom small", [&] {
         source->SetText(eleven.c_str());
         return blob->CopyFrom(source);
       }},
      {"Assign large", [&] {
         source->SetText(std::string(30000, 'x').c_str());
         return blob->Assign(source);
       }},
      {"CopyFrom large", [&] {
         source->SetText(std::string(30000, 'x').c_str());
         return blob->CopyFrom(source);
       }},
      {"Assign text", [&] {
         record.Scalar("S")->SetText(eleven.c_str());
         return blob->Assign(record.Scalar("S"));
       }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(SetBytes(blob, "keep"), 0);
    blob->SetModified(0);
    EXPECT_EQ(c.operation(), -1) << c.name;
    EXPECT_EQ(Bytes(blob), "keep") << c.name;
    EXPECT_EQ(blob->IsValued(), 1) << c.name;
    EXPECT_EQ(blob->IsModified(), 0) << c.name;
  }
  EXPECT_EQ(SetBytes(blob, "tenbytes!!"), 0);
  // Nothing of the copies is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(BlobFieldsTest, MemoLineLimitsInMemoryAndInFiles) {
  struct Case {
    int lineLength;
    int lines;
    std::string text;
    int16_t inMemory;
    int16_t inFile;
  };
  const Case cases[] = {
      // Carriage returns are not counted.
      {5, 0, "abcde\r\nfghij", 0, 0},
      {3, 0, "a\rb\rc", 0, 0},
      {5, 0, "abcdef", -1, -1},
      {5, 0, "abcde\nabcdef\n", -1, -1},
      {1, 0, "", 0, 0},
      {0, 1, "a\nb", -1, -1},
      {0, 1, "a\n", 0, 0},
      {0, 2, "\n\n\n", -1, -1},
      {0, 3, "\n\n\n", 0, 0},
      // A lone carriage return at the end ends no line in memory; a file loses it when read.
      {0, 1, "a\nb\r", 0, -1},
      {0, 3, "a\nb\nc\nq\r", 0, -1},
      // ... but the characters before it are still held to the line length.
      {5, 0, "abcdef\r", -1, -1},
      // A line is one line whatever its length, in a file as in memory.
      {600, 0, std::string(600, 'x') + "\n", 0, 0},
      {600, 0, std::string(601, 'x'), -1, -1},
      {0, 2, std::string(1500, 'x') + "\n" + std::string(1500, 'y'), 0, 0},
      {0, 1, std::string(70000, 'x'), 0, 0},
  };
  for (const Case& c : cases) {
    ScratchDirectory scratch;
    const std::string line = "  memo M linelen=" + std::to_string(c.lineLength) +
                             " lines=" + std::to_string(c.lines) + "\n";
    BLOB_RECORD record(line);
    SCHEMA_BASE_BLOB_FIELD* memo = record.Field("M");
    const std::string label = line + " text of " + std::to_string(c.text.size());
    ASSERT_EQ(memo->SetTextNoNotify("keep"), 0);
    EXPECT_EQ(SetBytes(memo, c.text), c.inMemory) << label;
    EXPECT_EQ(memo->CheckSize(c.text.data(), static_cast<uint32_t>(c.text.size())), c.inMemory)
        << label;
    EXPECT_EQ(Bytes(memo), c.inMemory == 0 ? c.text : "keep") << label;

    ScratchDirectory::WriteFile("MEMO.TXT", c.text);
    ASSERT_EQ(memo->SetTextNoNotify("keep"), 0);
    memo->SetModified(0);
    EXPECT_EQ(memo->LoadFromFile("MEMO.TXT"), c.inFile) << label;
    // The file is loaded as it is, carriage returns included.
    EXPECT_EQ(Bytes(memo), c.inFile == 0 ? c.text : "keep") << label;
    EXPECT_EQ(memo->IsModified(), c.inFile == 0 ? 1 : 0) << label;
  }
}

TEST(BlobFieldsTest, MemoLineLimitsThroughTheTemporaryFile) {
  ScratchDirectory scratch;
  BLOB_RECORD record(R"(
  memo Source
  memo Short linelen=4
  memo Five linelen=5 lines=3000
  memo Fewer lines=2999
)");
  SCHEMA_BASE_BLOB_FIELD* source = record.Field("Source");
  // 21,000 bytes: above the copy buffer, so the copy is checked as a file.
  const std::string large = Repeat("abcde\r\n", 3000);
  ASSERT_EQ(SetBytes(source, large), 0);
  EXPECT_EQ(record.Field("Five")->Assign(source), 0);
  EXPECT_EQ(Bytes(record.Field("Five")), large);
  EXPECT_EQ(record.Field("Short")->Assign(source), -1);
  EXPECT_EQ(record.Field("Short")->IsBlank(), 1);
  EXPECT_EQ(record.Field("Fewer")->Assign(source), -1);
  // CopyFrom applies no line limits.
  record.Root()->SetModified(0);
  EXPECT_EQ(record.Field("Short")->CopyFrom(source), 0);
  EXPECT_EQ(Bytes(record.Field("Short")), large);
  EXPECT_EQ(record.Root()->IsModified(), 0);

  // A last line ended by a lone carriage return counts in the file check only: such a value
  // above 20,000 bytes is stored by SetData but refused by Assign.
  SCHEMA_BASE_BLOB_FIELD* exact = record.Field("Five");
  const std::string endedByCr = large + "q\r";
  ASSERT_EQ(SetBytes(exact, endedByCr), 0);
  ASSERT_EQ(SetBytes(source, endedByCr), 0);
  exact->SetBlank();
  EXPECT_EQ(exact->Assign(source), -1);
  EXPECT_EQ(exact->IsBlank(), 1);

  // The same through the buffer.
  const std::string small = Repeat("abcde\r\n", 2000);
  ASSERT_EQ(SetBytes(source, small), 0);
  record.Field("Short")->SetBlank();
  EXPECT_EQ(record.Field("Short")->Assign(source), -1);
  EXPECT_EQ(record.Field("Short")->IsBlank(), 1);
  EXPECT_EQ(record.Field("Short")->CopyFrom(source), 0);
  EXPECT_EQ(Bytes(record.Field("Short")), small);
}

TEST(BlobFieldsTest, CopiesAbove20000BytesGoThroughATemporaryFile) {
  ScratchDirectory scratch;
  BLOB_RECORD record("  memo Source\n  memo Target\n");
  SCHEMA_BASE_BLOB_FIELD* source = record.Field("Source");
  SCHEMA_BASE_BLOB_FIELD* target = record.Field("Target");
  // In a directory that no longer exists no temporary file can be made: only the file copy
  // needs one.
  auto copyWhereNoFileCanBeMade = [&](size_t size, bool assign) {
    return RunInChild([&] {
      if (SetBytes(source, std::string(size, 'm')) != 0) _exit(2);
      if (mkdir("gone", 0700) != 0 || chdir("gone") != 0 || rmdir("../gone") != 0) _exit(3);
      if ((assign ? target->Assign(source) : target->CopyFrom(source)) != 0) _exit(4);
    });
  };
  for (bool assign : {true, false}) {
    EXPECT_EQ(copyWhereNoFileCanBeMade(20000, assign).exitCode, 0) << assign;
    const ChildResult result = copyWhereNoFileCanBeMade(20001, assign);
    EXPECT_EQ(result.exitCode, 1) << assign;
    EXPECT_THAT(FatalOutput(result), ::testing::HasSubstr("Can not create \"TMP")) << assign;
  }

  const std::string large = Pattern(20001);
  ASSERT_EQ(SetBytes(source, large), 0);
  record.Root()->SetModified(0);
  EXPECT_EQ(target->Assign(source), 0);
  EXPECT_EQ(Bytes(target), large);
  EXPECT_EQ(target->IsModified(), 1);
  // The temporary file is gone.
  EXPECT_EQ(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator());
}

TEST(BlobFieldsTest, BlobsAbove64KilobytesRoundTrip) {
  ScratchDirectory scratch;
  BLOB_RECORD record("  blob A\n  blob B\n  blob C\n  memo D\n");
  const std::string value = Pattern(100000);
  SCHEMA_BASE_BLOB_FIELD* a = record.Field("A");
  ASSERT_EQ(SetBytes(a, value), 0);
  EXPECT_EQ(a->Storage()->GetSize(), 100000u);
  EXPECT_EQ(static_cast<MEM_BLOB_DATA*>(a->Storage())->Capacity(), 101024u);
  EXPECT_EQ(Bytes(a), value);

  EXPECT_EQ(a->SaveToFile("BIG.BIN"), 0);
  EXPECT_EQ(ScratchDirectory::ReadFile("BIG.BIN"), value);
  SCHEMA_BASE_BLOB_FIELD* b = record.Field("B");
  EXPECT_EQ(b->LoadFromFile("BIG.BIN"), 0);
  EXPECT_EQ(Bytes(b), value);
  EXPECT_EQ(b->IsModified(), 1);

  record.Root()->SetModified(0);
  EXPECT_EQ(record.Field("C")->Assign(a), 0);
  EXPECT_EQ(Bytes(record.Field("C")), value);
  EXPECT_EQ(record.Field("C")->IsModified(), 1);
  record.Root()->SetModified(0);
  EXPECT_EQ(record.Field("D")->CopyFrom(a), 0);
  EXPECT_EQ(Bytes(record.Field("D")), value);
  EXPECT_EQ(record.Root()->IsModified(), 0);

  // A shorter file later replaces the value in the block already reserved.
  ScratchDirectory::WriteFile("SMALL.BIN", "short");
  EXPECT_EQ(b->LoadFromFile("SMALL.BIN"), 0);
  EXPECT_EQ(Bytes(b), "short");
  EXPECT_EQ(static_cast<MEM_BLOB_DATA*>(b->Storage())->Capacity(), 101024u);
}

TEST(BlobFieldsTest, LargeMemosInRowsOfAGrowingList) {
  ScratchDirectory scratch;
  BLOB_RECORD record(R"(
  list Notes
    aggregate Note
      alpha Key max=2
      memo Text
)");
  auto* notes = static_cast<SCHEMA_LIST_FIELD*>(record.Scalar("Notes"));
  // Rows past the fifth live in a growth pool that has no room for a file window: their copies
  // through the temporary file, in and out, must take nothing from it.
  constexpr int kRows = 7;
  auto value = [](int row) { return Pattern(25000 + static_cast<size_t>(row)); };
  for (int row = 0; row < kRows; ++row) {
    ASSERT_EQ(notes->AppendRow(), 0);
    SCHEMA_FIELD* element = notes->CurrentElement();
    ASSERT_EQ(ChildField(element, "Key")->SetText(std::string(1, 'a' + row).c_str()), 0);
    ASSERT_EQ(SetBytes(static_cast<SCHEMA_BASE_BLOB_FIELD*>(ChildField(element, "Text")),
                       value(row)),
              0);
    ASSERT_EQ(notes->SaveRow(), 0) << row;
  }
  ASSERT_EQ(notes->Count(), kRows);
  ASSERT_GT(static_cast<MEM_LIST_DATA_INTERFACE*>(notes->Storage())->Capacity(), 5);
  auto currentText = [&] {
    return Bytes(static_cast<SCHEMA_BASE_BLOB_FIELD*>(ChildField(notes->CurrentElement(), "Text")));
  };
  ASSERT_EQ(notes->First(), 0);
  EXPECT_EQ(currentText(), value(0));
  ASSERT_EQ(notes->Last(), 0);
  EXPECT_EQ(currentText(), value(kRows - 1));
  ASSERT_EQ(notes->Goto(5), 0);
  EXPECT_EQ(currentText(), value(5));
  EXPECT_EQ(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator());
}

TEST(BlobFieldsTest, LoadingAndSavingFiles) {
  ScratchDirectory scratch;
  BLOB_RECORD record("  blob B\n  blob Small size=4\n");
  SCHEMA_BASE_BLOB_FIELD* blob = record.Field("B");
  BLOB_DATA_INTERFACE* storage = blob->Storage();
  mkdir("ADIR", 0700);
  ScratchDirectory::WriteFile("FIVE.BIN", "12345");

  // Files that cannot be loaded leave the value as it was, through the field or the storage.
  for (const char* name : {"MISSING.BIN", "ADIR", "NODIR/X.BIN", ""}) {
    ASSERT_EQ(SetBytes(blob, "keep"), 0);
    blob->SetModified(0);
    EXPECT_EQ(blob->LoadFromFile(name), -1) << name;
    EXPECT_EQ(storage->LoadFromFile(name), -1) << name;
    EXPECT_EQ(Bytes(blob), "keep") << name;
    EXPECT_EQ(blob->IsModified(), 0) << name;
  }
  // A file above the maximum, through the field's check or the storage's own maximum.
  SCHEMA_BASE_BLOB_FIELD* small = record.Field("Small");
  ASSERT_EQ(SetBytes(small, "keep"), 0);
  EXPECT_EQ(small->LoadFromFile("FIVE.BIN"), -1);
  EXPECT_EQ(small->Storage()->LoadFromFile("FIVE.BIN"), -1);
  EXPECT_EQ(Bytes(small), "keep");

  // An empty file blanks the value and marks the field.
  ScratchDirectory::WriteFile("EMPTY.BIN", "");
  blob->SetModified(0);
  EXPECT_EQ(blob->LoadFromFile("EMPTY.BIN"), 0);
  EXPECT_EQ(blob->IsBlank(), 1);
  EXPECT_EQ(blob->IsModified(), 1);

  // A blank value saves as an empty file; a saved value replaces a longer file.
  ScratchDirectory::WriteFile("OUT.BIN", "a much longer old content");
  EXPECT_EQ(blob->SaveToFile("NEW.BIN"), 0);
  EXPECT_TRUE(ScratchDirectory::Exists("NEW.BIN"));
  EXPECT_EQ(ScratchDirectory::ReadFile("NEW.BIN"), "");
  ASSERT_EQ(SetBytes(blob, "abc"), 0);
  EXPECT_EQ(blob->SaveToFile("OUT.BIN"), 0);
  EXPECT_EQ(ScratchDirectory::ReadFile("OUT.BIN"), "abc");
  // Saves that cannot be made, and one whose bytes the device refuses when they are written.
  EXPECT_EQ(blob->SaveToFile("NODIR/X.BIN"), -1);
  EXPECT_EQ(blob->SaveToFile("ADIR"), -1);
  EXPECT_EQ(blob->SaveToFile("/dev/full"), -1);
  EXPECT_EQ(Bytes(blob), "abc");
}

TEST(BlobFieldsTest, AFileThatReadsShortFailsTheLoad) {
  // A sysfs file that gives its length as 4,096 bytes but holds only a few: the load fails after
  // the length was taken.
  const char* const kShortFile = "/sys/kernel/profiling";
  struct stat info;
  if (stat(kShortFile, &info) != 0 || info.st_size != 4096 || access(kShortFile, R_OK) != 0 ||
      ScratchDirectory::ReadFile(kShortFile).size() >= 4096) {
    GTEST_SKIP() << kShortFile << " is absent or reads whole";
  }
  struct Case {
    const char* name;
    std::string before;
    bool blankAfter;
  };
  const Case cases[] = {
      {"blank, no block yet", "", true},
      // The 4,096 bytes take a new block: the old bytes are gone.
      {"small value", "keep", true},
      // Room enough and no byte read into it: the value stays.
      {"large value", Pattern(5000), false},
  };
  for (bool throughField : {true, false}) {
    for (const Case& c : cases) {
      BLOB_RECORD record("  blob B\n");
      SCHEMA_BASE_BLOB_FIELD* blob = record.Field("B");
      ASSERT_EQ(SetBytes(blob, c.before), 0);
      blob->SetModified(0);
      EXPECT_EQ(throughField ? blob->LoadFromFile(kShortFile)
                             : blob->Storage()->LoadFromFile(kShortFile),
                -1)
          << c.name;
      EXPECT_EQ(blob->IsBlank(), c.blankAfter ? 1 : 0) << c.name;
      EXPECT_EQ(Bytes(blob), c.blankAfter ? "" : c.before) << c.name;
      EXPECT_EQ(blob->IsModified(), 0) << c.name;
    }
  }
}

TEST(BlobFieldsTest, AssignAndCopyFromOtherFields) {
  enum class Source { kUnknown, kInappropriate, kBlank, kValued };
  struct Case {
    Source source;
    int16_t state;  // the target's value state afterwards
    const char* bytes;
  };
  const Case cases[] = {
      {Source::kUnknown, kStateUnknown, ""},
      {Source::kInappropriate, kStateInappropriate, ""},
      {Source::kBlank, kStateBlank, ""},
      {Source::kValued, kStateValued, "hello"},
  };
  for (const Case& c : cases) {
    for (bool assign : {true, false}) {
      BLOB_RECORD record("  string S max=20 biu=1\n  memo M\n");
      SCHEMA_FIELD* text = record.Scalar("S");
      SCHEMA_BASE_BLOB_FIELD* memo = record.Field("M");
      switch (c.source) {
        case Source::kUnknown:
          ASSERT_EQ(text->SetUnknown(), 0);
          break;
        case Source::kInappropriate:
          ASSERT_EQ(text->SetInappropriate(), 0);
          break;
        case Source::kBlank:
          break;
        case Source::kValued:
          ASSERT_EQ(text->SetText("hello"), 0);
          break;
      }
      ASSERT_EQ(memo->SetText("old"), 0);
      record.Root()->SetModified(0);
      EXPECT_EQ(assign ? memo->Assign(text) : memo->CopyFrom(text), 0);
      EXPECT_EQ(memo->Storage()->GetValueState(), c.state);
      EXPECT_EQ(Bytes(memo), c.bytes);
      // Assign marks the field; CopyFrom never does.
      EXPECT_EQ(memo->IsModified(), assign ? 1 : 0);
      EXPECT_EQ(record.Root()->IsModified(), assign ? 1 : 0);
    }
  }
}

TEST(MemBlobDataTest, ReservationSizes) {
  struct Case {
    uint32_t maxSize;
    std::vector<uint32_t> lengths;
    std::vector<uint32_t> capacities;  // after each length is stored
  };
  const Case cases[] = {
      {0, {10}, {1034}},
      {12000, {10}, {12000}},
      {15000, {1}, {15000}},
      {15001, {1}, {1025}},
      {50000, {10, 49500}, {1034, 50000}},
      // A value of exactly the maximum gets the usual room.
      {50000, {50000}, {51024}},
      // Room is kept for smaller values and replaced for larger ones.
      {0, {10, 1034, 5, 1035}, {1034, 1034, 1034, 2059}},
  };
  const std::string bytes = Pattern(60000);
  POOL pool(1024);
  for (const Case& c : cases) {
    MEM_BLOB_DATA* data = new (&pool) MEM_BLOB_DATA(c.maxSize);
    for (size_t i = 0; i < c.lengths.size(); ++i) {
      ASSERT_EQ(data->SetData(bytes.data(), c.lengths[i]), 0);
      EXPECT_EQ(data->Capacity(), c.capacities[i]) << c.maxSize << " " << c.lengths[i];
      EXPECT_EQ(std::memcmp(data->Data(), bytes.data(), c.lengths[i]), 0);
    }
    delete data;
  }
}

TEST(MemBlobDataTest, RefusalsClearAndStates) {
  POOL pool(1024);
  MEM_BLOB_DATA* data = new (&pool) MEM_BLOB_DATA(100);
  // A first value of exactly the maximum reserves room beyond it, which does not lift the limit.
  const std::string bytes(101, 'v');
  ASSERT_EQ(data->SetData(bytes.data(), 100), 0);
  EXPECT_EQ(data->Capacity(), 1124u);
  EXPECT_EQ(data->SetData(bytes.data(), 101), -1);
  ASSERT_EQ(data->SetData("value", 5), 0);
  // A length no private pool could hold is refused before anything is reserved.
  MEM_BLOB_DATA* unbounded = new (&pool) MEM_BLOB_DATA(0);
  EXPECT_EQ(unbounded->SetData("x", 0xFFFFFFFFu), -1);
  EXPECT_EQ(unbounded->SetData("x", kLargestBlobValue + 1), -1);
  EXPECT_EQ(unbounded->GetValueState(), kStateBlank);
  delete unbounded;
  EXPECT_EQ(data->GetSize(), 5u);
  EXPECT_EQ(data->GetValueState(), kStateValued);

  // Clear keeps the block; a special state drops the bytes; valued (0) touches no bytes.
  data->Clear();
  EXPECT_EQ(data->GetSize(), 0u);
  EXPECT_EQ(data->GetValueState(), kStateBlank);
  EXPECT_EQ(data->Capacity(), 1124u);
  ASSERT_EQ(data->SetData("value", 5), 0);
  EXPECT_EQ(data->SetValueState(kStateUnknown), 0);
  EXPECT_EQ(data->GetSize(), 0u);
  EXPECT_EQ(data->GetValueState(), kStateUnknown);
  EXPECT_EQ(data->SetValueState(kStateValued), 0);
  EXPECT_EQ(data->GetValueState(), kStateValued);
  EXPECT_EQ(data->GetSize(), 0u);
  delete data;
  EXPECT_EQ(pool.Used(), 0);
}

}  // namespace
