#include "serialization/memory_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/pool.h"
#include "tests/support/expect_fatal.h"

namespace {

using namespace std::string_literals;

// A string stream whose block cannot grow, as when the platform refuses the memory.
class UNGROWABLE_STRING_STREAM : public DYNAMIC_STRING_STREAM {
 public:
  UNGROWABLE_STRING_STREAM(int32_t initialSize) : DYNAMIC_STRING_STREAM(initialSize, 1024) {}
  int16_t Grow(int64_t) override { return static_cast<int16_t>(Fail("no memory", -1)); }
  int32_t Capacity() const { return capacity_; }
};

// A dynamic stream whose capacity a test sets, to ask for growth plans of any size.
class GROWTH_PLAN : public BASE_DYNAMIC_MEMORY_STREAM {
 public:
  GROWTH_PLAN(int32_t capacity, int32_t step) : BASE_DYNAMIC_MEMORY_STREAM(1, step) {
    capacity_ = capacity;
  }
};

class MemoryStreamTest : public ::testing::Test {
 protected:
  ~MemoryStreamTest() override { EXPECT_EQ(pool_.Used(), 0); }

  POOL pool_{10000};
};

TEST_F(MemoryStreamTest, FixedStreamReadsWritesAndRefusesToGrow) {
  char block[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  BASE_MEMORY_STREAM* stream = new (&pool_) BASE_MEMORY_STREAM(block, 4, 10, 1);
  EXPECT_EQ(stream->GetCapabilities(), 83);
  char buffer[16] = {};
  EXPECT_EQ(stream->Read(buffer, 16), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(stream->Read(buffer, 16), 0);
  // A write beyond the block is short; growing a fixed block fails and raises the flag.
  EXPECT_EQ(stream->Write("abcdefgh", 8), 6);
  EXPECT_EQ(stream->HasError(), 1);
  EXPECT_EQ(std::string(block, 10), "0123abcdef");
  EXPECT_EQ(stream->GetSize(), 10);
  EXPECT_EQ(stream->CheckedWrite("x", 1), -1);
  delete stream;

  BASE_MEMORY_STREAM* readOnly = new (&pool_) BASE_MEMORY_STREAM(block, 10, 10, 0);
  EXPECT_EQ(readOnly->GetCapabilities(), 65);
  EXPECT_EQ(readOnly->Write("x", 1), -1);
  EXPECT_EQ(readOnly->SetSize(5), -1);
  EXPECT_EQ(readOnly->HasError(), 1);
  delete readOnly;
}

TEST_F(MemoryStreamTest, PositionsAndSizes) {
  DYNAMIC_STRING_STREAM* stream = new (&pool_) DYNAMIC_STRING_STREAM(16, 16);
  EXPECT_EQ(stream->Write("0123456789", 10), 10);
  // Only positions inside the content: the size itself is refused.
  EXPECT_EQ(stream->SetPos(9), 0);
  EXPECT_EQ(stream->HasError(), 0);
  EXPECT_EQ(stream->SetPos(10), -1);
  EXPECT_EQ(stream->HasError(), 1);
  EXPECT_EQ(stream->SetPos(-1), -1);
  EXPECT_EQ(stream->GetPos(), 9);
  stream->SetError(0);
  // Growing the size adds zeros, also past the first block.
  EXPECT_EQ(stream->SetSize(20), 0);
  EXPECT_EQ(std::string(stream->GetString(), 20), "0123456789"s + std::string(10, '\0'));
  EXPECT_EQ(stream->GetPos(), 9);
  // Shrinking moves a position behind the new end back to it.
  EXPECT_EQ(stream->SetSize(4), 0);
  EXPECT_EQ(stream->GetPos(), 4);
  EXPECT_EQ(stream->GetString(), "0123"s);
  EXPECT_EQ(stream->SetSize(int64_t{1} << 31), -1);
  EXPECT_EQ(stream->SetSize(-1), -1);
  EXPECT_EQ(stream->GetSize(), 4);
  delete stream;
}

TEST_F(MemoryStreamTest, StringStreamKeepsItsTerminatorThroughGrowth) {
  DYNAMIC_STRING_STREAM* stream = new (&pool_) DYNAMIC_STRING_STREAM(1024, 4194304);
  std::string expected;
  // Writes that end exactly at, one before and one past every capacity on the way.
  for (const int32_t length : {1023, 1, 1, 1022, 1, 2048, 3, 4093}) {
    const std::string bytes(static_cast<size_t>(length), static_cast<char>('a' + length % 26));
    EXPECT_EQ(stream->CheckedWrite(bytes.data(), length), 0);
    expected += bytes;
    ASSERT_EQ(stream->GetString(), expected);
  }
  // Overwriting inside the content keeps the size.
  EXPECT_EQ(stream->SetPos(0), 0);
  EXPECT_EQ(stream->WriteString("XY"), 0);
  EXPECT_EQ(stream->GetSize(), static_cast<int64_t>(expected.size()));
  EXPECT_EQ(std::string(stream->GetString(), 4), "XY" + expected.substr(2, 2));
  delete stream;
}

TEST_F(MemoryStreamTest, FailedGrowthNeverWritesPastTheBlock) {
  UNGROWABLE_STRING_STREAM* stream = new (&pool_) UNGROWABLE_STRING_STREAM(8);
  const std::string bytes(64, 'z');
  // The block holds 9 bytes, one of them the terminator's.
  EXPECT_EQ(stream->Write(bytes.data(), 64), 8);
  EXPECT_EQ(stream->Write(bytes.data(), 1), 0);
  EXPECT_EQ(stream->CheckedWrite(bytes.data(), 1), -1);
  EXPECT_EQ(stream->HasError(), 1);
  EXPECT_EQ(stream->GetString(), std::string(8, 'z'));
  EXPECT_EQ(stream->SetSize(9), -1);
  EXPECT_EQ(stream->GetSize(), 8);
  delete stream;

  // A count that carries the end past 2^31 fails to grow without wrapping: the write is cut at
  // the block.
  DYNAMIC_STRING_STREAM* large = new (&pool_) DYNAMIC_STRING_STREAM(64, 64);
  EXPECT_EQ(large->Write(bytes.data(), 1), 1);
  EXPECT_EQ(large->Write(bytes.data(), INT32_MAX), 63);
  EXPECT_EQ(large->HasError(), 1);
  EXPECT_EQ(large->GetString(), std::string(64, 'z'));
  EXPECT_EQ(large->Grow(INT32_MAX), -1);
  delete large;
}

TEST_F(MemoryStreamTest, GrownCapacity) {
  struct Case {
    int32_t capacity;
    int32_t step;
    int64_t needed;
    int32_t expected;
  };
  const Case cases[] = {
      {1024, 4194304, 1025, 2048},  // the increment is the capacity while below the step
      {1024, 4194304, 5000, 5120},  // fixed for one growth: 1024 at a time
      {1024, 100, 1500, 1524},      // the step while below the capacity
      {1024, 100, 1024, 1024},      // already covered
      {0, 100, 3, 3},               // a capacity of 0 grows by single bytes
      {5, 1, 9, 9},                 // a step of 1
      {1 << 30, 1 << 30, INT32_MAX, INT32_MAX},  // the sum passes 2^31 - 1
      {1 << 30, 1 << 30, int64_t{1} << 40, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.capacity) + " " + std::to_string(c.step) + " " +
                 std::to_string(c.needed));
    GROWTH_PLAN* plan = new (&pool_) GROWTH_PLAN(c.capacity, c.step);
    EXPECT_EQ(plan->GrownCapacity(c.needed), c.expected);
    delete plan;
  }
}

TEST(MemoryStreamFatalTest, ConstructorRefusesSizesBelowOne) {
  ExpectFatal(
      [] {
        POOL pool(1000);
        new (&pool) BASE_DYNAMIC_MEMORY_STREAM(0, 4194304);
      },
      "Invalid sizes specified for DYNAMIC_MEMORY_STREAM constructor 0, 4194304");
  ExpectFatal(
      [] {
        POOL pool(1000);
        new (&pool) BASE_DYNAMIC_MEMORY_STREAM(10, 0);
      },
      "Invalid sizes specified for DYNAMIC_MEMORY_STREAM constructor 10, 0");
}

}  // namespace
