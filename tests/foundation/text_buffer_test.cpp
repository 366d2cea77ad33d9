/*
 * Checks the buffers that wrap a caller's character array or text. EXTERNAL_BUFFER copies into a
 * fixed array and cuts what does not fit, STANDARD_READ_BUFFER either points at a text or holds
 * its own copy, and a class derived from BASE_BUFFER can enlarge its capacity in Reserve, which
 * runs before Set copies.
 */
#include "foundation/text_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ExternalBufferTest, SetCutsToTheCapacity) {
  char array[10];
  std::memset(array, 'x', sizeof array);
  EXTERNAL_BUFFER buffer(array, sizeof array);
  // The capacity leaves out the terminator: an array of 10 takes 9 characters.
  EXPECT_EQ(buffer.Capacity(), 9);
  EXPECT_EQ(buffer.Text(), array);
  // Set returns 1 when it had to cut, here from 12 characters to 9, and 0 when the text went in
  // whole.
  EXPECT_EQ(buffer.Set("abcdefghijkl"), 1);
  EXPECT_STREQ(array, "abcdefghi");
  EXPECT_EQ(buffer.Set("123456789"), 0);
  EXPECT_STREQ(array, "123456789");
  EXPECT_EQ(buffer.Set(""), 0);
  EXPECT_STREQ(array, "");
  EXPECT_EQ(buffer.Set("abc"), 0);
  // A null text empties the buffer just as "" does and does not count as cut.
  EXPECT_EQ(buffer.Set(nullptr), 0);
  EXPECT_STREQ(array, "");
  EXPECT_EQ(buffer.Set("abc"), 0);
  buffer.Clear();
  EXPECT_STREQ(buffer.Text(), "");
}

TEST(ExternalBufferTest, OwnTextAndOverlappingTexts) {
  char array[8] = "abcdef";
  EXTERNAL_BUFFER buffer(array, sizeof array);
  EXPECT_EQ(buffer.Set(array), 0);
  EXPECT_STREQ(array, "abcdef");
  // A text inside the buffer itself moves into place.
  EXPECT_EQ(buffer.Set(array + 2), 0);
  EXPECT_STREQ(array, "cdef");
}

TEST(ExternalBufferTest, EmptyArrayWritesNothing) {
  char array[1] = {'z'};
  EXTERNAL_BUFFER none(array, 0);
  EXPECT_EQ(none.Capacity(), 0);
  // With size 0 not even a terminator may be written, so Text() has to return an empty string from
  // elsewhere than the array.
  EXPECT_EQ(none.Set("abc"), 1);
  none.Clear();
  EXPECT_STREQ(none.Text(), "");
  EXPECT_EQ(array[0], 'z');
  EXTERNAL_BUFFER absent(nullptr, 10);
  EXPECT_EQ(absent.Set("abc"), 1);
  EXPECT_STREQ(absent.Text(), "");
  char one[1];
  EXTERNAL_BUFFER single(one, 1);
  // One byte holds just the terminator: the text is cut to nothing, but the array is terminated.
  EXPECT_EQ(single.Set("a"), 1);
  EXPECT_STREQ(one, "");
}

TEST(StandardReadBufferTest, PointsAtOrCopiesTheText) {
  char text[] = "original";
  STANDARD_READ_BUFFER copied(text, true);
  STANDARD_READ_BUFFER pointing(text, false);
  EXPECT_EQ(copied.OwnsCopy(), 1);
  EXPECT_EQ(pointing.OwnsCopy(), 0);
  EXPECT_EQ(pointing.Text(), text);
  std::strcpy(text, "changed");
  EXPECT_STREQ(copied.Text(), "original");
  EXPECT_STREQ(pointing.Text(), "changed");
  STANDARD_READ_BUFFER nothing(nullptr, true);
  EXPECT_EQ(nothing.Text(), nullptr);
  // With no text there is nothing to copy, so ownership stays 0 although a copy was asked for.
  EXPECT_EQ(nothing.OwnsCopy(), 0);
}

// A growable buffer is told how much room a text needs before it is copied.
class GROWING_BUFFER : public BASE_BUFFER {
 public:
  // The stated capacity of 3 is far below the 32 bytes of storage, so the 8 characters in the test
  // fit only if Reserve raises it first.
  GROWING_BUFFER() : BASE_BUFFER(storage_, 3) {}
  void Reserve(uint32_t length, bool keep) override {
    reserved_ = length;
    kept_ = keep;
    // Strictly less than the storage size keeps one byte for the terminator, so the capacity grows
    // to 31 at most.
    if (length > capacity_ && length < sizeof storage_) capacity_ = static_cast<uint16_t>(length);
  }
  // 99 and true differ from what the test expects after Set, so a missing Reserve call shows up.
  uint32_t reserved_ = 99;
  bool kept_ = true;

 private:
  char storage_[32] = {};
};

TEST(BaseBufferTest, SetAndClearReserveFirst) {
  GROWING_BUFFER buffer;
  EXPECT_EQ(buffer.Set("abcdefgh"), 0);
  EXPECT_EQ(buffer.reserved_, 8u);
  EXPECT_FALSE(buffer.kept_);
  EXPECT_STREQ(buffer.Text(), "abcdefgh");
  buffer.Clear();
  EXPECT_EQ(buffer.reserved_, 0u);
  EXPECT_STREQ(buffer.Text(), "");
}

}  // namespace
