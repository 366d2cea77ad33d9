// The derivation manager: dependency lists kept as chains in the manager's pool.
#include "datamodel/mem_dm_derivation_manager.h"

// Keeps one chain of derivation numbers per field index and runs them through the provider. The
// head and tail arrays are sized once, by the node count at construction, so the exploded index
// must be filled before the manager is made; with a null or empty index there are no arrays and
// AddDependency answers -1. Appending goes through the tail and DeriveDependents walks from the
// head, so derivations run in the order they were added.
MEM_DM_DERIVATION_MANAGER::MEM_DM_DERIVATION_MANAGER(MEM_DM_DERIVATION_PROVIDER* provider,
                                                     EXPLODED_SCHEMA* exploded)
    : provider_(provider), exploded_(exploded) {
  const uint16_t count = exploded_ != nullptr ? exploded_->NodeCount() : 0;
  if (count == 0) return;
  POOL* pool = PoolOf(this);
  const uint32_t bytes = static_cast<uint32_t>(count * sizeof(DEPENDENCY*));
  heads_ = static_cast<DEPENDENCY**>(pool->AllocObject(bytes));
  tails_ = static_cast<DEPENDENCY**>(pool->AllocObject(bytes));
  for (uint16_t i = 0; i < count; ++i) heads_[i] = tails_[i] = nullptr;
}

int16_t MEM_DM_DERIVATION_MANAGER::AddDependency(uint16_t fieldIndex, uint16_t number) {
  if (heads_ == nullptr || fieldIndex >= exploded_->NodeCount()) return -1;
  DEPENDENCY* dependency = static_cast<DEPENDENCY*>(PoolOf(this)->AllocObject(sizeof(DEPENDENCY)));
  dependency->number = number;
  dependency->next = nullptr;
  // A number added twice gets two links and is derived twice, as duplicates are not looked for.
  if (tails_[fieldIndex] != nullptr) {
    tails_[fieldIndex]->next = dependency;
  } else {
    heads_[fieldIndex] = dependency;
  }
  tails_[fieldIndex] = dependency;
  return 0;
}

const MEM_DM_DERIVATION_MANAGER::DEPENDENCY* MEM_DM_DERIVATION_MANAGER::Dependencies(
    uint16_t fieldIndex) const {
  if (heads_ == nullptr || fieldIndex >= exploded_->NodeCount()) return nullptr;
  return heads_[fieldIndex];
}

void MEM_DM_DERIVATION_MANAGER::DeriveDependents(uint16_t fieldIndex) {
  for (const DEPENDENCY* d = Dependencies(fieldIndex); d != nullptr; d = d->next) {
    Derive(d->number);
  }
}

void MEM_DM_DERIVATION_MANAGER::RunListDerivation(int32_t number) {
  if (number == kNoListDerivation) return;
  const int32_t resolved = number < 0 ? Count() + number : number;
  // A count from the end that reaches before the first derivation names none.
  if (resolved < 0 || resolved > 0xFFFF) return;
  // With Count() at 5, -1 resolves to 4 and -6 to -1, which was dropped above. The upper bound
  // keeps this cast from wrapping: 65536 would become 0.
  Derive(static_cast<uint16_t>(resolved));
}
