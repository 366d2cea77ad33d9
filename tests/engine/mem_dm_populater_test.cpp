// Record population from element events: the fields each sequence of events fills, the
// complaints it raises and the fields it flags failed.
#include "engine/qrv_mem_dm_populater.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/blob_fields.h"
#include "datamodel/list_fields.h"
#include "engine/field_status_store.h"
#include "foundation/text_buffer.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/support/heap_in_use.h"

namespace {

using EVENTS = std::vector<std::string>;
using TEXTS = std::vector<std::string>;

// The sizes give the cases something to run into: Items takes three rows, so a fourth item is
// refused; Long holds more than the 20000 characters at which plain data is cut; only Flag has the
// biu flag, so Name and Count refuse the Unknown and Inappropriate states.
constexpr const char* kRecordSource = R"(
table Rec
  string Name max=20
  long Count min=0 max=100
  byte Flag biu=1
  time Clock
  memo Notes size=100000
  blob Data size=100000
  string Long max=30000
  array Triple count=3
    string "" max=5
  aggregate Group
    string Inner max=10
  list Items rows=3
    aggregate item
      string Code max=10
  listarray Slots count=3
    aggregate Slot
      string Label max=8
)";

// Events: "<Name" starts an element, "@name=value" gives it an attribute, "'text" is a piece of
// character data, "/" ends the innermost open element.
class PopulationTest : public ENGINE_TEST {
 protected:
  // The record is a member, so it is built after the base has set up the scratch directory and
  // before this body runs. The message handler has to exist before the populater that is given it.
  explicit PopulationTest(const std::string& source = kRecordSource) : record_(source) {
    OpenFieldStatusStore(SessionPool);
    messages_ = new (SessionPool) CAPTURED_MESSAGES;
    populater_ = new (SessionPool) QRV_MEM_DM_POPULATER(messages_);
    populater_->SetRoot(record_->GetRootField());
    // As a run sets it.
    populater_->SetKeepBlanks(1);
  }
  // Both objects have to leave the session pool here, since the base destructor, which runs
  // afterwards, expects it to be empty.
  ~PopulationTest() override {
    delete populater_;
    delete messages_;
    CloseFieldStatusStore();
  }

  // Reads one record element holding the events, after the resets a run makes before each
  // record; answers the complaints.
  TEXTS Read(const EVENTS& events) {
    populater_->Reset();
    ClearFieldStatusStore();
    record_->DisableChangeNotification();
    record_->GetRootField()->SetBlank();
    // Comes after the blanking, so that a later " modified" can stem only from the events.
    record_->GetRootField()->SetModified(0);
    results_.clear();
    // The tests pass only the content of the record; the answers to the wrapping element's start
    // and end become the first and last entries of results_.
    EVENTS all = {"<Rec"};
    all.insert(all.end(), events.begin(), events.end());
    all.push_back("/");
    // The names of the elements still open, because EndField wants a name and "/" carries none.
    // One "/" too many in the events would leave the final back() with nothing to read.
    std::vector<std::string> open;
    for (const std::string& event : all) {
      const std::string body = event.substr(1);
      switch (event[0]) {
        case '<':
          results_.push_back(populater_->StartField(body.c_str()));
          open.push_back(body);
          break;
        case '@': {
          const size_t equals = body.find('=');
          results_.push_back(populater_->SetAttribute(body.substr(0, equals).c_str(),
                                                      body.substr(equals + 1).c_str()));
          break;
        }
        case '\'':
          populater_->AddCharacterData(body.data(), static_cast<int32_t>(body.size()));
          break;
        default:
          results_.push_back(populater_->EndField(open.back().c_str()));
          open.pop_back();
          break;
      }
    }
    return messages_->Take();
  }

  // "blank", "unknown", "inappropriate" or the quoted text, then " modified" and " failed" where
  // they hold.
  std::string State(const std::string& path) {
    SCHEMA_FIELD* field = record_.Field(path);
    if (field == nullptr) return "<none>";
    std::string state;
    if (field->IsUnknown()) {
      state = "unknown";
    } else if (field->IsInappropriate()) {
      state = "inappropriate";
    } else if (field->IsBlank()) {
      state = "blank";
    } else {
      std::vector<char> text(30001);
      EXTERNAL_BUFFER buffer(text.data(), static_cast<uint16_t>(text.size()));
      state = "'" + std::string(field->GetText(buffer).Text()) + "'";
    }
    if (field->IsModified() != 0) state += " modified";
    if (IsFieldFailed(field) != 0) state += " failed";
    return state;
  }

