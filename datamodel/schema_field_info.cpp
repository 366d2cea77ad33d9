// Field descriptors: name copies, child arrays and child lookup.
#include "datamodel/schema_field_info.h"

#include <cstring>

namespace {

// The used count of a pool after an object of n bytes is taken at used: the object's start,
// behind its header, is padded to 8 bytes.
uint64_t UsedAfterObject(uint64_t used, uint64_t n) {
  const uint64_t start = (used + kPoolObjectHeaderSize + 7) & ~uint64_t{7};
  return start + n;
}

uint16_t LengthOfMask(const char* mask) {
  if (mask == nullptr) return 0;
  const size_t length = std::strlen(mask);
  return length > UINT16_MAX ? UINT16_MAX : static_cast<uint16_t>(length);
}

}  // namespace

const char* SCHEMA_FIELD_INFO::SetName(const char* text) {
  name = PoolStrDup(PoolOf(this), text);
  return name;
}

SCHEMA_MASKED_FIELD_INFO::SCHEMA_MASKED_FIELD_INFO(const char* maskText, uint16_t flag)
    : SCHEMA_BASE_STRING_FIELD_INFO(LengthOfMask(maskText)), maskFlag(flag) {
  mask = PoolStrDup(PoolOf(this), maskText);
}

SCHEMA_FIELD_INFO_CONTAINER::SCHEMA_FIELD_INFO_CONTAINER(uint16_t count) : childCount(count) {
  // Taken as an object so that the pointers are aligned; it is given back with the descriptor.
  if (count > 0) {
    children = static_cast<SCHEMA_FIELD_INFO**>(
        PoolOf(this)->AllocObject(static_cast<uint32_t>(count * sizeof(SCHEMA_FIELD_INFO*))));
    for (uint16_t i = 0; i < count; ++i) children[i] = nullptr;
  }
}

bool SCHEMA_FIELD_INFO_CONTAINER::FitsInPool(const POOL* pool, size_t objectSize, uint16_t count) {
  if (pool == nullptr) return false;
  uint64_t used = UsedAfterObject(static_cast<uint64_t>(pool->Used()), objectSize);
  if (count > 0) used = UsedAfterObject(used, uint64_t{count} * sizeof(SCHEMA_FIELD_INFO*));
  return used <= static_cast<uint64_t>(pool->Size());
}

bool SCHEMA_FIELD_INFO_CONTAINER::ChildNamesUnique() const {
  for (uint16_t i = 0; i < childCount; ++i) {
    if (children[i] == nullptr) continue;
    const char* name = children[i]->Name();
    for (uint16_t j = 0; j < i; ++j) {
      if (children[j] == nullptr) continue;
      const char* other = children[j]->Name();
      if (other[0] == name[0] && std::strcmp(other, name) == 0) return false;
    }
  }
  return true;
}

int16_t SCHEMA_FIELD_INFO_CONTAINER::FindChild(const char* text) const {
  const char* wanted = text != nullptr ? text : "";
  if (namesUnique_ < 0) namesUnique_ = ChildNamesUnique() ? 1 : 0;
  const uint16_t start = namesUnique_ != 0 && searchStart_ < childCount ? searchStart_ : 0;
  // The first characters are compared before the call, which passes over nearly every child.
  const char first = wanted[0];
  uint16_t i = start;
  for (uint32_t step = 0; step < childCount; ++step, i = i + 1u < childCount ? i + 1 : 0) {
    if (children[i] == nullptr) continue;
    const char* name = children[i]->Name();
    if (name[0] == first && std::strcmp(name, wanted) == 0) {
      searchStart_ = static_cast<uint16_t>(i + 1);
      // A position beyond the 16-bit signed range cannot be answered; such a child counts as
      // absent.
      return i <= INT16_MAX ? static_cast<int16_t>(i) : -1;
    }
  }
  return -1;
}
