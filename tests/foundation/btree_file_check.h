// Test helpers for B-tree files, independent of BTREE: a checker that reads a file byte by byte
// and verifies every invariant of the layout, and a builder that lays out a bulk-loaded file the
// way an outside tool might (full nodes, root first), for reading by our classes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/btree.h"

struct CheckedEntry {
  std::string key;  // the key bytes as the key-length function measures them
  int32_t index;
};

struct BtreeFileCheck {
  std::string problem;  // empty when every invariant holds
  int32_t blockSize = 0;
  int32_t maxKey = 0;
  int32_t blocks = 0;
  int32_t freeBlocks = 0;
  std::vector<int32_t> roots;
  std::vector<int32_t> heights;                   // levels of each index's tree (0 when empty)
  std::vector<std::vector<CheckedEntry>> entries;  // each index's entries in order
};

// Checks the file: header and check word; per index, node layout, key order (unsigned bytes of
// the zero-terminated key text), equal leaf depth and at most 32 levels; every block in exactly
// one tree or the free chain, free blocks zeroed past their link. With ourWriter also what our
// writer guarantees: the fill of non-root nodes and zeros behind every node's rightmost child.
BtreeFileCheck CheckBtreeFile(const std::string& path, BTREE_KEY_LENGTH keyLength,
                              bool ourWriter);

// One index of a bulk-loaded file: entries sorted by key text (records as raw key bytes).
struct BulkIndex {
  int16_t number;
  std::vector<CheckedEntry> entries;
};

// Lays out a file the way a bulk loader would: nodes filled as far as they go, left to right,
// levels built bottom-up, blocks numbered from the root down, plus freeBlocks free blocks (in a
// chain) at the end of the file.
std::string BuildBulkLoadedFile(int32_t blockSize, int32_t maxKey,
                                const std::vector<BulkIndex>& indexes, int32_t freeBlocks);

// Little-endian field helpers for laying out blocks by hand.
void PutLittle16(std::string& bytes, size_t offset, uint32_t value);
void PutLittle32(std::string& bytes, size_t offset, uint32_t value);
uint32_t GetLittle32(const std::string& bytes, size_t offset);
// A cross-reference record: key, zero, value, zero.
std::string Record(const std::string& key, const std::string& value);