  std::string BytesOf(const std::string& path) {
    SCHEMA_BASE_BLOB_FIELD* field = static_cast<SCHEMA_BASE_BLOB_FIELD*>(record_.Field(path));
    // The text of these fields is only MEMO or BLOB, so their content is fetched from storage. The
    // path must name a memo or blob field for the cast to hold.
    std::string bytes(field->Storage()->GetSize(), '\0');
    field->GetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
  }

  ENGINE_TEST_RECORD record_;
  CAPTURED_MESSAGES* messages_;
  QRV_MEM_DM_POPULATER* populater_;
  std::vector<int16_t> results_;
};

// The value as pieces of character data of at most size bytes, as a reader delivers them.
void AppendPieces(EVENTS& events, const std::string& value, size_t size) {
  for (size_t at = 0; at < value.size(); at += size) {
    std::string piece = "'";
    piece.append(value, at, size);
    events.push_back(piece);
  }
}

struct POPULATION_CASE {
  const char* what;
  EVENTS events;
  TEXTS complaints;
  std::vector<std::pair<std::string, std::string>> states;
};

// Some outcomes need tracing. The fourth item of Items yields two complaints, the refused row and
// then the item as an unknown tag, after which its Code is skipped silently. The second Count, 8,
// is refused and flags the field, yet 7 stays. The digits 0A1 hold one whole byte, so Data is
// modified as well as failed; 0G fails in its first pair, so Data stays blank and the later pieces
// raise no second complaint. The time pieces 0745 and 30 are joined before they are judged.
const POPULATION_CASE kCases[] = {
    {"an unknown element is ignored with its content, its sibling read",
     {"<Bogus", "@biu=1", "<Name", "'inner", "/", "'text", "/", "<Name", "'Ann", "/"},
     {"E:Bogus;Unknown tag name (Bogus)"},
     {{"Name", "'Ann' modified"}}},
    {"array elements by index; a name past the count or in other case is unknown",
     {"<Triple", "<elem0", "'a", "/", "<elem2", "'c", "/", "<elem3", "'d", "/", "<Elem0", "/",
      "<elem", "/", "/"},
     {"E:elem3;Unknown tag name (elem3)", "E:Elem0;Unknown tag name (Elem0)",
      "E:elem;Unknown tag name (elem)"},
     {{"Triple[0]", "'a' modified"}, {"Triple[1]", "blank"}, {"Triple[2]", "'c' modified"}}},
    {"each item appends a row; a list-array takes no elements",
     {"<Items", "<item", "<Code", "'A1", "/", "/", "<item", "<Code", "'B2", "/", "/", "/",
      "<Slots", "<Slot", "<Label", "'x", "/", "/", "/"},
     {"E:Slot;Unknown tag name (Slot)"},
     {{"Items[].Code", "'B2'"}, {"Slots[0].Label", "blank"}}},
    {"a list that refuses a row",
     {"<Items", "<item", "<Code", "'a", "/", "/", "<item", "<Code", "'b", "/", "/", "<item", "<Code",
      "'c", "/", "/", "<item", "<Code", "'x", "/", "/", "/"},
     {"E:Error adding item to list Items\n", "E:item;Unknown tag name (item)"},
     {}},
    {"groups hold their members",
     {"<Group", "<Inner", "'in", "/", "<Outer", "/", "/"},
     {"E:Outer;Unknown tag name (Outer)"},
     {{"Group.Inner", "'in' modified"}}},
    {"time forms",
     {"<Clock", "'12:30", "/"},
     {},
     {{"Clock", "'123000' modified"}}},
    {"a time of a time form that the field refuses is out of range",
     {"<Clock", "'25:00", "/"},
     {"E:Clock;Time out of range"},
     {{"Clock", "blank failed"}}},
    {"refused times of the compact and the long form are out of range",
     {"<Clock", "'250000", "/", "<Clock", "'25:00:00", "/"},
     {"E:Clock;Time out of range", "E:Clock;Time out of range"},
     {{"Clock", "blank failed"}}},
    {"a time of no time form that the field refuses is an invalid value",
     {"<Clock", "'noon", "/"},
     {"E:Clock;Invalid Value"},
     {{"Clock", "blank failed"}}},
    {"compact and long times",
     {"<Clock", "'0745", "'30", "/"},
     {},
     {{"Clock", "'074530' modified"}}},
    {"biu 2 without text sets Unknown and leaves it so",
     {"<Flag", "@biu=2", "/"},
     {},
     {{"Flag", "unknown modified"}}},
    {"biu 1 sets Inappropriate",
     {"<Flag", "@biu=1", "/"},
     {},
     {{"Flag", "inappropriate modified"}}},
    {"a field without the biu flag refuses the states",
     {"<Name", "@biu=1", "/", "<Count", "@biu=2", "/"},
     {"E:Name;Unable to set to Inappropriate", "E:Count;Unable to set to Unknown"},
     {{"Name", "blank failed"}, {"Count", "blank failed"}}},
    {"another biu value is ignored with a warning",
     {"<Flag", "@biu=3", "/"},
     {"W:Flag;Unknown value (3) for biu ignored"},
     {{"Flag", "blank failed"}}},
    {"another attribute",
     {"<Name", "@lang=en", "'Bo", "/"},
     {"E:Name;Unknown attribute (lang=en)"},
     {{"Name", "'Bo' modified"}}},
    {"a value the field refuses",
     {"<Count", "'500", "/"},
     {"E:Count;Invalid Value"},
     {{"Count", "blank failed"}}},
    {"data split into pieces arrives whole",
     {"<Name", "'Jo", "'an", "'na", "/"},
     {},
     {{"Name", "'Joanna' modified"}}},
    {"a field given twice keeps the first value",
     {"<Count", "'7", "/", "<Count", "'8", "/"},
     {"E:Count;invalid data"},
     {{"Count", "'7' modified failed"}}},
    {"an empty element leaves its field blank and not modified",
     {"<Name", "/", "<Count", "/"},
     {},
     {{"Name", "blank"}, {"Count", "blank"}}},
    {"an empty element after a value keeps the value while blanks are kept",
     {"<Name", "'Al", "/", "<Name", "/"},
     {},
     {{"Name", "'Al' modified"}}},
    {"an odd number of digits",
     {"<Data", "'0A1", "/"},
     {"E:Data;Unable to process data"},
     {{"Data", "'BLOB' modified failed"}}},
    {"a character that is no digit fails the field once",
     {"<Data", "'0G", "'zz", "'12", "/"},
     {"E:Data;Unable to process data"},
     {{"Data", "blank failed"}}},
};

