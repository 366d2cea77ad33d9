// Serial date-times (days since 1899-12-30 plus the fraction of the day) with the calendar
// arithmetic, the numeric, ISO 8601 and compact parsers, the compact formatters and time zones.
#include "foundation/date_time.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "foundation/bounded_text.h"
#include "foundation/text_utilities.h"

namespace {

// A 400-year cycle is one day longer than four centuries (4 * 36524 + 1), and a 4-year cycle one
// day longer than four common years (4 * 365 + 1). DecodeDate therefore has to correct a quotient
// of 4 at both levels.
constexpr int32_t kDaysIn400Years = 146097;
constexpr int32_t kDaysIn100Years = 36524;
constexpr int32_t kDaysIn4Years = 1461;
constexpr int32_t kDaysInYear = 365;
// The ISO parsers look at no more than this many characters.
constexpr size_t kIsoTextLimit = 64;

constexpr uint8_t kMonthLengths[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

constexpr bool IsLeap(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Rounds toward minus infinity for a positive b, where plain division rounds toward zero: -1 by 12
// gives -((1 + 11) / 12) = -1, not 0. DayNumber needs this for months below 1.
constexpr int64_t FloorDivide(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Day number (0001-01-01 is 1) of a date whose month may lie outside 1-12 (it carries into the
// years) and whose day may exceed the month (it counts on).
constexpr int64_t DayNumber(int64_t year, int64_t month, int64_t day) {
  // Counted from zero so that the carry is a plain division: month 13 has index 12 and becomes
  // January of the next year, month 0 has index -1 and becomes December of the year before.
  const int64_t monthIndex = month - 1;
  year += FloorDivide(monthIndex, 12);
  const int64_t monthInYear = monthIndex - FloorDivide(monthIndex, 12) * 12;
  const int64_t before = year - 1;
  // The days of all years completed before this one, with the Gregorian leap days added. For 1900
  // that is 1899 * 365 + 474 - 18 + 4 = 693595, so 1900-01-01 is day 693596.
  int64_t days = before * 365 + FloorDivide(before, 4) - FloorDivide(before, 100) +
                 FloorDivide(before, 400);
  for (int64_t m = 0; m < monthInYear; ++m) days += kMonthLengths[IsLeap(year) ? 1 : 0][m];
  return days + day;
}

// Ties the constant from the header to the arithmetic here at compile time; the next check fixes
// 1900-01-01 as serial 2.
static_assert(DayNumber(1899, 12, 30) == kDayNumberOfSerialZero);
static_assert(DayNumber(1900, 1, 1) - kDayNumberOfSerialZero == 2);

// 65535 is the largest year a uint16_t holds, so a serial within these limits can be decoded
// without cutting off the year.
constexpr int64_t kLastDayNumber = DayNumber(65535, 12, 31);
constexpr double kLastSerial = static_cast<double>(kLastDayNumber - kDayNumberOfSerialZero);
constexpr double kFirstSerial = static_cast<double>(1 - kDayNumberOfSerialZero);

// Copies the first kIsoTextLimit characters of text.
void CopyIsoText(char (&buffer)[kIsoTextLimit + 1], const char* text) {
  CopyBounded(buffer, text == nullptr ? "" : text, kIsoTextLimit);
}

// Reads three groups of one to four digits separated by slashes or hyphens, then lets order say
// which group is which. Success is reported apart from the serial, because dates before 1899-12-30
// have negative serials; on failure serial is left as it was.
bool ParseDateChecked(const char* text, int16_t order, double& serial) {
  if (text == nullptr || order < 0 || order > 2) return false;
  uint16_t groups[3] = {0, 0, 0};
  int group = 0;
  int digits = 0;
  for (const char* p = text;; ++p) {
    if (IsAsciiDigit(*p)) {
      // Four digits at most keep a group within 9999, so the 16-bit accumulation cannot overflow.
      if (++digits > 4) return false;
      groups[group] = static_cast<uint16_t>(groups[group] * 10 + (*p - '0'));
    } else if (*p == '/' || *p == '-' || *p == 0) {
      // Rejects an empty group, whether from a leading, doubled or trailing separator, as in
      // "2024--05" or "2024-05-".
      if (digits == 0) return false;
      if (*p == 0) break;
      if (++group > 2) return false;
      digits = 0;
    } else {
      return false;
    }
  }
  if (group != 2) return false;
  // Each row gives the positions of year, month and day in the text: order 0 is month-day-year, 1
  // is day-month-year and 2 is year-month-day.
  static constexpr int kYearMonthDay[3][3] = {{2, 0, 1}, {2, 1, 0}, {0, 1, 2}};
  const int* at = kYearMonthDay[order];
  // The year is expanded by value, not by its number of digits, so "24" and "0024" both mean 2024.
  return TryEncodeDate(ExpandTwoDigitYear(groups[at[0]]), groups[at[1]], groups[at[2]], serial) == 0;
}

// Leaves an empty text in any buffer that has room for one, so a caller that ignores the status
// does not read old contents.
int16_t FailFormat(char* buffer, uint32_t size) {
  if (buffer != nullptr && size > 0) buffer[0] = 0;
  return -1;
}

// Copies a formatted text when it fits with its terminating zero.
int16_t PutFormatted(const char* text, int length, char* buffer, uint32_t size) {
  // The length must stay below size because the terminating zero needs a place too: an
  // eight-character date needs a buffer of 9.
  if (buffer == nullptr || length < 0 || static_cast<uint32_t>(length) >= size) {
    return FailFormat(buffer, size);
  }
  std::memcpy(buffer, text, static_cast<size_t>(length) + 1);
  return 0;
}

// Appends "%0*u" of the value (width digits at least) and answers the new end. The compact
// forms are written for every date and time a record reads, where a call of the formatter
// would cost more than the rest of the conversion.
char* AppendPadded(char* out, unsigned value, int width) {
  // Holds the ten digits of the largest 32-bit value. They are produced lowest first and copied
  // out in reverse; the do loop gives 0 its one digit, so 0 at width 2 becomes "00".
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int pad = count; pad < width; ++pad) *out++ = '0';
  while (count > 0) *out++ = digits[--count];
  return out;
}

// The fields as "%0Nu" each, one after the other; the length of the text.
int FormatPadded(char* text, std::initializer_list<std::pair<unsigned, int>> fields) {
  // Nothing here checks the room in text: the caller's array must hold all fields and the zero.
  // Width is a minimum, so a year above 9999 takes five characters.
  char* end = text;
  for (const auto& [value, width] : fields) end = AppendPadded(end, value, width);
  *end = 0;
  return static_cast<int>(end - text);
}

// The time of day of a serial in whole seconds; carried is set when it rounded up to the next day.
void TimeOfDay(double serial, uint16_t& hour, uint16_t& minute, uint16_t& second, bool& carried) {
  uint16_t millisecond;
  // The milliseconds are dropped after DecodeTime has rounded to them, so 12:00:00.999 stays at
  // second 0.
  DecodeTime(TimePart(serial), hour, minute, second, millisecond);
  // A fraction less than half a millisecond short of midnight decodes as 24:00:00. It is turned
  // into 00:00:00, and a caller that also shows the date must add the day.
  carried = hour >= 24;
  if (carried) hour = minute = second = 0;
}

bool AllDigits(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (!IsAsciiDigit(text[i])) return false;
  }
  return true;
}

// The characters must already be known to be digits, and at most four are passed, which keeps the
// value within 16 bits.
uint16_t DigitsValue(const char* text, size_t count) {
  uint16_t value = 0;
  for (size_t i = 0; i < count; ++i) value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
  return value;
}

}  // namespace

bool IsLeapYear(uint16_t year) { return IsLeap(year); }

// Does not check its arguments: month and day overflow carry on, so month 14 of 2024 is February
// 2025. TryEncodeDate is the checking form.
double EncodeDate(uint16_t year, uint16_t month, uint16_t day) {
  return static_cast<double>(DayNumber(year, month, day) - kDayNumberOfSerialZero);
}

int16_t TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, double& result) {
  // The month is tested before it indexes the length table, so the order of these conditions
  // matters. A failure leaves result untouched.
  if (year < 1 || month < 1 || month > 12 || day < 1 ||
      day > kMonthLengths[IsLeap(year) ? 1 : 0][month - 1]) {
    return -1;
  }
  result = EncodeDate(year, month, day);
  return 0;
}

// Peels off 400-year cycles, centuries, 4-year cycles and years, then walks the months. Serial 2
// gives t = 693595: four cycles, two centuries, 24 four-year cycles and three years lead to 1900
// with t = 0, hence January 1. On failure all three fields are 0.
int16_t DecodeDate(double serial, uint16_t& year, uint16_t& month, uint16_t& day) {
  year = month = day = 0;
  // Checked as a double first, so that no out-of-range value is converted to an integer.
  const double whole = DatePart(serial);
  // Written as a negated range test so that NaN, which fails every comparison, is refused as well.
  if (!(whole >= kFirstSerial && whole <= kLastSerial)) return -1;
  // Days since 0001-01-01 counted from zero, as the divisions and remainders below require.
  int32_t t = static_cast<int32_t>(whole) + kDayNumberOfSerialZero - 1;
  int32_t y = 1 + 400 * (t / kDaysIn400Years);
  t %= kDaysIn400Years;
  int32_t centuries = t / kDaysIn100Years;
  t %= kDaysIn100Years;
  // The last day of a 400-year cycle belongs to the cycle's fourth century.
  if (centuries == 4) {
    // For 2000-12-31 the remainder 146096 divides into four centuries and 0 days; it is put back
    // to three centuries and 36524 days.
    centuries = 3;
    t += kDaysIn100Years;
  }
  y += 100 * centuries + 4 * (t / kDaysIn4Years);
  t %= kDaysIn4Years;
  int32_t years = t / kDaysInYear;
  t %= kDaysInYear;
  // The last day of a 4-year cycle is the 366th day of its leap year.
  if (years == 4) {
    // Continuing with 2000-12-31, 1460 days divide into four years and 0 days; they become three
    // years and day index 365, which is December 31 of the leap year.
    years = 3;
    t += kDaysInYear;
  }
  y += years;
  const uint8_t* lengths = kMonthLengths[IsLeap(y) ? 1 : 0];
  int32_t m = 0;
  while (t >= lengths[m]) t -= lengths[m++];
  year = static_cast<uint16_t>(y);
  month = static_cast<uint16_t>(m + 1);
  day = static_cast<uint16_t>(t + 1);
  return 0;
}

double DatePart(double serial) { return std::floor(serial); }

double TimePart(double serial) { return serial - std::floor(serial); }

double EncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond) {
  // Summed as 64-bit whole milliseconds and divided once, so there is a single rounding. Nothing
  // is limited here; 25 hours give a value above 1.
  const int64_t milliseconds = int64_t{hour} * 3600000 + int64_t{minute} * 60000 +
                               int64_t{second} * 1000 + millisecond;
  return static_cast<double>(milliseconds) / kMillisecondsPerDay;
}

