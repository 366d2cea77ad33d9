// The number conversions that field values share: text read in the manner of atol and atof (C
// locale, saturating; foundation/c_locale.h), doubles truncated without overflow, and
// fixed-point texts of any double.
#pragma once

#include <cstdint>

#include "foundation/c_locale.h"

// Truncated toward zero, saturating at the 32-bit limits; not a number gives 0.
int32_t TruncateToInt32(double value);

// The "%.*f" text of a value in a buffer large enough for any double with any number of places
// (the integer part of the largest double alone has 309 digits).
class FIXED_POINT_TEXT {
 public:
  FIXED_POINT_TEXT(double value, uint16_t places);
  ~FIXED_POINT_TEXT();
  FIXED_POINT_TEXT(const FIXED_POINT_TEXT&) = delete;
  FIXED_POINT_TEXT& operator=(const FIXED_POINT_TEXT&) = delete;

  const char* Text() const { return heap_ != nullptr ? heap_ : local_; }

 private:
  char local_[400];
  char* heap_ = nullptr;
};
