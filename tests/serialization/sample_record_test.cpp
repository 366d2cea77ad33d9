/*
 * Fills one sample record, saves it as XML and as a binary file, loads each into a new record and
 * compares tree dumps. The XML half depends on a file left behind by the earlier well-formedness
 * check. One message handler serves both halves and must end up empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "serialization/dm_binary_format_reader.h"
#include "serialization/dm_binary_format_writer.h"
#include "serialization/xml_to_mem_dm_handler.h"
#include "tests/serialization/captured_handler.h"
#include "tests/serialization/record_xml_files.h"
#include "tests/serialization/sample_ntds_record.h"
#include "tests/serialization/serial_record.h"
#include "tests/support/scratch_directory.h"

namespace {

// A record of the sample schema comes back field by field through both formats.
TEST(SampleRecordTest, RoundTripsThroughXmlAndBdm) {
  const std::string schema = NTDS_BINARY_DIR "/data/ntds/NTDS.KRZ";
  // Checked before any SAMPLE_RECORD is built, since its constructor opens this schema.
  ASSERT_EQ(FileAccess(schema.c_str(), 0), 0) << schema << " is not built";
  ScratchDirectory scratch;
  CAPTURED_HANDLER messages;
  SAMPLE_RECORD original;
  FillSample(original);

  // Also leaves REC.XML in the scratch directory, which ParseFile reads below.
  ExpectExpatParses(SaveRecordXml(original.Root()));
  {
    // A new record, so a value can match the original only if it came through the file.
    SAMPLE_RECORD loaded;
    POOL pool(40000);
    XML_TO_MEM_DM_HANDLER* reader = new (&pool) XML_TO_MEM_DM_HANDLER(&messages);
    reader->Populater()->SetRootField(loaded.Root());
    reader->Populater()->SetRootNameOptional(0);
    EXPECT_EQ(reader->ParseFile(kRecordXmlFile), 0);
    // The reader lives in pool, so it is deleted before the block ends and the pool goes away.
    delete reader;
    EXPECT_EQ(DumpTree(loaded.Root()), DumpTree(original.Root()));
  }
  {
    POOL pool(16000);
    DM_BINARY_FORMAT_WRITER* writer = new (&pool) DM_BINARY_FORMAT_WRITER(messages);
    // WriteToFile reports success with a positive number, unlike the reader's 0. The 3 is passed
    // to both sides.
    EXPECT_GT(writer->WriteToFile("REC.BDM", original.Root(), 3), 0);
    delete writer;
    const std::string image = ScratchDirectory::ReadFile("REC.BDM");
    SAMPLE_RECORD loaded;
    DM_BINARY_FORMAT_READER reader(messages);
    EXPECT_EQ(reader.Read(image.data(), static_cast<uint32_t>(image.size()), loaded.Root(), 3,
                          INT32_MAX),
              0);
    EXPECT_EQ(DumpTree(loaded.Root()), DumpTree(original.Root()));
  }
  EXPECT_EQ(messages.Text(), "");
}

}  // namespace
