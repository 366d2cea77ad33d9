/* For C++ hosts that work on the record NtdsSchema hands out: the engine exports together with
 * SCHEMA, the record's interface, whose virtual operations keep their slot order
 * (datamodel/schema.h). Hosts compile with this directory and the source root on their include
 * path; nothing else of the engine is needed to call the record through SCHEMA. */
#ifndef NTDS_SCHEMA_H
#define NTDS_SCHEMA_H

#ifndef __cplusplus
#error "ntds_schema.h is for C++ hosts; C hosts include ntds_engine.h"
#endif

#include "datamodel/schema.h"
#include "ntds_engine.h"

/* The record is a MEM_DM_SCHEMA, whose only and first base is SCHEMA, so the record's address is
 * that of its SCHEMA interface; a null record gives a null interface. The host never deletes the
 * record: it belongs to the run and is valid until the run stops. */
inline SCHEMA* NtdsSchemaInterface(MEM_DM_SCHEMA* record) {
  return reinterpret_cast<SCHEMA*>(record);
}

#endif /* NTDS_SCHEMA_H */
