/*
 * Checks the XML text written from an in-memory record byte for byte, then reads it back and
 * writes it again to see that nothing changed. Fill gives a run's record escaped, blank and
 * flagged values, and WriteRecord turns the run's current record into a file and answers its
 * content. Each test works on its own SAMPLE_RUN, whose BeginRecord starts the record over.
 */
#include "engine/qrv_mem_dm_to_xml_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/qrv_xml_to_many_mem_dms.h"
#include "tests/engine/sample_run_fixture.h"
#include "tests/support/scratch_directory.h"

namespace {

using TEXTS = std::vector<std::string>;

constexpr const char* kOutput = "RECORD.XML";

// Every line of the expected text ends with CR LF in the file.
std::string Crlf(const std::string& text) {
  std::string out;
  // Expects bare LF: a text that already held CR LF would come out as CR CR LF.
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class RecordXmlWriterTest : public ENGINE_SAMPLE_TEST {
 protected:
  // The record written as the run writes it, in the run's pool, which it leaves as it was.
  static std::string WriteRecord(SAMPLE_RUN& run) {
    const int32_t used = SessionPool->Used();
    auto* writer = new (SessionPool) QRV_MEM_DM_TO_XML_WRITER(kOutput);
    writer->Write(run.Record()->GetRootField());
    // The writer is deleted before the pool is measured and the file read, so neither check sees a
    // writer still at work.
    delete writer;
    EXPECT_EQ(SessionPool->Used(), used);
    return ScratchDirectory::ReadFile(kOutput);
  }

  static void Fill(SAMPLE_RUN& run) {
    run.BeginRecord();
    run.Set("FacilityId", "A&B <1>");
    run.Set("LastModifiedDateTime", "20170305073000");
    run.Set("Age", "12");
    // "/" is expected back as biu='1' and "?" as biu='2', both with an empty element.
    run.Set("Sex", "/");
    run.Set("IncidentDate", "?");
    run.Set("IncidentTime", "073000");
    run.AppendRow("Races", {{"Race", "5"}});
    run.AppendRow("Races", {});
    run.AppendRow("Races", {{"Race", "?"}});
    run.Set("HospitalArrivalDate", "20170305");
  }
};

TEST_F(RecordXmlWriterTest, WritesValuedFieldsWithIsoDatesAndBiu) {
  SAMPLE_RUN run;
  Fill(run);
  static_cast<SCHEMA_REPEATING_FIELD*>(run.Field("Races"))->Goto(1);
  EXPECT_EQ(WriteRecord(run),
            Crlf("<NtdsRecord>\n"
                 "<FacilityId>A&amp;B &lt;1&gt;</FacilityId>\n"
                 "<LastModifiedDateTime>2017-03-05T07:30:00</LastModifiedDateTime>\n"
                 "<Age>12</Age>\n"
                 "<Races>\n"
                 "<item>\n"
                 "<Race>5</Race>\n"
                 "</item>\n"
                 "<item/>\n"
                 "<item>\n"
                 "<Race biu='2'></Race>\n"
                 "</item>\n"
                 "</Races>\n"
                 "<Sex biu='1'></Sex>\n"
                 "<IncidentDate biu='2'></IncidentDate>\n"
                 "<IncidentTime>07:30:00</IncidentTime>\n"
                 "<HospitalArrivalDate>2017-03-05</HospitalArrivalDate>\n"
                 "</NtdsRecord>\n"));
  // Lists keep the row they were on.
  EXPECT_EQ(static_cast<SCHEMA_REPEATING_FIELD*>(run.Field("Races"))->CurrentIndex(), 1);
}

TEST_F(RecordXmlWriterTest, ABlankRecordAndAFileWrittenTwice) {
  SAMPLE_RUN run;
  Fill(run);
  WriteRecord(run);
  // The same file is written again with far less text, so any remainder of the first record would
  // show up behind the closing tag.
  run.BeginRecord();
  EXPECT_EQ(WriteRecord(run), Crlf("<NtdsRecord>\n</NtdsRecord>\n"));
}

// What the writer writes, the reader reads back as it was.
TEST_F(RecordXmlWriterTest, ReadBackByTheRecordReader) {
  SAMPLE_RUN run;
  Fill(run);
  const std::string written = WriteRecord(run);
  ScratchDirectory::WriteFile("BACK.XML", "<NtdsRecords>\n" + written + "</NtdsRecords>\n");
  POOL handlerPool(1024);
  auto* complaints = new (&handlerPool) CAPTURED_MESSAGES;
  auto* reader = new (SessionPool) QRV_XML_TO_MANY_MEM_DMS(run.Processor(), complaints, complaints);
  reader->Populater()->SetKeepBlanks(1);
  ASSERT_EQ(reader->Open("BACK.XML"), 0);
  // Starts the record over before reading, so that a match can't come from the values Fill left.
  run.BeginRecord();
  ASSERT_EQ(reader->NextRecord(), 0);
  EXPECT_EQ(WriteRecord(run), written);
  reader->Close();
  delete reader;
  // Taken after the reader is gone, so complaints raised while closing count too.
  EXPECT_EQ(complaints->Take(), TEXTS{});
  delete complaints;
}

}  // namespace
