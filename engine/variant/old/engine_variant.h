// Build constants of the second engine build (tinsark), on the older foundation.
// Code branches on these constants in one place each; never on a run-time flag.
#pragma once

namespace engine_variant {

// The library's name, and its debug log written when lcl\debug.flg exists at load.
inline constexpr const char* kLibraryName = "tinsark";
inline constexpr const char* kDebugLogName = "tinsark.LOG";

// This build carries no record serialization.
inline constexpr bool kCarriesRecordSerialization = false;
// The process-measure rules (engine/processmeasures/) run at the end of the built-in rules.
inline constexpr bool kRunsProcessMeasures = true;

// The checks that write diagnostic lines use the library's handler as it is, made at load.
inline constexpr bool kMakesMissingMessageHandler = false;

}  // namespace engine_variant
