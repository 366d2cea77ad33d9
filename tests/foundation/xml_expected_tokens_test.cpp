// The "Expected token type" lists of the syntax checker against a canonical LR(1) parser of the
// same grammar, built independently by a Python script: on the documents of the checker's cases
// and a few hundred mutations of them, the checker's result and list must be the canonical ones.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/xml_input.h"
#include "foundation/xml_lexer.h"
#include "foundation/xml_parse_exception.h"
#include "tests/foundation/python_runner.h"
#include "tests/foundation/xml_check_fixture.h"

namespace {

// Reads lines "result<TAB>list<TAB>token names" (the list "-" for an accepted document or an
// unexpected end), builds the canonical LR(1) automaton of the grammar and parses each token
// sequence with it; prints every document whose outcome differs, then "checked".
const char* const kCanonicalScript = R"PY(
import sys

TERMINALS = ["CharData", "Reference", "XmlPI", "<", "OpenEndTag", "CDataStart", "DocTypeStart",
             "StartComment", "S", "Version", "Encoding", "StandAlone", "PIClose", "=", "PIValue",
             "Name", "System", "Public", "SysLiteral", ">", "EndComment", "CommentText", "CData",
             "CDataEnd", "Value", "CloseEmptyTag", "eof"]
GRAMMAR = """
document: prolog element miscOpt
prolog: xmlDeclOpt miscOpt doctypeOpt
xmlDeclOpt:
xmlDeclOpt: XmlPI versionInfo encodingOpt standaloneOpt PIClose
versionInfo: Version = PIValue
encodingOpt: Encoding = PIValue
encodingOpt:
standaloneOpt: StandAlone = PIValue
standaloneOpt:
doctypeOpt:
doctypeOpt: doctypeDecl miscOpt
doctypeDecl: DocTypeStart Name externalId >
externalId: System SysLiteral
externalId: Public SysLiteral SysLiteral
comment: commentStart commentBodyOpt commentEnd
commentStart: StartComment
commentEnd: EndComment
commentBodyOpt:
commentBodyOpt: commentBody
commentBody: CommentText
commentBody: commentBody CommentText
cdataSection: cdataStart cdataBodyOpt cdataEnd
cdataStart: CDataStart
cdataEnd: CDataEnd
cdataBodyOpt:
cdataBodyOpt: cdataBody
cdataBody: CData
cdataBody: cdataBody CData
element: emptyElement
element: startTag contentOpt endTag
emptyElement: tagStart attributesOpt CloseEmptyTag
startTag: tagStart attributesOpt >
endTag: OpenEndTag Name >
tagStart: < Name
attributesOpt:
attributesOpt: attributes
attributes: attribute
attributes: attributes attribute
attribute: Name = Value
contentOpt:
contentOpt: content
content: contentItem
content: content contentItem
contentItem: element
contentItem: comment
contentItem: cdataSection
contentItem: CharData
contentItem: Reference
contentItem: S
miscOpt:
miscOpt: misc
misc: miscItem
misc: misc miscItem
miscItem: comment
miscItem: S
"""

rules = [("$start", ("document",))]
for line in GRAMMAR.strip().splitlines():
    lhs, rhs = line.split(":")
    rules.append((lhs.strip(), tuple(rhs.split())))
nonterminals = {lhs for lhs, _ in rules}
by_lhs = {}
for number, (lhs, _) in enumerate(rules):
    by_lhs.setdefault(lhs, []).append(number)

nullable = set()
first = {n: set() for n in nonterminals}
changed = True
while changed:
    changed = False
    for lhs, rhs in rules:
        before = (lhs in nullable, len(first[lhs]))
        all_nullable = True
        for symbol in rhs:
            if symbol in nonterminals:
                first[lhs] |= first[symbol]
                if symbol not in nullable:
                    all_nullable = False
                    break
            else:
                first[lhs].add(symbol)
                all_nullable = False
                break
        if all_nullable:
            nullable.add(lhs)
        if before != (lhs in nullable, len(first[lhs])):
            changed = True

def first_of(symbols, lookahead):
    out = set()
    for symbol in symbols:
        if symbol in nonterminals:
            out |= first[symbol]
            if symbol not in nullable:
                return out
        else:
            out.add(symbol)
            return out
    out.add(lookahead)
    return out

def closure(items):
    result = set(items)
    work = list(items)
    while work:
        number, dot, lookahead = work.pop()
        rhs = rules[number][1]
        if dot < len(rhs) and rhs[dot] in nonterminals:
            for b in first_of(rhs[dot + 1:], lookahead):
                for inner in by_lhs[rhs[dot]]:
                    item = (inner, 0, b)
                    if item not in result:
                        result.add(item)
                        work.append(item)
    return frozenset(result)

states = [closure({(0, 0, "eof")})]
index = {states[0]: 0}
actions = []
gotos = []
position = 0
while position < len(states):
    state = states[position]
    position += 1
    moves = {}
    for number, dot, lookahead in state:
        rhs = rules[number][1]
        if dot < len(rhs):
            moves.setdefault(rhs[dot], set()).add((number, dot + 1, lookahead))
    action = {}
    goto = {}
    for symbol, kernel in moves.items():
        target = closure(kernel)
        if target not in index:
            index[target] = len(states)
            states.append(target)
        if symbol in nonterminals:
            goto[symbol] = index[target]
        else:
            action[symbol] = ("shift", index[target])
    for number, dot, lookahead in state:
        if dot == len(rules[number][1]):
            entry = ("accept",) if number == 0 else ("reduce", number)
            if lookahead in action and action[lookahead] != entry:
                sys.exit("conflict in a canonical state on " + lookahead)
            action[lookahead] = entry
    actions.append(action)
    gotos.append(goto)

def parse(tokens):
    stack = [0]
    at = 0
    while True:
        token = tokens[at] if at < len(tokens) else "eof"
        entry = actions[stack[-1]].get(token)
        if entry is None:
            if token == "eof":
                return "-4", "-"
            expected = [t for t in TERMINALS if t in actions[stack[-1]]]
            return "-1", ", ".join("[" + t + "]" for t in expected)
        if entry[0] == "accept":
            return "0", "-"
        if entry[0] == "shift":
            stack.append(entry[1])
            at += 1
        else:
            lhs, rhs = rules[entry[1]]
            if rhs:
                del stack[-len(rhs):]
            stack.append(gotos[stack[-1]][lhs])

with open(sys.argv[1]) as cases:
    for number, line in enumerate(cases):
        result, listed, tokens = line.rstrip("\n").split("\t")
        canonical = parse(tokens.split(" "))
        if (result, listed) != canonical:
            print("document %d: checker %s %s, canonical %s %s" % (number, result, listed,
                                                                  canonical[0], canonical[1]))
print("checked")
)PY";

