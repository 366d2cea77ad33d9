/*
 * Exercises file-backed caches that keep a window of a file in memory, and compares what they
 * answer with what ends up on disk. The tests drive reads, writes, seeks and flushes, often
 * closing the cache in an inner scope so that pending changes are written before the file is
 * examined. Failures are checked in two forms: error returns with a sticky failed flag, or a halt
 * with a message, depending on the flags argument. Expectations for pipes and for one failure
 * message depend on the build variant.
 */
#include "foundation/cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "build_variant.h"
#include "foundation/file_layer.h"
#include "foundation/pos_cache.h"
#include "foundation/text_cache.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/scratch_directory.h"

namespace {

class CacheTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so this exists before the test body names its
  // files.
  ScratchDirectory dir_;
};

std::string Record(char fill) { return std::string(8, fill); }

TEST_F(CacheTest, RecordPastTheEndGrowsTheFileWithZeros) {
  {
    CACHE cache("r.dat", kOpenReadWriteNew, 8, 4, nullptr, kCacheStandardFlags);
    // Record 10 lies far outside the first window of 4 records, so records 0 to 9 become a gap
    // that must read as zeros.
    EXPECT_EQ(cache.WriteRecord(Record('a').data(), 10), 1);
    EXPECT_EQ(cache.Length(), 11);
    // The first byte starts as 1, so a read that left the buffer untouched would fail the
    // comparison.
    char buffer[8] = {1};
    EXPECT_EQ(cache.ReadRecord(buffer, 5), 1);
    EXPECT_EQ(std::string(buffer, 8), std::string(8, '\0'));
    // Reading past the end answers 0, which keeps it apart from the -1 of a failure.
    EXPECT_EQ(cache.ReadRecord(buffer, 11), 0);
    EXPECT_EQ(cache.ReadRecord(buffer, 10), 1);
    EXPECT_EQ(std::string(buffer, 8), Record('a'));
  }
  // There is no Flush call, so the file is complete only after the scope ends: 11 records of 8
  // bytes are 88.
  EXPECT_EQ(ScratchDirectory::ReadFile("r.dat").size(), 88u);
}

TEST_F(CacheTest, OnlyTheChangedPartOfTheWindowIsWritten) {
  ScratchDirectory::WriteFile("r.dat", std::string(64, 'x'));
  CACHE cache("r.dat", kOpenUpdate, 8, 8, nullptr, kCacheStandardFlags);
  EXPECT_EQ(cache.Length(), 8);
  char buffer[8];
  // This read loads the window of 8 records, so the cache holds old copies of records 0 and 7 when
  // the file changes below.
  ASSERT_EQ(cache.ReadRecord(buffer, 0), 1);
  // Another writer changes records the cache holds but does not change.
  {
    const int32_t h = FileOpen("r.dat", kAccessWrite);
    FileSeek(h, 0, 0);
    FileWrite(h, "OTHER...", 8);
    // Record 7 starts at byte 7 * 8 = 56.
    FileSeek(h, 56, 0);
    FileWrite(h, "LAST....", 8);
    FileClose(h);
  }
  EXPECT_EQ(cache.WriteRecord(Record('b').data(), 2), 1);
  EXPECT_EQ(cache.WriteRecord(Record('c').data(), 4), 1);
  EXPECT_EQ(cache.Flush(), 0);
  // Records 2 to 4 are written (the dirty range), 0 and 7 are left as the other writer made them.
  EXPECT_EQ(ScratchDirectory::ReadFile("r.dat"),
            "OTHER..." + Record('x') + Record('b') + Record('x') + Record('c') +
                Record('x') + Record('x') + "LAST....");
}

TEST_F(CacheTest, RefreshForgetsUnflushedChanges) {
  ScratchDirectory::WriteFile("r.dat", Record('x'));
  CACHE cache("r.dat", kOpenUpdate, 8, 4, nullptr, kCacheStandardFlags);
  // The change stays in the window; Refresh drops it, and the next read has to come from the file.
  cache.WriteRecord(Record('y').data(), 0);
  EXPECT_EQ(cache.Refresh(), 0);
  char buffer[8];
  ASSERT_EQ(cache.ReadRecord(buffer, 0), 1);
  EXPECT_EQ(std::string(buffer, 8), Record('x'));
}

TEST_F(CacheTest, UpdateModeCountsRecordsAppendedByAnotherWriter) {
  ScratchDirectory::WriteFile("r.dat", Record('x') + "abc");  // a partial record does not count
  CACHE cache("r.dat", kOpenUpdateShared, 8, 4, nullptr, kCacheStandardFlags);
  EXPECT_EQ(cache.Length(), 1);
  EXPECT_EQ(cache.ChangeSize(3), 0);
  EXPECT_EQ(cache.Length(), 3);
  EXPECT_EQ(cache.Clear(), 0);
  EXPECT_EQ(cache.Length(), 0);
  EXPECT_EQ(ScratchDirectory::ReadFile("r.dat"), "");
}

