// The eleven rule tables of the sample data directory, read as the rule-table reader reads them:
// each column holds what its family makes of it (a field of the right type, a list that the row's
// fields run through, a number, a token of the family's vocabulary), and every row's message is
// registered in MESSAGES.IDX with the row's own type, tag and text.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/data/sample_directory.h"

namespace {

// What a family makes of each column, one letter per column from column 0:
//   D date field   T time field   I whole-number field   F any field   L list walked for the row
//   g field under which the message is filed, or empty   C country field, or empty
//   N message number   Y message type   y year   b bound   d days
//   1, 2, 3 a token of the conditional-value family of that number   o the same, or empty
//   c country condition, or empty   x message text   - not interpreted: left empty
struct Family {
  const char* file;
  const char* columns;
  int tagColumn;  // the column naming the message's field when it is not empty, else column 0
};

const Family kFamilies[] = {
    {"DTEARLY.CSV", "DLNY-D-x", 0},       {"DTLATER.CSV", "DLNY-D-x", 0},
    {"DTRANGE.CSV", "DLNY-yyx", 0},       {"IFVALUE1.CSV", "FLNY-1xcgC", 8},
    {"IFVALUE2.CSV", "FLNY-2FL-2xg", 11}, {"IFVALUE3.CSV", "F-NY-3F-oooxg", 12},
    {"LOSDIFF.CSV", "I-NY-D-T-D-T-x", 0}, {"SDTERLTM.CSV", "TLNY-D-D-T-x", 0},
    {"SDTLTRTM.CSV", "TLNY-D-D-T-x", 0},  {"INTRANGE.CSV", "ILNY-bbx", 0},
    {"TOTALLOS.CSV", "D-NY-D-dx", 5},
};

constexpr size_t kMaxColumns = 16;
constexpr size_t kMaxColumnText = 255;  // the runner reads each column into 256 bytes

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsNumberList(const std::string& text) {
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
    if (!IsDecimal(Trimmed(text.substr(start, comma - start)))) return false;
  }
  return IsDecimal(Trimmed(text.substr(start)));
}

// A token that the family's evaluator recognises. A token it does not know is read as a number
// (0 when it has no digits), so a misspelt state such as "<Not known>" would silently compare the
// value with 0; ">5" and "<>5" read their number from the third and fourth character on.
bool IsFamilyToken(char family, const std::string& token) {
  static const std::set<std::string> kStates[] = {
      {"<Blank>", "<Not Recorded>", "<Not Known>", "<849.x>", "<Not Applicable>", "<Not Blank>",
       "<Not Biu =1>", "<Not Biu =2>", "<prior to 1993>"},
      {"<Blank>", "<Not Blank>", "<Not Biu =1>", "<Not Biu =2>", "<Not Applicable>", "<Not Known>"},
      {"<Blank>", "<Not Recorded>", "<Not Applicable>", "<Not Known>"},
  };
  if (kStates[family - '1'].count(token) == 1) return true;
  const auto separator = [&](size_t at) {
    return token.size() > at + 1 && !std::isdigit(static_cast<unsigned char>(token[at]));
  };
  switch (family) {
    case '1':
      if (token[0] == '>') return separator(1) && IsDecimal(token.substr(2));
      return IsDecimal(token);
    case '2':
      if (token.compare(0, 2, "<>") == 0) return separator(2) && IsNumberList(token.substr(3));
      return IsNumberList(token);
    default:
      return false;
  }
}

class RuleTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(SampleSchema(), nullptr) << "NTDS.KRZ does not load"; }
};

