// The LALR(1) construction: nullable symbols and FIRST sets, the canonical collection of LR(0)
// item sets, then the LR(1) closure of every state's kernel with its lookahead sets, whose
// lookaheads flow along the goto transitions into the successor kernels until nothing changes.
// The fixed point gives each kernel item the union of the LR(1) lookaheads of the states that
// the LR(0) state merges, which is the LALR(1) lookahead set.
#include "foundation/lalr_table.h"

#include <algorithm>
#include <map>

#include "foundation/fatal_error.h"

namespace {

using LOOKAHEADS = uint64_t;

// An LR(0) item: a rule and the position of the dot in its right side.
struct ITEM {
  // The number of the rule in the grammar; rule 0 is the one the construction starts from.
  uint16_t rule;
  uint16_t dot;
  bool operator<(const ITEM& other) const {
    // Kernels are sorted in this order, which makes equal item sets equal as map keys and lets
    // PropagateLookaheads find an item by binary search.
    return rule != other.rule ? rule < other.rule : dot < other.dot;
  }
  bool operator==(const ITEM& other) const { return rule == other.rule && dot == other.dot; }
};

// The kernel identifies a state. Because items begins with a copy of it, the index of an item in
// kernel is also its index in items and in lookaheads.
struct STATE {
  std::vector<ITEM> kernel;               // sorted
  std::vector<ITEM> items;                // the kernel first, then the closure's added items
  std::vector<LOOKAHEADS> lookaheads;     // one set per entry of items
  std::map<int16_t, uint16_t> successors;  // symbol -> state
};

// Does the construction in three calls that must come in the order of their declaration:
// lookaheads need the states, and their closure needs the FIRST sets. The grammar is held by
// reference and must outlive the builder.
class BUILDER {
 public:
  explicit BUILDER(const LR_GRAMMAR& grammar) : grammar_(grammar) {}

  void ComputeFirstSets();
  void BuildStates();
  void PropagateLookaheads();
  std::vector<STATE>& States() { return states_; }

 private:
  // Nonterminals are numbered after the terminals; with 5 terminals, symbol 7 has index 2. Only
  // valid for a nonterminal.
  int16_t Index(int16_t symbol) const { return static_cast<int16_t>(symbol - grammar_.TerminalCount()); }
  // FIRST of the right side of a rule from position `from`; *nullable tells whether all of it
  // can derive the empty string.
  LOOKAHEADS FirstOfRest(uint16_t rule, size_t from, bool* nullable) const;
  void Close(STATE& state) const;
  // Recomputes the lookaheads of the closure items from those of the kernel.
  void CloseLookaheads(STATE& state) const;

  const LR_GRAMMAR& grammar_;
  // This and first_ have one entry per nonterminal, found by Index; in a first_ entry, bit t
  // stands for terminal t.
  std::vector<bool> nullable_;
  std::vector<LOOKAHEADS> first_;
  std::vector<STATE> states_;
};

void BUILDER::ComputeFirstSets() {
  const int16_t count = grammar_.NonterminalCount();
  nullable_.assign(static_cast<size_t>(count), false);
  first_.assign(static_cast<size_t>(count), 0);
  // Sweeps over all rules until nothing is added. With S -> A b, A -> (empty) and A -> a in this
  // order, the first sweep finds nothing for S, makes A nullable and gives it {a}; the second
  // gives S {a, b}; the third changes nothing. Sets only grow, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (uint16_t r = 0; r < grammar_.RuleCount(); ++r) {
      const size_t a = static_cast<size_t>(Index(grammar_.Lhs(r)));
      bool allNullable = false;
      const LOOKAHEADS first = FirstOfRest(r, 0, &allNullable);
      if ((first_[a] | first) != first_[a]) {
        first_[a] |= first;
        changed = true;
      }
      if (allNullable && !nullable_[a]) {
        nullable_[a] = true;
        changed = true;
      }
    }
  }
}

