// The compiled-schema interpreter: CUSTOM_KRZ2_INTERPRETER walks the entries of NTDS.KRZ and
// MEMDM_KRZ2_INTERPRETER builds from one entry the tree of field descriptors in a caller's pool.
#pragma once

#include <cstdint>

#include "datamodel/krz2_reader.h"
#include "datamodel/schema_field_info.h"
#include "foundation/pool.h"

// Entries of the compiled schema file (header and entry table: krz2_reader.h). Every entry is a
// 16-bit code and its payload; "name" and "mask" are 16-bit lengths followed by the bytes (at
// most 255 kept); "flags" is one byte whose bit 7 is the BIU-allowed flag wherever the
// descriptor has one; "end" is a 16-bit word that must be 0.
//
//   code   payload, in order                                         descriptor
//   0-6    name, max length u16, flags, end                          string, subtype = code
//   10     name, mask, flags (bit 0 mask flag), end                  masked
//   11,12  name, max length u16, flags (bit 0 MustExist,             file name, directory name
//          bit 1 OverwriteWarning), end
//   20     name, flags (bit 0 min, bit 1 max), min u8, max u8, end   byte
//   21     name, flags, min i16, max i16, end                        short
//   22     name, flags, min i32, max i32, end                        long
//   25,26  name, places u8, flags, min f64, max f64, end             float, fixed
//   30-33  name, flags, end                                          bool, date, time, date-time
//   40     name, max size u32, flags, max line length u16,           memo
//          max lines u16, end
//   41     name, max size u32, flags, end                            blob
//   50,58  name, element count u16, flags (bit 0 keep positions),    array, list-array
//          n u16 (must be 1), the element entry
//   51     name, n u16 (must be 1), the element entry                list, no row limit
//   52     name, max rows u16, n u16 (must be 1), the element entry  list
//   53-55  name, child count c u16, c child entries                  link, aggregate, table
//   56     name, member count m u16, m entries of code 57            union (top of a load only)
//   57     member entry number u16, end                              next member of the union
//
// The two bounds of a number are always present; each counts only with its flag bit, which is
// then copied into the descriptor's range flags. Bits not named here are ignored.
inline constexpr uint16_t kEntryCodeLastString = 6;
inline constexpr uint16_t kEntryCodeMasked = 10;
inline constexpr uint16_t kEntryCodeFileName = 11;
inline constexpr uint16_t kEntryCodeDirName = 12;
inline constexpr uint16_t kEntryCodeByte = 20;
inline constexpr uint16_t kEntryCodeShort = 21;
inline constexpr uint16_t kEntryCodeLong = 22;
inline constexpr uint16_t kEntryCodeFloat = 25;
inline constexpr uint16_t kEntryCodeFixed = 26;
inline constexpr uint16_t kEntryCodeBool = 30;
inline constexpr uint16_t kEntryCodeDate = 31;
inline constexpr uint16_t kEntryCodeTime = 32;
inline constexpr uint16_t kEntryCodeDateTime = 33;
inline constexpr uint16_t kEntryCodeMemo = 40;
inline constexpr uint16_t kEntryCodeBlob = 41;
inline constexpr uint16_t kEntryCodeArray = 50;
inline constexpr uint16_t kEntryCodeList = 51;
inline constexpr uint16_t kEntryCodeBoundedList = 52;
inline constexpr uint16_t kEntryCodeLink = 53;
inline constexpr uint16_t kEntryCodeAggregate = 54;
inline constexpr uint16_t kEntryCodeTable = 55;
inline constexpr uint16_t kEntryCodeUnion = 56;
inline constexpr uint16_t kEntryCodeMember = 57;
inline constexpr uint16_t kEntryCodeListArray = 58;

inline constexpr uint8_t kEntryFlagBiu = 0x80;

// The interpreter's working memory, a private pool on the heap.
inline constexpr int32_t kInterpreterPoolSize = 50000;
// Containers inside containers and unions reached through unions, counted together. A deeper
// file fails the load instead of exhausting the stack.
inline constexpr uint16_t kMaxInterpretDepth = 200;

