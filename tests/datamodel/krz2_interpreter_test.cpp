/*
 * Compiles small schema sources to bytes, has the interpreter load them into a pool, and checks
 * the descriptor tree that comes out or the way the load fails. LoadSource goes from source text
 * to tree in one call, while LoadBytes takes the bytes, so that a test can patch or cut them in
 * between. Three outcomes are kept apart: a tree, a null pointer with the pool back at its earlier
 * level, and a fatal end with a message, as for an unknown entry code or a missing file. The
 * reader below the interpreter is also driven directly, by seeking an entry and then reading its
 * parts in file order.
 */
#include "datamodel/krz2_interpreter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "datamodel/krz2_reader.h"
#include "datamodel/krz2_source.h"
#include "datamodel/schema_field_info.h"
#include "foundation/pool.h"
#include "tests/datamodel/schema_fixture.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/scratch_directory.h"

namespace {

// One field of every scalar entry code, and the repeating fields and groups around them.
constexpr const char* kEveryCode = R"(
table Patient
  string Plain max=20 biu=1
  text Words max=30
  alpha Letters max=4
  alnum Code max=10
  alphadash Dashed max=11
  id Ident max=8 biu=1
  digits Zip max=5
  masked Phone mask="###-####" maskflag=1 biu=1
  filename Report max=100 mustexist=1
  dirname Folder max=200 overwrite=1
  byte Age min=1 max=120 biu=1
  short Score max=99
  long Count min=-5
  float Weight places=2 min=0.5 max=1e10
  fixed Amount places=3 biu=1
  bool Flag biu=1
  date Arrival
  time Hour biu=1
  datetime Stamp
  memo Notes size=1000 linelen=80 lines=10 biu=1
  blob Picture size=5000
  array Slots count=3 keep=1
    digits Slot max=4
  listarray Rows count=5
    aggregate Row
      text Remark max=30
  list Items
    alpha Item max=5
  list Bounded rows=7
    link Ref
      id Key max=8
)";

// The tests do not delete the trees they load into pool_. A test that checks for memory given back
// therefore compares with the level before the load, or keeps sound trees in a pool of their own.
class Krz2InterpreterTest : public ::testing::Test {
 protected:
  // Tests of this fixture call the static WriteFile without a directory of their own and rely on
  // this one being there.
  ScratchDirectory scratch_;
  POOL pool_{200000};
};