// The documents of the checker's cases, the mutations start from them too.
const char* const kBaseDocuments[] = {
    "<?xml version=\"1.0\" encoding='UTF-8' standalone=\"yes\"?>\r\n<!-- exported -->\r\n"
    "<!DOCTYPE NtdsRecords PUBLIC \"-//NTDS//Records\" 'ntds.dtd'>\r\n"
    "<NtdsRecords NTDSVersion=\"2024\" Icd10Edition='US'>\r\n  <NtdsRecord>\r\n"
    "    <PatientId>A&amp;B</PatientId><Empty a=\"\"/>\r\n    <!-- two\r\n lines -->\r\n"
    "    <Note><![CDATA[<raw> & ] ]]> x]]></Note>\r\n  </NtdsRecord>\r\n</NtdsRecords>\r\n"
    "<!-- trailer -->\r\n",
    "<r/>\ntext",
    "<a/><b/>",
    "<a>&#233;</a>",
    "<?xml version=\"1.0\"\n encoding=\"UTF-8\"?><a/>",
    "<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>",
    "<?xml version=\"1.0\"?>\n<?xml-stylesheet href=\"a\"?>\n<a/>",
    "<a><b></c></d>",
    "<a b=\"x<y\"/>",
    "<a/>\n<b/>",
    "<a/>\r",
    "x<a/>",
    "<a><b>text</b>",
    "<!DOCTYPE a [ <!ELEMENT a ANY> ]><a/>",
    "<a><!-- x -- y --></a>",
    "<a/ >",
    "<a></a b>",
    "<!DOCTYPE a SYSTEM \"x\"><!DOCTYPE b SYSTEM \"y\"><a/>",
    "<!-- c --><?xml version=\"1.0\"?><a/>",
    "<a>\r\n  <b/>&#1;</a>\r\n",
};

// Fragments for the insertions made by Mutated. Whole pieces, such as a second declaration or
// DOCTYPE, put valid tokens where the grammar may not allow them, while lone delimiters, such as a
// quote or "<!--", can change how the bytes after them are split into tokens.
const char* const kInsertions[] = {
    "<", ">", "/>", "</a>", "<b>", "&amp;", "&", " ", "\n", "x", "=", "\"", "'", "<!--", "-->",
    "<![CDATA[", "]]>", "<?xml version=\"1.0\"?>", "<!DOCTYPE a SYSTEM \"x\">", "?>", " a=\"1\"",
};

