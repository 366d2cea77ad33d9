/* The public header compiles as C, and every export has the type of its ordinal's entry. The
 * checks are unevaluated, so nothing here needs the libraries. */
#include "ntds_engine.h"

/* _Generic picks 1 when the function's pointer type is compatible with the one given, and 0
   through default otherwise, so a mismatch stops compilation with the function's name in the
   message. Return type, signedness and parameter list all count. */
#define EXPECT_TYPE(function, type) \
  _Static_assert(_Generic(&(function), type: 1, default: 0), #function " has the wrong type")

EXPECT_TYPE(KorvaneVersion, void (*)(uint16_t*, uint16_t*, uint16_t*));
EXPECT_TYPE(InitializeKorvane, int16_t (*)(const char*, const char*));
EXPECT_TYPE(ShutdownKorvane, int32_t (*)(void));
EXPECT_TYPE(StartValidatingNtdsFile, int16_t (*)(const char*, uint16_t));
EXPECT_TYPE(ValidateNextNtdsRecord, int16_t (*)(void));
EXPECT_TYPE(StopValidatingNtdsFile, void (*)(void));
EXPECT_TYPE(NumNtdsMessages, uint32_t (*)(uint16_t));
EXPECT_TYPE(GetNtdsMessageEntry,
            int16_t (*)(uint32_t, uint32_t*, uint32_t, uint32_t*, char*, uint16_t));
EXPECT_TYPE(ValidateNtdsFile, int32_t (*)(const char*, const char*, uint32_t, int16_t*, uint16_t));
EXPECT_TYPE(NtdsFileVersion, int16_t (*)(char*, uint16_t));
EXPECT_TYPE(TranslateNemsisFileToNtds, void (*)(uint32_t, uint32_t));
/* An unsigned result, unlike the int16_t of its neighbours: no caller can get a negative error
   code from it. */
EXPECT_TYPE(ValidateNtdsFieldValue, uint16_t (*)(const char*));
/* The const matters to the match: the name is read through const char*, while the text is written
   through char*. */
EXPECT_TYPE(GetNtdsFieldValue, int16_t (*)(const char*, char*, uint16_t));
EXPECT_TYPE(GetNtdsMessageEntryTagName, int16_t (*)(uint32_t, char*, uint16_t));
/* MEM_DM_SCHEMA stands here without the struct keyword, so the header must provide it as a type
   name in C too. */
EXPECT_TYPE(NtdsSchema, MEM_DM_SCHEMA* (*)(void));
EXPECT_TYPE(GetNtdsSchemaXml, void (*)(const char*));
EXPECT_TYPE(StartMdmNtdsValidating, int16_t (*)(uint16_t));
EXPECT_TYPE(StopMdmNtdsValidating, void (*)(void));
EXPECT_TYPE(ValidateMdmNtdsRecord, int16_t (*)(MEM_DM_SCHEMA*));
EXPECT_TYPE(StartNtdsAggregateComputing, void (*)(uint16_t));
EXPECT_TYPE(StopNtdsAggregateComputing, void (*)(void));
EXPECT_TYPE(ClearNtdsAggregateData, void (*)(void));
/* The parameters of ValidateNtdsFile followed by one more uint16_t. */
EXPECT_TYPE(ValidateNtdsFileWithModeOptions,
            int32_t (*)(const char*, const char*, uint32_t, int16_t*, uint16_t, uint16_t));
EXPECT_TYPE(NumNtdsAggregateMessages, uint32_t (*)(uint16_t));
/* The same type as GetNtdsMessageEntry, so a host can use one pointer type for both. */
EXPECT_TYPE(GetNtdsAggregateMessageEntry,
            int16_t (*)(uint32_t, uint32_t*, uint32_t, uint32_t*, char*, uint16_t));
EXPECT_TYPE(DllEntryPoint, int32_t (*)(void*, uint32_t, void*));
