// The built-in rules of the warning checks on ICD-10 codes: injury diagnoses, external-cause
// and place-of-injury codes, procedures, and the code formats of the US and Canadian editions.
#include <cstdio>
#include <cstring>

#include "engine/field_status_store.h"
#include "engine/qrv_warning_checks_runner.h"
#include "foundation/text_buffer.h"
#include "foundation/text_utilities.h"

namespace {

constexpr const char* kDiagnoses = "DiagnosesIcd10";
constexpr const char* kDiagnosis = "DiagnosesIcd10[].DiagnosisIcd10";
constexpr const char* kPrimaryECode = "PrimaryECodeIcd10";
constexpr const char* kAdditionalECode = "AdditionalECodeIcd10";
constexpr const char* kPlaceOfInjury = "PlaceOfInjuryCode";
constexpr const char* kProcedures = "HospitalProcedures";
constexpr const char* kProcedure = "HospitalProcedures[].HospitalProcedureIcd10";
constexpr const char* kProcedureStartDate = "HospitalProcedures[].HospitalProcedureStartDate";
constexpr const char* kProcedureStartTime = "HospitalProcedures[].HospitalProcedureStartTime";

constexpr const char* kUsInjuryExclusions = "Icd10Diag";
constexpr const char* kCanadianInjuryExclusions = "Icd10DiagCA";
constexpr const char* kProcedureKeyPrefix = "ICD10";

// An upper-case copy of a code holds at most this many characters.
constexpr uint16_t kUpperCodeSize = 256;
// Each text of a procedure key is read into a buffer of this size.
constexpr uint16_t kProcedureTextSize = 256;

// Injury diagnoses.
constexpr uint32_t kNoInjuryDiagnosisUs = 8703;
constexpr uint32_t kNoInjuryDiagnosisCa = 8706;
constexpr uint32_t kDiagnosisBlank = 8702;
constexpr uint32_t kDiagnosisUnknown = 8704;
// External-cause and place-of-occurrence codes.
constexpr uint32_t kSameExternalCauses = 9102;
constexpr uint32_t kPrimaryIsPlaceCode = 8904;
constexpr uint32_t kPlaceBlank = 9002;
constexpr uint32_t kPrimaryBlank = 8902;
constexpr uint32_t kAdditionalBlank = 9103;
// Code formats of the United States edition.
constexpr uint32_t kUsPrimaryInvalid = 8901;
constexpr uint32_t kPrimaryIsActivityCode = 8905;
constexpr uint32_t kUsAdditionalInvalid = 9101;
constexpr uint32_t kUsPlaceInvalid = 9003;
constexpr uint32_t kUsDiagnosisInvalid = 8701;
constexpr uint32_t kUsProcedureInvalid = 8801;
// Code formats of the Canadian edition.
constexpr uint32_t kCaPrimaryInvalid = 8906;
constexpr uint32_t kCaAdditionalInvalid = 9104;
constexpr uint32_t kCaPlaceLength = 9004;
constexpr uint32_t kCaPlaceInvalid = 9005;
constexpr uint32_t kCaDiagnosisInvalid = 8705;
constexpr uint32_t kCaProcedureInvalid = 8805;
// Procedures.
constexpr uint32_t kRepeatedProcedure = 8802;
constexpr uint32_t kProcedureInappropriate = 8804;

constexpr size_t kCanadianPlaceLength = 4;
// A US code written out in full: its seven characters and the point, the encounter last.
constexpr size_t kFullUsCodeLength = 8;

// The text a field's GetTextBuffer gives; a field without one reads as empty.
class FIELD_TEXT {
 public:
  explicit FIELD_TEXT(SCHEMA_FIELD* field) : buffer_(field->GetTextBuffer()) {}
  const char* Text() const { return buffer_.Text() != nullptr ? buffer_.Text() : ""; }

