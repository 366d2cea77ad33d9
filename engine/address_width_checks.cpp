// The width checks of the warning checks: the fixed-width address codes (country, and for the
// United States and its territories state, county and city) and the AIS predots of every row.
#include <cstring>

#include "datamodel/schema_field_info.h"
#include "engine/qrv_warning_checks_runner.h"
#include "foundation/text_buffer.h"

namespace {

constexpr uint32_t kWidthMessageType = 1;
constexpr const char* kInvalidValue = "Invalid value";
constexpr const char* kInvalidValueUsOnly = "Invalid value (US only)";

struct WIDTH_RULE {
  const char* path;
  uint32_t messageNumber;
};

// Tested only for a country of the United States or its territories.
constexpr WIDTH_RULE kHomeUsWidths[] = {{"HomeState", 201}, {"HomeCounty", 301}, {"HomeCity", 401}};
constexpr WIDTH_RULE kIncidentUsWidths[] = {
    {"IncidentState", 2201}, {"IncidentCounty", 2301}, {"IncidentCity", 2401}};
constexpr WIDTH_RULE kHomeCountryWidth = {"HomeCountry", 101};
constexpr WIDTH_RULE kIncidentCountryWidth = {"IncidentCountry", 2101};
constexpr WIDTH_RULE kAisPredotWidth = {"AisCodes[].AisPredot", 7001};
constexpr const char* kAisCodesPath = "AisCodes";

bool HasTextDescriptor(const SCHEMA_FIELD* field) {
  const uint16_t type = field->GetType();
  return type == kTypeString || type == kTypeMasked || type == kTypeFileName ||
         type == kTypeDirName;
}

}  // namespace

void QRV_WARNING_CHECKS_RUNNER::CheckAddressWidths() {
  CheckValueWidth(kHomeCountryWidth.path, kHomeCountryWidth.messageNumber, kInvalidValue);
  if (IsUsOrTerritory(country_.homeCountry) != 0) {
    for (const WIDTH_RULE& rule : kHomeUsWidths) CheckUsOnlyValueWidth(rule.path, rule.messageNumber);
  }
  CheckValueWidth(kIncidentCountryWidth.path, kIncidentCountryWidth.messageNumber, kInvalidValue);
  if (IsUsOrTerritory(country_.incidentCountry) != 0) {
    for (const WIDTH_RULE& rule : kIncidentUsWidths) {
      CheckUsOnlyValueWidth(rule.path, rule.messageNumber);
    }
  }
  ForEachRow(*GetRepeatingField(record_, kAisCodesPath), [this] {
    CheckValueWidth(kAisPredotWidth.path, kAisPredotWidth.messageNumber, kInvalidValue);
  });
}

void QRV_WARNING_CHECKS_RUNNER::CheckValueWidth(const char* path, uint32_t messageNumber,
                                                const char* text) {
  SCHEMA_FIELD* field = record_->GetField(path);
  // Only the text kinds have a maximum length; any other descriptor is no such record.
  if (field->IsValued() == 0 || !HasTextDescriptor(field)) return;
  const uint16_t maximum =
      static_cast<const SCHEMA_BASE_STRING_FIELD_INFO*>(field->GetFieldInfo())->maxLength;
  const STANDARD_READ_BUFFER value = field->GetTextBuffer();
  const char* valueText = value.Text() != nullptr ? value.Text() : "";
  if (std::strlen(valueText) < maximum) {
    messageStore_->AddMessage(kWidthMessageType, messageNumber, path, text);
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckUsOnlyValueWidth(const char* path, uint32_t messageNumber) {
  CheckValueWidth(path, messageNumber, kInvalidValueUsOnly);
}
