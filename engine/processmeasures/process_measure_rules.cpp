// The process-measure rules of the second engine build (tinsark only), run at the end of the
// built-in rules: brain injury monitoring, thromboembolism prophylaxis, angiography, hemorrhage
// control surgery and transfusions.
#include "engine/qrv_warning_checks_runner.h"

void QRV_WARNING_CHECKS_RUNNER::RunProcessMeasureChecks() {}
