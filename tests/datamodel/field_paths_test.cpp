/*
 * Checks the textual paths of fields in both directions: a path is parsed into a chain of tokens
 * and followed from a root to a field, and a field is written back as a full name, a name below a
 * root, or an identifier. Expected fields are found by stepping through the record with Child and
 * the element accessors, then compared by pointer. Parsing takes its memory from a pool, so the
 * tests also watch the pool's use, which must return to its earlier level whether a path succeeds
 * or fails. The last tests close the circle by resolving the names that were written, first for a
 * small record and then for a sample record read from files.
 */
#include "datamodel/field_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/array_fields.h"
#include "datamodel/schema_field_info.h"
#include "datamodel/schema_traversal.h"
#include "tests/datamodel/list_record_fixture.h"

namespace {

// A union root whose member is a table, so that the level-1 identifiers begin below the top.
constexpr const char* kRecord = R"(
union Record
  member 1
table Visit
  string Name max=20
  list Procedures
    aggregate Procedure
      string Code max=10
      date When
  array Scores count=3
    digits "" max=3
  listarray Slots count=2
    string Slot max=5
  link Ref
    string Target max=5
  aggregate Address
    string Zip max=5
  list Notes
    string Note max=10
)";

// The record is built anew for each test, so no cursor position or pool use carries over from one
// test to the next.
class FieldPathsTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use the root without
  // checking it again.
  void SetUp() override { ASSERT_NE(record_.Root(), nullptr); }

  // Resolution starts below the union root, so paths begin with "Visit" and not with "Record".
  SCHEMA_FIELD* Resolve(const char* path) {
    return ResolveFieldPath(path, record_.Root(), record_.Pool());
  }
  SCHEMA_FIELD* Visit() { return Child(record_.Root(), "Visit"); }
  std::string FullName(SCHEMA_FIELD* field, uint16_t size = 256) {
    char text[256];
    return GetFieldFullName(field, text, size);
  }

  LIST_RECORD record_{kRecord};
};

TEST_F(FieldPathsTest, PathsThatResolveAndPathsThatDoNot) {
  SCHEMA_FIELD* visit = Visit();
  auto* procedures = static_cast<SCHEMA_LIST_FIELD*>(Child(visit, "Procedures"));
  auto* scores = static_cast<SCHEMA_ARRAY_FIELD*>(Child(visit, "Scores"));
  auto* slots = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(Child(visit, "Slots"));
  // "[]" must lead to this very object, so the cases below compare addresses, not contents.
  SCHEMA_FIELD* procedure = procedures->CurrentElement();
  struct Case {
    const char* path;
    SCHEMA_FIELD* expected;
  };
  // Names are matched by case, except for a list's element name. A list takes only "[]", while
  // arrays and list arrays also take a number below their count. A link can be followed by "." or
  // "->", but "->" on an aggregate finds nothing.
  const Case cases[] = {
      {"Visit.Name", Child(visit, "Name")},
      {".Visit.Name", Child(visit, "Name")},
      {"Visit.Procedures[].Code", Child(procedure, "Code")},
      // A name may follow an index without a dot.
      {"Visit.Procedures[]Code", Child(procedure, "Code")},
      // A list's name and its element's name reach the current row itself, ignoring case.
      {"Visit.Procedures.Procedure", procedure},
      {"Visit.Procedures.procedure", procedure},
      {"Visit.Procedures.Code", nullptr},
      {"Visit.Procedures[0]", nullptr},
      {"visit.Name", nullptr},
      {"Visit.name", nullptr},
      {"Visit.Scores[]", scores->CurrentElement()},
      {"Visit.Scores[0]", scores->Element(0)},
      {"Visit.Scores[002]", scores->Element(2)},
      {"Visit.Scores[3]", nullptr},
      // Numbers from 65,535 on find nothing; none of them is the current element.
      {"Visit.Scores[65535]", nullptr},
      {"Visit.Scores[70000]", nullptr},
      {"Visit.Scores[99999999999999999999999]", nullptr},
      {"Visit.Slots[1]", slots->Element(1)},
      {"Visit.Slots[]", slots->CurrentElement()},
      {"Visit.Slots[2]", nullptr},
      {"Visit.Ref.Target", Child(Child(visit, "Ref"), "Target")},
      {"Visit.Ref->Target", Child(Child(visit, "Ref"), "Target")},
      {"Visit.Address->Zip", nullptr},
      {"Visit.Address.Zip", Child(Child(visit, "Address"), "Zip")},
      {"Visit.Notes[]", static_cast<SCHEMA_LIST_FIELD*>(Child(visit, "Notes"))->CurrentElement()},
      {"Visit.Name.More", nullptr},
      {"Visit[0]", nullptr},
      {"Visit[]", nullptr},
      // Texts that do not parse.
      {"[0]", nullptr},
      {"->Visit", nullptr},
      {"Visit.", nullptr},
      {"Visit..Name", nullptr},
      {"Visit.Na me", nullptr},
      {"Visit.Name!", nullptr},
      {"Visit.Scores[1", nullptr},
      {"Visit.Scores[a]", nullptr},
      {"Visit->", nullptr},
      {"9Visit", nullptr},
      {"", nullptr},
  };
  // Each lookup must bring the pool back to this mark, on failure as well as success; otherwise
  // repeated lookups would slowly fill the record's pool.
  const int32_t used = record_.Pool()->Used();
  for (const Case& c : cases) {
    EXPECT_EQ(Resolve(c.path), c.expected) << c.path;
    // Nothing of a parse stays in the pool.
    EXPECT_EQ(record_.Pool()->Used(), used) << c.path;
  }
  EXPECT_EQ(ResolveFieldPath(nullptr, record_.Root(), record_.Pool()), nullptr);
  EXPECT_EQ(ResolveFieldPath("Visit", nullptr, record_.Pool()), nullptr);
}

