// The conditional-value and integer-range rule-table families of the warning checks:
// IFVALUE1.CSV, IFVALUE2.CSV, IFVALUE3.CSV and INTRANGE.CSV.
#include "engine/qrv_warning_checks_runner.h"

void QRV_WARNING_CHECKS_RUNNER::CheckIfValue1Table() {}

void QRV_WARNING_CHECKS_RUNNER::CheckIfValue2Table() {}

void QRV_WARNING_CHECKS_RUNNER::CheckIfValue3Table() {}

void QRV_WARNING_CHECKS_RUNNER::CheckIntegerRangeTable() {}
