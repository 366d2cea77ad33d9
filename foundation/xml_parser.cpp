#include "foundation/xml_parser.h"

#include <cassert>
#include <cstring>

#include "build_variant.h"
#include "foundation/message_handler.h"
#include "foundation/xml_grammar.h"
#include "foundation/xml_handlers.h"
#include "foundation/xml_parse_exception.h"

namespace {

// Tokens whose text a reduction passes on; the others need not be copied.
constexpr bool KeepsText(int16_t token) {
  switch (token) {
    case kXmlTokenCharData:
    case kXmlTokenReference:
    case kXmlTokenS:
    case kXmlTokenPIValue:
    case kXmlTokenName:
    case kXmlTokenCommentText:
    case kXmlTokenCData:
    case kXmlTokenValue:
      return true;
    default:
      return false;
  }
}

struct KEEPS_TEXT_TABLE {
  bool keeps[kXmlTokenCount];
  constexpr KEEPS_TEXT_TABLE() : keeps() {
    for (int16_t t = 0; t < kXmlTokenCount; ++t) keeps[t] = KeepsText(t);
  }
};
constexpr KEEPS_TEXT_TABLE kKeepsText;

// The most of a token's text that a syntax error shows; with the rest of its line (under 80
// bytes for the largest line and offset) it stays within one message text.
constexpr uint32_t kMaxShownToken = 900;
static_assert(kMaxShownToken + 80 < kMaxMessageText);

constexpr size_t kInitialStack = 256;
constexpr size_t kInitialTexts = 4096;

}  // namespace

XML_PARSER::XML_PARSER(XML_LEXER* lexer, const LALR_TABLE* table, MESSAGE_HANDLER* messages,
                       XML_DOCUMENT_HANDLER* document)
    : lexer_(lexer), table_(table), messages_(messages), document_(document),
      content_(document->ContentHandler()), comments_(document->CommentHandler()),
      lines_(document->LineNumberHandler()), quiet_(document->HandlersDoNothing()) {}

void XML_PARSER::ReportLine(uint32_t line) {
  if constexpr (build_variant::kXmlCheckReportsLineNumbers) lines_->SetLineNumber(line);
}

void XML_PARSER::Grow() {
  if (depth_ >= kXmlMaxParserStack) throw XML_PARSE_EXCEPTION(kXmlExceptionTooDeep);
  stack_.resize(2 * depth_);
  savedStates_.resize(stack_.size());
}

void XML_PARSER::GrowQuiet(size_t depth) {
  if (depth >= kXmlMaxParserStack) throw XML_PARSE_EXCEPTION(kXmlExceptionTooDeep);
  states_.resize(2 * depth);
  savedStates_.resize(states_.size());
}

void XML_PARSER::Shift(uint16_t state, const XML_LEXEME& token) {
  if (depth_ == stack_.size()) Grow();
  ENTRY& entry = stack_[depth_++];
  entry = ENTRY{state, static_cast<uint32_t>(textTop_), 0, token.line};
  if (kKeepsText.keeps[token.token]) {
    // Every text is at most kXmlMaxTokenLength long and the grammar keeps only a few of them on
    // the stack at once (a tag's name with one attribute's name and value), so offsets fit 32 bits.
    const size_t top = textTop_ + token.length + 1;
    assert(top <= UINT32_MAX);
    if (top > texts_.size()) texts_.resize(top > 2 * texts_.size() ? top : 2 * texts_.size());
    std::memcpy(texts_.data() + textTop_, token.text, token.length);
    texts_[textTop_ + token.length] = 0;
    entry.textLength = token.length;
    textTop_ = top;
  }
  // A new token: the stack as it finds it.
  tokenDepth_ = depth_;
  lowWater_ = depth_;
}

int16_t XML_PARSER::Parse() { return quiet_ ? RunQuiet() : RunCalling(); }

