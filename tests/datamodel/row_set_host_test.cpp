// The row-set list data source members as a host uses them: its own data source, row set and row
// objects derived from the public classes, the members bound by name from each of the three
// libraries loaded with dlopen, and called on the host's objects.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ntds_row_set.h"
#include "tests/support/row_set_symbols.h"

namespace {

// The host's rows: texts by column, and a log of every call the libraries make on its objects.
class TEST_ROW_SET;

class TEST_ROW_OBJECT : public ROW_SET_ROW_OBJECT {
 public:
  explicit TEST_ROW_OBJECT(TEST_ROW_SET* rowSet) : rowSet_(rowSet) {}
  int16_t ReadColumn(uint16_t column, char* buffer, uint16_t size) override;

 private:
  TEST_ROW_SET* rowSet_;
};

class TEST_ROW_SET : public ROW_SET {
 public:
  explicit TEST_ROW_SET(std::vector<std::vector<std::string>> rows) : rows_(std::move(rows)) {}

  ROW_SET_ROW_OBJECT* GetRowObject() override {
    log.push_back("GetRowObject");
    return noRowObject ? nullptr : &rowObject_;
  }
  int16_t CheckPosition() override {
    log.push_back("CheckPosition");
    return positionAnswer != kAnswerFromRows ? positionAnswer : OnRow() ? 0 : -1;
  }
  void Restart() override {
    log.push_back("Restart");
    current_ = 0;
  }
  int16_t Advance() override {
    log.push_back("Advance");
    ++current_;
    return OnRow() ? 0 : -1;
  }
  int16_t CheckCurrentRow() override {
    log.push_back("CheckCurrentRow");
    return currentRowAnswer != kAnswerFromRows ? currentRowAnswer : OnRow() ? 0 : -1;
  }

  // The current row's column, as its row object reads it.
  int16_t Read(uint16_t column, char* buffer, uint16_t size) {
    log.push_back("ReadColumn " + std::to_string(column) + " " + std::to_string(size));
    if (readAnswer < 0 || !OnRow() || column >= rows_[current_].size()) return -1;
    std::snprintf(buffer, size, "%s", rows_[current_][column].c_str());
    return readAnswer;
  }

  static constexpr int16_t kAnswerFromRows = 0x7FFF;
  int16_t positionAnswer = kAnswerFromRows;
  int16_t currentRowAnswer = kAnswerFromRows;
  int16_t readAnswer = 0;
  bool noRowObject = false;
  std::vector<std::string> log;

 private:
  bool OnRow() const { return current_ < rows_.size(); }

  std::vector<std::vector<std::string>> rows_;
  size_t current_ = 0;
  TEST_ROW_OBJECT rowObject_{this};
};

int16_t TEST_ROW_OBJECT::ReadColumn(uint16_t column, char* buffer, uint16_t size) {
  return rowSet_->Read(column, buffer, size);
}

class TEST_DATA_SOURCE : public BASE_ROW_SET_LIST_DATA_SOURCE {
 public:
  TEST_DATA_SOURCE(ROW_SET* rowSet, uint16_t column)
      : BASE_ROW_SET_LIST_DATA_SOURCE(rowSet, column) {}

  // As a host that lets its row set go after a walk.
  void DropRowSet() { rowSet_ = nullptr; }

  int16_t openAnswer = 0;
  int16_t closeAnswer = 0;
  std::vector<std::string> log;

 protected:
  void AfterOpen() override { log.push_back("AfterOpen"); }
  int16_t OpenByName(const char* name) override {
    log.push_back(std::string("OpenByName ") + name);
    return openAnswer;
  }
  int16_t Close() override {
    log.push_back("Close");
    return closeAnswer;
  }
};

class TEST_LINK_SOURCE : public LINK_ROW_SET_LIST_DATA_SOURCE {
 public:
  TEST_LINK_SOURCE(std::vector<LINK_ROW_SET_ROW_RECORD*> rows, int16_t currentRow)
      : records_(std::move(rows)) {
    rows_ = records_.data();
    rowCount_ = static_cast<uint16_t>(records_.size());
    currentRow_ = currentRow;
  }

