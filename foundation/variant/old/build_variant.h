// Build constants of the older foundation, carried by the second engine build (tinsark), the
// channel front (korvane) and the test driver (trovaxen).
#pragma once

#include <cstdint>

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

// B-tree stores.
// Every string-store record is cut: the key to kStoreKeyCut characters, the value to
// kStoreValueCut; the operation answers 0 all the same.
inline constexpr bool kStoreCutsOnlyOverlongRecords = false;
inline constexpr uint16_t kStoreKeyCut = 48;
inline constexpr uint16_t kStoreValueCut = 192;
// Characters of a section name that a configuration store holds as its current section.
inline constexpr uint16_t kSectionNameLength = 48;

// Data model.
// Assign copies every valued source through GetTextBuffer and SetTextFromBuffer.
inline constexpr bool kAssignCopiesThroughTextOnly = true;

// Data model: lists, fixed arrays and list-arrays.
// Fields have no raw copy for lists: a list's CopyFrom is its Assign, every new row is blanked
// with a report, and the memory row storage keeps rows with Assign.
inline constexpr bool kListCopiesRowsRaw = false;
// A list-array knows only idle, loading and storing: First, Prev, Next and Last answer -1 while
// a row loads, Goto is never refused, and no row is reported upward.
inline constexpr bool kListArrayReportsRows = false;
// Assign into a fixed array or a list-array skips every blank source element, and a list-array
// recounts its rows on next use instead of being positioned.
inline constexpr bool kArrayAssignKeepsPositions = false;
// Every recount of a list-array's rows writes the information "LastNonblankRow\n".
inline constexpr bool kListArrayLogsRecount = true;

// Data model: record.
// The record has no silenced fields: no "DisableFieldChangeNotification",
// "EnableFieldChangeNotification", "IsChangeNotificationEnabled" or
// "IsFieldChangeNotificationEnabled", and a busy list-array ends the change walk without keeping
// the final "OnDataUpdate" back.
inline constexpr bool kRecordSilencesFields = false;
// No "Debug.Error:", "Debug.Msg:" or "Debug.Warn" methods.
inline constexpr bool kRecordHasDebugMethods = false;
// No "SaveTo." and "LoadFrom." commands: this build carries no record serializer.
inline constexpr bool kRecordHasSerializerCommands = false;
// "SaveToFile" and "LoadFromFile" are recognised only as the bare name, and the file name is
// read behind the text's terminating zero.
inline constexpr bool kRecordFileMethodsTakeInlineName = false;

// A busy list-array ends the change walk without keeping the final "OnDataUpdate" back.
inline constexpr bool kRecordBusyListArrayHoldsUpdate = false;

// Data model: record-to-XML writer.
// A memo value written from memory loses every carriage return, CR LF or alone.
inline constexpr bool kXmlMemoDropsEveryCarriageReturn = true;

}  // namespace build_variant
