// The message registry MESSAGES.IDX and the read-complaint numbers RULEID.IDX of the sample data
// directory: every message that the engine raises by number is registered, the messages it
// raises with texts of its own are registered as it raises them, every field maps its read
// complaints to a registered number, and the registry holds nothing that nothing raises.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/data/sample_directory.h"

namespace {

struct Message {
  std::string value;  // "TYPE|TAG|TEXT" as stored
  long type = -1;
  std::string tag;
  std::string text;
};

// The registry by number; a malformed entry fails the test and is left out.
std::map<long, Message> LoadRegistry() {
  std::map<long, Message> registry;
  const std::multimap<std::string, std::string> entries = DumpIndex("MESSAGES.IDX");
  for (const auto& [key, value] : entries) {
    SCOPED_TRACE(key);
    // Looked up by the number formatted with "%d".
    if (!IsDecimal(key) || key[0] == '-' || key[0] == '+' ||
        std::to_string(std::stol(key)) != key) {
      ADD_FAILURE() << "not a message number";
      continue;
    }
    EXPECT_EQ(entries.count(key), 1u) << "registered twice; only the last counts";
    // The store reads the value into 500 bytes and cuts the text at a further bar.
    EXPECT_LE(value.size(), 499u);
    const size_t bar1 = value.find('|');
    const size_t bar2 = bar1 == std::string::npos ? bar1 : value.find('|', bar1 + 1);
    if (bar2 == std::string::npos || value.find('|', bar2 + 1) != std::string::npos) {
      ADD_FAILURE() << "not TYPE|TAG|TEXT: " << value;
      continue;
    }
    Message message{value, -1, value.substr(bar1 + 1, bar2 - bar1 - 1), value.substr(bar2 + 1)};
    const std::string type = value.substr(0, bar1);
    if (IsDecimal(type)) message.type = std::stol(type);
    EXPECT_TRUE(message.type >= 1 && message.type <= 4) << value;
    // A stored message is read back by splitting its line at the first four colons, from a line of
    // at most 1,023 characters: "%ld:%u:%u:%s:%s" with the largest numbers of their formats.
    EXPECT_EQ(message.tag.find(':'), std::string::npos) << "a colon in the tag: " << value;
    EXPECT_LE(11 + 11 + 11 + message.tag.size() + 1 + message.text.size(), 1023u);
    EXPECT_FALSE(message.text.empty()) << value;
    const Descriptor* field = Resolve(message.tag);
    EXPECT_TRUE(field != nullptr && field->IsScalar()) << "the tag names no field: " << value;
    registry.emplace(std::stol(key), message);
  }
  return registry;
}

// message_numbers.txt: NUMBER, NUMBER<TAB>TYPE|TAG|TEXT or NUMBER<TAB>RULEID.IDX per line.
struct RaisedNumber {
  long number;
  std::string registered;  // the value the registry must hold, or empty
  bool readComplaint;      // a number that RULEID.IDX must map a field to
};

std::vector<RaisedNumber> LoadRaisedNumbers() {
  std::vector<RaisedNumber> raised;
  for (const std::string& line : ReadSourceLines("message_numbers.txt")) {
    if (line[0] == '#') continue;
    const size_t tab = line.find('\t');
    const std::string number = line.substr(0, tab);
    const std::string rest = tab == std::string::npos ? "" : line.substr(tab + 1);
    if (!IsDecimal(number) || (tab != std::string::npos && rest.empty())) {
      ADD_FAILURE() << "not a raised-number line: " << line;
      continue;
    }
    const bool readComplaint = rest == "RULEID.IDX";
    raised.push_back({std::stol(number), readComplaint ? "" : rest, readComplaint});
  }
  return raised;
}

// RULEID.IDX: a field name with its number and optional rule text, or "NAME:Field" and its tag.
struct RuleNumber {
  long number = -1;
  bool hasText = false;
  std::string text;
};

class MessageDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(SampleSchema(), nullptr) << "NTDS.KRZ does not load";
    registry_ = LoadRegistry();
    ASSERT_FALSE(registry_.empty());
    rules_ = DumpIndex("RULEID.IDX");
    ASSERT_FALSE(rules_.empty());
  }

  // Number and text of a field's entry; number -1 when it has none or a malformed one.
  RuleNumber RuleOf(const std::string& name) const {
    RuleNumber rule;
    const auto entry = rules_.find(name);
    if (entry == rules_.end()) return rule;
    const std::string& value = entry->second;
    const size_t colon = value.find(':');
    const std::string number = value.substr(0, colon);
    if (!IsDecimal(number) || number[0] == '-' || number[0] == '+') return rule;
    rule.number = std::stol(number);
    rule.hasText = colon != std::string::npos;
    if (rule.hasText) rule.text = value.substr(colon + 1);
    return rule;
  }

  std::map<long, Message> registry_;
  std::multimap<std::string, std::string> rules_;
};