 private:
  std::vector<LINK_ROW_SET_ROW_RECORD*> records_;
};

// A host's row record: the flag at its head, data of its own behind it.
struct HOST_ROW : LINK_ROW_SET_ROW_RECORD {
  explicit HOST_ROW(int16_t flag) { refresh = flag; }
  char data[16] = "host data";
};

// The members bound from one library: a member's object is its first argument.
class ROW_SET_LIBRARY {
 public:
  explicit ROW_SET_LIBRARY(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
      ADD_FAILURE() << dlerror();
      return;
    }
    Bind(OpenList, kRowSetSymbols[0]);
    Bind(CloseList, kRowSetSymbols[1]);
    Bind(GetData, kRowSetSymbols[2]);
    Bind(Rewind, kRowSetSymbols[3]);
    Bind(GetProperty, kRowSetSymbols[4]);
    Bind(LinkGetProperty, kRowSetSymbols[5]);
  }
  ~ROW_SET_LIBRARY() {
    if (handle_ != nullptr) {
      EXPECT_EQ(dlclose(handle_), 0);
    }
  }
  ROW_SET_LIBRARY(const ROW_SET_LIBRARY&) = delete;
  ROW_SET_LIBRARY& operator=(const ROW_SET_LIBRARY&) = delete;

  bool Bound() const { return LinkGetProperty != nullptr; }

  int16_t (*OpenList)(BASE_ROW_SET_LIST_DATA_SOURCE*, const char*) = nullptr;
  int16_t (*CloseList)(BASE_ROW_SET_LIST_DATA_SOURCE*) = nullptr;
  int16_t (*GetData)(BASE_ROW_SET_LIST_DATA_SOURCE*, char*, uint16_t) = nullptr;
  int16_t (*Rewind)(BASE_ROW_SET_LIST_DATA_SOURCE*) = nullptr;
  int16_t (*GetProperty)(BASE_ROW_SET_LIST_DATA_SOURCE*, const char*, char*, uint16_t) = nullptr;
  int16_t (*LinkGetProperty)(LINK_ROW_SET_LIST_DATA_SOURCE*, const char*, char*,
                             uint16_t) = nullptr;

 private:
  template <typename FUNCTION>
  void Bind(FUNCTION*& function, const char* name) {
    void* symbol = dlsym(handle_, name);
    EXPECT_NE(symbol, nullptr) << name;
    function = reinterpret_cast<FUNCTION*>(symbol);
  }

  void* handle_;
};

using Log = std::vector<std::string>;

class RowSetHostTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { ASSERT_TRUE(library_.Bound()); }

  ROW_SET_LIBRARY library_{GetParam()};
};

TEST_P(RowSetHostTest, OpenListAndCloseListAnswerThroughTheHostsOperations) {
  struct Case {
    int16_t openAnswer;
    int16_t expected;
    Log log;
  };
  const Case cases[] = {
      {0, 0, {"OpenByName Patients", "AfterOpen"}},
      {7, 0, {"OpenByName Patients", "AfterOpen"}},
      {-1, -1, {"OpenByName Patients"}},
      {-9, -1, {"OpenByName Patients"}},
  };
  TEST_ROW_SET rowSet({});
  for (const Case& c : cases) {
    TEST_DATA_SOURCE source(&rowSet, 0);
    source.openAnswer = c.openAnswer;
    EXPECT_EQ(library_.OpenList(&source, "Patients"), c.expected) << c.openAnswer;
    EXPECT_EQ(source.log, c.log) << c.openAnswer;
  }
  for (const int16_t closeAnswer : {0, 3, -4}) {
    TEST_DATA_SOURCE source(&rowSet, 0);
    source.closeAnswer = closeAnswer;
    EXPECT_EQ(library_.CloseList(&source), closeAnswer);
    EXPECT_EQ(source.log, Log{"Close"});
  }
  EXPECT_TRUE(rowSet.log.empty());
}