 private:
  STANDARD_READ_BUFFER buffer_;
};

constexpr bool IsDigitBetween(char c, char low, char high) { return c >= low && c <= high; }

// The shapes of the United States edition's injury diagnoses, characters compared as stored:
// fractures and other injuries of a body region (S, encounter A to C), injuries of several or
// unspecified regions (T07, T14), burns (T20 to T28, initial encounter), burns and corrosions by
// extent (T30 to T32), and the initial encounter of traumatic compartment syndromes (T79.A1 to
// T79.A9).
bool HasUsInjuryShape(const char* t) {
  const size_t length = std::strlen(t);
  const bool full = length == kFullUsCodeLength;
  if (full && (t[7] == 'A' || t[7] == 'B' || t[7] == 'C') && t[0] == 'S' && IsAsciiDigit(t[1]) &&
      IsAsciiDigit(t[2])) {
    return true;
  }
  if (std::strncmp(t, "T07", 3) == 0 || std::strncmp(t, "T14", 3) == 0) return true;
  if (full && t[7] == 'A' && std::strncmp(t, "T2", 2) == 0 && IsDigitBetween(t[2], '0', '8')) {
    return true;
  }
  if (std::strncmp(t, "T3", 2) == 0 && IsDigitBetween(t[2], '0', '2')) return true;
  return full && t[7] == 'A' && std::strncmp(t, "T79.A", 5) == 0 && IsDigitBetween(t[5], '1', '9');
}

}  // namespace

int16_t QRV_WARNING_CHECKS_RUNNER::IsExcludedCode(const char* code, const char* section,
                                                  int16_t upperCase) {
  CONFIGURATION_STORE* store = ExclusionStore();
  if (store == nullptr) return 0;
  if (std::strcmp(store->CurrentSectionName(), section) != 0 && store->SelectSection(section) < 0) {
    return 0;
  }
  if (upperCase == 0) return store->KeyExists(code);
  char upper[kUpperCodeSize];
  size_t i = 0;
  for (; i + 1 < sizeof upper && code[i] != 0; ++i) upper[i] = AsciiToUpper(code[i]);
  upper[i] = 0;
  return store->KeyExists(upper);
}

int16_t QRV_WARNING_CHECKS_RUNNER::MatchesCodePattern(SCHEMA_FIELD* field, CODE_PATTERN pattern) {
  if (field->IsValued() == 0) return 1;
  return Pattern(pattern).Match(FIELD_TEXT(field).Text()) ? 1 : 0;
}

int16_t QRV_WARNING_CHECKS_RUNNER::MatchesCodePatternByName(const char* path,
                                                            CODE_PATTERN pattern) {
  return MatchesCodePattern(record_->GetField(path), pattern);
}

int16_t QRV_WARNING_CHECKS_RUNNER::EndsWithPlaceholderX(SCHEMA_FIELD* field) {
  const FIELD_TEXT text(field);
  const size_t length = std::strlen(text.Text());
  if (length == 0) return 0;
  const char last = text.Text()[length - 1];
  return last == 'X' || last == 'x' ? 1 : 0;
}

void QRV_WARNING_CHECKS_RUNNER::CheckListCodeFormat(const char* listPath, const char* elementPath,
                                                    CODE_PATTERN pattern, uint32_t messageNumber,
                                                    int16_t rejectX) {
  SCHEMA_REPEATING_FIELD* list = GetRepeatingField(record_, listPath);
  SCHEMA_FIELD* element = record_->GetField(elementPath);
  ForEachRow(*list, [&] {
    if (MatchesCodePattern(element, pattern) == 0 ||
        (rejectX != 0 && EndsWithPlaceholderX(element) != 0)) {
      messageStore_->AddMessageById(messageNumber);
    }
  });
}

int16_t QRV_WARNING_CHECKS_RUNNER::HasKnownValue(SCHEMA_FIELD* field) {
  return field->IsValued() != 0 && field->IsInappropriate() == 0 && field->IsUnknown() == 0 ? 1 : 0;
}