TEST_F(FieldPathsTest, TheParsedChain) {
  // A pool of its own starts empty, so a use of 0 further down means that every token was given
  // back.
  POOL pool(4096);
  // The parser sees no schema, so "Visit[12]" parses although Visit cannot be indexed. The leading
  // dot leaves no token, the arrow and the name after it become one link token, and "[]" is stored
  // as index 65535.
  SCHEMA_FIELD_PARSE_INFO* chain = ParseFieldPath(".Visit[12]->Link[]Tail", &pool);
  ASSERT_NE(chain, nullptr);
  std::vector<std::string> tokens;
  for (SCHEMA_FIELD_PARSE_INFO* token = chain; token != nullptr; token = token->next) {
    // The kind must be tested before the cast, since index tokens carry a number and the other two
    // kinds a name.
    if (token->Kind() == kParseKindIndex) {
      auto* index = static_cast<SCHEMA_FIELD_INDEX_PARSE_INFO*>(token);
      tokens.push_back("index " + std::to_string(index->index));
    } else {
      tokens.push_back(std::string(token->Kind() == kParseKindName ? "name " : "link ") +
                       static_cast<SCHEMA_FIELD_STR_PARSE_INFO*>(token)->name);
    }
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"name Visit", "index 12", "link Link", "index 65535",
                                              "name Tail"}));
  // Deleting the first token frees the whole chain, so a caller must keep the head and must not
  // delete the rest one by one.
  delete chain;
  EXPECT_EQ(pool.Used(), 0);
  // The text fails only at its last character. The parser has to return everything it took by
  // then, because the caller gets null and has nothing to delete.
  EXPECT_EQ(ParseFieldPath("Visit[1]x!", &pool), nullptr);
  EXPECT_EQ(pool.Used(), 0);
}