// Uses nullable_ and first_ as they stand, which is why ComputeFirstSets can call it while still
// filling them. From the end of the right side it answers an empty set and nullable true.
LOOKAHEADS BUILDER::FirstOfRest(uint16_t rule, size_t from, bool* nullable) const {
  const std::vector<int16_t>& rhs = grammar_.Rhs(rule);
  LOOKAHEADS first = 0;
  for (size_t i = from; i < rhs.size(); ++i) {
    if (grammar_.IsTerminal(rhs[i])) {
      *nullable = false;
      // A terminal always stands for itself in the input, so nothing behind it can come first.
      return first | (LOOKAHEADS{1} << rhs[i]);
    }
    const size_t b = static_cast<size_t>(Index(rhs[i]));
    // The symbols behind a nonterminal only contribute when that nonterminal can vanish, so the
    // walk goes on past nullable ones alone.
    first |= first_[b];
    if (!nullable_[b]) {
      *nullable = false;
      return first;
    }
  }
  *nullable = true;
  return first;
}

void BUILDER::Close(STATE& state) const {
  state.items = state.kernel;
  std::vector<bool> added(static_cast<size_t>(grammar_.NonterminalCount()), false);
  // The list grows while it is walked, so items added here are expanded in their turn. The index
  // and the copy of the item stay valid when push_back moves the storage.
  for (size_t i = 0; i < state.items.size(); ++i) {
    const ITEM item = state.items[i];
    const std::vector<int16_t>& rhs = grammar_.Rhs(item.rule);
    if (item.dot >= rhs.size() || grammar_.IsTerminal(rhs[item.dot])) continue;
    const int16_t symbol = rhs[item.dot];
    // Each nonterminal brings in its rules once per state; without this mark a left-recursive rule
    // would add itself forever.
    if (added[static_cast<size_t>(Index(symbol))]) continue;
    added[static_cast<size_t>(Index(symbol))] = true;
    for (uint16_t r = 0; r < grammar_.RuleCount(); ++r) {
      if (grammar_.Lhs(r) == symbol) state.items.push_back(ITEM{r, 0});
    }
  }
  // Gives every item its lookahead set, empty for now; PropagateLookaheads fills them once all
  // states exist.
  state.lookaheads.assign(state.items.size(), 0);
}

void BUILDER::BuildStates() {
  // Finds a state by its sorted kernel, so that the same item set reached along different paths
  // becomes one state. This also ends the loop, as a grammar has finitely many kernels.
  std::map<std::vector<ITEM>, uint16_t> known;
  STATE start;
  start.kernel.push_back(ITEM{0, 0});
  Close(start);
  known.emplace(start.kernel, 0);
  states_.push_back(std::move(start));
  // New states are appended while the loop runs and are processed in their turn.
  for (size_t s = 0; s < states_.size(); ++s) {
    // Symbols in number order, so that the numbering of the states does not depend on the
    // order of the items.
    for (int16_t symbol = 0; symbol < grammar_.SymbolCount(); ++symbol) {
      std::vector<ITEM> kernel;
      for (const ITEM& item : states_[s].items) {
        const std::vector<int16_t>& rhs = grammar_.Rhs(item.rule);
        if (item.dot < rhs.size() && rhs[item.dot] == symbol) {
          // Moves the dot over the symbol; all items of the state that allow this form the kernel
          // of the successor together.
          kernel.push_back(ITEM{item.rule, static_cast<uint16_t>(item.dot + 1)});
        }
      }
      if (kernel.empty()) continue;
      std::sort(kernel.begin(), kernel.end());
      auto found = known.find(kernel);
      uint16_t target;
      if (found != known.end()) {
        target = found->second;
      } else {
        // Shift actions store the state plus 1 in 16 signed bits. The highest state let through is
        // 32,766, whose action 32,767 just fits.
        if (states_.size() >= 32767) FatalError("Grammar has too many states");
        target = static_cast<uint16_t>(states_.size());
        known.emplace(kernel, target);
        STATE next;
        next.kernel = std::move(kernel);
        Close(next);
        states_.push_back(std::move(next));
      }
      // Looks the state up again instead of keeping a reference, because the push_back above may
      // have moved all states.
      states_[s].successors[symbol] = target;
    }
  }
}