TEST_F(PopulationTest, EventSequences) {
  // The cases share one record and one populater, so they also depend on Read resetting what the
  // case before left behind.
  for (const POPULATION_CASE& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(c.events), c.complaints);
    for (const auto& [path, state] : c.states) EXPECT_EQ(State(path), state) << path;
  }
}

TEST_F(PopulationTest, AnswersWhatTheReaderReports) {
  Read({"<Name", "@biu=1", "@x=y", "'a", "/", "<Nope", "<Deeper", "@biu=1", "/", "/",
        "<Flag", "@biu=2", "/", "<Count", "'7", "/", "<Count", "'8", "/"});
  // Record, Name (two refused attributes), its end (a value after a refused biu), Nope and its
  // ignored content, Flag, the two Counts, and the record's end.
  EXPECT_EQ(results_, (std::vector<int16_t>{0, 0, -1, -1, 0, -1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0,
                                            -1, 0}));
}

TEST_F(PopulationTest, ListRowsKeepTheirOwnFlags) {
  // With 13 characters the third code exceeds Code's max=10, but its row is still expected to
  // count.
  Read({"<Items", "<item", "<Code", "'ok", "/", "/", "<item", "<Code", "'fine", "/", "/", "<item",
        "<Code", "'much too long", "/", "/", "/"});
  SCHEMA_LIST_FIELD* items = static_cast<SCHEMA_LIST_FIELD*>(record_.Field("Items"));
  EXPECT_EQ(items->Count(), 3);
  // The flag was set while the third row was the list's pending row.
  ASSERT_EQ(items->Goto(2), 0);
  EXPECT_EQ(State("Items[].Code"), "blank failed");
  ASSERT_EQ(items->Goto(0), 0);
  EXPECT_EQ(State("Items[].Code"), "'ok'");
  ASSERT_EQ(items->Goto(1), 0);
  EXPECT_EQ(State("Items[].Code"), "'fine'");
}

