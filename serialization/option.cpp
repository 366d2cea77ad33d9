/*
 * Parses and describes single command options. Parse gets the text just behind the option's letter
 * and answers how many characters it used, which tells the caller where the next option starts. A
 * rejected value leaves the stored one as it was, so the default given at construction holds until
 * a parse succeeds. Each Print wraps the names, the kind and the description into one message.
 */
#include "serialization/option.h"

#include <cstring>

#include "foundation/c_locale.h"
#include "foundation/message_handler.h"

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Folds A to Z only, independent of the locale.
char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

BASE_OPTION::BASE_OPTION(char letter, const char* description, const char* longName)
    : letter_(letter),
      longName_(longName),
      description_(description != nullptr ? description : "") {}

void BASE_OPTION::Print(MESSAGE_HANDLER* handler) {
  handler->BeginMessage(kMessageInformation);
  PrintNames(handler);
  handler->Printf(": %s\n", description_);
  handler->EndMessage();
}

// Letter b with long name blank gives "b/blank"; with only one of the two the slash is dropped. It
// opens no message itself, so callers do that first.
void BASE_OPTION::PrintNames(MESSAGE_HANDLER* handler) {
  if (letter_ != 0) handler->Printf("%c", letter_);
  if (letter_ != 0 && longName_ != nullptr) handler->Write("/");
  if (longName_ != nullptr) handler->Printf("%s", longName_);
}

FLAG_OPTION::FLAG_OPTION(char letter, const char* description, int16_t defaultValue,
                         const char* longName)
    : BASE_OPTION(letter, description, longName), value_(defaultValue) {}

int32_t FLAG_OPTION::Parse(const char* text, MESSAGE_HANDLER* handler) {
  switch (text[0]) {
    case ':':
    case '=':
      // Only one character of the value is used: "=yes" answers 2, and the caller goes on at "es"
      // as if those were further options.
      switch (ToLower(text[1])) {
        case 'y':
        case 't':
          value_ = 1;
          return 2;
        case 'n':
        case 'f':
          value_ = 0;
          return 2;
        default:
          handler->Error("Invalid value");
          return -1;
      }
    case '+':
      value_ = 1;
      return 1;
    // A hyphen directly behind the letter belongs to the flag: in "a-b" it switches a off, while
    // in "a -b" the blank leaves a on.
    case '-':
      value_ = 0;
      return 1;
    // Nothing is consumed here, so flags can be run together: "ab" sets a, then b is looked up as
    // the next option.
    default:
      value_ = 1;
      return 0;
  }
}

void FLAG_OPTION::Print(MESSAGE_HANDLER* handler) {
  handler->BeginMessage(kMessageInformation);
  PrintNames(handler);
  handler->Printf(" Flag: %s\n", description_);
  handler->EndMessage();
}

INT_OPTION::INT_OPTION(char letter, const char* description, int32_t defaultValue, int32_t minimum,
                       int32_t maximum, const char* longName)
    : BASE_OPTION(letter, description, longName),
      value_(defaultValue),
      minimum_(minimum),
      maximum_(maximum) {}

int32_t INT_OPTION::Parse(const char* text, MESSAGE_HANDLER* handler) {
  const bool signed_ = text[0] == '+' || text[0] == '-';
  // A digit must follow at once or behind one sign, so a blank before the number or a sign alone
  // is refused.
  if (!IsDigit(text[signed_ ? 1 : 0])) {
    handler->Error("Error: No value provided\n");
    return -1;
  }
  // The whole number is read before the range check, so that one beyond 32 bits is out of
  // range instead of being cut to a value that might lie inside it.
  int64_t number = 0;
  const char* end = text;
  const bool read = ParseInt64(text, number, &end);
  if (!read || number < minimum_ || number > maximum_) {
    handler->Error("Error: Out of range\n");
    return -1;
  }
  // The cast loses nothing, since the number lies between two 32-bit limits.
  value_ = static_cast<int32_t>(number);
  return static_cast<int32_t>(end - text);
}

void INT_OPTION::Print(MESSAGE_HANDLER* handler) {
  handler->BeginMessage(kMessageInformation);
  PrintNames(handler);
  handler->Write(" Int");
  // The range is shown as soon as one limit is narrower than the full 32-bit range, and then both
  // limits are printed.
  if (minimum_ != INT32_MIN || maximum_ != INT32_MAX) {
    handler->Printf(" [%ld, %ld]", static_cast<long>(minimum_), static_cast<long>(maximum_));
  }
  handler->Printf(": %s\n", description_);
  handler->EndMessage();
}
