// The growing memory streams' blocks: ordinary heap blocks that may move when they are
// reallocated.
#pragma once

#include <cstddef>

// A block of size bytes, or null.
void* GlobalMemAlloc(size_t size);
// The block resized, possibly moved; null on failure, the old block then left as it was.
void* GlobalMemRealloc(void* block, size_t size);
void GlobalMemFree(void* block);
