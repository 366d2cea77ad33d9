// The date and stay rule-table families of the warning checks: DTEARLY.CSV, DTLATER.CSV,
// DTRANGE.CSV, LOSDIFF.CSV, SDTERLTM.CSV, SDTLTRTM.CSV and TOTALLOS.CSV.
//
// Columns of a data row beyond the common 0 to 4 (0 field, 1 list, 2 message number, 3 message
// type, 4 not interpreted); every column is used as written, and columns not listed are not
// interpreted. A finding is filed under column 0, TOTALLOS.CSV's under column 5.
//
//   DTEARLY.CSV    0 date A, 1 list, 5 date B, 7 text
//   DTLATER.CSV    0 date A, 1 list, 5 date B, 7 text
//   DTRANGE.CSV    0 date A, 1 list, 5 lowest year, 6 highest year, 7 text
//   LOSDIFF.CSV    0 stay length, 5 start date, 7 start time, 9 end date, 11 end time, 13 text
//   SDTERLTM.CSV   0 time A, 1 list, 5 date A, 7 date B, 9 time B, 11 text
//   SDTLTRTM.CSV   0 time A, 1 list, 5 date A, 7 date B, 9 time B, 11 text
//   TOTALLOS.CSV   0 date A, 5 date B, 7 maximum days, 8 text
//
// LOSDIFF.CSV and TOTALLOS.CSV test a row once, whatever column 1 holds.
//
// Dates and times are compared as the serial doubles the fields answer (days since 1899-12-30,
// a time field holding the fraction of the day alone), exactly. A field takes part only while it
// holds a value: a blank, inappropriate or unknown field, such as one whose value was refused
// while the record was read, makes the row report nothing.
#include <cstdint>

#include "engine/qrv_warning_checks_runner.h"
#include "foundation/date_time.h"

namespace {

bool Valued(SCHEMA_FIELD* field) { return field->IsValued() != 0; }

// The year of a date as DecodeDate gives it (0 for a serial outside its calendar).
uint16_t YearOf(SCHEMA_FIELD* date) {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  DecodeDate(date->GetDateTime(), year, month, day);
  return year;
}

// The whole days of a nonnegative span, truncated, and held within 32 bits: a span between two
// calendar dates is far below the limit, which only keeps the conversion defined.
int64_t WholeDays(double days) {
  constexpr double kLimit = INT32_MAX;
  return days >= kLimit ? INT32_MAX : static_cast<int64_t>(days);
}

}  // namespace

void QRV_WARNING_CHECKS_RUNNER::CheckDateOrderTable(RULE_TABLE which, bool reportWhenBLater) {
  RULE_COLUMN dateBPath;
  WalkRuleTable(which, [&](QRV_PARAMETER_SERVER* table) {
    ReadRuleColumn(table, 5, dateBPath);
    ReadRuleColumn(table, 7, messageText_);
    SCHEMA_FIELD* dateA = RuleField(fieldName_);
    SCHEMA_FIELD* dateB = RuleField(dateBPath);
    ForEachListItem(listName_, [&] {
      if (!Valued(dateA) || !Valued(dateB)) return;
      const double a = dateA->GetDateTime();
      const double b = dateB->GetDateTime();
      if (reportWhenBLater ? b > a : b < a) ReportRuleRow(fieldName_, messageText_);
    });
  });
}

// The row states that A is not earlier than B: a message means that A lies before B.
void QRV_WARNING_CHECKS_RUNNER::CheckDateEarlyTable() {
  CheckDateOrderTable(kDateEarlyTable, true);
}

// The row states that A is not later than B.
void QRV_WARNING_CHECKS_RUNNER::CheckDateLateTable() { CheckDateOrderTable(kDateLateTable, false); }

void QRV_WARNING_CHECKS_RUNNER::CheckDateRangeTable() {
  RULE_COLUMN lowestColumn;
  RULE_COLUMN highestColumn;
  WalkRuleTable(kDateRangeTable, [&](QRV_PARAMETER_SERVER* table) {
    ReadRuleColumn(table, 5, lowestColumn);
    ReadRuleColumn(table, 6, highestColumn);
    ReadRuleColumn(table, 7, messageText_);
    SCHEMA_FIELD* date = RuleField(fieldName_);
    // Kept in 16 bits as the rule files have always been read: a written -1 is 65535, so that
    // an installation's "no highest year" keeps meaning every year. An empty column is 0.
    const auto lowest = static_cast<uint16_t>(RuleNumber(lowestColumn));
    const auto highest = static_cast<uint16_t>(RuleNumber(highestColumn));
    ForEachListItem(listName_, [&] {
      if (!Valued(date)) return;
      const uint16_t year = YearOf(date);
      if (year < lowest || year > highest) ReportRuleRow(fieldName_, messageText_);
    });
  });
}

