// The built-in rules of the warning checks on the other named fields: birth and age, Glasgow
// Coma Scale totals, arrival, transport, protective devices, zip codes, discharge, respiratory
// rates and death in the emergency department.
#include <cmath>

#include "engine/field_status_store.h"
#include "engine/qrv_warning_checks_runner.h"
#include "foundation/date_time.h"

namespace {

constexpr const char* kDateOfBirth = "DateOfBirth";
constexpr const char* kIncidentDate = "IncidentDate";
constexpr const char* kAge = "Age";
constexpr const char* kAgeUnits = "AgeUnits";
constexpr const char* kEmsTotalGcs = "EmsTotalGcs";
constexpr const char* kEmsGcsEye = "EmsGcsEye";
constexpr const char* kEmsGcsVerbal = "EmsGcsVerbal";
constexpr const char* kEmsGcsMotor = "EmsGcsMotor";
constexpr const char* kTotalGcs = "TotalGcs";
constexpr const char* kGcsEye = "GcsEye";
constexpr const char* kGcsVerbal = "GcsVerbal";
constexpr const char* kGcsMotor = "GcsMotor";
constexpr const char* kArrivalDate = "HospitalArrivalDate";
constexpr const char* kDischargeDate = "HospitalDischargeDate";
constexpr const char* kDischargeDisposition = "HospitalDischargeDisposition";
constexpr const char* kTransportMode = "TransportMode";
constexpr const char* kEmsDatesAndTimes[] = {"EmsNotifyDate",  "EmsNotifyTime", "EmsArrivalDate",
                                             "EmsArrivalTime", "EmsLeftDate",   "EmsLeftTime"};
constexpr const char* kAirbags = "AirbagDeployments";
constexpr const char* kAirbag = "AirbagDeployments[].AirbagDeployment";
constexpr const char* kProtectiveDevices = "ProtectiveDevices";
constexpr const char* kProtectiveDevice = "ProtectiveDevices[].ProtectiveDevice";
constexpr const char* kChildRestraint = "ChildSpecificRestraint";
constexpr const char* kHomeZip = "HomeZip";
constexpr const char* kInjuryZip = "InjuryZip";
constexpr const char* kHomeCountry = "HomeCountry";
constexpr const char* kIncidentCountry = "IncidentCountry";
constexpr const char* kEmsRespiratoryRate = "EmsRespiratoryRate";
constexpr const char* kRespiratoryRate = "RespiratoryRate";
constexpr const char* kDeathInEd = "DeathInEd";
constexpr const char* kSbp = "Sbp";
constexpr const char* kPulseRate = "PulseRate";

// Date of birth and age.
constexpr uint32_t kBirthBlank = 603;
constexpr uint32_t kBirthUnknownWithoutAge = 605;
constexpr uint32_t kBirthTooEarly = 612;
constexpr uint32_t kBirthInappropriate = 613;
constexpr uint32_t kAgeDisagrees = 704;
constexpr uint32_t kAgeTooHigh = 705;
// The other rules, in the order they run.
constexpr uint32_t kEmsGcsInconsistent = 4303;
constexpr uint32_t kGcsInconsistent = 5703;
constexpr uint32_t kArrivalLate = 4513;
constexpr uint32_t kEmsTimesWithoutEms = 3403;
constexpr uint32_t kNoChildRestraintDevice = 2505;
constexpr uint32_t kAirbagWithoutDevice = 2506;
constexpr uint32_t kAirbagInappropriate = 2704;
constexpr uint32_t kHomeZipInvalid = 1;
constexpr uint32_t kInjuryZipInvalid = 2001;
constexpr uint32_t kHomeZipWithoutCountry = 105;
constexpr uint32_t kInjuryZipWithoutCountry = 2105;
constexpr uint32_t kDispositionUnknown = 7909;
constexpr uint32_t kEmsRateInvalid = 3801;
constexpr uint32_t kEmsRateToVerify = 3803;
constexpr uint32_t kRateInvalid = 5001;
constexpr uint32_t kRateToVerify = 5005;
constexpr uint32_t kDeathInEdBlank = 6202;
constexpr uint32_t kDeathInEdUnknown = 6206;
constexpr uint32_t kDeathInEdInappropriate = 6207;
constexpr uint32_t kNoSignsOfLifeContradicted = 6208;
constexpr uint32_t kSignsOfLifeContradicted = 6209;

// The values of AgeUnits, and the largest age of each, from unit 1 on.
constexpr int32_t kUnitHours = 1;
constexpr int32_t kUnitDays = 2;
constexpr int32_t kUnitMonths = 3;
constexpr int32_t kUnitYears = 4;
constexpr int32_t kUnitMinutes = 5;
// Indexed by unit minus 1, so the order must follow the unit numbers: months are unit 3 and read
// entry 2, which is 24. A further unit needs an entry here and a wider range check in
// CheckAgeMaximum.
constexpr int32_t kLargestAge[] = {24, 30, 24, 120, 60};

constexpr double kLargestYearsBeforeIncident = 120.0;
// A year counts as a flat 365 days without leap days, so 120 years are reached after about 43,800
// days, roughly a month before the 120th birthday.
constexpr double kYearsPerDay = 1.0 / 365.0;
constexpr double kLargestDaysToArrival = 30.0;
constexpr int32_t kPrivateVehicleOrWalkIn = 4;
constexpr int32_t kChildRestraintDevice = 6;
constexpr int32_t kAirbagPresentDevice = 8;
constexpr int32_t kRateLimitOfYoung = 120;
constexpr int32_t kRateLimitOfAdults = 99;
constexpr int32_t kYoungBelowYears = 6;
// The same age as six years, given in months, so a child is classed alike whichever of the two
// units the record uses.
constexpr int32_t kYoungBelowMonths = 72;
constexpr int32_t kArrivedWithoutSignsOfLife = 1;
constexpr int32_t kArrivedWithSignsOfLife = 2;

// The rules that ask through this helper and the two below it stay silent on a field already
// marked as failed, so such a field draws no further message from them.
bool IsBlankNotFailed(SCHEMA_FIELD* field) {
  return field->IsBlank() != 0 && IsFieldFailed(field) == 0;
}
bool IsUnknownNotFailed(SCHEMA_FIELD* field) {
  return field->IsUnknown() != 0 && IsFieldFailed(field) == 0;
}
bool IsInappropriateNotFailed(SCHEMA_FIELD* field) {
  return field->IsInappropriate() != 0 && IsFieldFailed(field) == 0;
}
// Blank, unmodified and not failed: in a file run the element was absent or empty.
bool IsMissing(SCHEMA_FIELD* field) { return IsBlankNotFailed(field) && field->IsModified() == 0; }
bool AreValued(SCHEMA_FIELD* a, SCHEMA_FIELD* b) {
  return a->IsValued() != 0 && b->IsValued() != 0;
}

// The first row of the list whose element tests true, the walk ending there.
template <typename TEST>
bool AnyRow(SCHEMA_REPEATING_FIELD* list, TEST&& test) {
  for (int32_t row = 0; row < list->Count(); ++row) {
    list->Goto(row);
    if (test()) return true;
  }
  return false;
}

}  // namespace

