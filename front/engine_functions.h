// The 25 functions of an engine library as the front binds them: their pointer types, with the
// arguments and results of ntds_engine.h, and their exported names in the engine's ordinal order.
#pragma once

#include <cstdint>

// Describes the engine's interface twice over: as function pointer types for calling it, and as a
// macro list from which tables are generated. A list entry's position is its ordinal, and its name
// plus "Function" is its pointer type, so a macro applied to the list can paste together the
// matching type, as the signature check does. The front's export table refers to the same
// positions: its engine ordinal 4 is StartValidatingNtdsFile, the fourth entry. A new function
// therefore needs a pointer type, a list entry and a higher count, and inserting it anywhere but
// at the end renumbers those after it. MEM_DM_SCHEMA is only passed by pointer, so its declaration
// suffices.
class MEM_DM_SCHEMA;

using KorvaneVersionFunction = void (*)(uint16_t* major, uint16_t* minor, uint16_t* build);
using InitializeKorvaneFunction = int16_t (*)(const char* dataPath, const char* tempPath);
using ShutdownKorvaneFunction = int32_t (*)();
using StartValidatingNtdsFileFunction = int16_t (*)(const char* xmlFile, uint16_t level);
using ValidateNextNtdsRecordFunction = int16_t (*)();
using StopValidatingNtdsFileFunction = void (*)();
using NumNtdsMessagesFunction = uint32_t (*)(uint16_t messageType);
using GetNtdsMessageEntryFunction = int16_t (*)(uint32_t index, uint32_t* messageType,
                                                uint32_t unused, uint32_t* messageNumber,
                                                char* text, uint16_t size);
using ValidateNtdsFileFunction = int32_t (*)(const char* xmlFile, const char* logFile,
                                             uint32_t unused, int16_t* completed, uint16_t level);
using NtdsFileVersionFunction = int16_t (*)(char* version, uint16_t size);
using TranslateNemsisFileToNtdsFunction = void (*)(uint32_t unused1, uint32_t unused2);
using ValidateNtdsFieldValueFunction = uint16_t (*)(const char* fieldName);
using GetNtdsFieldValueFunction = int16_t (*)(const char* fieldPath, char* value, uint16_t size);
using GetNtdsMessageEntryTagNameFunction = int16_t (*)(uint32_t index, char* tag, uint16_t size);
using NtdsSchemaFunction = MEM_DM_SCHEMA* (*)();
using GetNtdsSchemaXmlFunction = void (*)(const char* xmlFile);
using StartMdmNtdsValidatingFunction = int16_t (*)(uint16_t level);
using StopMdmNtdsValidatingFunction = void (*)();
using ValidateMdmNtdsRecordFunction = int16_t (*)(MEM_DM_SCHEMA* record);
using StartNtdsAggregateComputingFunction = void (*)(uint16_t unused);
using StopNtdsAggregateComputingFunction = void (*)();
using ClearNtdsAggregateDataFunction = void (*)();
using ValidateNtdsFileWithModeOptionsFunction = int32_t (*)(const char* xmlFile,
                                                            const char* logFile, uint32_t unused,
                                                            int16_t* completed, uint16_t level,
                                                            uint16_t mode);
using NumNtdsAggregateMessagesFunction = uint32_t (*)(uint16_t unused);
using GetNtdsAggregateMessageEntryFunction = int16_t (*)(uint32_t index, uint32_t* messageType,
                                                         uint32_t unused, uint32_t* messageNumber,
                                                         char* text, uint16_t size);

// X(name) for each engine function in ordinal order (1 to 25): the one list from which the bound
// addresses and the names they are bound by are made, so that the two cannot drift apart.
#define NTDS_FOR_EACH_ENGINE_FUNCTION(X) \
  X(KorvaneVersion)                      \
  X(InitializeKorvane)                   \
  X(ShutdownKorvane)                     \
  X(StartValidatingNtdsFile)             \
  X(ValidateNextNtdsRecord)              \
  X(StopValidatingNtdsFile)              \
  X(NumNtdsMessages)                     \
  X(GetNtdsMessageEntry)                 \
  X(ValidateNtdsFile)                    \
  X(NtdsFileVersion)                     \
  X(TranslateNemsisFileToNtds)           \
  X(ValidateNtdsFieldValue)              \
  X(GetNtdsFieldValue)                   \
  X(GetNtdsMessageEntryTagName)          \
  X(NtdsSchema)                          \
  X(GetNtdsSchemaXml)                    \
  X(StartMdmNtdsValidating)              \
  X(StopMdmNtdsValidating)               \
  X(ValidateMdmNtdsRecord)               \
  X(StartNtdsAggregateComputing)         \
  X(StopNtdsAggregateComputing)          \
  X(ClearNtdsAggregateData)              \
  X(ValidateNtdsFileWithModeOptions)     \
  X(NumNtdsAggregateMessages)            \
  X(GetNtdsAggregateMessageEntry)

// Must equal the number of list entries, because it sizes the name array. With one entry more than
// the count the array has too many initializers and the build stops; with one entry fewer it still
// compiles, and the last element, index 24, is a null pointer. Code that loops up to this count
// relies on the two agreeing.
inline constexpr int kEngineFunctionCount = 25;

// Turns an entry's spelling into a string literal, with the comma that separates array elements,
// so the list must spell each name exactly as the library exports it. X(KorvaneVersion) becomes
// "KorvaneVersion" at index 0, ordinal 1, and GetNtdsAggregateMessageEntry lands at index 24,
// ordinal 25. The comma after the last element is allowed in an initializer list. The macro is
// undefined after its one use, so it does not reach the files that include this header.
#define NTDS_ENGINE_FUNCTION_NAME(name) #name,
// The exported names, entry i holding ordinal i + 1.
inline constexpr const char* kEngineFunctionNames[kEngineFunctionCount] = {
    NTDS_FOR_EACH_ENGINE_FUNCTION(NTDS_ENGINE_FUNCTION_NAME)};
#undef NTDS_ENGINE_FUNCTION_NAME
