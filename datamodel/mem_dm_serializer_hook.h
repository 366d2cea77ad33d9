// The record serializer as the data model reaches it: the parsed argument of a save or load
// command, and the entry through which a library that carries the serializer runs the commands.
#pragma once

#include <cstdint>

class MESSAGE_HANDLER;
class POOL;
class SCHEMA_FIELD;

// The file types, in the order their words ("XML", "JSON", "BIN") are looked up.
inline constexpr int32_t kLoadSaveXml = 0;
inline constexpr int32_t kLoadSaveJson = 1;
inline constexpr int32_t kLoadSaveBin = 2;
// The option text between the parentheses: at most 31 characters and a terminating zero.
inline constexpr uint32_t kLoadSaveOptionsSize = 32;

// A command argument: type word, optional "(" options ")", a colon and the file name.
struct LOAD_SAVE_ARGUMENT {
  int32_t type = -1;
  char options[kLoadSaveOptionsSize] = {};
  // Everything after the colon, in the caller's text.
  const char* fileName = nullptr;
};

// Makes a serializer in the pool on the handler, runs the save or load on the field and gives the
// serializer back (with everything its operation took from the pool): the command's result.
using MEM_DM_SERIALIZER_ENTRY = int16_t (*)(POOL* pool, MESSAGE_HANDLER* handler, bool save,
                                            SCHEMA_FIELD* field,
                                            const LOAD_SAVE_ARGUMENT& argument);

// The serializer depends on the data model, so the data model cannot call it directly: the
// library that carries it installs its entry when it is loaded, and a record whose library
// installed none refuses the commands with -1. Each library image keeps its own entry; null
// takes it away.
void InstallMemDmSerializer(MEM_DM_SERIALIZER_ENTRY entry);
MEM_DM_SERIALIZER_ENTRY InstalledMemDmSerializer();
