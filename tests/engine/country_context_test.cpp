// The country context: the coding edition, the countries loaded from a record, the code that
// governs a field with its information lines, and the country classes.
#include "engine/country_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/library_message_handler.h"
#include "engine_variant.h"
#include "tests/engine/engine_data_files.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/heap_in_use.h"

namespace {

// Country texts longer than the two letters of a code, so that a longer text can be cut.
constexpr const char* kCountrySource = R"(
table Rec
  text HomeCountry max=10 biu=1
  text IncidentCountry max=10 biu=1
)";

// Joins a record holding just the two country fields, a fresh context and a capturing handler. The
// handler is installed as the global DefaultMessageHandler, which is where the context's
// information lines arrive.
class CountryContextTest : public ENGINE_TEST {
 protected:
  CountryContextTest() : record_(kCountrySource) {
    context_.InitCountryContext();
    lines_ = new (SessionPool) CAPTURED_MESSAGES;
    DefaultMessageHandler = lines_;
  }
  // The global is cleared before the handler is deleted, so it does not keep a dangling pointer.
  // The handler tests at the end of the file also require it to be null when they start.
  ~CountryContextTest() override {
    DefaultMessageHandler = nullptr;
    delete lines_;
  }

  // Both fields are written on each call, so no country of an earlier case remains. The context
  // sees the new values through LoadRecordCountries.
  void Load(const std::string& home, const std::string& incident) {
    SetFieldValue(record_.Get(), "HomeCountry", home);
    SetFieldValue(record_.Get(), "IncidentCountry", incident);
    context_.LoadRecordCountries(record_.Get());
  }

  ENGINE_TEST_RECORD record_;
  COUNTRY_CONTEXT context_;
  CAPTURED_MESSAGES* lines_;
};

// The whole text is compared, ignoring case: "ca" is kept as written, while "CAN" is not cut to
// "CA" and becomes "US". A null or empty edition becomes "US" as well.
TEST_F(CountryContextTest, CodingEditionKeepsTheCaseOfCanadaAndMakesEverythingElseUs) {
  struct CASE {
    const char* given;
    const char* edition;
    bool canadian;
  };
  const CASE cases[] = {
      {"CA", "CA", true}, {"ca", "ca", true}, {"Ca", "Ca", true}, {"CM", "US", false},
      {"C", "US", false}, {"", "US", false},  {"CAN", "US", false}, {nullptr, "US", false},
  };
  EXPECT_STREQ(context_.codingEdition, "") << "empty until a file's root element was read";
  EXPECT_FALSE(context_.IsCanadianEdition());
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.given != nullptr ? c.given : "(none)");
    context_.SetCodingEdition(c.given);
    EXPECT_STREQ(context_.codingEdition, c.edition);
    EXPECT_EQ(context_.IsCanadianEdition(), c.canadian);
    // An edition kept in lower case must still count as Canadian, so code that tests it has to
    // ignore case as TextEquals does.
    EXPECT_EQ(TextEquals(context_.codingEdition, "CA"), c.canadian ? 1 : 0);
  }
}

// Longer texts are cut to two letters without a change of case, and a single letter stays as it
// is. Blank, unknown and Not Applicable all become "US". Each value is tried in both fields with
// "MX" in the other, so that swapped fields would show.
TEST_F(CountryContextTest, CountriesAreTheFirstTwoLettersOrUsWithoutAValue) {
  struct CASE {
    const char* value;
    const char* code;
  };
  const CASE cases[] = {
      {"rq", "rq"}, {"USA", "US"}, {"MX", "MX"}, {"C", "C"},
      {"", "US"},   {"?", "US"},   {"/", "US"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.value);
    Load(c.value, "MX");
    EXPECT_STREQ(context_.homeCountry, c.code);
    EXPECT_STREQ(context_.incidentCountry, "MX");
    Load("MX", c.value);
    EXPECT_STREQ(context_.homeCountry, "MX");
    EXPECT_STREQ(context_.incidentCountry, c.code);
  }
}

TEST_F(CountryContextTest, TerritoriesCountWithTheUnitedStatesIgnoringCase) {
  for (const char* const* code = UsTerritoryCodes; *code != nullptr; ++code) {
    std::string lower = *code;
    // Works for capital letters only, which is what the table holds: 'R' is 82, and 82 - 65 + 97
    // gives 114, 'r'.
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    EXPECT_EQ(IsUsTerritoryCode(*code), 1) << *code;
    EXPECT_EQ(IsUsTerritoryCode(lower.c_str()), 1) << lower;
    EXPECT_EQ(IsUsOrTerritory(lower.c_str()), 1) << lower;
  }
  // The table has 14 codes and a null at index 14, the end mark on which the loop above relies.
  EXPECT_EQ(std::vector<std::string>(UsTerritoryCodes, UsTerritoryCodes + 14),
            (std::vector<std::string>{"RQ", "GQ", "VQ", "CQ", "AQ", "LQ", "FQ", "HQ", "DQ", "JQ",
                                      "KQ", "WQ", "MQ", "BQ"}));
  EXPECT_EQ(UsTerritoryCodes[14], nullptr);
  EXPECT_EQ(IsUsTerritoryCode("US"), 0);
  EXPECT_EQ(IsUsOrTerritory("us"), 1);
  // Whole codes are compared, so "USA" does not pass here, although loading it from a record first
  // cuts it to "US".
  for (const char* other : {"CA", "MX", "", "Q", "USA"}) EXPECT_EQ(IsUsOrTerritory(other), 0) << other;
}

