/*
 * Covers text fields from setting to reading back: the characters the kinds accept, the length
 * limit, what the quiet setters still check, conversions to and from numbers and booleans, and the
 * cutting of long texts. The fields come from one-line schemas through TEST_SCALAR. A refused text
 * answers -1 and leaves the former value in place, while an empty text is accepted and blanks the
 * field.
 */
#include "datamodel/text_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/datamodel/schema_fixture.h"

namespace {

TEST(TextFieldsTest, CharacterChecksOfTheKinds) {
  struct Case {
    const char* line;
    const char* text;
    int16_t result;
  };
  // A string takes control characters and high bytes, while text allows the tab but not the
  // carriage return, 0x7f or 0xe9. An id may hold digits but not begin with one, and digits allow
  // no sign or point. The mask limits the length to 5 here but lets letters and a blank pass.
  const Case cases[] = {
      {"string S max=10", "a\r\x01\xff", 0},
      {"text S max=10", "tab\there", 0},
      {"text S max=10", "cr\rhere", -1},
      {"text S max=10", "high\x7f", -1},
      {"text S max=10", "e\xe9", -1},
      {"alpha S max=10", "Letters", 0},
      {"alpha S max=10", "dash-ed", -1},
      {"alpha S max=10", "digit5", -1},
      {"alnum S max=10", "abc123", 0},
      {"alnum S max=10", "abc 123", -1},
      {"alphadash S max=10", "A-1-b", 0},
      {"alphadash S max=10", "A_1", -1},
      {"id S max=10", "_a1", 0},
      {"id S max=10", "x_Y_9", 0},
      {"id S max=10", "1abc", -1},
      {"id S max=10", "a-b", -1},
      {"digits S max=10", "00042", 0},
      {"digits S max=10", "+42", -1},
      {"digits S max=10", "-42", -1},
      {"digits S max=10", "4.2", -1},
      {"masked S mask=#####", "ab cd", 0},
      {"masked S mask=#####", "abcdef", -1},
      {"filename S max=10", "a\\b.txt", 0},
      {"dirname S max=10", "C:\\dir", 0},
  };
  for (const Case& c : cases) {
    TEST_SCALAR field(c.line);
    // A value that the kind's check might refuse, held valued and not modified.
    ASSERT_EQ(field->SetTextNoNotify("keep"), 0);
    // SetTextNoNotify raised the mark. With it taken away, 0x00 afterwards means refused and
    // untouched, 0x80 means accepted.
    field->SetModified(0);
    EXPECT_EQ(field->SetText(c.text), c.result) << c.line << " " << c.text;
    EXPECT_EQ(field.Text(), c.result == 0 ? c.text : "keep") << c.line << " " << c.text;
    EXPECT_EQ(field->GetStateByte(), c.result == 0 ? 0x80 : 0x00) << c.line << " " << c.text;
  }
}

TEST(TextFieldsTest, LengthLimitAndEmptyTexts) {
  TEST_SCALAR field("alnum S max=5 biu=1");
  EXPECT_EQ(field->SetText("abcde"), 0);
  // Six characters for a limit of five: the text is refused whole, not cut.
  EXPECT_EQ(field->SetText("abcdef"), -1);
  EXPECT_EQ(field.Text(), "abcde");
  // An empty text blanks the field: notifying through SetText, quietly through the others.
  EXPECT_EQ(field->SetText(""), 0);
  EXPECT_EQ(field->GetStateByte(), 0x81);
  ASSERT_EQ(field->SetText("x"), 0);
  EXPECT_EQ(field->SetTextQuiet(""), 0);
  EXPECT_EQ(field->GetStateByte(), 0x01);
  ASSERT_EQ(field->SetText("x"), 0);
  // With a real text this setter raises the mark; with an empty one it leaves the field blank and
  // unmarked. Null counts as empty.
  EXPECT_EQ(field->SetTextNoNotify(""), 0);
  EXPECT_EQ(field->GetStateByte(), 0x01);
  EXPECT_EQ(field->SetTextNoNotify(nullptr), 0);
  EXPECT_EQ(field->SetText(nullptr), 0);
  EXPECT_EQ(field->IsBlank(), 1);
}

TEST(TextFieldsTest, QuietSettersSkipTheirChecksAsTheyShould) {
  TEST_SCALAR field("alpha S max=4");
  auto* text = static_cast<SCHEMA_BASE_STRING_FIELD*>(field.Get());
  // SetTextNoNotify stores what the kind's check refuses, as long as it fits.
  EXPECT_EQ(field->SetTextNoNotify("12-4"), 0);
  EXPECT_EQ(field.Text(), "12-4");
  EXPECT_EQ(field->GetStateByte(), 0x80);
  EXPECT_EQ(field->SetTextNoNotify("12345"), -1);
  // SetTextQuiet does check the characters, and the digit is refused.
  EXPECT_EQ(field->SetTextQuiet("ab1"), -1);
  // Only the first two characters are taken. The given length, not the text's own, is held against
  // the limit, so 5 is refused below.
  EXPECT_EQ(text->SetTextN("abZZ", 2), 0);
  EXPECT_EQ(field.Text(), "ab");
  EXPECT_EQ(field->GetStateByte(), 0x80);
  EXPECT_EQ(text->SetTextN("abcdef", 5), -1);
  EXPECT_EQ(text->SetTextN("", 0), 0);
  EXPECT_EQ(field->GetStateByte(), 0x01);
  EXPECT_EQ(text->CheckChars("ok"), 0);
  EXPECT_EQ(text->CheckChars("n0"), -1);
}

TEST(TextFieldsTest, NumberAndBooleanConversions) {
  TEST_SCALAR digits("digits S max=12");
  EXPECT_EQ(digits->SetText("007"), 0);
  EXPECT_EQ(digits->GetLong(), 7);
  EXPECT_EQ(digits->GetDouble(), 7.0);
  // The minus sign is not a digit, so the kind's check refuses the number.
  EXPECT_EQ(digits->SetLong(-3), -1);
  EXPECT_EQ(digits->SetLong(2147483647), 0);
  EXPECT_EQ(digits.Text(), "2147483647");
  EXPECT_EQ(digits->SetText("99999999999"), 0);
  // Read as atol would, saturating instead of overflowing.
  EXPECT_EQ(digits->GetLong(), 2147483647);

  TEST_SCALAR alpha("alpha S max=10");
  // The number would be stored as the text "5", which letters alone cannot express. A boolean is
  // stored as a word and passes.
  EXPECT_EQ(alpha->SetLong(5), -1);
  EXPECT_EQ(alpha->SetBool(1), 0);
  EXPECT_EQ(alpha.Text(), "True");
  EXPECT_EQ(alpha->GetBool(), 1);

  TEST_SCALAR plain("string S max=40");
  // Reading a number skips leading blanks and stops at the first character that does not belong to
  // it, which gives -12.
  EXPECT_EQ(plain->SetText("  -12abc"), 0);
  EXPECT_EQ(plain->GetLong(), -12);
  EXPECT_EQ(plain->SetDouble(2.5), 0);
  EXPECT_EQ(plain.Text(), "2.50000000");
  EXPECT_EQ(plain->GetDouble(), 2.5);
  EXPECT_EQ(plain->GetBool(), 0);
  EXPECT_EQ(plain->SetText("No"), 0);
  EXPECT_EQ(plain->GetBool(), 0);
  EXPECT_EQ(plain->SetText("yes"), 0);
  EXPECT_EQ(plain->GetBool(), 1);
  EXPECT_EQ(plain->SetDateTime(1.0), -1);
  EXPECT_EQ(plain->GetDateTime(), 0.0);
  // Too long for the field, so refused: a double's digits need room.
  EXPECT_EQ(plain->SetDouble(1e300), -1);

  TEST_SCALAR shortText("string S max=3");
  // "True" does not fit into three characters, so the single letter is stored. The field of five
  // below has just enough room for "False".
  EXPECT_EQ(shortText->SetBool(1), 0);
  EXPECT_EQ(shortText.Text(), "T");
  EXPECT_EQ(shortText->SetBool(0), 0);
  EXPECT_EQ(shortText.Text(), "F");
  TEST_SCALAR five("string S max=5");
  EXPECT_EQ(five->SetBool(0), 0);
  EXPECT_EQ(five.Text(), "False");
}

TEST(TextFieldsTest, GetTextCutsToTheBufferAndCopyFromTakesStateAndText) {
  TEST_SCALAR field("string S max=20");
  ASSERT_EQ(field->SetText("abcdefgh"), 0);
  // Four bytes hold three characters and the terminator.
  char small[4];
  EXTERNAL_BUFFER buffer(small, sizeof small);
  EXPECT_STREQ(field->GetText(buffer).Text(), "abc");

  TEST_SCALAR shorter("masked S mask=#####");
  // CopyFrom cuts the eight characters to the five of the mask, where SetText would refuse them.
  // It works between text kinds; the long field below is refused as a source.
  EXPECT_EQ(shorter->CopyFrom(field.Get()), 0);
  EXPECT_EQ(shorter.Text(), "abcde");
  EXPECT_EQ(shorter->GetStateByte(), 0x80);
  TEST_SCALAR number("long N");
  EXPECT_EQ(shorter->CopyFrom(number.Get()), -1);
  // Copying a field onto itself must keep its text.
  EXPECT_EQ(shorter->CopyFrom(shorter.Get()), 0);
  EXPECT_EQ(shorter.Text(), "abcde");
}

}  // namespace
