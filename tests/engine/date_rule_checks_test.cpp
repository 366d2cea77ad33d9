// The date and stay rule tables: date order and year ranges over lists, the stay allowed by dates
// with and without times, times on equal dates, days between dates, calendar boundaries against
// Python's datetime, lookups before tests, and the place of every family in a record's checks.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/rule_family_fixture.h"
#include "tests/foundation/python_runner.h"
#include "tests/support/expect_fatal.h"

namespace {

using NUMBERS = std::vector<uint32_t>;

// Adds nothing to the shared fixture, which supplies WriteTable, Fill, Check and Numbers; it only
// gives these tests a suite name of their own.
class DateRuleChecksTest : public RULE_FAMILY_TEST {};

// Prints "D start end days" for dates and "T start-date start-time end-date end-time allowance"
// for dates with times, the end made by datetime from the start and an offset, the allowance
// being the elapsed days rounded up, plus one.
constexpr const char* kCalendarGenerator =
    "import datetime as dt\n"
    "starts = [(2016, 2, 27), (2016, 2, 28), (2016, 2, 29),\n"
    "  (2015, 2, 28), (1900, 2, 28), (2000, 2, 28),\n"
    "  (2100, 2, 28), (1999, 12, 31), (2015, 12, 31),\n"
    "  (2010, 1, 31), (2010, 4, 30), (2012, 11, 30)]\n"
    "for y, m, d in starts:\n"
    "  a = dt.date(y, m, d)\n"
    "  for k in (0, 1, 2, 28, 29, 30, 31, 59, 60, 365, 366, 573):\n"
    "    b = a + dt.timedelta(days=k)\n"
    "    print('D', a.isoformat(), b.isoformat(), (b - a).days)\n"
    "for y, m, d, h, mi in [(2016, 2, 28, 23, 30),\n"
    "    (2015, 2, 28, 23, 30), (1999, 12, 31, 23, 59),\n"
    "    (2000, 2, 28, 12, 0), (2100, 2, 28, 22, 0)]:\n"
    "  a = dt.datetime(y, m, d, h, mi)\n"
    "  for k in (0, 1, 30, 60, 1439, 1440, 1441, 2880, 2881,\n"
    "      43200, 43201):\n"
    "    b = a + dt.timedelta(minutes=k)\n"
    "    s = int((b - a).total_seconds())\n"
    "    print('T', a.date().isoformat(), a.strftime('%H:%M:%S'),\n"
    "      b.date().isoformat(), b.strftime('%H:%M:%S'),\n"
    "      -(-s // 86400) + 1)\n";

TEST_F(DateRuleChecksTest, DateOrderComparesTwoDatesForEveryListItem) {
  WriteTable("DTEARLY.CSV",
             "IncidentDate,,1204,1,,DateOfBirth,,Incident Date is earlier than Date of Birth\n"
             "HospitalProcedures[].HospitalProcedureStartDate,HospitalProcedures,7302,1,,"
             "HospitalArrivalDate,,Procedure Start is earlier than Arrival\n");
  WriteTable("DTLATER.CSV",
             "DateOfBirth,,607,1,,IncidentDate,,Date of Birth is later than Incident Date\n"
             "HospitalProcedures[].HospitalProcedureStartDate,HospitalProcedures,7303,2,,"
             "HospitalDischargeDate,,Procedure Start is later than Discharge\n");
  // Stored messages put the type before the number, the reverse of the order in a table row.
  const std::string early1204 = "1|1204|IncidentDate|Incident Date is earlier than Date of Birth";
  const std::string later607 = "1|607|DateOfBirth|Date of Birth is later than Incident Date";
  const std::string early7302 =
      "1|7302|HospitalProcedures[].HospitalProcedureStartDate|Procedure Start is earlier than "
      "Arrival";
  const std::string later7303 =
      "2|7303|HospitalProcedures[].HospitalProcedureStartDate|Procedure Start is later than "
      "Discharge";
  const TEXT_PAIRS stay = {{"HospitalArrivalDate", "2010-05-10"},
                           {"HospitalDischargeDate", "2010-05-20"}};
  const auto procedure = [](const char* date) {
    return LIST_ROW{"HospitalProcedures",
                    {{"HospitalProcedures[].HospitalProcedureStartDate", date}}};
  };
  struct CASE {
    const char* name;
    TEXT_PAIRS fields;
    std::vector<LIST_ROW> rows;
    TEXTS early;
    TEXTS later;
  };
  // With arrival on May 10 and discharge on May 20, the five procedures of the longer case give
  // two early findings, for May 9 and May 1, and one late finding, for May 21. May 15 lies between
  // the dates and the blank date is passed over. Blank, unknown, inappropriate and refused dates
  // report nothing in either table.
  const CASE cases[] = {
      {"incident a day before birth",
       {{"IncidentDate", "2010-05-01"}, {"DateOfBirth", "2010-05-02"}},
       {},
       {early1204},
       {later607}},
      {"equal dates", {{"IncidentDate", "2010-05-01"}, {"DateOfBirth", "2010-05-01"}}, {}, {}, {}},
      {"in order", {{"IncidentDate", "2010-05-02"}, {"DateOfBirth", "2010-05-01"}}, {}, {}, {}},
      {"a blank date", {{"IncidentDate", "2010-05-01"}}, {}, {}, {}},
      {"unknown and inappropriate dates",
       {{"IncidentDate", "?"}, {"DateOfBirth", "/"}},
       {},
       {},
       {}},
      {"a date refused while read",
       {{"IncidentDate", "!"}, {"DateOfBirth", "2010-05-02"}},
       {},
       {},
       {}},
      {"a finding in the second procedure only",
       stay,
       {procedure("2010-05-10"), procedure("2010-05-09")},
       {early7302},
       {}},
      {"one finding per procedure",
       stay,
       {procedure("2010-05-09"), procedure("2010-05-15"), procedure("2010-05-21"),
        procedure("2010-05-01"), procedure("")},
       {early7302, early7302},
       {later7303}},
      {"no procedures", {{"HospitalArrivalDate", "2010-05-10"}}, {}, {}, {}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.fields, c.rows);
    // Both families run on the same filled record. The second expectation holds the later findings
    // alone, so Check must return just what its own family stored.
    EXPECT_EQ(Check(&RULE_FAMILY_RUNNER::CheckDateEarlyTable), c.early);
    EXPECT_EQ(Check(&RULE_FAMILY_RUNNER::CheckDateLateTable), c.later);
  }
}

// Both years belong to the range; the years are kept in 16 bits, so an empty highest year is 0
// and a written -1 is 65535.
TEST_F(DateRuleChecksTest, DateRangeTakesTheYearOfEveryListItem) {
  // The two columns before the text are the lowest and highest year. IncidentDate has a highest
  // year of 0, so 2010 is above it and is reported although it is past 1990. HospitalArrivalDate
  // has 65535, so 2999 passes and only years below 1990 are reported.
  WriteTable("DTRANGE.CSV",
             "DateOfBirth,,606,1,,1900,2030,Date of Birth is out of range\n"
             "IncidentDate,,1203,1,,1990,,Incident Date has no highest year\n"
             "HospitalArrivalDate,,4503,1,,1990,-1,Arrival Date is before 1990\n"
             "HospitalProcedures[].HospitalProcedureStartDate,HospitalProcedures,7304,1,,1990,"
             "2030,Procedure Start Date is out of range\n");
  const auto procedure = [](const char* date) {
    return LIST_ROW{"HospitalProcedures",
                    {{"HospitalProcedures[].HospitalProcedureStartDate", date}}};
  };
  struct CASE {
    const char* name;
    TEXT_PAIRS fields;
    std::vector<LIST_ROW> rows;
    NUMBERS expected;
  };
  // The year alone is compared: December 31 of 2030 is still inside the range and January 1 of
  // 2031 is outside. A blank date is not taken as year 0, which would fall below the lowest year
  // and report.
  const CASE cases[] = {
      {"the first and last days of the range", {{"DateOfBirth", "1900-01-01"}}, {}, {}},
      {"the last day of the range", {{"DateOfBirth", "2030-12-31"}}, {}, {}},
      {"the day before the range", {{"DateOfBirth", "1899-12-31"}}, {}, {606}},
      {"the day after the range", {{"DateOfBirth", "2031-01-01"}}, {}, {606}},
      {"blank, unknown and inappropriate dates",
       {{"DateOfBirth", ""}, {"IncidentDate", "?"}, {"HospitalArrivalDate", "/"}},
       {},
       {}},
      {"an empty highest year", {{"IncidentDate", "2010-05-01"}}, {}, {1203}},
      {"a highest year of -1", {{"HospitalArrivalDate", "2999-01-01"}}, {}, {}},
      {"below a lowest year with the highest -1",
       {{"HospitalArrivalDate", "1989-12-31"}},
       {},
       {4503}},
      {"the second procedure only",
       {},
       {procedure("2010-01-01"), procedure("2031-06-01"), procedure("")},
       {7304}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.fields, c.rows);
    EXPECT_EQ(Numbers(&RULE_FAMILY_RUNNER::CheckDateRangeTable), c.expected);
  }
  // The numbers above don't show the type, the tag or the text, so one finding is compared in
  // full.
  Fill({{"DateOfBirth", "1899-12-31"}});
  EXPECT_EQ(Check(&RULE_FAMILY_RUNNER::CheckDateRangeTable),
            TEXTS{"1|606|DateOfBirth|Date of Birth is out of range"});
}

// The allowance is the elapsed time rounded up to days with both times, the days between the
// dates (1 for a single date) without them, plus one day; a stay length above it reports. The
// list column is not used.
TEST_F(DateRuleChecksTest, StayLengthAgainstTheStayOfTheDatesAndTimes) {
  // The reported stay length comes first, then start date, start time, end date and end time.
  // NoSuchList is not a field of the record, and looking it up would end the process, so the test
  // passes only while the list column is ignored.
  WriteTable("LOSDIFF.CSV",
             "TotalIcuDays,NoSuchList,7602,1,,HospitalArrivalDate,,HospitalArrivalTime,,"
             "HospitalDischargeDate,,HospitalDischargeTime,,ICU stay is longer than the hospital "
             "stay\n");
  struct CASE {
    const char* name;
    const char* startDate;
    const char* startTime;
    const char* endDate;
    const char* endTime;
    int allowed;  // 0: no stay length reports
  };
  // From 10:00 to 10:01 the next date is just over one day, which rounds up to 2 and allows 3;
  // from 10:00 to 09:00 is 23 hours, which rounds up to 1 and allows 2. January 1, 2010 to May 29,
  // 2011 is 513 days, and the extra second, about 0.0000116 day, is lost in single precision, so
  // 514 are allowed. Double precision would round up to 514 and allow 515.
  const CASE cases[] = {
      {"one date without times", "2010-05-01", "", "2010-05-01", "", 2},
      {"the next date without times", "2010-05-01", "", "2010-05-02", "", 2},
      {"three dates later without times", "2010-05-01", "", "2010-05-04", "", 4},
      {"08:00 to 20:00 on one date", "2010-05-01", "08:00:00", "2010-05-01", "20:00:00", 2},
      {"10:00 to 10:00 two dates later", "2010-05-01", "10:00:00", "2010-05-03", "10:00:00", 3},
      {"10:00 to 09:00 the next date", "2010-05-01", "10:00:00", "2010-05-02", "09:00:00", 2},
      {"10:00 to 10:01 the next date", "2010-05-01", "10:00:00", "2010-05-02", "10:01:00", 3},
      {"the same instant", "2010-05-01", "10:00:00", "2010-05-01", "10:00:00", 1},
      // In single precision a second is below the resolution of 513 days.
      {"a second beyond 513 days", "2010-01-01", "10:00:00", "2011-05-29", "10:00:01", 514},
      {"one time only: the dates decide", "2010-05-01", "10:00:00", "2010-05-01", "", 2},
      {"an unknown time: the dates decide", "2010-05-01", "?", "2010-05-02", "10:00:00", 2},
      {"a start after the end date", "2010-05-02", "", "2010-05-01", "", 0},
      {"a start after the end time", "2010-05-01", "20:00:00", "2010-05-01", "08:00:00", 0},
      {"no start date", "", "", "2010-05-01", "", 0},
      {"no end date", "2010-05-01", "10:00:00", "", "10:00:00", 0},
  };
  const std::string finding = "1|7602|TotalIcuDays|ICU stay is longer than the hospital stay";
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // Fills the whole record again for each stay length, so the calls below don't depend on one
    // another. A length of 0 is written as blank, not as the number 0.
    const auto stayOf = [&](int days) {
      Fill({{"HospitalArrivalDate", c.startDate},
            {"HospitalArrivalTime", c.startTime},
            {"HospitalDischargeDate", c.endDate},
            {"HospitalDischargeTime", c.endTime},
            {"TotalIcuDays", days > 0 ? std::to_string(days) : ""}});
      return Check(&RULE_FAMILY_RUNNER::CheckStayDifferenceTable);
    };
    if (c.allowed == 0) {
      // 575 is above the largest allowance in the table, 514. No finding therefore means that the
      // row was not applied, because a date is absent or the start is after the end.
      EXPECT_EQ(stayOf(575), TEXTS{});
      continue;
    }
    // The allowance itself passes and one day more reports, which fixes the limit from both sides.
    EXPECT_EQ(stayOf(c.allowed), TEXTS{});
    EXPECT_EQ(stayOf(c.allowed + 1), TEXTS{finding});
    EXPECT_EQ(stayOf(0), TEXTS{}) << "a blank stay length";
  }
}

