// The compiled-schema interpreter: entry codes to field descriptors, with every read checked for
// the end of the file and every failed load given back to the caller's pool.
#include "datamodel/krz2_interpreter.h"

#include "foundation/fatal_error.h"

namespace {

// Turns one numbered entry of a compiled schema file into a tree of field descriptors in a
// caller's pool. LoadTable runs a short-lived interpreter whose InterpretRoot seeks to the entry
// and hands its code to ProcessType, which picks the method that reads the payload, makes the
// descriptor and attaches it. Containers recurse through ProcessChildren, with current_ and
// childCounter_ telling AttachInfo where the next descriptor belongs. All methods share one reader
// position, so payloads must be read completely and in file order. A union first gathers the entry
// numbers of its members and loads them afterwards. Failures travel up as -1, and InterpretRoot
// then releases what was made.
uint16_t BiuOf(uint8_t flags) { return (flags & kEntryFlagBiu) != 0 ? 1 : 0; }
// Drops the other bits, so the BIU flag does not end up in the range flags: 0x81 gives 0x01, a
// minimum without a maximum.
uint8_t RangeOf(uint8_t flags) { return flags & (kRangeHasMinimum | kRangeHasMaximum); }

// The bounds of a ranged descriptor, each only where its flag is set.
template <typename INFO, typename T>
void SetRange(INFO* info, uint8_t flags, T minimum, T maximum) {
  // The flags are stored first because the two questions below are put to the descriptor itself.
  info->rangeFlags = RangeOf(flags);
  if (info->HasMinimum()) info->minimum = minimum;
  if (info->HasMaximum()) info->maximum = maximum;
}

}  // namespace

CUSTOM_KRZ2_INTERPRETER::CUSTOM_KRZ2_INTERPRETER(const char* fileName) {
  reader_ = new (PoolOf(this)) KRZ2_READER(fileName);
}

CUSTOM_KRZ2_INTERPRETER::~CUSTOM_KRZ2_INTERPRETER() { delete reader_; }

// Moves the shared reader to the entry, wherever it stood before. A caller that is still in the
// middle of another entry would lose its place.
int16_t CUSTOM_KRZ2_INTERPRETER::Interpret(uint32_t entry) {
  if (reader_->SeekEntry(entry) < 0) return -1;
  uint16_t code = 0;
  if (reader_->ReadU16(code) < 0) return -1;
  return ProcessType(code);
}

// Relies on ProcessType leaving the reader just behind the entry it handled, since the next code
// is read from there. With n = 0 nothing is read and the answer is 0; ProcessChildren is what
// rejects an empty container.
int16_t CUSTOM_KRZ2_INTERPRETER::InterpretSequence(uint16_t n) {
  for (uint16_t i = 0; i < n; ++i) {
    uint16_t code = 0;
    if (reader_->ReadU16(code) < 0) return -1;
    if (ProcessType(code) < 0) return -1;
  }
  return 0;
}

// The target starts out as the interpreter's own pool, and LoadTable replaces it before
// interpreting. InterpretRoot has to treat the case where both are the same pool separately.
MEMDM_KRZ2_INTERPRETER::MEMDM_KRZ2_INTERPRETER(const char* fileName)
    : CUSTOM_KRZ2_INTERPRETER(fileName), target_(PoolOf(this)) {}

SCHEMA_FIELD_INFO* MEMDM_KRZ2_INTERPRETER::LoadTable(POOL* target, const char* fileName,
                                                     uint16_t entry) {
  // Descriptors made in the interpreter's own pool would go with it.
  if (target == nullptr) return nullptr;
  // Two pools are in play: the reader and the union member numbers live in this private one, while
  // the descriptors go to the target and so outlive it.
  POOL* privatePool = new POOL(kInterpreterPoolSize);
  MEMDM_KRZ2_INTERPRETER* interpreter = new (privatePool) MEMDM_KRZ2_INTERPRETER(fileName);
  interpreter->SetTargetPool(target);
  SCHEMA_FIELD_INFO* root = interpreter->InterpretRoot(entry);
  // The interpreter lies inside the private pool, so its destructor, which deletes the reader,
  // must run before the pool is deleted.
  delete interpreter;
  delete privatePool;
  return root;
}

