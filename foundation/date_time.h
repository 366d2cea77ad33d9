// Serial date-times (days since 1899-12-30 plus the fraction of the day) with the calendar
// arithmetic, the numeric, ISO 8601 and compact parsers, the compact formatters and time zones.
#pragma once

#include <cstdint>

// A serial is the plain sum of its day and its time of day, before 1899-12-30 too, so that serials
// compare and subtract as moments: 1899-12-29 06:00 is -1 + 0.25 = -0.75. The day is therefore the
// floor of a serial, not its truncation, and the time of day is what lies above the floor.

// The failure markers of the parsers that answer a value.
inline constexpr double kInvalidDateTime = -1.0;
inline constexpr double kInvalidConvertedTime = -2.0;
// A zone is a signed fraction of a day; kNoZone means that no zone was given.
inline constexpr double kNoZone = -1.0;
inline constexpr double kMaximumZone = 14.0 / 24.0;
inline constexpr int32_t kMillisecondsPerDay = 86400000;
// Day number (0001-01-01 is day 1) of serial 0.
inline constexpr int32_t kDayNumberOfSerialZero = 693594;

// Buffer sizes that hold the compact forms with their terminating zero (years up to 9999).
inline constexpr uint32_t kCompactDateSize = 9;
inline constexpr uint32_t kCompactTimeSize = 7;
inline constexpr uint32_t kCompactDateTimeSize = 15;

bool IsLeapYear(uint16_t year);

// No checks: a month outside 1-12 or a day beyond the month counts on into the next months.
double EncodeDate(uint16_t year, uint16_t month, uint16_t day);
// 0, or -1 (result untouched) unless year >= 1, month 1-12 and day 1 to the month's length.
int16_t TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, double& result);
// 0, or -1 with all parts 0 for a serial before 0001-01-01, beyond 65535-12-31 or not a number.
int16_t DecodeDate(double serial, uint16_t& year, uint16_t& month, uint16_t& day);
// The day (the floor of the serial) and the time of day above it, from 0 up to 1.
double DatePart(double serial);
double TimePart(double serial);

double EncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond);
// 0, or -1 (result untouched) unless hour < 24, minute < 60 and second < 60; milliseconds are
// not checked.
int16_t TryEncodeTime(double& result, uint16_t hour, uint16_t minute, uint16_t second,
                      uint16_t millisecond);
// Rounds to the nearest millisecond; a fraction that rounds up to a whole day gives hour 24. A
// negative fraction is a time of the day before and reads as its time of day (-0.25 is 18:00);
// the hour saturates at 65,535.
void DecodeTime(double fraction, uint16_t& hour, uint16_t& minute, uint16_t& second,
                uint16_t& millisecond);

// Three groups of 1 to 4 digits separated by / or -, in the order 0 month/day/year,
// 1 day/month/year or 2 year/month/day; kInvalidDateTime otherwise.
double ParseDate(const char* text, int16_t order);
double ParseYmdDate(const char* text);
// Below 30 gets 2000 added, 30 to 99 gets 1900, larger years stay.
uint16_t ExpandTwoDigitYear(uint16_t year);
// hh:mm:ss.fff with the group counts of the form (1: 3, or 4 with a fraction; 2: exactly 2;
// others 2 to 3, or 2 to 4 with a fraction); kInvalidDateTime otherwise.
double ParseTime(const char* text, int16_t form, bool twoDigits, bool fractionAllowed);

// The ISO parsers use the first 64 characters. zone, when given, receives the zone or kNoZone.
double ParseIsoDate(const char* text, double* zone);
double ParseIsoDateOnly(const char* text);
double ParseIsoTime(const char* text, double* zone);
// The time converted from its own zone into target (which may leave 0 to 1), or
// kInvalidConvertedTime.
double ParseIsoTimeInZone(const char* text, double targetZone);
double ParseIsoDateTime(const char* text, double targetZone);
// "Z", or + or - with hh:mm of at most 14:00; -1 with zone 0 otherwise.
int16_t ParseZone(const char* text, double& zone);
// The first Z, + or -, or null.
const char* FindZoneDesignator(const char* text);
// value + to - from; the value unchanged when either zone is kNoZone.
double ConvertZone(double value, double fromZone, double toZone);

// The compact forms: "%04u%02u%02u", "%02u%02u%02u" and the two together. A formatter answers
// 0, or -1 with an empty text (for size 1 or more) when the serial holds no date from 0001 to
// 65535 or the text does not fit in size bytes. A time that rounds up to 24:00:00 is written as
// 00:00:00 of the next day.
int16_t FormatCompactDate(double serial, char* buffer, uint32_t size);
int16_t FormatCompactTime(double serial, char* buffer, uint32_t size);
int16_t FormatCompactDateTime(double serial, char* buffer, uint32_t size);
// Exactly 8 digits; 4 or 6 digits; 12 or 14 characters. 0, or -1 with result untouched.
int16_t ParseCompactDate(const char* text, double& result);
int16_t ParseCompactTime(const char* text, double& result);
int16_t ParseCompactDateTime(const char* text, double& result);