TEST_F(RuleTableTest, EveryColumnHoldsWhatItsFamilyReads) {
  const std::multimap<std::string, std::string> registry = DumpIndex("MESSAGES.IDX");
  for (const Family& family : kFamilies) {
    SCOPED_TRACE(family.file);
    const std::string columns = family.columns;
    const std::vector<std::vector<std::string>> rows = ReadCsv(family.file);
    // The first line is a header that every check skips; a table whose first line is a rule
    // would lose it.
    ASSERT_GE(rows.size(), 2u) << "a header and at least one rule";
    ASSERT_GT(rows[0].size(), 2u);
    EXPECT_FALSE(IsDecimal(rows[0][2])) << "the first line is a rule, not a header";

    for (size_t line = 1; line < rows.size(); ++line) {
      std::vector<std::string> row = rows[line];
      SCOPED_TRACE("line " + std::to_string(line + 1));
      ASSERT_FALSE(row.empty()) << "an empty row";
      ASSERT_LE(row.size(), kMaxColumns) << "more columns than a rule holds";
      for (size_t column = columns.size(); column < row.size(); ++column) {
        EXPECT_TRUE(row[column].empty()) << "column " << column << " is not read";
      }
      row.resize(kMaxColumns);
      for (const std::string& text : row) EXPECT_LE(text.size(), kMaxColumnText) << text;

      // The list that the row is checked for; the second conditional-value family takes it from
      // either of two columns, and two different ones make the row never report.
      std::string list;
      for (size_t column = 0; column < columns.size(); ++column) {
        if (columns[column] != 'L' || row[column].empty()) continue;
        EXPECT_TRUE(list.empty() || list == row[column]) << "two different lists";
        list = row[column];
      }
      bool throughList = false;
      const std::string rowLabel = row[2];
      for (size_t column = 0; column < columns.size(); ++column) {
        const std::string& text = row[column];
        SCOPED_TRACE("rule " + rowLabel + " column " + std::to_string(column) + " \"" + text +
                     "\"");
        const char role = columns[column];
        const bool path = std::string("DTIFLgC").find(role) != std::string::npos;
        if (path && !(text.empty() && (role == 'L' || role == 'g' || role == 'C'))) {
          const Descriptor* field = Resolve(text);
          ASSERT_NE(field, nullptr) << "names no field of the schema";
          if (role == 'L') {
            EXPECT_TRUE(field->type == kTypeList || field->type == kTypeListArray);
            continue;
          }
          EXPECT_TRUE(field->IsScalar());
          if (role == 'D') {
            EXPECT_TRUE(field->type == kTypeDate || field->type == kTypeDateTime);
          }
          if (role == 'T') {
            EXPECT_EQ(field->type, kTypeTime);
          }
          if (role == 'I') {
            EXPECT_TRUE(field->type >= kTypeByte && field->type <= kTypeLong);
          }
          // A field of a list row is only meaningful while the row's list is walked.
          const size_t rowMark = text.find("[]");
          if (rowMark != std::string::npos) {
            EXPECT_EQ(text.substr(0, rowMark), list) << "a row field outside the walked list";
            throughList = true;
          }
          continue;
        }
        switch (role) {
          case '-':
            EXPECT_TRUE(text.empty()) << "a column that is not read holds text";
            break;
          case 'N':
            EXPECT_TRUE(IsDecimal(text) && std::stol(text) > 0) << "not a message number";
            break;
          case 'Y':
            EXPECT_TRUE(text.size() == 1 && text[0] >= '1' && text[0] <= '4')
                << "not a type 1 to 4";
            break;
          case 'y':
          case 'b':
            // Kept as unsigned 16-bit numbers.
            EXPECT_TRUE(IsDecimal(text) && std::stol(text) >= 0 && std::stol(text) <= 65535)
                << "not a number of 0 to 65535";
            break;
          case 'd':
            EXPECT_TRUE(IsDecimal(text) && std::stol(text) >= 0) << "not a number of days";
            break;
          case '1':
          case '2':
          case '3':
            EXPECT_TRUE(IsFamilyToken(role, Trimmed(text))) << "not a token of the family";
            break;
          case 'o':
            EXPECT_TRUE(Trimmed(text).empty() || IsFamilyToken('3', Trimmed(text)))
                << "not a token of the family";
            break;
          case 'c': {
            const std::string condition = Trimmed(text);
            EXPECT_TRUE(
                condition.empty() || condition == "USandTerritories" || condition == "NonUS" ||
                (condition.size() == 2 && std::isupper(static_cast<unsigned char>(condition[0])) &&
                 std::isupper(static_cast<unsigned char>(condition[1]))))
                << "neither a country class nor a country code";
            break;
          }
          case 'x':
            EXPECT_FALSE(text.empty()) << "no message text";
            break;
          default:
            break;
        }
      }
      EXPECT_EQ(!list.empty(), throughList) << "a list walked for no field of the row";
      const size_t low = columns.find_first_of("yb");
      if (low != std::string::npos && IsDecimal(row[low]) && IsDecimal(row[low + 1])) {
        EXPECT_LE(std::stol(row[low]), std::stol(row[low + 1])) << "an empty range";
      }

      const std::string tag = row[family.tagColumn].empty() ? row[0] : row[family.tagColumn];
      const auto registered = registry.find(row[2]);
      ASSERT_NE(registered, registry.end()) << "rule " << row[2] << " is not in MESSAGES.IDX";
      EXPECT_EQ(registered->second, row[3] + "|" + tag + "|" + row[columns.find('x')]);
    }
  }
}

}  // namespace
