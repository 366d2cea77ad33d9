#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "foundation/pool.h"
#include "serialization/buffered_stream.h"
#include "serialization/file_stream.h"
#include "serialization/memory_stream.h"
#include "serialization/text_stream.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::string_literals;

// A memory stream over a test string that keeps the inner calls it receives and hands out at
// most chunk bytes per read.
class RECORDING_STREAM : public BASE_MEMORY_STREAM {
 public:
  RECORDING_STREAM(std::string& data, int32_t chunk = INT32_MAX)
      : BASE_MEMORY_STREAM(data.data(), static_cast<int32_t>(data.size()),
                           static_cast<int32_t>(data.size()), 1),
        chunk_(chunk) {}
  int32_t Read(void* buffer, int32_t count) override {
    reads.push_back(count);
    return BASE_MEMORY_STREAM::Read(buffer, std::min(count, chunk_));
  }
  int16_t SetPos(int64_t position) override {
    seeks.push_back(position);
    return BASE_MEMORY_STREAM::SetPos(position);
  }
  std::vector<int32_t> reads;
  std::vector<int64_t> seeks;

 private:
  int32_t chunk_;
};

// Every read and write fails with -3.
class FAILING_STREAM : public BASE_MEMORY_STREAM {
 public:
  FAILING_STREAM() : BASE_MEMORY_STREAM(nullptr, 0, 0, 1) {}
  int32_t Read(void*, int32_t) override { return Fail("read", -3); }
  int32_t Write(const void*, int32_t) override { return Fail("write", -3); }
};

class StreamTest : public ::testing::Test {
 protected:
  ~StreamTest() override { EXPECT_EQ(pool_.Used(), 0); }

  POOL pool_{200000};
  ScratchDirectory scratch_;
};

// One step of a walk over a buffered file stream: w writes, r reads, s seeks, f flushes.
struct Step {
  char kind;
  int64_t argument;
};

// The file as a string and a position: what every buffered stream must be seen to do.
class FileModel {
 public:
  int32_t Write(const std::string& bytes) {
    if (position_ > static_cast<int64_t>(file_.size())) file_.resize(position_, 0);
    const size_t at = static_cast<size_t>(position_);
    file_.replace(at, std::min(bytes.size(), file_.size() - at), bytes);
    position_ += static_cast<int64_t>(bytes.size());
    return static_cast<int32_t>(bytes.size());
  }
  std::string Read(int64_t count) {
    if (position_ >= static_cast<int64_t>(file_.size())) return "";
    const std::string bytes =
        file_.substr(static_cast<size_t>(position_), static_cast<size_t>(count));
    position_ += static_cast<int64_t>(bytes.size());
    return bytes;
  }
  void Seek(int64_t position) { position_ = position; }
  int64_t Position() const { return position_; }
  const std::string& File() const { return file_; }

 private:
  std::string file_;
  int64_t position_ = 0;
};

// Runs the steps over a new file through a buffer of bufferSize bytes, checking each result and
// the position and size after it against the model, then the file left behind.
void Walk(POOL& pool, const std::vector<Step>& steps, uint16_t bufferSize) {
  SCOPED_TRACE("buffer " + std::to_string(bufferSize));
  BUFFERED_FILE_STREAM* stream =
      new (&pool) BUFFERED_FILE_STREAM("walk.bin", 2 | 4 | 8 | 16, 0, bufferSize);
  ASSERT_EQ(stream->HasError(), 0);
  EXPECT_EQ(stream->GetCapabilities(), 83);
  FileModel model;
  uint8_t next = 1;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i) + " " + steps[i].kind +
                 std::to_string(steps[i].argument));
    const int64_t argument = steps[i].argument;
    switch (steps[i].kind) {
      case 'w': {
        std::string bytes;
        for (int64_t k = 0; k < argument; ++k) bytes += static_cast<char>(next++);
        EXPECT_EQ(stream->Write(bytes.data(), static_cast<int32_t>(bytes.size())),
                  model.Write(bytes));
        break;
      }
      case 'r': {
        std::string bytes(static_cast<size_t>(argument), '\0');
        const int32_t read = stream->Read(bytes.data(), static_cast<int32_t>(argument));
        const std::string expected = model.Read(argument);
        ASSERT_EQ(read, static_cast<int32_t>(expected.size()));
        EXPECT_EQ(bytes.substr(0, static_cast<size_t>(read)), expected);
        break;
      }
      case 's':
        EXPECT_EQ(stream->SetPos(argument), 0);
        model.Seek(argument);
        break;
      case 'f':
        EXPECT_EQ(stream->Flush(), 0);
        break;
    }
    ASSERT_EQ(stream->GetPos(), model.Position());
  }
  // The size is asked last: it writes a dirty buffer out, which would hide faults of the walk.
  EXPECT_EQ(stream->GetSize(), static_cast<int64_t>(model.File().size()));
  EXPECT_EQ(stream->HasError(), 0);
  delete stream;
  EXPECT_EQ(ScratchDirectory::ReadFile("walk.bin"), model.File());
}