// A row names the reported time, its own date, the other date and the other time, in that order.
// The dispatch and incident rows look at the same pair from opposite sides, so one wrong order
// gives a finding in both tables, each under its own time field.
TEST_F(DateRuleChecksTest, TimesAreComparedOnEqualDatesOnly) {
  WriteTable("SDTERLTM.CSV",
             "EmsNotifyTime,,2903,1,,EmsNotifyDate,,IncidentDate,,IncidentTime,,Dispatch Time "
             "is earlier than Incident Time on the same date\n"
             "HospitalProcedures[].HospitalProcedureStartTime,HospitalProcedures,7403,1,,"
             "HospitalProcedures[].HospitalProcedureStartDate,,HospitalArrivalDate,,"
             "HospitalArrivalTime,,Procedure Start Time is earlier than Arrival Time\n");
  WriteTable("SDTLTRTM.CSV",
             "IncidentTime,,1304,1,,IncidentDate,,EmsNotifyDate,,EmsNotifyTime,,Incident Time is "
             "later than Dispatch Time on the same date\n");
  const auto procedure = [](const char* date, const char* time) {
    return LIST_ROW{"HospitalProcedures",
                    {{"HospitalProcedures[].HospitalProcedureStartDate", date},
                     {"HospitalProcedures[].HospitalProcedureStartTime", time}}};
  };
  // Takes the incident first and the dispatch second, each as date and time, so a case reads in
  // the order in which the events should happen.
  const auto times = [](const char* incidentDate, const char* incidentTime, const char* notifyDate,
                        const char* notifyTime) {
    return TEXT_PAIRS{{"IncidentDate", incidentDate},
                      {"IncidentTime", incidentTime},
                      {"EmsNotifyDate", notifyDate},
                      {"EmsNotifyTime", notifyTime}};
  };
  struct CASE {
    const char* name;
    TEXT_PAIRS fields;
    std::vector<LIST_ROW> rows;
    NUMBERS early;
    NUMBERS later;
  };
  // In the procedure case arrival is at 10:00 on May 1. The first procedure has the same time, the
  // second is a minute earlier and gives 7403, and the third is at 09:00 but on May 2, so its time
  // is not compared. The later table has no procedure row and stays silent.
  const CASE cases[] = {
      {"dispatch a minute before the incident",
       times("2010-05-01", "10:31:00", "2010-05-01", "10:30:00"),
       {},
       {2903},
       {1304}},
      {"equal times", times("2010-05-01", "10:30:00", "2010-05-01", "10:30:00"), {}, {}, {}},
      {"in order", times("2010-05-01", "10:30:00", "2010-05-01", "10:31:00"), {}, {}, {}},
      {"different dates", times("2010-05-01", "10:31:00", "2010-05-02", "10:30:00"), {}, {}, {}},
      {"a blank time", times("2010-05-01", "10:31:00", "2010-05-01", ""), {}, {}, {}},
      {"an unknown date", times("?", "10:31:00", "2010-05-01", "10:30:00"), {}, {}, {}},
      {"the second procedure only",
       {{"HospitalArrivalDate", "2010-05-01"}, {"HospitalArrivalTime", "10:00:00"}},
       {procedure("2010-05-01", "10:00:00"), procedure("2010-05-01", "09:59:00"),
        procedure("2010-05-02", "09:00:00")},
       {7403},
       {}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.fields, c.rows);
    EXPECT_EQ(Numbers(&RULE_FAMILY_RUNNER::CheckSameDateEarlyTimeTable), c.early);
    EXPECT_EQ(Numbers(&RULE_FAMILY_RUNNER::CheckSameDateLateTimeTable), c.later);
  }
  // Compares one finding in full, to show that it is filed under the time and not under a date.
  Fill(times("2010-05-01", "10:31:00", "2010-05-01", "10:30:00"));
  EXPECT_EQ(Check(&RULE_FAMILY_RUNNER::CheckSameDateEarlyTimeTable),
            TEXTS{"1|2903|EmsNotifyTime|Dispatch Time is earlier than Incident Time on the same "
                  "date"});
}

