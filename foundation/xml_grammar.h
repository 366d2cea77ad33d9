// The grammar of the restricted XML that the syntax checker accepts, held as data, and the
// numbers of the rules whose reduction calls a handler.
#pragma once

#include <cstdint>

#include "foundation/lr_grammar.h"

// Rules by their number in the grammar table (rule 0 is the added start rule).
enum XML_RULE_NUMBER : uint16_t {
  kXmlRuleVersionInfo = 5,       // versionInfo: Version = PIValue
  kXmlRuleEncoding = 6,          // encodingOpt: Encoding = PIValue
  kXmlRuleStandalone = 8,        // standaloneOpt: StandAlone = PIValue
  kXmlRuleCommentStart = 16,     // commentStart: StartComment
  kXmlRuleCommentEnd = 17,       // commentEnd: EndComment
  kXmlRuleFirstCommentText = 20, // commentBody: CommentText
  kXmlRuleNextCommentText = 21,  // commentBody: commentBody CommentText
  kXmlRuleFirstCData = 27,       // cdataBody: CData
  kXmlRuleNextCData = 28,        // cdataBody: cdataBody CData
  kXmlRuleEmptyElement = 29,     // element: emptyElement
  kXmlRuleEmptyTag = 31,         // emptyElement: tagStart attributesOpt CloseEmptyTag
  kXmlRuleEndTag = 33,           // endTag: OpenEndTag Name >
  kXmlRuleTagStart = 34,         // tagStart: < Name
  kXmlRuleAttribute = 39,        // attribute: Name = Value
  kXmlRuleCharData = 47,         // contentItem: CharData
  kXmlRuleReference = 48,        // contentItem: Reference
  kXmlRuleWhitespace = 49,       // contentItem: S
};

inline constexpr uint16_t kXmlRuleCount = 55;

// A new grammar object on the rule table; the terminals are the tokens of xml_token.h.
LR_GRAMMAR MakeXmlGrammar();
