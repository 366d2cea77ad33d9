// The record of a string cross reference (key text and value text as one B-tree key) and the
// bounded copy of texts into callers' buffers, shared by SXREF, SXREF2 and the stores.
#pragma once

#include <cstdint>

// Record layout, one B-tree key:
//
//   offset      size   meaning
//   0           k      key text
//   k           1      0
//   k + 1       v      value text
//   k + 1 + v   1      0
//
// Records are ordered, and found, by key text alone: the default B-tree comparison stops at the
// key's zero. Several records may share a key text.

// The record-length function of these files: both texts and both zeros.
int32_t SxrefRecordLength(const char* record);
// The value text of a record.
const char* SxrefRecordValue(const char* record);
// Copies text cut to size - 1 characters and a terminating zero; a size of 0 receives nothing.
void CopyToBuffer(char* buffer, uint16_t size, const char* text);
