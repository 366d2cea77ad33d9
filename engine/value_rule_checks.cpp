// The conditional-value and integer-range rule-table families of the warning checks:
// IFVALUE1.CSV, IFVALUE2.CSV, IFVALUE3.CSV and INTRANGE.CSV.
//
// Columns of a data row beyond the common 0 to 4 (0 field A, 1 list, 2 message number,
// 3 message type, 4 not interpreted); a token column is trimmed of blanks and a trailing line
// feed, every other column is used as written, and columns not listed are not interpreted:
//
//   IFVALUE1.CSV   5 token, 6 text, 7 country condition (trimmed), 8 tag field, 9 country field
//   IFVALUE2.CSV   5 token A, 6 field B, 7 list B, 9 token B, 10 text, 11 tag field
//   IFVALUE3.CSV   5 token A, 6 field B, 8 token B1, 9 token B2, 10 token B3, 11 text,
//                  12 tag field (column 1 is not used)
//   INTRANGE.CSV   5 lowest value, 6 highest value, 7 text
//
// A finding is filed under the tag field when the row names one, else under column 0.
#include <cstdio>
#include <cstring>

#include "engine/decimal_number.h"
#include "engine/field_status_store.h"
#include "engine/qrv_warning_checks_runner.h"
#include "foundation/bounded_text.h"
#include "foundation/date_time.h"
#include "foundation/text_utilities.h"

namespace {

constexpr int16_t kTrimBlanksAndLineFeed = 3;
constexpr uint16_t kPriorYear = 1993;

bool Is(const char* token, const char* word) { return std::strcmp(token, word) == 0; }

// The token from its position at on, or its end for a shorter token: the number after a "> " or
// "<> " prefix reads as 0 when the token stops before it, without reading past its end.
const char* TokenTail(const char* token, size_t at) {
  const size_t length = std::strlen(token);
  return token + (at < length ? at : length);
}

// The comma-separated numbers of a list, each read as a rule number; an empty list holds none.
bool IsInNumberList(int32_t value, const char* list) {
  if (list[0] == 0) return false;
  for (const char* part = list;; ++part) {
    if (ReadDecimalNumber(part) == value) return true;
    part = std::strchr(part, ',');
    if (part == nullptr) return false;
  }
}

// The year of a date field's serial (0 for a serial outside the calendar).
uint16_t YearOf(SCHEMA_FIELD* field) {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  DecodeDate(field->GetDateTime(), year, month, day);
  return year;
}

bool StartsWith849(SCHEMA_FIELD* field) {
  const STANDARD_READ_BUFFER text = field->GetTextBuffer();
  return std::strncmp(TextOrEmpty(text.Text()), "849", 3) == 0;
}

bool NotFailed(SCHEMA_FIELD* field) { return IsFieldFailed(field) == 0; }

// One or two characters, all decimal digits.
bool IsShortNumber(const char* token) {
  const size_t length = std::strlen(token);
  return length >= 1 && length <= 2 && IsAsciiDigit(token[0]) &&
         (length == 1 || IsAsciiDigit(token[1]));
}

// Most number and date forms compare a field only while it holds a value: a blank, unknown or
// inappropriate field reads as 0, which is no value of the record.
bool HasValue(SCHEMA_FIELD* field) { return field->IsValued() != 0; }

}  // namespace

int16_t QRV_WARNING_CHECKS_RUNNER::EvaluateValueToken(SCHEMA_FIELD* field, const char* token,
                                                      int16_t inList) {
  bool holds;
  if (Is(token, "<Blank>")) {
    // In a list the modified mark tells nothing: every blank item is blank.
    holds = field->IsBlank() != 0 &&
            (inList != 0 ? IsFieldBiu3(field) == 0 : field->IsModified() == 0 && NotFailed(field));
  } else if (Is(token, "<Not Recorded>")) {
    holds = field->IsBlank() != 0 && NotFailed(field) &&
            (inList != 0 ? IsFieldBiu3(field) != 0 : field->IsModified() != 0);
  } else if (Is(token, "<Not Known>")) {
    holds = field->IsUnknown() != 0 && NotFailed(field);
  } else if (Is(token, "<849.x>")) {
    holds = StartsWith849(field);
  } else if (Is(token, "<Not Applicable>")) {
    holds = field->IsInappropriate() != 0 && NotFailed(field);
  } else if (Is(token, "<Not Blank>")) {
    holds = HasKnownValue(field) != 0;
  } else if (Is(token, "<Not Biu =1>")) {
    holds = field->IsInappropriate() == 0;
  } else if (Is(token, "<Not Biu =2>")) {
    holds = field->IsUnknown() == 0;
  } else if (token[0] == '>') {
    // "> 60": the two characters of the sign and its separator come before the number.
    holds = HasValue(field) && field->GetLong() > ReadDecimalNumber(TokenTail(token, 2));
  } else if (Is(token, "<prior to 1993>")) {
    holds = HasValue(field) && YearOf(field) < kPriorYear;
  } else {
    holds = HasValue(field) && field->GetLong() == ReadDecimalNumber(token);
  }
  return holds ? 1 : 0;
}

