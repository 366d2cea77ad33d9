// A generated corpus of documents inside the checker's XML subset: the checker and expat must
// both accept each, and both refuse each of a set of mutations that break well-formedness.
#include <expat.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/foundation/xml_check_fixture.h"

namespace {

// Builds a random document from a seed: an optional declaration, comments and blanks, an optional
// DOCTYPE, then one root element with nested content. The pieces append to one string and draw
// from one random engine, so the same seed gives the same document again, and adding or removing a
// draw changes what follows it.
class DOCUMENT_GENERATOR {
 public:
  explicit DOCUMENT_GENERATOR(uint32_t seed) : random_(seed), crlf_(Chance(2)) {}

  std::string Document() {
    std::string out;
    // Two of three documents get a declaration. It must come before Misc, since XML allows nothing
    // ahead of it, not even a blank.
    if (Chance(3) != 0) {
      out += "<?xml version=\"1.0\"";
      if (Chance(2)) out += " encoding='UTF-8'";
      if (Chance(3) == 0) out += " standalone=\"yes\"";
      out += "?>" + LineEnd();
    }
    Misc(out);
    if (Chance(4) == 0) {
      out += Chance(2) ? "<!DOCTYPE NtdsRecords SYSTEM \"ntds.dtd\">"
                       : "<!DOCTYPE NtdsRecords PUBLIC '-//NTDS//Records' \"ntds.dtd\">";
      out += LineEnd();
      Misc(out);
    }
    Element(out, 0);
    out += LineEnd();
    Misc(out);
    return out;
  }

 private:
  // Gives 0 to n - 1, so Chance(2) is a coin toss and Chance(4) == 0 holds once in four. n must be
  // at least 1, because n - 1 would wrap for 0.
  uint32_t Chance(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(random_); }
  template <typename T, size_t N>
  const T& Pick(const T (&choices)[N]) {
    return choices[Chance(N)];
  }
  std::string LineEnd() { return crlf_ ? "\r\n" : "\n"; }

  std::string Text() {
    // These words go into content, attribute values, comments and CDATA alike, so they must not
    // contain '<', '&', a quote, "--" or "]]>". A new word has to keep to that.
    static const char* const kWords[] = {"Blunt", "12:30", "20240101", "a > b", "(x)", "na\xc3\xafve", "x-y_z",
                                         "!?", "ok;", "/path"};
    std::string text = Pick(kWords);
    for (uint32_t n = Chance(3); n > 0; --n) text += std::string(" ") + Pick(kWords);
    return text;
  }
  std::string Reference() {
    static const char* const kReferences[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    return Pick(kReferences);
  }
  std::string Name() {
    static const char* const kNames[] = {"NtdsRecord", "PatientId", "a", "x:y", "_f-1.2", "Comorbidities"};
    return Pick(kNames);
  }
  // XML forbids "--" inside a comment and a hyphen right before the closing mark, hence the blanks
  // around the hyphen and before the end.
  void Comment(std::string& out) {
    out += "<!--";
    if (Chance(3) != 0) {
      out += ' ';
      out += Text();
      if (Chance(2)) {
        out += " - ";
        out += Text();
      }
      out += ' ';
    }
    if (Chance(4) == 0) out += LineEnd() + " more ";
    out += "-->";
  }
  void Misc(std::string& out) {
    for (uint32_t n = Chance(3); n > 0; --n) {
      if (Chance(2)) {
        Comment(out);
      } else {
        out += Chance(2) ? " " : "\t";
      }
      out += LineEnd();
    }
  }
  void Element(std::string& out, int depth) {
    const std::string name = Name();
    out += "<" + name;
    // Names are taken in order from the start, so an element cannot repeat an attribute, which
    // would break well-formedness.
    static const char* const kAttributes[] = {"NTDSVersion", "biu", "id", "Icd10Edition"};
    const uint32_t count = Chance(4);
    for (uint32_t i = 0; i < count; ++i) {
      const char quote = Chance(2) ? '"' : '\'';
      out += (Chance(4) == 0 ? LineEnd() + "  " : std::string(" ")) + kAttributes[i] + "=" + quote;
      if (Chance(2)) out += Text();
      if (Chance(3) == 0) out += Reference() + (Chance(2) ? LineEnd() : "");
      out += quote;
    }
    // Elements at depth 4 are written as empty ones, which bounds the recursion.
    if (depth >= 4 || Chance(4) == 0) {
      out += Chance(2) ? "/>" : " />";
      return;
    }
    out += ">";
    for (uint32_t n = Chance(6); n > 0; --n) {
      switch (Chance(7)) {
        case 0:
        case 1:
          out += LineEnd() + std::string(static_cast<size_t>(2 * depth + 2), ' ');
          Element(out, depth + 1);
          break;
        case 2:
          out += Text();
          break;
        case 3:
          out += Reference();
          break;
        case 4:
          Comment(out);
          break;
        case 5:
          // The longer form ends in "]]" followed by "]]>". The section closes at the first "]]>",
          // so the two extra brackets and the "<&>" before them are plain text.
          out += "<![CDATA[" + Text() + (Chance(2) ? "] <&> ]]" : "") + "]]>";
          break;
        default:
          out += LineEnd();
          break;
      }
    }
    // The line end before the end tag is relied on by the mutation test, which searches backwards
    // for the start of a tag.
    out += LineEnd() + "</" + name + (Chance(4) == 0 ? " >" : ">");
  }

  // Must stay declared before crlf_, whose initialiser already draws from it; members are
  // initialised in order of declaration.
  std::mt19937 random_;
  bool crlf_;
};

// Parses the text in one call whose last argument, 1, marks it as complete, so that an element
// left open counts as an error.
bool ExpatAccepts(const std::string& text) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  const bool accepted = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return accepted;
}

// Offsets just after each end tag, which are in element content or after the root.
std::vector<size_t> EndTagEnds(const std::string& text) {
  std::vector<size_t> ends;
  // Generated text has '<' only before '&', inside CDATA, so "</" occurs nowhere but in end tags.
  // A root written as an empty element gives an empty list.
  for (size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 1)) {
    ends.push_back(text.find('>', at) + 1);
  }
  return ends;
}