TEST_F(FieldPathsTest, LongPathsFindNothingWithoutFillingThePool) {
  std::string manyRows = "Visit.Notes";
  // The first "[]" reaches the current note, which is a string, so the second already has nothing
  // to index. The path is valid in form and 60,011 characters long, yet names no field.
  for (int i = 0; i < 30000; ++i) manyRows += "[]";
  const std::string longest(kMaxFieldNameLength, 'n');
  struct Case {
    std::string path;
    bool parses;
  };
  // A name of exactly the maximum length parses and merely finds nothing, while one character more
  // is refused by the parser, after a dot and after an arrow alike.
  const Case cases[] = {
      {manyRows, true},
      {manyRows + "!", false},
      {"Visit." + std::string(65521, 'n'), false},
      {"Visit." + longest, true},
      {"Visit." + longest + "n", false},
      {"Visit->" + longest + "n", false},
  };
  const int32_t used = record_.Pool()->Used();
  for (const Case& c : cases) {
    EXPECT_EQ(Resolve(c.path.c_str()), nullptr) << c.path.size();
    EXPECT_EQ(record_.Pool()->Used(), used) << c.path.size();
  }
  // The parser refuses names that no descriptor can have (a chain of 30,000 nodes is more than
  // this pool holds).
  POOL pool(8192);
  for (const Case& c : cases) {
    // Leaves out the first two cases, the only ones that begin with the long row of brackets.
    if (c.path.compare(0, manyRows.size(), manyRows) == 0) continue;
    SCHEMA_FIELD_PARSE_INFO* chain = ParseFieldPath(c.path.c_str(), &pool);
    EXPECT_EQ(chain != nullptr, c.parses) << c.path.size();
    // A refused path gives null here, and deleting null does nothing, so both outcomes share this
    // line.
    delete chain;
    EXPECT_EQ(pool.Used(), 0);
  }
}

TEST(FieldPathLongNameTest, TheLongestNameResolves) {
  const std::string longest(kMaxFieldNameLength, 'n');
  LIST_RECORD record("table T\n  string " + longest + " max=5\n");
  ASSERT_NE(record.Root(), nullptr);
  EXPECT_EQ(ResolveFieldPath(longest.c_str(), record.Root(), record.Pool()),
            Child(record.Root(), longest.c_str()));
  // Without this check the comparison above would also hold if both sides were null.
  EXPECT_NE(Child(record.Root(), longest.c_str()), nullptr);
}

// The same field is written in three ways. The full name keeps dots, brackets and arrows; the
// identifier turns them into underscores and an empty index into CURRENT; the level-1 identifier
// leaves out the root's name.
TEST_F(FieldPathsTest, NamesAndIdentifiers) {
  SCHEMA_FIELD* visit = Visit();
  auto* procedures = static_cast<SCHEMA_LIST_FIELD*>(Child(visit, "Procedures"));
  auto* scores = static_cast<SCHEMA_ARRAY_FIELD*>(Child(visit, "Scores"));
  auto* slots = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(Child(visit, "Slots"));
  struct Case {
    SCHEMA_FIELD* field;
    const char* fullName;
    const char* id;
    const char* level1Id;
  };
  // The list's element name is left out: a code is "Procedures[].Code", without "Procedure" in
  // between. A list array's element 0 and its current element are separate fields with separate
  // names.
  const Case cases[] = {
      {record_.Root(), "Record", "Record", "Record"},
      {visit, "Record.Visit", "Record_Visit", "Visit"},
      {Child(procedures->CurrentElement(), "Code"), "Record.Visit.Procedures[].Code",
       "Record_Visit_Procedures_CURRENT_Code", "Visit_Procedures_CURRENT_Code"},
      {scores->Element(1), "Record.Visit.Scores[1]", "Record_Visit_Scores_1", "Visit_Scores_1"},
      {slots->Element(0), "Record.Visit.Slots[0]", "Record_Visit_Slots_0", "Visit_Slots_0"},
      {slots->CurrentElement(), "Record.Visit.Slots[]", "Record_Visit_Slots_CURRENT",
       "Visit_Slots_CURRENT"},
      {Child(Child(visit, "Ref"), "Target"), "Record.Visit.Ref->Target", "Record_Visit_Ref_Target",
       "Visit_Ref_Target"},
      {Child(Child(visit, "Address"), "Zip"), "Record.Visit.Address.Zip",
       "Record_Visit_Address_Zip", "Visit_Address_Zip"},
  };
  for (const Case& c : cases) {
    char text[256];
    EXPECT_EQ(std::string(GetFieldFullName(c.field, text, sizeof text)), c.fullName);
    EXPECT_EQ(std::string(GetFieldId(c.field, text, sizeof text)), c.id);
    EXPECT_EQ(std::string(GetFieldLevel1Id(c.field, text, sizeof text)), c.level1Id);
  }
  // The level-1 field is the ancestor directly below the root, however deep the field lies. The
  // root has none, although its level-1 identifier above is its own name.
  EXPECT_EQ(GetLevel1Field(Child(Child(visit, "Address"), "Zip")), visit);
  EXPECT_EQ(GetLevel1Field(record_.Root()), nullptr);
}

