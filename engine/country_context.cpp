/*
 * Keeps three country codes and decides which of them governs a field, going by how the field's
 * name begins. The coding edition is reduced to the Canadian or the United States one, while the
 * other two codes are copied from the record. The class and equality questions first fetch the
 * governing code through CountryForField and then compare it. They answer from the stored copies
 * and not from the record, so the codes must be loaded before anything is asked.
 */
#include "engine/country_context.h"

#include "datamodel/mem_dm_schema.h"
#include "datamodel/schema_field.h"
#include "engine/engine_frame.h"
#include "engine/library_message_handler.h"
#include "foundation/bounded_text.h"
#include "foundation/text_buffer.h"
#include "foundation/text_utilities.h"

// New codes go before the null entry, because FindName is given no count.
const char* const UsTerritoryCodes[] = {"RQ", "GQ", "VQ", "CQ", "AQ", "LQ", "FQ", "HQ",
                                        "DQ", "JQ", "KQ", "WQ", "MQ", "BQ", nullptr};

namespace {

constexpr const char* kCanadaCode = "CA";
constexpr const char* kUnitedStatesCode = "US";
constexpr const char* kHomeCountryField = "HomeCountry";
constexpr const char* kIncidentCountryField = "IncidentCountry";
constexpr const char* kIncidentPrefix = "Incident";
constexpr const char* kHomePrefix = "Home";
constexpr const char* kUsAndTerritoriesClass = "USandTerritories";
constexpr const char* kNonUsClass = "NonUS";

}  // namespace

int16_t TextEquals(const char* a, const char* b) {
  return EqualsIgnoringCase(GivenText(a), GivenText(b)) ? 1 : 0;
}

int16_t IsUsTerritoryCode(const char* code) {
  return FindName(GivenText(code), UsTerritoryCodes) >= 0 ? 1 : 0;
}

int16_t IsUsOrTerritory(const char* code) {
  return TextEquals(code, kUnitedStatesCode) != 0 || IsUsTerritoryCode(code) != 0 ? 1 : 0;
}

void COUNTRY_CONTEXT::InitCountryContext() {
  codingEdition[0] = 0;
  homeCountry[0] = 0;
  incidentCountry[0] = 0;
}

void COUNTRY_CONTEXT::SetCodingEdition(const char* edition) {
  // Any edition other than the Canadian one, an absent one included, is stored as "US". A
  // lower-case "ca" is kept as given, which works because later comparisons ignore case.
  if (TextEquals(edition, kCanadaCode) != 0) {
    CopyBounded(codingEdition, edition, kCountryCodeSize - 1);
  } else {
    CopyBounded(codingEdition, kUnitedStatesCode, kCountryCodeSize - 1);
  }
}

void COUNTRY_CONTEXT::LoadRecordCountries(MEM_DM_SCHEMA* record) {
  LoadCountryField(record, kHomeCountryField, homeCountry, kCountryCodeSize, kUnitedStatesCode);
  LoadCountryField(record, kIncidentCountryField, incidentCountry, kCountryCodeSize,
                   kUnitedStatesCode);
}

void COUNTRY_CONTEXT::LoadCountryField(MEM_DM_SCHEMA* record, const char* fieldName,
                                       char* destination, uint16_t size,
                                       const char* defaultCode) {
  SCHEMA_FIELD* field = record->GetField(fieldName);
  // Must come before the copies: with a size of 0 the unsigned size - 1u would wrap round to a
  // huge limit.
  if (size == 0) return;
  if (field->IsValued() != 0) {
    const STANDARD_READ_BUFFER text = field->GetTextBuffer();
    // Longer text is cut without a message, so "USA" in a buffer of three is stored as "US".
    CopyBounded(destination, GivenText(text.Text()), size - 1u);
  } else {
    CopyBounded(destination, defaultCode, size - 1u);
  }
}

const char* COUNTRY_CONTEXT::CountryForField(const char* fieldName,
                                             const char* overrideFieldName) {
  const char* name = GivenText(fieldName);
  // Each text is one line of the debug log; the handler adds no line end of its own.
  MESSAGE_HANDLER* handler = LibraryMessageHandler();
  // An empty override counts as none. A real one replaces the name before the prefix tests:
  // "InjuryZip" has neither prefix and gets the coding edition, but with the override
  // "IncidentCountry" it gets the incident country.
  if (overrideFieldName != nullptr && overrideFieldName[0] != 0) {
    if (handler != nullptr) {
      handler->Info("Using countryField override '%s' for fieldname '%s'\n", overrideFieldName,
                    name);
    }
    name = overrideFieldName;
  }
  if (StartsWithIgnoringCase(name, kIncidentPrefix)) {
    if (handler != nullptr) handler->Info("IncidentCountry '%s'\n", incidentCountry);
    return incidentCountry;
  }
  if (StartsWithIgnoringCase(name, kHomePrefix)) {
    if (handler != nullptr) handler->Info("HomeCountry '%s'\n", homeCountry);
    return homeCountry;
  }
  return codingEdition;
}

int16_t COUNTRY_CONTEXT::IsCountryInClass(const char* fieldName, const char* className,
                                          const char* overrideFieldName) {
  const char* country = CountryForField(fieldName, overrideFieldName);
  if (TextEquals(className, kUsAndTerritoriesClass) != 0) return IsUsOrTerritory(country);
  // The exact opposite of the class above, so every code that is neither "US" nor a territory
  // belongs here, "CA" included.
  if (TextEquals(className, kNonUsClass) != 0) return IsUsOrTerritory(country) != 0 ? 0 : 1;
  return 0;
}

int16_t COUNTRY_CONTEXT::IsCountryEqual(const char* fieldName, const char* countryCode,
                                        const char* overrideFieldName) {
  return TextEquals(countryCode, CountryForField(fieldName, overrideFieldName));
}
