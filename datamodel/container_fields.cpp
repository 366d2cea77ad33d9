// Container fields: children made through the factory, states and marks taken from the
// children, change reports passed to the root and the change callback.
#include "datamodel/container_fields.h"

#include "datamodel/schema_factory.h"

SCHEMA_FIELD_CONTAINER::SCHEMA_FIELD_CONTAINER(const SCHEMA_FIELD_INFO_CONTAINER* info,
                                               SCHEMA_FACTORY* factory, SCHEMA_FIELD* parent)
    : SCHEMA_DATALESS_FIELD(parent) {
  CreateChildren(info, factory);
}

void SCHEMA_FIELD_CONTAINER::CreateChildren(const SCHEMA_FIELD_INFO_CONTAINER* info,
                                            SCHEMA_FACTORY* factory) {
  if (info->childCount == 0) return;
  POOL* pool = PoolOf(this);
  // Taken as an object so that the pointers are aligned.
  children_ = static_cast<SCHEMA_FIELD**>(
      pool->AllocObject(static_cast<uint32_t>(info->childCount * sizeof(SCHEMA_FIELD*))));
  for (uint16_t i = 0; i < info->childCount; ++i) children_[i] = nullptr;
  for (uint16_t i = 0; i < info->childCount; ++i) {
    children_[i] = factory->CreateFieldInPool(pool, info->children[i], this);
    childCount_ = static_cast<uint16_t>(i + 1);
  }
}

SCHEMA_FIELD_CONTAINER::~SCHEMA_FIELD_CONTAINER() {
  for (uint16_t i = childCount_; i > 0; --i) delete children_[i - 1];
}

int16_t SCHEMA_FIELD_CONTAINER::Assign(SCHEMA_FIELD* source) {
  if (!IsContainerType(source->GetType())) return -1;
  const SCHEMA_FIELD_CONTAINER* other = static_cast<const SCHEMA_FIELD_CONTAINER*>(source);
  if (other->childCount_ > childCount_) return -1;
  for (uint16_t i = 0; i < other->childCount_; ++i) {
    if (children_[i]->Assign(other->children_[i]) < 0) return -1;
  }
  return 0;
}

int16_t SCHEMA_FIELD_CONTAINER::CopyFrom(SCHEMA_FIELD* source) {
  // Children pair by position, so a source of another shape would be read past its end.
  if (!IsContainerType(source->GetType())) return -1;
  const SCHEMA_FIELD_CONTAINER* other = static_cast<const SCHEMA_FIELD_CONTAINER*>(source);
  if (other->childCount_ < childCount_) return -1;
  // Every child is copied; a child that could not be (a list whose rows could not be walked)
  // makes the copy answer -1 rather than 0 with its values missing.
  int16_t result = 0;
  for (uint16_t i = 0; i < childCount_; ++i) {
    if (children_[i]->CopyFrom(other->children_[i]) < 0) result = -1;
  }
  return result;
}

int16_t SCHEMA_FIELD_CONTAINER::IsValued() {
  for (uint16_t i = 0; i < childCount_; ++i) {
    if (children_[i]->IsValued()) return 1;
  }
  return 0;
}

int16_t SCHEMA_FIELD_CONTAINER::IsBlank() {
  for (uint16_t i = 0; i < childCount_; ++i) {
    if (!children_[i]->IsBlank()) return 0;
  }
  return 1;
}

int16_t SCHEMA_FIELD_CONTAINER::SetBlank() {
  int16_t result = 0;
  for (uint16_t i = 0; i < childCount_; ++i) {
    if (children_[i]->IsBlank()) continue;
    if (children_[i]->SetBlank() < 0) result = -1;
  }
  return result;
}

void SCHEMA_FIELD_CONTAINER::Reset() {
  for (uint16_t i = 0; i < childCount_; ++i) children_[i]->Reset();
  state_ = 0;
}

void SCHEMA_FIELD_CONTAINER::SetBlankQuiet() {
  for (uint16_t i = 0; i < childCount_; ++i) {
    if (!children_[i]->IsBlank()) children_[i]->SetBlankQuiet();
  }
}

void SCHEMA_FIELD_CONTAINER::SetModified(uint16_t flag) {
  if (flag != 0) {
    state_ |= kModifiedMark;
  } else {
    state_ &= static_cast<uint8_t>(~kModifiedMark);
    for (uint16_t i = 0; i < childCount_; ++i) children_[i]->SetModified(0);
  }
  SCHEMA_FIELD::SetModified(flag);
}

void SCHEMA_FIELD_CONTAINER::ChildModified(SCHEMA_FIELD* child, uint16_t flag) {
  if (flag != 0) state_ |= kModifiedMark;
  SCHEMA_FIELD::ChildModified(child, flag);
}

void MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER::SetModified(uint16_t flag) {
  SCHEMA_FIELD_CONTAINER::SetModified(flag);
  if (flag != 0) changeCallback.Invoke(this, this);
}

void MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER::ChildModified(SCHEMA_FIELD* child,
                                                                 uint16_t flag) {
  SCHEMA_FIELD_CONTAINER::ChildModified(child, flag);
  changeCallback.Invoke(this, child);
}