TEST_F(PopulationTest, KeepBlanksOffBlanksTheField) {
  // Has to outlast the Reset in Read. With blanks kept, the same events leave 'Al'; now the empty
  // second Name blanks the field, which counts as a modification and raises no complaint.
  populater_->SetKeepBlanks(0);
  EXPECT_TRUE(Read({"<Name", "'Al", "/", "<Name", "/"}).empty());
  EXPECT_EQ(State("Name"), "blank modified");
}

TEST_F(PopulationTest, PlainDataIsCutOnceAt20000) {
  const std::string value(20005, 'v');
  EVENTS events = {"<Long"};
  // The first four pieces bring 16384 characters and the fifth crosses 20000, so the cut falls
  // inside a piece. Long could hold 30000, so the limit is not the field's.
  AppendPieces(events, value, 4096);
  events.push_back("/");
  EXPECT_EQ(Read(events), TEXTS{"E:Long;Data truncated"});
  EXPECT_EQ(State("Long"), "'" + std::string(20000, 'v') + "' modified");
}

TEST_F(PopulationTest, LongMemoAndBlobValuesPassThroughTheSpillFile) {
  std::string memo;
  std::string memoStored;
  // Grows to at least 25000 bytes, past the cut for plain data, with numbered lines so that a lost
  // or repeated stretch shows. Storage is expected to hold LF where the data had CR LF.
  for (int line = 0; memo.size() < 25000; ++line) {
    const std::string text = "line " + std::to_string(line) + " of a long memo";
    memo += text + "\r\n";
    memoStored += text + "\n";
  }
  std::string bytes;
  // Steps of 7 modulo 256 run through every byte value, zero included, before repeating.
  for (int i = 0; i < 25000; ++i) bytes.push_back(static_cast<char>(i * 7));
  std::string hex;
  for (unsigned char byte : bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
    // Breaks the line after every 80 digits; the break itself makes the length a multiple of 81.
    // As 80 is even, it never falls inside a digit pair.
    if (hex.size() % 81 == 80) hex += '\n';
  }
  EVENTS events = {"<Notes"};
  // Pieces of 4,095 bytes split the memo's CR LF pairs and the blob's digit pairs.
  AppendPieces(events, memo, 4095);
  events.insert(events.end(), {"/", "<Data"});
  AppendPieces(events, hex, 4095);
  events.push_back("/");

  EXPECT_TRUE(Read(events).empty());
  EXPECT_EQ(BytesOf("Notes"), memoStored);
  EXPECT_EQ(BytesOf("Data"), bytes);
  EXPECT_EQ(State("Notes"), "'MEMO' modified");

  // The spill file is reused for the next record and deleted with the populater.
  EXPECT_TRUE(Read({"<Notes", "'short\r\nmemo", "/"}).empty());
  EXPECT_EQ(BytesOf("Notes"), "short\nmemo");
  const size_t filesWithSpill = ScratchFiles().size();
  delete populater_;
  EXPECT_EQ(ScratchFiles().size(), filesWithSpill - 1);
  // The fixture's destructor deletes populater_, so it needs a live object again.
  populater_ = new (SessionPool) QRV_MEM_DM_POPULATER(messages_);
}