void QRV_WARNING_CHECKS_RUNNER::CheckDateOfBirth() {
  SCHEMA_FIELD* birth = record_->GetField(kDateOfBirth);
  SCHEMA_FIELD* incident = record_->GetField(kIncidentDate);
  if (IsMissing(birth)) messageStore_->AddMessageById(kBirthBlank);
  // Date values count days, so the difference times kYearsPerDay is an age in years. A birth on 1
  // January 1900 and an incident on 1 January 2021 are 44,195 days apart, about 121.1 years, and
  // are reported. An incident before the birth gives a negative number and passes this test.
  if (AreValued(incident, birth) &&
      (incident->GetDateTime() - birth->GetDateTime()) * kYearsPerDay >
          kLargestYearsBeforeIncident) {
    messageStore_->AddMessageById(kBirthTooEarly);
  }
  if (IsInappropriateNotFailed(birth)) messageStore_->AddMessageById(kBirthInappropriate);
  // An unknown birth date is accepted as long as the record gives the age itself; the age needs
  // both its number and its unit to count.
  if (IsUnknownNotFailed(birth) &&
      !AreValued(record_->GetField(kAge), record_->GetField(kAgeUnits))) {
    messageStore_->AddMessageById(kBirthUnknownWithoutAge);
  }
}