// Runs once for the requested entry and again, nested, for each union member. Entries are refused
// only while they are still active: if union 5 lists entry 7 and 7 is a union listing 5, the
// second 5 is found in the list and the load fails, but two members may both name entry 9, because
// the first has left the list by then.
SCHEMA_FIELD_INFO* MEMDM_KRZ2_INTERPRETER::InterpretRoot(uint32_t entry) {
  // An entry that leads back to itself through union members would recurse without end. Every
  // active entry also counts in the depth, so the depth check bounds activeEntries_ as well.
  if (depth_ >= kMaxInterpretDepth) return nullptr;
  for (uint16_t i = 0; i < activeCount_; ++i) {
    if (activeEntries_[i] == entry) return nullptr;
  }
  activeEntries_[activeCount_++] = entry;
  ++depth_;
  // Everything this interpretation makes lies above this level, also a descriptor that failed
  // before it was attached anywhere.
  const int32_t level = target_->Used();
  result_ = nullptr;
  unionRoot_ = nullptr;
  // With no current container, the first descriptor becomes the result, and a union is accepted.
  current_ = nullptr;
  childCounter_ = 0;
  int16_t status = Interpret(entry);
  // Tests the union and not the status, because a union that failed halfway through its member
  // entries has still taken space for the numbers, which must be given back.
  if (unionRoot_ != nullptr) {
    // The member interpretations below overwrite the union state with their own.
    const int32_t membersLevel = unionMembersLevel_;
    if (status >= 0) status = ResolveUnionMembers(unionRoot_);
    // Nested unions have given their numbers back already, so this union's are on top; unless
    // the descriptors are made in the interpreter's own pool too, where they lie above them.
    if (target_ != PoolOf(this)) PoolOf(this)->ReleaseTo(membersLevel);
    unionMembers_ = nullptr;
  }
  --depth_;
  --activeCount_;
  // The depth and the active list are already restored here, so a failed member leaves both as its
  // outer union had them.
  if (status < 0) {
    target_->ReleaseTo(level);
    // The result may point at a descriptor that has just been released.
    result_ = nullptr;
    return nullptr;
  }
  return result_;
}

// Answers -1 both at the end of the file and for a word other than 0, so a payload read out of
// step is likely to be caught here. The methods for simple fields call it before they make a
// descriptor.
int16_t MEMDM_KRZ2_INTERPRETER::ReadEndWord() {
  uint16_t end = 0;
  if (reader_->ReadU16(end) < 0) return -1;
  return end == 0 ? 0 : -1;
}

// Must be called while current_ is still the parent. Containers therefore call it before
// ProcessChildren, which makes the container itself the current one.
int16_t MEMDM_KRZ2_INTERPRETER::NameAndAttach(SCHEMA_FIELD_INFO* info, const char* name) {
  info->SetName(name);
  return AttachInfo(info);
}

// Expects the reader just behind the code. Failures in the payload answer -1, but an unknown code
// does not return to the caller at all.
int16_t MEMDM_KRZ2_INTERPRETER::ProcessType(uint16_t code) {
  // The name is read inside each case, after the code is known: an unknown code ends the
  // process before anything of its payload is read.
  char name[kMaxFieldNameLength + 1];
  auto readName = [&] { return reader_->ReadName(name, sizeof name) != nullptr; };
  static_assert(kEntryCodeLastString == 6, "the string cases list the subtypes 0 to 6");
  switch (code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
      return readName() ? ProcessString(code, name) : -1;
    case kEntryCodeMasked:
      return readName() ? ProcessMasked(name) : -1;
    case kEntryCodeFileName:
    case kEntryCodeDirName:
      return readName() ? ProcessPathName(code, name) : -1;
    case kEntryCodeByte:
      return readName() ? ProcessByte(name) : -1;
    case kEntryCodeShort:
      return readName() ? ProcessShort(name) : -1;
    case kEntryCodeLong:
      return readName() ? ProcessLong(name) : -1;
    case kEntryCodeFloat:
    case kEntryCodeFixed:
      return readName() ? ProcessPrecision(code, name) : -1;
    case kEntryCodeBool:
    case kEntryCodeDate:
    case kEntryCodeTime:
    case kEntryCodeDateTime:
      return readName() ? ProcessFlagsOnly(code, name) : -1;
    case kEntryCodeMemo:
      return readName() ? ProcessMemo(name) : -1;
    case kEntryCodeBlob:
      return readName() ? ProcessBlob(name) : -1;
    case kEntryCodeArray:
    case kEntryCodeListArray:
      return readName() ? ProcessFixedArray(code, name) : -1;
    case kEntryCodeList:
    case kEntryCodeBoundedList:
      return readName() ? ProcessList(code, name) : -1;
    case kEntryCodeLink:
    case kEntryCodeAggregate:
    case kEntryCodeTable:
      return readName() ? ProcessGroup(code, name) : -1;
    case kEntryCodeUnion:
      return readName() ? ProcessUnion(name) : -1;
    case kEntryCodeMember:
      // A member entry has no name.
      return ProcessMember();
    default:
      FatalError("ProcessType: Unknown type(%u)", static_cast<unsigned>(code));
  }
}

