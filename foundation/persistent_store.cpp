// PERSISTENT_STORE: the lifecycle checks shared by every store.
#include "foundation/persistent_store.h"

#include "foundation/fatal_error.h"

PERSISTENT_STORE::~PERSISTENT_STORE() {
  // A base destructor can no longer reach the derived DoClose, so Close must have run before
  // destruction starts.
  if (open_ != 0) FatalError("Persistent store not closed");
}

int16_t PERSISTENT_STORE::Create(const char* fileName) {
  if (open_ != 0) FatalError("Persistent store already created");
  // open_ stays 0 here whatever DoCreate answers, so a created store still needs Open before Close
  // is allowed.
  return DoCreate(fileName);
}

int16_t PERSISTENT_STORE::Open(const char* fileName, int16_t readOnly) {
  if (open_ != 0) FatalError("Persistent store already opened");
  const int16_t result = DoOpen(fileName, readOnly);
  open_ = result >= 0 ? 1 : 0;
  return result;
}

int16_t PERSISTENT_STORE::Close() {
  if (open_ == 0) FatalError("Persistent store not opened");
  const int16_t result = DoClose();
  open_ = 0;
  return result;
}
