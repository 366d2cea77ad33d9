// The walk, the node count and the exploded index of a record.
#include "datamodel/schema_traversal.h"

#include <cassert>

#include "datamodel/array_fields.h"
#include "datamodel/container_fields.h"
#include "datamodel/list_fields.h"
#include "foundation/fatal_error.h"

namespace {

// Walks a record's tree of field objects in pre-order, works out from the descriptors alone how
// many objects such a walk meets, and joins the two into an index. The EXPLODED_SCHEMA constructor
// counts first, takes that many slots from its pool, then has a SCHEMA_EXPLODER walk the root and
// fill them in order. Traverse and CountInfoNodes must therefore change together: a kind that only
// one of them descends into leaves empty slots or fields without an index.
[[noreturn]] void UnknownTypeFatal(uint16_t type) {
  FatalError("Unknown field type (%u) - unable to determine count", static_cast<unsigned>(type));
}

uint32_t SaturatedSum(uint32_t a, uint32_t b) {
  // Widening one operand makes the addition 64-bit, so UINT32_MAX + 1 is seen as too large and
  // held instead of becoming 0.
  const uint64_t sum = uint64_t{a} + b;
  return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}

// Nested arrays multiply quickly: 65535 * 65535 still fits in 32 bits, twice that does not. The
// held maximum lies above kMaxExplodedFields, so the index constructor still refuses such a tree.
uint32_t SaturatedProduct(uint32_t a, uint32_t b) {
  const uint64_t product = uint64_t{a} * b;
  return product > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(product);
}

}  // namespace

void SCHEMA_TRAVERSER::UnknownType(SCHEMA_FIELD* field) { UnknownTypeFatal(field->GetType()); }

void SCHEMA_TRAVERSER::Traverse(SCHEMA_FIELD* field) {
  // Visiting before descending gives a parent a lower index than the fields below it.
  Visit(field);
  const uint16_t type = field->GetType();
  if (IsScalarType(type)) return;
  switch (type) {
    case kTypeArray: {
      SCHEMA_ARRAY_FIELD* array = static_cast<SCHEMA_ARRAY_FIELD*>(field);
      for (uint16_t i = 0; i < array->ElementCount(); ++i) Traverse(array->Element(i));
      return;
    }
    case kTypeList:
      Traverse(static_cast<SCHEMA_LIST_FIELD*>(field)->CurrentElement());
      return;
    case kTypeListArray: {
      SCHEMA_LIST_ARRAY_FIELD* listArray = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field);
      Traverse(listArray->CurrentElement());
      for (uint16_t i = 0; i < listArray->ElementCount(); ++i) Traverse(listArray->Element(i));
      return;
    }
    default:
      break;
  }
  if (IsContainerType(type)) {
    SCHEMA_FIELD_CONTAINER* container = static_cast<SCHEMA_FIELD_CONTAINER*>(field);
    for (uint16_t i = 0; i < container->ChildCount(); ++i) Traverse(container->Child(i));
    return;
  }
  // An override of UnknownType may return; the walk then goes on with the next field, this one
  // visited but not descended into.
  UnknownType(field);
}

uint32_t CountInfoNodes(const SCHEMA_FIELD_INFO* info) {
  if (info == nullptr) return 0;
  const uint16_t type = info->GetType();
  if (IsScalarType(type)) return 1;
  switch (type) {
    case kTypeArray: {
      const SCHEMA_ARRAY_FIELD_INFO* array = static_cast<const SCHEMA_ARRAY_FIELD_INFO*>(info);
      return SaturatedSum(SaturatedProduct(CountInfoNodes(array->element), array->elementCount), 1);
    }
    case kTypeList:
      return SaturatedSum(CountInfoNodes(static_cast<const SCHEMA_LIST_FIELD_INFO*>(info)->element),
                          1);
    case kTypeListArray: {
      const SCHEMA_LIST_ARRAY_FIELD_INFO* listArray =
          static_cast<const SCHEMA_LIST_ARRAY_FIELD_INFO*>(info);
      // The extra one is the current-row field: 4 elements of 3 nodes each give 3 * 5 + 1 = 16.
      return SaturatedSum(SaturatedProduct(CountInfoNodes(listArray->element),
                                           uint32_t{listArray->elementCount} + 1),
                          1);
    }
    default:
      break;
  }
  if (IsContainerType(type)) {
    const SCHEMA_FIELD_INFO_CONTAINER* container =
        static_cast<const SCHEMA_FIELD_INFO_CONTAINER*>(info);
    uint32_t count = 1;
    for (uint16_t i = 0; i < container->childCount; ++i) {
      count = SaturatedSum(count, CountInfoNodes(container->children[i]));
    }
    return count;
  }
  UnknownTypeFatal(type);
}

void SCHEMA_EXPLODER::Visit(SCHEMA_FIELD* field) {
  if (field == root_) return;
  // The walk and the count follow the same rules, so the target is exactly full at the end.
  assert(count_ < capacity_);
  // With NDEBUG the assert is gone, and this test alone keeps the write inside the target.
  if (count_ >= capacity_) return;
  target_[count_++] = field;
}

EXPLODED_SCHEMA::EXPLODED_SCHEMA(SCHEMA_FIELD* root) {
  // The root is taken off because it gets no slot. A null descriptor counts 0, wraps to UINT32_MAX
  // here and ends in the fatal error below.
  const uint32_t fields = CountInfoNodes(root->GetFieldInfo()) - 1;
  // A 16-bit count would wrap, and field indexes from 0xFFFF on would name the root.
  if (fields > kMaxExplodedFields) {
    FatalError("Too many fields (%lu) - unable to build the field index",
               static_cast<unsigned long>(fields));
  }
  nodeCount_ = static_cast<uint16_t>(fields);
  if (nodeCount_ == 0) return;
  nodes_ = static_cast<SCHEMA_FIELD**>(
      PoolOf(this)->AllocObject(uint32_t{nodeCount_} * sizeof(SCHEMA_FIELD*)));
  for (uint16_t i = 0; i < nodeCount_; ++i) nodes_[i] = nullptr;
  SCHEMA_EXPLODER exploder(root, nodes_, nodeCount_);
  exploder.Traverse(root);
}

uint16_t EXPLODED_SCHEMA::IndexOf(const SCHEMA_FIELD* field) const {
  return FindPointerIndex(nodes_, nodeCount_, field);
}

uint16_t FindPointerIndex(SCHEMA_FIELD* const* references, uint16_t count,
                          const SCHEMA_FIELD* reference) {
  for (uint16_t i = 0; i < count; ++i) {
    if (references[i] == reference) return i;
  }
  return kNoFieldIndex;
}
