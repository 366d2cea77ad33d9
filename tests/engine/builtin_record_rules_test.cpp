// The built-in record rules, each range at its limits, and the order of all built-in rules and of
// a record's findings across the groups of checks, in both editions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/builtin_rules_fixture.h"

namespace {

using P = BUILTIN_RULES_PROBE;
using TEXTS = std::vector<std::string>;

// As with the other repeating fields, the plain name is the list and the name with [] is the
// element in its rows.
constexpr const char* kProtectiveDevices = "ProtectiveDevices";
constexpr const char* kProtectiveDevice = "ProtectiveDevices[].ProtectiveDevice";
constexpr const char* kAirbags = "AirbagDeployments";
constexpr const char* kAirbag = "AirbagDeployments[].AirbagDeployment";

// A record of fields and the messages of the rules run on it.
struct CASE {
  // Shown when the case fails; it has no effect on the record.
  const char* name;
  TEXT_PAIRS fields;
  // Compared in order and in full; an empty list means the rules must stay silent.
  NUMBERS numbers;
};

// Holds the loop shared by the table tests; tests that need rows or another edition build their
// records themselves.
class BuiltInRecordRulesTest : public BUILTIN_RULES_TEST {
 protected:
  // Runs the same rules, in the order given, on a fresh United States record for each case, so no
  // field of one case reaches the next. With a failedPath that one element is marked as refused
  // while read, after the fields are set and before the rules run; null marks nothing.
  void ExpectCases(const std::vector<CASE>& cases, std::initializer_list<BUILTIN_RULE> rules,
                   const char* failedPath = nullptr) {
    for (const CASE& c : cases) {
      NewRecord("US");
      Set(c.fields);
      if (failedPath != nullptr) MarkFailed(failedPath);
      EXPECT_EQ(Run(rules), c.numbers) << c.name;
    }
  }
};

TEST_F(BuiltInRecordRulesTest, DateOfBirthAndAge) {
  // An absent date of birth gives 603, but one that is blank and given does not. The units appear
  // as 4 for years, 3 for months, 2 for days, 1 for hours and 5 for minutes. The upper bound is
  // 120 * 365 = 43,800 days without leap days, so it is reached before the 120th birthday: from
  // 19000101 it falls on 20191203, and one day later gives 612.
  const std::vector<CASE> cases = {
      {"no date of birth", {}, {603}},
      {"a blank date of birth given from memory", {{"DateOfBirth", ""}}, {}},
      {"Not Applicable", {{"DateOfBirth", "/"}}, {613}},
      {"unknown with age and units", {{"DateOfBirth", "?"}, {"Age", "30"}, {"AgeUnits", "4"}}, {}},
      {"unknown without age", {{"DateOfBirth", "?"}, {"AgeUnits", "4"}}, {605}},
      {"unknown with an unknown age",
       {{"DateOfBirth", "?"}, {"Age", "?"}, {"AgeUnits", "4"}},
       {605}},
      {"unknown without units", {{"DateOfBirth", "?"}, {"Age", "30"}}, {605}},
      // Years before the incident, 365 days each.
      {"120.08 years", {{"DateOfBirth", "18900101"}, {"IncidentDate", "20100102"}}, {612}},
      {"43,800 days", {{"DateOfBirth", "19000101"}, {"IncidentDate", "20191203"}}, {}},
      {"43,801 days", {{"DateOfBirth", "19000101"}, {"IncidentDate", "20191204"}}, {612}},
      {"an unknown incident date", {{"DateOfBirth", "18900101"}, {"IncidentDate", "?"}}, {}},
      // The age against the dates, by unit.
      {"years, a day short",
       {{"DateOfBirth", "20000315"},
        {"IncidentDate", "20100314"},
        {"Age", "10"},
        {"AgeUnits", "4"}},
       {704}},
      {"years, a day short, the age one less",
       {{"DateOfBirth", "20000315"}, {"IncidentDate", "20100314"}, {"Age", "9"}, {"AgeUnits", "4"}},
       {}},
      {"years, on the birthday",
       {{"DateOfBirth", "20000315"},
        {"IncidentDate", "20100315"},
        {"Age", "10"},
        {"AgeUnits", "4"}},
       {}},
      {"years across the year's end",
       {{"DateOfBirth", "19991231"}, {"IncidentDate", "20000101"}, {"Age", "0"}, {"AgeUnits", "4"}},
       {}},
      {"months, a day short",
       {{"DateOfBirth", "20160315"},
        {"IncidentDate", "20170314"},
        {"Age", "11"},
        {"AgeUnits", "3"}},
       {}},
      {"months, a day short, the age one more",
       {{"DateOfBirth", "20160315"},
        {"IncidentDate", "20170314"},
        {"Age", "12"},
        {"AgeUnits", "3"}},
       {704}},
      {"months across the year's end",
       {{"DateOfBirth", "19991231"}, {"IncidentDate", "20000131"}, {"Age", "1"}, {"AgeUnits", "3"}},
       {}},
      {"days",
       {{"DateOfBirth", "20170101"},
        {"IncidentDate", "20170121"},
        {"Age", "20"},
        {"AgeUnits", "2"}},
       {}},
      {"days, one more",
       {{"DateOfBirth", "20170101"},
        {"IncidentDate", "20170121"},
        {"Age", "21"},
        {"AgeUnits", "2"}},
       {704}},
      {"days, one less",
       {{"DateOfBirth", "20170101"},
        {"IncidentDate", "20170121"},
        {"Age", "19"},
        {"AgeUnits", "2"}},
       {704}},
      {"hours within a day",
       {{"DateOfBirth", "20170101"},
        {"IncidentDate", "20170102"},
        {"Age", "20"},
        {"AgeUnits", "1"}},
       {}},
      {"hours over two days",
       {{"DateOfBirth", "20170101"}, {"IncidentDate", "20170103"}, {"Age", "1"}, {"AgeUnits", "1"}},
       {704}},
      {"minutes within a day",
       {{"DateOfBirth", "20170101"},
        {"IncidentDate", "20170102"},
        {"Age", "50"},
        {"AgeUnits", "5"}},
       {}},
      {"minutes over two days",
       {{"DateOfBirth", "20170101"}, {"IncidentDate", "20170103"}, {"Age", "0"}, {"AgeUnits", "5"}},
       {704}},
      {"another unit",
       {{"DateOfBirth", "20000101"}, {"IncidentDate", "20170103"}, {"Age", "1"}, {"AgeUnits", "6"}},
       {}},
      {"years without an incident date",
       {{"DateOfBirth", "20000315"}, {"Age", "1"}, {"AgeUnits", "4"}},
       {}},
      {"disagreeing and too high",
       {{"DateOfBirth", "20000315"},
        {"IncidentDate", "20100315"},
        {"Age", "121"},
        {"AgeUnits", "4"}},
       {704, 705}},
  };
  // Both rules run together because 704 and 705 can meet: an age of 121 years against dates ten
  // years apart disagrees with them and is also above the limit, in that order.
  ExpectCases(cases, {&P::CheckDateOfBirth, &P::CheckAge});

  // The largest age of each unit; an unknown date of birth keeps the other rules quiet.
  struct LIMIT {
    const char* unit;
    // The largest age that passes; the next whole number gives 705.
    int32_t largest;
  };
  for (const LIMIT& limit :
       {LIMIT{"1", 24}, LIMIT{"2", 30}, LIMIT{"3", 24}, LIMIT{"4", 120}, LIMIT{"5", 60}}) {
    // Tests the limit and the first value beyond it: 24 months pass, 25 months give 705.
    for (int32_t age : {limit.largest, limit.largest + 1}) {
      NewRecord("US");
      // The date of birth is unknown, but age and units are given, so 605 stays away, and without
      // a date there is nothing to compare the age with. That leaves 705 as the only message the
      // loop can meet.
      Set({{"DateOfBirth", "?"}, {"Age", std::to_string(age)}, {"AgeUnits", limit.unit}});
      EXPECT_EQ(Run({&P::CheckDateOfBirth, &P::CheckAge}),
                age > limit.largest ? NUMBERS{705} : NUMBERS{})
          << "unit " << limit.unit << ", age " << age;
    }
  }
  // Units without a limit of their own let even an age of 1000 pass.
  ExpectCases({{"unit 6", {{"DateOfBirth", "?"}, {"Age", "1000"}, {"AgeUnits", "6"}}, {}},
               {"unit 0", {{"DateOfBirth", "?"}, {"Age", "1000"}, {"AgeUnits", "0"}}, {}}},
              {&P::CheckAge});

  // A date of birth refused while read is not reported for its state.
  ExpectCases({{"blank", {}, {}},
               {"Not Applicable", {{"DateOfBirth", "/"}}, {}},
               {"unknown", {{"DateOfBirth", "?"}}, {}}},
              {&P::CheckDateOfBirth}, "DateOfBirth");
}

TEST_F(BuiltInRecordRulesTest, GcsTotals) {
  // One set of components and its total, used for both groups of fields below.
  struct GCS {
    const char* eye;
    const char* verbal;
    const char* motor;
    const char* total;
    // Whether the total agrees with its components, so that the same table serves two message
    // numbers.
    bool consistent;
  };
  // A component without a value counts as 1, whether blank, unknown or Not Applicable: 4, blank
  // and 6 make 4 + 1 + 6 = 11, so 11 passes and 10 does not. Three blanks make 3. A total without
  // a value is not compared.
  const GCS cases[] = {
      {"4", "5", "6", "15", true},  {"4", "5", "6", "14", false}, {"1", "1", "1", "3", true},
      {"1", "1", "1", "4", false},  {"4", "", "6", "10", false},  {"4", "", "6", "11", true},
      {"4", "?", "6", "10", false}, {"", "/", "6", "7", false},   {"", "", "6", "8", true},
      {"", "", "", "3", true},      {"4", "5", "6", "", true},    {"4", "5", "6", "?", true},
  };
  // The paths of one group of fields and the message its total gives when it disagrees.
  struct SET {
    const char* eye;
    const char* verbal;
    const char* motor;
    const char* total;
    uint32_t number;
  };
  for (const SET& set : {SET{"EmsGcsEye", "EmsGcsVerbal", "EmsGcsMotor", "EmsTotalGcs", 4303},
                         SET{"GcsEye", "GcsVerbal", "GcsMotor", "TotalGcs", 5703}}) {
    for (const GCS& c : cases) {
      // Just one group is filled in this record. The other has no total and stays silent, so the
      // expected list holds at most one number.
      NewRecord("US");
      Set({{set.eye, c.eye}, {set.verbal, c.verbal}, {set.motor, c.motor}, {set.total, c.total}});
      EXPECT_EQ(Run({&P::CheckGcsTotals}), c.consistent ? NUMBERS{} : NUMBERS{set.number})
          << set.total << " " << c.total << " of " << c.eye << ", " << c.verbal << ", " << c.motor;
    }
  }
  NewRecord("US");
  Set({{"EmsTotalGcs", "14"},
       {"EmsGcsEye", "4"},
       {"EmsGcsVerbal", "5"},
       {"EmsGcsMotor", "6"},
       {"TotalGcs", "14"},
       {"GcsEye", "4"},
       {"GcsVerbal", "5"},
       {"GcsMotor", "6"}});
  // The groups are judged separately and each gives its own message, the EMS total first; the 14
  // should be 4 + 5 + 6 = 15 in both.
  EXPECT_EQ(Run({&P::CheckGcsTotals}), (NUMBERS{4303, 5703}));
}

TEST_F(BuiltInRecordRulesTest, ArrivalDischargeAndTransport) {
  // 30 days after the incident still pass: 20170131 is 30 days after 20170101 and 20170201 is 31.
  // An arrival before the incident is no matter for this rule, and an unknown arrival leaves
  // nothing to compare.
  ExpectCases(
      {
          {"30 days", {{"IncidentDate", "20170101"}, {"HospitalArrivalDate", "20170131"}}, {}},
          {"31 days", {{"IncidentDate", "20170101"}, {"HospitalArrivalDate", "20170201"}}, {4513}},
          {"before the incident",
           {{"IncidentDate", "20170101"}, {"HospitalArrivalDate", "20161201"}},
           {}},
          {"unknown arrival", {{"IncidentDate", "20160101"}, {"HospitalArrivalDate", "?"}}, {}},
      },
      {&P::CheckArrivalAfterIncident});

  // An unknown disposition is reported just for a record that has both an arrival and a discharge
  // date, so these two are the base of the cases.
  const TEXT_PAIRS stay = {{"HospitalArrivalDate", "20170101"},
                           {"HospitalDischargeDate", "20170105"}};
  // Appends the fields to a copy, so the base stays as it is for the next case.
  const auto withStay = [&](const TEXT_PAIRS& more) {
    TEXT_PAIRS fields = stay;
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
  };
  ExpectCases(
      {
          {"unknown disposition", withStay({{"HospitalDischargeDisposition", "?"}}), {7909}},
          {"Not Applicable", withStay({{"HospitalDischargeDisposition", "/"}}), {}},
          {"valued", withStay({{"HospitalDischargeDisposition", "1"}}), {}},
          {"no discharge date",
           {{"HospitalArrivalDate", "20170101"}, {"HospitalDischargeDisposition", "?"}},
           {}},
          {"unknown arrival",
           {{"HospitalArrivalDate", "?"},
            {"HospitalDischargeDate", "20170105"},
            {"HospitalDischargeDisposition", "?"}},
           {}},
      },
      {&P::CheckDischargeDisposition});
  // The same fields that give 7909 above; the failed mark on the disposition silences it.
  ExpectCases({{"failed", withStay({{"HospitalDischargeDisposition", "?"}}), {}}},
              {&P::CheckDischargeDisposition}, "HospitalDischargeDisposition");

  // Any one EMS date or time with a private vehicle or a walk-in.
  for (const char* path : {"EmsNotifyDate", "EmsNotifyTime", "EmsArrivalDate", "EmsArrivalTime",
                           "EmsLeftDate", "EmsLeftTime"}) {
    // The kind of value is taken from the name of the path: one with "Date" in it gets a date, the
    // others a time. A path added to the list has to follow the same naming.
    const std::string value =
        std::string(path).find("Date") != std::string::npos ? "20170101" : "101500";
    // Each path is tried alone, to show that any one of the six is enough with mode 4, while the
    // same value with mode 1 gives nothing.
    ExpectCases({{path, {{"TransportMode", "4"}, {path, value}}, {3403}},
                 {path, {{"TransportMode", "1"}, {path, value}}, {}}},
                {&P::CheckTransportModeEmsTimes});
  }
  // Unknown, Not Applicable and blank elements do not count as given, and two valued ones still
  // make a single message.
  ExpectCases(
      {{"no EMS dates or times", {{"TransportMode", "4"}}, {}},
       {"unknown and blank ones",
        {{"TransportMode", "4"}, {"EmsLeftTime", "?"}, {"EmsLeftDate", "/"}, {"EmsNotifyDate", ""}},
        {}},
       {"all of them, once",
        {{"TransportMode", "4"}, {"EmsNotifyDate", "20170101"}, {"EmsLeftTime", "101500"}},
        {3403}}},
      {&P::CheckTransportModeEmsTimes});
}

TEST_F(BuiltInRecordRulesTest, ProtectiveDevicesAndAirbags) {
  struct DEVICES {
    const char* name;
    // A null leaves the child restraint out of the record.
    const char* childRestraint;
    std::vector<std::string> devices;
    std::vector<std::string> airbags;
    NUMBERS numbers;
  };
  // Device 6 answers to a child restraint and device 8 to an airbag. A valued restraint without a
  // 6 gives 2505 and a valued deployment without an 8 gives 2506; unknown and Not Applicable
  // values ask for no device. In the other direction, an 8 beside a Not Applicable deployment
  // gives 2704, even when another row has a value. The last case has no 8, so its Not Applicable
  // row adds no 2704.
  const DEVICES cases[] = {
      {"a child restraint without its device", "1", {"1", "3"}, {}, {2505}},
      {"a child restraint and its device", "2", {"1", "6", "3"}, {}, {}},
      {"a child restraint and no devices", "1", {}, {}, {2505}},
      {"a child restraint Not Applicable", "/", {"1"}, {}, {}},
      {"a child restraint unknown", "?", {"1"}, {}, {}},
      {"no child restraint", nullptr, {"1"}, {}, {}},
      {"an airbag deployment without an airbag", nullptr, {"1"}, {"1"}, {2506}},
      {"an airbag deployment with an airbag", nullptr, {"1", "8"}, {"1"}, {}},
      {"airbags unknown", nullptr, {}, {"?", ""}, {}},
      {"airbags Not Applicable with an airbag", nullptr, {"8"}, {"/"}, {2704}},
      {"airbags Not Applicable without an airbag", nullptr, {"1"}, {"/"}, {}},
      {"a deployment among Not Applicable ones", nullptr, {"6", "8"}, {"/", "2"}, {2704}},
      {"everything wrong", "1", {"/"}, {"2", "/"}, {2505, 2506}},
  };
  for (const DEVICES& c : cases) {
    NewRecord("US");
    if (c.childRestraint != nullptr) Set({{"ChildSpecificRestraint", c.childRestraint}});
    // Both lists have to be filled before the rule runs, since it compares the rows of one with
    // the rows of the other; an empty list here means no rows.
    AddRows(kProtectiveDevices, kProtectiveDevice, c.devices);
    AddRows(kAirbags, kAirbag, c.airbags);
    EXPECT_EQ(Run({&P::CheckProtectiveDevices}), c.numbers) << c.name;
  }
}

// Zips are judged by the pattern of their country in the country context; "" leaves a country
// blank but given (as from memory), an absent one is the United States.
TEST_F(BuiltInRecordRulesTest, ZipFormatsAndCountries) {
  // Formats are judged first, home then injury zip (1, 2001), and the countries after them in the
  // same order (105, 2105), as the last case shows. A zip whose country is unknown or blank is
  // still held to the United States pattern: K1A 0B1 then gives 1 and 105, while 12345 gives 105
  // alone. Without a zip an unknown country is not reported, and a Not Applicable one is not
  // reported either.
  ExpectCases(
      {
          {"four digits", {{"HomeZip", "1234"}}, {1}},
          {"five digits", {{"HomeCountry", "US"}, {"HomeZip", "12345"}}, {}},
          {"six digits", {{"HomeZip", "123456"}}, {1}},
          {"an extension of three", {{"HomeZip", "12345-678"}}, {1}},
          {"an extension of four", {{"HomeZip", "12345-6789"}}, {}},
          {"a territory", {{"HomeCountry", "rq"}, {"HomeZip", "1234"}}, {1}},
          {"Canada", {{"HomeCountry", "CA"}, {"HomeZip", "K1A 0B1"}}, {}},
          {"Canada in lower case", {{"HomeCountry", "CA"}, {"HomeZip", "k1a 0b1"}}, {1}},
          {"ten characters abroad", {{"HomeCountry", "MX"}, {"HomeZip", "AB-12 34CD"}}, {}},
          {"a Canadian code at home", {{"HomeZip", "K1A 0B1"}}, {1}},
          {"an incident in Canada", {{"IncidentCountry", "CA"}, {"InjuryZip", "K1A 0B1"}}, {}},
          {"an incident at home", {{"InjuryZip", "K1A"}}, {2001}},
          {"an unknown home country", {{"HomeCountry", "?"}, {"HomeZip", "12345"}}, {105}},
          {"an unknown home country and a foreign code",
           {{"HomeCountry", "?"}, {"HomeZip", "K1A 0B1"}},
           {1, 105}},
          {"a home country blank but given", {{"HomeCountry", ""}, {"HomeZip", "12345"}}, {105}},
          {"a home country Not Applicable", {{"HomeCountry", "/"}, {"HomeZip", "12345"}}, {}},
          {"an unknown country without zip", {{"HomeCountry", "?"}, {"HomeZip", "?"}}, {}},
          {"an unknown incident country",
           {{"IncidentCountry", "?"}, {"InjuryZip", "12345"}},
           {2105}},
          {"both",
           {{"HomeCountry", "?"}, {"HomeZip", "1"}, {"IncidentCountry", ""}, {"InjuryZip", "1"}},
           {1, 2001, 105, 2105}},
      },
      {&P::CheckZipFormats, &P::CheckZipCountry});
}

// Class 2 (the young, and ages not given) may reach 120 breaths; class 1 (unit 5 among them)
// reaches 99. Rates above 99 are to be verified in class 2 and without an age.
TEST_F(BuiltInRecordRulesTest, RespiratoryRatesByAgeClass) {
  struct RATE {
    const char* age;
    const char* unit;
    const char* rate;
    // The numbers for the EMS rate; those for the emergency department are derived from them in
    // the loop.
    NUMBERS ems;
  };
  // The classes part at six years: 5 years and 71 months are young, 6 years and 72 months are not.
  // For the young, 100 to 120 give 3803 and 121 gives 3801 alone; for the others 100 already gives
  // 3801. Where the age or its unit is not given, a rate above 120 gives both, as 130 does for an
  // age of 5 without a unit.
  const RATE cases[] = {
      {"5", "4", "99", {}},       {"5", "4", "100", {3803}},   {"5", "4", "110", {3803}},
      {"5", "4", "120", {3803}},  {"5", "4", "121", {3801}},   {"6", "4", "100", {3801}},
      {"30", "4", "99", {}},      {"30", "4", "100", {3801}},  {"71", "3", "120", {3803}},
      {"72", "3", "100", {3801}}, {"200", "2", "110", {3803}}, {"20", "1", "121", {3801}},
      {"10", "5", "100", {3801}}, {"1", "6", "100", {3801}},   {"", "", "99", {}},
      {"", "4", "100", {3803}},   {"", "", "120", {3803}},     {"5", "", "130", {3801, 3803}},
      {"5", "4", "?", {}},        {"5", "4", "0", {}},
  };
  for (const RATE& c : cases) {
    NUMBERS ed;
    // Both rates follow the same limits, so each EMS number has its counterpart: 3801 becomes
    // 5001, and anything else becomes 5005. A third EMS number in the table would need its own
    // mapping here.
    for (uint32_t number : c.ems) ed.push_back(number == 3801 ? 5001 : 5005);
    NewRecord("US");
    Set({{"Age", c.age}, {"AgeUnits", c.unit}, {"EmsRespiratoryRate", c.rate}});
    EXPECT_EQ(Run({&P::CheckRespiratoryRates}), c.ems)
        << "EMS " << c.rate << " at " << c.age << " unit " << c.unit;
    // A new record, so that the EMS rate of the check above does not add its messages to these.
    NewRecord("US");
    Set({{"Age", c.age}, {"AgeUnits", c.unit}, {"RespiratoryRate", c.rate}});
    EXPECT_EQ(Run({&P::CheckRespiratoryRates}), ed)
        << "ED " << c.rate << " at " << c.age << " unit " << c.unit;
  }
  // Neither age nor unit is set. The EMS rate of 100 is within 120 and is just to be verified,
  // while 130 is beyond it and gives both numbers; the EMS message comes first.
  NewRecord("US");
  Set({{"EmsRespiratoryRate", "100"}, {"RespiratoryRate", "130"}});
  EXPECT_EQ(Run({&P::CheckRespiratoryRates}), (NUMBERS{3803, 5001, 5005}));
}

TEST_F(BuiltInRecordRulesTest, DeathInTheEmergencyDepartment) {
  // Builds the four fields the rule weighs against each other. A pressure of 0, a pulse of 0 and a
  // motor response of 1 together show no sign of life; 1 is the lowest motor score, not a
  // response.
  const auto signs = [](const char* death, const char* sbp, const char* pulse, const char* motor) {
    return TEXT_PAIRS{
        {"DeathInEd", death}, {"Sbp", sbp}, {"PulseRate", pulse}, {"GcsMotor", motor}};
  };
  // Value 1 contradicts any single sign and gives 6208; value 2 contradicts the absence of all
  // three and gives 6209, so one sign is enough to clear it. When the pressure has no value
  // nothing is compared, even with a pulse of 20 and a motor response of 2. An absent element
  // gives 6202, but one that is blank and given does not.
  ExpectCases(
      {
          {"absent", {}, {6202}},
          {"blank but given", {{"DeathInEd", ""}}, {}},
          {"unknown", {{"DeathInEd", "?"}}, {6206}},
          {"Not Applicable", {{"DeathInEd", "/"}}, {6207}},
          {"no signs of life, none shown", signs("1", "0", "0", "1"), {}},
          {"no signs of life, a pulse", signs("1", "0", "20", "1"), {6208}},
          {"no signs of life, a pressure", signs("1", "1", "0", "1"), {6208}},
          {"no signs of life, a motor response", signs("1", "0", "0", "2"), {6208}},
          {"signs of life, none shown", signs("2", "0", "0", "1"), {6209}},
          {"signs of life, a pulse", signs("2", "0", "1", "1"), {}},
          {"signs of life, a motor response", signs("2", "0", "0", "2"), {}},
          {"another value", signs("3", "0", "0", "1"), {}},
          {"a pressure not valued", signs("1", "?", "20", "2"), {}},
      },
      {&P::CheckDeathInEd});
  // The mark silences the messages about the state of the element itself: 6202, 6206 and 6207.
  ExpectCases({{"failed blank", {}, {}},
               {"failed unknown", {{"DeathInEd", "?"}}, {}},
               {"failed Not Applicable", {{"DeathInEd", "/"}}, {}}},
              {&P::CheckDeathInEd}, "DeathInEd");
}

// One finding of every built-in rule, in the order the rules run; the edition chooses the last
// step.
TEST_F(BuiltInRecordRulesTest, BuiltInRulesRunInTheirOrder) {
  // Added twice below, so that the second row is a repeat and gives 8802.
  const TEXT_PAIRS procedure = {{"HospitalProcedures[].HospitalProcedureIcd10", "0BH17EZ"},
                                {"HospitalProcedures[].HospitalProcedureStartDate", "20170102"},
                                {"HospitalProcedures[].HospitalProcedureStartTime", "101500"}};
  struct EDITION {
    const char* edition;
    // The numbers of the code format rule, which runs last and is the one part that differs
    // between the editions here.
    NUMBERS formats;
  };
  // These are the same for both editions. With no diagnosis row the first two are 8702 and 8703 in
  // the Canadian edition as well, and an absent home country is the United States there too, so
  // the zip 1234 gives 1.
  const NUMBERS rules = {8702, 8703, 603, 705,  8902, 4303, 4513, 8802,
                         3403, 2505, 1,   2105, 7909, 3801, 6202};
  // W10X is wrong in both editions. Y92.0 and the procedure code are valid in the United States
  // edition; in the Canadian one the place fails both of its tests, and the code fails once for
  // each of its two rows.
  for (const EDITION& e : {EDITION{"US", {9101}}, EDITION{"CA", {9104, 9004, 9005, 8805, 8805}}}) {
    NewRecord(e.edition);
    // Each value, or its absence, sets off one rule. 25 hours exceed 24 and give 705, a total of
    // 14 against 4 + 5 + 6 gives 4303, and the arrival 45 days after the incident gives 4513. The
    // missing date of birth, primary code and death element give 603, 8902 and 6202. The age of 25
    // hours puts the rate of 130 in the class that ends at 99, so 3801 comes without 3803.
    Set({{"Age", "25"},
         {"AgeUnits", "1"},
         {"AdditionalECodeIcd10", "W10X"},
         {"PlaceOfInjuryCode", "Y92.0"},
         {"EmsTotalGcs", "14"},
         {"EmsGcsEye", "4"},
         {"EmsGcsVerbal", "5"},
         {"EmsGcsMotor", "6"},
         {"IncidentDate", "20170101"},
         {"HospitalArrivalDate", "20170215"},
         {"TransportMode", "4"},
         {"EmsLeftTime", "101500"},
         {"ChildSpecificRestraint", "1"},
         {"HomeZip", "1234"},
         {"InjuryZip", "12345"},
         {"IncidentCountry", "?"},
         {"HospitalDischargeDate", "20170301"},
         {"HospitalDischargeDisposition", "?"},
         {"EmsRespiratoryRate", "130"}});
    AddRow("HospitalProcedures", procedure);
    AddRow("HospitalProcedures", procedure);
    // The checks are called directly here, so the countries of the record have to be loaded first:
    // they decide which format rule runs and how the zips are judged.
    Runner()->LoadRecordCountries();
    Runner()->RunBuiltInChecks();
    // The format numbers go at the end of the list, which is what pins that rule to the last
    // place.
    NUMBERS expected = rules;
    expected.insert(expected.end(), e.formats.begin(), e.formats.end());
    EXPECT_EQ(NumbersWithoutProcessMeasures(), expected) << e.edition;
  }
}

// A record's findings across the groups of its checks: the widths first, then the built-in rules
// (after the rule tables, empty here), the predot dictionary last; each message with the type,
// tag and text of MESSAGES.IDX but the width finding, which has its own.
TEST_F(BuiltInRecordRulesTest, FindingsOfARecordAcrossItsChecks) {
  struct EDITION {
    const char* edition;
    TEXTS messages;
  };
  // A message is written as its type, number, element and text, parted by bars. The home country
  // "U" below is one character long and brings this finding, which comes before all others.
  const std::string width = "1|101|HomeCountry|Invalid value";
  const std::string dictionary =
      "2|7004|AisCodes[].AisPredot|AIS Predot Code is from the AIS 1998 dictionary";
  const std::string birth = "1|603|DateOfBirth|Element cannot be blank";
  // The diagnosis R5X is reported twice, with the date of birth between the two messages: early
  // because it is no injury, and late because it fails the code format. Number and text differ by
  // edition in both places.
  const EDITION editions[] = {
      {"US",
       {width, "1|8703|DiagnosesIcd10[].DiagnosisIcd10|No ICD-10-CM injury diagnosis is reported",
        birth, "1|8701|DiagnosesIcd10[].DiagnosisIcd10|Invalid value", dictionary}},
      {"CA",
       {width, "1|8706|DiagnosesIcd10[].DiagnosisIcd10|No ICD-10-CA injury diagnosis is reported",
        birth, "1|8705|DiagnosesIcd10[].DiagnosisIcd10|Invalid value (ICD-10-CA)", dictionary}},
  };
  for (const EDITION& e : editions) {
    // The first letter is enough to tell the two editions of this table apart.
    const bool canadian = e.edition[0] == 'C';
    NewRecord(e.edition);
    // Apart from the home country these values are chosen to stay silent: the two external-cause
    // codes differ and fit both editions, the place fits the edition at hand, and the death
    // element is given without vital signs to contradict it. The date of birth is left out on
    // purpose of the expected 603.
    Set({{"HomeCountry", "U"},
         {"PrimaryECodeIcd10", "W10"},
         {"AdditionalECodeIcd10", "W11"},
         {"PlaceOfInjuryCode", canadian ? "U981" : "Y92.0"},
         {"DeathInEd", "2"}});
    AddRows("DiagnosesIcd10", "DiagnosesIcd10[].DiagnosisIcd10", {"R5X"});
    AddRows("AisCodes", "AisCodes[].AisPredot", {"190202"});
    // The result is 0 although the record has findings, so it does not tell whether a record
    // passed; the messages do.
    EXPECT_EQ(Runner()->RunChecks(), 0);
    EXPECT_EQ(MessagesWithoutProcessMeasures(), e.messages) << e.edition;
  }
}

}  // namespace