// The given root's own name is not part of the result, which is what makes the text usable as a
// path from that root. The parent as root leaves the bare name, and the field itself as root
// leaves an empty text.
TEST_F(FieldPathsTest, NameBelowARoot) {
  SCHEMA_FIELD* zip = Child(Child(Visit(), "Address"), "Zip");
  char text[256];
  EXPECT_EQ(std::string(GetFieldName(zip, text, sizeof text, zip->GetParent())), "Zip");
  EXPECT_EQ(std::string(GetFieldName(zip, text, sizeof text, record_.Root())), "Visit.Address.Zip");
  // A root that is not above the field gives the full name.
  EXPECT_EQ(std::string(GetFieldName(zip, text, sizeof text, Child(Visit(), "Name"))),
            "Record.Visit.Address.Zip");
  EXPECT_EQ(std::string(GetFieldName(zip, text, sizeof text, nullptr)), "Record.Visit.Address.Zip");
  EXPECT_EQ(std::string(GetFieldName(record_.Root(), text, sizeof text, record_.Root())), "");
}

TEST_F(FieldPathsTest, OutputIsCutToItsSize) {
  SCHEMA_FIELD* zip = Child(Child(Visit(), "Address"), "Zip");
  // The size includes the terminating zero, so the full name needs 25. Shorter buffers get the
  // leading size - 1 characters, cut wherever that falls, even inside a name.
  struct Case {
    uint16_t size;
    const char* expected;
  };
  // "Record.Visit.Address.Zip" is 24 characters.
  const Case cases[] = {{1, ""},
                        {2, "R"},
                        {8, "Record."},
                        {14, "Record.Visit."},
                        {24, "Record.Visit.Address.Zi"},
                        {25, "Record.Visit.Address.Zip"}};
  for (const Case& c : cases) {
    char text[32];
    // The filler makes a missing terminator visible, since the text read back would then run on
    // into the x characters.
    std::memset(text, 'x', sizeof text);
    GetFieldFullName(zip, text, c.size);
    EXPECT_EQ(std::string(text), c.expected) << c.size;
  }
  char untouched[4] = "abc";
  // With a size of 0 there is no room even for the terminator, so the buffer must not be touched.
  GetFieldId(zip, untouched, 0);
  EXPECT_EQ(std::string(untouched), "abc");
}

TEST_F(FieldPathsTest, EveryFieldsPathLeadsBackToIt) {
  EXPLODED_SCHEMA* index = new (record_.Pool()) EXPLODED_SCHEMA(record_.Root());
  // An empty index would let the loop below pass without checking a single field.
  ASSERT_GT(index->NodeCount(), 0);
  for (uint16_t i = 0; i < index->NodeCount(); ++i) {
    SCHEMA_FIELD* field = index->Node(i);
    char path[256];
    // The name is taken relative to the root that Resolve starts from; a full name would begin
    // with "Record" and find nothing.
    GetFieldName(field, path, sizeof path, record_.Root());
    EXPECT_EQ(Resolve(path), field) << path;
  }
  delete index;
}

