// Build constants of the first engine build (velmora), on the newer foundation.
// Code branches on these constants in one place each; never on a run-time flag.
#pragma once

namespace engine_variant {

// The library's name, and its debug log written when lcl\debug.flg exists at load.
inline constexpr const char* kLibraryName = "velmora";
inline constexpr const char* kDebugLogName = "velmora.LOG";

// This build carries the record serialization (the record's save and load commands).
inline constexpr bool kCarriesRecordSerialization = true;
// The process-measure rules run at the end of the built-in rules in the other build only.
inline constexpr bool kRunsProcessMeasures = false;

// The checks that write diagnostic lines make a handler that discards everything (in a pool of
// its own) when the library has none yet; this build's library always has one from its load on.
inline constexpr bool kMakesMissingMessageHandler = true;

}  // namespace engine_variant
