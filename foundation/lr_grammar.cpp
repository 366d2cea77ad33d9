/*
 * Turns rules written as text into numbered symbols and rules in two passes. The first pass
 * numbers every left side, so the second can resolve a right side that names a nonterminal defined
 * further down. Terminals and nonterminals share one name list, and a symbol's number is its index
 * there.
 */
#include "foundation/lr_grammar.h"

#include <cstring>

#include "foundation/fatal_error.h"

namespace {

std::vector<std::string> SplitWords(const char* text) {
  std::vector<std::string> words;
  const char* p = text;
  while (*p != 0) {
    while (*p == ' ') ++p;
    const char* start = p;
    while (*p != 0 && *p != ' ') ++p;
    // Trailing spaces leave p at start, so no empty word is added; an empty right side gives no
    // words.
    if (p > start) words.emplace_back(start, static_cast<size_t>(p - start));
  }
  return words;
}

}  // namespace

LR_GRAMMAR::LR_GRAMMAR(const char* const* terminalNames, int16_t terminalCount,
                       int16_t endTerminal, const LR_RULE_TEXT* rules, uint16_t ruleCount)
    : terminalCount_(terminalCount), endTerminal_(endTerminal) {
  if (ruleCount == 0) FatalError("Grammar has no rules");
  for (int16_t t = 0; t < terminalCount; ++t) names_.emplace_back(terminalNames[t]);
  names_.emplace_back("$start");
  for (uint16_t r = 0; r < ruleCount; ++r) {
    if (FindSymbol(rules[r].lhs) < 0) names_.emplace_back(rules[r].lhs);
    if (FindSymbol(rules[r].lhs) < terminalCount_) {
      FatalError("Grammar rule %u has the terminal %s as its left side", r + 1u, rules[r].lhs);
    }
  }
  // "$start" directly follows the terminals, so its number equals the terminal count: with 3
  // terminals it is 3, and a first left side S gets 4.
  rules_.push_back(RULE{terminalCount_, {FindSymbol(rules[0].lhs)}});
  for (uint16_t r = 0; r < ruleCount; ++r) {
    RULE rule{FindSymbol(rules[r].lhs), {}};
    for (const std::string& word : SplitWords(rules[r].rhs)) {
      const int16_t symbol = FindSymbol(word);
      if (symbol < 0) FatalError("Grammar symbol %s is not defined", word.c_str());
      if (symbol == endTerminal_) FatalError("Grammar rule %u uses the end of input", r + 1u);
      rule.rhs.push_back(symbol);
    }
    rules_.push_back(std::move(rule));
  }
}

int16_t LR_GRAMMAR::FindSymbol(const std::string& name) const {
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) return static_cast<int16_t>(i);
  }
  return -1;
}
