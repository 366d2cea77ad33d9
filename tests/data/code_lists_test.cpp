// The code lists of the sample data directory: the AIS predot lookup PDOTLKUP.IDX and the
// exclusion lists of ExclusionCodes.Dat, each in the form its rule looks codes up in, and each
// code one that its rule would otherwise count.
#include <gtest/gtest.h>
#include <regex.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/data/sample_directory.h"

namespace {

// A whole-text match of an extended pattern, case-sensitive, as the engine's patterns match.
bool MatchesWhole(const char* pattern, const std::string& text) {
  regex_t compiled;
  EXPECT_EQ(
      regcomp(&compiled, (std::string("^(") + pattern + ")$").c_str(), REG_EXTENDED | REG_NOSUB), 0)
      << pattern;
  const bool matches = regexec(&compiled, text.c_str(), 0, nullptr, 0) == 0;
  regfree(&compiled);
  return matches;
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The injury-code test of the United States edition, before the exclusion list is consulted.
bool IsUsInjuryShape(const std::string& t) {
  const size_t n = t.size();
  return (n == 8 && (t[7] == 'A' || t[7] == 'B' || t[7] == 'C') && t[0] == 'S' && IsDigit(t[1]) &&
          IsDigit(t[2])) ||
         t.compare(0, 3, "T07") == 0 || t.compare(0, 3, "T14") == 0 ||
         (n == 8 && t[7] == 'A' && t.compare(0, 2, "T2") == 0 && t[2] >= '0' && t[2] <= '8') ||
         (t.compare(0, 2, "T3") == 0 && n >= 3 && t[2] >= '0' && t[2] <= '2') ||
         (n == 8 && t[7] == 'A' && t.compare(0, 5, "T79.A") == 0 && t[5] >= '1' && t[5] <= '9');
}

bool IsUpperCase(const std::string& text) {
  for (char c : text) {
    if (std::islower(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// year -> predot numbers of PDOTLKUP.IDX; keys not of the form "YEAR.NUMBER.1" fail the test.
std::map<std::string, std::set<std::string>> LoadPredots() {
  std::map<std::string, std::set<std::string>> predots;
  for (const auto& [key, value] : DumpIndex("PDOTLKUP.IDX")) {
    SCOPED_TRACE(key);
    const size_t dot = key.find('.');
    const std::string year = key.substr(0, dot);
    const std::string predot =
        dot == std::string::npos ? "" : key.substr(dot + 1, key.size() - dot - 3);
    // Keys are formed with "%d" of the predot's number: six digits, no leading zero.
    EXPECT_TRUE(year == "1998" || year == "2005");
    EXPECT_EQ(key.compare(key.size() - 2, 2, ".1"), 0);
    EXPECT_TRUE(predot.size() == 6 && IsDecimal(predot) && predot[0] != '0') << "not a predot";
    EXPECT_TRUE(predots[year].insert(predot).second) << "listed twice";
  }
  return predots;
}

TEST(CodeListsTest, PredotLookupTellsTheTwoDictionariesApart) {
  const std::map<std::string, std::set<std::string>> predots = LoadPredots();
  ASSERT_EQ(predots.size(), 2u) << "both dictionaries";
  // A code of both dictionaries would mark every record that uses it as one of the older
  // dictionary, and every file as one of mixed dictionaries.
  for (const std::string& predot : predots.at("1998")) {
    EXPECT_EQ(predots.at("2005").count(predot), 0u) << predot << " is in both dictionaries";
  }
}

TEST(CodeListsTest, ExclusionListsHoldCodesTheirRulesWouldCount) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> sections;
  for (auto& [name, keys] : DumpStore("ExclusionCodes.Dat")) sections[name] = keys;
  const std::map<std::string, std::set<std::string>> predots = LoadPredots();
  struct Section {
    const char* name;
    bool (*counted)(const std::string&);
  };
  const Section kSections[] = {
      {"Icd10Diag",
       [](const std::string& code) {
         return MatchesWhole("[A-TZ][0-9][0-9AB](\\.[xA-HJ-NP-Z0-9]{1,4})?", code) &&
                IsUsInjuryShape(code);
       }},
      {"Icd10DiagCA",
       [](const std::string& code) {
         return MatchesWhole("[A-Z]([[:digit:]]{2,5})", code) &&
                MatchesWhole("((S[0-9][0-9])|(T[0-3][0-5])).{0,3}", code);
       }},
      // Head injuries of the process measures are predots beginning with 1.
      {"AisHeadInjuries",
       [](const std::string& code) {
         return code.size() == 6 && IsDecimal(code) && code[0] == '1';
       }},
  };
  ASSERT_EQ(sections.size(), std::size(kSections));
  for (const Section& section : kSections) {
    SCOPED_TRACE(section.name);
    ASSERT_EQ(sections.count(section.name), 1u) << "no such section";
    EXPECT_FALSE(sections[section.name].empty());
    for (const auto& [code, description] : sections[section.name]) {
      SCOPED_TRACE(code);
      // Codes are looked up in upper case.
      EXPECT_TRUE(IsUpperCase(code));
      EXPECT_TRUE(section.counted(code)) << "its rule would not count it anyway";
      if (std::string(section.name) == "AisHeadInjuries") {
        EXPECT_EQ(predots.at("1998").count(code) + predots.at("2005").count(code), 1u)
            << "not a predot of either dictionary";
      }
    }
  }
}

}  // namespace
