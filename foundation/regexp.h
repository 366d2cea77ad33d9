// REGEXP: one compiled POSIX extended regular expression, optionally case-insensitive, that
// matches a text only when it covers the whole text; compiled and matched in the C locale.
#pragma once

#include <regex.h>

#include <cstdint>

#include "foundation/pool.h"

// The compiled expression holds heap memory of the library's; an expression that lies in a pool
// frees it when the pool gives the object back unreleased.
class REGEXP : public NEW_VIA_POOL, private POOL_HEAP_OWNER {
 public:
  static constexpr uint16_t kNotCompiled = 0xFFFF;
  static constexpr uint16_t kCompiled = 0;

  REGEXP() = default;
  REGEXP(const char* pattern, bool ignoreCase) { Compile(pattern, ignoreCase); }
  ~REGEXP() override {
    LeavePool();
    Release();
  }
  REGEXP(const REGEXP&) = delete;
  REGEXP& operator=(const REGEXP&) = delete;

  // Releases any previous expression and compiles the pattern (extended syntax). Answers the new
  // state: kCompiled, or the bitwise complement of the library's error code.
  uint16_t Compile(const char* pattern, bool ignoreCase);
  // True only when the expression matches the whole text; never for an expression that is not
  // compiled.
  bool Match(const char* text) const;

  uint16_t State() const { return state_; }

 private:
  void Release();
  void ReleaseHeap() override { Release(); }

  // Held in the object itself (in its pool) rather than in a separate pool block, which would not
  // be aligned for the library's structure.
  regex_t compiled_{};
  uint16_t state_ = kNotCompiled;
};