int16_t QRV_WARNING_CHECKS_RUNNER::IsFirstProcedureOccurrence(const char* prefix,
                                                              SCHEMA_FIELD* code,
                                                              SCHEMA_FIELD* date,
                                                              SCHEMA_FIELD* time) {
  if (HasKnownValue(code) == 0 || HasKnownValue(date) == 0 || HasKnownValue(time) == 0) return 1;
  char codeText[kProcedureTextSize];
  char dateText[kProcedureTextSize];
  char timeText[kProcedureTextSize];
  EXTERNAL_BUFFER codeBuffer(codeText, sizeof codeText);
  EXTERNAL_BUFFER dateBuffer(dateText, sizeof dateText);
  EXTERNAL_BUFFER timeBuffer(timeText, sizeof timeText);
  code->GetText(codeBuffer);
  date->GetText(dateBuffer);
  time->GetText(timeBuffer);
  // A key the scratch index cannot hold would end the process there. It can only come from a
  // schema whose codes are far longer than ICD-10 codes; such a procedure is taken as seen for
  // the first time. A text cut to its buffer makes the key too long as well, so two codes never
  // meet under one cut key.
  char key[4 * kProcedureTextSize];
  const int length = std::snprintf(key, sizeof key, "%s:%s:%s:%s", prefix, codeBuffer.Text(),
                                   dateBuffer.Text(), timeBuffer.Text());
  constexpr const char* kSeen = "1";
  if (length < 0 || static_cast<size_t>(length) >= sizeof key || !QRV_SXREF::Fits(key, kSeen)) {
    return 1;
  }
  QRV_SXREF* seen = ScratchIndex();
  const int16_t first = seen->Exists(key) == 0 ? 1 : 0;
  seen->Set(key, kSeen);
  return first;
}

void QRV_WARNING_CHECKS_RUNNER::CheckInjuryDiagnoses() {
  injuryCodeFound_ = 0;
  diagnosisValued_ = 0;
  const bool canadian = country_.IsCanadianEdition();
  SCHEMA_REPEATING_FIELD* diagnoses = GetRepeatingField(record_, kDiagnoses);
  SCHEMA_FIELD* diagnosis = record_->GetField(kDiagnosis);
  ForEachRow(*diagnoses, [&] {
    if (diagnosis->IsValued() == 0) return;
    diagnosisValued_ = 1;
    if (injuryCodeFound_ != 0) return;
    const FIELD_TEXT text(diagnosis);
    const bool injury = canadian
                            ? Pattern(CaInjuryDiagnosisPattern).Match(text.Text()) &&
                                  IsExcludedCode(text.Text(), kCanadianInjuryExclusions, 1) == 0
                            : HasUsInjuryShape(text.Text()) &&
                                  IsExcludedCode(text.Text(), kUsInjuryExclusions, 1) == 0;
    if (injury) injuryCodeFound_ = 1;
  });
  if (diagnosisValued_ != 0 && injuryCodeFound_ == 0) {
    messageStore_->AddMessageById(canadian ? kNoInjuryDiagnosisCa : kNoInjuryDiagnosisUs);
  }
  if (diagnoses->Count() == 0) {
    messageStore_->AddMessageById(kDiagnosisBlank);
    return;
  }
  if (injuryCodeFound_ != 0) return;
  ForEachRow(*diagnoses, [&] {
    if (IsFieldFailed(diagnosis) != 0) return;
    if (diagnosis->IsBlank() != 0 || IsFieldBiu3(diagnosis) != 0) {
      messageStore_->AddMessageById(kDiagnosisBlank);
    }
    if (diagnosis->IsUnknown() != 0) messageStore_->AddMessageById(kDiagnosisUnknown);
  });
}

void QRV_WARNING_CHECKS_RUNNER::CheckDiagnosisPresent() {
  if (diagnosisValued_ == 0) messageStore_->AddMessageById(kNoInjuryDiagnosisUs);
}

void QRV_WARNING_CHECKS_RUNNER::CheckInjuryCauseCodes() {
  SCHEMA_FIELD* primary = record_->GetField(kPrimaryECode);
  SCHEMA_FIELD* additional = record_->GetField(kAdditionalECode);
  SCHEMA_FIELD* place = record_->GetField(kPlaceOfInjury);
  if (primary->IsValued() != 0 && additional->IsValued() != 0 &&
      TextEquals(FIELD_TEXT(primary).Text(), FIELD_TEXT(additional).Text()) != 0) {
    messageStore_->AddMessageById(kSameExternalCauses);
  }
  // Only a file that declares the US edition: records validated from memory have none.
  if (TextEquals(country_.codingEdition, "US") != 0 && primary->IsValued() != 0) {
    const FIELD_TEXT text(primary);
    if (StartsWithIgnoringCase(text.Text(), "Y92.") || TextEquals(text.Text(), "Y92") != 0) {
      messageStore_->AddMessageById(kPrimaryIsPlaceCode);
    }
  }
  const auto isBlankNotFailed = [](SCHEMA_FIELD* field) {
    return field->IsBlank() != 0 && IsFieldFailed(field) == 0;
  };
  if (isBlankNotFailed(place)) messageStore_->AddMessageById(kPlaceBlank);
  if (isBlankNotFailed(primary)) messageStore_->AddMessageById(kPrimaryBlank);
  if (isBlankNotFailed(additional)) messageStore_->AddMessageById(kAdditionalBlank);
}

