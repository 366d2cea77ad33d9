#include "serialization/mem_dm_serializer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "datamodel/array_fields.h"
#include "datamodel/list_fields.h"
#include "datamodel/schema_field_info.h"
#include "foundation/message_handler.h"
#include "foundation/pool.h"
#include "serialization/dm_binary_format.h"
#include "serialization/dm_binary_format_writer.h"
#include "serialization/json_to_mem_dm_handler.h"
#include "serialization/memory_stream.h"
#include "serialization/standard_mem_dm_to_json_writer.h"
#include "serialization/xml_to_mem_dm_handler.h"
#include "tests/serialization/captured_handler.h"
#include "tests/serialization/record_xml_files.h"
#include "tests/serialization/sample_ntds_record.h"
#include "tests/serialization/serial_record.h"
#include "tests/support/heap_in_use.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr uint16_t kRoot = 0xFFFF;

// The library's process-wide handler replaced by one that keeps the text, for one test.
class CAPTURED_DEFAULT_HANDLER : public CAPTURED_HANDLER {
 public:
  CAPTURED_DEFAULT_HANDLER() : saved_(DefaultMessageHandler) { DefaultMessageHandler = this; }
  ~CAPTURED_DEFAULT_HANDLER() override { DefaultMessageHandler = saved_; }

 private:
  MESSAGE_HANDLER* saved_;
};

class SerializerTest : public ::testing::Test {
 protected:
  SerializerTest() { InstallRecordSerializer(); }

  // One operation of a serializer made in the pool, as the record's command makes it.
  int16_t Run(POOL* pool, SCHEMA_FIELD* field, bool save, const char* argument) {
    LOAD_SAVE_ARGUMENT parsed;
    if (MEM_DM_SCHEMA::ParseLoadSaveArgument(argument, parsed) < 0) return -1;
    const int32_t before = pool->Used();
    const int16_t result = RunMemDmSerializerCommand(pool, &messages_, save, field, parsed);
    EXPECT_EQ(pool->Used(), before);
    return result;
  }
  int16_t Command(const SAMPLE_RECORD& record, const std::string& method, uint16_t field = kRoot) {
    return record.Record()->ExecuteMethod(field, method.c_str());
  }

  ScratchDirectory scratch_;
  CAPTURED_DEFAULT_HANDLER messages_;
};

