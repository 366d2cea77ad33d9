// PERSISTENT_STORE: the create/open/close discipline of every store, with fatal errors for
// opening twice, closing an unopened store or destroying an open one.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

class PERSISTENT_STORE : public NEW_VIA_POOL {
 public:
  PERSISTENT_STORE() = default;
  // Fatal "Persistent store not closed" while still open.
  virtual ~PERSISTENT_STORE();
  PERSISTENT_STORE(const PERSISTENT_STORE&) = delete;
  PERSISTENT_STORE& operator=(const PERSISTENT_STORE&) = delete;

  // DoCreate; fatal "Persistent store already created" on an open store.
  int16_t Create(const char* fileName);
  // DoOpen; the store counts as open when the result is not negative. Fatal "Persistent store
  // already opened" on an open store.
  int16_t Open(const char* fileName, int16_t readOnly);
  // DoClose; closed afterwards. Fatal "Persistent store not opened" on a closed store.
  int16_t Close();

  bool IsOpen() const { return open_ != 0; }

 protected:
  virtual int16_t DoCreate(const char* fileName) = 0;
  virtual int16_t DoOpen(const char* fileName, int16_t readOnly) = 0;
  virtual int16_t DoClose() = 0;

 private:
  int16_t open_ = 0;
};