void BUILDER::CloseLookaheads(STATE& state) const {
  // Only the added items are cleared. The sets of the kernel come from other states and are the
  // input of this computation.
  for (size_t i = state.kernel.size(); i < state.items.size(); ++i) state.lookaheads[i] = 0;
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < state.items.size(); ++i) {
      const ITEM item = state.items[i];
      const std::vector<int16_t>& rhs = grammar_.Rhs(item.rule);
      if (item.dot >= rhs.size() || grammar_.IsTerminal(rhs[item.dot])) continue;
      bool restNullable = false;
      LOOKAHEADS follow = FirstOfRest(item.rule, item.dot + 1u, &restNullable);
      // When everything behind the nonterminal can vanish, whatever may follow the whole item may
      // follow the nonterminal too. For A -> x . B, with nothing behind B, the item's own set is
      // passed on entirely.
      if (restNullable) follow |= state.lookaheads[i];
      // Starts behind the kernel, since a closure only feeds the items it added.
      for (size_t j = state.kernel.size(); j < state.items.size(); ++j) {
        if (grammar_.Lhs(state.items[j].rule) != rhs[item.dot]) continue;
        if ((state.lookaheads[j] | follow) != state.lookaheads[j]) {
          state.lookaheads[j] |= follow;
          changed = true;
        }
      }
    }
  }
}

void BUILDER::PropagateLookaheads() {
  // The seed of all lookaheads: the start rule is followed by the end of the input. Every other
  // set grows from this one and from the FIRST sets.
  states_[0].lookaheads[0] = LOOKAHEADS{1} << grammar_.EndTerminal();
  for (bool changed = true; changed;) {
    changed = false;
    for (STATE& state : states_) {
      CloseLookaheads(state);
      for (size_t i = 0; i < state.items.size(); ++i) {
        const ITEM item = state.items[i];
        const std::vector<int16_t>& rhs = grammar_.Rhs(item.rule);
        // A finished item has no symbol to move over and so passes nothing on.
        if (item.dot >= rhs.size()) continue;
        STATE& target = states_[state.successors.at(rhs[item.dot])];
        const ITEM moved{item.rule, static_cast<uint16_t>(item.dot + 1)};
        // The search always finds the item, since BuildStates put exactly this moved item into the
        // successor's kernel. Its position there is also the position of its lookaheads.
        const auto k = std::lower_bound(target.kernel.begin(), target.kernel.end(), moved);
        LOOKAHEADS& to = target.lookaheads[static_cast<size_t>(k - target.kernel.begin())];
        // The target may be the state itself or one already visited in this sweep; the changed
        // flag then brings another sweep that renews its closure.
        if ((to | state.lookaheads[i]) != to) {
          to |= state.lookaheads[i];
          changed = true;
        }
      }
    }
  }
  // The last sweep changed no kernel, so every closure it computed is final.
}

}  // namespace