TEST_F(SerializerTest, ArgumentsSplitIntoTypeOptionsAndFileName) {
  const struct {
    const char* text;
    int16_t result;
    int32_t type;
    const char* options;
    const char* fileName;
    const char* message;
  } kCases[] = {
      {"XML(b-n-):C:\\out\\rec.xml", 0, kLoadSaveXml, "b-n-", "C:\\out\\rec.xml", ""},
      {"json(c-f0):a.json", 0, kLoadSaveJson, "c-f0", "a.json", ""},
      {"Bin:a.bdm", 0, kLoadSaveBin, "", "a.bdm", ""},
      {"BIN():", 0, kLoadSaveBin, "", "", ""},
      {"XMLX:a.xml", -1, kLoadSaveXml, "", nullptr, "E:Error: Load/Save param missing filename\n"},
      {"TXT:a.txt", -1, -1, "", nullptr, "E:Error: Unknown file type TXT:a.txt\n"},
      {"JSON(b:a.json", -1, kLoadSaveJson, "", nullptr, "E:Error: Load/Save options - missing )\n"},
      {"JSON(0123456789012345678901234567890):a", 0, kLoadSaveJson,
       "0123456789012345678901234567890", "a", ""},
      {"JSON(01234567890123456789012345678901):a", -1, kLoadSaveJson, "", nullptr,
       "E:Error: Load/Save options - too long\n"},
      {"JSON(b)x:a.json", -1, kLoadSaveJson, "b", nullptr,
       "E:Error: Load/Save param missing filename\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    LOAD_SAVE_ARGUMENT argument;
    EXPECT_EQ(MEM_DM_SCHEMA::ParseLoadSaveArgument(c.text, argument), c.result);
    EXPECT_EQ(argument.type, c.type);
    if (c.result == 0) {
      EXPECT_STREQ(argument.options, c.options);
      EXPECT_STREQ(argument.fileName, c.fileName);
    }
    EXPECT_EQ(messages_.Take(), c.message);
  }
}

TEST_F(SerializerTest, OptionsAreCheckedBeforeAnythingElse) {
  SAMPLE_RECORD record;
  const struct {
    const char* method;
    const char* message;
  } kCases[] = {
      {"SaveTo.JSON(q):a.json", "E:Unknown option q\n"},
      {"SaveTo.JSON(f3):a.json", "E:Error: Out of range\n"},
      {"LoadFrom.BIN(v-1):a.bdm", "E:Error: Out of range\n"},
      {"LoadFrom.XML(t):a.xml", "E:Unknown option t\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(Command(record, c.method), kSerializerBadOptions);
    EXPECT_EQ(messages_.Take().rfind(c.message, 0), 0u);
    EXPECT_FALSE(ScratchDirectory::Exists("a.json"));
  }
  // "?" lists the operation's options in their table order.
  EXPECT_EQ(Command(record, "SaveTo.BIN(?):a.bdm"), kSerializerBadOptions);
  EXPECT_EQ(messages_.Take(),
            "I:options:\n"
            "I:    v Int [0, 2147483647]: version number; default 0\n"
            "I:    s Flag: force strings; default False\n");
  EXPECT_FALSE(ScratchDirectory::Exists("a.bdm"));
}

TEST_F(SerializerTest, BinaryDataVersions) {
  SAMPLE_RECORD record;
  FillSample(record);
  EXPECT_EQ(Command(record, "SaveTo.BIN:v0.bdm"), 0);
  EXPECT_EQ(Command(record, "SaveTo.bin(V7):v7.bdm"), 0);
  EXPECT_EQ(ScratchDirectory::ReadFile("v0.bdm").substr(0, 8), std::string("BDM\x01\0\0\0\0", 8));
  EXPECT_EQ(ScratchDirectory::ReadFile("v7.bdm").substr(0, 8), std::string("BDM\x01\x07\0\0\0", 8));
  SAMPLE_RECORD loaded;
  EXPECT_EQ(Command(loaded, "LoadFrom.BIN(v8):v7.bdm"), bdm::kBadVersion);
  EXPECT_EQ(DumpTree(loaded.Root()), DumpTree(SAMPLE_RECORD().Root()));
  EXPECT_EQ(Command(loaded, "LoadFrom.BIN(v7):v7.bdm"), 0);
  EXPECT_EQ(DumpTree(loaded.Root()), DumpTree(record.Root()));
}

TEST_F(SerializerTest, JsonLayoutAndContainerOptions) {
  SAMPLE_RECORD record;
  FillSample(record);
  EXPECT_EQ(Command(record, "SaveTo.JSON:outer.json"), 0);
  const std::string outer = ScratchDirectory::ReadFile("outer.json");
  // Indents and line ends by default.
  EXPECT_EQ(outer.rfind("{\"NtdsRecord\": {\"FacilityId\": {\"val\": \"F&1\"},\r\n        \"", 0),
            0u)
      << outer.substr(0, 80);
  EXPECT_EQ(Command(record, "SaveTo.json(c-f0):bare.json"), 0);
  const std::string bare = ScratchDirectory::ReadFile("bare.json");
  EXPECT_EQ(bare.rfind("{\"FacilityId\": {\"val\": \"F&1\"}, ", 0), 0u) << bare.substr(0, 80);
  EXPECT_EQ(bare.find('\n'), std::string::npos);
  // Read back, a document without the outer container needs the base name to be optional.
  SAMPLE_RECORD loaded;
  EXPECT_EQ(Command(loaded, "LoadFrom.JSON:bare.json"), -1);
  EXPECT_EQ(Command(loaded, "LoadFrom.JSON(n):bare.json"), 0);
  EXPECT_EQ(DumpTree(loaded.Root()), DumpTree(record.Root()));
}

TEST_F(SerializerTest, LoadsDoNotBlankFirstAndKeepWhatTheyRead) {
  SAMPLE_RECORD record;
  record.Set("PatientId", "before");
  record.Set("Age", "30");
  // An element without data blanks its field: the keep-empty flag is off without options.
  ScratchDirectory::WriteFile("empty.xml",
                              "<?xml version=\"1.0\"?><NtdsRecord><PatientId/></NtdsRecord>");
  EXPECT_EQ(Command(record, "LoadFrom.XML(b):empty.xml"), 0);
  EXPECT_EQ(record.Field("PatientId")->GetTextBuffer().Text(), std::string("before"));
  EXPECT_EQ(Command(record, "LoadFrom.XML:empty.xml"), 0);
  EXPECT_EQ(record.Field("PatientId")->IsBlank(), 1);
  EXPECT_EQ(record.Field("Age")->GetLong(), 30);

  // A misspelled key fails the load, and every other value is still set.
  ScratchDirectory::WriteFile("typo.json",
                              R"({"NtdsRecord": {"PatientId": "P-2", "Agge": 40, "AgeUnits": 2}})");
  EXPECT_EQ(Command(record, "LoadFrom.JSON:typo.json"), -1);
  EXPECT_EQ(record.Field("PatientId")->GetTextBuffer().Text(), std::string("P-2"));
  EXPECT_EQ(record.Field("AgeUnits")->GetLong(), 2);
  EXPECT_EQ(record.Field("Age")->GetLong(), 30);
  const std::string text = messages_.Take();
  EXPECT_NE(text.find("I:Loading data from typo.json\n"), std::string::npos) << text;
  EXPECT_NE(text.find(":Agge is not a valid child field of NtdsRecord\n"), std::string::npos)
      << text;
}

// A load judged by its errors stays failed however many it met: the handlers' 16-bit counts are
// back at 0 after 65,536 of them.
TEST_F(SerializerTest, ALoadWithAnyNumberOfErrorsFails) {
  SAMPLE_RECORD record;
  std::string document = "<NtdsRecord>";
  for (int element = 0; element < 65536; ++element) document += "<Unknown/>";
  document += "<PatientId>P-3</PatientId></NtdsRecord>";
  ScratchDirectory::WriteFile("unknown.xml", document);
  EXPECT_EQ(Command(record, "LoadFrom.XML:unknown.xml"), -1);
  EXPECT_EQ(record.Field("PatientId")->GetTextBuffer().Text(), std::string("P-3"));
  messages_.Take();
}

// What a user's file holds or lacks fails the load with a message, never the process; a save
// to a place where no file can be made fails too.
TEST_F(SerializerTest, UnusableFilesFailTheCommand) {
  SAMPLE_RECORD record;
  FillSample(record);
  EXPECT_EQ(Command(record, "SaveTo.BIN:good.bdm"), 0);
  const std::string image = ScratchDirectory::ReadFile("good.bdm");
  ScratchDirectory::WriteFile("cut.bdm", image.substr(0, image.size() / 2));
  ScratchDirectory::WriteFile("broken.json", R"({"NtdsRecord": {"Age": )");
  ScratchDirectory::WriteFile("broken.xml", "<NtdsRecord><Age>1</Ag");
  // Larger than all the record's pool could hold.
  ScratchDirectory::WriteFile("huge.bdm", image + std::string(kSampleRecordPoolSize, '\0'));
  const struct {
    const char* method;
    int16_t result;
    const char* message;
  } kCases[] = {
      {"LoadFrom.XML:missing.xml", -1, "E:Can not access \"missing.xml\"\n"},
      {"LoadFrom.JSON:missing.json", -1, "E:Can not access \"missing.json\"\n"},
      {"LoadFrom.BIN:missing.bdm", bdm::kValueRefused, "E:Can not access \"missing.bdm\"\n"},
      {"LoadFrom.JSON:.", -1, "E:Can not access \".\"\n"},
      {"LoadFrom.BIN:.", bdm::kValueRefused, "E:Can not access \".\"\n"},
      {"LoadFrom.BIN:huge.bdm", bdm::kValueRefused, "bytes left to load it into\n"},
      {"LoadFrom.BIN:cut.bdm", bdm::kMalformed, "Unexpected EOF\n"},
      {"LoadFrom.JSON:broken.json", -1, "E:Error finishing parsing JSON: "},
      {"LoadFrom.XML:broken.xml", -1, "E:Error parsing XML(line 1): "},
      {"SaveTo.XML:no/such/dir/a.xml", -1, "E:Can not create \"no/such/dir/a.xml\"\n"},
      {"SaveTo.JSON:no/such/dir/a.json", -1, "E:Can not create \"no/such/dir/a.json\"\n"},
      {"SaveTo.BIN:no/such/dir/a.bdm", -1, "E:Can not create \"no/such/dir/a.bdm\"\n"},
  };
  const int32_t used = record.Pool()->Used();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(Command(record, c.method), c.result);
    const std::string text = messages_.Take();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_EQ(record.Pool()->Used(), used);
  }
}

// A file that takes no byte (a full disk) fails a BDM or JSON save, which no longer answers 0 for
// a file it could not write.
TEST_F(SerializerTest, ASaveThatCannotWriteItsFileFails) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  SAMPLE_RECORD record;
  FillSample(record);
  for (const char* method : {"SaveTo.BIN:/dev/full", "SaveTo.JSON:/dev/full"}) {
    SCOPED_TRACE(method);
    EXPECT_EQ(Command(record, method), -1);
    const std::string text = messages_.Take();
    EXPECT_NE(text.find("E:Can not write \"/dev/full\"\n"), std::string::npos) << text;
  }
}

