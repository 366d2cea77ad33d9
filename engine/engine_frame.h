// The engine library's process-wide state (pools, data and temporary directories, the one run),
// the routines that set it up at load and take it down at unload, and the naming of its files.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

class QRV_VALIDATOR;

// The pool of every object of a validation run.
inline constexpr int32_t kSessionPoolSize = 1500000;

// A directory given to the library keeps at most this many characters of the caller's text; a
// backslash is appended unless it is empty or already ends with a separator.
inline constexpr uint32_t kMaxGivenPathLength = 260;
inline constexpr uint32_t kStoredPathSize = kMaxGivenPathLength + 2;
// A stored directory followed by a file name: room for the longest stored directory and a name
// of 249 characters.
inline constexpr uint32_t kEngineFilePathSize = 512;
using ENGINE_FILE_PATH = char[kEngineFilePathSize];

// The file in the current directory that holds the NTDS version of the last file opened.
inline constexpr const char* kVersionFileName = "NTDSFVR.NTS";

// Each loaded library image has its own copy of all of these (hidden symbols, -Bsymbolic).
extern POOL* SessionPool;
extern char DataPath[kStoredPathSize];
extern char TempPath[kStoredPathSize];
// The library's one validation run, or none.
extern QRV_VALIDATOR* CurrentValidator;

// The required data files, in the order they are checked, ended by an empty entry.
extern const char* const RequiredDataFiles[];

// What the library's load and unload do, in this order: the global pool, the file pool, the file
// layer, the message handler (the debug log when lcl\debug.flg exists), the session pool, and in
// the build that carries it the record serializer's entry; the unload releases them in reverse
// order, with the syntax checker's shared tables after the session pool. Objects left in the
// session pool (a run never stopped) are dropped with it, their destructors not run.
void EngineProcessAttach();
void EngineProcessDetach();

// Texts come from callers: an absent one counts as empty.
inline const char* GivenText(const char* text) { return text != nullptr ? text : ""; }

// Stores a directory as the library keeps DataPath and TempPath (see kMaxGivenPathLength); an
// absent text counts as empty.
void StoreDirectory(char* stored, const char* directory);

// DataPath followed by the name. A result that does not fit is answered as the empty text, which
// names no file, rather than cut, which could name another one.
char* MakeDataFilePath(const char* name, ENGINE_FILE_PATH& output);

// 1 when every file of the list (ended by an empty entry) exists in the directory, 0 at the first
// missing one. A name is cut to the room the 512-byte work buffer leaves.
int16_t AllFilesExist(const char* directory, const char* const* names);
int16_t CheckRequiredDataFiles();