TEST_F(Krz2InterpreterTest, EveryEntryCodeBuildsItsDescriptor) {
  SCHEMA_FIELD_INFO* root = LoadSource(&pool_, kEveryCode);
  ASSERT_NE(root, nullptr);
  // The type is asserted before members of a derived descriptor are read, here and below.
  // static_cast checks nothing, so with a wrong type the later lines would read another class's
  // memory.
  ASSERT_EQ(root->GetType(), kTypeTable);
  EXPECT_STREQ(root->Name(), "Patient");
  const SCHEMA_TABLE_INFO* table = static_cast<SCHEMA_TABLE_INFO*>(root);
  // Only direct children count. Slot, Row, Remark, Item, Ref and Key belong to the repeating
  // fields and groups around them and are reached through those.
  ASSERT_EQ(table->childCount, 25);
  for (uint16_t i = 0; i < table->childCount; ++i) EXPECT_NE(table->children[i], nullptr);

  struct StringCase {
    const char* name;
    uint16_t subType;
    uint16_t maxLength;
    uint16_t biu;
  };
  // Seven source words share one descriptor class and differ in the subtype, which runs from 0 for
  // string to 6 for digits in the order of the source above.
  const StringCase strings[] = {{"Plain", 0, 20, 1}, {"Words", 1, 30, 0},  {"Letters", 2, 4, 0},
                                {"Code", 3, 10, 0},  {"Dashed", 4, 11, 0}, {"Ident", 5, 8, 1},
                                {"Zip", 6, 5, 0}};
  for (const StringCase& c : strings) {
    const auto* info = static_cast<SCHEMA_STRING_FIELD_INFO*>(ChildInfo(root, c.name));
    ASSERT_EQ(info->GetType(), kTypeString) << c.name;
    EXPECT_EQ(info->GetSubType(), c.subType) << c.name;
    EXPECT_EQ(info->maxLength, c.maxLength) << c.name;
    EXPECT_EQ(info->IsBiuAllowed(), c.biu) << c.name;
  }

  const auto* phone = static_cast<SCHEMA_MASKED_FIELD_INFO*>(ChildInfo(root, "Phone"));
  ASSERT_EQ(phone->GetType(), kTypeMasked);
  EXPECT_STREQ(phone->mask, "###-####");
  // The source gives no max for a masked field; the length comes from the mask, and "###-####" has
  // eight characters.
  EXPECT_EQ(phone->maxLength, 8);
  EXPECT_EQ(phone->maskFlag, 1);
  EXPECT_EQ(phone->IsBiuAllowed(), 1);

  const auto* report = static_cast<SCHEMA_FILENAME_FIELD_INFO*>(ChildInfo(root, "Report"));
  ASSERT_EQ(report->GetType(), kTypeFileName);
  EXPECT_EQ(report->maxLength, 100);
  EXPECT_EQ(report->MustExist, 1);
  EXPECT_EQ(report->OverwriteWarning, 0);
  const auto* folder = static_cast<SCHEMA_DIRNAME_FIELD_INFO*>(ChildInfo(root, "Folder"));
  ASSERT_EQ(folder->GetType(), kTypeDirName);
  EXPECT_EQ(folder->MustExist, 0);
  EXPECT_EQ(folder->OverwriteWarning, 1);

  const auto* age = static_cast<SCHEMA_BYTE_FIELD_INFO*>(ChildInfo(root, "Age"));
  ASSERT_EQ(age->GetType(), kTypeByte);
  // The flags tell which bounds were given. Age has both, Score below only a maximum and Count
  // only a minimum, so a bound means something only when its flag is set.
  EXPECT_EQ(age->rangeFlags, kRangeHasMinimum | kRangeHasMaximum);
  EXPECT_EQ(age->minimum, 1);
  EXPECT_EQ(age->maximum, 120);
  EXPECT_EQ(age->IsBiuAllowed(), 1);
  const auto* score = static_cast<SCHEMA_SHORT_FIELD_INFO*>(ChildInfo(root, "Score"));
  ASSERT_EQ(score->GetType(), kTypeShort);
  EXPECT_EQ(score->rangeFlags, kRangeHasMaximum);
  EXPECT_EQ(score->maximum, 99);
  const auto* count = static_cast<SCHEMA_LONG_FIELD_INFO*>(ChildInfo(root, "Count"));
  ASSERT_EQ(count->GetType(), kTypeLong);
  EXPECT_EQ(count->rangeFlags, kRangeHasMinimum);
  EXPECT_EQ(count->minimum, -5);
  const auto* weight = static_cast<SCHEMA_FLOAT_FIELD_INFO*>(ChildInfo(root, "Weight"));
  ASSERT_EQ(weight->GetType(), kTypeFloat);
  EXPECT_EQ(weight->decimalPlaces, 2);
  // Exact comparison holds because both bounds have exact binary forms: 0.5 is a power of two, and
  // 1e10 is 9765625 times 1024. A bound such as 0.1 would depend on the precision in which it is
  // stored.
  EXPECT_EQ(weight->minimum, 0.5);
  EXPECT_EQ(weight->maximum, 1e10);
  const auto* amount = static_cast<SCHEMA_FIXED_FIELD_INFO*>(ChildInfo(root, "Amount"));
  ASSERT_EQ(amount->GetType(), kTypeFixed);
  EXPECT_EQ(amount->decimalPlaces, 3);
  EXPECT_EQ(amount->rangeFlags, 0);
  EXPECT_EQ(amount->IsBiuAllowed(), 1);

  struct FlagCase {
    const char* name;
    uint16_t type;
    uint16_t biu;
  };
  const FlagCase flagged[] = {{"Flag", kTypeBool, 1},
                              {"Arrival", kTypeDate, 0},
                              {"Hour", kTypeTime, 1},
                              {"Stamp", kTypeDateTime, 0}};
  for (const FlagCase& c : flagged) {
    const SCHEMA_FIELD_INFO* info = ChildInfo(root, c.name);
    EXPECT_EQ(info->GetType(), c.type) << c.name;
    EXPECT_EQ(info->IsBiuAllowed(), c.biu) << c.name;
  }
  EXPECT_EQ(static_cast<SCHEMA_DATE_FIELD_INFO*>(ChildInfo(root, "Arrival"))->rangeFlags, 0);

  const auto* notes = static_cast<SCHEMA_MEMO_FIELD_INFO*>(ChildInfo(root, "Notes"));
  ASSERT_EQ(notes->GetType(), kTypeMemo);
  EXPECT_EQ(notes->maxSize, 1000u);
  EXPECT_EQ(notes->maxLineLength, 80);
  EXPECT_EQ(notes->maxLines, 10);
  EXPECT_EQ(notes->IsBiuAllowed(), 1);
  const auto* picture = static_cast<SCHEMA_BLOB_FIELD_INFO*>(ChildInfo(root, "Picture"));
  ASSERT_EQ(picture->GetType(), kTypeBlob);
  EXPECT_EQ(picture->maxSize, 5000u);

  const auto* slots = static_cast<SCHEMA_ARRAY_FIELD_INFO*>(ChildInfo(root, "Slots"));
  ASSERT_EQ(slots->GetType(), kTypeArray);
  // For an array the count is the number of elements in the repeat, not of child descriptors:
  // there is one element descriptor, Slot, for all three places.
  EXPECT_EQ(slots->elementCount, 3);
  EXPECT_EQ(slots->keepPositions, 1);
  ASSERT_NE(slots->element, nullptr);
  EXPECT_STREQ(slots->element->Name(), "Slot");
  EXPECT_EQ(slots->element->GetSubType(), kSubtypeNumeric);
  const auto* rows = static_cast<SCHEMA_LIST_ARRAY_FIELD_INFO*>(ChildInfo(root, "Rows"));
  ASSERT_EQ(rows->GetType(), kTypeListArray);
  EXPECT_EQ(rows->elementCount, 5);
  EXPECT_EQ(rows->keepPositions, 0);
  ASSERT_EQ(rows->element->GetType(), kTypeAggregate);
  EXPECT_EQ(ChildInfo(rows->element, "Remark")->GetSubType(), kSubtypeText);
  const auto* items = static_cast<SCHEMA_LIST_FIELD_INFO*>(ChildInfo(root, "Items"));
  ASSERT_EQ(items->GetType(), kTypeList);
  // A list without rows= in its source has 0 here, while Bounded below shows a given limit of 7.
  EXPECT_EQ(items->maxRows, 0);
  EXPECT_STREQ(items->element->Name(), "Item");
  const auto* bounded = static_cast<SCHEMA_LIST_FIELD_INFO*>(ChildInfo(root, "Bounded"));
  EXPECT_EQ(bounded->maxRows, 7);
  ASSERT_EQ(bounded->element->GetType(), kTypeLink);
  EXPECT_EQ(ChildInfo(bounded->element, "Key")->GetSubType(), kSubtypeIdentifier);
}

