// Heap bytes the process holds, for tests that check that memory given back without destructors
// still reaches the allocator: exact under AddressSanitizer, unknown (nothing) elsewhere, where
// freed small blocks stay counted in the allocator's thread caches. And LeakSanitizer's verdict
// in the middle of a test, for what no count can isolate (a library's unload).
#pragma once

#include <cstddef>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

// Part of the sanitizer runtime; the compiler ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

inline std::optional<size_t> HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return std::nullopt;
#endif
}

// Whether heap blocks that nothing reaches any more are held now, each reported with the stack
// that took it: under AddressSanitizer with leak detection on (false when it is off); unknown
// elsewhere.
inline std::optional<bool> LeaksFound() {
#if defined(__SANITIZE_ADDRESS__)
  return __lsan_do_recoverable_leak_check() != 0;
#else
  return std::nullopt;
#endif
}