int16_t TryEncodeTime(double& result, uint16_t hour, uint16_t minute, uint16_t second,
                      uint16_t millisecond) {
  // Hour 24 is refused, so midnight has to be written as 0. The millisecond is not checked;
  // ParseTime keeps it at 999 or less.
  if (hour >= 24 || minute >= 60 || second >= 60) return -1;
  result = EncodeTime(hour, minute, second, millisecond);
  return 0;
}

void DecodeTime(double fraction, uint16_t& hour, uint16_t& minute, uint16_t& second,
                uint16_t& millisecond) {
  // 65535 hours, 59 minutes and 59.999 seconds in milliseconds, the most that the 16-bit hour can
  // express.
  constexpr double kLargest = 65535.0 * 3600000 + 3599999;
  // A negative value is reduced to its time of day, so -0.25 becomes 0.75, or 18:00.
  if (fraction < 0) fraction -= std::floor(fraction);
  // The half makes the truncating conversion below round to the nearest millisecond.
  double scaled = fraction * kMillisecondsPerDay + 0.5;
  // Must come before the integer conversion, which is undefined for NaN and for values out of
  // range. The negated test catches NaN too, which becomes 0; larger values stop at the limit.
  if (!(scaled < kLargest)) scaled = std::isnan(scaled) ? 0 : kLargest;
  int64_t milliseconds = static_cast<int64_t>(scaled);
  millisecond = static_cast<uint16_t>(milliseconds % 1000);
  milliseconds /= 1000;
  second = static_cast<uint16_t>(milliseconds % 60);
  milliseconds /= 60;
  minute = static_cast<uint16_t>(milliseconds % 60);
  hour = static_cast<uint16_t>(milliseconds / 60);
}

