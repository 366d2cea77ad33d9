// List processors: a walker that finds every list and list-array of a record tree and steps
// through its rows, and the row handlers it reports to, the derivation handler among them.
#pragma once

#include <cstdint>

#include "datamodel/mem_dm_derivation_manager.h"
#include "datamodel/schema_field.h"
#include "datamodel/schema_repeating_field.h"
#include "foundation/pool.h"

// Told of each list's rows: BeginRow once on the first row of a list that has rows, ProcessRow
// per row while BeginRow asked for more, EndList after the last.
class MEM_DM_LIST_PROCESSOR_HANDLER : public NEW_VIA_POOL {
 public:
  MEM_DM_LIST_PROCESSOR_HANDLER() = default;
  virtual ~MEM_DM_LIST_PROCESSOR_HANDLER() = default;
  MEM_DM_LIST_PROCESSOR_HANDLER(const MEM_DM_LIST_PROCESSOR_HANDLER&) = delete;
  MEM_DM_LIST_PROCESSOR_HANDLER& operator=(const MEM_DM_LIST_PROCESSOR_HANDLER&) = delete;

  virtual void BeginRow(SCHEMA_BASE_LIST_FIELD* list, uint16_t& more) = 0;
  virtual void EndList() {}
  virtual void ProcessRow() = 0;
  virtual void VisitField(SCHEMA_FIELD* /*field*/) {}

  // VisitField on the field and every field below it: the elements of an array, the current-row
  // field of a list, the current-row field and the elements of a list-array, the children of a
  // container.
  void VisitTree(SCHEMA_FIELD* field);
};

class BASE_MEM_DM_LIST_PROCESSOR : public NEW_VIA_POOL {
 public:
  // The handler is not owned.
  explicit BASE_MEM_DM_LIST_PROCESSOR(MEM_DM_LIST_PROCESSOR_HANDLER* handler) : handler_(handler) {}
  virtual ~BASE_MEM_DM_LIST_PROCESSOR() = default;
  BASE_MEM_DM_LIST_PROCESSOR(const BASE_MEM_DM_LIST_PROCESSOR&) = delete;
  BASE_MEM_DM_LIST_PROCESSOR& operator=(const BASE_MEM_DM_LIST_PROCESSOR&) = delete;

  virtual void ProcessList(SCHEMA_BASE_LIST_FIELD* list) = 0;
  // Ends the process: the walk met a type code it cannot descend into.
  [[noreturn]] virtual void UnknownType(SCHEMA_FIELD* field);

  // ProcessList on every list and list-array below the field, descending through arrays and
  // containers but not into the rows of a list.
  void Walk(SCHEMA_FIELD* field);

  MEM_DM_LIST_PROCESSOR_HANDLER* Handler() const { return handler_; }

 protected:
  MEM_DM_LIST_PROCESSOR_HANDLER* handler_;
};

class MEM_DM_LIST_PROCESSOR : public BASE_MEM_DM_LIST_PROCESSOR {
 public:
  using BASE_MEM_DM_LIST_PROCESSOR::BASE_MEM_DM_LIST_PROCESSOR;
  ~MEM_DM_LIST_PROCESSOR() override = default;

  // An empty list is skipped without any handler call. Each Next stores a changed current row
  // first, so the final, failing Next stores the last one.
  void ProcessList(SCHEMA_BASE_LIST_FIELD* list) override;
};

// Collects on a list's first row the derivations that depend on the row's fields and runs them
// for every row; the rows share one current-row field, so the first row's field indexes serve
// all of them.
class MEM_DM_LIST_PROCESSOR_DERIVATION_HANDLER : public MEM_DM_LIST_PROCESSOR_HANDLER {
 public:
  static constexpr uint16_t kMaxDerivations = 200;

  explicit MEM_DM_LIST_PROCESSOR_DERIVATION_HANDLER(MEM_DM_DERIVATION_MANAGER* manager)
      : manager_(manager) {}
  ~MEM_DM_LIST_PROCESSOR_DERIVATION_HANDLER() override = default;

  void BeginRow(SCHEMA_BASE_LIST_FIELD* list, uint16_t& more) override;
  void EndList() override;
  void ProcessRow() override;
  void VisitField(SCHEMA_FIELD* field) override;

  // The number's place among the collected ones, appended when new; the 201st distinct number
  // ends the process.
  uint16_t AddDerivation(uint16_t number);

  uint16_t Count() const { return count_; }
  uint16_t DerivationAt(uint16_t place) const { return derivations_[place]; }

 private:
  MEM_DM_DERIVATION_MANAGER* manager_;
  uint16_t count_ = 0;
  uint16_t derivations_[kMaxDerivations] = {};
};