void QRV_WARNING_CHECKS_RUNNER::CheckProcedures() {
  SCHEMA_REPEATING_FIELD* procedures = GetRepeatingField(record_, kProcedures);
  if (procedures->IsValued() == 0) return;
  ScratchIndex()->Clear();
  SCHEMA_FIELD* code = record_->GetField(kProcedure);
  SCHEMA_FIELD* startDate = record_->GetField(kProcedureStartDate);
  SCHEMA_FIELD* startTime = record_->GetField(kProcedureStartTime);
  ForEachRow(*procedures, [&] {
    if (IsFirstProcedureOccurrence(kProcedureKeyPrefix, code, startDate, startTime) == 0) {
      messageStore_->AddMessageById(kRepeatedProcedure);
    }
    if (code->IsInappropriate() != 0) messageStore_->AddMessageById(kProcedureInappropriate);
  });
}

void QRV_WARNING_CHECKS_RUNNER::CheckUsCodeFormats() {
  // A code that does not match, ends with the placeholder, or is written out to eight characters
  // without the initial encounter A.
  const auto isInvalidExternalCause = [this](SCHEMA_FIELD* field) {
    const FIELD_TEXT text(field);
    return MatchesCodePattern(field, UsExternalCausePattern) == 0 ||
           EndsWithPlaceholderX(field) != 0 ||
           (std::strlen(text.Text()) == kFullUsCodeLength && text.Text()[7] != 'A');
  };
  SCHEMA_FIELD* primary = record_->GetField(kPrimaryECode);
  SCHEMA_FIELD* additional = record_->GetField(kAdditionalECode);
  SCHEMA_FIELD* place = record_->GetField(kPlaceOfInjury);
  if (isInvalidExternalCause(primary)) messageStore_->AddMessageById(kUsPrimaryInvalid);
  if (std::strncmp(FIELD_TEXT(primary).Text(), "Y93", 3) == 0) {
    messageStore_->AddMessageById(kPrimaryIsActivityCode);
  }
  if (isInvalidExternalCause(additional)) messageStore_->AddMessageById(kUsAdditionalInvalid);
  if (MatchesCodePattern(place, UsPlaceOfInjuryPattern) == 0 || EndsWithPlaceholderX(place) != 0) {
    messageStore_->AddMessageById(kUsPlaceInvalid);
  }
  CheckListCodeFormat(kDiagnoses, kDiagnosis, UsDiagnosisPattern, kUsDiagnosisInvalid, 1);
  CheckListCodeFormat(kProcedures, kProcedure, UsProcedurePattern, kUsProcedureInvalid, 0);
}

void QRV_WARNING_CHECKS_RUNNER::CheckCanadianCodeFormats() {
  SCHEMA_FIELD* place = record_->GetField(kPlaceOfInjury);
  if (MatchesCodePatternByName(kPrimaryECode, CaExternalCausePattern) == 0) {
    messageStore_->AddMessageById(kCaPrimaryInvalid);
  }
  if (MatchesCodePatternByName(kAdditionalECode, CaExternalCausePattern) == 0) {
    messageStore_->AddMessageById(kCaAdditionalInvalid);
  }
  if (place->IsValued() != 0 && std::strlen(FIELD_TEXT(place).Text()) != kCanadianPlaceLength) {
    messageStore_->AddMessageById(kCaPlaceLength);
  }
  if (MatchesCodePattern(place, CaPlaceOfInjuryPattern) == 0) {
    messageStore_->AddMessageById(kCaPlaceInvalid);
  }
  CheckListCodeFormat(kDiagnoses, kDiagnosis, CaDiagnosisPattern, kCaDiagnosisInvalid, 0);
  CheckListCodeFormat(kProcedures, kProcedure, CaProcedurePattern, kCaProcedureInvalid, 0);
}