double ParseDate(const char* text, int16_t order) {
  double serial;
  return ParseDateChecked(text, order, serial) ? serial : kInvalidDateTime;
}

double ParseYmdDate(const char* text) { return ParseDate(text, 2); }

// The turning point is 30: 29 becomes 2029, 30 becomes 1930 and 99 becomes 1999, while 100 and
// above stay as they are.
uint16_t ExpandTwoDigitYear(uint16_t year) {
  if (year < 30) return static_cast<uint16_t>(year + 2000);
  if (year < 100) return static_cast<uint16_t>(year + 1900);
  return year;
}

// Collects up to four digit groups first and judges their lengths and number afterwards. Form 1
// demands seconds, form 2 allows hour and minute alone, and any other form takes seconds as
// optional; twoDigits refuses "9:05".
double ParseTime(const char* text, int16_t form, bool twoDigits, bool fractionAllowed) {
  if (text == nullptr || std::strlen(text) > kIsoTextLimit) return kInvalidDateTime;
  // Hour, minute, second and fraction; the separator in front of group k is kLeadIn[k].
  static constexpr char kLeadIn[4] = {0, ':', ':', '.'};
  uint16_t values[4] = {0, 0, 0, 0};
  int digits[4] = {0, 0, 0, 0};
  int group = 0;
  for (const char* p = text; *p != 0; ++p) {
    if (IsAsciiDigit(*p)) {
      // Fraction digits beyond the third do not count toward the milliseconds.
      if (++digits[group] <= (group == 3 ? 3 : 4)) {
        // Digits past the limit are still counted but not added, which keeps the value within 16
        // bits. In the first three groups the count then fails the check below; in the fraction,
        // ".12345" is cut to 123 milliseconds.
        values[group] = static_cast<uint16_t>(values[group] * 10 + (*p - '0'));
      }
    } else if (group < 3 && *p == kLeadIn[group + 1]) {
      ++group;
    } else {
      return kInvalidDateTime;
    }
  }
  const int groups = group + 1;
  for (int k = 0; k < groups; ++k) {
    const int least = k == 3 ? 1 : (twoDigits ? 2 : 1);
    const int most = k == 3 ? 5 : 2;
    // Also catches empty groups, as in "10::20" or a trailing separator, since their count is 0.
    if (digits[k] < least || digits[k] > most) return kInvalidDateTime;
  }
  int fewest = 2;
  int most = fractionAllowed ? 4 : 3;
  if (form == 1) {
    fewest = 3;
  } else if (form == 2) {
    most = 2;
  }
  if (groups < fewest || groups > most) return kInvalidDateTime;
  uint16_t millisecond = values[3];
  // Scales a short fraction to milliseconds: ".5" becomes 500 and, in the next step, ".25" becomes
  // 250.
  if (digits[3] == 1) millisecond = static_cast<uint16_t>(millisecond * 100);
  if (digits[3] == 2) millisecond = static_cast<uint16_t>(millisecond * 10);
  double result;
  if (TryEncodeTime(result, values[0], values[1], values[2], millisecond) != 0) {
    return kInvalidDateTime;
  }
  return result;
}