// Also shows the pattern of the simple fields below: read the whole payload with its end word,
// make the descriptor in the target pool, set its flags, then name and attach it.
int16_t MEMDM_KRZ2_INTERPRETER::ProcessString(uint16_t code, const char* name) {
  uint16_t maxLength = 0;
  uint8_t flags = 0;
  if (reader_->ReadU16(maxLength) < 0 || reader_->ReadU8(flags) < 0 || ReadEndWord() < 0) {
    return -1;
  }
  SCHEMA_STRING_FIELD_INFO* info = new (target_) SCHEMA_STRING_FIELD_INFO(maxLength, code);
  info->biuAllowed = BiuOf(flags);
  return NameAndAttach(info, name);
}

int16_t MEMDM_KRZ2_INTERPRETER::ProcessMasked(const char* name) {
  char mask[kMaxFieldNameLength + 1];
  uint8_t flags = 0;
  if (reader_->ReadName(mask, sizeof mask) == nullptr || reader_->ReadU8(flags) < 0 ||
      ReadEndWord() < 0) {
    return -1;
  }
  // One byte carries both flags: 0x81 sets the mask flag from bit 0 and allows BIU from bit 7.
  SCHEMA_MASKED_FIELD_INFO* info = new (target_) SCHEMA_MASKED_FIELD_INFO(mask, flags & 1);
  info->biuAllowed = BiuOf(flags);
  return NameAndAttach(info, name);
}

int16_t MEMDM_KRZ2_INTERPRETER::ProcessPathName(uint16_t code, const char* name) {
  uint16_t maxLength = 0;
  uint8_t flags = 0;
  if (reader_->ReadU16(maxLength) < 0 || reader_->ReadU8(flags) < 0 || ReadEndWord() < 0) {
    return -1;
  }
  // For flags 0x82 this gives mustExist 0 and overwriteWarning 1, and BiuOf below gives 1.
  const uint16_t mustExist = flags & 1;
  const uint16_t overwriteWarning = (flags >> 1) & 1;
  SCHEMA_BASE_STRING_FIELD_INFO* info;
  if (code == kEntryCodeFileName) {
    info = new (target_) SCHEMA_FILENAME_FIELD_INFO(maxLength, mustExist, overwriteWarning);
  } else {
    info = new (target_) SCHEMA_DIRNAME_FIELD_INFO(maxLength, mustExist, overwriteWarning);
  }
  info->biuAllowed = BiuOf(flags);
  return NameAndAttach(info, name);
}

int16_t MEMDM_KRZ2_INTERPRETER::ProcessByte(const char* name) {
  uint8_t flags = 0;
  uint8_t minimum = 0;
  uint8_t maximum = 0;
  if (reader_->ReadU8(flags) < 0 || reader_->ReadU8(minimum) < 0 || reader_->ReadU8(maximum) < 0 ||
      ReadEndWord() < 0) {
    return -1;
  }
  SCHEMA_BYTE_FIELD_INFO* info = new (target_) SCHEMA_BYTE_FIELD_INFO();
  info->biuAllowed = BiuOf(flags);
  SetRange(info, flags, minimum, maximum);
  return NameAndAttach(info, name);
}

int16_t MEMDM_KRZ2_INTERPRETER::ProcessShort(const char* name) {
  uint8_t flags = 0;
  int16_t minimum = 0;
  int16_t maximum = 0;
  if (reader_->ReadU8(flags) < 0 || reader_->ReadI16(minimum) < 0 ||
      reader_->ReadI16(maximum) < 0 || ReadEndWord() < 0) {
    return -1;
  }
  SCHEMA_SHORT_FIELD_INFO* info = new (target_) SCHEMA_SHORT_FIELD_INFO();
  info->biuAllowed = BiuOf(flags);
  SetRange(info, flags, minimum, maximum);
  return NameAndAttach(info, name);
}

