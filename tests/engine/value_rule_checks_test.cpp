// The conditional-value and integer-range tables: every token of the three vocabularies against
// the value states (failed fields included), lists with and without items, country conditions,
// field pairs, alternatives, the integer ranges, and lookups before tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/engine/rule_family_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/expect_fatal.h"

namespace {

using NUMBERS = std::vector<uint32_t>;

class ValueRuleChecksTest : public RULE_FAMILY_TEST {};

// Values of the cases: "" blank, "~" blank and modified, "?" unknown, "/" inappropriate, a
// leading "!" failed at reading.
TEST_F(ValueRuleChecksTest, IfValue1TokensAgainstTheValueStates) {
  // Counting columns from 0, a row holds the field in 0, its list in 1, the rule number in 2, the
  // message type in 3, the token in 5 and the message in 6. Each row has its own number, so the
  // numbers reported tell which tokens held.
  WriteTable("IFVALUE1.CSV",
             "Sex,,1,1,,<Blank>,t\n"
             "Sex,,2,1,,<Not Recorded>,t\n"
             "Sex,,3,1,,<Not Known>,t\n"
             "Sex,,4,1,,<Not Applicable>,t\n"
             "Sex,,5,1,,<Not Blank>,t\n"
             "Sex,,6,1,,<Not Biu =1>,t\n"
             "Sex,,7,1,,<Not Biu =2>,t\n"
             "Sex,,8,1,,> 5,t\n"
             // The two characters after the sign are skipped: ">5" compares with 0, and so
             // does ">" alone.
             "Sex,,9,1,,>5,t\n"
             "Sex,,10,1,,>,t\n"
             "Sex,,11,1,,2,t\n"
             "Sex,,12,1,,  <Not Known>  ,t\n"
             // Another case is no token of the vocabulary: read as a number, 0.
             "Sex,,13,1,,<not known>,t\n"
             "Sex,,14,1,,,t\n"
             "HomeZip,,15,1,,<849.x>,t\n"
             "IncidentDate,,16,1,,<prior to 1993>,t\n");
  struct CASE {
    const char* name;
    TEXT_PAIRS fields;
    NUMBERS expected;
  };
  // Numbers are expected in row order. "<Not Biu =1>" (6) fails for an inappropriate value and
  // "<Not Biu =2>" (7) for an unknown one, while a blank meets both. A refused value keeps failing
  // the same one of these two but no longer meets its own token: "?" gives 3, 6 and 12, "!?" only
  // 6. The number tokens need a value: the empty token (14) reads as 0 and holds for "0" but not
  // for a blank. "> 5" is strict, so 5 does not meet it and 6 does.
  const CASE cases[] = {
      {"blank", {}, {1, 6, 7}},
      {"blank and modified", {{"Sex", "~"}}, {2, 6, 7}},
      {"blank, refused while read", {{"Sex", "!"}}, {6, 7}},
      {"blank and modified, refused while read", {{"Sex", "!~"}}, {6, 7}},
      {"unknown", {{"Sex", "?"}}, {3, 6, 12}},
      {"unknown, refused while read", {{"Sex", "!?"}}, {6}},
      {"inappropriate", {{"Sex", "/"}}, {4, 7}},
      {"0", {{"Sex", "0"}}, {5, 6, 7, 13, 14}},
      {"2", {{"Sex", "2"}}, {5, 6, 7, 9, 10, 11}},
      {"5", {{"Sex", "5"}}, {5, 6, 7, 9, 10}},
      {"6", {{"Sex", "6"}}, {5, 6, 7, 8, 9, 10}},
      {"2 kept when a second value was refused", {{"Sex", "!2"}}, {5, 6, 7, 9, 10, 11}},
      {"a code beginning with 849", {{"HomeZip", "849.1"}}, {1, 6, 7, 15}},
      {"849 elsewhere", {{"HomeZip", "1849"}}, {1, 6, 7}},
      {"the last day before 1993", {{"IncidentDate", "1992-12-31"}}, {1, 6, 7, 16}},
      {"the first day of 1993", {{"IncidentDate", "1993-01-01"}}, {1, 6, 7}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // Fill has to start from a blank record: the HomeZip cases expect the blank Sex rules 1, 6 and
    // 7 although the cases before them gave Sex a value.
    Fill(c.fields);
    EXPECT_EQ(Numbers(&RULE_FAMILY_RUNNER::CheckIfValue1Table), c.expected);
  }
}

// Every blank item is "<Blank>" in a list, modified or not, and none is "<Not Recorded>"; a list
// without items is itself blank, once.
TEST_F(ValueRuleChecksTest, IfValue1OverTheItemsOfAList) {
  // Column 8 holds a tag that replaces the field path in the message, as RaceTag does for rule
  // 904. Rule 904 also has type 2 in column 3, which becomes the first part of its message text.
  WriteTable("IFVALUE1.CSV",
             "Races[].Race,Races,902,1,,<Blank>,Race cannot be blank\n"
             "Races[].Race,Races,903,1,,<Not Recorded>,Race is not recorded\n"
             "Races[].Race,Races,904,2,,2,Race is 2,,RaceTag,\n");
  const auto race = [](const char* value) { return LIST_ROW{"Races", {{"Races[].Race", value}}}; };
  const std::string blank = "1|902|Races[].Race|Race cannot be blank";
  const std::string two = "2|904|RaceTag|Race is 2";
  struct CASE {
    const char* name;
    std::vector<LIST_ROW> rows;
    TEXTS expected;
  };
  // With four items, "1" meets no token, "" and "~" each meet "<Blank>", and "2" meets the number
  // of rule 904, which makes three messages. Rule 903 stays silent even for the modified blank.
  const CASE cases[] = {
      {"no items", {}, {blank}},
      {"blank items, modified or not",
       {race("1"), race(""), race("~"), race("2")},
       {blank, blank, two}},
      {"the second item only", {race("1"), race("2")}, {two}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    Fill({}, c.rows);
    EXPECT_EQ(Check(&RULE_FAMILY_RUNNER::CheckIfValue1Table), c.expected);
  }
}

// A condition is a class or a country code, ignoring case, judged with the country of the field
// (home, incident, else the edition) or of the country field column; a row that does not apply
// looks no field up.
TEST_F(ValueRuleChecksTest, IfValue1RowsForSomeCountriesOnly) {
  // Column 7 holds the country condition and column 9 the field whose country is judged instead of
  // the one the rule's own field would give. "Canada" in the last row is neither a class nor a
  // code, so the row applies in none of the cases; were its field looked up, the run would end
  // with a fatal error.
  WriteTable("IFVALUE1.CSV",
             "HomeState,,202,1,,<Blank>,State cannot be blank (US only),USandTerritories,,\n"
             "HomeState,,203,2,,<Not Biu =1>,State should be Not Applicable abroad,NonUS,,\n"
             "HomeZip,,3,2,,<Not Known>,Zip should be known in Canada,ca,,\n"
             "InjuryZip,,2002,1,,<Blank>,Injury Zip cannot be blank (US only),USandTerritories,,"
             "IncidentCountry\n"
             "Age,,702,1,,<Blank>,Age cannot be blank,  USandTerritories  ,AgeTag,\n"
             "NoSuchField,,9,1,,<Blank>,Never looked up,Canada,,\n");
  struct CASE {
    const char* name;
    const char* edition;  // null: none, as for records validated from memory
    TEXT_PAIRS fields;
    NUMBERS expected;
  };
  // A blank country counts as the US, with or without an edition: rule 202 holds in the first
  // case, and rule 2002 still holds under the Canadian edition. Age belongs to neither the home
  // nor the incident, so rule 702 follows the edition alone and holds only when that is "US". With
  // HomeCountry "CA" and HomeZip "?", rule 203 holds because a blank state is not inappropriate,
  // and rule 3 because "ca" matches "CA".
  const CASE cases[] = {
      {"countries without values, no edition", nullptr, {}, {202, 2002}},
      {"a territory at home, abroad at the incident",
       nullptr,
       {{"HomeCountry", "RQ"}, {"IncidentCountry", "MX"}},
       {202}},
      {"a Canadian home", nullptr, {{"HomeCountry", "CA"}, {"HomeZip", "?"}}, {203, 3, 2002}},
      {"a Canadian home with the state not applicable",
       nullptr,
       {{"HomeCountry", "CA"}, {"HomeState", "/"}},
       {2002}},
      {"the US edition", "US", {}, {202, 2002, 702}},
      {"the Canadian edition", "ca", {{"HomeCountry", "MX"}}, {203, 2002}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.fields);
    COUNTRY_CONTEXT& context = Runner()->CountryContext();
    // The context is set up anew, then given the edition if the case has one, and last the
    // countries of the record. Loading them has to follow Fill, which sets the country fields, and
    // come before the check, which judges the rows by them.
    context.InitCountryContext();
    if (c.edition != nullptr) Runner()->SetCodingEdition(c.edition);
    Runner()->LoadRecordCountries();
    EXPECT_EQ(Numbers(&RULE_FAMILY_RUNNER::CheckIfValue1Table), c.expected);
  }
  Fill({});
  // The last case left the edition at "ca", so it is set again here; rule 702 depends on it.
  Runner()->SetCodingEdition("US");
  Runner()->LoadRecordCountries();
  // Whole messages show the tag: rules 202 and 2002 leave column 8 empty and report the field
  // path, rule 702 reports AgeTag. Rule 702 also shows that the spaces around its country
  // condition are ignored.
  EXPECT_EQ(Check(&RULE_FAMILY_RUNNER::CheckIfValue1Table),
            (TEXTS{"1|202|HomeState|State cannot be blank (US only)",
                   "1|2002|InjuryZip|Injury Zip cannot be blank (US only)",
                   "1|702|AgeTag|Age cannot be blank"}));
}

// Field B stays blank, which "<Not Biu =1>" accepts, so that each row shows token A alone. The
// "<>" forms, the comma lists and the tokens of one or two digits compare the number a field
// gives in any state (0 without a value); a longer number needs a valued field.
TEST_F(ValueRuleChecksTest, IfValue2TokensAgainstTheValueStates) {
  // Field A and its token are in columns 0 and 5, field B and its token in columns 6 and 9, and
  // the message is in column 10. Ethnicity is not set by any case here, so it cannot decide a
  // result.
  WriteTable("IFVALUE2.CSV",
             "TransportMode,,1,1,,<Blank>,Ethnicity,,,<Not Biu =1>,t\n"
             "TransportMode,,2,1,,<Not Blank>,Ethnicity,,,<Not Biu =1>,t\n"
             "TransportMode,,3,1,,<Not Biu =1>,Ethnicity,,,<Not Biu =1>,t\n"
             "TransportMode,,4,1,,<Not Biu =2>,Ethnicity,,,<Not Biu =1>,t\n"
             "TransportMode,,5,1,,<Not Applicable>,Ethnicity,,,<Not Biu =1>,t\n"
             "TransportMode,,6,1,,<Not Known>,Ethnicity,,,<Not Biu =1>,t\n"
             "TransportMode,,7,1,,\"<> 1,2\",Ethnicity,,,<Not Biu =1>,t\n"
             "TransportMode,,8,1,,<> 3,Ethnicity,,,<Not Biu =1>,t\n"
             "TransportMode,,9,1,,\"1,2\",Ethnicity,,,<Not Biu =1>,t\n"
             "TransportMode,,10,1,,0,Ethnicity,,,<Not Biu =1>,t\n"
             "TransportMode,,11,1,,100,Ethnicity,,,<Not Biu =1>,t\n"
             // "<>" without a number differs from 0; "<>," holds an empty list, which holds
             // no number.
             "TransportMode,,12,1,,<>,Ethnicity,,,<Not Biu =1>,t\n"
             "TransportMode,,13,1,,\"<>,\",Ethnicity,,,<Not Biu =1>,t\n"
             "TransportMode,,14,1,, 4 ,Ethnicity,,,<Not Biu =1>,t\n"
             "TransportMode,,15,1,,\"<>:1,2\",Ethnicity,,,<Not Biu =1>,t\n");
  struct CASE {
    const char* name;
    const char* value;
    NUMBERS expected;
  };
  // Without a value the field counts as 0, so a blank meets "0" (10) and "<> 1,2" (7) but not the
  // bare "<>" (12). The value 1 fails 7, meets the list "1,2" (9) and differs from 3 (8). Rule 15
  // gives the same result as rule 7 throughout, because the character after "<>" is skipped. Rule
  // 13 holds in every case, as its list is empty. A refused value loses "<Not Blank>" here: "1"
  // meets rule 2 and "!1" does not, whereas the first table still accepts "!2" as not blank.
  const CASE cases[] = {
      {"blank", "", {1, 3, 4, 7, 8, 10, 13, 15}},
      {"blank and modified", "~", {3, 4, 7, 8, 10, 13, 15}},
      {"blank, refused while read", "!", {3, 4, 7, 8, 10, 13, 15}},
      {"unknown", "?", {3, 6, 7, 8, 10, 13, 15}},
      {"unknown, refused while read", "!?", {3, 7, 8, 10, 13, 15}},
      {"inappropriate", "/", {4, 5, 7, 8, 10, 13, 15}},
      {"inappropriate, refused while read", "!/", {4, 7, 8, 10, 13, 15}},
      {"0", "0", {2, 3, 4, 7, 8, 10, 13, 15}},
      {"1", "1", {2, 3, 4, 8, 9, 12, 13}},
      {"2", "2", {2, 3, 4, 8, 9, 12, 13}},
      {"3", "3", {2, 3, 4, 7, 12, 13, 15}},
      {"4", "4", {2, 3, 4, 7, 8, 12, 13, 14, 15}},
      {"100", "100", {2, 3, 4, 7, 8, 11, 12, 13, 15}},
      {"1 kept when a second value was refused", "!1", {3, 4, 8, 9, 12, 13}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    Fill({{"TransportMode", c.value}});
    EXPECT_EQ(Numbers(&RULE_FAMILY_RUNNER::CheckIfValue2Table), c.expected);
  }
}

// Both fields must meet their tokens; the list is column 1, else column 7.
TEST_F(ValueRuleChecksTest, IfValue2PairsOfFieldsOverLists) {
  // Rule 7102 has its list in column 1 and both fields inside it, so A and B are read from the
  // same item. Rule 5802 has its list in column 7: TotalGcs stands outside the list and is paired
  // with each qualifier.
  WriteTable("IFVALUE2.CSV",
             "WorkRelated,,1502,1,,1,OccupationalIndustry,,,<Blank>,Industry cannot be blank,"
             "OccupationalIndustry\n"
             "AisCodes[].AisPredot,AisCodes,7102,1,,<Not Blank>,AisCodes[].AisSeverity,,,<Blank>,"
             "Severity cannot be blank,AisCodes[].AisSeverity\n"
             "TotalGcs,,5802,2,,<Not Blank>,GcsQualifiers[].GcsQualifier,GcsQualifiers,,<Blank>,"
             "Qualifier cannot be blank,\n");
  const auto ais = [](const char* predot, const char* severity) {
    return LIST_ROW{"AisCodes",
                    {{"AisCodes[].AisPredot", predot}, {"AisCodes[].AisSeverity", severity}}};
  };
  const auto qualifier = [](const char* value) {
    return LIST_ROW{"GcsQualifiers", {{"GcsQualifiers[].GcsQualifier", value}}};
  };
  struct CASE {
    const char* name;
    TEXT_PAIRS fields;
    std::vector<LIST_ROW> rows;
    TEXTS expected;
  };
  // Of the three AisCodes items, the first has a severity, the third has no predot, and only the
  // second meets both tokens. For rule 5802 the qualifier "1" is not blank and the empty one is,
  // which gives one message; its tag column is empty, so the path of field A is reported. Without
  // qualifiers nothing is reported, unlike the first table, where a list without items counts as
  // one blank.
  const CASE cases[] = {
      {"both tokens hold",
       {{"WorkRelated", "1"}},
       {},
       {"1|1502|OccupationalIndustry|Industry cannot be blank"}},
      {"field B does not meet its token",
       {{"WorkRelated", "1"}, {"OccupationalIndustry", "3"}},
       {},
       {}},
      {"field A does not meet its token", {{"WorkRelated", "2"}}, {}, {}},
      {"the second item only",
       {{"WorkRelated", "2"}},
       {ais("110202", "2"), ais("450203", ""), ais("", "")},
       {"1|7102|AisCodes[].AisSeverity|Severity cannot be blank"}},
      {"the list of column 7",
       {{"TotalGcs", "15"}},
       {qualifier("1"), qualifier("")},
       {"2|5802|TotalGcs|Qualifier cannot be blank"}},
      {"a list without items", {{"TotalGcs", "15"}}, {}, {}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.fields, c.rows);
    EXPECT_EQ(Check(&RULE_FAMILY_RUNNER::CheckIfValue2Table), c.expected);
  }
}

// A row naming two lists cannot walk them together: its line is written at every record, and it
// reports nothing; the rows after it are checked.
TEST_F(ValueRuleChecksTest, IfValue2RowsNamingTwoListsWriteTheirLine) {
  // Rule 77 names Races for field A and AisCodes for field B. Rule 78 names one list only,
  // although neither of its fields lies in it, and so is still checked, once for the single Races
  // item.
  WriteTable("IFVALUE2.CSV",
             "Races[].Race,Races,77,1,,<Blank>,AisCodes[].AisSeverity,AisCodes,,<Blank>,x,\n"
             "Sex,,78,1,,<Blank>,Ethnicity,Races,,<Blank>,y,\n");
  // The warning goes to standard output, so the checks run in a child process whose output is
  // captured.
  const ChildResult result = RunInChild([this] {
    // Two records are needed to show that the line is repeated and not written just once per run.
    for (int record = 0; record < 2; ++record) {
      Fill({}, {{"Races", {{"Races[].Race", ""}}}, {"AisCodes", {{"AisCodes[].AisPredot", ""}}}});
      const TEXTS messages = Check(&RULE_FAMILY_RUNNER::CheckIfValue2Table);
      // The count and the first message go to the same stream as the warning, so the captured text
      // also shows their order within a record.
      std::printf("%zu: %s\n", messages.size(), messages.empty() ? "" : messages[0].c_str());
    }
  });
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string line =
      "Warning, operation unsupported: cannot compare different list fields (rule 77)\n";
  EXPECT_EQ(result.out, line + "1: 1|78|Sex|y\n" + line + "1: 1|78|Sex|y\n");
}

// A rule reports when field A meets its token and field B meets at least one of three. The
// vocabulary is smaller than in the other two tables: the cases show that "<Not Blank>", plain
// numbers and empty tokens do not hold here.
TEST_F(ValueRuleChecksTest, IfValue3AFieldAndThreeAlternatives) {
  // Field A's token is in column 5, field B in column 6, the three alternatives in columns 8 to
  // 10, the message in 11 and the tag in 12. NoSuchList in column 1 of rule 7903 does not stop the
  // run, so that column is not looked up for this table.
  WriteTable("IFVALUE3.CSV",
             "EmsNotifyDate,,2904,1,,<Not Applicable>,EmsNotifyTime,,<Blank>,<Not Known>,"
             "<Not Recorded>,Time must be Not Applicable,EmsNotifyTime\n"
             "EdDischargeDisposition,NoSuchList,7903,1,,<Not Applicable>,"
             "HospitalDischargeDisposition,,,<Not Applicable>,,Disposition must be reported,\n"
             // Tokens outside the vocabulary never hold.
             "Sex,,3,1,,<Not Blank>,Ethnicity,,1,<Blank>,,Never,\n"
             "Age,,4,1,,  <Blank>  ,AgeUnits,,2,, <Not Known> ,Units are unknown,AgeUnits\n");
  struct CASE {
    const char* name;
    TEXT_PAIRS fields;
    NUMBERS expected;
  };
  // EmsNotifyTime meets rule 2904 as an unmodified blank, as unknown or as a modified blank, one
  // alternative each; a refused blank meets none of them. For rule 7903 only the middle
  // alternative is filled, and a blank field B does not match the empty ones beside it. "<Blank>"
  // for field A means unmodified as well: with Age set to "~", rule 4 is silent.
  const CASE cases[] = {
      {"the first alternative", {{"EmsNotifyDate", "/"}}, {2904}},
      {"only the second alternative", {{"EmsNotifyDate", "/"}, {"EmsNotifyTime", "?"}}, {2904}},
      {"only the third alternative", {{"EmsNotifyDate", "/"}, {"EmsNotifyTime", "~"}}, {2904}},
      {"no alternative", {{"EmsNotifyDate", "/"}, {"EmsNotifyTime", "10:00:00"}}, {}},
      {"field B refused while read", {{"EmsNotifyDate", "/"}, {"EmsNotifyTime", "!"}}, {}},
      {"field A refused while read", {{"EmsNotifyDate", "!/"}}, {}},
      {"field A not applicable only", {{"EmsNotifyDate", "2010-05-01"}}, {}},
      {"an empty token never holds",
       {{"EdDischargeDisposition", "/"}, {"HospitalDischargeDisposition", "/"}},
       {7903}},
      {"blank B against empty tokens", {{"EdDischargeDisposition", "/"}}, {}},
      {"numbers and other tokens never hold", {{"Sex", "1"}, {"Ethnicity", "1"}}, {}},
      {"trimmed tokens", {{"AgeUnits", "?"}}, {4}},
      {"a modified blank A", {{"Age", "~"}, {"AgeUnits", "?"}}, {}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.fields);
    EXPECT_EQ(Numbers(&RULE_FAMILY_RUNNER::CheckIfValue3Table), c.expected);
  }
  // Two rules hold for one record here. Rule 2904 reports its tag, and rule 7903, whose tag is
  // empty, the path of field A.
  Fill({{"EmsNotifyDate", "/"},
        {"EdDischargeDisposition", "/"},
        {"HospitalDischargeDisposition", "/"}});
  EXPECT_EQ(Check(&RULE_FAMILY_RUNNER::CheckIfValue3Table),
            (TEXTS{"1|2904|EmsNotifyTime|Time must be Not Applicable",
                   "1|7903|EdDischargeDisposition|Disposition must be reported"}));
}

// Both bounds belong to the range; they are kept in 16 bits, so an empty highest value is 0 and
// a written -1 is 65535.
TEST_F(ValueRuleChecksTest, IntegerRangesOfKnownValues) {
  // The lowest value is in column 5 and the highest in column 6. Rule 6602 thus has the range 30
  // to 0, which no value can meet, and rule 4802 the range 0 to 65535.
  WriteTable("INTRANGE.CSV",
             "Sbp,,4702,3,,0,10,Outside 0 to 10\n"
             "HomeZip,,9,3,,0,10,Text outside 0 to 10\n"
             "Height,,6602,3,,30,,No highest value\n"
             "PulseRate,,4802,3,,0,-1,No upper limit\n"
             "AisCodes[].AisSeverity,AisCodes,7103,3,,1,6,Severity outside 1 to 6\n");
  const auto ais = [](const char* severity) {
    return LIST_ROW{"AisCodes", {{"AisCodes[].AisSeverity", severity}}};
  };
  struct CASE {
    const char* name;
    TEXT_PAIRS fields;
    std::vector<LIST_ROW> rows;
    NUMBERS expected;
  };
  // Fields that are blank, unknown or inappropriate are not judged. HomeZip is a text field whose
  // content is read as a number: "10" is inside and "-1" below 0. Height 31 is above the lowest
  // value but also above the 0 of the empty highest one, so it is reported. In the list, 3 is
  // inside, 9 is reported and the blank item is passed over.
  const CASE cases[] = {
      {"both bounds", {{"Sbp", "0"}, {"HomeZip", "10"}}, {}, {}},
      {"above the highest", {{"Sbp", "11"}}, {}, {4702}},
      {"below the lowest", {{"HomeZip", "-1"}}, {}, {9}},
      {"no known value", {{"Sbp", "?"}, {"HomeZip", "/"}, {"Height", ""}}, {}, {}},
      {"an empty highest value", {{"Height", "31"}}, {}, {6602}},
      {"a highest value of -1", {{"PulseRate", "300"}}, {}, {}},
      {"the second item only", {}, {ais("3"), ais("9"), ais("")}, {7103}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.fields, c.rows);
    EXPECT_EQ(Numbers(&RULE_FAMILY_RUNNER::CheckIntegerRangeTable), c.expected);
  }
  Fill({{"Sbp", "11"}});
  EXPECT_EQ(Check(&RULE_FAMILY_RUNNER::CheckIntegerRangeTable),
            TEXTS{"3|4702|Sbp|Outside 0 to 10"});
}

// Every path of a row is looked up before any token is evaluated, the lists' included.
TEST_F(ValueRuleChecksTest, EveryPathOfARowIsLookedUpFirst) {
  // One row for each table; name is the path in it that does not exist and that the fatal message
  // has to give.
  struct CASE {
    const char* file;
    const char* row;
    RULE_FAMILY family;
    const char* name;
  };
  // The rows are chosen so that evaluating first would show. In the IFVALUE3 row "<Not Blank>"
  // does not hold, yet field B is still looked up. The IFVALUE2 row names two different lists, yet
  // the unknown field ends the run before that matters.
  const CASE cases[] = {
      {"IFVALUE1.CSV", "Sex,NoSuchList,1,1,,<Blank>,x\n", &RULE_FAMILY_RUNNER::CheckIfValue1Table,
       "NoSuchList"},
      {"IFVALUE2.CSV", "Races[].Race,Races,1,1,,<Blank>,NoSuchField,AisCodes,,<Blank>,x\n",
       &RULE_FAMILY_RUNNER::CheckIfValue2Table, "NoSuchField"},
      {"IFVALUE3.CSV", "Sex,,1,1,,<Not Blank>,NoSuchField,,,,,x\n",
       &RULE_FAMILY_RUNNER::CheckIfValue3Table, "NoSuchField"},
      {"INTRANGE.CSV", "Sbp,NoSuchList,1,1,,0,1,x\n", &RULE_FAMILY_RUNNER::CheckIntegerRangeTable,
       "NoSuchList"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.file);
    ExpectFatal(
        [&] {
          WriteTable(c.file, c.row);
          Fill({});
          // The fatal error is expected from the check, as the table is read and the record filled
          // with nothing unknown in the fields set.
          Check(c.family);
        },
        std::string("Unknown field name ") + c.name);
  }
}

}  // namespace