TEST(FieldPathArraysTest, ArraysNotLastInThePathShowTheirElementsName) {
  LIST_RECORD record(R"(
table T
  array Grid count=2
    array Row count=3
      digits Cell max=2
  array Plain count=2
    digits "" max=2
)");
  ASSERT_NE(record.Root(), nullptr);
  auto* grid = static_cast<SCHEMA_ARRAY_FIELD*>(Child(record.Root(), "Grid"));
  // An element of the outer array is itself an array, hence the second cast.
  auto* row = static_cast<SCHEMA_ARRAY_FIELD*>(grid->Element(1));
  auto* plain = static_cast<SCHEMA_ARRAY_FIELD*>(Child(record.Root(), "Plain"));
  struct Case {
    SCHEMA_FIELD* field;
    const char* fullName;
    const char* id;
  };
  // Once an index follows, the element's name replaces the array's, and the indexes pile up behind
  // the innermost name. Grid's element 1 is "Row[1]", and its element 2 is "Cell[1][2]", with
  // neither Grid nor Row left in the text.
  const Case cases[] = {
      {grid, "T.Grid", "T_Grid"},
      {row, "T.Row[1]", "T_Row_1"},
      {row->Element(2), "T.Cell[1][2]", "T_Cell_1_2"},
      // An element without a name leaves the array's own.
      {plain->Element(1), "T.Plain[1]", "T_Plain_1"},
  };
  for (const Case& c : cases) {
    char text[64];
    EXPECT_EQ(std::string(GetFieldFullName(c.field, text, sizeof text)), c.fullName);
    EXPECT_EQ(std::string(GetFieldId(c.field, text, sizeof text)), c.id);
  }
}

// A file that cannot be opened gives an empty string and no error, so callers have to check that
// they received something.
std::string ReadSampleFile(const std::string& name) {
  std::ifstream file(std::string(NTDS_TEST_DATA_DIR) + "/../../data/ntds/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The sample record: every path the engine names resolves and is written back the same way, and
// every key of its properties file is the Level1Id of one of its fields.
TEST(FieldPathSampleTest, TheSampleRecordsPathsAndPropertyKeys) {
  const std::string source = ReadSampleFile("NTDS.krz.txt");
  ASSERT_FALSE(source.empty());
  LIST_RECORD record(source);
  ASSERT_NE(record.Root(), nullptr);
  std::istringstream paths(ReadSampleFile("paths.txt"));
  int resolved = 0;
  for (std::string path; std::getline(paths, path);) {
    if (path.empty()) continue;
    SCHEMA_FIELD* field = ResolveFieldPath(path.c_str(), record.Root(), record.Pool());
    // Fatal, because the lines below would go on to write the name of a null field.
    ASSERT_NE(field, nullptr) << path;
    char name[256];
    EXPECT_EQ(std::string(GetFieldName(field, name, sizeof name, record.Root())), path);
    ++resolved;
  }
  // Fails when the list of paths was missing or empty, in which case the loop checked nothing.
  EXPECT_GT(resolved, 0);

  EXPLODED_SCHEMA* index = new (record.Pool()) EXPLODED_SCHEMA(record.Root());
  // The identifiers are collected once, so that each key needs only a lookup and not another walk
  // over the fields.
  std::set<std::string> ids;
  for (uint16_t i = 0; i < index->NodeCount(); ++i) {
    char id[256];
    ids.insert(GetFieldLevel1Id(index->Node(i), id, sizeof id));
  }
  delete index;
  std::istringstream keys(ReadSampleFile("NTDS.IDX.tsv"));
  for (std::string line; std::getline(keys, line);) {
    if (line.empty()) continue;
    // The key is the text before the first tab, and the identifier is the key up to its last dot:
    // a line starting "A_B.C" and a tab is looked up as "A_B".
    const std::string key = line.substr(0, line.find('\t'));
    const std::string id = key.substr(0, key.rfind('.'));
    EXPECT_EQ(ids.count(id), 1u) << key;
  }
}

}  // namespace