TEST_F(SerializerTest, WholeFileReadsFitThePoolOrFail) {
  POOL pool(1000);
  ScratchDirectory::WriteFile("fits.bin", std::string(1000, 'x'));
  ScratchDirectory::WriteFile("over.bin", std::string(1001, 'x'));
  uint32_t size = 0;
  const uint8_t* image = MEM_DM_SERIALIZER::ReadWholeFile(&pool, "fits.bin", size, &messages_);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(size, 1000u);
  EXPECT_EQ(image[999], 'x');
  pool.ReleaseTo(0);
  EXPECT_EQ(MEM_DM_SERIALIZER::ReadWholeFile(&pool, "over.bin", size, &messages_), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(pool.Used(), 0);
  EXPECT_EQ(messages_.Take(),
            "E:Error: over.bin holds 1001 bytes, more than the 1000 bytes left to load it into\n");
  ScratchDirectory::WriteFile("empty.bin", "");
  EXPECT_NE(MEM_DM_SERIALIZER::ReadWholeFile(&pool, "empty.bin", size, &messages_), nullptr);
  EXPECT_EQ(size, 0u);
}

// Each form alone and one after the other, with memo and blob values below, at and above the
// buffers of the readers and writers.
TEST_F(SerializerTest, EveryKindRoundTripsThroughEachFormAndAcross) {
  for (const uint32_t size : {0u, 20000u, 20001u, 100000u}) {
    SCOPED_TRACE(size);
    SERIAL_RECORD original(kEveryKindSource, 4000000);
    FillEveryKind(original, size, size);
    const std::string expected = DumpTree(original.Root());
    for (const char* form : {"JSON", "JSON(v1f1)", "JSON(v2b-)", "XML", "BIN"}) {
      SCOPED_TRACE(form);
      const std::string save = std::string(form) + ":rec.out";
      EXPECT_EQ(Run(original.Pool(), original.Root(), true, save.c_str()), 0);
      SERIAL_RECORD loaded(kEveryKindSource, 4000000);
      const std::string load =
          std::string(form).substr(0, std::string(form).find('(')) + ":rec.out";
      EXPECT_EQ(Run(loaded.Pool(), loaded.Root(), false, load.c_str()), 0);
      EXPECT_EQ(DumpTree(loaded.Root()), expected);
    }
    // JSON, then BDM, then XML: the last record holds what the first did.
    SERIAL_RECORD first(kEveryKindSource, 4000000);
    SERIAL_RECORD second(kEveryKindSource, 4000000);
    SERIAL_RECORD third(kEveryKindSource, 4000000);
    EXPECT_EQ(Run(original.Pool(), original.Root(), true, "JSON:a.json"), 0);
    EXPECT_EQ(Run(first.Pool(), first.Root(), false, "JSON:a.json"), 0);
    EXPECT_EQ(Run(first.Pool(), first.Root(), true, "BIN:b.bdm"), 0);
    EXPECT_EQ(Run(second.Pool(), second.Root(), false, "BIN:b.bdm"), 0);
    EXPECT_EQ(Run(second.Pool(), second.Root(), true, "XML:c.xml"), 0);
    EXPECT_EQ(Run(third.Pool(), third.Root(), false, "XML:c.xml"), 0);
    EXPECT_EQ(DumpTree(third.Root()), expected);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  }
  const std::string text = messages_.Take();
  EXPECT_EQ(text.find("E:"), std::string::npos) << text.substr(0, 2000);
}

// Loads and saves given back unfinished, their destructors not run: by a stack release of an
// earlier object in their pool, and with the pool's destruction. What they hold on the heap (the
// parsers, the scratch text and streams, the spill files' pools, the caches' windows) goes with
// them. A load is cut off by its input ending inside the memo; a save has spilled memo and blob.
// The second round is the one measured: the first settles the pool table's own blocks.
TEST_F(SerializerTest, LoadsAndSavesDroppedUnfinishedLeaveNoHeapMemory) {
  SERIAL_RECORD original(kEveryKindSource, 4000000);
  FillEveryKind(original, 100000, 100000);
  ASSERT_EQ(Run(original.Pool(), original.Root(), true, "JSON:rec.json"), 0);
  const std::string json = ScratchDirectory::ReadFile("rec.json");
  ASSERT_NE(json.find("Notes"), std::string::npos);
  ScratchDirectory::WriteFile("cut.json", json.substr(0, json.find("Notes") + 60000));
  // One line of text, which reaches the reader's scratch text in pieces of the read's size.
  ScratchDirectory::WriteFile("cut.xml", "<Rec>\n  <Name>" + std::string(40, 'n') +
                                             "</Name>\n  <Notes>" + std::string(60000, 'm'));
  SERIAL_RECORD loaded(kEveryKindSource, 4000000);
  struct CASE {
    const char* what;
    std::function<void(POOL*, MESSAGE_HANDLER*)> run;
  };
  const CASE cases[] = {
      {"an XML load cut off inside the memo",
       [&](POOL* pool, MESSAGE_HANDLER* handler) {
         auto* reader = new (pool) XML_TO_MEM_DM_HANDLER(handler);
         reader->Populater()->SetRootField(loaded.Root());
         EXPECT_EQ(reader->ParseFile("cut.xml"), -1);
       }},
      {"a JSON load cut off inside the memo",
       [&](POOL* pool, MESSAGE_HANDLER* handler) {
         auto* reader = new (pool) JSON_TO_MEM_DM_HANDLER(handler, loaded.Root());
         EXPECT_LT(reader->ParseFile("cut.json"), 0);
       }},
      {"a BDM save that spilled",
       [&](POOL* pool, MESSAGE_HANDLER* handler) {
         auto* writer = new (pool) DM_BINARY_FORMAT_WRITER(*handler);
         EXPECT_GT(writer->WriteToFile("rec.bdm", original.Root(), 0), 0);
       }},
      {"a JSON save that spilled",
       [&](POOL* pool, MESSAGE_HANDLER*) {
         (new (pool) STANDARD_MEM_DM_TO_JSON_WRITER("out.json"))->WriteValue(original.Root());
       }},
      {"a string stream grown",
       [](POOL* pool, MESSAGE_HANDLER*) {
         auto* stream = new (pool) DYNAMIC_STRING_STREAM(16, 4096);
         const std::string text(50000, 't');
         EXPECT_EQ(stream->Write(text.data(), static_cast<int32_t>(text.size())), 50000);
       }},
  };
  for (const CASE& c : cases) {
    for (const bool destroyPool : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (destroyPool ? ", pool destroyed" : ", stack release"));
      for (int round = 0; round < 2; ++round) {
        const auto beforePool = HeapInUse();
        POOL* pool = new POOL(1 << 18);
        // The first object, through which the stack release gives everything back.
        MESSAGE_HANDLER* handler = new (pool) NO_MESSAGE_HANDLER;
        const auto before = HeapInUse();
        c.run(pool, handler);
        if (destroyPool) {
          delete pool;
          if (round == 1) {
            EXPECT_EQ(HeapInUse(), beforePool);
          }
        } else {
          delete handler;
          EXPECT_EQ(pool->Used(), 0);
          if (round == 1) {
            EXPECT_EQ(HeapInUse(), before);
          }
          delete pool;
        }
      }
    }
  }
}