int16_t QRV_WARNING_CHECKS_RUNNER::EvaluatePairToken(SCHEMA_FIELD* field, const char* token) {
  bool holds;
  if (Is(token, "<Blank>")) {
    holds = field->IsBlank() != 0 && field->IsModified() == 0 && NotFailed(field);
  } else if (Is(token, "<Not Blank>")) {
    holds = HasKnownValue(field) != 0 && NotFailed(field);
  } else if (Is(token, "<Not Biu =1>")) {
    holds = field->IsInappropriate() == 0;
  } else if (Is(token, "<Not Biu =2>")) {
    holds = field->IsUnknown() == 0;
  } else if (Is(token, "<Not Applicable>")) {
    holds = field->IsInappropriate() != 0 && NotFailed(field);
  } else if (Is(token, "<Not Known>")) {
    holds = field->IsUnknown() != 0 && NotFailed(field);
  } else if (std::strncmp(token, "<>", 2) == 0) {
    // "<> 1,2" and "<> 3": the list or number starts behind the prefix and its separator. This
    // and the next two forms compare the number of the field in whatever state it is, a field
    // without a value reading as 0: installations' rules rely on "<> 1,2" holding for a blank
    // field and on "0" matching one.
    const char* rest = TokenTail(token, 3);
    const int32_t value = field->GetLong();
    holds = std::strchr(token, ',') != nullptr ? !IsInNumberList(value, rest)
                                               : value != ReadDecimalNumber(rest);
  } else if (std::strchr(token, ',') != nullptr) {
    holds = IsInNumberList(field->GetLong(), token);
  } else if (IsShortNumber(token)) {
    holds = field->GetLong() == ReadDecimalNumber(token);
  } else {
    holds = HasValue(field) && field->GetLong() == ReadDecimalNumber(token);
  }
  return holds ? 1 : 0;
}

int16_t QRV_WARNING_CHECKS_RUNNER::EvaluateAlternativeToken(SCHEMA_FIELD* field,
                                                            const char* token) {
  bool holds = false;
  if (Is(token, "<Blank>")) {
    holds = field->IsBlank() != 0 && field->IsModified() == 0 && NotFailed(field);
  } else if (Is(token, "<Not Recorded>")) {
    holds = field->IsBlank() != 0 && field->IsModified() != 0 && NotFailed(field);
  } else if (Is(token, "<Not Applicable>")) {
    holds = field->IsInappropriate() != 0 && NotFailed(field);
  } else if (Is(token, "<Not Known>")) {
    holds = field->IsUnknown() != 0 && NotFailed(field);
  }
  return holds ? 1 : 0;
}

void QRV_WARNING_CHECKS_RUNNER::ReportIfValue(SCHEMA_FIELD* field, const char* token,
                                              const char* text, int16_t inList) {
  if (EvaluateValueToken(field, token, inList) != 0) ReportRuleRow(ValueRuleTag(), text);
}

void QRV_WARNING_CHECKS_RUNNER::ReportBlankForEmptyList(const char* token, const char* text) {
  if (Is(token, "<Blank>")) ReportRuleRow(ValueRuleTag(), text);
}