class CUSTOM_KRZ2_INTERPRETER : public NEW_VIA_POOL {
 public:
  // The reader is made in the interpreter's own pool.
  explicit CUSTOM_KRZ2_INTERPRETER(const char* fileName);
  // Not virtual: interpreters are deleted through their own class.
  ~CUSTOM_KRZ2_INTERPRETER();
  CUSTOM_KRZ2_INTERPRETER(const CUSTOM_KRZ2_INTERPRETER&) = delete;
  CUSTOM_KRZ2_INTERPRETER& operator=(const CUSTOM_KRZ2_INTERPRETER&) = delete;

  // Goes to the entry and processes its code: 0, or -1.
  virtual int16_t Interpret(uint32_t entry);
  virtual int16_t ProcessType(uint16_t code) = 0;

  // n entries at the current position, stopping with -1 at the first failure.
  int16_t InterpretSequence(uint16_t n);

 protected:
  KRZ2_READER* reader_;
};

class MEMDM_KRZ2_INTERPRETER final : public CUSTOM_KRZ2_INTERPRETER {
 public:
  explicit MEMDM_KRZ2_INTERPRETER(const char* fileName);

  // Builds the descriptor tree of one entry in the target pool. Answers the root, or null with
  // the target pool back at its level before the call (also for no target pool); nothing of the
  // interpreter remains.
  static SCHEMA_FIELD_INFO* LoadTable(POOL* target, const char* fileName, uint16_t entry);

  // One complete top-level interpretation into the target pool; null on failure, with
  // everything it made given back.
  SCHEMA_FIELD_INFO* InterpretRoot(uint32_t entry);
  int16_t ProcessType(uint16_t code) override;
  // Places a new descriptor as the result, an element or the next child of the current
  // container.
  int16_t AttachInfo(SCHEMA_FIELD_INFO* info);
  // Reads the n inline entries of a container; -1 when none was attached.
  int16_t ProcessChildren(SCHEMA_FIELD_INFO* container, uint16_t n);
  // Replaces the member entry numbers of the union by the member trees.
  int16_t ResolveUnionMembers(SCHEMA_UNION_INFO* unionInfo);

  void SetTargetPool(POOL* pool) { target_ = pool; }

 private:
  int16_t ReadEndWord();
  int16_t ProcessString(uint16_t code, const char* name);
  int16_t ProcessMasked(const char* name);
  int16_t ProcessPathName(uint16_t code, const char* name);
  int16_t ProcessByte(const char* name);
  int16_t ProcessShort(const char* name);
  int16_t ProcessLong(const char* name);
  int16_t ProcessPrecision(uint16_t code, const char* name);
  int16_t ProcessFlagsOnly(uint16_t code, const char* name);
  int16_t ProcessMemo(const char* name);
  int16_t ProcessBlob(const char* name);
  int16_t ProcessFixedArray(uint16_t code, const char* name);
  int16_t ProcessList(uint16_t code, const char* name);
  int16_t ProcessGroup(uint16_t code, const char* name);
  int16_t ProcessUnion(const char* name);
  int16_t ProcessMember();
  // Gives the descriptor its name and attaches it.
  int16_t NameAndAttach(SCHEMA_FIELD_INFO* info, const char* name);

  SCHEMA_FIELD_INFO* result_ = nullptr;
  SCHEMA_FIELD_INFO* current_ = nullptr;
  uint16_t childCounter_ = 0;
  POOL* target_;
  SCHEMA_UNION_INFO* unionRoot_ = nullptr;
  // The member entry numbers of the union root, in the interpreter's pool, until they are
  // resolved.
  uint16_t* unionMembers_ = nullptr;
  // The interpreter pool's used count before the member numbers were taken.
  int32_t unionMembersLevel_ = 0;
  // The entries whose top-level interpretation is under way, outermost first.
  uint32_t activeEntries_[kMaxInterpretDepth];
  uint16_t activeCount_ = 0;
  uint16_t depth_ = 0;
};