TEST_F(CacheTest, QuietCacheOnAMissingFileFailsEveryOperation) {
  // With flags 4 a failed open does not halt, so the object exists and must answer for itself.
  CACHE cache("missing.dat", kOpenRead, 8, 4, nullptr, 4);
  EXPECT_EQ(cache.Handle(), -1);
  EXPECT_TRUE(cache.Failed());
  char buffer[8];
  EXPECT_EQ(cache.ReadRecord(buffer, 0), -1);
  EXPECT_EQ(cache.WriteRecord(buffer, 0), -1);
  // Flush answers 1 here, not the -1 of reads and writes, and Close still reports 0.
  EXPECT_EQ(cache.Flush(), 1);
  EXPECT_EQ(cache.Close(), 0);
}

TEST_F(CacheTest, OpenFailuresAreFatalWithFlagsZeroAndOne) {
  ExpectFatal([] { CACHE("missing.dat", kOpenRead, 8, 4, nullptr, 1); },
              "Can not access \"missing.dat\"");
  ExpectFatal([] { CACHE("no\\such\\dir.dat", kOpenWriteNew, 8, 4, nullptr, 0); },
              "Can not create \"no\\such\\dir.dat\"");
}

// A read-only cache accepts a write into its window, and fails when it writes it back.
void WriteToReadOnly(uint8_t flags, int16_t* firstResult, int16_t* secondResult, bool* failed) {
  ScratchDirectory::WriteFile("ro.dat", std::string(16, 'x'));
  CACHE cache("ro.dat", kOpenRead, 8, 1, nullptr, flags);
  cache.WriteRecord(Record('y').data(), 0);
  *firstResult = cache.Flush();
  // Record 1 is inside the 16-byte file but outside the one-record window, so -1 cannot mean end
  // of file.
  char buffer[8];
  *secondResult = cache.ReadRecord(buffer, 1);
  *failed = cache.Failed();
}

TEST_F(CacheTest, NonFatalIoFailureSetsTheErrorFlagOnce) {
  int16_t first = 0;
  int16_t second = 0;
  bool failed = false;
  WriteToReadOnly(0, &first, &second, &failed);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);  // everything answers -1 until the flag is cleared
  EXPECT_TRUE(failed);
  ExpectFatal(
      [] {
        // These only fill the parameter list; with flags 1 the flush halts before they are set.
        int16_t a, b;
        bool f;
        WriteToReadOnly(1, &a, &b, &f);
      },
      "I/O FAILED (flush): Program Halted");
}

TEST_F(CacheTest, ShortFileBehindTheCacheIsALoadFailure) {
  ExpectFatal(
      [] {
        ScratchDirectory::WriteFile("t.dat", std::string(1000, 'x'));
        POS_CACHE cache("t.dat", kOpenRead, 512, nullptr, 1);
        // The file is cut after the cache has opened it, so position 600, inside the original 1000
        // bytes, has no data behind it when its window is loaded.
        truncate("t.dat", 100);
        cache.Seek(600, 0);
        cache.GetChar();
      },
      build_variant::kDetailedLoadFailureWords ? "I/O FAILED (load numBlocks): Program Halted"
                                               : "I/O FAILED (load): Program Halted");
}

TEST_F(CacheTest, PoolBufferedCacheGivesItsBufferBack) {
  POOL pool(4096);
  {
    CACHE* cache = new (&pool) CACHE("p.dat", kOpenReadWriteNew, 16, 64, &pool, 1);
    // The window alone takes 16 * 64 = 1024 bytes of the pool.
    EXPECT_GT(pool.Used(), 1024);
    cache->WriteRecord(std::string(16, 'q').data(), 0);
    // Deleting the cache must both write the pending record and return its memory; the pool is
    // declared first so that it outlives the cache.
    delete static_cast<CACHE*>(cache);
  }
  EXPECT_EQ(pool.Used(), 0);
  EXPECT_EQ(ScratchDirectory::ReadFile("p.dat"), std::string(16, 'q'));
}

TEST_F(CacheTest, WindowsAbove64KAreRefused) {
  // 1024 * 64 is 65536, one more than 16 bits can hold.
  ExpectFatal([] { CACHE("w.dat", kOpenReadWriteNew, 1024, 64, nullptr, 1); }, "64K violation");
  // A size that a 16-bit parameter would have wrapped to a tiny window.
  ExpectFatal([] { POS_CACHE("w.dat", kOpenReadWriteNew, 65536, nullptr, 1); }, "64K violation");
}

