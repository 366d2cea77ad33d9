// The process-measure rules of the second engine build (tinsark only), run at the end of the
// built-in rules: brain injury monitoring, thromboembolism prophylaxis, angiography, hemorrhage
// control surgery and transfusions.
#include <cstdio>

#include "engine/qrv_warning_checks_runner.h"
#include "engine/record_lists.h"
#include "foundation/text_utilities.h"

// A field's number is its GetLong whatever its state (0 when it is not valued), and a date's or
// time's day number its GetDateTime (a time is a fraction of a day).

namespace {

// The section of ExclusionCodes.Dat whose predots are no head injuries (scalp injuries).
constexpr const char* kHeadInjuryExclusions = "AisHeadInjuries";
// An element path "<list>[].<element>".
constexpr uint32_t kElementPathSize = 256;

// Menu numbers the rules compare with.
constexpr int32_t kNoVteProphylaxis = 5;
constexpr int32_t kNoAngiography = 1;
constexpr int32_t kAngiographyWithEmbolization = 3;
constexpr int32_t kNoHemorrhageControlSurgery = 1;
constexpr int32_t kNoCerebralMonitor = 5;
constexpr int32_t kMeasuredInUnits = 1;
constexpr int32_t kMeasuredInCcs = 2;

// Amounts above the largest are impossible (type 1) and get no warning besides; amounts above a
// warning limit and up to the largest are to verify (type 3).
constexpr int32_t kLargestUnits = 999;
constexpr int32_t kLargestCcs = 999999;
constexpr int32_t kUnitsWarning4Hours = 80;
constexpr int32_t kCcsWarning4Hours = 40000;
constexpr int32_t kUnitsWarning24Hours = 120;
constexpr int32_t kCcsWarning24Hours = 60000;
constexpr int32_t kConversionWarning = 500;
constexpr int32_t kLargestConversion = 1000;

constexpr uint32_t kImpossibleType = 1;
constexpr uint32_t kVerifyType = 3;
constexpr const char* kInvalidValueText = "Invalid value";
constexpr const char* kWarning4HoursText =
    "Warning:  Value exceeds 80 for Units or 40,000 for CCs, please verify this is correct.";
constexpr const char* kWarning24HoursText =
    "Warning:  Value exceeds 120 for Units or 60,000 for CCs, please verify this is correct.";
constexpr const char* kConversionWarningText =
    "Warning:  Value exceeds 500, please verify this is correct.";

// The TBI fields that must be Not Applicable without an AIS head injury and must not be with
// one, in the order they are checked: a list's element in every row, or a single field.
struct TBI_FIELD {
  const char* listName;  // null for a single field
  const char* name;      // the field's path, or the element's name within its list
  uint32_t notApplicable;
  uint32_t applicable;
};
constexpr TBI_FIELD kTbiFields[] = {
    {nullptr, "TbiHighestTotalGcs", 10004, 10005},
    {nullptr, "TbiGcsMotor", 10104, 10105},
    {"TbiGcsQualifiers", "TbiGcsQualifier", 10203, 10204},
    {"TbiCerebralMonitors", "TbiCerebralMonitor", 10304, 10305},
    {nullptr, "TbiPupillaryResponse", 13603, 13604},
    {nullptr, "TbiMidlineShift", 13703, 13704},
};

struct TRANSFUSION_AMOUNT {
  const char* amount;
  const char* unit;
  uint32_t messageNumber;
};
constexpr TRANSFUSION_AMOUNT kAmountLimits[] = {
    {"TransfusionBlood4Hours", "TransfusionBloodMeasure", 11001},
    {"TransfusionPlasma4Hours", "TransfusionPlasmaMeasure", 11101},
    {"TransfusionPlatelets4Hours", "TransfusionPlateletsMeasure", 11201},
    {"Cryoprecipitate4Hours", "CryoprecipitateMeasure", 11301},
    {"TransfusionBlood24Hours", "TransfusionBloodMeasure", 11401},
    {"TransfusionPlasma24Hours", "TransfusionPlasmaMeasure", 11501},
    {"TransfusionPlatelets24Hours", "TransfusionPlateletsMeasure", 11601},
    {"Cryoprecipitate24Hours", "CryoprecipitateMeasure", 12701},
};
constexpr TRANSFUSION_AMOUNT k4HourWarnings[] = {
    {"TransfusionBlood4Hours", "TransfusionBloodMeasure", 11004},
    {"TransfusionPlasma4Hours", "TransfusionPlasmaMeasure", 11104},
    {"TransfusionPlatelets4Hours", "TransfusionPlateletsMeasure", 11204},
    {"Cryoprecipitate4Hours", "CryoprecipitateMeasure", 11304},
};
constexpr TRANSFUSION_AMOUNT k24HourWarnings[] = {
    {"TransfusionBlood24Hours", "TransfusionBloodMeasure", 11404},
    {"TransfusionPlasma24Hours", "TransfusionPlasmaMeasure", 11504},
    {"TransfusionPlatelets24Hours", "TransfusionPlateletsMeasure", 11604},
    {"Cryoprecipitate24Hours", "CryoprecipitateMeasure", 12704},
};

struct NUMBERED_FIELD {
  const char* path;
  uint32_t messageNumber;
};
constexpr NUMBERED_FIELD kConversions[] = {
    {"TransfusionBloodConversion", 12902},
    {"TransfusionPlasmaConversion", 13102},
    {"TransfusionPlateletsConversion", 13302},
    {"CryoprecipitateConversion", 13502},
};
// The numbers of the plasma rules are irregular (11506 and 11507 where the others end in 05 and
// 06): the registry's numbering, kept as it stands.
constexpr NUMBERED_FIELD kApplicableWithBlood[] = {
    {"LowestSbp", 10905},
    {"TransfusionPlasma4Hours", 11105},
    {"TransfusionPlatelets4Hours", 11205},
    {"Cryoprecipitate4Hours", 11305},
    {"TransfusionBlood24Hours", 11405},
    {"TransfusionPlasma24Hours", 11506},
    {"TransfusionPlatelets24Hours", 11605},
    {"Cryoprecipitate24Hours", 12705},
    {"Angiography", 11703},
    {"HemorrhageControlSurgeryType", 12103},
};
constexpr NUMBERED_FIELD kNotApplicableWithoutBlood[] = {
    {"LowestSbp", 10906},
    {"TransfusionPlasma4Hours", 11106},
    {"TransfusionPlatelets4Hours", 11206},
    {"Cryoprecipitate4Hours", 11306},
    {"TransfusionBlood24Hours", 11406},
    {"TransfusionPlasma24Hours", 11507},
    {"TransfusionPlatelets24Hours", 11606},
    {"Cryoprecipitate24Hours", 12706},
    {"Angiography", 11704},
    {"HemorrhageControlSurgeryType", 12104},
};

// The 24-hour amount of each product, with the 4-hour amount it must not be below.
struct AMOUNT_PAIR {
  const char* amount24Hours;
  const char* amount4Hours;
  uint32_t messageNumber;
};
constexpr AMOUNT_PAIR kAmountsWithin24Hours[] = {
    {"TransfusionBlood24Hours", "TransfusionBlood4Hours", 11408},
    {"TransfusionPlasma24Hours", "TransfusionPlasma4Hours", 11508},
    {"TransfusionPlatelets24Hours", "TransfusionPlatelets4Hours", 11607},
    {"Cryoprecipitate24Hours", "Cryoprecipitate4Hours", 12707},
};

// A procedure that was done (valued, not the menu's "none") needs its date and time: each of
// them Not Applicable raises its number.
struct DONE_WITH_DATE_AND_TIME {
  const char* type;
  int32_t none;
  const char* date;
  uint32_t dateNotApplicable;
  const char* time;
  uint32_t timeNotApplicable;
};
constexpr DONE_WITH_DATE_AND_TIME kVteProphylaxis = {"VteProphylaxisType", kNoVteProphylaxis,
                                                     "VteProphylaxisDate", 10705,
                                                     "VteProphylaxisTime", 10805};
constexpr DONE_WITH_DATE_AND_TIME kAngiography = {
    "Angiography", kNoAngiography, "AngiographyDate", 11904, "AngiographyTime", 12004};
constexpr DONE_WITH_DATE_AND_TIME kHemorrhageControlSurgery = {
    "HemorrhageControlSurgeryType", kNoHemorrhageControlSurgery,
    "HemorrhageControlSurgeryDate", 12205,
    "HemorrhageControlSurgeryTime", 12305};

constexpr uint32_t kTotalBelowMotorMessage = 10003;
constexpr uint32_t kEmbolizationSiteNotApplicableMessage = 11803;
constexpr uint32_t kAngiographyLateDateMessage = 11908;
constexpr uint32_t kAngiographyLateTimeMessage = 12008;
constexpr uint32_t kMonitorDateNotApplicableMessage = 10404;
constexpr uint32_t kMonitorTimeNotApplicableMessage = 10504;
constexpr uint32_t kMonitorDateApplicableMessage = 10409;
constexpr uint32_t kMonitorTimeApplicableMessage = 10508;

// Angiography more than this many days after arrival is late.
constexpr double kLateAngiographyDays = 1.0;

// Whether the procedure was done: its type valued and not the menu's "none". A done procedure's
// date and time that are Not Applicable raise their numbers.
bool CheckDoneProcedure(MEM_DM_SCHEMA* record, QRV_MESSAGE_PROCESSOR* store,
                        const DONE_WITH_DATE_AND_TIME& procedure) {
  SCHEMA_FIELD* type = record->GetField(procedure.type);
  if (type->IsValued() == 0 || type->GetLong() == procedure.none) return false;
  if (record->GetField(procedure.date)->IsInappropriate() != 0) {
    store->AddMessageById(procedure.dateNotApplicable);
  }
  if (record->GetField(procedure.time)->IsInappropriate() != 0) {
    store->AddMessageById(procedure.timeNotApplicable);
  }
  return true;
}

}  // namespace

