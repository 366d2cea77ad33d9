// MEM_DM_DERIVATION_MANAGER: the computed fields of a record, as the record and the list
// processors see them: a provider of numbered derivations and, per field index, the derivations
// that depend on that field.
#pragma once

#include <cstdint>

#include "datamodel/schema_traversal.h"
#include "foundation/pool.h"

// Runs the derivations; Derive is called with (number, 0, 0).
class MEM_DM_DERIVATION_PROVIDER {
 public:
  MEM_DM_DERIVATION_PROVIDER() = default;
  virtual ~MEM_DM_DERIVATION_PROVIDER() = default;
  MEM_DM_DERIVATION_PROVIDER(const MEM_DM_DERIVATION_PROVIDER&) = delete;
  MEM_DM_DERIVATION_PROVIDER& operator=(const MEM_DM_DERIVATION_PROVIDER&) = delete;

  virtual uint16_t Count() = 0;
  virtual int16_t Derive(uint16_t number, uint32_t first, uint32_t second) = 0;
};

// The list-begin and list-end derivations: this value for none; a negative value counts from the
// end (Count + value).
inline constexpr int32_t kNoListDerivation = 2147483647;

// Made in a pool (the walks of DeriveAll take their objects from it); the dependency lists follow
// the manager in that pool, so dependencies are added before anything else is taken from it.
class MEM_DM_DERIVATION_MANAGER : public NEW_VIA_POOL {
 public:
  // Neither the provider nor the exploded index is owned.
  MEM_DM_DERIVATION_MANAGER(MEM_DM_DERIVATION_PROVIDER* provider, EXPLODED_SCHEMA* exploded);
  MEM_DM_DERIVATION_MANAGER(const MEM_DM_DERIVATION_MANAGER&) = delete;
  MEM_DM_DERIVATION_MANAGER& operator=(const MEM_DM_DERIVATION_MANAGER&) = delete;

  // Appends the derivation to the dependency list of the field index; -1 for an index outside
  // the exploded index.
  int16_t AddDependency(uint16_t fieldIndex, uint16_t number);

  // One dependency list: its derivation numbers in the order they were added.
  struct DEPENDENCY {
    uint16_t number;
    DEPENDENCY* next;
  };
  // The first dependency of the field index, or null.
  const DEPENDENCY* Dependencies(uint16_t fieldIndex) const;

  // Derive of every derivation in the field's dependency list, in list order.
  void DeriveDependents(uint16_t fieldIndex);
  void RunListBegin() { RunListDerivation(listBegin_); }
  void RunListEnd() { RunListDerivation(listEnd_); }

  uint16_t Count() { return provider_->Count(); }
  int16_t Derive(uint16_t number) { return provider_->Derive(number, 0, 0); }

  void SetListDerivations(int32_t begin, int32_t end) {
    listBegin_ = begin;
    listEnd_ = end;
  }
  MEM_DM_DERIVATION_PROVIDER* Provider() const { return provider_; }
  EXPLODED_SCHEMA* Exploded() const { return exploded_; }

 private:
  void RunListDerivation(int32_t number);

  MEM_DM_DERIVATION_PROVIDER* provider_;
  EXPLODED_SCHEMA* exploded_;
  // One head and one tail per field index of the exploded index.
  DEPENDENCY** heads_ = nullptr;
  DEPENDENCY** tails_ = nullptr;
  int32_t listBegin_ = kNoListDerivation;
  int32_t listEnd_ = kNoListDerivation;
};
