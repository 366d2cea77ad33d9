/*
 * Builds a record from schema text, fills it with fixed values and renders any field tree as text
 * that can be compared as a string. The SERIAL_RECORD constructor ties the blob, list and schema
 * factories together in one pool, then creates root_, from which Field and Set resolve paths.
 * FillEveryKind uses the names and counts in kEveryKindSource, so the two have to change together.
 * Its large values come from MemoText and BlobBytes, which return the same bytes for the same
 * size, so separately filled records hold equal data.
 */
#include "tests/serialization/serial_record.h"

#include <gtest/gtest.h>

#include "datamodel/array_fields.h"
#include "datamodel/blob_fields.h"
#include "datamodel/container_fields.h"
#include "datamodel/field_paths.h"
#include "datamodel/krz2_interpreter.h"
#include "foundation/text_buffer.h"
#include "tests/datamodel/schema_fixture.h"
#include "tests/support/scratch_directory.h"

// The extern declaration in the header gives this const pointer external linkage; without it the
// name would be local to this translation unit. The sizes of Notes and Data bound the memo and
// blob sizes that FillEveryKind can be given.
const char* const kEveryKindSource = R"(
table Rec
  string Name max=40 biu=1
  masked Phone mask="(999) 999-9999"
  filename Input max=60
  dirname Folder max=40
  bool Flag biu=1
  byte Code biu=1
  short Count min=-30000 max=30000
  long Big
  float Ratio places=2
  fixed Money places=3
  date Born biu=1
  time Clock
  datetime Stamp biu=1
  memo Notes size=200000 biu=1
  blob Data size=200000
  array Quad count=4
    long ""
  array Kept count=5 keep=1
    string "" max=10
  link Ref
    string Target max=20
  aggregate Address
    alpha State max=2
    digits Zip max=5
  list Diagnoses
    aggregate item
      text Code max=10
      byte Severity biu=1
  list Tags
    string Tag max=10
  listarray Slots count=3
    aggregate Slot
      text Label max=8
  listarray Places count=3 keep=1
    string Place max=8
  table Extra
    long Score
)";

SERIAL_RECORD::SERIAL_RECORD(const std::string& source, int32_t poolSize) : pool_(poolSize) {
  ScratchDirectory scratch;
  // This has to stay the first allocation from pool_. The destructor deletes only root_ and this
  // object, and relies on that to give back the factories and schema info made after it.
  blobFactory_ = new (&pool_) MEM_BLOB_DATA_INTERFACE_FACTORY();
  listFactory_ = new (&pool_) MEM_LIST_DATA_INTERFACE_FACTORY(nullptr, nullptr);
  factory_ = new (&pool_) STANDARD_SCHEMA_FACTORY(blobFactory_, listFactory_, &pool_);
  // The two factories need each other: the schema factory takes the list factory in its
  // constructor, so the list factory starts with null and gets its link here, before any field is
  // created.
  listFactory_->SetSchemaFactory(factory_);
  SCHEMA_FIELD_INFO* info = LoadSource(&pool_, source);
  // When the source does not load, root_ stays null and the constructor reports nothing itself.
  if (info != nullptr) root_ = factory_->CreateField(info, nullptr);
}

SERIAL_RECORD::~SERIAL_RECORD() {
  // Giving back the first object gives back everything.
  delete root_;
  delete blobFactory_;
}

SCHEMA_FIELD* SERIAL_RECORD::Field(const char* path) {
  SCHEMA_FIELD* field = ResolveFieldPath(path, root_, &pool_);
  // EXPECT does not stop the test, so a failed lookup still returns null to the caller.
  EXPECT_NE(field, nullptr) << path;
  return field;
}

void SERIAL_RECORD::Set(const char* path, const char* text) {
  SCHEMA_FIELD* field = Field(path);
  ASSERT_NE(field, nullptr);
  // A failed ASSERT returns from Set only; the calling function carries on with its next
  // statement.
  ASSERT_EQ(field->SetText(text), 0) << path << "=" << text;
}