// Rewind, then one GetData per row; past the last row -3 without calling the row set again.
TEST_P(RowSetHostTest, GetDataReadsTheColumnRowByRowUntilTheEnd) {
  TEST_ROW_SET rowSet({{"1", "Ames"}, {"2", "Brook"}});
  TEST_DATA_SOURCE source(&rowSet, 1);
  char buffer[16] = "";

  // No current row before the first Rewind.
  EXPECT_EQ(library_.GetData(&source, buffer, sizeof buffer), -3);
  EXPECT_TRUE(rowSet.log.empty());

  EXPECT_EQ(library_.Rewind(&source), 0);
  EXPECT_EQ(rowSet.log, (Log{"Restart", "CheckPosition"}));
  std::vector<std::string> read;
  rowSet.log.clear();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(library_.GetData(&source, buffer, sizeof buffer), 0);
    read.push_back(buffer);
  }
  EXPECT_EQ(read, (std::vector<std::string>{"Ames", "Brook"}));
  const Log oneRow = {"CheckCurrentRow", "GetRowObject", "ReadColumn 1 16", "Advance"};
  Log twoRows = oneRow;
  twoRows.insert(twoRows.end(), oneRow.begin(), oneRow.end());
  EXPECT_EQ(rowSet.log, twoRows);

  rowSet.log.clear();
  std::strcpy(buffer, "kept");
  EXPECT_EQ(library_.GetData(&source, buffer, sizeof buffer), -3);
  EXPECT_EQ(library_.GetData(&source, buffer, sizeof buffer), -3);
  EXPECT_TRUE(rowSet.log.empty());
  EXPECT_STREQ(buffer, "kept");

  // A second walk starts from the first row again.
  EXPECT_EQ(library_.Rewind(&source), 0);
  EXPECT_EQ(library_.GetData(&source, buffer, 3), 0);
  EXPECT_STREQ(buffer, "Am");
  EXPECT_EQ(rowSet.log.back(), "Advance");
  EXPECT_EQ(rowSet.log[rowSet.log.size() - 2], "ReadColumn 1 3");
}

// Rewind answers the position check; only 0 leaves the source on a row.
TEST_P(RowSetHostTest, RewindAnswersThePositionCheck) {
  struct Case {
    std::vector<std::vector<std::string>> rows;
    int16_t positionAnswer;
    int16_t expectedRewind;
    int16_t expectedGetData;
  };
  const Case cases[] = {
      {{}, TEST_ROW_SET::kAnswerFromRows, -1, -3},  // an empty set
      {{{"x"}}, TEST_ROW_SET::kAnswerFromRows, 0, 0},
      {{{"x"}}, 1, 1, -3},
      {{{"x"}}, -2, -2, -3},
  };
  for (const Case& c : cases) {
    TEST_ROW_SET rowSet(c.rows);
    rowSet.positionAnswer = c.positionAnswer;
    TEST_DATA_SOURCE source(&rowSet, 0);
    EXPECT_EQ(library_.Rewind(&source), c.expectedRewind) << c.positionAnswer;
    EXPECT_EQ(rowSet.log, (Log{"Restart", "CheckPosition"}));
    char buffer[8] = "";
    EXPECT_EQ(library_.GetData(&source, buffer, sizeof buffer), c.expectedGetData)
        << c.positionAnswer;
    if (c.expectedGetData == -3) {
      EXPECT_EQ(rowSet.log.size(), 2u);  // the row set not asked
    }
  }
}

// A failing step gives -1 and the row set is not advanced, so the next GetData tries that row
// again.
TEST_P(RowSetHostTest, GetDataFailsWithoutAdvancing) {
  enum Failure { kCurrentRow, kNoRowObject, kRead };
  struct Case {
    Failure failure;
    Log log;
  };
  const Case cases[] = {
      {kCurrentRow, {"CheckCurrentRow"}},
      {kNoRowObject, {"CheckCurrentRow", "GetRowObject"}},
      {kRead, {"CheckCurrentRow", "GetRowObject", "ReadColumn 0 8"}},
  };
  for (const Case& c : cases) {
    TEST_ROW_SET rowSet({{"x"}});
    TEST_DATA_SOURCE source(&rowSet, 0);
    ASSERT_EQ(library_.Rewind(&source), 0);
    rowSet.log.clear();
    rowSet.currentRowAnswer = c.failure == kCurrentRow ? -1 : TEST_ROW_SET::kAnswerFromRows;
    rowSet.noRowObject = c.failure == kNoRowObject;
    rowSet.readAnswer = c.failure == kRead ? -5 : 0;
    char buffer[8] = "";
    EXPECT_EQ(library_.GetData(&source, buffer, sizeof buffer), -1) << c.failure;
    EXPECT_EQ(rowSet.log, c.log) << c.failure;

    rowSet.currentRowAnswer = TEST_ROW_SET::kAnswerFromRows;
    rowSet.noRowObject = false;
    rowSet.readAnswer = 0;
    EXPECT_EQ(library_.GetData(&source, buffer, sizeof buffer), 0) << c.failure;
    EXPECT_STREQ(buffer, "x");
  }
}

