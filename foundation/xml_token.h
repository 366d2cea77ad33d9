// The tokens of the XML syntax checker: their numbers, shared by the lexer and the grammar, and
// the names that messages show.
#pragma once

#include <cstdint>

// The numbers follow the name list, so that "in name order" is "in number order"; the end of
// input comes after every real token and the lexical error after that.
enum XML_TOKEN_NUMBER : int16_t {
  kXmlTokenCharData = 0,
  kXmlTokenReference,
  kXmlTokenXmlPI,
  kXmlTokenLess,
  kXmlTokenOpenEndTag,
  kXmlTokenCDataStart,
  kXmlTokenDocTypeStart,
  kXmlTokenStartComment,
  kXmlTokenS,
  kXmlTokenVersion,
  kXmlTokenEncoding,
  kXmlTokenStandAlone,
  kXmlTokenPIClose,
  kXmlTokenEquals,
  kXmlTokenPIValue,
  kXmlTokenName,
  kXmlTokenSystem,
  kXmlTokenPublic,
  kXmlTokenSysLiteral,
  kXmlTokenGreater,
  kXmlTokenEndComment,
  kXmlTokenCommentText,
  kXmlTokenCData,
  kXmlTokenCDataEnd,
  kXmlTokenValue,
  kXmlTokenCloseEmptyTag,
  kXmlTokenEof,
  kXmlTokenError,
};

// Every token number, the end of input and the lexical error included.
inline constexpr int16_t kXmlTokenCount = kXmlTokenError + 1;

inline constexpr const char* kXmlTokenNames[kXmlTokenCount] = {
    "CharData", "Reference",   "XmlPI",     "<",        "OpenEndTag", "CDataStart", "DocTypeStart",
    "StartComment", "S",       "Version",   "Encoding", "StandAlone", "PIClose",    "=",
    "PIValue",  "Name",        "System",    "Public",   "SysLiteral", ">",          "EndComment",
    "CommentText", "CData",    "CDataEnd",  "Value",    "CloseEmptyTag", "eof",     "%error",
};

// The name of a number that is no token.
inline constexpr const char* kXmlUnknownTokenName = "SSLexTokenNotFound";
