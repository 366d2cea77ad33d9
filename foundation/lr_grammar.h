// LR_GRAMMAR: a context-free grammar read from rules written as text ("lhs" and a space-separated
// right side), with its symbols numbered for the LALR(1) table builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One rule as written: the right side names terminals and nonterminals separated by spaces; an
// empty right side is the empty production.
struct LR_RULE_TEXT {
  const char* lhs;
  const char* rhs;
};

// Symbols are numbered terminals first (0 to TerminalCount - 1, in the order given), then the
// nonterminals: first the added start symbol "$start", then every left side in order of first
// appearance. Rule 0 is the added "$start: <left side of the first rule>"; the rules given are
// numbered from 1 in their order, so a rule keeps the number it has in its table.
class LR_GRAMMAR {
 public:
  // A right-side name that is neither a terminal nor any rule's left side is fatal: the grammar
  // is the program's own data, so this is a build mistake.
  LR_GRAMMAR(const char* const* terminalNames, int16_t terminalCount, int16_t endTerminal,
             const LR_RULE_TEXT* rules, uint16_t ruleCount);

  int16_t TerminalCount() const { return terminalCount_; }
  int16_t NonterminalCount() const { return static_cast<int16_t>(names_.size() - terminalCount_); }
  int16_t SymbolCount() const { return static_cast<int16_t>(names_.size()); }
  // The terminal that ends every input; it follows the start rule and appears in no rule.
  int16_t EndTerminal() const { return endTerminal_; }
  bool IsTerminal(int16_t symbol) const { return symbol < terminalCount_; }
  const std::string& SymbolName(int16_t symbol) const { return names_[symbol]; }

  // Rules counted with rule 0.
  uint16_t RuleCount() const { return static_cast<uint16_t>(rules_.size()); }
  int16_t Lhs(uint16_t rule) const { return rules_[rule].lhs; }
  const std::vector<int16_t>& Rhs(uint16_t rule) const { return rules_[rule].rhs; }

 private:
  struct RULE {
    int16_t lhs;
    std::vector<int16_t> rhs;
  };
  int16_t FindSymbol(const std::string& name) const;

  int16_t terminalCount_;
  int16_t endTerminal_;
  std::vector<std::string> names_;
  std::vector<RULE> rules_;
};