// The two tests are independent and may both report the same age: 130 years for somebody born 20
// years before the incident disagrees with the dates and also exceeds the maximum.
void QRV_WARNING_CHECKS_RUNNER::CheckAge() {
  SCHEMA_FIELD* age = record_->GetField(kAge);
  SCHEMA_FIELD* ageUnits = record_->GetField(kAgeUnits);
  CheckAgeAgainstDates(record_->GetField(kDateOfBirth), record_->GetField(kIncidentDate), age,
                       ageUnits);
  CheckAgeMaximum(age, ageUnits);
}

// Works out the age on the incident date in completed years, completed months and whole days, then
// compares the stated age only with the figure of its own unit. All four fields must hold a value,
// otherwise nothing is judged.
void QRV_WARNING_CHECKS_RUNNER::CheckAgeAgainstDates(SCHEMA_FIELD* birth, SCHEMA_FIELD* incident,
                                                     SCHEMA_FIELD* age, SCHEMA_FIELD* ageUnits) {
  if (!AreValued(birth, incident) || !AreValued(age, ageUnits)) return;
  const double birthDay = birth->GetDateTime();
  const double incidentDay = incident->GetDateTime();
  // Kept in 32-bit floating point as the rule was written; dates of the schema's years are
  // whole numbers far inside its exact range.
  const float days = static_cast<float>(incidentDay - birthDay);
  const int32_t wholeDays = static_cast<int32_t>(std::trunc(days));
  uint16_t y1, m1, d1, y2, m2, d2;
  DecodeDate(birthDay, y1, m1, d1);
  DecodeDate(incidentDay, y2, m2, d2);
  const int32_t yearSpan = static_cast<int32_t>(y2) - y1;
  // One year is taken off while the birthday has not yet come round in the incident year. From 20
  // May 2010 to 10 March 2015 the span is 5, but March is before May, so 4 years are complete.
  // Somebody born on 29 February completes the year on 1 March when the incident year has no such
  // day.
  const int32_t years = yearSpan - (m2 < m1 || (m2 == m1 && d2 < d1) ? 1 : 0);
  // For the same dates this gives 60 + 3 - 5 - 1 = 57 months, the last 1 because day 10 is before
  // day 20. The 16-bit date parts are widened to signed integers before the subtraction, so a
  // negative month difference does no harm.
  const int32_t months = yearSpan * 12 + m2 - m1 - (d2 < d1 ? 1 : 0);
  const int32_t unit = ageUnits->GetLong();
  const int32_t value = age->GetLong();
  // For hours and minutes the number itself is not compared, since the dates are taken as whole
  // days. A child born late one evening and hurt the next morning is a few hours old with dates
  // one day apart, so only two days or more contradict these units. A unit outside the five
  // disagrees with nothing.
  const bool disagrees = (unit == kUnitYears && value != years) ||
                         (unit == kUnitMonths && value != months) ||
                         (unit == kUnitDays && value != wholeDays) ||
                         ((unit == kUnitHours || unit == kUnitMinutes) && wholeDays >= 2);
  if (disagrees) messageStore_->AddMessageById(kAgeDisagrees);
}

