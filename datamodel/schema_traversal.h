// The pre-order walk over a record's field objects, the count of the fields a descriptor tree
// makes, and the exploded index: every field below a record root in walk order.
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"
#include "datamodel/schema_field_info.h"
#include "foundation/pool.h"

// The largest number of fields below a record root: field indexes are 16-bit and 0xFFFF stands
// for the root (and for "no field").
inline constexpr uint32_t kMaxExplodedFields = 65534;
inline constexpr uint16_t kNoFieldIndex = 0xFFFF;

// Visits the field, then: the elements of an array, the current-row field of a list, the
// current-row field and the elements of a list-array, the children of a container. A list thus
// contributes one set of field objects whatever the number of its rows.
class SCHEMA_TRAVERSER : public NEW_VIA_POOL {
 public:
  SCHEMA_TRAVERSER() = default;
  virtual ~SCHEMA_TRAVERSER() = default;
  SCHEMA_TRAVERSER(const SCHEMA_TRAVERSER&) = delete;
  SCHEMA_TRAVERSER& operator=(const SCHEMA_TRAVERSER&) = delete;

  void Traverse(SCHEMA_FIELD* field);
  virtual void Visit(SCHEMA_FIELD* /*field*/) {}
  // A type code above 21 ends the process.
  virtual void UnknownType(SCHEMA_FIELD* field);
};

// The number of field objects the walk visits in a tree made from this descriptor, the root
// included; 0 for none. Counted in 32 bits and held at UINT32_MAX rather than wrapped; a type
// code above 21 is fatal.
uint32_t CountInfoNodes(const SCHEMA_FIELD_INFO* info);

// Stores every visited field but the root at the next position of the target, at most capacity
// of them.
class SCHEMA_EXPLODER : public SCHEMA_TRAVERSER {
 public:
  SCHEMA_EXPLODER(SCHEMA_FIELD* root, SCHEMA_FIELD** target, uint16_t capacity)
      : root_(root), target_(target), capacity_(capacity) {}

  void Visit(SCHEMA_FIELD* field) override;
  uint16_t StoredCount() const { return count_; }

 private:
  uint16_t count_ = 0;
  SCHEMA_FIELD* root_;
  SCHEMA_FIELD** target_;
  uint16_t capacity_;
};

// Made once per record in the record's pool; a field's position in it is its field index.
class EXPLODED_SCHEMA : public NEW_VIA_POOL {
 public:
  // A record of more than kMaxExplodedFields fields below its root is fatal.
  explicit EXPLODED_SCHEMA(SCHEMA_FIELD* root);
  EXPLODED_SCHEMA(const EXPLODED_SCHEMA&) = delete;
  EXPLODED_SCHEMA& operator=(const EXPLODED_SCHEMA&) = delete;

  uint16_t NodeCount() const { return nodeCount_; }
  SCHEMA_FIELD* Node(uint16_t index) const { return index < nodeCount_ ? nodes_[index] : nullptr; }
  SCHEMA_FIELD** Nodes() const { return nodes_; }
  // The field's index, or kNoFieldIndex (the root, or a field of another tree).
  uint16_t IndexOf(const SCHEMA_FIELD* field) const;

 private:
  uint16_t nodeCount_ = 0;
  SCHEMA_FIELD** nodes_ = nullptr;
};

// The first position holding the reference, or kNoFieldIndex (-1 as a 16-bit value).
uint16_t FindPointerIndex(SCHEMA_FIELD* const* references, uint16_t count,
                          const SCHEMA_FIELD* reference);