// Gives the offset as a fraction of a day, so "+01:00" is 1/24. Behind the sign exactly two
// digits, a colon and two digits are needed; "+0100" is refused. A failure leaves zone at 0, so
// the status has to be checked.
int16_t ParseZone(const char* text, double& zone) {
  zone = 0;
  if (text == nullptr) return -1;
  if (std::strcmp(text, "Z") == 0) return 0;
  if (!IsSignChar(text[0])) return -1;
  const double offset = ParseTime(text + 1, 2, true, false);
  // The test below 0 is what catches a failed ParseTime, since a parsed time is not negative.
  if (offset < 0 || offset > kMaximumZone) return -1;
  zone = text[0] == '-' ? -offset : offset;
  return 0;
}

const char* FindZoneDesignator(const char* text) {
  if (text == nullptr) return nullptr;
  for (; *text != 0; ++text) {
    if (*text == 'Z' || IsSignChar(*text)) return text;
  }
  return nullptr;
}

// The result is not brought back into one day: 00:30 at +02:00 converted to zone 0 is -0.0625, and
// ParseIsoDateTime relies on that to move the date. When either zone is unknown the value stays as
// it is.
double ConvertZone(double value, double fromZone, double toZone) {
  if (fromZone == kNoZone || toZone == kNoZone) return value;
  return value + toZone - fromZone;
}