// A member line holds an entry number, and top-level entries are numbered from 0 in source order:
// Record is 0, Demographics 1 and Injury 2. The children follow the member lines and not the
// entries, so member 2 puts Injury first.
TEST_F(Krz2InterpreterTest, UnionMembersAreWholeTableEntries) {
  SCHEMA_FIELD_INFO* root = LoadSource(&pool_, R"(
union Record
  member 2
  member 1
table Demographics
  digits Zip max=5
table Injury
  text Cause max=40
)");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetType(), kTypeUnion);
  const auto* record = static_cast<SCHEMA_UNION_INFO*>(root);
  ASSERT_EQ(record->childCount, 2);
  EXPECT_STREQ(record->children[0]->Name(), "Injury");
  EXPECT_STREQ(record->children[1]->Name(), "Demographics");
  EXPECT_EQ(record->children[1]->GetType(), kTypeTable);
  // A member entry loads on its own as well.
  POOL other(10000);
  SCHEMA_FIELD_INFO* injury =
      LoadSource(&other, "union R\n  member 1\ntable Injury\n  text Cause\n", 1);
  ASSERT_NE(injury, nullptr);
  EXPECT_STREQ(injury->Name(), "Injury");

  // Built in the interpreter's own pool, the union keeps its members.
  ScratchDirectory::WriteFile("U.KRZ",
                              CompileSource("union R\n  member 1\ntable Injury\n  bool B\n"));
  POOL own(20000);
  MEMDM_KRZ2_INTERPRETER* interpreter = new (&own) MEMDM_KRZ2_INTERPRETER("U.KRZ");
  // This tree lies in the interpreter's own pool, unlike one from LoadSource, which goes to the
  // caller's pool. It is therefore read before the interpreter is deleted.
  const auto* unionInfo = static_cast<SCHEMA_UNION_INFO*>(interpreter->InterpretRoot(0));
  ASSERT_NE(unionInfo, nullptr);
  ASSERT_EQ(unionInfo->childCount, 1);
  EXPECT_STREQ(unionInfo->Name(), "R");
  EXPECT_STREQ(unionInfo->children[0]->Name(), "Injury");
  delete interpreter;
}