TEST_F(StreamTest, BufferedFileStreamMatchesTheFileModel) {
  const std::vector<std::vector<Step>> walks = {
      // Writes and reads across buffer boundaries.
      {{'w', 3},
       {'w', 5},
       {'w', 10},
       {'w', 20},
       {'s', 0},
       {'r', 4},
       {'r', 12},
       {'r', 30},
       {'r', 5}},
      // A seek beyond the end, a write there (the gap reads as zeros), and a read past the end.
      {{'w', 4}, {'s', 20}, {'w', 3}, {'s', 2}, {'r', 30}, {'s', 100}, {'r', 4}},
      // A write after a read goes where the read stopped.
      {{'w', 16}, {'s', 0}, {'r', 3}, {'w', 2}, {'r', 4}, {'s', 0}, {'r', 16}},
      // A seek back inside a dirty buffer, then a read and a write from there.
      {{'w', 6}, {'s', 2}, {'r', 2}, {'w', 1}, {'s', 0}, {'r', 10}},
      {{'w', 6}, {'s', 2}, {'w', 1}, {'f', 0}, {'w', 1}, {'s', 0}, {'r', 10}},
      // Requests of exactly a buffer and of more.
      {{'w', 8}, {'w', 20}, {'s', 0}, {'r', 8}, {'r', 9}, {'r', 1}, {'s', 7}, {'w', 8}},
  };
  for (const uint16_t bufferSize : {1, 7, 8, 64}) {
    for (size_t i = 0; i < walks.size(); ++i) {
      SCOPED_TRACE("walk " + std::to_string(i));
      Walk(pool_, walks[i], bufferSize);
    }
  }
}

TEST_F(StreamTest, BufferedFileStreamSurvivesARandomWalk) {
  std::mt19937 random(19);
  std::vector<Step> steps;
  // No flushes: each would reach the device.
  const char kinds[] = {'w', 'w', 'r', 'r', 's'};
  for (int i = 0; i < 3000; ++i) {
    const char kind = kinds[random() % sizeof kinds];
    steps.push_back({kind, static_cast<int64_t>(random() % (kind == 's' ? 300 : 40))});
  }
  for (const uint16_t bufferSize : {5, 32}) Walk(pool_, steps, bufferSize);
}

TEST_F(StreamTest, BufferedStreamServesSmallReadsFromOneFill) {
  std::string data(10000, 'x');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  RECORDING_STREAM* inner = new (&pool_) RECORDING_STREAM(data);
  BUFFERED_STREAM* stream = new (&pool_) BUFFERED_STREAM(inner, 4096);
  char buffer[4096];
  // A whole buffer's worth goes straight to the inner stream.
  EXPECT_EQ(stream->Read(buffer, 4096), 4096);
  EXPECT_EQ(inner->reads, std::vector<int32_t>({4096}));
  // A small read fills the buffer once; the next reads are served from it.
  EXPECT_EQ(stream->Read(buffer, 100), 100);
  EXPECT_EQ(stream->Read(buffer, 100), 100);
  EXPECT_EQ(std::string(buffer, 3), data.substr(4196, 3));
  EXPECT_EQ(inner->reads, std::vector<int32_t>({4096, 4096}));
  // A seek inside the filled part moves only the cursor.
  EXPECT_EQ(stream->SetPos(5000), 0);
  EXPECT_TRUE(inner->seeks.empty());
  EXPECT_EQ(stream->GetPos(), 5000);
  EXPECT_EQ(stream->Read(buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 5), data.substr(5000, 5));
  EXPECT_EQ(inner->reads.size(), 2u);
  // One outside it goes to the inner stream.
  EXPECT_EQ(stream->SetPos(9000), 0);
  EXPECT_EQ(inner->seeks, std::vector<int64_t>({9000}));
  delete stream;
  delete inner;
}

