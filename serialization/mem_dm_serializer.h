// MEM_DM_SERIALIZER: one save or load command of the record on a field, in the XML, JSON or BDM
// form: the command's options parsed, the format's reader or writer run, the outcome answered.
#pragma once

#include <cstdint>

#include "datamodel/mem_dm_serializer_hook.h"
#include "datamodel/schema_field.h"
#include "foundation/message_handler.h"
#include "foundation/pool.h"

class BASE_OPTION;

// The result of an option text that was not accepted, or was "?".
inline constexpr int16_t kSerializerBadOptions = -9;

// Made in the record's pool for one command (everything its operation takes from that pool goes
// back with it). Each operation first parses its options (table below; the order of the usage
// listing), failing with -9 and nothing else done.
//
//   operation  letter  kind     default  effect
//   XML load   n       flag     0        the root element may carry any name
//              b       flag     0        an element without data leaves its field unchanged
//   BIN load   v       integer  0        lowest data version accepted (0 to 2147483647)
//   JSON load  n       flag     0        the document may be the record's own object
//              t       flag     0        information messages for every value set
//   XML save   b       flag     1        blank fields left out
//              n       flag     1        line breaks after elements
//   BIN save   v       integer  0        data version written (0 to 2147483647)
//              s       flag     0        every scalar but memos and blobs written as text
//   JSON save  b       flag     1        blank fields left out
//              c       flag     1        the value inside {"<name>": ...}
//              f       integer  2        layout: 0 none, 1 newlines, 2 indents and newlines
//              v       integer  0        "val" wrappers: 0 always, 1 for biu fields, 2 never
//
// A load reports to a proxy on its caller's handler (the serializer's when none is given) and
// answers the reader's result, or -1 when the reader succeeded while an error was reported. A
// file the user names that cannot be read, or a BDM file that does not fit in the pool, fails
// the load with a message; a file that cannot be created fails a save with -1 and a message, and
// so does a BDM or JSON file that cannot be written to its end. Any other save answers 0: what
// the writer met in the fields is only reported.
class MEM_DM_SERIALIZER : public NEW_VIA_POOL {
 public:
  // The handler receives option errors, usage listings and save messages; it is not owned.
  explicit MEM_DM_SERIALIZER(MESSAGE_HANDLER* handler) : handler_(handler) {}

  int16_t LoadXml(SCHEMA_FIELD* field, const char* fileName, MESSAGE_HANDLER* handler,
                  const char* options);
  int16_t LoadJson(SCHEMA_FIELD* field, const char* fileName, MESSAGE_HANDLER* handler,
                   const char* options);
  int16_t LoadBin(SCHEMA_FIELD* field, const char* fileName, MESSAGE_HANDLER* handler,
                  const char* options);
  int16_t SaveXml(SCHEMA_FIELD* field, const char* fileName, const char* options);
  int16_t SaveJson(SCHEMA_FIELD* field, const char* fileName, const char* options);
  int16_t SaveBin(SCHEMA_FIELD* field, const char* fileName, const char* options);

  // The text through an options processor over the table (ended by null), letters compared
  // without regard to case: 0 or -1. The single character "?" lists the usage and answers -1.
  int16_t ProcessOptions(const char* options, BASE_OPTION** table);

  // The whole file in one block taken from the pool, its size in size; null after a message at
  // the handler when the file cannot be opened or read whole, or does not fit in the pool.
  static uint8_t* ReadWholeFile(POOL* pool, const char* fileName, uint32_t& size,
                                MESSAGE_HANDLER* handler);

  MESSAGE_HANDLER* Handler() const { return handler_; }

 private:
  // 0 when the file can be created (or opened for writing), else -1 after the message.
  int16_t CheckOutputFile(const char* fileName);

  MESSAGE_HANDLER* handler_;
};

// The command of a record: a serializer made in the pool on the handler runs the operation the
// argument names on the field, and is given back. Installed as the data model's entry.
int16_t RunMemDmSerializerCommand(POOL* pool, MESSAGE_HANDLER* handler, bool save,
                                  SCHEMA_FIELD* field, const LOAD_SAVE_ARGUMENT& argument);

// Makes the records of this library answer "SaveTo." and "LoadFrom." through the serializer.
void InstallRecordSerializer();