int16_t MEMDM_KRZ2_INTERPRETER::ProcessLong(const char* name) {
  uint8_t flags = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  if (reader_->ReadU8(flags) < 0 || reader_->ReadI32(minimum) < 0 ||
      reader_->ReadI32(maximum) < 0 || ReadEndWord() < 0) {
    return -1;
  }
  SCHEMA_LONG_FIELD_INFO* info = new (target_) SCHEMA_LONG_FIELD_INFO();
  info->biuAllowed = BiuOf(flags);
  SetRange(info, flags, minimum, maximum);
  return NameAndAttach(info, name);
}

// The two kinds share one payload layout but are finished in separate branches, because SetRange
// needs the concrete descriptor type.
int16_t MEMDM_KRZ2_INTERPRETER::ProcessPrecision(uint16_t code, const char* name) {
  uint8_t places = 0;
  uint8_t flags = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  if (reader_->ReadU8(places) < 0 || reader_->ReadU8(flags) < 0 ||
      reader_->ReadDouble(minimum) < 0 || reader_->ReadDouble(maximum) < 0 || ReadEndWord() < 0) {
    return -1;
  }
  if (code == kEntryCodeFloat) {
    SCHEMA_FLOAT_FIELD_INFO* info = new (target_) SCHEMA_FLOAT_FIELD_INFO(places);
    info->biuAllowed = BiuOf(flags);
    SetRange(info, flags, minimum, maximum);
    return NameAndAttach(info, name);
  }
  SCHEMA_FIXED_FIELD_INFO* info = new (target_) SCHEMA_FIXED_FIELD_INFO(places);
  info->biuAllowed = BiuOf(flags);
  SetRange(info, flags, minimum, maximum);
  return NameAndAttach(info, name);
}

int16_t MEMDM_KRZ2_INTERPRETER::ProcessFlagsOnly(uint16_t code, const char* name) {
  uint8_t flags = 0;
  if (reader_->ReadU8(flags) < 0 || ReadEndWord() < 0) return -1;
  SCHEMA_BIU_FIELD_INFO* info;
  switch (code) {
    case kEntryCodeBool:
      info = new (target_) SCHEMA_BOOL_FIELD_INFO(0);
      break;
    case kEntryCodeDate:
      info = new (target_) SCHEMA_DATE_FIELD_INFO();
      break;
    case kEntryCodeTime:
      info = new (target_) SCHEMA_TIME_FIELD_INFO();
      break;
    // ProcessType sends four codes here, so the default stands for date-time. A new code routed to
    // this method needs its own case, or it would silently become a date-time field.
    default:
      info = new (target_) SCHEMA_DATE_TIME_FIELD_INFO();
      break;
  }
  info->biuAllowed = BiuOf(flags);
  return NameAndAttach(info, name);
}

int16_t MEMDM_KRZ2_INTERPRETER::ProcessMemo(const char* name) {
  uint32_t maxSize = 0;
  uint8_t flags = 0;
  uint16_t maxLineLength = 0;
  uint16_t maxLines = 0;
  // The flags lie between the size and the line limits in the file, so the reads cannot be
  // regrouped to match the constructor's arguments.
  if (reader_->ReadU32(maxSize) < 0 || reader_->ReadU8(flags) < 0 ||
      reader_->ReadU16(maxLineLength) < 0 || reader_->ReadU16(maxLines) < 0 || ReadEndWord() < 0) {
    return -1;
  }
  SCHEMA_MEMO_FIELD_INFO* info =
      new (target_) SCHEMA_MEMO_FIELD_INFO(maxSize, maxLineLength, maxLines);
  info->biuAllowed = BiuOf(flags);
  return NameAndAttach(info, name);
}

int16_t MEMDM_KRZ2_INTERPRETER::ProcessBlob(const char* name) {
  uint32_t maxSize = 0;
  uint8_t flags = 0;
  if (reader_->ReadU32(maxSize) < 0 || reader_->ReadU8(flags) < 0 || ReadEndWord() < 0) {
    return -1;
  }
  SCHEMA_BLOB_FIELD_INFO* info = new (target_) SCHEMA_BLOB_FIELD_INFO(maxSize);
  info->biuAllowed = BiuOf(flags);
  return NameAndAttach(info, name);
}

