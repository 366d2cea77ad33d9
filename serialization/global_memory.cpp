#include "serialization/global_memory.h"

#include <cstdlib>

// A request of 0 bytes still gets a block of its own, so that null always means failure.
void* GlobalMemAlloc(size_t size) { return std::malloc(size == 0 ? 1 : size); }

void* GlobalMemRealloc(void* block, size_t size) {
  return std::realloc(block, size == 0 ? 1 : size);
}

void GlobalMemFree(void* block) { std::free(block); }