// A flags= value takes the place of the bits that min= and max= would have set. With 0x80 only the
// biu bit is on, so the bounds 3 and 9 are not taken over and stay 0. 0x7C sets the five bits
// between that one and the two lowest, and none of them has an effect.
TEST_F(Krz2InterpreterTest, FlagsWithoutRangeBitsLeaveTheBoundsUnset) {
  SCHEMA_FIELD_INFO* root = LoadSource(
      &pool_, "table T\n  short S min=3 max=9 flags=0x80\n  float F min=1 max=2 flags=0x7C\n");
  ASSERT_NE(root, nullptr);
  const auto* shortInfo = static_cast<SCHEMA_SHORT_FIELD_INFO*>(ChildInfo(root, "S"));
  EXPECT_EQ(shortInfo->IsBiuAllowed(), 1);
  EXPECT_EQ(shortInfo->rangeFlags, 0);
  EXPECT_EQ(shortInfo->minimum, 0);
  EXPECT_EQ(shortInfo->maximum, 0);
  // Unnamed bits are ignored.
  const auto* floatInfo = static_cast<SCHEMA_FLOAT_FIELD_INFO*>(ChildInfo(root, "F"));
  EXPECT_EQ(floatInfo->IsBiuAllowed(), 0);
  EXPECT_EQ(floatInfo->rangeFlags, 0);
}

// The name is written with all 300 characters, so the 45 that are not kept must still be passed
// over. Otherwise the maximum of 3 and the whole entry After would be read from the middle of the
// name.
TEST_F(Krz2InterpreterTest, LongNameKeepsItsFirst255CharactersAndTheNextEntryIsRead) {
  const std::string longName(300, 'N');
  SCHEMA_FIELD_INFO* root =
      LoadSource(&pool_, "table T\n  string " + longName + " max=3\n  bool After biu=1\n");
  ASSERT_NE(root, nullptr);
  const auto* table = static_cast<SCHEMA_TABLE_INFO*>(root);
  EXPECT_EQ(std::string(table->children[0]->Name()), std::string(255, 'N'));
  EXPECT_EQ(static_cast<SCHEMA_STRING_FIELD_INFO*>(table->children[0])->maxLength, 3);
  EXPECT_STREQ(table->children[1]->Name(), "After");
  EXPECT_EQ(table->children[1]->IsBiuAllowed(), 1);
}

// Bytes of the offset-table slot of entry 0.
void PatchFirstOffset(std::string& bytes, uint32_t offset) {
  // Writes the offset with its lowest byte first, the byte order of the file, whatever the order
  // of the machine: 0xFFFFFFF0 becomes F0 FF FF FF. The offset table starts right behind the
  // header, so the string must hold at least four bytes beyond it.
  for (int i = 0; i < 4; ++i) bytes[kKrz2HeaderSize + i] = static_cast<char>(offset >> (8 * i));
}