// Filed under date B; fractions of a day count; the list column is not used.
TEST_F(DateRuleChecksTest, DaysBetweenTwoDatesAtMostTheMaximum) {
  // The row starts with date A, but the finding carries the path of date B. The second row leaves
  // the maximum empty, which counts as 0 days. As in the stay table, NoSuchList would end the
  // process if it were looked up.
  WriteTable("TOTALLOS.CSV",
             "HospitalArrivalDate,NoSuchList,6404,3,,EdDischargeDate,,30,ED Discharge is more "
             "than 30 days after arrival\n"
             "HospitalArrivalDate,,6405,3,,LastModifiedDateTime,,,Modified after the arrival "
             "date\n");
  const std::string late = "3|6404|EdDischargeDate|ED Discharge is more than 30 days after arrival";
  struct CASE {
    const char* name;
    TEXT_PAIRS fields;
    TEXTS expected;
  };
  // May 1 to May 31 is 30 days, which is not above the maximum, and June 1 makes it 31. A date B
  // before A gives a negative count and can't exceed the maximum. Noon on the arrival date is half
  // a day, which is above 0, so the count must not be cut to whole days.
  const CASE cases[] = {
      {"30 days apart",
       {{"HospitalArrivalDate", "2010-05-01"}, {"EdDischargeDate", "2010-05-31"}},
       {}},
      {"31 days apart",
       {{"HospitalArrivalDate", "2010-05-01"}, {"EdDischargeDate", "2010-06-01"}},
       {late}},
      {"B before A",
       {{"HospitalArrivalDate", "2010-06-01"}, {"EdDischargeDate", "2010-04-01"}},
       {}},
      {"A blank", {{"EdDischargeDate", "2010-06-01"}}, {}},
      {"B unknown", {{"HospitalArrivalDate", "2010-05-01"}, {"EdDischargeDate", "?"}}, {}},
      {"half a day above a maximum of 0",
       {{"HospitalArrivalDate", "2010-05-01"}, {"LastModifiedDateTime", "2010-05-01T12:00:00"}},
       {"3|6405|LastModifiedDateTime|Modified after the arrival date"}},
      {"the start of the day",
       {{"HospitalArrivalDate", "2010-05-01"}, {"LastModifiedDateTime", "2010-05-01T00:00:00"}},
       {}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.fields);
    EXPECT_EQ(Check(&RULE_FAMILY_RUNNER::CheckTotalStayTable), c.expected);
  }
}

