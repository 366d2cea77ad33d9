// COUNTRY_CONTEXT: the coding edition of the file and the home and incident countries of the
// record being checked, with the country questions that the complaint mapping and the rules ask.
#pragma once

#include <cstdint>

class MEM_DM_SCHEMA;

// A code of at most two characters and its terminating zero.
inline constexpr uint16_t kCountryCodeSize = 3;

// The territories of the United States, in table order, ended by a null entry.
extern const char* const UsTerritoryCodes[];

// Texts, codes, class names and name prefixes are all compared ignoring the case of ASCII
// letters; an absent text counts as empty. Results are 16-bit truth values.
int16_t TextEquals(const char* a, const char* b);
int16_t IsUsTerritoryCode(const char* code);
// "US" or a territory.
int16_t IsUsOrTerritory(const char* code);

// A plain record of three codes, embedded in the warning checks runner. The edition is set once
// per file from the reader; the countries are loaded from every record before it is checked (and
// before its read complaints are mapped, so that they are judged with its own countries).
struct COUNTRY_CONTEXT {
  // "CA" in the case it was given, "US" otherwise; empty until a file's root element was read.
  char codingEdition[kCountryCodeSize];
  // The first two characters of "HomeCountry" and "IncidentCountry", "US" for a field without a
  // value (blank, inappropriate or unknown).
  char homeCountry[kCountryCodeSize];
  char incidentCountry[kCountryCodeSize];

  // All three codes empty.
  void InitCountryContext();
  void SetCodingEdition(const char* edition);
  // The two countries of the record; a schema without the two fields ends the process.
  void LoadRecordCountries(MEM_DM_SCHEMA* record);
  // The field's text (at most size - 1 characters) when it holds a value, else the default.
  void LoadCountryField(MEM_DM_SCHEMA* record, const char* fieldName, char* destination,
                        uint16_t size, const char* defaultCode);

  // The code that governs a field: with an override field name that one is judged instead; an
  // "Incident..." name answers the incident country, a "Home..." name the home country, any
  // other name the coding edition. The lines it writes go to the library's handler as
  // information. The result points into the context.
  const char* CountryForField(const char* fieldName, const char* overrideFieldName);
  // Classes "USandTerritories" and "NonUS"; any other class name answers 0.
  int16_t IsCountryInClass(const char* fieldName, const char* className,
                           const char* overrideFieldName);
  int16_t IsCountryEqual(const char* fieldName, const char* countryCode,
                         const char* overrideFieldName);

  // The edition is the Canadian one.
  bool IsCanadianEdition() const { return TextEquals(codingEdition, "CA") != 0; }
};