void QRV_WARNING_CHECKS_RUNNER::CheckAgeMaximum(SCHEMA_FIELD* age, SCHEMA_FIELD* ageUnits) {
  if (!AreValued(age, ageUnits)) return;
  const int32_t unit = ageUnits->GetLong();
  // Guards the table lookup below: a unit of 0 or 6 would index outside the five entries.
  if (unit < kUnitHours || unit > kUnitMinutes) return;
  // The largest age itself is still allowed: 24 hours pass and 25 are reported.
  if (age->GetLong() > kLargestAge[unit - 1]) messageStore_->AddMessageById(kAgeTooHigh);
}

// Answers 1 also when there is nothing to compare, that is without a total or with a total but no
// component. Only a provable contradiction answers 0.
int16_t QRV_WARNING_CHECKS_RUNNER::IsGcsTotalConsistent(const char* totalPath, const char* eyePath,
                                                        const char* verbalPath,
                                                        const char* motorPath) {
  SCHEMA_FIELD* total = record_->GetField(totalPath);
  SCHEMA_FIELD* parts[] = {record_->GetField(eyePath), record_->GetField(verbalPath),
                           record_->GetField(motorPath)};
  if (total->IsValued() == 0) return 1;
  int32_t valued = 0;
  // In 64 bits: three scores of a schema that allows any long cannot overflow the sum.
  int64_t sum = 0;
  for (SCHEMA_FIELD* part : parts) {
    if (part->IsValued() == 0) continue;
    ++valued;
    sum += part->GetLong();
  }
  const int64_t t = total->GetLong();
  // With a component missing its score is at least 1, so the total must exceed what is known by
  // at least 1 for each missing one.
  if (valued == 3 && sum != t) return 0;
  // Known scores of 3 and 5 make 8: a total of 8 leaves nothing for the missing score and is
  // inconsistent, while 9 is accepted.
  if (valued == 2 && sum >= t) return 0;
  // A single known score of 6 needs at least 2 more, so a total of 7 is inconsistent and 8 is
  // accepted. Missing scores have no upper bound here: a total of 15 beside a lone 1 passes.
  if (valued == 1 && sum + 1 >= t) return 0;
  return 1;
}