// A data source whose host gave it no row set, or took it away, has nothing to read.
TEST_P(RowSetHostTest, WithoutARowSetThereIsNoRow) {
  char buffer[8] = "kept";
  TEST_DATA_SOURCE none(nullptr, 0);
  EXPECT_EQ(library_.Rewind(&none), -1);
  EXPECT_EQ(library_.GetData(&none, buffer, sizeof buffer), -3);

  TEST_ROW_SET rowSet({{"x"}});
  TEST_DATA_SOURCE dropped(&rowSet, 0);
  ASSERT_EQ(library_.Rewind(&dropped), 0);
  dropped.DropRowSet();
  EXPECT_EQ(library_.GetData(&dropped, buffer, sizeof buffer), -1);
  EXPECT_STREQ(buffer, "kept");
}

TEST_P(RowSetHostTest, BaseGetPropertyHasNoProperties) {
  TEST_ROW_SET rowSet({{"x"}});
  TEST_DATA_SOURCE source(&rowSet, 0);
  ASSERT_EQ(library_.Rewind(&source), 0);
  for (const char* name : {"Refresh", "refresh", "Name", ""}) {
    char buffer[8] = "kept";
    EXPECT_EQ(library_.GetProperty(&source, name, buffer, sizeof buffer), -1) << name;
    EXPECT_STREQ(buffer, "kept") << name;
  }
  EXPECT_EQ(rowSet.log, (Log{"Restart", "CheckPosition"}));
  EXPECT_TRUE(source.log.empty());
}

// "Refresh" in any case writes the current row's flag; anything else writes nothing; always -1.
TEST_P(RowSetHostTest, LinkGetPropertyWritesTheCurrentRowsRefreshFlag) {
  HOST_ROW clear(0);
  HOST_ROW set(1);
  HOST_ROW other(-7);
  struct Case {
    const char* name;
    int16_t currentRow;
    uint16_t size;
    const char* expected;
  };
  const Case cases[] = {
      {"Refresh", 0, 8, "0"},
      {"Refresh", 1, 8, "1"},
      {"refresh", 1, 8, "1"},
      {"refresh", 0, 8, "0"},
      {"REFRESH", 2, 8, "1"},  // any nonzero flag is set
      {"Refresh", 1, 1, ""},   // room for the terminating zero only
      {"Refresh", 1, 0, "kept"},
      {"Refreshed", 1, 8, "kept"},
      {"Refres", 1, 8, "kept"},
      {"", 1, 8, "kept"},
      {nullptr, 1, 8, "kept"},
      {"Name", 1, 8, "kept"},
      {"Refresh", -1, 8, "kept"},  // no current row
      {"Refresh", 3, 8, "kept"},   // a null record
      {"Refresh", 4, 8, "kept"},   // past the host's list
  };
  for (const Case& c : cases) {
    TEST_LINK_SOURCE source({&clear, &set, &other, nullptr}, c.currentRow);
    char buffer[8] = "kept";
    const std::string name = c.name != nullptr ? c.name : "(null)";
    EXPECT_EQ(library_.LinkGetProperty(&source, c.name, buffer, c.size), -1) << name;
    EXPECT_STREQ(buffer, c.expected) << name << " row " << c.currentRow << " size " << c.size;
  }
  EXPECT_STREQ(set.data, "host data");
}

std::string LibraryName(const ::testing::TestParamInfo<const char*>& info) {
  const char* const names[] = {"velmora", "tinsark", "korvane"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(EachLibrary, RowSetHostTest,
                         ::testing::Values(NTDS_VELMORA_LIBRARY, NTDS_TINSARK_LIBRARY,
                                           NTDS_KORVANE_LIBRARY),
                         LibraryName);

}  // namespace