int16_t XML_PARSER::RunQuiet() {
  states_.assign(kInitialStack, 0);
  savedStates_.assign(kInitialStack, 0);
  const int16_t* const actions = table_->Actions();
  const size_t width = static_cast<size_t>(table_->TerminalCount());
  const uint16_t* const gotos = table_->Gotos();
  const size_t gotoWidth = static_cast<size_t>(table_->NonterminalCount());
  const uint16_t* const ruleLengths = table_->RuleLengths();
  const int16_t* const ruleLhs = table_->RuleLhsSymbols();
  // The loop runs once per token and reduction: everything it touches is held in locals, and
  // the members are brought up to date where the loop is left.
  uint16_t* stack = states_.data();
  uint16_t* saved = savedStates_.data();
  size_t capacity = states_.size();
  size_t depth = 1;
  size_t lowWater = 1;
  size_t tokenDepth = 1;
  auto grow = [&] {
    GrowQuiet(depth);
    stack = states_.data();
    saved = savedStates_.data();
    capacity = states_.size();
  };
  XML_LEXEME token;
  lexer_->Next(token);
  uint16_t state = 0;
  const int16_t* row = actions + static_cast<size_t>(token.token);
  for (;;) {
    const int16_t action = row[state * width];
    if (action < 0 && action != kLalrAccept) {
      // Reductions outnumber shifts about two to one.
      const uint16_t rule = static_cast<uint16_t>(-action);
      const size_t base = depth - ruleLengths[rule];
      if (base < lowWater) {
        // Entries the token found are about to go: their states are kept for an error report.
        for (size_t i = base; i < lowWater; ++i) saved[i] = stack[i];
        lowWater = base;
      }
      // The declaration's rules are the only ones with a call here, and come first.
      if (rule <= kXmlRuleStandalone) ReduceQuiet(rule);
      depth = base;
      state = gotos[stack[depth - 1] * gotoWidth + static_cast<size_t>(ruleLhs[rule] - width)];
      if (depth == capacity) grow();
      stack[depth++] = state;
      continue;
    }
    if (action > 0) {
      state = static_cast<uint16_t>(action - 1);
      if (depth == capacity) grow();
      stack[depth++] = state;
      tokenDepth = depth;
      lowWater = depth;
      if (token.token == kXmlTokenPIValue) lastValue_.assign(token.text, token.length);
      lexer_->Next(token);
      row = actions + static_cast<size_t>(token.token);
      continue;
    }
    if (action == kLalrAccept) return 0;
    tokenDepth_ = tokenDepth;
    lowWater_ = lowWater;
    ReportSyntaxError(token);
    return -1;
  }
}

int16_t XML_PARSER::RunCalling() {
  stack_.assign(kInitialStack, ENTRY{0, 0, 0, 0});
  savedStates_.assign(kInitialStack, 0);
  texts_.resize(kInitialTexts);
  textTop_ = 0;
  depth_ = 1;
  tokenDepth_ = 1;
  lowWater_ = 1;
  // The table's rows and rule data in locals: the loop runs once per token and reduction.
  const int16_t* const actions = table_->Actions();
  const size_t width = static_cast<size_t>(table_->TerminalCount());
  const uint16_t* const gotos = table_->Gotos();
  const size_t gotoWidth = static_cast<size_t>(table_->NonterminalCount());
  const uint16_t* const ruleLengths = table_->RuleLengths();
  const int16_t* const ruleLhs = table_->RuleLhsSymbols();
  XML_LEXEME token;
  lexer_->Next(token);
  uint16_t state = 0;
  for (;;) {
    const int16_t action = actions[state * width + static_cast<size_t>(token.token)];
    if (action > 0) {
      state = static_cast<uint16_t>(action - 1);
      Shift(state, token);
      lexer_->Next(token);
      continue;
    }
    if (action == kLalrError) {
      ReportSyntaxError(token);
      return -1;
    }
    if (action == kLalrAccept) return 0;

    const uint16_t rule = static_cast<uint16_t>(-action);
    const size_t length = ruleLengths[rule];
    const size_t base = depth_ - length;
    if (base < lowWater_) {
      // Entries the token found are about to go: their states are kept for an error report.
      for (size_t i = base; i < lowWater_; ++i) savedStates_[i] = stack_[i].state;
      lowWater_ = base;
    }
    const int carried = Reduce(rule, stack_.data() + base);
    ENTRY result{0, static_cast<uint32_t>(textTop_), 0, token.line};
    if (length > 0) {
      // Entries record the text top at their push, so the first popped one starts the texts
      // being popped; a carried text moves down to that place.
      const uint32_t bottom = stack_[base].textOffset;
      result.textOffset = bottom;
      textTop_ = bottom;
      if (carried >= 0) {
        const ENTRY& from = stack_[base + static_cast<size_t>(carried)];
        result.line = from.line;
        result.textLength = from.textLength;
        if (from.textLength != 0) {
          if (from.textOffset != bottom) {
            std::memmove(texts_.data() + bottom, texts_.data() + from.textOffset, from.textLength + 1u);
          }
          textTop_ = bottom + from.textLength + 1u;
        }
      }
      depth_ = base;
    } else if (depth_ == stack_.size()) {
      Grow();
    }
    state = gotos[stack_[depth_ - 1].state * gotoWidth + static_cast<size_t>(ruleLhs[rule] - width)];
    result.state = state;
    stack_[depth_++] = result;
  }
}

void XML_PARSER::ReduceQuiet(uint16_t rule) {
  // Each of these rules ends with the PIValue shifted last.
  switch (rule) {
    case kXmlRuleVersionInfo:
      document_->XmlVersion(lastValue_.c_str());
      break;
    case kXmlRuleEncoding:
      document_->XmlEncoding(lastValue_.c_str());
      break;
    case kXmlRuleStandalone:
      document_->XmlStandalone(lastValue_.c_str());
      break;
    default:
      break;
  }
}