// A faulty file gives a null pointer, not a fatal end, and leaves no trace in the pool. Both are
// checked for each case, as a load may fail after part of its tree has been built.
TEST_F(Krz2InterpreterTest, FaultyFilesFailAndGiveBackEverything) {
  struct Case {
    const char* what;
    std::string source;
    uint16_t entry;
    // Null where the source text alone can express the fault. Damage to the header or to an entry
    // offset has to be done to the compiled bytes.
    void (*patch)(std::string&);
  };
  // The member cases that lead back to their own union guard against endless recursion: U names
  // entry 1, V names entry 2 and W names entry 0, which is U again. In the case whose second
  // member fails, table A has already been built and must be given back too.
  const Case cases[] = {
      {"table with no children", "table T\n", 0, nullptr},
      {"aggregate with no children", "table T\n  aggregate A\n", 0, nullptr},
      {"array with two element entries", "table T\n  array A count=2\n    bool X\n    bool Y\n", 0,
       nullptr},
      {"list with no element entry", "table T\n  list L\n", 0, nullptr},
      {"union inside a table", "table T\n  union U\n    member 1\ntable M\n  bool B\n", 0, nullptr},
      {"member outside a union", "table T\n  member 1\ntable M\n  bool B\n", 0, nullptr},
      {"member at the top", "member 1\ntable M\n  bool B\n", 0, nullptr},
      {"union with no members", "union U\n", 0, nullptr},
      {"union with a child that is no member", "union U\n  bool B\n", 0, nullptr},
      {"more members declared than written",
       "union U n=3\n  member 1\n  member 1\ntable M\n  bool B\n", 0, nullptr},
      {"union whose second member fails",
       "union U\n  member 1\n  member 2\ntable A\n  bool B\ntable C\n  bool D end=1\n", 0, nullptr},
      {"union member past the entry count", "union U\n  member 7\n", 0, nullptr},
      {"union member naming its own union", "union U\n  member 0\n", 0, nullptr},
      {"union members leading back through another union",
       "union U\n  member 1\nunion V\n  member 2\nunion W\n  member 0\n", 0, nullptr},
      {"nonzero end word of a scalar", "table T\n  date D end=1\n", 0, nullptr},
      {"nonzero end word of a member", "union U\n  member 1 end=2\ntable M\n  bool B\n", 0,
       nullptr},
      {"more children declared than written", "table T n=3\n  bool A\n  bool B\n", 0, nullptr},
      {"entry number past the count", "table T\n  bool B\n", 1, nullptr},
      {"entry offset below 12", "table T\n  bool B\n", 0,
       [](std::string& bytes) { PatchFirstOffset(bytes, 11); }},
      {"entry offset negative", "table T\n  bool B\n", 0,
       [](std::string& bytes) { PatchFirstOffset(bytes, 0xFFFFFFF0u); }},
      {"entry offset past the end", "table T\n  bool B\n", 0,
       [](std::string& bytes) { PatchFirstOffset(bytes, 100000); }},
      {"wrong magic", "table T\n  bool B\n", 0, [](std::string& bytes) { bytes[3] = '3'; }},
      {"header cut short", "table T\n  bool B\n", 0, [](std::string& bytes) { bytes.resize(10); }},
      {"table offset past the end", "table T\n  bool B\n", 0,
       [](std::string& bytes) { bytes[8] = 0x7F; }},
  };
  for (const Case& c : cases) {
    std::string bytes = CompileSource(c.source);
    if (c.patch != nullptr) c.patch(bytes);
    const int32_t level = pool_.Used();
    EXPECT_EQ(LoadBytes(&pool_, bytes, c.entry), nullptr) << c.what;
    EXPECT_EQ(pool_.Used(), level) << c.what;
  }
}

TEST_F(Krz2InterpreterTest, EveryTruncationOfTheFileFails) {
  // The entry and its member run to the last byte of the file, after the offset table.
  const std::string bytes = CompileSource(std::string("union U\n  member 1\n") + kEveryCode);
  // The whole file is loaded into a pool of its own to show that it is sound, which leaves pool_
  // empty for the comparison with 0 below.
  POOL whole(200000);
  ASSERT_NE(LoadBytes(&whole, bytes), nullptr);
  // Runs over every proper prefix, from the empty file to the one that lacks just the last byte.
  for (size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_EQ(LoadBytes(&pool_, bytes.substr(0, length)), nullptr) << length;
    // An assertion that stops the test, since memory lost at one length would make every later
    // length fail as well.
    ASSERT_EQ(pool_.Used(), 0) << length;
  }
}

