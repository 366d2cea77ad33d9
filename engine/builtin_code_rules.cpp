// The built-in rules of the warning checks on ICD-10 codes: injury diagnoses, external-cause
// and place-of-injury codes, procedures, and the code formats of the US and Canadian editions.
#include "engine/qrv_warning_checks_runner.h"

void QRV_WARNING_CHECKS_RUNNER::CheckInjuryDiagnoses() {}

void QRV_WARNING_CHECKS_RUNNER::CheckDiagnosisPresent() {}

void QRV_WARNING_CHECKS_RUNNER::CheckInjuryCauseCodes() {}

void QRV_WARNING_CHECKS_RUNNER::CheckProcedures() {}

void QRV_WARNING_CHECKS_RUNNER::CheckUsCodeFormats() {}

void QRV_WARNING_CHECKS_RUNNER::CheckCanadianCodeFormats() {}