// Edits its own copy, so the caller's document stays as it was; each edit applies to the result of
// the one before. Positions and choices are remainders of raw generator output: the C++ standard
// fixes the numbers of mt19937 but not those of the library's distributions, so a seed gives the
// same documents with any standard library.
std::string Mutated(std::string document, std::mt19937& random) {
  // One to three edits.
  const int mutations = 1 + static_cast<int>(random() % 3);
  for (int i = 0; i < mutations; ++i) {
    // The position runs from 0 through the size, so a fragment can also go after the last byte:
    // "<a/>" has 4 bytes and 5 positions. A document that an earlier edit emptied takes position 0
    // without drawing a number.
    const size_t at = document.empty() ? 0 : random() % (document.size() + 1);
    // Two of the four outcomes insert, so about half of the edits add text, a quarter erase one
    // byte and a quarter cut the tail.
    switch (random() % 4) {
      case 0:
        // At the end position there is no byte to remove, and the edit changes nothing.
        if (at < document.size()) document.erase(at, 1);
        break;
      case 1:
      case 2:
        document.insert(at, kInsertions[random() % std::size(kInsertions)]);
        break;
      default:
        // The position is at most the size, so this only shortens. A cut can leave a tag, comment
        // or literal open, which leads to unexpected ends; a cut at 0 leaves an empty document.
        document.resize(at);
        break;
    }
  }
  return document;
}

// The token names the checker's lexer reads from the bytes, through the end of input.
std::string TokenNames(const std::string& bytes) {
  // The lexer is given the addresses of the table and the input, so both are declared before it
  // and outlive it.
  XML_LEXER_TABLE table;
  XML_STRING_INPUT input(bytes.data(), bytes.size());
  XML_LEXER lexer(&table, &input);
  XML_LEXEME token;
  std::string names;
  // Goes on past %error tokens and stops only after adding the name of the end of input: "<a/>"
  // gives "< Name CloseEmptyTag eof". The script has no terminal named %error, so its parser finds
  // no action for one and refuses the document there.
  do {
    lexer.Next(token);
    // Exactly one space between names and none at the ends, because the script splits on single
    // spaces and would take an empty piece for a token.
    if (!names.empty()) names += ' ';
    names += XML_LEXER::TokenName(token.token);
  } while (token.token != kXmlTokenEof);
  return names;
}

using XmlExpectedTokensTest = XmlCheckTest;

// Runs the checker on each document and writes its result, its list and the document's token names
// as one line of a file. The script then parses the same token names with its own tables and
// prints the lines it disagrees with, so the two sides share the lexer but not the parser.
TEST_F(XmlExpectedTokensTest, ListsAreThoseOfACanonicalLr1Parser) {
  const std::string python = FindPython3();
  if (python.empty()) GTEST_SKIP() << "python3 is not installed: the comparison is skipped";
  std::vector<std::string> documents(std::begin(kBaseDocuments), std::end(kBaseDocuments));
  // The fixed seed makes each run test the same documents, so a reported mismatch can be
  // reproduced.
  std::mt19937 random(20240917);
  for (int i = 0; i < 400; ++i) {
    // The index stays below the number of base documents, so a mutation starts from an unchanged
    // base document and not from an earlier mutation.
    documents.push_back(Mutated(documents[random() % std::size(kBaseDocuments)], random));
  }
  const std::string marker = "    Expected token type: ";
  std::string lines;
  for (const std::string& document : documents) {
    // The lexer throws on empty input instead of returning the end token, so there would be no
    // token names to compare. Documents passed over here get no line, so the number the script
    // prints counts written lines from 0 and is not an index into documents.
    if (document.empty()) continue;
    const XML_CHECK_OUTCOME outcome = CheckFile(document);
    std::string listed = "-";
    if (outcome.result == kXmlParseRefused) {
      const size_t at = outcome.messages.rfind(marker);
      // Has to end the test: npos plus the 25 characters of the marker wraps round to 24, and
      // substr would return unrelated text as the list.
      ASSERT_NE(at, std::string::npos) << outcome.messages;
      // Takes everything after the last marker, which relies on the list being the last thing in
      // the messages.
      listed = outcome.messages.substr(at + marker.size());
      // pop_back on an empty string is undefined.
      ASSERT_FALSE(listed.empty());
      listed.pop_back();  // the line end
    } else if (outcome.result != kXmlParseAccepted && outcome.result != kXmlParseUnexpectedEnd) {
      // Any other result has no counterpart in the script. It is reported with its document, and
      // the loop goes on to the remaining ones.
      ADD_FAILURE() << "result " << outcome.result << " for " << document;
      continue;
    }
    // The script compares the result as text with its own "0", "-1" and "-4", so the numeric
    // values of the constants matter. For "<a/><b/>" the fields must be "-1", "[StartComment],
    // [S], [eof]" and "< Name CloseEmptyTag < Name CloseEmptyTag eof". The document's own bytes
    // are not written, so its tabs and line feeds cannot break the format.
    lines += std::to_string(outcome.result) + "\t" + listed + "\t" + TokenNames(document) + "\n";
  }
  ScratchDirectory::WriteFile(scratch_.File("cases.txt"), lines);
  const ChildResult result = RunPython(python, kCanonicalScript, {scratch_.File("cases.txt")});
  // A conflict in the grammar ends the script through sys.exit with a message, which gives a
  // nonzero code and leaves the reason in err.
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Mismatches are printed before "checked", so the exact comparison fails on any of them and
  // shows them in the failure text.
  EXPECT_EQ(result.out, "checked\n");
}

}  // namespace