TEST_F(Krz2InterpreterTest, ChildCountsBeyondTheTargetPoolFailTheLoad) {
  // Counts that a damaged file may declare: their child arrays alone outgrow the pool.
  const char* sources[] = {
      "table T n=65535\n  bool B\n",
      "table T\n  aggregate A n=65535\n    bool B\n",
      "table T\n  list L\n    link K n=65535\n      bool B\n",
      "union U n=20000\n  member 1\ntable M\n  bool B\n",
  };
  // The smallest count below, 20,000, needs 80,000 bytes even with four-byte pointers, far more
  // than this pool has.
  POOL small(4096);
  // Something is already in use, so a failed load has to return to this level and not simply empty
  // the pool.
  small.Alloc(3);
  for (const char* source : sources) {
    // The result must be null. Running a pool dry is fatal, so an oversized count has to be
    // noticed before its child array is requested.
    EXPECT_EQ(LoadSource(&small, source), nullptr) << source;
    EXPECT_EQ(small.Used(), 3) << source;
  }
  // A sound table still loads there.
  EXPECT_NE(LoadSource(&small, "table T\n  bool B\n"), nullptr);
}

TEST_F(Krz2InterpreterTest, UnionMemberNumbersAreGivenBackOnceResolved) {
  // Each of the 1,500 inner unions takes its member numbers from the interpreter's pool; kept
  // together they would not fit there.
  std::string source = "union Outer\n";
  // Outer is entry 0, Inner 1 and Leaf 2. Each member line builds its target anew, so the tree
  // holds 1,500 inner unions and 15,000 Leaf tables, which is why the target pool is 4 MiB.
  for (int i = 0; i < 1500; ++i) source += "  member 1\n";
  source += "union Inner\n";
  for (int i = 0; i < 10; ++i) source += "  member 2\n";
  source += "table Leaf\n  bool B\n";
  POOL pool(4 << 20);
  SCHEMA_FIELD_INFO* root = LoadSource(&pool, source);
  ASSERT_NE(root, nullptr);
  const auto* outer = static_cast<SCHEMA_UNION_INFO*>(root);
  ASSERT_EQ(outer->childCount, 1500);
  for (uint16_t i = 0; i < outer->childCount; ++i) {
    ASSERT_EQ(outer->children[i]->GetType(), kTypeUnion) << i;
    const auto* inner = static_cast<SCHEMA_UNION_INFO*>(outer->children[i]);
    ASSERT_EQ(inner->childCount, 10) << i;
    for (uint16_t j = 0; j < inner->childCount; ++j) {
      ASSERT_STREQ(inner->children[j]->Name(), "Leaf") << i << " " << j;
    }
  }
}

// A leading zero does not mean octal: "010" is 10, and "08" is valid. A sign may stand before
// either form, so "-0x10" is -16.
TEST_F(Krz2InterpreterTest, SourceNumbersAreDecimalOrHexadecimal) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case read[] = {{"010", 10}, {"08", 8},     {"0", 0},       {"+7", 7},
                       {"-010", -10}, {"0x1F", 31}, {"0X10", 16}, {"-0x10", -16},
                       {"2147483647", INT32_MAX},   {"-0x80000000", INT32_MIN}};
  for (const Case& c : read) {
    SCHEMA_FIELD_INFO* root =
        LoadSource(&pool_, std::string("table T\n  long L max=") + c.text + "\n");
    ASSERT_NE(root, nullptr) << c.text;
    EXPECT_EQ(static_cast<SCHEMA_LONG_FIELD_INFO*>(ChildInfo(root, "L"))->maximum, c.value)
        << c.text;
  }
  // Refused are a prefix without digits, a second sign or prefix, quoted text, exponents, and
  // values outside 32 bits. 2147483648 is one above the largest value and -0x80000001 one below
  // the smallest. The long hexadecimal number is 2 to the 64th, which would wrap to 0 in a 64-bit
  // sum that is not checked for overflow.
  const char* refused[] = {"0x", "0x0x1", "0x-1", "--5", "+-5", "\" 5\"", "5 \"\"", "1e3",
                           "0b1",  "2147483648", "-0x80000001", "0x10000000000000000", ""};
  for (const char* text : refused) {
    std::string bytes;
    std::string error;
    EXPECT_FALSE(CompileKrz2Source(std::string("table T\n  long L max=") + text + "\n", bytes,
                                   error))
        << text;
  }
  // Entry codes given as numbers are read the same way: 055 is a table, not code 45.
  SCHEMA_FIELD_INFO* table = LoadSource(&pool_, "055 T\n  0x14 Age max=9\n");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetType(), kTypeTable);
  // 0x14 is entry code 20, which builds a byte field. Entry codes and descriptor types are
  // separate numberings, so the code in the source is not what GetType answers.
  EXPECT_EQ(ChildInfo(table, "Age")->GetType(), kTypeByte);
}