void QRV_WARNING_CHECKS_RUNNER::ReportIfBothValues(SCHEMA_FIELD* fieldA, const char* tokenA,
                                                   SCHEMA_FIELD* fieldB, const char* tokenB,
                                                   const char* text) {
  if (EvaluatePairToken(fieldA, tokenA) != 0 && EvaluatePairToken(fieldB, tokenB) != 0) {
    ReportRuleRow(ValueRuleTag(), text);
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckIfValue1Table() {
  RULE_COLUMN token;
  RULE_COLUMN condition;
  WalkRuleTable(kIfValue1Table, [&](QRV_PARAMETER_SERVER* table) {
    messageTagField_[0] = 0;
    countryField_[0] = 0;
    ReadRuleColumn(table, 5, token);
    TrimLine(token, kTrimBlanksAndLineFeed);
    ReadRuleColumn(table, 6, messageText_);
    ReadRuleColumn(table, 7, condition);
    TrimLine(condition, kTrimBlanksAndLineFeed);
    ReadRuleColumn(table, 8, messageTagField_);
    ReadRuleColumn(table, 9, countryField_);
    // A row for some countries only is passed over, before its fields are looked up, for a
    // record of any other.
    if (condition[0] != 0 && country_.IsCountryInClass(fieldName_, condition, countryField_) == 0 &&
        country_.IsCountryEqual(fieldName_, condition, countryField_) == 0) {
      return;
    }
    SCHEMA_FIELD* field = RuleField(fieldName_);
    if (listName_[0] == 0) {
      ReportIfValue(field, token, messageText_, 0);
      return;
    }
    SCHEMA_REPEATING_FIELD* list = GetRepeatingField(record_, listName_);
    ForEachRow(*list, [&] { ReportIfValue(field, token, messageText_, 1); });
    // A list without items is itself what a "<Blank>" row looks for.
    if (list->Count() == 0) ReportBlankForEmptyList(token, messageText_);
  });
}

void QRV_WARNING_CHECKS_RUNNER::CheckIfValue2Table() {
  RULE_COLUMN tokenA;
  RULE_COLUMN fieldBPath;
  RULE_COLUMN listBPath;
  RULE_COLUMN tokenB;
  WalkRuleTable(kIfValue2Table, [&](QRV_PARAMETER_SERVER* table) {
    ReadRuleColumn(table, 5, tokenA);
    TrimLine(tokenA, kTrimBlanksAndLineFeed);
    ReadRuleColumn(table, 6, fieldBPath);
    ReadRuleColumn(table, 7, listBPath);
    ReadRuleColumn(table, 9, tokenB);
    TrimLine(tokenB, kTrimBlanksAndLineFeed);
    ReadRuleColumn(table, 10, messageText_);
    ReadRuleColumn(table, 11, messageTagField_);
    SCHEMA_FIELD* fieldA = RuleField(fieldName_);
    SCHEMA_FIELD* fieldB = RuleField(fieldBPath);
    const char* listPath = listName_[0] != 0 ? listName_ : listBPath;
    if (listName_[0] != 0 && listBPath[0] != 0 && std::strcmp(listName_, listBPath) != 0) {
      // One walk cannot pair the items of two lists.
      std::printf(
          "Warning, operation unsupported: cannot compare different list fields "
          "(rule %s)\n",
          messageNumber_);
      return;
    }
    const auto test = [&] { ReportIfBothValues(fieldA, tokenA, fieldB, tokenB, messageText_); };
    ForEachListItem(listPath, test);
  });
}

void QRV_WARNING_CHECKS_RUNNER::CheckIfValue3Table() {
  RULE_COLUMN tokenA;
  RULE_COLUMN fieldBPath;
  RULE_COLUMN tokensB[3];
  WalkRuleTable(kIfValue3Table, [&](QRV_PARAMETER_SERVER* table) {
    ReadRuleColumn(table, 5, tokenA);
    TrimLine(tokenA, kTrimBlanksAndLineFeed);
    ReadRuleColumn(table, 6, fieldBPath);
    for (uint16_t i = 0; i < 3; ++i) {
      ReadRuleColumn(table, static_cast<uint16_t>(8 + i), tokensB[i]);
      TrimLine(tokensB[i], kTrimBlanksAndLineFeed);
    }
    ReadRuleColumn(table, 11, messageText_);
    ReadRuleColumn(table, 12, messageTagField_);
    SCHEMA_FIELD* fieldA = RuleField(fieldName_);
    SCHEMA_FIELD* fieldB = RuleField(fieldBPath);
    if (EvaluateAlternativeToken(fieldA, tokenA) == 0) return;
    for (const RULE_COLUMN& tokenB : tokensB) {
      if (EvaluateAlternativeToken(fieldB, tokenB) != 0) {
        ReportRuleRow(ValueRuleTag(), messageText_);
        return;
      }
    }
  });
}

void QRV_WARNING_CHECKS_RUNNER::CheckIntegerRangeTable() {
  RULE_COLUMN lowestColumn;
  RULE_COLUMN highestColumn;
  WalkRuleTable(kIntegerRangeTable, [&](QRV_PARAMETER_SERVER* table) {
    ReadRuleColumn(table, 5, lowestColumn);
    ReadRuleColumn(table, 6, highestColumn);
    ReadRuleColumn(table, 7, messageText_);
    // Kept in 16 bits as the rule files have always been read: both bounds lie from 0 to 65535,
    // a written -1 being 65535, and an empty column 0.
    const auto lowest = static_cast<uint16_t>(RuleNumber(lowestColumn));
    const auto highest = static_cast<uint16_t>(RuleNumber(highestColumn));
    SCHEMA_FIELD* field = RuleField(fieldName_);
    ForEachListItem(listName_, [&] {
      if (HasKnownValue(field) == 0) return;
      const int32_t value = field->GetLong();
      if (value < lowest || value > highest) ReportRuleRow(fieldName_, messageText_);
    });
  });
}
