// Container fields (types 18 to 21): the aggregate, the link, and the table and union that
// report every change below them through a change callback.
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"

class SCHEMA_FACTORY;
class MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER;

// Copied by value; the record object reads and replaces it directly. The user word may carry a
// pointer.
struct SCHEMA_CHANGE_CALLBACK {
  using FUNCTION = void (*)(MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER* container,
                            SCHEMA_FIELD* field, uintptr_t userWord);

  void Invoke(MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER* container, SCHEMA_FIELD* field) const {
    if (function != nullptr) function(container, field, userWord);
  }

  FUNCTION function = nullptr;
  uintptr_t userWord = 0;
};

// The state byte serves as the container's flags: bit 7 its own modified mark. The container
// owns its children, made at once in its own pool, one per child descriptor.
class SCHEMA_FIELD_CONTAINER : public SCHEMA_DATALESS_FIELD {
 public:
  SCHEMA_FIELD_CONTAINER(const SCHEMA_FIELD_INFO_CONTAINER* info, SCHEMA_FACTORY* factory,
                         SCHEMA_FIELD* parent);
  // Destroys the children from the last to the first.
  ~SCHEMA_FIELD_CONTAINER() override;

  // Child by child in position order, from a link, aggregate, table or union with no more
  // children than this one; stops with -1 at the first failure.
  int16_t Assign(SCHEMA_FIELD* source) override;
  // Child by child from a container of the same shape; -1 for any other source.
  int16_t CopyFrom(SCHEMA_FIELD* source) override;
  int16_t IsValued() override;
  int16_t IsBlank() override;
  int16_t SetBlank() override;
  void Reset() override;
  void SetBlankQuiet() override;
  int16_t IsModified() override { return (state_ & kModifiedMark) != 0 ? 1 : 0; }
  // Clearing the mark clears the marks of all children as well.
  void SetModified(uint16_t flag) override;
  void ChildModified(SCHEMA_FIELD* child, uint16_t flag) override;

  uint16_t ChildCount() const { return childCount_; }
  SCHEMA_FIELD* Child(uint16_t index) const {
    return index < childCount_ ? children_[index] : nullptr;
  }

 private:
  void CreateChildren(const SCHEMA_FIELD_INFO_CONTAINER* info, SCHEMA_FACTORY* factory);

  SCHEMA_FIELD** children_ = nullptr;
  uint16_t childCount_ = 0;
};

class SCHEMA_AGGREGATE_FIELD : public SCHEMA_FIELD_CONTAINER {
 public:
  SCHEMA_AGGREGATE_FIELD(const SCHEMA_AGGREGATE_FIELD_INFO* info, SCHEMA_FACTORY* factory,
                         SCHEMA_FIELD* parent)
      : SCHEMA_FIELD_CONTAINER(info, factory, parent), info_(info) {}
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }

 private:
  const SCHEMA_AGGREGATE_FIELD_INFO* info_;
};

// Built and treated exactly as a group.
class SCHEMA_LINK_FIELD : public SCHEMA_FIELD_CONTAINER {
 public:
  SCHEMA_LINK_FIELD(const SCHEMA_LINK_FIELD_INFO* info, SCHEMA_FACTORY* factory,
                    SCHEMA_FIELD* parent)
      : SCHEMA_FIELD_CONTAINER(info, factory, parent), info_(info) {}
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }

 private:
  const SCHEMA_LINK_FIELD_INFO* info_;
};

// Each change report passes on to the parent before the callback runs, so the outermost
// tracking container calls its callback first.
class MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER : public SCHEMA_FIELD_CONTAINER {
 public:
  using SCHEMA_FIELD_CONTAINER::SCHEMA_FIELD_CONTAINER;

  // Setting the mark reports this container itself as the changed field.
  void SetModified(uint16_t flag) override;
  // The callback runs with the child whatever the flag.
  void ChildModified(SCHEMA_FIELD* child, uint16_t flag) override;

  SCHEMA_CHANGE_CALLBACK changeCallback;
};

class SCHEMA_TABLE : public MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER {
 public:
  SCHEMA_TABLE(const SCHEMA_TABLE_INFO* info, SCHEMA_FACTORY* factory, SCHEMA_FIELD* parent)
      : MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER(info, factory, parent), info_(info) {}
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }

 private:
  const SCHEMA_TABLE_INFO* info_;
};

// The record root whose members are whole tables.
class SCHEMA_UNION : public MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER {
 public:
  SCHEMA_UNION(const SCHEMA_UNION_INFO* info, SCHEMA_FACTORY* factory, SCHEMA_FIELD* parent)
      : MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER(info, factory, parent), info_(info) {}
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }

 private:
  const SCHEMA_UNION_INFO* info_;
};