std::string MemoText(uint32_t size) {
  static const char kLine[] = "Seen & <treated>, \"stable\" - d\xE9j\xE0 vu's\n";
  std::string text;
  // The line is 39 bytes long and is repeated past the wanted size, then cut. For size 100 the
  // text grows to 117 bytes and is cut to two full lines and 22 bytes of a third, so it need not
  // end in a line feed.
  text.reserve(size);
  while (text.size() < size) text += kLine;
  text.resize(size);
  return text;
}

std::string BlobBytes(uint32_t size) {
  std::string bytes(size, '\0');
  // As 7 is odd, each full run of 256 bytes holds every byte value once. Adding i / 256 shifts
  // each run by one, so byte 0 is 0 but byte 256 is (1792 + 1) & 0xFF = 1, and a block loaded at
  // the wrong 256-byte offset shows up.
  for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

void FillEveryKind(SERIAL_RECORD& record, uint32_t memoSize, uint32_t blobSize) {
  record.Set("Name", "O'Brien & <Sons> \"d\xE9p\xF4t\"");
  record.Set("Phone", "(555) 123-4567");
  record.Set("Input", "C:\\data\\in.xml");
  record.Set("Folder", "D:\\out");
  ASSERT_EQ(record.Field("Flag")->SetInappropriate(), 0);
  ASSERT_EQ(record.Field("Code")->SetUnknown(), 0);
  record.Set("Count", "-1234");
  // 40000 does not fit a signed 16-bit number, so a long cut to a short would be noticed.
  record.Set("Big", "40000");
  record.Set("Ratio", "0.25");
  record.Set("Money", "1234.567");
  record.Set("Born", "20240229");
  record.Set("Clock", "123456");
  record.Set("Stamp", "20240229235959");
  auto* notes = record.As<SCHEMA_BASE_BLOB_FIELD>("Notes");
  const std::string memo = MemoText(memoSize);
  ASSERT_EQ(notes->SetData(memo.data(), static_cast<uint32_t>(memo.size())), 0);
  auto* data = record.As<SCHEMA_BASE_BLOB_FIELD>("Data");
  const std::string blob = BlobBytes(blobSize);
  ASSERT_EQ(data->SetData(blob.data(), static_cast<uint32_t>(blob.size())), 0);
  record.Set("Quad[0]", "-7");
  record.Set("Quad[1]", "2147483647");
  record.Set("Kept[1]", "one");
  // Elements 0, 2 and 4 are left unset, so a value that moves to another position changes the
  // dump.
  record.Set("Kept[3]", "three");
  record.Set("Ref.Target", "elsewhere");
  record.Set("Address.State", "NY");
  record.Set("Address.Zip", "10001");
  auto* diagnoses = record.As<SCHEMA_LIST_FIELD>("Diagnoses");
  for (const char* code : {"S06.0", "", "T14.9"}) {
    ASSERT_EQ(diagnoses->AppendRow(), 0);
    // An empty code skips Set, so this row is saved without any of its fields having been touched.
    if (*code != 0) record.Set("Diagnoses[].Code", code);
    ASSERT_EQ(diagnoses->SaveRow(), 0);
  }
  // Returns to a row that is already stored and saves it again, which covers changing a row as
  // well as appending one.
  ASSERT_EQ(diagnoses->Goto(2), 0);
  record.Set("Diagnoses[].Severity", "3");
  ASSERT_EQ(diagnoses->SaveRow(), 0);
  auto* tags = record.As<SCHEMA_LIST_FIELD>("Tags");
  for (const char* tag : {"red", "green"}) {
    ASSERT_EQ(tags->AppendRow(), 0);
    record.Set("Tags[]", tag);
    ASSERT_EQ(tags->SaveRow(), 0);
  }
  auto* slots = record.As<SCHEMA_LIST_ARRAY_FIELD>("Slots");
  // Two rows go into a list-array declared with count=3, so it is only partly filled; Places below
  // gets all three.
  for (const char* label : {"first", "second"}) {
    ASSERT_EQ(slots->AppendRow(), 0);
    record.Set("Slots[].Label", label);
    ASSERT_EQ(slots->SaveRow(), 0);
  }
  auto* places = record.As<SCHEMA_LIST_ARRAY_FIELD>("Places");
  for (const char* place : {"home", "", "away"}) {
    ASSERT_EQ(places->AppendRow(), 0);
    if (*place != 0) record.Set("Places[]", place);
    ASSERT_EQ(places->SaveRow(), 0);
  }
  record.Set("Extra.Score", "99");
}

namespace {

char StateLetter(SCHEMA_FIELD* field) {
  // The special states are tested before IsValued, so they win over V and B.
  if (field->IsInappropriate() != 0) return 'I';
  if (field->IsUnknown() != 0) return 'U';
  return field->IsValued() != 0 ? 'V' : 'B';
}

std::string Printable(const std::string& bytes) {
  std::string text;
  // The unsigned type matters: where char is signed, 0xE9 would be widened to a negative int and
  // print as FFFFFFE9 instead of E9.
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  return text;
}

std::string BlobSummary(SCHEMA_BASE_BLOB_FIELD* field) {
  const uint32_t size = field->Storage()->GetSize();
  std::string bytes(size, '\0');
  if (field->GetData(bytes.data(), size) < 0) return "<unreadable>";
  uint64_t hash = 1469598103934665603ull;
  // The hash depends on byte order and covers the whole value, so a difference after the 24
  // characters shown still changes the line. The multiplication wraps modulo 2^64.
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return std::to_string(size) + " bytes #" + std::to_string(hash) + " " +
         Printable(bytes.substr(0, 24));
}

// Walks the tree depth first and appends to out. Containers and plain arrays add no line of their
// own, only those of their children. Lists and list-arrays first add a row count, so an empty one
// still appears: Tags with two rows gives a "rows 2" line, then the lines of Tags[0] and Tags[1].
void Dump(SCHEMA_FIELD* field, const std::string& path, std::string& out) {
  const uint16_t type = field->GetType();
  if (IsContainerType(type)) {
    auto* container = static_cast<SCHEMA_FIELD_CONTAINER*>(field);
    for (uint16_t i = 0; i < container->ChildCount(); ++i) {
      SCHEMA_FIELD* child = container->Child(i);
      Dump(child, path + "." + child->GetFieldInfo()->Name(), out);
    }
    return;
  }
  if (type == kTypeArray) {
    auto* array = static_cast<SCHEMA_ARRAY_FIELD*>(field);
    for (uint16_t i = 0; i < array->ElementCount(); ++i) {
      Dump(array->Element(i), path + "[" + std::to_string(i) + "]", out);
    }
    return;
  }
  if (type == kTypeListArray) {
    auto* listArray = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field);
    const int32_t rows = listArray->Count();
    out += path + " rows " + std::to_string(rows) + "\n";
    // The loop runs over ElementCount, not over rows, so the row count above does not limit which
    // elements are dumped.
    for (uint16_t i = 0; i < listArray->ElementCount(); ++i) {
      Dump(listArray->Element(i), path + "[" + std::to_string(i) + "]", out);
    }
    return;
  }
  if (type == kTypeList) {
    auto* list = static_cast<SCHEMA_LIST_FIELD*>(field);
    // The cast holds only for lists whose storage came from the memory list factory, as in
    // SERIAL_RECORD. Reading rows from the storage leaves the list's current row alone.
    auto* storage = static_cast<MEM_LIST_DATA_INTERFACE*>(list->Storage());
    out += path + " rows " + std::to_string(storage->Count()) + "\n";
    for (int32_t i = 0; i < storage->Count(); ++i) {
      Dump(storage->RowField(i), path + "[" + std::to_string(i) + "]", out);
    }
    return;
  }
  out += path + " " + StateLetter(field);
  if (field->IsValued() != 0) {
    out += " ";
    if (type == kTypeMemo || type == kTypeBlob) {
      out += BlobSummary(static_cast<SCHEMA_BASE_BLOB_FIELD*>(field));
    } else {
      const STANDARD_READ_BUFFER text = field->GetTextBuffer();
      out += Printable(text.Text());
    }
  }
  out += "\n";
}

}  // namespace

std::string DumpTree(SCHEMA_FIELD* field) {
  std::string out;
  // The field must not be null. Paths start with its own name, so dumps of two trees match only if
  // their roots are named alike.
  Dump(field, field->GetFieldInfo()->Name(), out);
  return out;
}
