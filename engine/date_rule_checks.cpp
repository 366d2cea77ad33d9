// The date and stay rule-table families of the warning checks: DTEARLY.CSV, DTLATER.CSV,
// DTRANGE.CSV, LOSDIFF.CSV, SDTERLTM.CSV, SDTLTRTM.CSV and TOTALLOS.CSV.
#include "engine/qrv_warning_checks_runner.h"

void QRV_WARNING_CHECKS_RUNNER::CheckDateEarlyTable() {}

void QRV_WARNING_CHECKS_RUNNER::CheckDateLateTable() {}

void QRV_WARNING_CHECKS_RUNNER::CheckDateRangeTable() {}

void QRV_WARNING_CHECKS_RUNNER::CheckStayDifferenceTable() {}

void QRV_WARNING_CHECKS_RUNNER::CheckSameDateEarlyTimeTable() {}

void QRV_WARNING_CHECKS_RUNNER::CheckSameDateLateTimeTable() {}

void QRV_WARNING_CHECKS_RUNNER::CheckTotalStayTable() {}
