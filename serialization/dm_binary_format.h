// DM_BINARY_FORMAT: the common base of the BDM image's reader and writer, the image's layout and
// item codes, and the members of a block, which both sides walk over trees of the same schema.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

// The image (little-endian, no alignment):
//
//   offset  size  meaning
//   0       3     magic "BDM", no terminating zero
//   3       1     format version: 1 written, 0 and 1 read
//   4       4     data version (signed), chosen by the writer's caller, range-checked on read
//   8       ...   one item for the root field; nothing may follow it
//
// An item is a one-byte code and its payload:
//
//   code  payload                          stands for
//   0     -                                nothing: the field is left as it is (never written)
//   1     count u8                         a run of count blank members (1, 1 for one field)
//   2     -                                inappropriate
//   3     -                                unknown
//   4     items up to code 5               a block: a group's children, an array's elements,
//                                          a list-array's elements or a list's rows
//   5     -                                end of a block
//   6     row count u16                    first item of a list block; the reader skips it
//   7     -                                undefined
//   8     length u8, text, zero byte       a text of up to 255 characters
//   9     length u16, text, zero byte      a text of 256 to 65,535 characters
//   10    length u32, text, zero byte      a memo above 64,000 bytes; any longer text
//   11    length u8, bytes                 a blob of fewer than 256 bytes
//   12    length u16, bytes                a blob of 256 to 64,000 bytes
//   13    length u32, bytes                a blob above 64,000 bytes
//   14    u8                               an integer 0 to 255
//   15    s16                              an integer -32,768 to 32,767 outside 0 to 255
//   16    s32                              any other integer
//   17    8 bytes                          a 64-bit integer, skipped with an error (never written)
//   18    32-bit float                     a floating value (never written)
//   19    64-bit float                     floating and fixed-point values, date-times, dates
//                                          outside the integer range
//   20    s32 milliseconds                 a time of day
//   21-   -                                undefined
//
// The image carries neither names nor field types: reader and writer walk trees of one schema.
namespace bdm {

inline constexpr char kMagic[3] = {'B', 'D', 'M'};
inline constexpr uint8_t kFormatVersion = 1;
inline constexpr uint32_t kHeaderSize = 8;
// The shortest image: the header and a one-byte root item.
inline constexpr uint32_t kMinimumImageSize = 9;

inline constexpr uint8_t kUnchanged = 0;
inline constexpr uint8_t kBlankRun = 1;
inline constexpr uint8_t kInappropriate = 2;
inline constexpr uint8_t kUnknown = 3;
inline constexpr uint8_t kBeginBlock = 4;
inline constexpr uint8_t kEndBlock = 5;
inline constexpr uint8_t kRowCount = 6;
inline constexpr uint8_t kText8 = 8;
inline constexpr uint8_t kText16 = 9;
inline constexpr uint8_t kText32 = 10;
inline constexpr uint8_t kBinary8 = 11;
inline constexpr uint8_t kBinary16 = 12;
inline constexpr uint8_t kBinary32 = 13;
inline constexpr uint8_t kInteger8 = 14;
inline constexpr uint8_t kInteger16 = 15;
inline constexpr uint8_t kInteger32 = 16;
inline constexpr uint8_t kInteger64 = 17;
inline constexpr uint8_t kFloat32 = 18;
inline constexpr uint8_t kFloat64 = 19;
inline constexpr uint8_t kMilliseconds = 20;

// The longest blank run one item carries.
inline constexpr uint32_t kMaxBlankRun = 255;
// Memo and blob values up to this size are copied through one buffer; larger ones go through
// the writer's spill file.
inline constexpr uint32_t kValueBufferSize = 64000;
inline constexpr double kMillisecondsPerDay = 86400000.0;

// Results of the reader.
inline constexpr int16_t kBlankRunRefused = -1;
inline constexpr int16_t kBadMagic = -9;
inline constexpr int16_t kBadVersion = -10;
inline constexpr int16_t kMalformed = -11;
inline constexpr int16_t kValueRefused = -12;

}  // namespace bdm

class SCHEMA_FIELD;

namespace bdm {

// The members of a group, array or list-array block, in the order both sides walk them: a
// group's children, an array's elements, a list-array's elements up to its capacity.
uint32_t MemberCount(SCHEMA_FIELD* field);
SCHEMA_FIELD* Member(SCHEMA_FIELD* field, uint32_t index);

}  // namespace bdm

// Readers and writers are made from pools; none has virtual operations.
class DM_BINARY_FORMAT : public NEW_VIA_POOL {};
