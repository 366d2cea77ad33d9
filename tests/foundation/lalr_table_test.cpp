/*
 * Checks the LALR(1) table builder by parsing sentences with its tables and by reading the
 * conflicts it reports. The small grammars are given as terminal names, the position of the end
 * terminal, and rules in text form. LR_GRAMMAR turns these into numbered symbols and rules,
 * LALR_TABLE computes actions and gotos from them, and Accepts runs those on a line of terminal
 * names.
 */
#include "foundation/lalr_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/xml_grammar.h"
#include "foundation/xml_token.h"
#include "tests/support/expect_fatal.h"

namespace {

// A plain LR driver over the table: the words of the text are terminal names; true when the
// table accepts them followed by the end terminal.
bool Accepts(const LR_GRAMMAR& grammar, const LALR_TABLE& table, const std::string& text) {
  std::vector<int16_t> input;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    int16_t t = 0;
    while (t < grammar.TerminalCount() && grammar.SymbolName(t) != word) ++t;
    if (t == grammar.TerminalCount()) ADD_FAILURE() << "no terminal " << word;
    input.push_back(t);
  }
  input.push_back(grammar.EndTerminal());
  std::vector<uint16_t> states{0};
  size_t next = 0;
  for (;;) {
    const int16_t action = table.Action(states.back(), input[next]);
    // The accept and error codes are tested before the sign: of the values left, a positive one
    // means shift to state action - 1 and a negative one means reduce by rule -action.
    if (action == kLalrAccept) return true;
    if (action == kLalrError) return false;
    if (action > 0) {
      states.push_back(static_cast<uint16_t>(action - 1));
      ++next;
      continue;
    }
    const uint16_t rule = static_cast<uint16_t>(-action);
    // One state is popped per symbol on the rule's right side, none for an empty rule, and the
    // goto is taken from the state this uncovers. The input does not advance, so the same terminal
    // is looked up again.
    states.resize(states.size() - table.RuleLength(rule));
    const uint16_t target = table.Goto(states.back(), table.RuleLhs(rule));
    if (target == kLalrNoGoto) return false;
    states.push_back(target);
  }
}

const char* const kAssignmentTerminals[] = {"=", "*", "id", "$end"};
// Not SLR(1): FOLLOW(R) holds "=", so an SLR table would both shift "=" and reduce R: L there.
const LR_RULE_TEXT kAssignmentRules[] = {
    {"S", "L = R"}, {"S", "R"}, {"L", "* R"}, {"L", "id"}, {"R", "L"},
};

TEST(LalrTableTest, LookaheadsAreLalrNotFollowSets) {
  // In "id = id" the first id is reduced to L and "=" must then be shifted, because in that state
  // R: L is valid only before the end terminal.
  const LR_GRAMMAR grammar(kAssignmentTerminals, 4, 3, kAssignmentRules, 5);
  const LALR_TABLE table(grammar);
  EXPECT_TRUE(table.Conflicts().empty());
  for (const char* accepted : {"id", "id = id", "* id = * * id", "* * id"}) {
    EXPECT_TRUE(Accepts(grammar, table, accepted)) << accepted;
  }
  for (const char* refused : {"", "=", "id = id = id", "id *", "* = id"}) {
    EXPECT_FALSE(Accepts(grammar, table, refused)) << refused;
  }
}

TEST(LalrTableTest, MergedStatesOfAnLr1GrammarConflict) {
  // LR(1), but merging the two states that reduce c makes both reductions want d and e.
  const char* const terminals[] = {"a", "b", "c", "d", "e", "$end"};
  const LR_RULE_TEXT rules[] = {
      {"S", "a A d"}, {"S", "b B d"}, {"S", "a B e"}, {"S", "b A e"}, {"A", "c"}, {"B", "c"},
  };
  const LR_GRAMMAR grammar(terminals, 6, 5, rules, 6);
  const LALR_TABLE table(grammar);
  // After "a c" a following d wants A and e wants B; after "b c" it is the reverse. The merged
  // state wants both on either terminal, hence one conflict for d and one for e.
  ASSERT_EQ(table.Conflicts().size(), 2u);
  for (const LALR_CONFLICT& conflict : table.Conflicts()) {
    EXPECT_NE(conflict.text.find("reduce by rule 5 (A) or reduce by rule 6 (B)"), std::string::npos)
        << conflict.text;
  }
}

TEST(LalrTableTest, EmptyRulesAndLeftRecursion) {
  const char* const terminals[] = {"x", ",", "$end"};
  const LR_RULE_TEXT rules[] = {
      {"list", "itemsOpt"}, {"itemsOpt", ""}, {"itemsOpt", "items"}, {"items", "x"}, {"items", "items , x"},
  };
  const LR_GRAMMAR grammar(terminals, 3, 2, rules, 5);
  const LALR_TABLE table(grammar);
  EXPECT_TRUE(table.Conflicts().empty());
  for (const char* accepted : {"", "x", "x , x , x"}) EXPECT_TRUE(Accepts(grammar, table, accepted)) << accepted;
  for (const char* refused : {",", "x x", "x ,"}) EXPECT_FALSE(Accepts(grammar, table, refused)) << refused;
}

TEST(LalrTableTest, XmlGrammarHasNoConflictsAndRefusesTheLexicalError) {
  const LR_GRAMMAR grammar = MakeXmlGrammar();
  const LALR_TABLE table(grammar);
  for (const LALR_CONFLICT& conflict : table.Conflicts()) ADD_FAILURE() << conflict.text;
  EXPECT_EQ(grammar.RuleCount(), kXmlRuleCount + 1u);
  // Checked in each state, so a lexical error ends the parse wherever it turns up.
  for (uint16_t state = 0; state < table.StateCount(); ++state) {
    EXPECT_EQ(table.Action(state, kXmlTokenError), kLalrError) << "state " << state;
  }
  EXPECT_TRUE(Accepts(grammar, table, "XmlPI Version = PIValue PIClose S < Name Name = Value > CharData "
                                      "StartComment CommentText EndComment OpenEndTag Name > S"));
  EXPECT_FALSE(Accepts(grammar, table, "< Name CloseEmptyTag < Name CloseEmptyTag"));
}

TEST(LalrTableTest, AConflictIsFatalWhereTheTableIsChecked) {
  const char* const terminals[] = {"n", "+", "$end"};
  const LR_RULE_TEXT rules[] = {{"E", "E + E"}, {"E", "n"}};
  ExpectFatal(
      [&] {
        // State 4 follows E + E: on another + it could shift to state 3 or reduce by rule 1, as
        // the grammar sets no grouping for n + n + n. LALR_TABLE only records this;
        // BuildCheckedLalrTable makes it fatal.
        const LR_GRAMMAR grammar(terminals, 3, 2, rules, 2);
        BuildCheckedLalrTable(grammar);
      },
      "Grammar conflict in state 4, token +: shift to state 3 or reduce by rule 1 (E)");
}

TEST(LalrTableTest, AnUndefinedSymbolIsFatal) {
  const char* const terminals[] = {"n", "$end"};
  const LR_RULE_TEXT rules[] = {{"E", "n F"}};
  // F is neither a terminal nor the left side of a rule, which ends the program while the grammar
  // is built, before any table exists.
  ExpectFatal([&] { LR_GRAMMAR grammar(terminals, 2, 1, rules, 1); }, "Grammar symbol F is not defined");
}

}  // namespace
