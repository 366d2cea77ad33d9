#include "engine/qrv_validator_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_frame.h"
#include "tests/engine/sample_run_fixture.h"
#include "tests/support/scratch_directory.h"

namespace {

using TEXTS = std::vector<std::string>;
using ROW = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kMenu = "Value is not a valid menu option";

class ValidatorProcessorTest : public ENGINE_SAMPLE_TEST {
 protected:
  // A copy of the sample data directory whose MaxListSize.csv holds the given lines, or none.
  void UseListLimits(const std::string* lines) {
    const std::string copy = Scratch().File("data");
    CopySampleData(copy);
    const std::string limits = copy + "/MaxListSize.csv";
    std::filesystem::remove(limits);
    if (lines != nullptr) ScratchDirectory::WriteFile(limits, *lines);
    UseDataDirectory(copy);
  }

  // Validates the record as filled by fill, after the resets of a run: the messages of the
  // processor's own checks.
  template <typename FILL>
  TEXTS Validate(SAMPLE_RUN& run, FILL fill) {
    run.BeginRecord();
    fill(run);
    EXPECT_EQ(run.Processor()->ValidateRecord(1), 0);
    return run.ProcessorMessages();
  }
};

TEST_F(ValidatorProcessorTest, BuildsTheRecordOfTheSampleSchema) {
  SAMPLE_RUN run;
  EXPECT_NE(run.Record()->FindField("HospitalComplications[].HospitalComplication"), nullptr);
  EXPECT_EQ(run.Aggregates()->IsActive(), 0);
  run.Processor()->SetCodingEdition("CAN");
  EXPECT_STREQ(run.Processor()->CodingEdition(), "CA");
  run.Processor()->SetCodingEdition(nullptr);
  EXPECT_STREQ(run.Processor()->CodingEdition(), "");
}

// The warning checks run with the record and take the file's edition; the aggregate checks see
// the same records: 7004 for the record of a 1998 predot, and at the end of the file the messages
// of two AIS versions, of both dictionaries and of 1998 predots beside version 6 alone.
TEST_F(ValidatorProcessorTest, WarningChecksAndThePredotFlagsOfTheAggregateChecks) {
  SAMPLE_RUN run;
  run.Processor()->SetCodingEdition("CAN");
  EXPECT_STREQ(run.Processor()->WarningChecks()->CountryContext().codingEdition, "CA");
  run.Aggregates()->Start();
  const char* const records[][2] = {{"1", "190202"}, {"6", "110202"}};
  std::vector<bool> raised1998;
  for (const auto& [version, predot] : records) {
    run.BeginRecord();
    run.Set("AisVersion", version);
    run.AppendRow("AisCodes", {{"AisPredot", predot}});
    EXPECT_EQ(run.Processor()->ValidateRecord(1), 0);
    const TEXTS messages = run.RecordMessages();
    raised1998.push_back(std::find(messages.begin(), messages.end(),
                                   "2|7004|AisCodes[].AisPredot|AIS Predot Code is from the AIS "
                                   "1998 dictionary") != messages.end());
  }
  EXPECT_EQ(raised1998, (std::vector<bool>{true, false}));
  run.Aggregates()->Finish();
  EXPECT_EQ(run.AggregateMessages(),
            (TEXTS{"2|9904|AisVersion|The file holds records of more than one AIS Version",
                   "2|9905|AisCodes[].AisPredot|The file holds AIS Predot Codes of both the AIS "
                   "1998 and the AIS 2005 dictionary",
                   "2|9907|AisCodes[].AisPredot|The file holds AIS 1998 Predot Codes while its "
                   "records report AIS Version 2005 only"}));
}

// RULEID.IDX's numbers are read as the complaint mapping and the rule tables read theirs: held
// within 32 bits, a negative one in its unsigned form.
TEST_F(ValidatorProcessorTest, MenuMessageNumbersOutsideThirtyTwoBits) {
  const std::string copy = Scratch().File("data");
  CopySampleData(copy);
  WriteCrossReference(copy + "/RULEID.IDX", {{"Sex", "99999999999:x"}, {"Ethnicity", "-5"}},
                      false);
  UseDataDirectory(copy);
  SAMPLE_RUN run;
  EXPECT_EQ(Validate(run,
                     [](SAMPLE_RUN& r) {
                       r.Set("Sex", "9");
                       r.Set("Ethnicity", "9");
                     }),
            (TEXTS{"1|4294967291|Ethnicity|Value is not a valid menu option",
                   "1|2147483647|Sex|Value is not a valid menu option"}));
}

// A value without a display text is reported under its path with RULEID.IDX's number, in every
// record that holds it; a field without a value is never judged.
TEST_F(ValidatorProcessorTest, MenuChecksOfPlainFields) {
  struct CASE {
    const char* value;
    TEXTS messages;
  } cases[] = {
      {"9", {"1|1101|Sex|Value is not a valid menu option"}},
      {"2", {}},
      {"", {}},
      {"?", {}},
      {"/", {}},
      // Answered again for a value judged before.
      {"9", {"1|1101|Sex|Value is not a valid menu option"}},
      {"2", {}},
  };
  SAMPLE_RUN run;
  for (const CASE& c : cases) {
    EXPECT_EQ(Validate(run, [&](SAMPLE_RUN& r) { r.Set("Sex", c.value); }), c.messages)
        << "Sex = '" << c.value << "'";
  }
}

// Each row of a list is judged; the message is filed under "list[].field"; several coded
// fields are reported in the index's key order.
TEST_F(ValidatorProcessorTest, MenuChecksOfListRowsAndSeveralFields) {
  SAMPLE_RUN run;
  const TEXTS messages = Validate(run, [](SAMPLE_RUN& r) {
    r.AppendRow("AlternateHomeResidences", {{"AlternateHomeResidence", "1"}});
    r.AppendRow("AlternateHomeResidences", {{"AlternateHomeResidence", "8"}});
    r.AppendRow("AlternateHomeResidences", {{"AlternateHomeResidence", "2"}});
    r.Set("Sex", "7");
    r.Set("Ethnicity", "55");
  });
  EXPECT_EQ(
      messages,
      (TEXTS{"1|501|AlternateHomeResidences[].AlternateHomeResidence|Value is not a valid menu "
             "option",
             "1|1001|Ethnicity|Value is not a valid menu option",
             "1|1101|Sex|Value is not a valid menu option"}));
  // The check leaves the list on its last row.
  EXPECT_EQ(
      static_cast<SCHEMA_REPEATING_FIELD*>(run.Field("AlternateHomeResidences"))->CurrentIndex(),
      2);
}

TEST_F(ValidatorProcessorTest, ListSizesOfTheSampleLimits) {
  struct CASE {
    int rows;
    TEXTS messages;
  } cases[] = {
      {0, {}},
      {3, {}},
      {4, {"2|0|AlternateHomeResidences|Too many items"}},
  };
  SAMPLE_RUN run;
  for (const CASE& c : cases) {
    const TEXTS messages = Validate(run, [&](SAMPLE_RUN& r) {
      for (int i = 0; i < c.rows; ++i) r.AppendRow("AlternateHomeResidences", {});
    });
    EXPECT_EQ(messages, c.messages) << c.rows << " rows";
  }
  EXPECT_EQ(LibraryLines(), TEXTS{});
}

// Menu findings come before list sizes; the store's level drops the type 2 message.
TEST_F(ValidatorProcessorTest, ChecksInOrderAndTheLevelFilter) {
  const auto fill = [](SAMPLE_RUN& r) {
    for (int i = 0; i < 3; ++i) r.AppendRow("Races", {{"Race", "1"}});
    r.Set("Sex", "9");
  };
  {
    SAMPLE_RUN run;
    EXPECT_EQ(Validate(run, fill),
              (TEXTS{"1|1101|Sex|Value is not a valid menu option", "2|0|Races|Too many items"}));
  }
  SAMPLE_RUN levelOne(1);
  EXPECT_EQ(Validate(levelOne, fill), TEXTS{"1|1101|Sex|Value is not a valid menu option"});
}

// Rows naming no list write their line and the rows after them are still checked; short and
// blank lines are passed over; the limit is compared unsigned.
TEST_F(ValidatorProcessorTest, ListLimitLinesThatNameNoList) {
  const std::string lines =
      "Sex,1\n"
      "\n"
      "Races\n"
      "NoSuchField,2\n"
      " Races , 1\n"
      "AisCodes,-1\n";
  UseListLimits(&lines);
  SAMPLE_RUN run;
  const TEXTS messages = Validate(run, [](SAMPLE_RUN& r) {
    r.AppendRow("Races", {{"Race", "1"}});
    r.AppendRow("Races", {{"Race", "2"}});
    for (int i = 0; i < 60; ++i) r.AppendRow("AisCodes", {});
  });
  EXPECT_EQ(messages, TEXTS{"2|0|Races|Too many items"});
  EXPECT_EQ(LibraryLines(),
            (TEXTS{"I:Could not check list size for 'Sex'. Field is not valid or is not a list "
                   "field\n",
                   "I:Could not check list size for 'NoSuchField'. Field is not valid or is not a "
                   "list field\n"}));
  EXPECT_EQ(run.Processor()->CheckListSizes(), -1);
}

TEST_F(ValidatorProcessorTest, MissingListLimitsWriteTheirLineForEveryRecord) {
  UseListLimits(nullptr);
  SAMPLE_RUN run;
  const std::string line =
      "I:Error: Could not access '" + Scratch().File("data") + "\\MaxListSize.csv'\n";
  for (int record = 0; record < 2; ++record) {
    EXPECT_EQ(Validate(run,
                       [](SAMPLE_RUN& r) {
                         for (int i = 0; i < 5; ++i) r.AppendRow("Races", {});
                       }),
              TEXTS{});
    EXPECT_EQ(LibraryLines(), TEXTS{line});
  }
}

}  // namespace
