// The dynamic symbol names of the six row-set list data source members that both engine libraries
// and the front export, in their export order, for the host tests that bind or count them.
#pragma once

inline constexpr const char* kRowSetSymbols[] = {
    "_ZN29BASE_ROW_SET_LIST_DATA_SOURCE8OpenListEPKc",
    "_ZN29BASE_ROW_SET_LIST_DATA_SOURCE9CloseListEv",
    "_ZN29BASE_ROW_SET_LIST_DATA_SOURCE7GetDataEPct",
    "_ZN29BASE_ROW_SET_LIST_DATA_SOURCE6RewindEv",
    "_ZN29BASE_ROW_SET_LIST_DATA_SOURCE11GetPropertyEPKcPct",
    "_ZN29LINK_ROW_SET_LIST_DATA_SOURCE11GetPropertyEPKcPct",
};
