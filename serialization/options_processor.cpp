/*
 * Walks an option text from left to right, matching each character against the option table and
 * letting the matching option consume its own value. Characters that match no option are skipped
 * if they are separators and otherwise end the parse with an error and the usage listing. The
 * options keep the results; the processor holds only the table, the handler and the case rule.
 */
#include "serialization/options_processor.h"

#include <cstring>

#include "foundation/message_handler.h"
#include "serialization/option.h"

namespace {
constexpr const char* kSkippedSeparators = " \t\n\r,;-/";
char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

OPTIONS_PROCESSOR::OPTIONS_PROCESSOR(BASE_OPTION** options, MESSAGE_HANDLER* handler,
                                     int16_t ignoreCase)
    : options_(options), handler_(handler), ignoreCase_(ignoreCase) {}

BASE_OPTION* OPTIONS_PROCESSOR::FindOption(char letter) {
  if (options_ == nullptr || letter == 0) return nullptr;
  for (BASE_OPTION** option = options_; *option != nullptr; ++option) {
    const char own = (*option)->Letter();
    // An option without a letter cannot be selected from the text, yet it still appears in the
    // usage listing.
    if (own == 0) continue;
    if (own == letter || (ignoreCase_ != 0 && ToLower(own) == ToLower(letter))) return *option;
  }
  return nullptr;
}

int16_t OPTIONS_PROCESSOR::Parse(const char* text) {
  if (text == nullptr) return 0;
  const char* at = text;
  while (*at != 0) {
    // Options are looked up before separators, so an option may use a separator such as the hyphen
    // as its letter.
    BASE_OPTION* option = FindOption(*at);
    if (option != nullptr) {
      const int32_t used = option->Parse(at + 1, handler_);
      if (used < 0) {
        // Only the usage of the option that failed is shown, not the whole list.
        option->Print(handler_);
        return -1;
      }
      // One for the letter plus its value: for "a=y b", flag a uses 2 characters and the walk
      // resumes at the blank.
      at += 1 + used;
      continue;
    }
    if (std::strchr(kSkippedSeparators, *at) != nullptr) {
      ++at;
      continue;
    }
    handler_->Error("Unknown option %c\n", *at);
    PrintUsage();
    return -1;
  }
  return 0;
}

void OPTIONS_PROCESSOR::PrintUsage() {
  handler_->Info("options:\n");
  const uint16_t indent = handler_->GetIndent();
  handler_->SetIndent(static_cast<uint16_t>(indent + 1));
  if (options_ != nullptr) {
    for (BASE_OPTION** option = options_; *option != nullptr; ++option) (*option)->Print(handler_);
  }
  handler_->SetIndent(indent);
}