LALR_TABLE::LALR_TABLE(const LR_GRAMMAR& grammar)
    : terminalCount_(grammar.TerminalCount()), nonterminalCount_(grammar.NonterminalCount()) {
  // Checked before the builder runs, because lookahead sets shift a 64-bit one by the terminal
  // number.
  if (terminalCount_ > 63) FatalError("Grammar has more than 63 terminals");
  for (uint16_t r = 0; r < grammar.RuleCount(); ++r) {
    ruleLengths_.push_back(static_cast<uint16_t>(grammar.Rhs(r).size()));
    ruleLhs_.push_back(grammar.Lhs(r));
  }
  BUILDER builder(grammar);
  builder.ComputeFirstSets();
  builder.BuildStates();
  builder.PropagateLookaheads();
  std::vector<STATE>& states = builder.States();
  stateCount_ = static_cast<uint16_t>(states.size());
  actions_.assign(size_t{stateCount_} * static_cast<size_t>(terminalCount_), kLalrError);
  gotos_.assign(size_t{stateCount_} * static_cast<size_t>(nonterminalCount_), kLalrNoGoto);
  for (uint16_t s = 0; s < stateCount_; ++s) {
    const STATE& state = states[s];
    for (const auto& [symbol, target] : state.successors) {
      if (grammar.IsTerminal(symbol)) {
        // The successor plus 1, so that a shift to state 0 would be 1 and every shift is positive,
        // apart from the negative reductions.
        SetAction(grammar, s, symbol, static_cast<int16_t>(target + 1));
      } else {
        // One row per state, one column per nonterminal. With 5 terminals and 3 nonterminals,
        // symbol 6 in state 2 is cell 2 * 3 + 1 = 7.
        gotos_[size_t{s} * static_cast<size_t>(nonterminalCount_) +
               static_cast<size_t>(symbol - terminalCount_)] = target;
      }
    }
    // Runs after the shifts of the state are entered, so in a shift/reduce conflict the shift is
    // what stays in the cell.
    for (size_t i = 0; i < state.items.size(); ++i) {
      const ITEM item = state.items[i];
      if (item.dot < grammar.Rhs(item.rule).size()) continue;
      // Rule 0 needs an action of its own: its negated number is 0 and could not be told from a
      // reduction by sign.
      if (item.rule == 0) {
        SetAction(grammar, s, grammar.EndTerminal(), kLalrAccept);
        continue;
      }
      for (int16_t t = 0; t < terminalCount_; ++t) {
        if ((state.lookaheads[i] >> t) & 1u) SetAction(grammar, s, t, static_cast<int16_t>(-item.rule));
      }
    }
  }
}

// The first action entered stays. A different one is recorded as a conflict and does not replace
// it, so the table is always complete and the caller decides what a conflict means.
void LALR_TABLE::SetAction(const LR_GRAMMAR& grammar, uint16_t state, int16_t terminal,
                           int16_t action) {
  int16_t& cell = actions_[size_t{state} * static_cast<size_t>(terminalCount_) + static_cast<size_t>(terminal)];
  if (cell == kLalrError) {
    cell = action;
    return;
  }
  if (cell == action) return;
  LALR_CONFLICT conflict{state, terminal, cell, action, ""};
  conflict.text = "state " + std::to_string(state) + ", token " + grammar.SymbolName(terminal) +
                  ": " + DescribeAction(grammar, cell) + " or " + DescribeAction(grammar, action);
  conflicts_.push_back(std::move(conflict));
}

std::string LALR_TABLE::DescribeAction(const LR_GRAMMAR& grammar, int16_t action) const {
  // Must be tested before the sign, which only tells shifts from reductions.
  if (action == kLalrAccept) return "accept";
  if (action > 0) return "shift to state " + std::to_string(action - 1);
  const uint16_t rule = static_cast<uint16_t>(-action);
  return "reduce by rule " + std::to_string(rule) + " (" + grammar.SymbolName(grammar.Lhs(rule)) + ")";
}

std::unique_ptr<LALR_TABLE> BuildCheckedLalrTable(const LR_GRAMMAR& grammar) {
  auto table = std::make_unique<LALR_TABLE>(grammar);
  if (!table->Conflicts().empty()) {
    // Only the first conflict is shown, as the process ends here. A grammar that should be
    // examined with its conflicts goes through the LALR_TABLE constructor directly.
    FatalError("Grammar conflict in %s", table->Conflicts().front().text.c_str());
  }
  return table;
}