void QRV_WARNING_CHECKS_RUNNER::RunProcessMeasureChecks() {
  CheckTbiFields();
  CheckVteProphylaxis();
  CheckAngiography();
  CheckHemorrhageControlSurgery();
  CheckTransfusionAmounts();
  CheckTransfusionConsistency();
  CheckCerebralMonitors();
}

// --- Traumatic brain injury ------------------------------------------------------------------

int16_t QRV_WARNING_CHECKS_RUNNER::HasAisHeadInjury() {
  SCHEMA_REPEATING_FIELD* codes = GetRepeatingField(record_, "AisCodes");
  SCHEMA_FIELD* predot = record_->GetField("AisCodes[].AisPredot");
  for (int32_t row = 0; row < codes->Count(); ++row) {
    codes->Goto(row);
    if (predot->IsValued() == 0) continue;
    const STANDARD_READ_BUFFER text = predot->GetTextBuffer();
    const char* code = TextOrEmpty(text.Text());
    if (code[0] == '1' && IsExcludedCode(code, kHeadInjuryExclusions, 1) == 0) return 1;
  }
  return 0;
}

void QRV_WARNING_CHECKS_RUNNER::CheckTbiApplicability(SCHEMA_FIELD* field, int16_t headInjury,
                                                      uint32_t notApplicable, uint32_t applicable) {
  // Blank and unknown count as not inappropriate.
  const bool inappropriate = field->IsInappropriate() != 0;
  if (!inappropriate && headInjury == 0) messageStore_->AddMessageById(notApplicable);
  if (inappropriate && headInjury == 1) messageStore_->AddMessageById(applicable);
}

