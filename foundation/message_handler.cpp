/*
 * Counts messages by kind and passes their text to whichever destination a handler's Write
 * provides. Error, Warning and Info run BeginMessage, VPrintf and EndMessage in that order, so
 * counting and indenting come before the text and any flush after it. Printf only adds text and
 * leaves the counts alone. One process-wide pointer holds the default handler, set by the Create
 * functions.
 */
#include "foundation/message_handler.h"

#include <cstdio>
#include <cstring>

#include "foundation/file_layer.h"
#include "foundation/text_cache.h"

MESSAGE_HANDLER* DefaultMessageHandler = nullptr;

namespace {
constexpr uint16_t kMaxIndentLevel = 64;
constexpr uint16_t kSpacesPerLevel = 4;
}  // namespace

// The BASE_MESSAGE_HANDLER constructor also runs this; its virtual calls then reach that class's
// versions, not overrides in classes derived from it.
void MESSAGE_HANDLER::Reset() {
  errors_ = 0;
  warnings_ = 0;
  total_ = 0;
  SetIndent(0);
  CountsChanged();
}

// Information has no counter of its own: one error and two information messages give 1 error and a
// total of 3.
void MESSAGE_HANDLER::BeginMessage(int16_t kind) {
  if (kind == kMessageWarning) ++warnings_;
  if (kind == kMessageError) ++errors_;
  ++total_;
  CountsChanged();
}

void MESSAGE_HANDLER::VPrintf(const char* format, va_list arguments) {
  // The library's handler when no debug log is asked for: every record's checks write lines to
  // it that nobody reads.
  if (DiscardsTexts()) return;
  char text[kMaxMessageText + 1];
  std::vsnprintf(text, sizeof text, format, arguments);
  Write(text);
}

void MESSAGE_HANDLER::Printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  VPrintf(format, arguments);
  va_end(arguments);
}

void MESSAGE_HANDLER::Error(const char* format, ...) {
  BeginMessage(kMessageError);
  va_list arguments;
  va_start(arguments, format);
  VPrintf(format, arguments);
  va_end(arguments);
  EndMessage();
}

void MESSAGE_HANDLER::Warning(const char* format, ...) {
  BeginMessage(kMessageWarning);
  va_list arguments;
  va_start(arguments, format);
  VPrintf(format, arguments);
  va_end(arguments);
  EndMessage();
}

void MESSAGE_HANDLER::Info(const char* format, ...) {
  BeginMessage(kMessageInformation);
  va_list arguments;
  va_start(arguments, format);
  VPrintf(format, arguments);
  va_end(arguments);
  EndMessage();
}

void BASE_MESSAGE_HANDLER::BeginMessage(int16_t kind) {
  MESSAGE_HANDLER::BeginMessage(kind);
  WriteIndent();
}

void BASE_MESSAGE_HANDLER::WriteIndent() {
  // The cap keeps the count at 256 or less, which fits the 257-byte buffer with its closing zero.
  // Level 3 gives 12 spaces.
  const uint16_t level = indent_ < kMaxIndentLevel ? indent_ : kMaxIndentLevel;
  if (level == 0) return;
  char spaces[kMaxIndentLevel * kSpacesPerLevel + 1];
  const size_t count = size_t{level} * kSpacesPerLevel;
  std::memset(spaces, ' ', count);
  spaces[count] = 0;
  Write(spaces);
}

void TEXT_CACHE_BASED_MESSAGE_HANDLER::Write(const char* text) {
  // The pointer is null until a derived constructor sets it; text written before that is dropped.
  if (cache_ != nullptr) cache_->PutString(text);
}

FILE_BASED_MESSAGE_HANDLER::FILE_BASED_MESSAGE_HANDLER(const char* fileName) {
  cache_ = new (PoolOf(this)) TEXT_CACHE(fileName, kOpenWriteNew, kStandardWindow, nullptr,
                                         kCacheStandardFlags);
}

FILE_BASED_MESSAGE_HANDLER::~FILE_BASED_MESSAGE_HANDLER() { delete cache_; }

DEBUG_FILE_BASED_MESSAGE_HANDLER::DEBUG_FILE_BASED_MESSAGE_HANDLER(const char* fileName) {
  cache_ = new (PoolOf(this)) TEXT_CACHE(fileName, kOpenWriteNew, kStandardWindow, nullptr,
                                         kCacheStandardFlags);
}

DEBUG_FILE_BASED_MESSAGE_HANDLER::~DEBUG_FILE_BASED_MESSAGE_HANDLER() { delete cache_; }

void DEBUG_FILE_BASED_MESSAGE_HANDLER::Write(const char* text) { cache_->PutString(text); }

// Text sent through Printf alone does not reach this flush until a later message ends.
void DEBUG_FILE_BASED_MESSAGE_HANDLER::EndMessage() { cache_->Flush(); }

// The pointer is simply replaced, so an existing handler has to go through
// DeleteDefaultMessageHandler first.
void CreateNoMessageHandler(POOL* pool) { DefaultMessageHandler = new (pool) NO_MESSAGE_HANDLER(); }

void CreateDebugMessageHandler(POOL* pool, const char* fileName) {
  DefaultMessageHandler = new (pool) DEBUG_FILE_BASED_MESSAGE_HANDLER(fileName);
}

void DeleteDefaultMessageHandler() {
  delete DefaultMessageHandler;
  // Clearing the pointer makes a repeated call harmless, as deleting null does nothing.
  DefaultMessageHandler = nullptr;
}

void CreateLibraryMessageHandler(POOL* pool, const char* logName) {
  if (FileAccess(kDebugFlagFile, 0) == 0) {
    CreateDebugMessageHandler(pool, logName);
  } else {
    CreateNoMessageHandler(pool);
  }
}
