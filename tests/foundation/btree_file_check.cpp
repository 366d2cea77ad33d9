// B-tree file checker and bulk-loaded file builder for the tests; neither uses BTREE itself.
#include "tests/foundation/btree_file_check.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// The bytes are unsigned, so values from 0x80 up are not sign-extended when they are combined.
uint32_t Get16(const unsigned char* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

uint32_t Get32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A file that cannot be opened gives an empty string, which CheckBtreeFile then reports as shorter
// than a header.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

// Overwrites bytes in place and does not grow the string, so offset + 1 must already lie inside
// it.
void PutLittle16(std::string& bytes, size_t offset, uint32_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutLittle32(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetLittle32(const std::string& bytes, size_t offset) {
  return Get32(reinterpret_cast<const unsigned char*>(bytes.data() + offset));
}

// Key and value each end with a zero byte: "k" and "v" give four bytes.
std::string Record(const std::string& key, const std::string& value) {
  std::string record = key;
  record.push_back('\0');
  record += value;
  record.push_back('\0');
  return record;
}

// Reads the whole file and checks it in four steps: the header, each index's tree from its root,
// the chain of free blocks, and last that no block was left out. The owner table links these
// steps, since each block may be claimed once. ourWriter adds two rules, the minimum fill and
// zeros behind a node, that files from other writers need not keep.
BtreeFileCheck CheckBtreeFile(const std::string& path, BTREE_KEY_LENGTH keyLength,
                              bool ourWriter) {
  BtreeFileCheck result;
  const std::string bytes = ReadWholeFile(path);
  // Only the first problem is kept; the later steps test for it and stop.
  auto fail = [&](const std::string& what) {
    if (result.problem.empty()) result.problem = what;
  };
  if (bytes.size() < 16) {
    fail("file shorter than a header");
    return result;
  }
  const unsigned char* file = reinterpret_cast<const unsigned char*>(bytes.data());
  const int32_t bs = static_cast<int32_t>(Get16(file));
  result.blockSize = bs;
  result.maxKey = static_cast<int32_t>(Get16(file + 2));
  // The lower bound gives room for at least one root, (16 - 12) / 4 = 1, and keeps zero out of the
  // divisions below.
  if (bs < 16 || bs > 32512) {
    fail("block size out of range");
    return result;
  }
  if (bytes.size() % static_cast<size_t>(bs) != 0) fail("file length is not whole blocks");
  result.blocks = static_cast<int32_t>(bytes.size() / static_cast<size_t>(bs));
  // The roots fill the header block behind its first 12 bytes: a block of 512 bytes holds 125 of
  // them.
  const int32_t indexCount = (bs - 12) / 4;
  const uint32_t firstFree = Get32(file + 4);
  for (int32_t i = 0; i < indexCount; ++i) {
    result.roots.push_back(static_cast<int32_t>(Get32(file + 12 + 4 * i)));
  }
  // The check word is the first free block plus the root of index 0 plus 16.
  if (firstFree + Get32(file + 12) + 16 != Get32(file + 8)) fail("check word");
  if (result.maxKey < 1 || result.maxKey > bs / 4 - 9) fail("maximum key out of range");
  // With blocks of 512 bytes and a maximum key of 119 this is 256 - 119 - 4 = 133, compared below
  // with a node's used bytes plus its rightmost child.
  const int32_t minFill = bs / 2 - result.maxKey - 4;

  // Owner of every block: -1 none yet, -2 header, -3 free, else the index.
  std::vector<int32_t> owner(static_cast<size_t>(result.blocks), -1);
  owner[0] = -2;
  result.entries.resize(static_cast<size_t>(indexCount));
  result.heights.resize(static_cast<size_t>(indexCount), 0);
  std::vector<char> node(static_cast<size_t>(bs) + 8);

  for (int32_t index = 0; index < indexCount; ++index) {
    const int32_t root = result.roots[static_cast<size_t>(index)];
    // A root of 0 means that the index has no tree; its entries stay empty and its height 0.
    if (root == 0) continue;
    int32_t leafDepth = -1;
    std::vector<CheckedEntry>& out = result.entries[static_cast<size_t>(index)];
    // Visits a subtree in key order and appends its entries to out. It is a std::function because
    // it calls itself, and it returns at once when a problem is known, so the remaining calls
    // unwind quickly.
    std::function<void(int32_t, int32_t)> walk = [&](int32_t block, int32_t level) {
      if (!result.problem.empty()) return;
      if (level >= 32) return fail("more than 32 levels");
      // Child numbers are stored unsigned; one with the top bit set turns negative in the cast and
      // is refused here.
      if (block <= 0 || block >= result.blocks) return fail("child outside the file");
      if (owner[static_cast<size_t>(block)] != -1) {
        return fail("block " + std::to_string(block) + " reached twice");
      }
      owner[static_cast<size_t>(block)] = index;
      std::memcpy(node.data(), file + static_cast<size_t>(block) * bs, static_cast<size_t>(bs));
      // The eight zero bytes behind the copy stop a key function that looks for a terminating zero
      // from running on past the block.
      std::memset(node.data() + bs, 0, 8);
      const unsigned char* n = reinterpret_cast<const unsigned char*>(node.data());
      const int32_t used = static_cast<int32_t>(Get16(n));
      const std::string where = " in block " + std::to_string(block);
      // used counts its own two bytes, so an empty node has 2, and the rightmost child needs four
      // more bytes behind it.
      if (used < 2 || used + 4 > bs) return fail("used out of range" + where);
      const bool isRoot = level == 0;
      if (!isRoot && used == 2) return fail("empty node below the root" + where);
      // A split puts the entries behind the separator into the right half, which can come
      // out one byte short of the minimum fill (a full node, a longest separator at exactly
      // half the block); a merge is due only once a node falls below it after a removal.
      if (ourWriter && !isRoot && used + 4 < minFill - 1) {
        return fail("node below the minimum fill" + where + " (" + std::to_string(used + 4) +
                    " < " + std::to_string(minFill) + ")");
      }
      struct Item {
        uint32_t child;
        CheckedEntry entry;
      };
      std::vector<Item> items;
      int32_t offset = 2;
      while (offset < used) {
        // An entry is a 4-byte child, a 4-byte value and the key, so eight bytes must fit before
        // the key's length can be asked for.
        if (offset + 8 > used) return fail("entry header past used" + where);
        const int32_t length = keyLength(node.data() + offset + 8);
        if (length < 1 || length > result.maxKey || offset + 8 + length > used) {
          return fail("key past its entry" + where);
        }
        const int32_t value = static_cast<int32_t>(Get32(n + offset + 4));
        if (value < 0) return fail("negative index value" + where);
        items.push_back({Get32(n + offset),
                         {std::string(node.data() + offset + 8, static_cast<size_t>(length)),
                          value}});
        offset += 8 + length;
      }
      const uint32_t rightmost = Get32(n + used);
      bool zeroChild = rightmost == 0;
      bool childBlock = rightmost != 0;
      for (const Item& item : items) {
        zeroChild = zeroChild || item.child == 0;
        childBlock = childBlock || item.child != 0;
      }
      // A leaf has 0 for all its children and an inner node for none, so a mixture means a damaged
      // node.
      if (zeroChild && childBlock) return fail("leaf and inner children mixed" + where);
      if (ourWriter) {
        for (int32_t i = used + 4; i < bs; ++i) {
          if (n[i] != 0) return fail("bytes behind the rightmost child" + where);
        }
      }
      if (zeroChild) {
        // The first leaf reached sets the depth that all the others must share.
        if (leafDepth < 0) leafDepth = level;
        if (leafDepth != level) return fail("leaves at different depths" + where);
        for (const Item& item : items) out.push_back(item.entry);
        return;
      }
      // The child of an entry holds the keys before it, so the subtree is walked before the entry
      // is added; the rightmost child follows the last entry.
      for (const Item& item : items) {
        walk(static_cast<int32_t>(item.child), level + 1);
        out.push_back(item.entry);
      }
      walk(static_cast<int32_t>(rightmost), level + 1);
    };
    walk(root, 0);
    // A tree that is a single leaf has depth 0 and so height 1.
    result.heights[static_cast<size_t>(index)] = leafDepth + 1;
    for (size_t i = 1; i < out.size(); ++i) {
      // Equal neighbours are accepted; only a descending pair is a problem.
      if (std::strcmp(out[i - 1].key.c_str(), out[i].key.c_str()) > 0) {
        fail("keys out of order in index " + std::to_string(index));
      }
    }
  }

  uint32_t free = firstFree;
  while (free != 0 && result.problem.empty()) {
    if (free >= static_cast<uint32_t>(result.blocks)) {
      fail("free chain leaves the file");
      break;
    }
    // This also ends a chain that runs in a circle, since the blocks already passed are marked -3.
    if (owner[free] != -1) {
      fail("free block " + std::to_string(free) + " also in use or chained twice");
      break;
    }
    owner[free] = -3;
    ++result.freeBlocks;
    const unsigned char* block = file + static_cast<size_t>(free) * bs;
    // The first four bytes of a free block link to the next one, and the rest must be zero.
    for (int32_t i = 4; i < bs; ++i) {
      if (block[i] != 0) {
        fail("free block " + std::to_string(free) + " not zeroed");
        break;
      }
    }
    free = Get32(block);
  }
  // Finds blocks that neither the trees nor the free chain reached.
  for (int32_t block = 1; block < result.blocks && result.problem.empty(); ++block) {
    if (owner[static_cast<size_t>(block)] == -1) {
      fail("block " + std::to_string(block) + " is neither in a tree nor free");
    }
  }
  return result;
}

namespace {

struct BulkItem {
  CheckedEntry entry;
  int child;  // node id of the subtree before the entry, -1 in a leaf
};

struct BulkNode {
  std::vector<BulkItem> items;
  int rightmost;
  int level;
};

// Packs one level, closing a node when the next item does not fit: that item goes up as the
// separator. Answers the level's node ids; separators receives the items of the level above.
std::vector<int> PackLevel(std::vector<BulkNode>& nodes, const std::vector<BulkItem>& items,
                           int finalRightmost, int32_t blockSize, int level,
                           std::vector<BulkItem>& separators) {
  std::vector<int> ids;
  // The new node has no rightmost child yet; it gets one when it is closed or, for the last node,
  // after the loop.
  auto open = [&]() {
    nodes.push_back({{}, -1, level});
    ids.push_back(static_cast<int>(nodes.size() - 1));
  };
  open();
  int32_t used = 2;
  for (const BulkItem& item : items) {
    const int32_t size = 8 + static_cast<int32_t>(item.entry.key.size());
    // The 4 keeps room for the rightmost child. With blocks of 64 bytes and keys of 8, three
    // entries bring used to 50, and a fourth would need 50 + 16 + 4 = 70, so it becomes the
    // separator.
    if (used + size + 4 > blockSize) {
      // The subtree before the separator belongs to the closed node, as its rightmost child; the
      // separator's own child is then that node.
      nodes[static_cast<size_t>(ids.back())].rightmost = item.child;
      separators.push_back({item.entry, ids.back()});
      open();
      used = 2;
      continue;
    }
    nodes[static_cast<size_t>(ids.back())].items.push_back(item);
    used += size;
  }
  // In a leaf this is -1, higher up the last node of the level below.
  nodes[static_cast<size_t>(ids.back())].rightmost = finalRightmost;
  if (nodes[static_cast<size_t>(ids.back())].items.empty() && ids.size() > 1) {
    // The last separator would leave an empty node: it moves down into that node, and the
    // previous node's last item goes up in its place.
    BulkNode& previous = nodes[static_cast<size_t>(ids[ids.size() - 2])];
    BulkNode& last = nodes[static_cast<size_t>(ids.back())];
    const BulkItem separator = separators.back();
    separators.pop_back();
    // The subtree before the separator was the previous node's rightmost child and moves along
    // with it. Eight items packed three to a node with 4 and 8 as separators end as 1-3, 5-6 and
    // 8, with 4 and 7 above.
    last.items.push_back({separator.entry, previous.rightmost});
    const BulkItem moved = previous.items.back();
    previous.items.pop_back();
    previous.rightmost = moved.child;
    separators.push_back({moved.entry, ids[ids.size() - 2]});
  }
  return ids;
}

}  // namespace

// Packs each index from the leaves upward, then numbers the blocks from the roots downward and
// writes header, nodes and free chain. Entries are packed in the order given, so they must come
// sorted by key.
std::string BuildBulkLoadedFile(int32_t blockSize, int32_t maxKey,
                                const std::vector<BulkIndex>& indexes, int32_t freeBlocks) {
  std::vector<BulkNode> nodes;
  std::vector<std::pair<int16_t, int>> roots;  // index number, root node id
  for (const BulkIndex& index : indexes) {
    if (index.entries.empty()) continue;
    std::vector<BulkItem> items;
    for (const CheckedEntry& entry : index.entries) items.push_back({entry, -1});
    int level = 0;
    int rightmost = -1;
    for (;;) {
      std::vector<BulkItem> separators;
      const std::vector<int> ids = PackLevel(nodes, items, rightmost, blockSize, level, separators);
      // No separators means that the level fitted into one node, which is the root.
      if (separators.empty()) {
        roots.push_back({index.number, ids.front()});
        break;
      }
      // The separators carry the ids of the nodes before them as children; the last node has no
      // separator behind it and becomes the rightmost child of the level above.
      items = separators;
      rightmost = ids.back();
      ++level;
    }
  }
  // Blocks from the root down, level by level, left to right; each tree after the previous.
  std::vector<int32_t> blockOf(nodes.size(), 0);
  // Block 0 is the header, which leaves 0 free to mean no block.
  int32_t next = 1;
  for (const auto& [number, root] : roots) {
    (void)number;
    std::vector<int> levelNodes = {root};
    while (!levelNodes.empty()) {
      std::vector<int> below;
      for (int id : levelNodes) {
        blockOf[static_cast<size_t>(id)] = next++;
        for (const BulkItem& item : nodes[static_cast<size_t>(id)].items) {
          if (item.child >= 0) below.push_back(item.child);
        }
        if (nodes[static_cast<size_t>(id)].rightmost >= 0) {
          below.push_back(nodes[static_cast<size_t>(id)].rightmost);
        }
      }
      levelNodes = below;
    }
  }
  const int32_t firstFree = freeBlocks > 0 ? next : 0;
  const int32_t total = next + freeBlocks;
  // The zero fill leaves the roots of unused indexes at 0 and the free blocks empty behind their
  // link.
  std::string file(static_cast<size_t>(total) * blockSize, '\0');
  PutLittle16(file, 0, static_cast<uint32_t>(blockSize));
  PutLittle16(file, 2, static_cast<uint32_t>(maxKey));
  PutLittle32(file, 4, static_cast<uint32_t>(firstFree));
  uint32_t root0 = 0;
  for (const auto& [number, root] : roots) {
    const uint32_t block = static_cast<uint32_t>(blockOf[static_cast<size_t>(root)]);
    PutLittle32(file, 12 + 4 * static_cast<size_t>(number), block);
    if (number == 0) root0 = block;
  }
  // Index 0 counts as 0 when it has no tree. With its root in block 1 and no free blocks the word
  // is 0 + 1 + 16 = 17.
  PutLittle32(file, 8, static_cast<uint32_t>(firstFree) + root0 + 16);
  for (size_t id = 0; id < nodes.size(); ++id) {
    const size_t base = static_cast<size_t>(blockOf[id]) * blockSize;
    // An outside writer need not clear what lies behind a node.
    std::memset(&file[base], 0xAB, static_cast<size_t>(blockSize));
    size_t offset = 2;
    for (const BulkItem& item : nodes[id].items) {
      const uint32_t child =
          item.child >= 0 ? static_cast<uint32_t>(blockOf[static_cast<size_t>(item.child)]) : 0;
      PutLittle32(file, base + offset, child);
      PutLittle32(file, base + offset + 4, static_cast<uint32_t>(item.entry.index));
      std::memcpy(&file[base + offset + 8], item.entry.key.data(), item.entry.key.size());
      offset += 8 + item.entry.key.size();
    }
    // After the entries, offset is the node's used count, and the rightmost child goes directly
    // behind it.
    PutLittle16(file, base, static_cast<uint32_t>(offset));
    const int rightmost = nodes[id].rightmost;
    PutLittle32(file, base + offset,
                rightmost >= 0 ? static_cast<uint32_t>(blockOf[static_cast<size_t>(rightmost)])
                               : 0);
  }
  for (int32_t i = 0; i < freeBlocks; ++i) {
    const int32_t block = next + i;
    // Each free block links to the next and the last to 0: three of them from block 5 on give 5,
    // 6, 7, 0.
    PutLittle32(file, static_cast<size_t>(block) * blockSize,
                i + 1 < freeBlocks ? static_cast<uint32_t>(block + 1) : 0);
  }
  return file;
}
