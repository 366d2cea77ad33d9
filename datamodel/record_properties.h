// The record's named surface: the external type and display width of a field by type code, and
// the tables of property and method names that MEM_DM_SCHEMA answers (record_properties.cpp).
#pragma once

#include <cstdint>

#include "datamodel/schema_field_info.h"
#include "foundation/message_handler.h"

// The external type of a descriptor type code: 1 text, 2 integer, 3 float, 4 fixed, 5 boolean,
// 6 masked text, 7 date, 8 time, 9 date-time, 0 memo, 10 blob, 11 list; -1 for arrays and
// containers (and any other code).
int16_t RecordMdmType(uint16_t typeCode);
// The display width of a field of the descriptor; memo and blob widths are capped here.
inline constexpr uint32_t kMaxBlobTextWidth = 64000;
uint16_t RecordTextWidth(const SCHEMA_FIELD_INFO* info);

// The library's process-wide handler, made as a handler that discards everything, in a pool of
// its own, when the library has none.
inline constexpr int32_t kOnDemandHandlerPoolSize = 2500;
MESSAGE_HANDLER* RecordMessageHandler();

// "Contains:" is the one name compared with letter case.
inline constexpr const char* kContainsPrefix = "Contains:";
