// The exported functions of the front library in its ordinal order: the engine's first three,
// the two channel functions, the other 22 engine functions, the library entry routine, then the
// data model's six row-set members under their mangled names.
#pragma once

#include <cstdint>

struct FRONT_EXPORT {
  uint16_t ordinal;
  const char* name;
  // The ordinal of the engine function it forwards to, 0 for the front's own functions.
  uint16_t engineOrdinal;
};

inline constexpr int kFrontExportCount = 34;

inline constexpr FRONT_EXPORT kFrontExports[kFrontExportCount] = {
    {1, "KorvaneVersion", 1},
    {2, "InitializeKorvane", 0},
    {3, "ShutdownKorvane", 0},
    {4, "OpenNtdsChannel", 0},
    {5, "CloseNtdsChannel", 0},
    {6, "StartValidatingNtdsFile", 4},
    {7, "ValidateNextNtdsRecord", 5},
    {8, "StopValidatingNtdsFile", 6},
    {9, "NumNtdsMessages", 7},
    {10, "GetNtdsMessageEntry", 8},
    {11, "ValidateNtdsFile", 9},
    {12, "NtdsFileVersion", 10},
    {13, "TranslateNemsisFileToNtds", 11},
    {14, "ValidateNtdsFieldValue", 12},
    {15, "GetNtdsFieldValue", 13},
    {16, "GetNtdsMessageEntryTagName", 14},
    {17, "NtdsSchema", 15},
    {18, "GetNtdsSchemaXml", 16},
    {19, "StartMdmNtdsValidating", 17},
    {20, "StopMdmNtdsValidating", 18},
    {21, "ValidateMdmNtdsRecord", 19},
    {22, "StartNtdsAggregateComputing", 20},
    {23, "StopNtdsAggregateComputing", 21},
    {24, "ClearNtdsAggregateData", 22},
    {25, "ValidateNtdsFileWithModeOptions", 23},
    {26, "NumNtdsAggregateMessages", 24},
    {27, "GetNtdsAggregateMessageEntry", 25},
    {28, "DllEntryPoint", 0},
    {29, "_ZN29BASE_ROW_SET_LIST_DATA_SOURCE8OpenListEPKc", 0},
    {30, "_ZN29BASE_ROW_SET_LIST_DATA_SOURCE9CloseListEv", 0},
    {31, "_ZN29BASE_ROW_SET_LIST_DATA_SOURCE7GetDataEPct", 0},
    {32, "_ZN29BASE_ROW_SET_LIST_DATA_SOURCE6RewindEv", 0},
    {33, "_ZN29BASE_ROW_SET_LIST_DATA_SOURCE11GetPropertyEPKcPct", 0},
    {34, "_ZN29LINK_ROW_SET_LIST_DATA_SOURCE11GetPropertyEPKcPct", 0},
};