double ParseIsoDate(const char* text, double* zone) {
  if (zone != nullptr) *zone = kNoZone;
  char buffer[kIsoTextLimit + 1];
  CopyIsoText(buffer, text);
  // The search starts at the tenth character so that the date's own hyphens are not taken for a
  // zone.
  if (std::strlen(buffer) >= 10) {
    // The designator is cut off in the local copy, so "2024-05-01+02:00" leaves "2024-05-01" for
    // the date parser. The zone is handed back and does not shift the date.
    if (char* designator = const_cast<char*>(FindZoneDesignator(buffer + 9))) {
      double found;
      if (ParseZone(designator, found) != 0) return kInvalidDateTime;
      if (zone != nullptr) *zone = found;
      *designator = 0;
    }
  }
  return ParseYmdDate(buffer);
}

double ParseIsoDateOnly(const char* text) { return ParseIsoDate(text, nullptr); }

double ParseIsoTime(const char* text, double* zone) {
  if (zone != nullptr) *zone = kNoZone;
  char buffer[kIsoTextLimit + 1];
  CopyIsoText(buffer, text);
  // A time has no hyphens of its own, so the search can start at the first character. An invalid
  // designator makes the whole time invalid.
  if (char* designator = const_cast<char*>(FindZoneDesignator(buffer))) {
    double found;
    if (ParseZone(designator, found) != 0) return kInvalidDateTime;
    if (zone != nullptr) *zone = found;
    *designator = 0;
  }
  // Seconds are required here and a fraction is allowed. The time is returned as written, in its
  // own zone.
  const double time = ParseTime(buffer, 1, true, true);
  return time < 0 ? kInvalidDateTime : time;
}

double ParseIsoTimeInZone(const char* text, double targetZone) {
  double zone;
  const double time = ParseIsoTime(text, &zone);
  // Failure has its own value from here on, because a correctly converted time can be negative.
  if (time < 0) return kInvalidConvertedTime;
  return ConvertZone(time, zone, targetZone);
}