// A populater dropped with its pool in the middle of a spilled value, without its destructor (a
// stack release of an earlier object, the pool's destruction), takes the spill's pool with it.
// The second round is the one measured: the first settles the pool table's own blocks.
TEST_F(PopulationTest, APopulaterDroppedInTheMiddleOfASpillLeavesNoHeapMemory) {
  const std::string piece(4000, 'm');
  for (const bool destroyPool : {false, true}) {
    SCOPED_TRACE(destroyPool ? "pool destroyed" : "stack release");
    for (int round = 0; round < 2; ++round) {
      // This mark serves the pool's destruction; the later one, taken when the pool and its first
      // object exist, serves the stack release, which leaves the pool standing.
      const auto beforePool = HeapInUse();
      POOL* pool = new POOL(1 << 16);
      auto* first = new (pool) CAPTURED_MESSAGES;
      const auto before = HeapInUse();
      auto* populater = new (pool) QRV_MEM_DM_POPULATER(first);
      populater->SetRoot(record_->GetRootField());
      const size_t files = ScratchFiles().size();
      ASSERT_EQ(populater->StartField("Rec"), 0);
      ASSERT_EQ(populater->StartField("Notes"), 0);
      // Six pieces make 24000 bytes, enough to have the spill file open, as the file count
      // confirms. Neither element is ended, so the populater is dropped with its value unfinished.
      for (int i = 0; i < 6; ++i) populater->AddCharacterData(piece.data(), 4000);
      ASSERT_EQ(ScratchFiles().size(), files + 1);
      if (destroyPool) {
        delete pool;
        if (round == 1) {
          EXPECT_EQ(HeapInUse(), beforePool);
        }
      } else {
        // Releases what was made in the pool after the first object too, so the populater goes
        // without a delete of its own.
        delete first;
        if (round == 1) {
          EXPECT_EQ(HeapInUse(), before);
        }
        delete pool;
      }
    }
  }
}

TEST_F(PopulationTest, SmallMemoAndBlobValues) {
  // CR LF becomes LF even when the pair is split between pieces. For Data, the lone 1 waits for
  // the B of the next piece, white space is skipped and lower-case digits count, which gives 0A 1B
  // 2C 3D.
  EXPECT_TRUE(Read({"<Notes", "'one\r\n", "'two\r", "'\nthree", "/", "<Data", "'0A", "'1",
                    "'B\r\n", "' 2c\t3D", "/"})
                  .empty());
  EXPECT_EQ(BytesOf("Notes"), "one\ntwo\nthree");
  EXPECT_EQ(BytesOf("Data"), std::string("\x0a\x1b\x2c\x3d"));
}

// Groups G2 to G30 nested below the record element; the innermost holds a text at level 31 and a
// group whose text would be the thirty-second level.
std::string DeepSource() {
  std::string source = "table Deep\n";
  std::string indent = "  ";
  // The record element is level 1. Each turn indents two spaces more, which nests a group in the
  // one before; Leaf and G31 then stand side by side at level 31.
  for (int level = 2; level <= 30; ++level) {
    source += indent + "aggregate G" + std::to_string(level) + "\n";
    indent += "  ";
  }
  return source + indent + "string Leaf max=5\n" + indent + "aggregate G31\n" + indent +
         "  string Leaf max=5\n";
}

class DeepPopulationTest : public PopulationTest {
 protected:
  DeepPopulationTest() : PopulationTest(DeepSource()) {}
};

TEST_F(DeepPopulationTest, ThirtyOneLevelsAreReadAndTheThirtySecondIsIgnored) {
  EVENTS events;
  std::string path;
  for (int level = 2; level <= 30; ++level) {
    events.push_back("<G" + std::to_string(level));
    path += (level == 2 ? "G" : ".G") + std::to_string(level);
  }
  // Below and the text after it lie inside the ignored Leaf: they must raise nothing more, and the
  // end of Below must not end the ignoring.
  events.insert(events.end(),
                {"<Leaf", "'ok", "/", "<G31", "<Leaf", "<Below", "/", "'x", "/", "/"});
  // One end for each of G2 to G30, 30 - 2 + 1 = 29; Read adds the record's own.
  events.insert(events.end(), 29, "/");
  EXPECT_EQ(Read(events), TEXTS{"E:Leaf;Maximum field nesting depth exceeded"});
  EXPECT_EQ(State(path + ".Leaf"), "'ok' modified");
  EXPECT_EQ(State(path + ".G31.Leaf"), "blank");
}

}  // namespace
