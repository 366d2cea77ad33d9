// Path composition of the front: a name taken relative to a directory unless it is absolute, as
// the channel directories and libraries of CHANNEL.DAT are named.
#pragma once

#include <cstdint>

// Buffers of MakePath results: 259 characters and the terminating zero.
inline constexpr uint32_t kMakePathBuffer = 260;

// A backslash or a slash.
bool IsDirectorySeparator(char c);

// 0 when the path begins with a directory separator or its second character is a colon (a
// drive), else 1.
int16_t IsRelativePath(const char* path);

// For a relative name: the directory (at most 259 characters), a backslash unless the directory
// is empty or already ends with a separator, and the name; for an absolute name, the name itself.
// output receives at most 259 characters (kMakePathBuffer bytes); longer results are cut. Answers
// output.
char* MakePath(const char* name, const char* directory, char* output);