// A name beginning with Home or Incident, in any case, selects that country; other names, and the
// too short "Hom", take the coding edition. An override replaces the field name in this choice, so
// HomeZip with DiagnosisIcd10 gives the edition. The override is reported first, then the country,
// and an edition adds no country line.
TEST_F(CountryContextTest, TheFieldNameChoosesTheCountryAndTheLinesSayWhich) {
  context_.SetCodingEdition("CA");
  Load("rq", "MX");
  struct CASE {
    const char* field;
    const char* overrideField;
    const char* country;
    std::vector<std::string> lines;
  };
  const CASE cases[] = {
      {"InjuryZip", "", "CA", {}},
      {"InjuryZip", nullptr, "CA", {}},
      {"InjuryZip",
       "IncidentCountry",
       "MX",
       {"I:Using countryField override 'IncidentCountry' for fieldname 'InjuryZip'\n",
        "I:IncidentCountry 'MX'\n"}},
      {"homeState", "", "rq", {"I:HomeCountry 'rq'\n"}},
      {"INCIDENTCITY", "", "MX", {"I:IncidentCountry 'MX'\n"}},
      {"HomeZip", "DiagnosisIcd10", "CA",
       {"I:Using countryField override 'DiagnosisIcd10' for fieldname 'HomeZip'\n"}},
      {"Hom", "", "CA", {}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_STREQ(context_.CountryForField(c.field, c.overrideField), c.country);
    // Each case expects its own lines alone, so taking them must also empty the capture.
    EXPECT_EQ(lines_->Take(), c.lines);
  }
}

// The country chosen by the field name is what gets classified: InjuryZip follows the edition even
// when the home country is CA. Class names ignore case, and "Canada" gives 0 even for a home
// country of CA because it is not one of the known classes.
TEST_F(CountryContextTest, CountryClassesAndEquality) {
  struct CASE {
    const char* edition;
    const char* home;
    const char* field;
    const char* className;
    int16_t inClass;
  };
  const CASE cases[] = {
      {"US", "rq", "HomeState", "USandTerritories", 1},
      {"US", "rq", "HomeState", "USAndTerritories", 1},
      {"US", "rq", "HomeState", "NonUS", 0},
      {"US", "CA", "HomeState", "USandTerritories", 0},
      {"US", "CA", "HomeState", "NonUS", 1},
      {"US", "MX", "HomeCity", "nonus", 1},
      {"US", "US", "HomeState", "Canada", 0},
      {"US", "CA", "HomeState", "Canada", 0},
      {"CA", "US", "InjuryZip", "NonUS", 1},
      {"US", "CA", "InjuryZip", "USandTerritories", 1},
      // Records validated from memory have no edition: a field that is neither a home nor an
      // incident field is outside the United States.
      {"", "US", "InjuryZip", "NonUS", 1},
      {"", "US", "InjuryZip", "USandTerritories", 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.edition) + "/" + c.home + "/" + c.field + "/" + c.className);
    if (c.edition[0] == 0) {
      context_.InitCountryContext();
    } else {
      context_.SetCodingEdition(c.edition);
    }
    Load(c.home, "US");
    EXPECT_EQ(context_.IsCountryInClass(c.field, c.className, ""), c.inClass);
  }
  context_.SetCodingEdition("US");
  Load("CA", "MX");
  EXPECT_EQ(context_.IsCountryEqual("HomeZip", "ca", ""), 1);
  EXPECT_EQ(context_.IsCountryEqual("HomeZip", "MX", ""), 0);
  // The override makes the incident country, MX, decide in place of the home country, CA.
  EXPECT_EQ(context_.IsCountryEqual("HomeZip", "mx", "IncidentCountry"), 1);
}

// HomeCountry exists in this schema, so the lookup gets past it and the fatal message names the
// second field.
TEST_F(CountryContextTest, ARecordWithoutTheCountryFieldsEndsTheProcess) {
  ENGINE_TEST_RECORD other("table Rec\n  text HomeCountry max=10\n");
  ExpectFatal([&] { context_.LoadRecordCountries(other.Get()); },
              "Unknown field name IncidentCountry");
}

// Without a library handler (no library was loaded) the first build makes one that discards
// everything; the second writes nothing.
TEST(CountryContextHandlerTest, LinesWithoutALibraryHandler) {
  ASSERT_EQ(DefaultMessageHandler, nullptr);
  COUNTRY_CONTEXT context;
  context.InitCountryContext();
  // No record was loaded, so the home country chosen by the override is empty. The override is
  // used because it produces information lines, and these need a handler.
  EXPECT_STREQ(context.CountryForField("InjuryZip", "HomeCountry"), "");
  EXPECT_EQ(DefaultMessageHandler != nullptr, engine_variant::kMakesMissingMessageHandler);
  EXPECT_EQ(LibraryMessageHandler(), DefaultMessageHandler);
  // Puts the global back to null, which the next test asserts at its start.
  DeleteLibraryMessageHandler();
}

// What the unload calls takes the fallback's pool with the handler, and the next use makes both
// afresh.
TEST(CountryContextHandlerTest, TheUnloadTakesTheFallbackPool) {
  ASSERT_EQ(DefaultMessageHandler, nullptr);
  // A pool made and given back first settles the blocks of the pool table.
  delete new POOL(kFallbackHandlerPoolSize);
  const auto before = HeapInUse();
  // The second round shows that a handler can be made again after the unload, and that its memory
  // is given back each time.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(LibraryMessageHandler() != nullptr, engine_variant::kMakesMissingMessageHandler);
    DeleteLibraryMessageHandler();
    EXPECT_EQ(DefaultMessageHandler, nullptr);
    EXPECT_EQ(HeapInUse(), before);
  }
}

}  // namespace