// The element count is the length of the array, while n counts the entries that describe its
// element. That n is 1 is not tested here: with 0 ProcessChildren fails because nothing was
// attached, and with 2 AttachInfo refuses the second at slot 1.
int16_t MEMDM_KRZ2_INTERPRETER::ProcessFixedArray(uint16_t code, const char* name) {
  uint16_t elementCount = 0;
  uint8_t flags = 0;
  uint16_t n = 0;
  if (reader_->ReadU16(elementCount) < 0 || reader_->ReadU8(flags) < 0 || reader_->ReadU16(n) < 0) {
    return -1;
  }
  SCHEMA_FIELD_INFO* info;
  if (code == kEntryCodeArray) {
    // The element is null until AttachInfo fills it in from the entry that follows.
    SCHEMA_ARRAY_FIELD_INFO* array = new (target_) SCHEMA_ARRAY_FIELD_INFO(nullptr, elementCount);
    array->keepPositions = flags & 1;
    info = array;
  } else {
    SCHEMA_LIST_ARRAY_FIELD_INFO* array =
        new (target_) SCHEMA_LIST_ARRAY_FIELD_INFO(nullptr, elementCount);
    array->keepPositions = flags & 1;
    info = array;
  }
  if (NameAndAttach(info, name) < 0) return -1;
  return ProcessChildren(info, n);
}

int16_t MEMDM_KRZ2_INTERPRETER::ProcessList(uint16_t code, const char* name) {
  uint16_t maxRows = 0;
  uint16_t n = 0;
  // The row limit is present for the bounded code alone; for the other it stays 0, which stands
  // for no limit.
  if (code == kEntryCodeBoundedList && reader_->ReadU16(maxRows) < 0) return -1;
  if (reader_->ReadU16(n) < 0) return -1;
  SCHEMA_LIST_FIELD_INFO* info = new (target_) SCHEMA_LIST_FIELD_INFO(nullptr);
  info->maxRows = maxRows;
  if (NameAndAttach(info, name) < 0) return -1;
  return ProcessChildren(info, n);
}

// The child count both sizes the child array and says how many entries are read, so the slots are
// filled exactly when all of them succeed. A count of 0 fails in ProcessChildren.
int16_t MEMDM_KRZ2_INTERPRETER::ProcessGroup(uint16_t code, const char* name) {
  uint16_t childCount = 0;
  if (reader_->ReadU16(childCount) < 0) return -1;
  SCHEMA_FIELD_INFO_CONTAINER* info;
  // A damaged count fails the load here rather than exhausting the target pool. The three
  // classes add nothing to the container, so one size serves them all.
  static_assert(sizeof(SCHEMA_LINK_FIELD_INFO) == sizeof(SCHEMA_TABLE_INFO) &&
                sizeof(SCHEMA_AGGREGATE_FIELD_INFO) == sizeof(SCHEMA_TABLE_INFO));
  if (!SCHEMA_FIELD_INFO_CONTAINER::FitsInPool(target_, sizeof(SCHEMA_TABLE_INFO), childCount)) {
    return -1;
  }
  switch (code) {
    case kEntryCodeLink:
      info = new (target_) SCHEMA_LINK_FIELD_INFO(childCount);
      break;
    case kEntryCodeAggregate:
      info = new (target_) SCHEMA_AGGREGATE_FIELD_INFO(childCount);
      break;
    default:
      info = new (target_) SCHEMA_TABLE_INFO(childCount);
      break;
  }
  if (NameAndAttach(info, name) < 0) return -1;
  return ProcessChildren(info, childCount);
}

int16_t MEMDM_KRZ2_INTERPRETER::ProcessUnion(const char* name) {
  uint16_t memberCount = 0;
  if (reader_->ReadU16(memberCount) < 0) return -1;
  // A union is only ever the entry being loaded, never a part of another entry.
  if (current_ != nullptr) return -1;
  // The member numbers wait in the interpreter's own pool until they are resolved; a count
  // whose numbers would not fit there, or whose member array would not fit in the target pool,
  // cannot come from a sound file.
  POOL* own = PoolOf(this);
  // Computed in 32 bits: the largest count, 65535, gives 131070 bytes, which does not overflow and
  // is refused as more than the 50000-byte pool holds.
  const int32_t bytes = int32_t{memberCount} * static_cast<int32_t>(sizeof(uint16_t));
  if (bytes > own->Size() - own->Used() - static_cast<int32_t>(kPoolObjectHeaderSize) - 8) {
    return -1;
  }
  if (!SCHEMA_FIELD_INFO_CONTAINER::FitsInPool(target_, sizeof(SCHEMA_UNION_INFO), memberCount)) {
    return -1;
  }
  // Taken before the allocation, so that releasing to this level in InterpretRoot gives the
  // numbers back too.
  const int32_t membersLevel = own->Used();
  uint16_t* members = memberCount > 0
                          ? static_cast<uint16_t*>(own->AllocObject(static_cast<uint32_t>(bytes)))
                          : nullptr;
  for (uint16_t i = 0; i < memberCount; ++i) members[i] = 0;
  SCHEMA_UNION_INFO* info = new (target_) SCHEMA_UNION_INFO(memberCount);
  info->SetName(name);
  result_ = info;
  // Must be set before ProcessChildren, since ProcessMember checks the current container against
  // it and writes into the member array.
  unionRoot_ = info;
  unionMembers_ = members;
  unionMembersLevel_ = membersLevel;
  return ProcessChildren(info, memberCount);
}

