// Build constants of the newer foundation, the one the first engine build (velmora) carries.
// Code branches on these constants in one place each; never on a run-time flag.
#pragma once

#include <cstdint>

namespace build_variant {

inline constexpr bool kNewerFoundation = true;

// The fatal-error text goes to standard output as one line (the older builds show a box).
inline constexpr bool kFatalTextToStandardOutput = true;

// File names have %VARIABLE% references expanded after the drive prefix is mapped.
inline constexpr bool kExpandEnvironmentInNames = true;

// Handles that are not disk files (pipes, consoles) measure 0 (write-only) or 0x7FFFFFF
// (read-only), are read sequentially, and FileLength answers 0 for them.
inline constexpr bool kSequentialNonDiskHandles = true;

// A failing window load names its step: "load seek", "load read" or "load numBlocks".
inline constexpr bool kDetailedLoadFailureWords = true;

// XML syntax checker.
// Before every handler call the parser gives the line of the token concerned to the
// line-number handler.
inline constexpr bool kXmlCheckReportsLineNumbers = true;

// B-tree stores.
// A string-store record is cut only when key + value + 2 exceed 242 bytes: the key to
// kStoreKeyCut characters, the value to kStoreValueCut less the key's length; the operation
// then answers 1.
inline constexpr bool kStoreCutsOnlyOverlongRecords = true;
inline constexpr uint16_t kStoreKeyCut = 220;
inline constexpr uint16_t kStoreValueCut = 240;
// Characters of a section name that a configuration store holds as its current section.
inline constexpr uint16_t kSectionNameLength = 220;

// Data model.
// Assign copies a valued floating source through SetDouble, a text source through its read
// buffer and any other source through a 63-character text.
inline constexpr bool kAssignCopiesThroughTextOnly = false;

// Data model: lists, fixed arrays and list-arrays.
// A list copies itself raw (CopyFrom row by row, rows started for that copy reset without a
// report) and its memory row storage keeps rows with CopyFrom.
inline constexpr bool kListCopiesRowsRaw = true;
// A list-array has the busy states 3 to 6: navigation is refused with an error text while its
// rows change, and the fields of loaded, stored, deleted and blanked rows are reported upward.
inline constexpr bool kListArrayReportsRows = true;
// Assign into a fixed array keeps blank source elements in place when the array keeps positions;
// a list-array takes every row of a list and is positioned on its first row afterwards.
inline constexpr bool kArrayAssignKeepsPositions = true;
// Every recount of a list-array's rows writes the information "LastNonblankRow\n".
inline constexpr bool kListArrayLogsRecount = false;

// Data model: record.
// The record keeps a list of up to ten silenced fields: the methods
// "DisableFieldChangeNotification" and "EnableFieldChangeNotification", the properties
// "IsChangeNotificationEnabled" and "IsFieldChangeNotificationEnabled", and a silenced field or a
// busy list-array on the change walk keeping the final "OnDataUpdate" back.
inline constexpr bool kRecordSilencesFields = true;
// The methods "Debug.Error:", "Debug.Msg:" and "Debug.Warn" write to the library's handler.
inline constexpr bool kRecordHasDebugMethods = true;
// The methods "SaveTo." and "LoadFrom." run the record serializer's save and load commands.
inline constexpr bool kRecordHasSerializerCommands = true;
// "SaveToFile" and "LoadFromFile" take the file name inside the method text, one character after
// the name.
inline constexpr bool kRecordFileMethodsTakeInlineName = true;

// A busy list-array on the change walk keeps the final "OnDataUpdate" back.
inline constexpr bool kRecordBusyListArrayHoldsUpdate = true;

// Data model: record-to-XML writer.
// A memo value written from memory has each CR LF turned into LF; a lone carriage return stays.
inline constexpr bool kXmlMemoDropsEveryCarriageReturn = false;

}  // namespace build_variant