double ParseIsoDateTime(const char* text, double targetZone) {
  char buffer[kIsoTextLimit + 1];
  CopyIsoText(buffer, text);
  char* separator = std::strchr(buffer, 'T');
  if (separator == nullptr) return kInvalidDateTime;
  *separator = 0;
  // Checked through the status, so that 1899-12-29 (serial -1) is a date here.
  double date;
  if (!ParseDateChecked(buffer, 2, date)) return kInvalidDateTime;
  // With target zone 0, "2024-01-01T00:30:00+02:00" gives date 45292 and time -0.0625, together
  // 45291.9375, which is 22:30 on 2023-12-31.
  const double time = ParseIsoTimeInZone(TrimLine(separator + 1, 3), targetZone);
  if (!(time > kInvalidConvertedTime)) return kInvalidDateTime;
  // A converted time below 0 or above 1 moves the day.
  return date + time;
}

int16_t FormatCompactDate(double serial, char* buffer, uint32_t size) {
  uint16_t year, month, day;
  if (DecodeDate(serial, year, month, day) != 0) return FailFormat(buffer, size);
  char text[32];
  const int length = FormatPadded(text, {{year, 4}, {month, 2}, {day, 2}});
  return PutFormatted(text, length, buffer, size);
}

int16_t FormatCompactTime(double serial, char* buffer, uint32_t size) {
  // DecodeTime would turn NaN into 0, so without this test an invalid serial would be written as
  // midnight.
  if (!std::isfinite(serial)) return FailFormat(buffer, size);
  uint16_t hour, minute, second;
  bool carried;
  TimeOfDay(serial, hour, minute, second, carried);
  char text[32];
  const int length = FormatPadded(text, {{hour, 2}, {minute, 2}, {second, 2}});
  return PutFormatted(text, length, buffer, size);
}

int16_t FormatCompactDateTime(double serial, char* buffer, uint32_t size) {
  if (!std::isfinite(serial)) return FailFormat(buffer, size);
  uint16_t hour, minute, second;
  bool carried;
  // The time is decoded before the date because its rounding can move the day: 45291.999999999 is
  // less than a tenth of a millisecond short of midnight and is written as 20240101000000.
  TimeOfDay(serial, hour, minute, second, carried);
  uint16_t year, month, day;
  if (DecodeDate(DatePart(serial) + (carried ? 1 : 0), year, month, day) != 0) {
    return FailFormat(buffer, size);
  }
  char text[48];
  const int length = FormatPadded(
      text, {{year, 4}, {month, 2}, {day, 2}, {hour, 2}, {minute, 2}, {second, 2}});
  return PutFormatted(text, length, buffer, size);
}

int16_t ParseCompactDate(const char* text, double& result) {
  // The length is checked first, so the fixed offsets used below lie within the text.
  if (text == nullptr || std::strlen(text) != 8 || !AllDigits(text, 8)) return -1;
  return TryEncodeDate(DigitsValue(text, 4), DigitsValue(text + 4, 2), DigitsValue(text + 6, 2),
                       result);
}

int16_t ParseCompactTime(const char* text, double& result) {
  if (text == nullptr) return -1;
  const size_t length = std::strlen(text);
  if ((length != 4 && length != 6) || !AllDigits(text, length)) return -1;
  // The four-digit form has no seconds, so "1430" means 14:30:00.
  const uint16_t second = length == 6 ? DigitsValue(text + 4, 2) : 0;
  return TryEncodeTime(result, DigitsValue(text, 2), DigitsValue(text + 2, 2), second, 0);
}

int16_t ParseCompactDateTime(const char* text, double& result) {
  if (text == nullptr) return -1;
  const size_t length = std::strlen(text);
  if (length != 12 && length != 14) return -1;
  double time;
  // The time is the tail of the text and can be parsed in place; its own length check accepts the
  // 4 or 6 characters left after the date.
  if (ParseCompactTime(text + 8, time) != 0) return -1;
  // The date needs a terminated copy because ParseCompactDate insists on a text of exactly eight
  // characters.
  char datePart[9];
  CopyBounded(datePart, text, 8);
  double date;
  if (ParseCompactDate(datePart, date) != 0) return -1;
  // Set after both parts have succeeded, so a failure leaves result unchanged; "202401011200"
  // gives 45292.5.
  result = date + time;
  return 0;
}