// Pairs of dates and of dates with times around month ends, year ends and leap days (1900 and
// 2100 without one, 2000 and 2016 with one), the second made by Python's datetime from the first
// and an offset, with the day count or the allowance datetime gives.
TEST_F(DateRuleChecksTest, CalendarBoundariesAgreeWithPythonsDatetime) {
  const std::string python = FindPython3();
  // The comparison needs an interpreter on the machine; without one the test is skipped and does
  // not fail.
  if (python.empty()) {
    GTEST_SKIP() << "python3 is not installed: the comparison with datetime is skipped";
  }
  const ChildResult generated = RunPython(python, kCalendarGenerator);
  // A script that failed may have printed part of its lines, so its output is not used unless it
  // ended with 0.
  ASSERT_EQ(generated.exitCode, 0) << generated.err;

  // The maximums lie on and around the offsets the script uses. Each becomes a row numbered 11000
  // plus the maximum, so the numbers stored tell which limits were exceeded: 30 days give 11000,
  // 11001, 11002, 11027, 11028 and 11029.
  const int maximums[] = {0, 1, 2, 27, 28, 29, 30, 31, 58, 59, 60, 364, 365, 366};
  std::string totalRows;
  for (int maximum : maximums) {
    totalRows += "HospitalArrivalDate,," + std::to_string(11000 + maximum) +
                 ",3,,EdDischargeDate,," + std::to_string(maximum) + ",More days than allowed\n";
  }
  WriteTable("TOTALLOS.CSV", totalRows);
  // This row reports the normal order, arrival before discharge, so message 1 is expected whenever
  // the dates differ.
  WriteTable(
      "DTEARLY.CSV",
      "HospitalArrivalDate,,1,1,,HospitalDischargeDate,,Arrival is earlier than discharge\n");
  WriteTable("LOSDIFF.CSV",
             "TotalIcuDays,,2,1,,HospitalArrivalDate,,HospitalArrivalTime,,HospitalDischargeDate,,"
             "HospitalDischargeTime,,ICU stay is longer than the hospital stay\n");

  std::istringstream lines(generated.out);
  std::string kind;
  int compared = 0;
  // The first word of a line tells how many values follow: three for D, five for T. Reading a
  // wrong number would put the next line out of step.
  while (lines >> kind) {
    std::string startDate, startTime, endDate, endTime;
    int days = 0;
    int allowed = 0;
    if (kind == "D") {
      lines >> startDate >> endDate >> days;
      // A single date counts as one day, so offsets of 0 and 1 both allow 2, and 28 days allow 29.
      // The times stay empty for these lines, which makes the dates decide.
      allowed = (days == 0 ? 1 : days) + 1;
    } else {
      // The script has already worked out the allowance: 1441 minutes are 86460 seconds, which
      // round up to 2 days and allow 3.
      lines >> startDate >> startTime >> endDate >> endTime >> allowed;
    }
    SCOPED_TRACE(startDate + " " + startTime + " to " + endDate + " " + endTime);
    // The end date goes into two fields because the tables read different ones: TOTALLOS.CSV the
    // ED discharge, the other two the hospital discharge.
    const auto fill = [&](int stay) {
      Fill({{"HospitalArrivalDate", startDate},
            {"HospitalArrivalTime", startTime},
            {"HospitalDischargeDate", endDate},
            {"HospitalDischargeTime", endTime},
            {"EdDischargeDate", endDate},
            {"TotalIcuDays", std::to_string(stay)}});
    };
    fill(allowed);
    EXPECT_EQ(Numbers(&RULE_FAMILY_RUNNER::CheckStayDifferenceTable), NUMBERS{});
    if (kind == "D") {
      NUMBERS beyond;
      for (int maximum : maximums) {
        // A maximum equal to the day count is not exceeded. The numbers are collected in the order
        // of the table rows, which is the order in which the findings are expected.
        if (maximum < days) beyond.push_back(static_cast<uint32_t>(11000 + maximum));
      }
      EXPECT_EQ(Numbers(&RULE_FAMILY_RUNNER::CheckTotalStayTable), beyond);
      EXPECT_EQ(Numbers(&RULE_FAMILY_RUNNER::CheckDateEarlyTable),
                days > 0 ? NUMBERS{1} : NUMBERS{});
    }
    // The same dates with one day more must report, so an allowance that is too high is noticed as
    // well as one that is too low.
    fill(allowed + 1);
    EXPECT_EQ(Numbers(&RULE_FAMILY_RUNNER::CheckStayDifferenceTable), NUMBERS{2});
    ++compared;
  }
  // 12 start dates with 12 offsets and 5 start times with 11 offsets make 144 + 55 = 199 lines.
  // Without this count, empty or unreadable output would end the loop early and the test would
  // still pass.
  EXPECT_EQ(compared, 12 * 12 + 5 * 11);
}