TEST_F(MessageDataTest, EveryNumberTheEngineRaisesIsRegistered) {
  const std::vector<RaisedNumber> raised = LoadRaisedNumbers();
  ASSERT_FALSE(raised.empty());
  std::set<long> ruleNumbers;
  for (const auto& [key, value] : rules_) ruleNumbers.insert(RuleOf(key).number);
  for (const RaisedNumber& entry : raised) {
    SCOPED_TRACE(entry.number);
    const auto found = registry_.find(entry.number);
    ASSERT_NE(found, registry_.end()) << "not in MESSAGES.IDX";
    if (!entry.registered.empty()) {
      EXPECT_EQ(found->second.value, entry.registered);
    }
    if (entry.readComplaint) {
      EXPECT_EQ(ruleNumbers.count(entry.number), 1u) << "no field maps to it";
    }
  }
}

// A read complaint becomes a type 1 message with the field's number, tag and rule text, and a
// complaint "Time out of range" one with the next number and that text; the registry must show
// them as the record does. A field without an entry would report number 0.
TEST_F(MessageDataTest, EveryFieldMapsItsReadComplaintsToARegisteredNumber) {
  std::map<std::string, std::string> pathOfName;
  for (const auto& [path, field] : ScalarFields()) {
    EXPECT_TRUE(pathOfName.emplace(field->name, path).second) << field->name << " is not unique";
  }
  for (const auto& [key, value] : rules_) {
    SCOPED_TRACE(key);
    EXPECT_EQ(rules_.count(key), 1u) << "mapped twice; only the last counts";
    EXPECT_LE(value.size(), 255u) << "longer than the 256-byte buffers it is read into";
    const size_t suffix = key.size() >= 6 ? key.size() - 6 : 0;
    if (key.compare(suffix, std::string::npos, ":Field") == 0) {
      const auto field = pathOfName.find(key.substr(0, suffix));
      ASSERT_NE(field, pathOfName.end()) << "names no field of the schema";
      EXPECT_EQ(value, field->second) << "the tag is not the field's path";
      continue;
    }
    EXPECT_EQ(pathOfName.count(key), 1u) << "names no field of the schema";
  }
  for (const auto& [name, path] : pathOfName) {
    SCOPED_TRACE(name);
    const RuleNumber rule = RuleOf(name);
    ASSERT_GT(rule.number, 0) << "no entry, or one without a rule number";
    const auto tagEntry = rules_.find(name + ":Field");
    const std::string tag = tagEntry == rules_.end() ? name : tagEntry->second;
    EXPECT_EQ(tag, path) << "reported under another tag than its path";
    const auto message = registry_.find(rule.number);
    ASSERT_NE(message, registry_.end()) << rule.number << " is not in MESSAGES.IDX";
    EXPECT_EQ(message->second.type, 1);
    EXPECT_EQ(message->second.tag, tag);
    if (rule.hasText) {
      EXPECT_EQ(message->second.text, rule.text);
    }
    if (Resolve(path)->type == kTypeTime) {
      const auto outOfRange = registry_.find(rule.number + 1);
      ASSERT_NE(outOfRange, registry_.end()) << rule.number + 1 << " is not in MESSAGES.IDX";
      EXPECT_EQ(outOfRange->second.value, "1|" + tag + "|Time out of range");
    }
  }
}

// A registered number that nothing raises is a stale entry: the registry lists exactly the
// engine's own numbers, the read-complaint numbers and the numbers of the rule tables.
TEST_F(MessageDataTest, EveryRegisteredNumberIsRaised) {
  std::set<long> raised;
  for (const RaisedNumber& entry : LoadRaisedNumbers()) raised.insert(entry.number);
  for (const auto& [path, field] : ScalarFields()) {
    const long number = RuleOf(field->name).number;
    raised.insert(number);
    if (field->type == kTypeTime) raised.insert(number + 1);
  }
  for (const std::string& table : kRuleTables) {
    const std::vector<std::vector<std::string>> rows = ReadCsv(table);
    for (size_t row = 1; row < rows.size(); ++row) {
      if (rows[row].size() > 2 && IsDecimal(rows[row][2])) raised.insert(std::stol(rows[row][2]));
    }
  }
  for (const auto& [number, message] : registry_) {
    EXPECT_EQ(raised.count(number), 1u) << number << " " << message.value;
  }
}

}  // namespace
