/* The exported functions of an engine library (libvelmora.so, libtinsark.so), in ordinal order.
 * Both builds export the same functions with the same arguments; the channel front forwards them
 * unchanged. Usable from C and C++.
 *
 * Conventions of every function:
 * - Text arguments are zero-terminated 8-bit texts, read during the call only.
 * - "buffer, size" pairs are the caller's output buffers: at most size - 1 characters and a
 *   terminating zero are written; a size of 0 receives nothing.
 * - Arguments named "unused" are accepted and ignored.
 * - The run functions (StartValidatingNtdsFile to GetNtdsAggregateMessageEntry but for
 *   NtdsFileVersion and TranslateNemsisFileToNtds) work on the library's one validation run.
 *   Called while no run is open they do nothing and answer -1 for a signed status, 0 for a count,
 *   an empty text (a buffer of size 0 excepted) and a null pointer.
 * - The library keeps its state in process-wide variables: one caller thread at a time. */
#ifndef NTDS_ENGINE_H
#define NTDS_ENGINE_H

#include <stdint.h>

#ifdef __cplusplus
class MEM_DM_SCHEMA;
extern "C" {
#else
/* The run's in-memory record; only C++ hosts compiled against the record classes can use it. */
typedef struct MEM_DM_SCHEMA MEM_DM_SCHEMA;
#endif

#if defined(__GNUC__)
#define NTDS_ENGINE_EXPORT __attribute__((visibility("default")))
#else
#define NTDS_ENGINE_EXPORT
#endif

/* 1. Writes the library's version: 2017, 1, 1. */
NTDS_ENGINE_EXPORT void KorvaneVersion(uint16_t* major, uint16_t* minor, uint16_t* build);

/* 2. Takes the data directory (compiled schema and rule files) and the directory of the run's
 * temporary files; each is kept with at most 260 characters and a trailing backslash unless
 * empty. 0 when NTDS.KRZ, NTDS.IDX, ASTEXT.IDX and INMENU.IDX exist in the data directory, -2
 * when one is missing (the paths are kept in both cases). May be called again. */
NTDS_ENGINE_EXPORT int16_t InitializeKorvane(const char* dataPath, const char* tempPath);

/* 3. Deletes NTDSFVR.NTS in the current directory: 0 when it was deleted, -1 when not. */
NTDS_ENGINE_EXPORT int32_t ShutdownKorvane(void);

/* 4. Starts a run on an NTDS XML file; messages whose type exceeds the level are dropped.
 * 0 started; -1 the file does not exist or holds no NtdsRecords element; -2 the file is not
 * well-formed XML. A start while a run is open stops the open run first. */
NTDS_ENGINE_EXPORT int16_t StartValidatingNtdsFile(const char* xmlFile, uint16_t validationLevel);

/* 5. Reads and validates the next record: 0 a record was read (its messages are available);
 * -2 the end of the records (and on every later call); -1 a read or XML error (and on every
 * later call). */
NTDS_ENGINE_EXPORT int16_t ValidateNextNtdsRecord(void);

/* 6. Ends the run, whichever way it was started, and deletes its temporary files. */
NTDS_ENGINE_EXPORT void StopValidatingNtdsFile(void);

/* 7. Messages of the current record: type 0 counts all, 1 to 4 those of that type, any other
 * type none. */
NTDS_ENGINE_EXPORT uint32_t NumNtdsMessages(uint16_t messageType);

/* 8. Message "index" (from 1) of the current record: its type, its number and its text.
 * 0, or -1 for an index out of range (both out variables then receive 0). */
NTDS_ENGINE_EXPORT int16_t GetNtdsMessageEntry(uint32_t index, uint32_t* messageType,
                                               uint32_t unused, uint32_t* messageNumber,
                                               char* text, uint16_t size);

/* 9. Validates a whole file and writes one CSV row per message to the log (seven columns:
 * FacilityId, PatientId, record number, tag, type, number, text; no header row). Answers the
 * number of records read, or the start's status (-1, -2). Sets *completed to 1 when the end of
 * the records was reached (never to 0: the caller presets it). A run still open is stopped
 * first, and none is left afterwards. */
NTDS_ENGINE_EXPORT int32_t ValidateNtdsFile(const char* xmlFile, const char* logFile,
                                            uint32_t unused, int16_t* completed,
                                            uint16_t validationLevel);

/* 10. The NTDS version declared by the last file opened in the current directory (NTDSFVR.NTS):
 * 0, or -1 with an empty text when no version is recorded. */
NTDS_ENGINE_EXPORT int16_t NtdsFileVersion(char* version, uint16_t size);

/* 11. Does nothing. */
NTDS_ENGINE_EXPORT void TranslateNemsisFileToNtds(uint32_t unused1, uint32_t unused2);

/* 12. Messages of the current record whose tag equals the name exactly (case-sensitive). */
NTDS_ENGINE_EXPORT uint16_t ValidateNtdsFieldValue(const char* fieldName);

/* 13. Text of the current record's field at the path ("[]" is a list's current row): 0, or -1
 * when no field has that path (the buffer is then left alone). */
NTDS_ENGINE_EXPORT int16_t GetNtdsFieldValue(const char* fieldPath, char* value, uint16_t size);

/* 14. Tag of message "index" (from 1) of the current record: 0, or -1 out of range. */
NTDS_ENGINE_EXPORT int16_t GetNtdsMessageEntryTagName(uint32_t index, char* tag, uint16_t size);

/* 15. The run's in-memory record, valid until the run stops; null without a run. C++ hosts call
 * it through its SCHEMA interface: see ntds_schema.h. */
NTDS_ENGINE_EXPORT MEM_DM_SCHEMA* NtdsSchema(void);

/* 16. Writes the current record as XML to the file. */
NTDS_ENGINE_EXPORT void GetNtdsSchemaXml(const char* xmlFile);

/* 17. Starts a run on records the caller fills in memory: 0. A start while a run is open stops
 * the open run first. */
NTDS_ENGINE_EXPORT int16_t StartMdmNtdsValidating(uint16_t validationLevel);

/* 18. Ends the run, as StopValidatingNtdsFile. */
NTDS_ENGINE_EXPORT void StopMdmNtdsValidating(void);

/* 19. Validates a record of the system's own record classes: its root is copied into the run's
 * record, then checked; the run's own record (the one NtdsSchema hands out) is checked as it
 * stands. 0 (-1 without a run or without a record). */
NTDS_ENGINE_EXPORT int16_t ValidateMdmNtdsRecord(MEM_DM_SCHEMA* record);

/* 20. Clears the aggregate state and messages and switches the aggregate checks on. */
NTDS_ENGINE_EXPORT void StartNtdsAggregateComputing(uint16_t unused);

/* 21. Switches the aggregate checks off. */
NTDS_ENGINE_EXPORT void StopNtdsAggregateComputing(void);

/* 22. Clears the aggregate state and messages. */
NTDS_ENGINE_EXPORT void ClearNtdsAggregateData(void);

/* 23. As ValidateNtdsFile, by mode: 0 writes no rows, 1 record rows, 2 the file-level aggregate
 * rows (first three columns "9999999999", "9999999999", "99999"), 3 both; any other mode
 * validates and writes no rows. */
NTDS_ENGINE_EXPORT int32_t ValidateNtdsFileWithModeOptions(const char* xmlFile,
                                                           const char* logFile, uint32_t unused,
                                                           int16_t* completed,
                                                           uint16_t validationLevel,
                                                           uint16_t mode);

/* 24. Number of aggregate messages. */
NTDS_ENGINE_EXPORT uint32_t NumNtdsAggregateMessages(uint16_t unused);

/* 25. Aggregate message "index" (from 1), as GetNtdsMessageEntry. */
NTDS_ENGINE_EXPORT int16_t GetNtdsAggregateMessageEntry(uint32_t index, uint32_t* messageType,
                                                        uint32_t unused,
                                                        uint32_t* messageNumber, char* text,
                                                        uint16_t size);

/* 26. The library entry routine; the library's load and unload call it with reason 1 (attach)
 * and 0 (detach). Always 1. */
NTDS_ENGINE_EXPORT int32_t DllEntryPoint(void* module, uint32_t reason, void* reserved);

#ifdef __cplusplus
}
#endif

#endif /* NTDS_ENGINE_H */
