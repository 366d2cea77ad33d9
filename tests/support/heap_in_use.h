// Heap bytes the process holds, for tests that check that memory given back without destructors
// still reaches the allocator: exact under AddressSanitizer, unknown (nothing) elsewhere, where
// freed small blocks stay counted in the allocator's thread caches.
#pragma once

#include <cstddef>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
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
