// The 64-bit file calls over the file layer's handles: position, seek, size and truncation of
// files of any size, used only by the streams.
#pragma once

#include <cstdint>

// The handle's current position, or -1.
int64_t FileTell64(int32_t handle);
// Absolute seek: 0 or -1 (a negative position fails).
int16_t FileSeek64(int32_t handle, int64_t position);
// The size of a disk file; -1 for another kind of handle or on failure.
int64_t FileSize64(int32_t handle);
// Seeks to size and sets the end of the file there: 0 or -1.
int16_t FileTruncate64(int32_t handle, int64_t size);