// The longest stay the dates allow: with both times the elapsed days rounded up, without them
// the days between the dates (1 for a single date); one day more in either case. A stay that
// begins and ends on one date is therefore allowed 2 days, as one that ends the next day.
void QRV_WARNING_CHECKS_RUNNER::CheckStayDifferenceTable() {
  RULE_COLUMN startDatePath;
  RULE_COLUMN startTimePath;
  RULE_COLUMN endDatePath;
  RULE_COLUMN endTimePath;
  WalkRuleTable(kStayDifferenceTable, [&](QRV_PARAMETER_SERVER* table) {
    ReadRuleColumn(table, 5, startDatePath);
    ReadRuleColumn(table, 7, startTimePath);
    ReadRuleColumn(table, 9, endDatePath);
    ReadRuleColumn(table, 11, endTimePath);
    ReadRuleColumn(table, 13, messageText_);
    SCHEMA_FIELD* stay = RuleField(fieldName_);
    SCHEMA_FIELD* startDate = RuleField(startDatePath);
    SCHEMA_FIELD* startTime = RuleField(startTimePath);
    SCHEMA_FIELD* endDate = RuleField(endDatePath);
    SCHEMA_FIELD* endTime = RuleField(endTimePath);
    if (!Valued(stay)) return;
    const bool dates = Valued(startDate) && Valued(endDate);
    int64_t allowed = 0;
    if (dates && Valued(startTime) && Valued(endTime)) {
      const double start = startDate->GetDateTime() + startTime->GetDateTime();
      const double end = endDate->GetDateTime() + endTime->GetDateTime();
      if (start > end) return;
      // Single precision, as the allowance has always been computed: it also absorbs the last
      // bits of the double sums, so that 10:00 to 10:00 two days later is exactly 2 days.
      const float elapsed = static_cast<float>(end - start);
      allowed = WholeDays(elapsed);
      if (static_cast<double>(elapsed) > static_cast<double>(allowed)) ++allowed;
    } else if (dates) {
      const double start = startDate->GetDateTime();
      const double end = endDate->GetDateTime();
      if (start > end) return;
      allowed = start == end ? 1 : WholeDays(end - start);
    }
    ++allowed;
    if (dates && stay->GetLong() > allowed) ReportRuleRow(fieldName_, messageText_);
  });
}

void QRV_WARNING_CHECKS_RUNNER::CheckSameDateTimeOrderTable(RULE_TABLE which,
                                                            bool reportWhenBLater) {
  RULE_COLUMN dateAPath;
  RULE_COLUMN dateBPath;
  RULE_COLUMN timeBPath;
  WalkRuleTable(which, [&](QRV_PARAMETER_SERVER* table) {
    ReadRuleColumn(table, 5, dateAPath);
    ReadRuleColumn(table, 7, dateBPath);
    ReadRuleColumn(table, 9, timeBPath);
    ReadRuleColumn(table, 11, messageText_);
    SCHEMA_FIELD* dateA = RuleField(dateAPath);
    SCHEMA_FIELD* dateB = RuleField(dateBPath);
    SCHEMA_FIELD* timeA = RuleField(fieldName_);
    SCHEMA_FIELD* timeB = RuleField(timeBPath);
    ForEachListItem(listName_, [&] {
      if (!Valued(dateA) || !Valued(dateB) || !Valued(timeA) || !Valued(timeB)) return;
      // On different dates the times say nothing about the order.
      if (dateB->GetDateTime() != dateA->GetDateTime()) return;
      const double a = timeA->GetDateTime();
      const double b = timeB->GetDateTime();
      if (reportWhenBLater ? b > a : b < a) ReportRuleRow(fieldName_, messageText_);
    });
  });
}

// On the same date time A is not earlier than time B.
void QRV_WARNING_CHECKS_RUNNER::CheckSameDateEarlyTimeTable() {
  CheckSameDateTimeOrderTable(kSameDateEarlyTimeTable, true);
}

// On the same date time A is not later than time B.
void QRV_WARNING_CHECKS_RUNNER::CheckSameDateLateTimeTable() {
  CheckSameDateTimeOrderTable(kSameDateLateTimeTable, false);
}

// The days from A to B, fractions included, at most the maximum; filed under date B.
void QRV_WARNING_CHECKS_RUNNER::CheckTotalStayTable() {
  RULE_COLUMN dateBPath;
  RULE_COLUMN maximumColumn;
  WalkRuleTable(kTotalStayTable, [&](QRV_PARAMETER_SERVER* table) {
    ReadRuleColumn(table, 5, dateBPath);
    ReadRuleColumn(table, 7, maximumColumn);
    ReadRuleColumn(table, 8, messageText_);
    SCHEMA_FIELD* dateA = RuleField(fieldName_);
    SCHEMA_FIELD* dateB = RuleField(dateBPath);
    const int32_t maximum = RuleNumber(maximumColumn);
    if (!Valued(dateA) || !Valued(dateB)) return;
    if (dateB->GetDateTime() - dateA->GetDateTime() > static_cast<double>(maximum)) {
      ReportRuleRow(dateBPath, messageText_);
    }
  });
}
