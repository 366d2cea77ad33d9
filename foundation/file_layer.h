// The file layer: every file of the system is opened, measured, tested and deleted through these
// calls, which map the name first and report failure by a negative result, never fatally.
#pragma once

#include <cstdint>

// Access word bits.
inline constexpr uint16_t kAccessRead = 2;
inline constexpr uint16_t kAccessWrite = 4;
inline constexpr uint16_t kAccessCreate = 8;
inline constexpr uint16_t kAccessTruncate = 16;

// Share word bits; accepted and ignored, POSIX has no share modes.
inline constexpr uint16_t kShareRead = 2;
inline constexpr uint16_t kShareWrite = 4;

// The six open modes by number, as the caches and their owners name them.
inline constexpr int16_t kOpenRead = 0;           // read an existing file
inline constexpr int16_t kOpenUpdate = 1;         // read and write an existing file
inline constexpr int16_t kOpenWriteNew = 2;       // write a new or emptied file
inline constexpr int16_t kOpenAppend = 3;         // write, created when missing; caches start at the end
inline constexpr int16_t kOpenReadWriteNew = 4;   // new or emptied file read and written
inline constexpr int16_t kOpenUpdateShared = 5;   // update, others may read and write
inline constexpr int16_t kOpenModeCount = 6;

uint16_t AccessOfMode(int16_t mode);
uint16_t ShareOfMode(int16_t mode);

// Mapped names are held in buffers of this size (259 characters and the terminating zero).
inline constexpr uint32_t kMaxPathBuffer = 260;

// Maps a name: a logical-drive prefix (digit and colon) is replaced by its drive text, the newer
// variant expands %VARIABLE% references, and every backslash becomes a slash. The result is the
// output buffer (kMaxPathBuffer bytes), or null when the mapped name does not fit.
const char* MapFileName(char* output, const char* name);

int32_t FileOpen(const char* name, uint16_t access);
int32_t FileOpenShared(const char* name, uint16_t access, uint16_t share);
// Creates a new empty file and fails when the name is taken (exclusive create); *exists tells
// whether the name was in use.
int32_t FileCreateNew(const char* name, bool* exists);
int16_t FileAccess(const char* name, uint16_t mode);
int16_t FileDelete(const char* name);

int16_t FileClose(int32_t handle);
int32_t FileSeek(int32_t handle, int32_t offset, int16_t origin);
int32_t FileRead(int32_t handle, void* buffer, uint32_t count);
int32_t FileWrite(int32_t handle, const void* buffer, uint32_t count);
// Reads or writes at a byte offset in one call, leaving the file position alone: what a seek and
// a read (or write) do on a disk file, with one system call instead of two.
int32_t FileReadAt(int32_t handle, int32_t offset, void* buffer, uint32_t count);
int32_t FileWriteAt(int32_t handle, int32_t offset, const void* buffer, uint32_t count);
int32_t FileLength(int32_t handle);
int16_t FileChangeSize(int32_t handle, int32_t length);
int16_t FileFlush(int32_t handle);
bool FileIsDisk(int32_t handle);

// The logical-drive table.
void InitFileSystem();
void TermFileSystem();
void InitDefaultLogicalDrives();
void InitLogicalDrives(int16_t count, int16_t maximumLength, const char* driveFile);
void LoadLogicalDrives(const char* driveFile);
void SetLogicalDrive(int16_t index, const char* path);