class XmlCorpusTest : public XmlCheckTest {
 protected:
  // Expat's refusal confirms that the mutation really broke the document, so an acceptance by the
  // checker is then a true difference.
  void ExpectBothRefuse(const std::string& text, const char* mutation) {
    EXPECT_FALSE(ExpatAccepts(text)) << mutation << ":\n" << text;
    EXPECT_NE(CheckString(text).result, 0) << mutation << ":\n" << text;
  }
};

TEST_F(XmlCorpusTest, GeneratedDocumentsAreAcceptedByBothAndTheirMutationsRefusedByBoth) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    DOCUMENT_GENERATOR generator(seed);
    const std::string text = generator.Document();
    // Stops at the first document that is refused, since a mutation proves nothing unless its
    // starting text was accepted.
    ASSERT_TRUE(ExpatAccepts(text)) << "seed " << seed << ":\n" << text;
    const XML_CHECK_OUTCOME outcome = CheckString(text);
    ASSERT_EQ(outcome.result, 0) << "seed " << seed << ":\n" << text << "\n" << outcome.messages;

    // A second engine with the same seed picks the places to damage, so a reported seed reproduces
    // the mutations too.
    std::mt19937 random(seed);
    const std::vector<size_t> ends = EndTagEnds(text);
    if (!ends.empty()) {
      // Unclosed tag: one end tag removed.
      const size_t end = ends[random() % ends.size()];
      // Finds the start of the tag that ends at this offset. rfind would also accept a "</" at the
      // offset itself, but a line end precedes each generated end tag.
      const size_t start = text.rfind("</", end);
      std::string unclosed = text;
      unclosed.erase(start, end - start);
      ExpectBothRefuse(unclosed, "unclosed tag");
      // Stray <: inserted in element content or after the root.
      std::string stray = text;
      stray.insert(ends[random() % ends.size()], "< ");
      ExpectBothRefuse(stray, "stray <");
    }
    // Bad attribute quoting: a value closed by the other quote (the declaration left alone).
    const size_t declarationEnd = text.find("?>");
    const size_t equals = text.find("=\"", declarationEnd == std::string::npos ? 0 : declarationEnd);
    if (equals != std::string::npos) {
      std::string misquoted = text;
      // equals + 2 is the first character of the value, so this finds its closing quote. With that
      // changed, the value runs on into the markup after it.
      misquoted[misquoted.find('"', equals + 2)] = '\'';
      ExpectBothRefuse(misquoted, "bad attribute quoting");
    }
  }
}

}  // namespace