void QRV_WARNING_CHECKS_RUNNER::CheckTbiApplicabilityByName(const char* path, int16_t headInjury,
                                                            uint32_t notApplicable,
                                                            uint32_t applicable) {
  CheckTbiApplicability(record_->GetField(path), headInjury, notApplicable, applicable);
}

void QRV_WARNING_CHECKS_RUNNER::CheckTbiListApplicability(const char* listName,
                                                          const char* elementName,
                                                          int16_t headInjury,
                                                          uint32_t notApplicable,
                                                          uint32_t applicable) {
  char path[kElementPathSize];
  std::snprintf(path, sizeof path, "%s[].%s", listName, elementName);
  ForEachRow(*GetRepeatingField(record_, listName),
             [&] { CheckTbiApplicabilityByName(path, headInjury, notApplicable, applicable); });
}

void QRV_WARNING_CHECKS_RUNNER::CheckTbiFields() {
  SCHEMA_FIELD* total = record_->GetField("TbiHighestTotalGcs");
  SCHEMA_FIELD* motor = record_->GetField("TbiGcsMotor");
  if (total->IsValued() != 0 && motor->IsValued() != 0 && total->GetLong() < motor->GetLong()) {
    messageStore_->AddMessageById(kTotalBelowMotorMessage);
  }
  const int16_t headInjury = HasAisHeadInjury();
  for (const TBI_FIELD& tbi : kTbiFields) {
    if (tbi.listName != nullptr) {
      CheckTbiListApplicability(tbi.listName, tbi.name, headInjury, tbi.notApplicable,
                                tbi.applicable);
    } else {
      CheckTbiApplicabilityByName(tbi.name, headInjury, tbi.notApplicable, tbi.applicable);
    }
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckCerebralMonitors() {
  SCHEMA_FIELD* date = record_->GetField("TbiCerebralMonitorDate");
  SCHEMA_FIELD* time = record_->GetField("TbiCerebralMonitorTime");
  // The date and time are single fields of the record: every row tests them again.
  ForEachRow(*GetRepeatingField(record_, "TbiCerebralMonitors"), [&] {
    SCHEMA_FIELD* monitor = record_->GetField("TbiCerebralMonitors[].TbiCerebralMonitor");
    const bool valued = monitor->IsValued() != 0;
    const bool dateNotApplicable = date->IsInappropriate() != 0;
    const bool timeNotApplicable = time->IsInappropriate() != 0;
    if (valued && monitor->GetLong() != kNoCerebralMonitor) {
      if (dateNotApplicable) messageStore_->AddMessageById(kMonitorDateNotApplicableMessage);
      if (timeNotApplicable) messageStore_->AddMessageById(kMonitorTimeNotApplicableMessage);
    }
    if (monitor->IsInappropriate() != 0 || (valued && monitor->GetLong() == kNoCerebralMonitor)) {
      if (!dateNotApplicable) messageStore_->AddMessageById(kMonitorDateApplicableMessage);
      if (!timeNotApplicable) messageStore_->AddMessageById(kMonitorTimeApplicableMessage);
    }
  });
}

// --- Prophylaxis, angiography, hemorrhage control --------------------------------------------

void QRV_WARNING_CHECKS_RUNNER::CheckVteProphylaxis() {
  CheckDoneProcedure(record_, messageStore_, kVteProphylaxis);
}

void QRV_WARNING_CHECKS_RUNNER::CheckAngiography() {
  if (!CheckDoneProcedure(record_, messageStore_, kAngiography)) return;
  if (record_->GetField(kAngiography.type)->GetLong() != kAngiographyWithEmbolization) return;
  // One message for the record, at the first site that is Not Applicable.
  SCHEMA_REPEATING_FIELD* sites = GetRepeatingField(record_, "EmbolizationSites");
  for (int32_t row = 0; row < sites->Count(); ++row) {
    sites->Goto(row);
    if (record_->GetField("EmbolizationSites[].EmbolizationSite")->IsInappropriate() != 0) {
      messageStore_->AddMessageById(kEmbolizationSiteNotApplicableMessage);
      return;
    }
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckHemorrhageControlSurgery() {
  CheckDoneProcedure(record_, messageStore_, kHemorrhageControlSurgery);
}

// --- Transfusions -----------------------------------------------------------------------------

void QRV_WARNING_CHECKS_RUNNER::CheckTransfusionLimit(const char* amountPath, const char* unitPath,
                                                      uint32_t messageNumber) {
  const int32_t amount = record_->GetField(amountPath)->GetLong();
  const int32_t unit = record_->GetField(unitPath)->GetLong();
  if ((unit == kMeasuredInUnits && amount > kLargestUnits) ||
      (unit == kMeasuredInCcs && amount > kLargestCcs)) {
    messageStore_->AddMessage(kImpossibleType, messageNumber, amountPath, kInvalidValueText);
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckTransfusion4HourWarning(const char* amountPath,
                                                             const char* unitPath,
                                                             uint32_t messageNumber) {
  const int32_t amount = record_->GetField(amountPath)->GetLong();
  const int32_t unit = record_->GetField(unitPath)->GetLong();
  if ((unit == kMeasuredInUnits && amount > kUnitsWarning4Hours && amount <= kLargestUnits) ||
      (unit == kMeasuredInCcs && amount > kCcsWarning4Hours && amount <= kLargestCcs)) {
    messageStore_->AddMessage(kVerifyType, messageNumber, amountPath, kWarning4HoursText);
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckTransfusion24HourWarning(const char* amountPath,
                                                              const char* unitPath,
                                                              uint32_t messageNumber) {
  const int32_t amount = record_->GetField(amountPath)->GetLong();
  const int32_t unit = record_->GetField(unitPath)->GetLong();
  if ((unit == kMeasuredInUnits && amount > kUnitsWarning24Hours && amount <= kLargestUnits) ||
      (unit == kMeasuredInCcs && amount > kCcsWarning24Hours && amount <= kLargestCcs)) {
    messageStore_->AddMessage(kVerifyType, messageNumber, amountPath, kWarning24HoursText);
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckConversionWarning(const char* path, uint32_t messageNumber) {
  // Conversions above 1,000 are out of range, which a rule table reports instead.
  const int32_t conversion = record_->GetField(path)->GetLong();
  if (conversion > kConversionWarning && conversion <= kLargestConversion) {
    messageStore_->AddMessage(kVerifyType, messageNumber, path, kConversionWarningText);
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckTransfusionAmounts() {
  for (const TRANSFUSION_AMOUNT& t : kAmountLimits) {
    CheckTransfusionLimit(t.amount, t.unit, t.messageNumber);
  }
  for (const TRANSFUSION_AMOUNT& t : k4HourWarnings) {
    CheckTransfusion4HourWarning(t.amount, t.unit, t.messageNumber);
  }
  for (const TRANSFUSION_AMOUNT& t : k24HourWarnings) {
    CheckTransfusion24HourWarning(t.amount, t.unit, t.messageNumber);
  }
  for (const NUMBERED_FIELD& c : kConversions) CheckConversionWarning(c.path, c.messageNumber);
}

int16_t QRV_WARNING_CHECKS_RUNNER::WasBloodGiven() {
  return record_->GetField("TransfusionBlood4Hours")->GetLong() > 0 ? 1 : 0;
}

int16_t QRV_WARNING_CHECKS_RUNNER::WasNoBloodGiven() {
  SCHEMA_FIELD* blood = record_->GetField("TransfusionBlood4Hours");
  return blood->IsValued() != 0 && blood->GetLong() == 0 ? 1 : 0;
}

void QRV_WARNING_CHECKS_RUNNER::ReportIfNotApplicable(const char* path, uint32_t messageNumber) {
  if (record_->GetField(path)->IsInappropriate() != 0) messageStore_->AddMessageById(messageNumber);
}

void QRV_WARNING_CHECKS_RUNNER::ReportIfApplicable(const char* path, uint32_t messageNumber) {
  if (record_->GetField(path)->IsInappropriate() == 0) messageStore_->AddMessageById(messageNumber);
}

void QRV_WARNING_CHECKS_RUNNER::ReportIfLess(const char* pathA, const char* pathB,
                                             uint32_t messageNumber) {
  // A blank amount reads as 0, so a blank 24-hour amount is below a given 4-hour one.
  if (record_->GetField(pathA)->GetLong() < record_->GetField(pathB)->GetLong()) {
    messageStore_->AddMessageById(messageNumber);
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckAngiographyTiming() {
  SCHEMA_FIELD* angiographyDate = record_->GetField("AngiographyDate");
  SCHEMA_FIELD* arrivalDate = record_->GetField("HospitalArrivalDate");
  if (angiographyDate->IsValued() == 0 || arrivalDate->IsValued() == 0) return;
  SCHEMA_FIELD* angiographyTime = record_->GetField("AngiographyTime");
  SCHEMA_FIELD* arrivalTime = record_->GetField("HospitalArrivalTime");
  // Days and fractions apart, subtracted separately: equal times a day apart give exactly 1.0,
  // which is not late, whatever the rounding of a date plus a time.
  double days = angiographyDate->GetDateTime() - arrivalDate->GetDateTime();
  if (angiographyTime->IsValued() != 0 && arrivalTime->IsValued() != 0) {
    days += angiographyTime->GetDateTime() - arrivalTime->GetDateTime();
  }
  if (days > kLateAngiographyDays) {
    messageStore_->AddMessageById(kAngiographyLateDateMessage);
    messageStore_->AddMessageById(kAngiographyLateTimeMessage);
  }
}

void QRV_WARNING_CHECKS_RUNNER::CheckTransfusionConsistency() {
  if (WasBloodGiven() == 1) {
    for (const NUMBERED_FIELD& f : kApplicableWithBlood) {
      ReportIfNotApplicable(f.path, f.messageNumber);
    }
  }
  for (const AMOUNT_PAIR& p : kAmountsWithin24Hours) {
    ReportIfLess(p.amount24Hours, p.amount4Hours, p.messageNumber);
  }
  CheckAngiographyTiming();
  if (WasNoBloodGiven() == 1) {
    for (const NUMBERED_FIELD& f : kNotApplicableWithoutBlood) {
      ReportIfApplicable(f.path, f.messageNumber);
    }
  }
}
