/*
 * Answers a path from a map of earlier answers under the same root and turns to ResolveFieldPath
 * on a miss; a new root or a clearing empties the map and raises the generation.
 */
#include "datamodel/field_path_cache.h"

#include <cstring>

#include "datamodel/field_paths.h"

FIELD_PATH_CACHE::~FIELD_PATH_CACHE() { LeavePool(); }

SCHEMA_FIELD* FIELD_PATH_CACHE::Resolve(const char* path, SCHEMA_FIELD* root) {
  bool lasting = false;
  return Resolve(path, root, lasting);
}

SCHEMA_FIELD* FIELD_PATH_CACHE::Resolve(const char* path, SCHEMA_FIELD* root, bool& lasting) {
  if (root != root_) {
    Clear();
    // Set after Clear, which nulls root_.
    root_ = root;
  }
  const std::string_view key(path);
  if (const auto found = fields_.find(key); found != fields_.end()) {
    // Answers that follow a cursor are never stored, so a hit is lasting.
    lasting = true;
    return found->second;
  }
  bool followsCursor = false;
  // The resolver takes no scratch space from a pool.
  SCHEMA_FIELD* field = ResolveFieldPath(path, root, nullptr, followsCursor);
  lasting = !followsCursor;
  // A null answer is stored like any other, and a full map evicts nothing.
  if (!followsCursor && key.size() <= kMaxCachedPathLength && fields_.size() < kMaxCachedPaths) {
    EnterPool();
    fields_.emplace(key, field);
  }
  return field;
}

void FIELD_PATH_CACHE::Clear() {
  fields_.clear();
  root_ = nullptr;
  ++generation_;
}

void FIELD_PATH_CACHE::ReleaseHeap() {
  // Swapped out rather than cleared, so that the buckets go too.
  decltype(fields_)().swap(fields_);
  root_ = nullptr;
  ++generation_;
}