// Every path of a row is looked up before any value is tested, the list's included; the unused
// list column of the stay tables is not.
TEST_F(DateRuleChecksTest, EveryPathOfARowIsLookedUpFirst) {
  struct CASE {
    const char* file;
    const char* row;
    RULE_FAMILY family;
    const char* name;
  };
  // Each row has one path that the record doesn't know, placed in a different column from table to
  // table: the compared date, the list, the reported field or a time. In the SDTLTRTM.CSV row the
  // last path is left empty, and it is looked up like the others.
  const CASE cases[] = {
      {"DTEARLY.CSV", "IncidentDate,,1,1,,NoSuchDate,,x\n",
       &RULE_FAMILY_RUNNER::CheckDateEarlyTable, "NoSuchDate"},
      {"DTLATER.CSV", "IncidentDate,NoSuchList,1,1,,DateOfBirth,,x\n",
       &RULE_FAMILY_RUNNER::CheckDateLateTable, "NoSuchList"},
      {"DTRANGE.CSV", "NoSuchDate,,1,1,,1900,2030,x\n", &RULE_FAMILY_RUNNER::CheckDateRangeTable,
       "NoSuchDate"},
      {"LOSDIFF.CSV",
       "TotalIcuDays,,1,1,,HospitalArrivalDate,,HospitalArrivalTime,,HospitalDischargeDate,,"
       "NoSuchTime,,x\n",
       &RULE_FAMILY_RUNNER::CheckStayDifferenceTable, "NoSuchTime"},
      {"SDTERLTM.CSV", "IncidentTime,,1,1,,IncidentDate,,NoSuchDate,,EmsNotifyTime,,x\n",
       &RULE_FAMILY_RUNNER::CheckSameDateEarlyTimeTable, "NoSuchDate"},
      {"SDTLTRTM.CSV", "IncidentTime,,1,1,,IncidentDate,,EmsNotifyDate,,,,x\n",
       &RULE_FAMILY_RUNNER::CheckSameDateLateTimeTable, ""},
      {"TOTALLOS.CSV", "HospitalArrivalDate,,1,1,,NoSuchDate,,5,x\n",
       &RULE_FAMILY_RUNNER::CheckTotalStayTable, "NoSuchDate"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.file);
    ExpectFatal(
        [&] {
          WriteTable(c.file, c.row);
          // With a blank record, a check that tested values first would leave the row quietly. The
          // fatal message can appear only if the lookup comes before that test.
          Fill({});
          Check(c.family);
        },
        std::string("Unknown field name ") + c.name);
  }
}

