// The main of every test program: the same start-up a library makes at load (the two small
// pools and the file layer), without a message handler; tests that need one make their own.
#include <gtest/gtest.h>

#include "foundation/file_layer.h"
#include "foundation/pool.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  CreateGlobalPool(kGlobalPoolSize);
  FilePool = new POOL(kFilePoolSize);
  InitFileSystem();
  const int result = RUN_ALL_TESTS();
  TermFileSystem();
  delete FilePool;
  FilePool = nullptr;
  DeleteGlobalPool();
  return result;
}
