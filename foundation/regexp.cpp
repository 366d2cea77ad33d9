// REGEXP: one compiled POSIX extended regular expression, optionally case-insensitive, that
// matches a text only when it covers the whole text; compiled and matched in the C locale.
#include "foundation/regexp.h"

#include <cstring>

#include "foundation/c_locale.h"

uint16_t REGEXP::Compile(const char* pattern, bool ignoreCase) {
  Release();
  if (pattern == nullptr) pattern = "";
  // Bracket classes, case folding and the byte-per-character reading depend on the locale at
  // compile and at match time.
  CLocaleScope scope;
  const int error = regcomp(&compiled_, pattern, REG_EXTENDED | (ignoreCase ? REG_ICASE : 0));
  state_ = error == 0 ? kCompiled : static_cast<uint16_t>(~static_cast<uint16_t>(error));
  if (state_ == kCompiled) EnterPool();
  return state_;
}

bool REGEXP::Match(const char* text) const {
  if (state_ != kCompiled || text == nullptr) return false;
  CLocaleScope scope;
  regmatch_t match[1];
  if (regexec(&compiled_, text, 1, match, 0) != 0) return false;
  return match[0].rm_so == 0 && static_cast<size_t>(match[0].rm_eo) == std::strlen(text);
}

void REGEXP::Release() {
  // A failed compile leaves nothing to free, and freeing it is not defined.
  if (state_ == kCompiled) regfree(&compiled_);
  state_ = kNotCompiled;
}