TEST_F(Krz2InterpreterTest, NestingBeyondTheDepthLimitFails) {
  // Each level is indented by one more space than the last and so becomes the child of the one
  // before; nested(2) gives two aggregates, one in the other, with the bool innermost.
  auto nested = [](int levels) {
    std::string source;
    for (int i = 0; i < levels; ++i) source += std::string(i, ' ') + "aggregate A\n";
    return source + std::string(levels, ' ') + "bool B\n";
  };
  POOL pool(1000000);
  EXPECT_NE(LoadSource(&pool, nested(100)), nullptr);
  // The tree that loaded stays in the pool, so the failing load is measured against this level and
  // not against 0.
  const int32_t level = pool.Used();
  EXPECT_EQ(LoadSource(&pool, nested(kMaxInterpretDepth + 1)), nullptr);
  EXPECT_EQ(pool.Used(), level);
}

// Unlike the damaged files above, a code that names no kind of entry does not return null. The
// cases place it as a later child, as a list's element and as the top entry.
TEST_F(Krz2InterpreterTest, UnknownEntryCodeIsFatal) {
  struct Case {
    const char* source;
    const char* text;
  };
  const Case cases[] = {
      {"table T\n  bool B\n  99 Odd\n", "ProcessType: Unknown type(99)"},
      {"table T\n  7 Gap\n", "ProcessType: Unknown type(7)"},
      {"table T\n  list L\n    59 Gap\n", "ProcessType: Unknown type(59)"},
      {"65535 Top\n", "ProcessType: Unknown type(65535)"},
  };
  for (const Case& c : cases) {
    const std::string bytes = CompileSource(c.source);
    ExpectFatal([&] { LoadBytes(&pool_, bytes); }, c.text);
  }
  // The code decides before anything of its payload is read, even where none follows.
  std::string cut = CompileSource("table T\n  13 \"\"\n");
  // Takes away bytes behind code 13. If they were read before the code was judged, the load would
  // fail as a short file with null, and the fatal message would never come.
  cut.resize(cut.size() - 2);
  ExpectFatal([&] { LoadBytes(&pool_, cut); }, "ProcessType: Unknown type(13)");
}

TEST_F(Krz2InterpreterTest, MissingFileIsFatalWithTheFileLayerMessage) {
  // LoadTable does not return null for a file that is not there; the file layer ends the run with
  // its own message first.
  ExpectFatal([&] { MEMDM_KRZ2_INTERPRETER::LoadTable(&pool_, "MISSING.KRZ", 0); },
              "Can not access \"MISSING.KRZ\"");
}

TEST_F(Krz2InterpreterTest, ReaderFindsEntriesAndReadsNames) {
  ScratchDirectory::WriteFile("R.KRZ", CompileSource("table A\n  bool X\ntable Beta\n  bool Y\n"));
  POOL pool(4096);
  KRZ2_READER* reader = new (&pool) KRZ2_READER("R.KRZ");
  EXPECT_EQ(reader->EntryCount(), 2u);
  EXPECT_EQ(reader->TableOffset(), kKrz2HeaderSize);
  // Two entries have the numbers 0 and 1, so 2 is the first number past the end and has no offset.
  EXPECT_EQ(reader->EntryOffset(2), -1);
  // Positions the reader at the start of Beta. The parts must then be read in file order, code,
  // name and child count, as each read moves on from the last.
  ASSERT_EQ(reader->SeekEntry(1), 0);
  uint16_t code = 0;
  ASSERT_EQ(reader->ReadU16(code), 0);
  EXPECT_EQ(code, kEntryCodeTable);
  // Room for one character and the terminator: "Beta" is cut to "B", and unless "eta" is passed
  // over, the child count below would be read from the letters.
  char name[2];
  // The rest of a name that does not fit is skipped.
  ASSERT_NE(reader->ReadName(name, sizeof name), nullptr);
  EXPECT_STREQ(name, "B");
  uint16_t children = 0;
  ASSERT_EQ(reader->ReadU16(children), 0);
  EXPECT_EQ(children, 1);
  delete reader;
  EXPECT_EQ(pool.Used(), 0);
}

}  // namespace