TEST_F(CacheTest, NothingIsWrittenPastTheLastThirtyTwoBitOffset) {
  POS_CACHE cache("big.dat", kOpenReadWriteNew, 512, nullptr, 0);
  // A byte written here would move the position beyond INT32_MAX, so the write must fail and leave
  // the position as it is.
  cache.Seek(INT32_MAX, 0);
  cache.PutChar('x');
  EXPECT_TRUE(cache.Failed());
  EXPECT_EQ(cache.Position(), INT32_MAX);
  char buffer[1];
  EXPECT_EQ(cache.ReadRecord(buffer, INT32_MAX), -1);
}

// A FIFO stands for the pipes and devices a caller may name.
std::string ReadFifo(uint8_t flags, bool* failed) {
  // A reader that gives up early must not kill the writer.
  signal(SIGPIPE, SIG_IGN);
  mkfifo("fifo", 0666);
  // Opening one end of a FIFO normally blocks until the other end is opened, so the writer needs
  // its own thread.
  std::thread writer([] {
    const int32_t h = FileOpen("fifo", kAccessWrite);
    // Chunks of 700 bytes do not line up with the 512-byte window, so data has to be joined across
    // both boundaries.
    for (int i = 0; i < 3; ++i) FileWrite(h, std::string(700, static_cast<char>('a' + i)).data(), 700);
    FileClose(h);
  });
  std::string text;
  {
    POS_CACHE cache("fifo", kOpenRead, 512, nullptr, flags);
    for (int16_t c; (c = cache.GetChar()) >= 0;) text += static_cast<char>(c);
    *failed = cache.Failed();
  }
  // Join only after the cache's scope has ended: a writer still blocked on a full pipe is released
  // once the reading end closes.
  writer.join();
  return text;
}

TEST_F(CacheTest, PipesAreReadSequentiallyOnlyInTheNewerVariant) {
  bool failed = false;
  const std::string text = ReadFifo(4, &failed);
  if (build_variant::kSequentialNonDiskHandles) {
    EXPECT_EQ(text, std::string(700, 'a') + std::string(700, 'b') + std::string(700, 'c'));
    EXPECT_FALSE(failed);
  } else {
    EXPECT_EQ(text, "");
    EXPECT_TRUE(failed);
    ExpectFatal(
        [] {
          bool f;
          ReadFifo(1, &f);
        },
        "I/O FAILED (filelength): Program Halted");
  }
}

// A disk file opened on descriptor 0 (the host closed its standard input) is still a disk file:
// its windows are written where they belong.
TEST_F(CacheTest, DiskFileOnALowDescriptorIsWrittenInPlace) {
  const ChildResult result = RunInChild([] {
    // POSIX gives a new file the lowest free descriptor, so the next open gets 0. This runs in a
    // child to keep the test runner's own input open.
    close(0);
    {
      TEXT_CACHE out("low.txt", kOpenReadWriteNew, 4, nullptr, 1);
      // Exit code 3 means that the setup did not yield descriptor 0; 4 means wrong file contents.
      if (out.Handle() != 0) _exit(3);
      out.PutString("abcdefghij");
      out.Seek(1, 0);
      out.PutChar('B');  // back into an earlier window
    }
    // _exit runs no destructors, so the cache must already have left its scope and written its
    // windows.
    _exit(ScratchDirectory::ReadFile("low.txt") == "aBcdefghij" ? 0 : 4);
  });
  EXPECT_EQ(result.exitCode, 0);
}

// A pipe is written in sequence without seeks in the newer variant; the older one cannot
// measure it and fails as it opens.
TEST_F(CacheTest, WritingToAPipe) {
  signal(SIGPIPE, SIG_IGN);
  mkfifo("fifo", 0666);
  std::string received;
  std::thread reader([&received] {
    const int32_t h = FileOpen("fifo", kAccessRead);
    char buffer[256];
    for (int32_t n; (n = FileRead(h, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    FileClose(h);
  });
  std::string expected;
  bool failed = false;
  {
    TEXT_CACHE out("fifo", kOpenWriteNew, 16, nullptr, 4);
    for (int i = 0; i < 50; ++i) {
      out.Printf("line %d\n", i);
      // The text cache is expected to write each "\n" as "\r\n".
      expected += "line " + std::to_string(i) + "\r\n";
    }
    // Flush first, so that a failure in writing the last window is seen by Failed.
    out.Flush();
    failed = out.Failed();
  }
  // The reader stops only when the writing end is closed, so the join follows the cache's scope;
  // received may be read only after it.
  reader.join();
  if (build_variant::kSequentialNonDiskHandles) {
    EXPECT_FALSE(failed);
    EXPECT_EQ(received, expected);
  } else {
    EXPECT_TRUE(failed);
    EXPECT_EQ(received, "");
  }
}

}  // namespace