// One row of every table that holds for one record: the findings come in the order of the
// record's checks, TOTALLOS.CSV after INTRANGE.CSV (and the built-in rules between them) and
// before the predot dictionary check. Findings of the checks that no table drives are left out.
TEST_F(DateRuleChecksTest, FamiliesReportInTheOrderOfTheRecordChecks) {
  // The tables are written in the reverse of the expected order, so the order of writing can't
  // produce the expected result. The message numbers rise in the order in which the families
  // should report.
  WriteTable("TOTALLOS.CSV", "HospitalArrivalDate,,90011,3,,HospitalDischargeDate,,0,x\n");
  WriteTable("INTRANGE.CSV", "Sbp,,90010,3,,0,250,x\n");
  WriteTable("SDTLTRTM.CSV",
             "IncidentTime,,90009,1,,IncidentDate,,EmsNotifyDate,,EmsNotifyTime,,x\n");
  WriteTable("SDTERLTM.CSV",
             "EmsNotifyTime,,90008,1,,EmsNotifyDate,,IncidentDate,,IncidentTime,,x\n");
  WriteTable("LOSDIFF.CSV",
             "TotalIcuDays,,90007,1,,HospitalArrivalDate,,HospitalArrivalTime,,"
             "HospitalDischargeDate,,HospitalDischargeTime,,x\n");
  // The three IFVALUE tables test for blank values, and they hold because Sex and Ethnicity are
  // left out of the record below.
  WriteTable("IFVALUE3.CSV", "Sex,,90006,1,,<Blank>,Ethnicity,,<Blank>,,,x\n");
  WriteTable("IFVALUE2.CSV", "Sex,,90005,1,,<Blank>,Ethnicity,,,<Blank>,x\n");
  WriteTable("IFVALUE1.CSV", "Sex,,90004,1,,<Blank>,x\n");
  WriteTable("DTRANGE.CSV", "DateOfBirth,,90003,1,,1900,2000,x\n");
  WriteTable("DTLATER.CSV", "DateOfBirth,,90002,1,,IncidentDate,,x\n");
  WriteTable("DTEARLY.CSV", "IncidentDate,,90001,1,,DateOfBirth,,x\n");
  // Birth is a day after the incident (90001, 90002) and in 2010, above 2000 (90003). Dispatch is
  // an hour before the incident on the same date (90008, 90009). The stay of one day without times
  // allows 2, and 9 is above it (90007). An Sbp of 260 is above 250 (90010), and one day is above
  // a maximum of 0 (90011). The AIS row is there for 7004.
  Fill({{"DateOfBirth", "2010-05-02"},
        {"IncidentDate", "2010-05-01"},
        {"IncidentTime", "11:00:00"},
        {"EmsNotifyDate", "2010-05-01"},
        {"EmsNotifyTime", "10:00:00"},
        {"Sbp", "260"},
        {"TotalIcuDays", "9"},
        {"HospitalArrivalDate", "2010-05-01"},
        {"HospitalDischargeDate", "2010-05-02"}},
       {{"AisCodes", {{"AisCodes[].AisPredot", "190202"}}}});
  // One call runs the whole sequence of checks; calling the families one by one, as the other
  // tests do, would not show their order.
  ASSERT_EQ(Runner()->RunChecks(), 0);
  NUMBERS numbers;
  for (uint32_t number : MessageNumbers(StoredMessages(Store()))) {
    // The table rows of this test are numbered above 90000, and 7004 is the predot finding. Other
    // numbers are dropped, so built-in rules that this sparse record also sets off don't disturb
    // the comparison.
    if (number > 90000 || number == 7004) numbers.push_back(number);
  }
  EXPECT_EQ(numbers, (NUMBERS{90001, 90002, 90003, 90004, 90005, 90006, 90007, 90008, 90009, 90010,
                              90011, 7004}));
}

}  // namespace
