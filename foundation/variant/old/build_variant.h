// Build constants of the older foundation, carried by the second engine build (tinsark), the
// channel front (korvane) and the test driver (trovaxen).
#pragma once

namespace build_variant {

inline constexpr bool kNewerFoundation = false;

// The fatal-error text is shown in the "FATAL ERROR" box.
inline constexpr bool kFatalTextToStandardOutput = false;

// Names keep their %VARIABLE% references as written.
inline constexpr bool kExpandEnvironmentInNames = false;

// Handles that are not disk files get no special treatment: measuring them fails.
inline constexpr bool kSequentialNonDiskHandles = false;

// Every failing window load reports the single word "load".
inline constexpr bool kDetailedLoadFailureWords = false;

// XML syntax checker.
// The parser calls the handlers without telling the line-number handler any line.
inline constexpr bool kXmlCheckReportsLineNumbers = false;

// Data model.
// Assign copies every valued source through GetTextBuffer and SetTextFromBuffer.
inline constexpr bool kAssignCopiesThroughTextOnly = true;

}  // namespace build_variant