// Notes the member's entry number without loading it, because loading would move the reader away
// from the union's remaining entries. If the third member entry holds 12, unionMembers_[2] becomes
// 12, and ResolveUnionMembers later puts the tree of entry 12 into children[2].
int16_t MEMDM_KRZ2_INTERPRETER::ProcessMember() {
  uint16_t member = 0;
  if (reader_->ReadU16(member) < 0) return -1;
  const uint16_t slot = childCounter_++;
  if (current_ == nullptr || current_->GetType() != kTypeUnion || current_ != unionRoot_) {
    return -1;
  }
  if (slot >= unionRoot_->childCount) return -1;
  unionMembers_[slot] = member;
  return ReadEndWord();
}

// The counter gives the slot and advances even when the attachment is refused. The caller need not
// undo anything then, since InterpretRoot releases the descriptor with the rest.
int16_t MEMDM_KRZ2_INTERPRETER::AttachInfo(SCHEMA_FIELD_INFO* info) {
  const uint16_t slot = childCounter_++;
  if (current_ == nullptr) {
    result_ = info;
    return 0;
  }
  const uint16_t type = current_->GetType();
  if (IsRepeatingType(type)) {
    // An array or list has a single element descriptor, so a second entry is an error and does not
    // replace the first.
    if (slot != 0) return -1;
    static_cast<SCHEMA_FIELD_MODIFIER_FIELD_INFO*>(current_)->element = info;
    return 0;
  }
  // A range test on the type numbers: the container types that own a child array must stay
  // together between these two, and a union must stay outside them.
  if (type >= kTypeLink && type <= kTypeTable) {
    SCHEMA_FIELD_INFO_CONTAINER* container = static_cast<SCHEMA_FIELD_INFO_CONTAINER*>(current_);
    if (slot >= container->childCount) return -1;
    container->children[slot] = info;
    return 0;
  }
  // Union members come only through member entries.
  return -1;
}

// Makes the container current while its entries are read, then puts the parent's container and
// counter back so that the parent's next child lands in the right slot. There is no early return
// after the switch, so this also happens on failure. InterpretRoot has already raised the depth to
// 1, so containers nested 199 deep under one entry pass and the next level is refused.
int16_t MEMDM_KRZ2_INTERPRETER::ProcessChildren(SCHEMA_FIELD_INFO* container, uint16_t n) {
  if (depth_ >= kMaxInterpretDepth) return -1;
  SCHEMA_FIELD_INFO* savedContainer = current_;
  const uint16_t savedCounter = childCounter_;
  current_ = container;
  childCounter_ = 0;
  ++depth_;
  int16_t status = InterpretSequence(n);
  if (childCounter_ == 0) status = -1;
  --depth_;
  current_ = savedContainer;
  childCounter_ = savedCounter;
  return status;
}

// Runs after the union's own entry has been read to its end, when the reader is free to move. The
// numbers are reached through a local pointer because a member that is itself a union replaces
// unionMembers_ and leaves it null.
int16_t MEMDM_KRZ2_INTERPRETER::ResolveUnionMembers(SCHEMA_UNION_INFO* unionInfo) {
  // The member interpretations replace the result and the union state; both belong to the
  // outer interpretation.
  const uint16_t* members = unionMembers_;
  SCHEMA_FIELD_INFO* outerResult = result_;
  for (uint16_t i = 0; i < unionInfo->childCount; ++i) {
    SCHEMA_FIELD_INFO* member = InterpretRoot(members[i]);
    // The failed member has released its own descriptors; the union and the members loaded before
    // it are released by the outer InterpretRoot.
    if (member == nullptr) {
      result_ = outerResult;
      return -1;
    }
    unionInfo->children[i] = member;
  }
  // Without this the outer InterpretRoot would answer the last member's tree in place of the
  // union.
  result_ = outerResult;
  return 0;
}
