// The file layer on POSIX calls. Names keep the system's backslashes until MapFileName turns them
// into slashes, so every platform call sees a POSIX path.
#include "foundation/file_layer.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "build_variant.h"
#include "foundation/bounded_text.h"
#include "foundation/pool.h"
#include "foundation/text_cache.h"

namespace {

// What one open mode number stands for. The mode functions further down take both words from the
// same row of the table.
struct AccessAndShare {
  uint16_t access;
  uint16_t share;
};

// Indexed by the kOpen constants of the header, so the rows must keep their order. Row 3,
// kOpenAppend, creates but does not truncate, so existing content survives; nothing here moves to
// the end of the file.
constexpr AccessAndShare kOpenModes[kOpenModeCount] = {
    {kAccessRead, kShareRead},
    {kAccessRead | kAccessWrite, 0},
    {kAccessWrite | kAccessCreate | kAccessTruncate, 0},
    {kAccessWrite | kAccessCreate, 0},
    {kAccessRead | kAccessWrite | kAccessCreate | kAccessTruncate, 0},
    {kAccessRead | kAccessWrite, kShareRead | kShareWrite},
};

// The logical-drive table: count entries of at most maximum length characters.
POOL* DrivePool = nullptr;
// The pointer array and the texts it points to all live in DrivePool and go with it; no entry is
// freed by itself.
char** Drives = nullptr;
// Stays 0 while there is no table, so that an index check against it also rejects every drive
// then.
int16_t DriveCount = 0;
// Counts characters without the terminating zero, for which each entry has one byte more.
int16_t DriveMaximumLength = 0;

// Appends text to output at *length; false when it does not fit in kMaxPathBuffer.
bool Append(char* output, size_t* length, const char* text, size_t count) {
  // The equal case fails too, which keeps a byte for the terminating zero: 259 characters fit, 260
  // do not. A refused text leaves output and length as they were.
  if (*length + count >= kMaxPathBuffer) return false;
  std::memcpy(output + *length, text, count);
  *length += count;
  output[*length] = 0;
  return true;
}

// Expands %NAME% references; undefined names stay as written. False when the result does not
// fit, in which case the caller keeps the name unexpanded.
bool ExpandEnvironment(const char* name, char* output) {
  size_t length = 0;
  output[0] = 0;
  const char* p = name;
  while (*p != 0) {
    const char* open = std::strchr(p, '%');
    if (open == nullptr) return Append(output, &length, p, std::strlen(p));
    if (!Append(output, &length, p, static_cast<size_t>(open - p))) return false;
    const char* close = std::strchr(open + 1, '%');
    // A percent sign without a partner is ordinary text, so "50%" stays "50%".
    if (close == nullptr) return Append(output, &length, open, std::strlen(open));
    const std::string variable(open + 1, close);
    // Two adjacent percent signs name no variable; they are treated like an undefined name and
    // both stay.
    const char* value = variable.empty() ? nullptr : std::getenv(variable.c_str());
    if (value != nullptr) {
      if (!Append(output, &length, value, std::strlen(value))) return false;
      // Goes on behind the closing sign in the name, not inside the value, so percent signs that a
      // value brings in are not expanded again.
      p = close + 1;
    } else {
      // Copies the reference with both of its signs. The closing sign is used up and cannot open
      // another reference: with NO undefined, "%NO%A%" stays whole even when A is defined.
      if (!Append(output, &length, open, static_cast<size_t>(close + 1 - open))) return false;
      p = close + 1;
    }
  }
  return true;
}

// An access word with neither the read nor the write bit opens for reading. O_CLOEXEC keeps the
// descriptor from programs that this process starts.
int OpenFlags(uint16_t access) {
  int flags = O_CLOEXEC;
  const bool read = (access & kAccessRead) != 0;
  const bool write = (access & kAccessWrite) != 0;
  flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  if ((access & kAccessCreate) != 0) flags |= O_CREAT;
  if ((access & kAccessTruncate) != 0) flags |= O_TRUNC;
  return flags;
}

int32_t OpenMapped(const char* name, int flags) {
  char mapped[kMaxPathBuffer];
  const char* path = MapFileName(mapped, name);
  // One test for three cases: a null name, a name too long to map and a name that maps to nothing.
  if (path == nullptr || *path == 0) return -1;
  int fd;
  do {
    // A signal can interrupt the open before it has done anything, so it is repeated. The mode
    // 0666 only matters for a created file and is narrowed by the process's umask.
    fd = ::open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // A directory cannot be opened as a file on the system this was designed for.
  struct stat info;
  // POSIX does open a directory for reading, so the test has to follow the open. It asks the
  // descriptor rather than the name, and so judges exactly what was opened.
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// A mode number outside the table counts as reading an existing file, here and in ShareOfMode, so
// an unknown number can neither create nor empty a file.
uint16_t AccessOfMode(int16_t mode) {
  return mode >= 0 && mode < kOpenModeCount ? kOpenModes[mode].access : kAccessRead;
}

uint16_t ShareOfMode(int16_t mode) {
  return mode >= 0 && mode < kOpenModeCount ? kOpenModes[mode].share : kShareRead;
}

// The name is built in a local buffer and output is written last. Output may therefore be the same
// buffer as name, and it is untouched when the result is null.
const char* MapFileName(char* output, const char* name) {
  if (name == nullptr) return nullptr;
  char stage[kMaxPathBuffer];
  size_t length = 0;
  stage[0] = 0;
  const char* rest = name;
  if (name[0] >= '0' && name[0] <= '9' && name[1] == ':') {
    const int drive = name[0] - '0';
    // The prefix is dropped even when no such drive exists. With "d" as drive 3, "3:\a.txt"
    // becomes "d\a.txt" and finally "d/a.txt"; without a table it becomes "/a.txt".
    if (Drives != nullptr && drive < DriveCount) {
      if (!Append(stage, &length, Drives[drive], std::strlen(Drives[drive]))) return nullptr;
    }
    rest = name + 2;
  }
  if (!Append(stage, &length, rest, std::strlen(rest))) return nullptr;
  if constexpr (build_variant::kExpandEnvironmentInNames) {
    char expanded[kMaxPathBuffer];
    // An expansion that does not fit is no failure: the name goes on with its references as
    // written.
    if (ExpandEnvironment(stage, expanded)) std::memcpy(stage, expanded, std::strlen(expanded) + 1);
  }
  size_t i = 0;
  // Comes last so that backslashes from drive texts and variable values are turned as well.
  for (; stage[i] != 0; ++i) output[i] = stage[i] == '\\' ? '/' : stage[i];
  output[i] = 0;
  return output;
}

int32_t FileOpen(const char* name, uint16_t access) {
  const uint16_t share = (access & kAccessWrite) != 0 ? 0 : kShareRead;
  return FileOpenShared(name, access, share);
}

int32_t FileOpenShared(const char* name, uint16_t access, uint16_t /*share*/) {
  return OpenMapped(name, OpenFlags(access));
}

int32_t FileCreateNew(const char* name, bool* exists) {
  *exists = false;
  char mapped[kMaxPathBuffer];
  const char* path = MapFileName(mapped, name);
  if (path == nullptr || *path == 0) return -1;
  int fd;
  do {
    // O_EXCL makes the test for an existing name and the creation one step, so two processes
    // cannot both succeed with the same name.
    fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  // Any other failure, such as a missing directory, leaves *exists false, which lets the caller
  // tell a taken name from a place where nothing can be created.
  if (fd < 0 && errno == EEXIST) *exists = true;
  return fd;
}

// Only the write bit of mode is looked at; without it, 0 means that the name exists, be it a file
// or a directory.
int16_t FileAccess(const char* name, uint16_t mode) {
  if (name == nullptr || *name == 0) return -1;
  char mapped[kMaxPathBuffer];
  const char* path = MapFileName(mapped, name);
  if (path == nullptr || *path == 0) return -1;
  struct stat info;
  if (stat(path, &info) != 0) return -1;
  // Read-only is the absence of every write permission bit; root passes access(W_OK) anywhere.
  if ((mode & kAccessWrite) != 0 && (info.st_mode & 0222) == 0) return -1;
  return 0;
}

int16_t FileDelete(const char* name) {
  char mapped[kMaxPathBuffer];
  const char* path = MapFileName(mapped, name);
  if (path == nullptr || *path == 0) return -1;
  // Removes the name only; a process that still has the file open keeps its content until it
  // closes it.
  return ::unlink(path) == 0 ? 0 : -1;
}

int16_t FileClose(int32_t handle) {
  if (handle < 0) return -1;
  // Not repeated after an interruption: Linux has released the descriptor by then, and its number
  // may already belong to another file.
  return ::close(handle) == 0 ? 0 : -1;
}

int32_t FileSeek(int32_t handle, int32_t offset, int16_t origin) {
  if (handle < 0) return -1;
  // 0 counts from the start and 2 from the end; every other origin counts from the current
  // position.
  const int whence = origin == 0 ? SEEK_SET : origin == 2 ? SEEK_END : SEEK_CUR;
  const off_t position = ::lseek(handle, offset, whence);
  if (position < 0 || position > INT32_MAX) return -1;
  return static_cast<int32_t>(position);
}

int32_t FileRead(int32_t handle, void* buffer, uint32_t count) {
  if (handle < 0) return -1;
  // The count read is answered as a signed 32-bit number, so a larger request is cut to what that
  // can express.
  if (count > INT32_MAX) count = INT32_MAX;
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(handle, static_cast<char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes that did arrive are reported rather than lost, since the file position has already
      // passed them.
      return done > 0 ? static_cast<int32_t>(done) : -1;
    }
    if (n == 0) break;
    const bool shortRead = static_cast<uint32_t>(n) < count - done;
    done += static_cast<uint32_t>(n);
    // A pipe or terminal delivers what it has; waiting for the rest would block the reader.
    if (shortRead && !FileIsDisk(handle)) break;
  }
  return static_cast<int32_t>(done);
}

// Answers the full count or -1, never a part. After a short write the loop goes on with the rest,
// 5,904 bytes when 4,096 of 10,000 were taken; after -1 some bytes may already be in the file.
int32_t FileWrite(int32_t handle, const void* buffer, uint32_t count) {
  if (handle < 0) return -1;
  if (count > INT32_MAX) count = INT32_MAX;
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(handle, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    done += static_cast<uint32_t>(n);
  }
  return static_cast<int32_t>(done);
}

// Unlike FileRead it needs no test for pipes, because pread refuses a handle that cannot seek. A
// result below count means the end of the file or an error after some bytes.
int32_t FileReadAt(int32_t handle, int32_t offset, void* buffer, uint32_t count) {
  if (handle < 0 || offset < 0) return -1;
  if (count > INT32_MAX) count = INT32_MAX;
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(handle, static_cast<char*>(buffer) + done, count - done,
                              static_cast<off_t>(offset) + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<int32_t>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return static_cast<int32_t>(done);
}

int32_t FileWriteAt(int32_t handle, int32_t offset, const void* buffer, uint32_t count) {
  if (handle < 0 || offset < 0) return -1;
  if (count > INT32_MAX) count = INT32_MAX;
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(handle, static_cast<const char*>(buffer) + done, count - done,
                               static_cast<off_t>(offset) + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    done += static_cast<uint32_t>(n);
  }
  return static_cast<int32_t>(done);
}

int32_t FileLength(int32_t handle) {
  if (handle < 0) return -1;
  if (!FileIsDisk(handle)) {
    // The newer builds answer 0; the older ones ask the platform, which has no size for a
    // pipe or console and refuses.
    if constexpr (build_variant::kSequentialNonDiskHandles) return 0;
    return -1;
  }
  struct stat info;
  if (fstat(handle, &info) != 0) return -1;
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  // Keeping the low 32 bits would show a file of 4 GB and 10 bytes as 10 bytes long, so such sizes
  // answer the largest positive number instead.
  if (size >= (uint64_t{1} << 32)) return INT32_MAX;
  // Sizes from 2 GB up to 4 GB come out negative, and callers treat them as failures.
  return static_cast<int32_t>(static_cast<uint32_t>(size));
}

int16_t FileChangeSize(int32_t handle, int32_t length) {
  if (handle < 0 || length < 0) return -1;
  // A handle that cannot seek is refused here, before the size is touched.
  if (::lseek(handle, length, SEEK_SET) < 0) return -1;
  if (::ftruncate(handle, length) != 0) return -1;
  // Truncating does not move the position, so it is set to the new end, where the next write
  // continues.
  return ::lseek(handle, 0, SEEK_END) < 0 ? -1 : 0;
}

int16_t FileFlush(int32_t handle) {
  if (handle < 0) return -1;
  // Pipes and terminals hold nothing to write to a device.
  if (!FileIsDisk(handle)) return 0;
  return ::fdatasync(handle) == 0 ? 0 : -1;
}

bool FileIsDisk(int32_t handle) {
  struct stat info;
  if (handle < 0 || fstat(handle, &info) != 0) return false;
  // Block devices count as disks: they can be read at any offset, and a short read from them is
  // worth continuing.
  return S_ISREG(info.st_mode) || S_ISBLK(info.st_mode);
}

void InitFileSystem() { InitDefaultLogicalDrives(); }

// May be called repeatedly or without a table. Afterwards MapFileName still strips drive prefixes
// but puts nothing in their place.
void TermFileSystem() {
  delete DrivePool;
  DrivePool = nullptr;
  Drives = nullptr;
  DriveCount = 0;
}

void InitDefaultLogicalDrives() { InitLogicalDrives(10, 2, nullptr); }

void InitLogicalDrives(int16_t count, int16_t maximumLength, const char* driveFile) {
  TermFileSystem();
  if (count <= 0 || maximumLength < 0) return;
  // Each entry uses maximumLength + 1 bytes and is given 9 to spare. The default table, 10 drives
  // of 2 characters, asks for 12 * 10 + 8 * 10 = 200 bytes with 8-byte pointers.
  DrivePool = new POOL((maximumLength + 10) * count + static_cast<int32_t>(sizeof(char*)) * count);
  Drives = static_cast<char**>(DrivePool->AllocRaw(static_cast<int32_t>(sizeof(char*)) * count));
  for (int16_t i = 0; i < count; ++i) {
    Drives[i] = static_cast<char*>(DrivePool->AllocRaw(maximumLength + 1));
    Drives[i][0] = 0;
  }
  DriveCount = count;
  DriveMaximumLength = maximumLength;
  // Has to follow the setting of DriveCount and DriveMaximumLength, which bound the loading loop
  // and the copied texts.
  if (driveFile != nullptr) LoadLogicalDrives(driveFile);
}

// Line n of the file, counted from 0, becomes drive n. A file with fewer lines leaves the
// remaining drives as they are, and lines beyond the table are not read.
void LoadLogicalDrives(const char* driveFile) {
  TEXT_CACHE* file = new (FilePool) TEXT_CACHE(driveFile, kOpenRead, kStandardWindow, nullptr, 1);
  char line[320];
  for (int16_t i = 0; i < DriveCount; ++i) {
    if (file->GetLine(line, sizeof line, 3) == nullptr) break;
    SetLogicalDrive(i, line);
  }
  delete file;
}

void SetLogicalDrive(int16_t index, const char* path) {
  if (Drives == nullptr || index < 0 || index >= DriveCount) return;
  CopyBounded(Drives[index], path, static_cast<uint32_t>(DriveMaximumLength));
}