// The sample record through the record's own commands: JSON to BDM to XML gives its fields.
TEST_F(SerializerTest, SampleRecordCommandsRoundTrip) {
  SAMPLE_RECORD original;
  FillSample(original);
  SAMPLE_RECORD first;
  SAMPLE_RECORD second;
  SAMPLE_RECORD third;
  const int32_t used = original.Pool()->Used();
  EXPECT_EQ(Command(original, "SaveTo.JSON:a.json"), 0);
  EXPECT_EQ(original.Pool()->Used(), used);
  EXPECT_EQ(Command(first, "LoadFrom.JSON:a.json"), 0);
  EXPECT_EQ(Command(first, "SaveTo.BIN:b.bdm"), 0);
  EXPECT_EQ(Command(second, "LoadFrom.BIN:b.bdm"), 0);
  EXPECT_EQ(Command(second, "SaveTo.XML:c.xml"), 0);
  ExpectExpatParses(ScratchDirectory::ReadFile("c.xml"));
  EXPECT_EQ(Command(third, "LoadFrom.XML:c.xml"), 0);
  EXPECT_EQ(DumpTree(third.Root()), DumpTree(original.Root()));

  // One field with everything below it, by its field index.
  const uint16_t races = original.Record()->GetFieldIndexByName("Races");
  ASSERT_NE(races, kRoot);
  EXPECT_EQ(Command(original, "SaveTo.JSON:races.json", races), 0);
  EXPECT_EQ(ScratchDirectory::ReadFile("races.json").rfind("{\"Races\": [", 0), 0u);
  SAMPLE_RECORD rows;
  EXPECT_EQ(Command(rows, "LoadFrom.JSON:races.json", races), 0);
  EXPECT_EQ(DumpTree(rows.Field("Races")), DumpTree(original.Field("Races")));
  EXPECT_EQ(messages_.Text().find("E:"), std::string::npos) << messages_.Text();
}

}  // namespace