int XML_PARSER::Reduce(uint16_t rule, const ENTRY* rhs) {
  switch (rule) {
    case kXmlRuleVersionInfo:
      ReportLine(rhs[2].line);
      document_->XmlVersion(Text(rhs[2]));
      break;
    case kXmlRuleEncoding:
      ReportLine(rhs[2].line);
      document_->XmlEncoding(Text(rhs[2]));
      break;
    case kXmlRuleStandalone:
      ReportLine(rhs[2].line);
      document_->XmlStandalone(Text(rhs[2]));
      break;
    case kXmlRuleCommentStart:
      ReportLine(rhs[0].line);
      comments_->StartComment();
      break;
    case kXmlRuleCommentEnd:
      ReportLine(rhs[0].line);
      comments_->EndComment();
      break;
    case kXmlRuleFirstCommentText:
      ReportLine(rhs[0].line);
      comments_->CommentText(Text(rhs[0]));
      break;
    case kXmlRuleNextCommentText:
      ReportLine(rhs[1].line);
      comments_->CommentText(Text(rhs[1]));
      break;
    case kXmlRuleFirstCData:
      ReportLine(rhs[0].line);
      content_->CDataText(Text(rhs[0]));
      break;
    case kXmlRuleNextCData:
      ReportLine(rhs[1].line);
      content_->CDataText(Text(rhs[1]));
      break;
    case kXmlRuleEmptyElement:
      // The name carried up from the tag start, with the line of its token.
      ReportLine(rhs[0].line);
      content_->EndElement(Text(rhs[0]));
      break;
    case kXmlRuleEmptyTag:
      return 0;
    case kXmlRuleEndTag:
      ReportLine(rhs[1].line);
      content_->EndElement(Text(rhs[1]));
      break;
    case kXmlRuleTagStart:
      ReportLine(rhs[1].line);
      content_->StartElement(Text(rhs[1]));
      return 1;
    case kXmlRuleAttribute:
      ReportLine(rhs[0].line);
      content_->Attribute(Text(rhs[0]), Text(rhs[2]));
      break;
    case kXmlRuleCharData:
      ReportLine(rhs[0].line);
      content_->CharacterData(Text(rhs[0]));
      break;
    case kXmlRuleReference:
      ReportLine(rhs[0].line);
      content_->Reference(Text(rhs[0]));
      break;
    case kXmlRuleWhitespace:
      ReportLine(rhs[0].line);
      content_->Whitespace(Text(rhs[0]));
      break;
    default:
      break;
  }
  return -1;
}

std::vector<uint16_t> XML_PARSER::StatesBeforeToken() const {
  std::vector<uint16_t> states(tokenDepth_);
  for (size_t i = 0; i < lowWater_; ++i) states[i] = quiet_ ? states_[i] : stack_[i].state;
  for (size_t i = lowWater_; i < tokenDepth_; ++i) states[i] = savedStates_[i];
  return states;
}

bool XML_PARSER::Accepts(const std::vector<uint16_t>& states, int16_t terminal) const {
  std::vector<uint16_t> stack = states;
  // Each reduction without a shift either pops or pushes for an empty rule; a table that could
  // reduce forever on one token is no LR table, but the walk is bounded all the same.
  for (size_t steps = 0; steps < 4 * kXmlMaxParserStack && !stack.empty(); ++steps) {
    const int16_t action = table_->Action(stack.back(), terminal);
    if (action > 0 || action == kLalrAccept) return true;
    if (action == kLalrError) return false;
    const uint16_t rule = static_cast<uint16_t>(-action);
    const size_t length = table_->RuleLength(rule);
    if (length >= stack.size()) return false;
    stack.resize(stack.size() - length);
    const uint16_t next = table_->Goto(stack.back(), table_->RuleLhs(rule));
    if (next == kLalrNoGoto) return false;
    stack.push_back(next);
  }
  return false;
}

void XML_PARSER::ReportSyntaxError(const XML_LEXEME& token) {
  if (token.token == kXmlTokenEof) {
    messages_->Error("Error parsing file: Unexpected EOF\n");
    unexpectedEnd_ = true;
    return;
  }
  // The handler cuts a formatted text at kMaxMessageText, so a long token is cut here instead,
  // before it could push the line end off.
  const int shown = static_cast<int>(token.length < kMaxShownToken ? token.length : kMaxShownToken);
  messages_->BeginMessage(kMessageError);
  messages_->Printf("Error parsing file (line %lu, offset %lu): Current token = %.*s\n",
                    static_cast<unsigned long>(token.line), static_cast<unsigned long>(token.offset),
                    shown, token.text);
  messages_->Printf("    Expected token type: ");
  // The tokens that would have been taken where this one was read. The LALR table may reduce on
  // a token that no state of its context shifts (its states merge lookaheads of several
  // contexts), so a token counts only when replaying its reductions leads to its shift.
  const std::vector<uint16_t> states = StatesBeforeToken();
  // Token numbers follow the name list and the end of input comes after them, so number order
  // is the order of the list with "eof" last.
  bool first = true;
  for (int16_t t = 0; t <= kXmlTokenEof; ++t) {
    if (!Accepts(states, t)) continue;
    messages_->Printf(first ? "[%s]" : ", [%s]", XML_LEXER::TokenName(t));
    first = false;
  }
  messages_->Printf("\n");
  messages_->EndMessage();
}
