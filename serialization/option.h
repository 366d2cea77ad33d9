// The options of a save or load command: BASE_OPTION, named by one letter, and its kinds
// FLAG_OPTION (on or off) and INT_OPTION (a number within a range).
#pragma once

#include <cstdint>

class MESSAGE_HANDLER;

// Plain objects, kept on the caller's stack for one command.
class BASE_OPTION {
 public:
  // letter 0 means none; longName may be null.
  BASE_OPTION(char letter, const char* description, const char* longName = nullptr);
  BASE_OPTION(const BASE_OPTION&) = delete;
  BASE_OPTION& operator=(const BASE_OPTION&) = delete;
  virtual ~BASE_OPTION() = default;

  // Reads the option's value from the text that follows its letter: the number of characters
  // that belong to it (0 or more), or -1 after an error message at the handler.
  virtual int32_t Parse(const char* text, MESSAGE_HANDLER* handler) = 0;
  // The option's usage line, one information message.
  virtual void Print(MESSAGE_HANDLER* handler);
  // The letter, "/" when there is also a long name, and the long name.
  void PrintNames(MESSAGE_HANDLER* handler);

  char Letter() const { return letter_; }

 protected:
  char letter_;
  const char* longName_;
  const char* description_;
};

class FLAG_OPTION : public BASE_OPTION {
 public:
  FLAG_OPTION(char letter, const char* description, int16_t defaultValue,
              const char* longName = nullptr);

  // ":" or "=" and one of y, t, n, f (any case); "+"; "-"; or nothing, which means on.
  int32_t Parse(const char* text, MESSAGE_HANDLER* handler) override;
  void Print(MESSAGE_HANDLER* handler) override;

  int16_t Value() const { return value_; }

 private:
  int16_t value_;
};

class INT_OPTION : public BASE_OPTION {
 public:
  // minimum and maximum are inclusive.
  INT_OPTION(char letter, const char* description, int32_t defaultValue, int32_t minimum,
             int32_t maximum, const char* longName = nullptr);

  // A decimal number right after the letter, with an optional sign.
  int32_t Parse(const char* text, MESSAGE_HANDLER* handler) override;
  void Print(MESSAGE_HANDLER* handler) override;

  int32_t Value() const { return value_; }

 private:
  int32_t value_;
  int32_t minimum_;
  int32_t maximum_;
};
