// Message handlers, the system's logging interface: messages of three kinds are counted, can be
// indented, and their text goes to a file, the library's debug log, or nowhere.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "foundation/pool.h"

class TEXT_CACHE;

inline constexpr int16_t kMessageInformation = 0;
inline constexpr int16_t kMessageWarning = 1;
inline constexpr int16_t kMessageError = 2;

// A formatted text is cut to this many characters.
inline constexpr uint32_t kMaxMessageText = 1023;

class MESSAGE_HANDLER : public NEW_VIA_POOL {
 public:
  MESSAGE_HANDLER() = default;
  MESSAGE_HANDLER(const MESSAGE_HANDLER&) = delete;
  MESSAGE_HANDLER& operator=(const MESSAGE_HANDLER&) = delete;

  virtual ~MESSAGE_HANDLER() = default;
  virtual void Reset();
  virtual void BeginMessage(int16_t kind);
  virtual void EndMessage() {}
  virtual void WriteIndent() {}
  virtual void SetIndent(uint16_t /*level*/) {}
  virtual uint16_t GetIndent() { return 0; }
  // A notification point after every change of the counts.
  virtual void CountsChanged() {}
  virtual void Write(const char* text) = 0;
  // A handler whose Write throws every text away: the texts are then not even formatted (the
  // counts are kept all the same).
  virtual bool DiscardsTexts() const { return false; }

  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void VPrintf(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));
  void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Info(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void IncreaseIndent() { SetIndent(static_cast<uint16_t>(GetIndent() + 1)); }
  void DecreaseIndent() { SetIndent(static_cast<uint16_t>(GetIndent() - 1)); }
  void ResetIndent() { SetIndent(0); }

  uint16_t Errors() const { return errors_; }
  uint16_t Warnings() const { return warnings_; }
  uint16_t Total() const { return total_; }

 protected:
  // The counts wrap past 65,535; no handler of the system sees that many messages.
  uint16_t errors_ = 0;
  uint16_t warnings_ = 0;
  uint16_t total_ = 0;
};

class BASE_MESSAGE_HANDLER : public MESSAGE_HANDLER {
 public:
  BASE_MESSAGE_HANDLER() { MESSAGE_HANDLER::Reset(); }
  void BeginMessage(int16_t kind) override;
  // min(level, 64) x 4 spaces in one Write; nothing at level 0.
  void WriteIndent() override;
  void SetIndent(uint16_t level) override { indent_ = level; }
  uint16_t GetIndent() override { return indent_; }

 protected:
  uint16_t indent_ = 0;
};

class NO_MESSAGE_HANDLER : public BASE_MESSAGE_HANDLER {
 public:
  void Write(const char*) override {}
  bool DiscardsTexts() const override { return true; }
};

class TEXT_CACHE_BASED_MESSAGE_HANDLER : public BASE_MESSAGE_HANDLER {
 public:
  void Write(const char* text) override;

 protected:
  TEXT_CACHE* cache_ = nullptr;
};

// Writes to a file created or emptied on construction.
class FILE_BASED_MESSAGE_HANDLER : public TEXT_CACHE_BASED_MESSAGE_HANDLER {
 public:
  explicit FILE_BASED_MESSAGE_HANDLER(const char* fileName);
  ~FILE_BASED_MESSAGE_HANDLER() override;
};

// The library's debug log: every finished message is flushed to the file at once.
class DEBUG_FILE_BASED_MESSAGE_HANDLER : public BASE_MESSAGE_HANDLER {
 public:
  explicit DEBUG_FILE_BASED_MESSAGE_HANDLER(const char* fileName);
  ~DEBUG_FILE_BASED_MESSAGE_HANDLER() override;
  void Write(const char* text) override;
  void EndMessage() override;

 private:
  TEXT_CACHE* cache_;
};

// The library's process-wide handler; null until the library is loaded.
extern MESSAGE_HANDLER* DefaultMessageHandler;

void CreateNoMessageHandler(POOL* pool);
void CreateDebugMessageHandler(POOL* pool, const char* fileName);
void DeleteDefaultMessageHandler();

// The flag file whose presence in the current directory turns the debug log on.
inline constexpr const char* kDebugFlagFile = "lcl\\debug.flg";

// The load-time choice of every library: the debug log named logName when the flag file exists,
// else a handler that discards everything; both in the pool.
void CreateLibraryMessageHandler(POOL* pool, const char* logName);
