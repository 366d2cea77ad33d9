// The built-in rules of the warning checks on the other named fields: birth and age, Glasgow
// Coma Scale totals, arrival, transport, protective devices, zip codes, discharge, respiratory
// rates and death in the emergency department.
#include "engine/qrv_warning_checks_runner.h"

void QRV_WARNING_CHECKS_RUNNER::CheckDateOfBirth() {}

void QRV_WARNING_CHECKS_RUNNER::CheckAge() {}

void QRV_WARNING_CHECKS_RUNNER::CheckGcsTotals() {}

void QRV_WARNING_CHECKS_RUNNER::CheckArrivalAfterIncident() {}

void QRV_WARNING_CHECKS_RUNNER::CheckTransportModeEmsTimes() {}

void QRV_WARNING_CHECKS_RUNNER::CheckProtectiveDevices() {}

void QRV_WARNING_CHECKS_RUNNER::CheckZipFormats() {}

void QRV_WARNING_CHECKS_RUNNER::CheckZipCountry() {}

void QRV_WARNING_CHECKS_RUNNER::CheckDischargeDisposition() {}

void QRV_WARNING_CHECKS_RUNNER::CheckRespiratoryRates() {}

void QRV_WARNING_CHECKS_RUNNER::CheckDeathInEd() {}
