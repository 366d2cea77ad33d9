// Number conversions of the field values, all in the C locale.
#include "datamodel/field_conversions.h"

#include <cmath>
#include <cstdlib>

#include "foundation/c_locale.h"
#include "foundation/fatal_error.h"

int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  // The limits are tested before the cast, since converting a double outside the int32_t range is
  // undefined; 3e9 gives INT32_MAX, while -2.9 gives -2.
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

FIXED_POINT_TEXT::FIXED_POINT_TEXT(double value, uint16_t places) {
  const int length =
      FormatInCLocale(local_, sizeof local_, "%.*f", static_cast<int>(places), value);
  if (length < 0) local_[0] = 0;
  // The length leaves out the terminating zero, so 399 characters still fit in local_ and 400 go
  // to a heap block of 401 bytes.
  if (length < 0 || static_cast<size_t>(length) < sizeof local_) return;
  const size_t size = static_cast<size_t>(length) + 1;
  heap_ = static_cast<char*>(std::malloc(size));
  if (heap_ == nullptr) FatalError("Out of main memory");
  FormatInCLocale(heap_, size, "%.*f", static_cast<int>(places), value);
}

FIXED_POINT_TEXT::~FIXED_POINT_TEXT() { std::free(heap_); }
