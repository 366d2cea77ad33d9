// libkorvane.so over the real engine libraries of the sample installation (build/sample/KORVANE:
// channel 1 libvelmora.so, channel 2 libtinsark.so, each beside the sample data): both engines
// through one front in one process, and a channel whose data directory lacks a required file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/front/fake_installation.h"
#include "tests/front/front_library.h"
#include "tests/support/scratch_directory.h"

namespace {

const std::string kInstallation = NTDS_SAMPLE_INSTALLATION "/KORVANE";
const std::string kExamples = NTDS_EXAMPLES_DIR;
constexpr uint16_t kAllTypes = 4;
// The process-measure rules of the second engine build number their messages from here on.
constexpr uint32_t kFirstProcessMeasureNumber = 10000;

struct ROW {
  std::string patient;
  int record;
  uint32_t type;
  uint32_t number;
  std::string tag;
  std::string text;
  bool operator==(const ROW&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ROW& row) {
  return out << row.patient << "|" << row.record << "|" << row.type << "|" << row.number << "|"
             << row.tag << "|" << row.text;
}

// What validating a file through the open channel gave: the engine's version, every message of
// every record, the record count and how the records ended.
struct RUN {
  std::string version;
  std::vector<ROW> rows;
  int records = 0;
  int end = 0;
};

RUN Validate(const Front& front, const std::string& file) {
  RUN run;
  run.version = front.Version();
  EXPECT_EQ(front.StartValidatingNtdsFile(file.c_str(), kAllTypes), 0) << file;
  while ((run.end = front.ValidateNextNtdsRecord()) == 0) {
    ++run.records;
    for (uint32_t index = 1; index <= front.NumNtdsMessages(0); ++index) {
      ROW row{"", run.records, 0, 0, "", ""};
      char patient[256] = "";
      char text[256] = "";
      char tag[256] = "";
      EXPECT_EQ(front.GetNtdsFieldValue("PatientId", patient, sizeof patient), 0);
      EXPECT_EQ(front.GetNtdsMessageEntry(index, &row.type, 0, &row.number, text, sizeof text), 0);
      EXPECT_EQ(front.GetNtdsMessageEntryTagName(index, tag, sizeof tag), 0);
      row.patient = patient;
      row.text = text;
      row.tag = tag;
      run.rows.push_back(row);
    }
  }
  front.StopValidatingNtdsFile();
  return run;
}

class KorvaneEnginesTest : public ::testing::Test {
 protected:
  KorvaneEnginesTest() { std::filesystem::create_directory("work"); }

  ScratchDirectory directory_;
};

// Channel 1 and then channel 2 validate the same files: the same records with the same messages,
// but for the process-measure messages that only the second build raises, which come in among
// them.
TEST_F(KorvaneEnginesTest, BothEnginesValidateTheSameFilesOneAfterTheOther) {
  Front front;
  ASSERT_EQ(front.InitializeKorvane(kInstallation.c_str(), "work"), 0);
  for (const char* file : {"typical.xml", "clean.xml"}) {
    SCOPED_TRACE(file);
    RUN runs[2];
    for (uint16_t channel : {1, 2}) {
      ASSERT_EQ(front.OpenNtdsChannel(channel), 0);
      runs[channel - 1] = Validate(front, kExamples + "/" + file);
      EXPECT_EQ(front.CloseNtdsChannel(), 0);
    }
    const RUN& velmora = runs[0];
    const RUN& tinsark = runs[1];
    EXPECT_EQ(velmora.version, "2017.1.1");
    EXPECT_EQ(tinsark.version, "2017.1.1");
    EXPECT_EQ(velmora.end, -2);
    EXPECT_EQ(tinsark.end, -2);
    EXPECT_EQ(tinsark.records, velmora.records);

    // The first build's messages, in their order, are among the second build's; what the second
    // build adds are process measures.
    std::vector<ROW> added;
    size_t matched = 0;
    for (const ROW& row : tinsark.rows) {
      if (matched < velmora.rows.size() && row == velmora.rows[matched]) {
        ++matched;
      } else {
        added.push_back(row);
      }
    }
    EXPECT_EQ(matched, velmora.rows.size());
    for (const ROW& row : added) EXPECT_GE(row.number, kFirstProcessMeasureNumber) << row;
    if (std::string(file) == "typical.xml") {
      EXPECT_EQ(velmora.records, 4);
      EXPECT_FALSE(velmora.rows.empty());
      EXPECT_FALSE(added.empty());
    } else {
      EXPECT_EQ(velmora.records, 2);
      EXPECT_EQ(tinsark.rows, std::vector<ROW>{});
    }
  }
  // Closed again: the null channel answers.
  EXPECT_EQ(front.Version(), "2.0.0");
  front.ShutdownKorvane();
}

// An engine that answers its initialisation with -2 leaves its channel unusable (-22); the other
// channel of the same front serves as before.
TEST_F(KorvaneEnginesTest, AChannelWhoseDataLacksARequiredFileIsUnusable) {
  FakeInstallation installation;
  const std::string partial = installation.Directory() + "/partial";
  std::filesystem::create_directories(partial);
  for (const auto& entry : std::filesystem::directory_iterator(kInstallation + "/tinsark")) {
    if (entry.path().filename() != "INMENU.IDX") {
      std::filesystem::copy_file(entry.path(), partial / entry.path().filename());
    }
  }
  installation.WriteChannelFile("[1]\nPath=" + kInstallation + "/velmora\nDll=libvelmora.so\n" +
                                "[2]\nPath=partial\nDll=libtinsark.so\n");
  Front front;
  ASSERT_EQ(front.InitializeKorvane(installation.Directory().c_str(), "work"), 0);
  EXPECT_EQ(front.OpenNtdsChannel(2), -22);
  EXPECT_EQ(front.StartValidatingNtdsFile((kExamples + "/clean.xml").c_str(), kAllTypes), -11);
  ASSERT_EQ(front.OpenNtdsChannel(1), 0);
  const RUN run = Validate(front, kExamples + "/clean.xml");
  EXPECT_EQ(run.records, 2);
  EXPECT_EQ(run.end, -2);
  EXPECT_EQ(front.CloseNtdsChannel(), 0);
  front.ShutdownKorvane();
}

}  // namespace
