// LALR_TABLE: the LALR(1) action and goto tables of an LR_GRAMMAR, built from its LR(0) item
// sets with lookaheads propagated to a fixed point; full action rows, no default reductions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/lr_grammar.h"

// Action entries: 0 is an error, a positive value v shifts to state v - 1, a negative value -r
// reduces by rule r (r >= 1), and kLalrAccept accepts the input.
inline constexpr int16_t kLalrError = 0;
inline constexpr int16_t kLalrAccept = INT16_MIN;
// A goto entry for a nonterminal that has no transition in a state.
inline constexpr uint16_t kLalrNoGoto = 0xFFFF;

// Two actions that the grammar asks for in one cell; the table keeps the first.
struct LALR_CONFLICT {
  uint16_t state;
  int16_t terminal;
  int16_t kept;
  int16_t dropped;
  std::string text;  // "state 7, token Name: shift to state 9 or reduce by rule 34 (tagStart)"
};

class LALR_TABLE {
 public:
  // Terminal counts above 63 are fatal: lookahead sets are 64-bit masks.
  explicit LALR_TABLE(const LR_GRAMMAR& grammar);

  uint16_t StateCount() const { return stateCount_; }
  int16_t TerminalCount() const { return terminalCount_; }
  int16_t NonterminalCount() const { return nonterminalCount_; }

  int16_t Action(uint16_t state, int16_t terminal) const {
    return actions_[size_t{state} * static_cast<size_t>(terminalCount_) + static_cast<size_t>(terminal)];
  }
  // The target of a nonterminal symbol (numbered as in the grammar), or kLalrNoGoto.
  uint16_t Goto(uint16_t state, int16_t symbol) const {
    return gotos_[size_t{state} * static_cast<size_t>(nonterminalCount_) +
                  static_cast<size_t>(symbol - terminalCount_)];
  }
  uint16_t RuleLength(uint16_t rule) const { return ruleLengths_[rule]; }
  int16_t RuleLhs(uint16_t rule) const { return ruleLhs_[rule]; }

  // The raw tables, for the parser's inner loop: actions by state * TerminalCount + terminal,
  // gotos by state * NonterminalCount + nonterminal index (symbol - TerminalCount).
  const int16_t* Actions() const { return actions_.data(); }
  const uint16_t* Gotos() const { return gotos_.data(); }
  const uint16_t* RuleLengths() const { return ruleLengths_.data(); }
  const int16_t* RuleLhsSymbols() const { return ruleLhs_.data(); }

  const std::vector<LALR_CONFLICT>& Conflicts() const { return conflicts_; }

 private:
  void SetAction(const LR_GRAMMAR& grammar, uint16_t state, int16_t terminal, int16_t action);
  std::string DescribeAction(const LR_GRAMMAR& grammar, int16_t action) const;

  uint16_t stateCount_ = 0;
  int16_t terminalCount_;
  int16_t nonterminalCount_;
  std::vector<int16_t> actions_;
  std::vector<uint16_t> gotos_;
  std::vector<uint16_t> ruleLengths_;
  std::vector<int16_t> ruleLhs_;
  std::vector<LALR_CONFLICT> conflicts_;
};

// The table of a grammar that must be LALR(1): a conflict ends the process through the
// fatal-error routine with the text "Grammar conflict in " and the first conflict's text.
std::unique_ptr<LALR_TABLE> BuildCheckedLalrTable(const LR_GRAMMAR& grammar);
