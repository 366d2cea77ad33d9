/*
 * Holds the accepted XML as a table of LR rules and hands it, with the token names, to a grammar
 * object. Each row pairs a left side with a blank-separated right side, and the symbols ending in
 * Opt have one row for the absent part and one for the present part. Lists are left-recursive, so
 * their items are reduced as they arrive instead of piling up on the parse stack; nested elements
 * still deepen it. A rule's number is its position, which XML_RULE_NUMBER repeats, so rows and
 * enum must change together. The rules see token kinds, not texts: they cannot demand that an end
 * tag repeats its start tag's name.
 */
#include "foundation/xml_grammar.h"

#include "foundation/xml_token.h"

namespace {

// The rules in their numbered order; the comment gives each rule's number.
const LR_RULE_TEXT kXmlRules[] = {
    {"document", "prolog element miscOpt"},                                  // 1
    {"prolog", "xmlDeclOpt miscOpt doctypeOpt"},                             // 2
    {"xmlDeclOpt", ""},                                                      // 3
    {"xmlDeclOpt", "XmlPI versionInfo encodingOpt standaloneOpt PIClose"},  // 4
    {"versionInfo", "Version = PIValue"},                                    // 5
    {"encodingOpt", "Encoding = PIValue"},                                   // 6
    {"encodingOpt", ""},                                                     // 7
    {"standaloneOpt", "StandAlone = PIValue"},                               // 8
    {"standaloneOpt", ""},                                                   // 9
    {"doctypeOpt", ""},                                                      // 10
    {"doctypeOpt", "doctypeDecl miscOpt"},                                   // 11
    {"doctypeDecl", "DocTypeStart Name externalId >"},                       // 12
    {"externalId", "System SysLiteral"},                                     // 13
    {"externalId", "Public SysLiteral SysLiteral"},                          // 14
    {"comment", "commentStart commentBodyOpt commentEnd"},                   // 15
    {"commentStart", "StartComment"},                                        // 16
    {"commentEnd", "EndComment"},                                            // 17
    {"commentBodyOpt", ""},                                                  // 18
    {"commentBodyOpt", "commentBody"},                                       // 19
    {"commentBody", "CommentText"},                                          // 20
    {"commentBody", "commentBody CommentText"},                              // 21
    {"cdataSection", "cdataStart cdataBodyOpt cdataEnd"},                    // 22
    {"cdataStart", "CDataStart"},                                            // 23
    {"cdataEnd", "CDataEnd"},                                                // 24
    {"cdataBodyOpt", ""},                                                    // 25
    {"cdataBodyOpt", "cdataBody"},                                           // 26
    {"cdataBody", "CData"},                                                  // 27
    {"cdataBody", "cdataBody CData"},                                        // 28
    {"element", "emptyElement"},                                             // 29
    {"element", "startTag contentOpt endTag"},                               // 30
    {"emptyElement", "tagStart attributesOpt CloseEmptyTag"},                // 31
    {"startTag", "tagStart attributesOpt >"},                                // 32
    {"endTag", "OpenEndTag Name >"},                                         // 33
    {"tagStart", "< Name"},                                                  // 34
    {"attributesOpt", ""},                                                   // 35
    {"attributesOpt", "attributes"},                                         // 36
    {"attributes", "attribute"},                                             // 37
    {"attributes", "attributes attribute"},                                  // 38
    {"attribute", "Name = Value"},                                           // 39
    {"contentOpt", ""},                                                      // 40
    {"contentOpt", "content"},                                               // 41
    {"content", "contentItem"},                                              // 42
    {"content", "content contentItem"},                                      // 43
    {"contentItem", "element"},                                              // 44
    {"contentItem", "comment"},                                              // 45
    {"contentItem", "cdataSection"},                                         // 46
    {"contentItem", "CharData"},                                             // 47
    {"contentItem", "Reference"},                                            // 48
    {"contentItem", "S"},                                                    // 49
    {"miscOpt", ""},                                                         // 50
    {"miscOpt", "misc"},                                                     // 51
    {"misc", "miscItem"},                                                    // 52
    {"misc", "misc miscItem"},                                               // 53
    {"miscItem", "comment"},                                                 // 54
    {"miscItem", "S"},                                                       // 55
};

// Rows carry no number that the compiler sees, so this ties the table's length to the count passed
// to LR_GRAMMAR. It catches an added or dropped row but not a reordering: with rows 33 and 34
// exchanged it would still hold, while kXmlRuleEndTag would then stand for the start of a tag.
static_assert(sizeof kXmlRules / sizeof kXmlRules[0] == kXmlRuleCount);

}  // namespace

// An empty tag with one attribute arrives as the tokens <, Name, Name, =, Value, CloseEmptyTag and
// is reduced by rules 34, 39, 37, 36, 31 and 29 in that order, so the element's name is known
// before its attributes and they before its close. Terminals are named by text in the rules, so
// their spelling must agree with kXmlTokenNames. Both tables are passed with their counts because
// the arrays carry no end mark.
LR_GRAMMAR MakeXmlGrammar() {
  // The lexical error is a terminal of no rule, so that every state refuses it.
  return LR_GRAMMAR(kXmlTokenNames, kXmlTokenCount, kXmlTokenEof, kXmlRules, kXmlRuleCount);
}
