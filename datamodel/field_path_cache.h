// FIELD_PATH_CACHE: the fields that the paths named in one record resolved to, so that a path
// named again (the checks of a run name the same few hundred for every record) is not scanned
// and searched for again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "datamodel/schema_field.h"
#include "foundation/pool.h"

// A record's fields are made with its tree and live as long as it does, and a list's or
// list-array's current row is one field object whatever row it holds, so a path reaches the
// same field object every time, null included, until the tree is replaced. The one exception,
// a path through "[]" of a fixed array (the element under the array's cursor), is resolved
// every time and never kept.
//
// The answers are held on the heap: at most kMaxCachedPaths paths of at most
// kMaxCachedPathLength characters; any other path is resolved every time.
class FIELD_PATH_CACHE : private POOL_HEAP_OWNER {
 public:
  static constexpr size_t kMaxCachedPaths = 2048;
  static constexpr size_t kMaxCachedPathLength = 255;

  FIELD_PATH_CACHE() = default;
  ~FIELD_PATH_CACHE() override;

  // ResolveFieldPath of the path under the root; a root other than the one of the answers kept
  // so far forgets them first.
  SCHEMA_FIELD* Resolve(const char* path, SCHEMA_FIELD* root);
  // Resolve, and whether the answer is the path's for as long as Generation stays the same:
  // false for a path through a fixed array's cursor.
  SCHEMA_FIELD* Resolve(const char* path, SCHEMA_FIELD* root, bool& lasting);
  // Forgets every answer: the tree is being replaced.
  void Clear();
  size_t Size() const { return fields_.size(); }
  // Counts the times the answers were forgotten, so that a holder of answers of its own can tell
  // that they no longer hold.
  uint64_t Generation() const { return generation_; }

 private:
  struct PATH_HASH {
    using is_transparent = void;
    size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
  };

  void ReleaseHeap() override;

  SCHEMA_FIELD* root_ = nullptr;
  uint64_t generation_ = 0;
  std::unordered_map<std::string, SCHEMA_FIELD*, PATH_HASH, std::equal_to<>> fields_;
};