// The two sets of scores are judged separately, so one record can raise both messages.
void QRV_WARNING_CHECKS_RUNNER::CheckGcsTotals() {
  if (IsGcsTotalConsistent(kEmsTotalGcs, kEmsGcsEye, kEmsGcsVerbal, kEmsGcsMotor) == 0) {
    messageStore_->AddMessageById(kEmsGcsInconsistent);
  }
  if (IsGcsTotalConsistent(kTotalGcs, kGcsEye, kGcsVerbal, kGcsMotor) == 0) {
    messageStore_->AddMessageById(kGcsInconsistent);
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckArrivalAfterIncident() {
  SCHEMA_FIELD* arrival = record_->GetField(kArrivalDate);
  SCHEMA_FIELD* incident = record_->GetField(kIncidentDate);
  // Exactly 30 days still pass. An arrival dated before the incident gives a negative difference
  // and is not reported by this rule.
  if (AreValued(arrival, incident) &&
      arrival->GetDateTime() - incident->GetDateTime() > kLargestDaysToArrival) {
    messageStore_->AddMessageById(kArrivalLate);
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckTransportModeEmsTimes() {
  if (record_->GetField(kTransportMode)->GetLong() != kPrivateVehicleOrWalkIn) return;
  for (const char* path : kEmsDatesAndTimes) {
    // One valued field among the six is enough, and returning at once keeps the message to one per
    // record.
    if (record_->GetField(path)->IsValued() != 0) {
      messageStore_->AddMessageById(kEmsTimesWithoutEms);
      return;
    }
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckProtectiveDevices() {
  SCHEMA_REPEATING_FIELD* devices = GetRepeatingField(record_, kProtectiveDevices);
  SCHEMA_FIELD* device = record_->GetField(kProtectiveDevice);
  // Each call walks the list again from row 0, so it does not matter on which row an earlier call
  // left it. The device field is fetched once and read anew for every row.
  const auto hasDevice = [&](int32_t number) {
    return AnyRow(devices, [&] { return device->GetLong() == number; });
  };
  SCHEMA_FIELD* childRestraint = record_->GetField(kChildRestraint);
  if (childRestraint->IsBlank() == 0 && childRestraint->IsInappropriate() == 0 &&
      childRestraint->IsUnknown() == 0 && !hasDevice(kChildRestraintDevice)) {
    messageStore_->AddMessageById(kNoChildRestraintDevice);
  }
  SCHEMA_FIELD* airbag = record_->GetField(kAirbag);
  bool deployment = false;
  bool inappropriate = false;
  // Every row is visited because the two flags may come from different rows. The messages wait
  // until after the walk, so several matching rows still give a single message.
  ForEachRow(*GetRepeatingField(record_, kAirbags), [&] {
    if (HasKnownValue(airbag) != 0) deployment = true;
    if (airbag->IsInappropriate() != 0) inappropriate = true;
  });
  const bool airbagPresent = hasDevice(kAirbagPresentDevice);
  // This message and the next need opposite answers about the airbag device, so a record gets at
  // most one of them, even when both flags are set.
  if (deployment && !airbagPresent) messageStore_->AddMessageById(kAirbagWithoutDevice);
  if (inappropriate && airbagPresent) messageStore_->AddMessageById(kAirbagInappropriate);
}

// The country chooses the pattern: "US" and territory codes such as "RQ" use UsZipPattern, whereas
// "CA" and other codes use PostalCodePattern.
int16_t QRV_WARNING_CHECKS_RUNNER::MatchesZipPattern(const char* zipPath, const char* countryCode) {
  return MatchesCodePatternByName(
      zipPath, IsUsOrTerritory(countryCode) != 0 ? UsZipPattern : PostalCodePattern);
}

int16_t QRV_WARNING_CHECKS_RUNNER::IsZipWithoutCountry(const char* zipPath,
                                                       const char* countryPath) {
  SCHEMA_FIELD* country = record_->GetField(countryPath);
  // An unknown country counts as none, but a blank one only when the field was modified. A country
  // that is blank and unmodified, or inappropriate, raises no message here.
  const bool noCountry =
      country->IsUnknown() != 0 || (country->IsBlank() != 0 && country->IsModified() != 0);
  return record_->GetField(zipPath)->IsValued() != 0 && noCountry ? 1 : 0;
}

// Relies on the country context having been loaded from this record. It holds "US" for a country
// field without a value, so such a record's zip is judged by the United States pattern.
void QRV_WARNING_CHECKS_RUNNER::CheckZipFormats() {
  if (MatchesZipPattern(kHomeZip, country_.homeCountry) == 0) {
    messageStore_->AddMessageById(kHomeZipInvalid);
  }
  if (MatchesZipPattern(kInjuryZip, country_.incidentCountry) == 0) {
    messageStore_->AddMessageById(kInjuryZipInvalid);
  }
}

// Asks the record's own country fields and not the country context, because the context replaces a
// missing country with "US" and could no longer show that it was missing.
void QRV_WARNING_CHECKS_RUNNER::CheckZipCountry() {
  if (IsZipWithoutCountry(kHomeZip, kHomeCountry) != 0) {
    messageStore_->AddMessageById(kHomeZipWithoutCountry);
  }
  if (IsZipWithoutCountry(kInjuryZip, kIncidentCountry) != 0) {
    messageStore_->AddMessageById(kInjuryZipWithoutCountry);
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckDischargeDisposition() {
  // An unknown disposition is reported only when both the arrival and the discharge date hold
  // values; with either one absent it passes.
  if (AreValued(record_->GetField(kArrivalDate), record_->GetField(kDischargeDate)) &&
      IsUnknownNotFailed(record_->GetField(kDischargeDisposition))) {
    messageStore_->AddMessageById(kDispositionUnknown);
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckRespiratoryRates() {
  SCHEMA_FIELD* age = record_->GetField(kAge);
  SCHEMA_FIELD* ageUnits = record_->GetField(kAgeUnits);
  const bool ageKnown = AreValued(age, ageUnits);
  // Both numbers are read before it is certain that they mean anything, but the test below looks
  // at them only when ageKnown is true.
  const int32_t value = age->GetLong();
  const int32_t unit = ageUnits->GetLong();
  // An age in minutes counts with the adults: the rule has always classed it so, and
  // installations compare their findings with it.
  const bool young = !ageKnown || (value < kYoungBelowYears && unit == kUnitYears) ||
                     (value < kYoungBelowMonths && unit == kUnitMonths) || unit == kUnitHours ||
                     unit == kUnitDays;
  // For a known age of 4 years a rate of 110 is to be verified and 121 is invalid. For a known age
  // of 40 years anything above 99 is invalid and never merely to be verified.
  const auto checkRate = [&](const char* path, uint32_t invalid, uint32_t toVerify) {
    SCHEMA_FIELD* rate = record_->GetField(path);
    if (rate->IsValued() == 0) return;
    const int32_t r = rate->GetLong();
    if ((young && r > kRateLimitOfYoung) || (!young && r > kRateLimitOfAdults)) {
      messageStore_->AddMessageById(invalid);
    }
    // Without a known age the young limit applies, and the second condition has no upper end: a
    // rate of 110 is only to be verified, but 130 raises both messages.
    if ((young && r > kRateLimitOfAdults && r <= kRateLimitOfYoung) ||
        (r > kRateLimitOfAdults && !ageKnown)) {
      messageStore_->AddMessageById(toVerify);
    }
  };
  checkRate(kEmsRespiratoryRate, kEmsRateInvalid, kEmsRateToVerify);
  checkRate(kRespiratoryRate, kRateInvalid, kRateToVerify);
}

void QRV_WARNING_CHECKS_RUNNER::CheckDeathInEd() {
  SCHEMA_FIELD* death = record_->GetField(kDeathInEd);
  if (IsMissing(death)) messageStore_->AddMessageById(kDeathInEdBlank);
  if (IsUnknownNotFailed(death)) messageStore_->AddMessageById(kDeathInEdUnknown);
  if (IsInappropriateNotFailed(death)) messageStore_->AddMessageById(kDeathInEdInappropriate);
  SCHEMA_FIELD* sbp = record_->GetField(kSbp);
  SCHEMA_FIELD* pulse = record_->GetField(kPulseRate);
  SCHEMA_FIELD* motor = record_->GetField(kGcsMotor);
  // The comparison with the vital signs needs all four values; one missing measurement ends the
  // check after the messages on the field's own state.
  if (!AreValued(death, sbp) || !AreValued(pulse, motor)) return;
  const int32_t d = death->GetLong();
  const int32_t s = sbp->GetLong();
  const int32_t p = pulse->GetLong();
  const int32_t m = motor->GetLong();
  // One sign is enough to contradict the entry. A motor score of 1 is the lowest and does not
  // count as a sign, so the test asks for more than 1, whereas pressure and pulse count from above
  // 0.
  if (d == kArrivedWithoutSignsOfLife && (s > 0 || p > 0 || m > 1)) {
    messageStore_->AddMessageById(kNoSignsOfLifeContradicted);
  }
  // The reverse case needs all three measurements at their lowest: 0, 0 and 1 are reported, but a
  // motor score of 2 with the same zeros is not.
  if (d == kArrivedWithSignsOfLife && s == 0 && p == 0 && m == 1) {
    messageStore_->AddMessageById(kSignsOfLifeContradicted);
  }
}
