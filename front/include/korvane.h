/* The exported functions of the channel front library (libkorvane.so), in ordinal order.
 * The front serves the engine functions through one of the numbered channels of the file
 * CHANNEL.DAT in its installation directory: each channel is an engine library (libvelmora.so,
 * libtinsark.so) that the front loads and binds by name. Usable from C and C++.
 *
 * Conventions of every function:
 * - Text arguments are zero-terminated 8-bit texts, read during the call only.
 * - "buffer, size" pairs are the caller's output buffers: at most size - 1 characters and a
 *   terminating zero are written; a size of 0 receives nothing.
 * - Arguments named "unused" are accepted and ignored.
 * - Ordinals 1 and 6 to 27 are the engine's functions (ntds_engine.h), forwarded unchanged to the
 *   open channel's engine, which gives the results. While no channel is open, and before
 *   InitializeKorvane or after ShutdownKorvane, the null channel answers instead: -11 for a
 *   signed status (buffers and out variables untouched) and for ValidateNtdsFieldValue's
 *   16-bit count (65525), 0 for the other counts, a null pointer, nothing done;
 *   NtdsFileVersion and GetNtdsFieldValue also write an empty text.
 * - One caller thread at a time. */
#ifndef KORVANE_H
#define KORVANE_H

#include <stdint.h>

#ifdef __cplusplus
class MEM_DM_SCHEMA;
extern "C" {
#else
/* The run's in-memory record; only C++ hosts compiled against the record classes can use it. */
typedef struct MEM_DM_SCHEMA MEM_DM_SCHEMA;
#endif

#if defined(__GNUC__)
#define KORVANE_EXPORT __attribute__((visibility("default")))
#else
#define KORVANE_EXPORT
#endif

/* Status codes of the front's own functions: -20 no such channel, or CloseNtdsChannel with none
 * open; -21 a channel is already open; -22 the channel is not ready (its library or engine
 * failed, or it is loaded but not initialised). */
#define KORVANE_NO_SUCH_CHANNEL (-20)
#define KORVANE_CHANNEL_OPEN (-21)
#define KORVANE_CHANNEL_NOT_READY (-22)
/* The null channel's answer to a run function while no channel is open. */
#define KORVANE_NULL_CHANNEL (-11)

/* 1. The open channel's engine version (2017, 1, 1); 2, 0, 0 while no channel is open. A null
 * pointer receives nothing. */
KORVANE_EXPORT void KorvaneVersion(uint16_t* major, uint16_t* minor, uint16_t* build);

/* 2. Reads CHANNEL.DAT in the installation directory and, as its "Config" section says
 * ("AutoLoad", "AutoInit", both on by default), loads the engine library of every channel and
 * initialises it with the channel directory as data path and workingPath as temporary path.
 * Always 0: a missing or damaged CHANNEL.DAT ends the process through the fatal-error routine
 * ("FATAL ERROR" on standard error, exit code 1). A second call makes a new channel manager; the
 * earlier one and the libraries it loaded stay until the process ends. */
KORVANE_EXPORT int16_t InitializeKorvane(const char* installationDirectory,
                                         const char* workingPath);

/* 3. Shuts down every initialised engine (last channel first) and unloads the libraries. */
KORVANE_EXPORT void ShutdownKorvane(void);

/* 4. Makes a channel current for the whole process: 0; -20 no such channel; -21 a channel is
 * already open; -22 the channel is not ready. With "AutoLoad" off the channel is loaded and
 * initialised when it is first opened. */
KORVANE_EXPORT int16_t OpenNtdsChannel(uint16_t channel);

/* 5. The null channel becomes current again: 0, or -20 when no channel is open. The engine stays
 * loaded and initialised, and its run (if any) stays open. */
KORVANE_EXPORT int16_t CloseNtdsChannel(void);

/* 6 to 27: the engine functions of ntds_engine.h (ordinals 4 to 25 there), same arguments and
 * results. */
KORVANE_EXPORT int16_t StartValidatingNtdsFile(const char* xmlFile, uint16_t validationLevel);
KORVANE_EXPORT int16_t ValidateNextNtdsRecord(void);
KORVANE_EXPORT void StopValidatingNtdsFile(void);
KORVANE_EXPORT uint32_t NumNtdsMessages(uint16_t messageType);
KORVANE_EXPORT int16_t GetNtdsMessageEntry(uint32_t index, uint32_t* messageType,
                                           uint32_t unused, uint32_t* messageNumber, char* text,
                                           uint16_t size);
KORVANE_EXPORT int32_t ValidateNtdsFile(const char* xmlFile, const char* logFile,
                                        uint32_t unused, int16_t* completed,
                                        uint16_t validationLevel);
KORVANE_EXPORT int16_t NtdsFileVersion(char* version, uint16_t size);
KORVANE_EXPORT void TranslateNemsisFileToNtds(uint32_t unused1, uint32_t unused2);
KORVANE_EXPORT uint16_t ValidateNtdsFieldValue(const char* fieldName);
KORVANE_EXPORT int16_t GetNtdsFieldValue(const char* fieldPath, char* value, uint16_t size);
KORVANE_EXPORT int16_t GetNtdsMessageEntryTagName(uint32_t index, char* tag, uint16_t size);
KORVANE_EXPORT MEM_DM_SCHEMA* NtdsSchema(void);
KORVANE_EXPORT void GetNtdsSchemaXml(const char* xmlFile);
KORVANE_EXPORT int16_t StartMdmNtdsValidating(uint16_t validationLevel);
KORVANE_EXPORT void StopMdmNtdsValidating(void);
KORVANE_EXPORT int16_t ValidateMdmNtdsRecord(MEM_DM_SCHEMA* record);
KORVANE_EXPORT void StartNtdsAggregateComputing(uint16_t unused);
KORVANE_EXPORT void StopNtdsAggregateComputing(void);
KORVANE_EXPORT void ClearNtdsAggregateData(void);
KORVANE_EXPORT int32_t ValidateNtdsFileWithModeOptions(const char* xmlFile, const char* logFile,
                                                       uint32_t unused, int16_t* completed,
                                                       uint16_t validationLevel, uint16_t mode);
KORVANE_EXPORT uint32_t NumNtdsAggregateMessages(uint16_t unused);
KORVANE_EXPORT int16_t GetNtdsAggregateMessageEntry(uint32_t index, uint32_t* messageType,
                                                    uint32_t unused, uint32_t* messageNumber,
                                                    char* text, uint16_t size);

/* 28. The library entry routine; the library's load and unload call it with reason 1 (attach)
 * and 0 (detach). Always 1. */
KORVANE_EXPORT int32_t DllEntryPoint(void* module, uint32_t reason, void* reserved);

#ifdef __cplusplus
}
#endif

#endif /* KORVANE_H */