TEST_F(StreamTest, BufferedStreamPassesInnerFailuresOn) {
  FAILING_STREAM* inner = new (&pool_) FAILING_STREAM();
  BUFFERED_STREAM* stream = new (&pool_) BUFFERED_STREAM(inner, 8);
  char buffer[20] = {};
  EXPECT_EQ(stream->Read(buffer, 4), -3);
  EXPECT_EQ(stream->Read(buffer, 20), -3);
  EXPECT_EQ(stream->HasError(), 1);
  EXPECT_EQ(stream->SetError(0), 0);
  // A small write is only buffered; the failure shows when the buffer goes out.
  EXPECT_EQ(stream->Write(buffer, 4), 4);
  EXPECT_EQ(stream->Flush(), -1);
  EXPECT_EQ(stream->HasError(), 1);
  EXPECT_EQ(stream->Write(buffer, 20), -3);
  EXPECT_EQ(stream->CheckedWrite(buffer, 20), -3);
  EXPECT_EQ(stream->Write(buffer, 4), 4);
  EXPECT_EQ(stream->Read(buffer, 4), -1);
  delete stream;
  delete inner;
}

TEST_F(StreamTest, FileStreamCapabilitiesAndFailures) {
  ScratchDirectory::WriteFile("present.txt", "0123456789");
  struct Case {
    const char* name;
    uint16_t access;
    uint16_t capabilities;
  };
  const Case cases[] = {
      {"present.txt", 2, 81},      {"present.txt", 4, 82}, {"present.txt", 6, 83},
      {"new.txt", 4 | 8 | 16, 82}, {"/dev/null", 4, 2},    {"missing.txt", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " "s + std::to_string(c.access));
    FILE_STREAM* stream = new (&pool_) FILE_STREAM(c.name, c.access, 0);
    EXPECT_EQ(stream->GetCapabilities(), c.capabilities);
    EXPECT_EQ(stream->HasError(), c.capabilities == 0 ? 1 : 0);
    delete stream;
  }

  FILE_STREAM* missing = new (&pool_) FILE_STREAM("missing.txt", 2, 0);
  char buffer[4];
  EXPECT_EQ(missing->Read(buffer, 4), -1);
  EXPECT_EQ(missing->Write(buffer, 4), -1);
  EXPECT_EQ(missing->GetPos(), -1);
  EXPECT_EQ(missing->GetSize(), -1);
  EXPECT_EQ(missing->SetPos(0), -1);
  EXPECT_EQ(missing->SetSize(0), -1);
  delete missing;

  // Not a disk file: no position, size or seeking.
  FILE_STREAM* device = new (&pool_) FILE_STREAM("/dev/null", 4, 0);
  EXPECT_EQ(device->Write("abc", 3), 3);
  EXPECT_EQ(device->GetPos(), -1);
  EXPECT_EQ(device->GetSize(), -1);
  EXPECT_EQ(device->SetPos(0), -1);
  EXPECT_EQ(device->HasError(), 1);
  delete device;

  // The wrong direction fails and raises the error flag.
  FILE_STREAM* reading = new (&pool_) FILE_STREAM("present.txt", 2, 0);
  EXPECT_EQ(reading->Write("x", 1), -1);
  EXPECT_EQ(reading->HasError(), 1);
  delete reading;
}

TEST_F(StreamTest, FileStreamSizesAndPositionsTheFile) {
  ScratchDirectory::WriteFile("sized.bin", "0123456789");
  FILE_STREAM* stream = new (&pool_) FILE_STREAM("sized.bin", 2 | 4, 0);
  EXPECT_EQ(stream->GetSize(), 10);
  EXPECT_EQ(stream->SetPos(4), 0);
  char buffer[8] = {};
  EXPECT_EQ(stream->Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "456");
  EXPECT_EQ(stream->GetPos(), 7);
  EXPECT_EQ(stream->SetSize(5), 0);
  EXPECT_EQ(stream->GetSize(), 5);
  EXPECT_EQ(stream->GetPos(), 5);
  EXPECT_EQ(stream->SetSize(-1), -1);
  EXPECT_EQ(stream->HasError(), 1);
  delete stream;
  EXPECT_EQ(ScratchDirectory::ReadFile("sized.bin"), "01234");
}

