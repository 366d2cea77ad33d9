// OPTIONS_PROCESSOR: parses a command's option text (one letter per option, each optionally
// followed by its value) against a table of options, reporting errors and the usage listing.
#pragma once

#include <cstdint>

class BASE_OPTION;
class MESSAGE_HANDLER;

class OPTIONS_PROCESSOR {
 public:
  // options is ended by a null pointer; neither it nor the handler is owned.
  OPTIONS_PROCESSOR(BASE_OPTION** options, MESSAGE_HANDLER* handler, int16_t ignoreCase);
  OPTIONS_PROCESSOR(const OPTIONS_PROCESSOR&) = delete;
  OPTIONS_PROCESSOR& operator=(const OPTIONS_PROCESSOR&) = delete;

  // 0 when the whole text was accepted; -1 after the first error, the values parsed before it
  // kept. A blank, tab, line end, comma, semicolon, hyphen or slash that is no option's letter
  // is skipped.
  int16_t Parse(const char* text);
  // "options:" and, one indentation level deeper, the usage line of every option.
  void PrintUsage();
  // The first option bearing the letter (A-Z folded when ignoring case), or null.
  BASE_OPTION* FindOption(char letter);

 private:
  BASE_OPTION** options_;
  MESSAGE_HANDLER* handler_;
  int16_t ignoreCase_;
};