TEST_F(StreamTest, TextStreamWritesLineFeedsAsTheTerminator) {
  DYNAMIC_STRING_STREAM* memory = new (&pool_) DYNAMIC_STRING_STREAM(16, 16);
  TEXT_STREAM* text = new (&pool_) TEXT_STREAM(memory);
  // Carriage returns pass through; a line feed counts as one byte consumed.
  EXPECT_EQ(text->Write("a\nb\rc\r\n\n", 8), 8);
  EXPECT_EQ(memory->GetString(), "a\r\nb\rc\r\r\n\r\n"s);
  text->SetLineTerminator("<EOL>");
  EXPECT_EQ(text->Write("x\n", 2), 2);
  EXPECT_EQ(memory->GetString(), "a\r\nb\rc\r\r\n\r\nx<EOL>"s);
  delete text;
  delete memory;

  // A terminator that does not fit ends the write with the bytes consumed before it.
  char block[3];
  BASE_MEMORY_STREAM* small = new (&pool_) BASE_MEMORY_STREAM(block, 0, 3, 1);
  TEXT_STREAM* cut = new (&pool_) TEXT_STREAM(small);
  EXPECT_EQ(cut->Write("ab\ncd", 5), 2);
  EXPECT_EQ(std::string(block, 3), "ab\r");
  delete cut;
  delete small;
}

TEST_F(StreamTest, TextStreamReadsEveryLineEndAsOneLineFeed) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"one\r\ntwo\r\n", "one\ntwo\n"}, {"one\ntwo\n", "one\ntwo\n"}, {"one\rtwo\r", "one\ntwo\n"},
      {"a\r\r\nb\n\rc", "a\n\nb\n\nc"}, {"\r\n\r\n", "\n\n"},         {"\n\r", "\n\n"},
  };
  for (const Case& c : cases) {
    // Every split of the input between inner reads, a CR LF pair split included.
    for (int32_t chunk = 1; chunk <= static_cast<int32_t>(c.input.size()); ++chunk) {
      SCOPED_TRACE(testing::PrintToString(c.input) + " chunk " + std::to_string(chunk));
      std::string data = c.input;
      RECORDING_STREAM* inner = new (&pool_) RECORDING_STREAM(data, chunk);
      TEXT_STREAM* text = new (&pool_) TEXT_STREAM(inner);
      std::string read;
      char buffer[64];
      int32_t n;
      while ((n = text->Read(buffer, chunk + 1)) > 0) read.append(buffer, static_cast<size_t>(n));
      EXPECT_EQ(n, 0);
      EXPECT_EQ(read, c.expected);
      delete text;
      delete inner;
    }
  }
}

TEST_F(StreamTest, TextStreamSeekBehindACarriageReturnSwallowsItsLineFeed) {
  std::string data = "a\r\nb\nc";
  RECORDING_STREAM* inner = new (&pool_) RECORDING_STREAM(data);
  TEXT_STREAM* text = new (&pool_) TEXT_STREAM(inner);
  char buffer[8];
  EXPECT_EQ(text->SetPos(2), 0);
  EXPECT_EQ(text->Read(buffer, 8), 3);
  EXPECT_EQ(std::string(buffer, 3), "b\nc");
  EXPECT_EQ(text->SetPos(4), 0);
  EXPECT_EQ(text->Read(buffer, 8), 2);
  EXPECT_EQ(std::string(buffer, 2), "\nc");
  EXPECT_EQ(text->SetPos(0), 0);
  EXPECT_EQ(text->Read(buffer, 8), 5);
  EXPECT_EQ(std::string(buffer, 5), "a\nb\nc");
  delete text;
  delete inner;
}

TEST_F(StreamTest, BufferedTextFileStreamRoundTrip) {
  BUFFERED_TEXT_FILE_STREAM* out =
      new (&pool_) BUFFERED_TEXT_FILE_STREAM("lines.txt", 4 | 8 | 16, 0, 16);
  EXPECT_EQ(out->WriteString("first line\nsecond\n"), 0);
  EXPECT_EQ(out->Printf("%d %s %.1f\n", 42, "x", 1.5), 0);
  delete out;
  EXPECT_EQ(ScratchDirectory::ReadFile("lines.txt"), "first line\r\nsecond\r\n42 x 1.5\r\n");

  BUFFERED_TEXT_FILE_STREAM* in = new (&pool_) BUFFERED_TEXT_FILE_STREAM("lines.txt", 2, 0, 16);
  char buffer[64];
  const int32_t n = in->Read(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), "first line\nsecond\n42 x 1.5\n");
  delete in;
}

}  // namespace
